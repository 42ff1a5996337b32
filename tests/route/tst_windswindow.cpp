// SPDX-License-Identifier: GPL-3.0-or-later
// The route editor's Winds from Forecast File... driven as the pilot drives it: the file, the ETD
// starting at the file's first time, the table, Apply, a refusal shown in the dialog, F1.
#include "base/filefolders.h"
#include "base/ui/filedialog.h"
#include "base/ui/helpwindow.h"
#include "route/ui/frmrouteeditor.h"
#include "route/ui/frmwinds.h"
#include "support/databasedump.h"
#include "support/gribfixture.h"
#include "support/modalwindow.h"
#include "support/routefixture.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeZone>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// The first time in the file, and therefore the ETD the dialog is expected to propose.
const QDateTime T0(QDate(2026, 12, 18), QTime(6, 0), QTimeZone::utc());

// The sample route lies on the meridian E000 between N00 and N03 50; a west wind of 10 m/s,
// 270/19, at 06:00 and 09:00.
void westWindFile(const QString& path)
{
    // Two times and three levels with u and v at each make twelve fields. The wind is the same in
    // all of them, so the expected 270/19 depends on neither a leg's moment nor its level.
    std::vector<GribField> fields;
    for (int hours : {0, 3}) {
        for (long level : {1000, 850, 700}) {
            fields.push_back(
                {QStringLiteral("u"), level, T0.addSecs(qint64{hours} * 3600), constant(10)});
            fields.push_back(
                {QStringLiteral("v"), level, T0.addSecs(qint64{hours} * 3600), constant(0)});
        }
    }
    writeGribFile(path, GribGrid{3, 7, 5, -1, -1, 1, false}, fields);
}

} // namespace

class TestWindsWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void previewThenApply();
    void refusalShownAndNothingWritten();
    void browseOpensTheLastForecastFolder();
    void helpKey();

private:
    // The trigger does not return while the modal dialog is open, so the action on it has to be
    // registered beforehand. The flag shows that frmWinds did appear and act was run. A failing
    // QVERIFY in here leaves this helper alone; the calling test goes on, already marked as
    // failed.
    void openDialog(std::function<void(QDialog*)> act)
    {
        auto seen = onModal(QStringLiteral("frmWinds"), std::move(act));
        m_editor->action(QStringLiteral("mnuPrelsWinds"))->trigger();
        QVERIFY(*seen);
    }

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env so that it is destroyed first: the editor works on the environment's
    // context.
    std::unique_ptr<frmRouteEditor> m_editor;
    QString m_file;
};

