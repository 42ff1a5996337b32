// SPDX-License-Identifier: GPL-3.0-or-later
// The route editor's export item driven as the pilot drives it: the file dialog with its proposed
// name, the file type, the replace question, a refusal before any file is asked for, F1.
#include "base/filefolders.h"
#include "base/ui/filedialog.h"
#include "base/ui/helpwindow.h"
#include "route/ui/frmrouteeditor.h"
#include "route/ui/routeexportcommand.h"
#include "support/exportroutefixture.h"
#include "support/modalwindow.h"
#include "support/testenv.h"
#include "support/xmlcheck.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class TestRouteExportWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void exportsThroughTheFileDialog();
    void replaceQuestion();
    void nameWithoutTheTypesExtension();
    void refusedBeforeAnyFileIsAsked();
    void linkToTheDatabaseRefusedBeforeTheReplaceQuestion();
    void helpKey();

private:
    QFileDialog* fileDialog(QDialog* d) { return qobject_cast<QFileDialog*>(d); }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<frmRouteEditor> m_editor;
};

void TestRouteExportWindow::initTestCase()
{
    HelpWindow::installHelpKey(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void TestRouteExportWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    createChannelRoute(m_env->db());
    // As if the pilot had exported into the working folder before: the dialog opens there.
    rememberFileDialogFolder(m_env->settings, QStringLiteral("RouteExport"),
                             m_env->path(QStringLiteral("earlier.gpx")));
    m_editor = std::make_unique<frmRouteEditor>(m_env->context());
    connectRouteExport(*m_editor, m_env->context());
    m_editor->show();
}

void TestRouteExportWindow::cleanup()
{
    m_editor.reset();
    m_env.reset();
}

// The dialog opens in the folder last exported to with the route's name as a flight plan; choosing
// GPX as the file type turns the name into a GPX one, and the file written is a valid GPX route.
void TestRouteExportWindow::exportsThroughTheFileDialog()
{
    QAction* item = m_editor->action(QStringLiteral("mnuFileExport"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("E&xport for GPS..."));
    QVERIFY(item->isEnabled());

    QString proposed;
    QString afterTypeChosen;
    auto seen = onModal(QStringLiteral("dlgExportRoute"), [&](QDialog* d) {
        QFileDialog* f = fileDialog(d);
        QVERIFY(f);
        proposed = f->selectedFiles().value(0);
        auto* types = child<QComboBox>(f, "fileTypeCombo");
        const int gpx = types->findText(QStringLiteral("GPX route (*.gpx)"));
        types->setCurrentIndex(gpx);
        emit types->activated(gpx); // as the pilot's choice in the list
        afterTypeChosen = f->selectedFiles().value(0);
        d->accept();
    });
    item->trigger();
    QVERIFY(*seen);
    QCOMPARE(proposed, m_env->path(QStringLiteral("EGLL_EGJJ.fpl")));
    const QString gpx = m_env->path(QStringLiteral("EGLL_EGJJ.gpx"));
    QCOMPARE(afterTypeChosen, gpx);
    QCOMPARE(
        m_env->prompter.texts(),
        QStringList{QStringLiteral("The route EGLL_EGJJ was exported to %1 (5 points).").arg(gpx)});
    QVERIFY(QFile::exists(gpx));
    if (!xmllint().isEmpty()) {
        QCOMPARE(schemaProblems(gpx, QStringLiteral("route/gpx11.xsd")), QString());
    }
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("EGLL_EGJJ.fpl"))));
}

// An existing file is replaced only when the pilot says Yes.
void TestRouteExportWindow::replaceQuestion()
{
    const QString fpl = m_env->path(QStringLiteral("EGLL_EGJJ.fpl"));
    QFile older(fpl);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    QAction* item = m_editor->action(QStringLiteral("mnuFileExport"));
    const QString question =
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(fpl);

    m_env->prompter.answer(Answer::No);
    onModal(QStringLiteral("dlgExportRoute"), [&](QDialog* d) { d->accept(); });
    item->trigger();
    QCOMPARE(m_env->prompter.texts(), QStringList{question});
    QCOMPARE(m_env->prompter.shown.first().buttons, MessageButtons::YesNo);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
    older.close();

    m_env->prompter.clear();
    m_env->prompter.answer(Answer::Yes);
    onModal(QStringLiteral("dlgExportRoute"), [&](QDialog* d) { d->accept(); });
    item->trigger();
    QCOMPARE(m_env->prompter.texts(),
             (QStringList{question, QStringLiteral("The route EGLL_EGJJ was exported to %1 (5 "
                                                   "points).")
                                        .arg(fpl)}));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QVERIFY(older.readAll().contains("<flight-plan"));
}