void TestWindsWindow::initTestCase()
{
    // Done once for the whole run, as the key belongs to the application and not to one editor.
    // The cast succeeds because QTEST_MAIN creates a QApplication.
    HelpWindow::installHelpKey(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void TestWindsWindow::init()
{
    m_env = std::make_unique<TestEnvironment>();
    // The route and the file are in place before the editor is built, so each test starts with a
    // complete route on screen and a readable forecast.
    createSampleRoute(m_env->db());
    m_file = m_env->path(QStringLiteral("forecast.grib2"));
    westWindFile(m_file);
    m_editor = std::make_unique<frmRouteEditor>(m_env->context());
    connectRouteWinds(*m_editor, m_env->context());
    m_editor->show();
}

void TestWindsWindow::cleanup()
{
    // The editor goes before the environment whose context it was given; the other order would
    // leave it with a destroyed one.
    m_editor.reset();
    m_env.reset();
}

void TestWindsWindow::previewThenApply()
{
    QVERIFY(m_editor->action(QStringLiteral("mnuPrelsWinds"))->isEnabled());
    QStringList cells;
    QString etd;
    const QStringList before = databaseDump(m_env->db());
    QStringList afterPreview;
    openDialog([&](QDialog* d) {
        auto* apply = child<QPushButton>(d, "btnApply");
        // With no file read there is nothing to write, so Apply starts disabled.
        QVERIFY(!apply->isEnabled());
        auto* file = child<QLineEdit>(d, "txtFile");
        file->setText(m_file);
        // setText does not emit editingFinished, which Qt sends when the user leaves the field or
        // presses Enter; the test emits it to have the file read.
        emit file->editingFinished();
        // Converted to UTC, so the check does not depend on the time zone the field shows.
        etd = child<QDateTimeEdit>(d, "dtpETD")->dateTime().toUTC().toString(Qt::ISODate);
        const auto* grid = child<QTableWidget>(d, "grdWinds");
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Leg and wind are copied as text because the comparisons run after the dialog has
            // gone.
            cells << grid->item(row, 0)->text() + u' ' + grid->item(row, 3)->text();
        }
        // Taken with the table filled and Apply not yet clicked, so a preview that wrote anything
        // would show up here.
        afterPreview = databaseDump(m_env->db());
        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
    });
    QCOMPARE(etd, QStringLiteral("2026-12-18T06:00:00Z"));
    QCOMPARE(cells, (QStringList{"10 DEP-A 270/19", "20 A-B 270/19", "30 B-C 270/19",
                                 "40 C-D 270/19", "ALT DEST-ALT 270/19"}));
    // Showing wrote nothing; Apply wrote every wind, and the editor shows the recalculated route.
    QCOMPARE(afterPreview, before);
    // One row for each of the four legs; the alternate's wind is kept in route_info and is not
    // counted here.
    QCOMPARE(m_env->db()
                 .query(QStringLiteral("SELECT COUNT(*) FROM route_editor WHERE WD=270 AND WS=19"))
                 .first()
                 .value(0)
                 .toInt(),
             4);
    QVERIFY(m_editor->printable());
}

// The program's own dialog in the folder of the last forecast file; the file chosen is read at
// once. A cancelled dialog keeps the file shown.
void TestWindsWindow::browseOpensTheLastForecastFolder()
{
    rememberFileDialogFolder(m_env->settings, QStringLiteral("Forecast"), m_file);
    FileDialog& files = FileDialog::instance();
    // The instance is shared by the whole program, so answers and questions left from earlier use
    // are cleared first.
    files.reset();
    // Answers are used up in order: the first click on Browse receives the file, the second an
    // empty name, which stands for Cancel.
    files.answerNext(m_file);
    files.answerNext(QString());
    QString shown;
    QString etd;
    openDialog([&](QDialog* d) {
        child<QPushButton>(d, "btnBrowse")->click();
        etd = child<QDateTimeEdit>(d, "dtpETD")->dateTime().toUTC().toString(Qt::ISODate);
        child<QPushButton>(d, "btnBrowse")->click();
        // Read after the cancelled second dialog, so it shows that the empty answer did not
        // replace the file.
        shown = child<QLineEdit>(d, "txtFile")->text();
    });
    QCOMPARE(shown, m_file);
    QCOMPARE(etd, QStringLiteral("2026-12-18T06:00:00Z"));
    QCOMPARE(files.asked().size(), 2);
    const FileQuestion asked = files.asked().first();
    QCOMPARE(asked.kind, FileQuestion::Kind::Open);
    QCOMPARE(asked.title, QStringLiteral("Forecast File"));
    // The remembered value was the file's full path; the dialog must start in the folder that
    // holds it.
    QCOMPARE(asked.start, m_env->dir());
    QCOMPARE(asked.filter,
             QStringLiteral("GRIB files (*.grib2 *.grb2 *.grib *.grb);;All files (*)"));
    QVERIFY(asked.options.testFlag(QFileDialog::DontUseNativeDialog));
}

void TestWindsWindow::refusalShownAndNothingWritten()
{
    // The alternate ALT (N03 20) lies outside a grid that ends at N03.
    writeGribFile(m_file, GribGrid{3, 5, 3, -1, -1, 1, false},
                  {{QStringLiteral("u"), 850, T0, constant(10)},
                   {QStringLiteral("v"), 850, T0, constant(0)},
                   {QStringLiteral("u"), 700, T0, constant(10)},
                   {QStringLiteral("v"), 700, T0, constant(0)}});
    const QStringList before = databaseDump(m_env->db());
    QString problem;
    openDialog([&](QDialog* d) {
        qobject_cast<frmWinds*>(d)->openFile(m_file);
        // Copied now, since the second openFile below replaces the text of the label.
        problem = child<QLabel>(d, "lblProblem")->text();
        QVERIFY(!child<QPushButton>(d, "btnApply")->isEnabled());
        // A refusal over the alternate alone leaves the table empty: the winds of the legs are not
        // shown as a partial result.
        QCOMPARE(child<QTableWidget>(d, "grdWinds")->rowCount(), 0);
        // Not a GRIB file at all.
        qobject_cast<frmWinds*>(d)->openFile(m_env->databasePath());
        QVERIFY(child<QLabel>(d, "lblProblem")->text().contains(u"is not a GRIB file"));
    });
    QVERIFY2(problem.startsWith(u"The first alternate ALT"), qPrintable(problem));
    QCOMPARE(databaseDump(m_env->db()), before);
}

void TestWindsWindow::helpKey()
{
    // The key is sent to the dialog and not to the editor, so the page opened must be that of the
    // winds window. It relies on the help key installed in initTestCase.
    openDialog([](QDialog* d) { QTest::keyClick(d, Qt::Key_F1); });
    // Checked first because the next line dereferences the pointer.
    QVERIFY(HelpWindow::instance());
    QCOMPARE(HelpWindow::instance()->currentPage(), QUrl(QStringLiteral("qrc:/help/winds.html")));
}

// The windows need a QApplication, which this macro creates when Qt Widgets is in use;
// initTestCase casts to it.
QTEST_MAIN(TestWindsWindow)
#include "tst_windswindow.moc"