// What the dialog asks, and a name whose extension is neither type's: the file type chosen adds
// its own and decides the format.
void TestRouteExportWindow::nameWithoutTheTypesExtension()
{
    FileDialog& files = FileDialog::instance();
    files.reset();
    files.answerNext(m_env->path(QStringLiteral("channel.txt")),
                     QStringLiteral("GPX route (*.gpx)"));
    m_editor->action(QStringLiteral("mnuFileExport"))->trigger();
    QCOMPARE(files.asked().size(), 1);
    const FileQuestion asked = files.asked().first();
    QCOMPARE(asked.kind, FileQuestion::Kind::Save);
    QCOMPARE(asked.title, QStringLiteral("Export for GPS"));
    QCOMPARE(asked.start, m_env->path(QStringLiteral("EGLL_EGJJ.fpl")));
    QCOMPARE(asked.filter, QStringLiteral("Garmin flight plan (*.fpl);;GPX route (*.gpx)"));
    QCOMPARE(asked.selectedFilter, QStringLiteral("Garmin flight plan (*.fpl)"));
    QVERIFY(asked.options.testFlag(QFileDialog::DontUseNativeDialog));
    QVERIFY(asked.options.testFlag(QFileDialog::DontConfirmOverwrite));
    const QString gpx = m_env->path(QStringLiteral("channel.txt.gpx"));
    QCOMPARE(
        m_env->prompter.texts(),
        QStringList{QStringLiteral("The route EGLL_EGJJ was exported to %1 (5 points).").arg(gpx)});
    QFile written(gpx);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("<gpx"));
}

void TestRouteExportWindow::refusedBeforeAnyFileIsAsked()
{
    m_env->db().execute(
        QStringLiteral("UPDATE route_editor SET CheckPoint = 'NOSUCH' WHERE Line = 20"));
    auto seen = onModal(QStringLiteral("dlgExportRoute"), [](QDialog*) {});
    m_editor->action(QStringLiteral("mnuFileExport"))->trigger();
    QCoreApplication::processEvents(); // the check above runs, and finds no dialog
    QVERIFY(!*seen);
    QCOMPARE(m_env->prompter.texts(),
             QStringList{QStringLiteral("The route was not exported.\n\nThe checkpoint NOSUCH of "
                                        "FIR EGTT (line 20) is not in the waypoint database.")});
}

// A file chosen in the dialog that leads to the database: no question whether to replace "it".
void TestRouteExportWindow::linkToTheDatabaseRefusedBeforeTheReplaceQuestion()
{
    const QString fpl = m_env->path(QStringLiteral("EGLL_EGJJ.fpl"));
    QVERIFY(QFile::link(QStringLiteral("corvane.mdb"), fpl));
    QFile db(m_env->databasePath());
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray database = db.readAll();
    db.close();
    m_env->prompter.answer(Answer::Yes);
    onModal(QStringLiteral("dlgExportRoute"), [&](QDialog* d) { d->accept(); });
    m_editor->action(QStringLiteral("mnuFileExport"))->trigger();
    QCOMPARE(m_env->prompter.shown.size(), 1);
    QVERIFY2(m_env->prompter.shown.first().text.startsWith(
                 QStringLiteral("The route was not exported.\n\nThe file %1 leads to ").arg(fpl)),
             qPrintable(m_env->prompter.shown.first().text));
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), database);
}

void TestRouteExportWindow::helpKey()
{
    auto seen = onModal(QStringLiteral("dlgExportRoute"),
                        [](QDialog* d) { QTest::keyClick(d, Qt::Key_F1); });
    m_editor->action(QStringLiteral("mnuFileExport"))->trigger();
    QVERIFY(*seen);
    QVERIFY(HelpWindow::instance());
    QCOMPARE(HelpWindow::instance()->currentPage(),
             QUrl(QStringLiteral("qrc:/help/routeexport.html")));
}

QTEST_MAIN(TestRouteExportWindow)
#include "tst_routeexportwindow.moc"
