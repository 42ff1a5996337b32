// SPDX-License-Identifier: GPL-3.0-or-later
// The OurAirports window driven as the pilot drives it: files, the country list read from them,
// the FIR, the replace prompt, the closing message, and the way in from the import/export window.
#include "base/filefolders.h"
#include "base/ui/filedialog.h"
#include "base/ui/helpwindow.h"
#include "exchange/ui/frmimpexp.h"
#include "exchange/ui/frmourairports.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// CORVANE_TEST_DATA has to be a string literal, because it is joined to the folder name at compile
// time.
QString fixture(const char* name)
{
    return QStringLiteral(CORVANE_TEST_DATA "/ourairports/") + QLatin1String(name);
}

// The texts come in the order the box shows them, so a comparison with a list checks the sorting
// as well as the content.
QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

// Enters a path the way the window notices it. QLineEdit does not emit editingFinished on setText,
// so the Return key is what makes the window read the file; without it the country list would stay
// as it was.
void typeFile(QWidget* w, const char* field, const QString& path)
{
    auto* edit = child<QLineEdit>(w, field);
    edit->setFocus();
    edit->setText(path);
    QTest::keyClick(edit, Qt::Key_Return); // editing finished
}

} // namespace

class tst_OurAirportsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importsChosenCountry();
    void countryAndFilesNeeded();
    void replacePromptAndKinds();
    void reachedFromImportExport();
    void browseStartsWhereTheFilesAre();
};

// Follows one import from the preferences to the database: the fields are filled, a bad transition
// altitude is refused, then corrected, and the closing message is checked against the rows stored.
// The help key is tried on a second window, since the first has closed by then.
void tst_OurAirportsWindow::importsChosenCountry()
{
    TestEnvironment env;
    env.preferences.defFIR = QStringLiteral("EFIN");
    env.preferences.defTransAlt = QStringLiteral("abc");
    frmOurAirports w(env.context(), {});
    // The date is fixed so that the outcome does not depend on the day the test is run.
    w.setModelDate(QDate(2026, 6, 1));
    w.show();
    QCOMPARE(child<QLineEdit>(&w, "txtFIR")->text(), QStringLiteral("EFIN"));
    auto* transAlt = child<QLineEdit>(&w, "txtTransAlt");
    // The unusable preference is shown as it stands, neither replaced nor reported on opening; it
    // is refused at Import further down.
    QCOMPARE(transAlt->text(), QStringLiteral("abc"));
    typeFile(&w, "txtAirports", fixture("airports.csv"));
    auto* country = child<QComboBox>(&w, "cmbCountry");
    // The order matters below: index 1 of this list is FI.
    QCOMPARE(items(country), (QStringList{"AR", "FI", "SE"}));
    // Filling the list must not choose a country for the pilot.
    QCOMPARE(country->currentIndex(), -1);
    // The navaids file adds no country here; the choice stays.
    country->setCurrentIndex(1);
    typeFile(&w, "txtNavaids", fixture("navaids.csv"));
    QCOMPARE(country->currentText(), QStringLiteral("FI"));

    // Typed key by key because setText emits no textEdited. The small letters must come out as
    // capitals.
    auto* fir = child<QLineEdit>(&w, "txtFIR");
    fir->clear();
    QTest::keyClicks(fir, QStringLiteral("efhx"));
    QCOMPARE(fir->text(), QStringLiteral("EFHX"));

    // A preference that is no transition altitude is refused before anything is read.
    child<QPushButton>(&w, "btnImport")->click();
    QCOMPARE(env.prompter.texts(),
             QStringList{"The transition altitude for the imported aerodromes must be a whole "
                         "number of feet from 1000 to 18000."});
    // After a refusal the window stays open, so the value can be corrected and Import pressed
    // again.
    QVERIFY(w.isVisible());
    transAlt->setText(QStringLiteral("3500"));
    env.prompter.shown.clear();

    // The messages were cleared just before, so the count of one covers this second click alone.
    child<QPushButton>(&w, "btnImport")->click();
    QCOMPARE(env.prompter.shown.size(), 1);
    const ScriptedPrompter::Shown& m = env.prompter.shown.at(0);
    QVERIFY(m.text.contains(QStringLiteral("Transition altitude 3500 ft given to 6 aerodromes")));
    QVERIFY(m.text.startsWith(QStringLiteral("Added: 13\nReplaced: 0\nKept: 0\nSkipped: 5\n")));
    QCOMPARE(m.icon, MessageIcon::Information);
    QCOMPARE(m.title, QStringLiteral("OurAirports import into EFHX"));
    // The stored rows must agree with the 13 reported as added, and they must lie in the FIR typed
    // in, EFHX, not in EFIN from the preferences.
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT count(*) FROM wpdata WHERE wp_fir='EFHX'"))
                 .first()
                 .value(0)
                 .toInt(),
             13);
    // The altitude stored is the corrected 3500 from the field; the preference still says abc.
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT tran_alt FROM wpdata WHERE icao_name='EFHK'"))
                 .first()
                 .value(0)
                 .toDouble(),
             3500.0);
    QCOMPARE(w.result(), int(QDialog::Accepted));

    HelpWindow::installHelpKey(*qApp);
    frmOurAirports again(env.context(), {});
    again.setModelDate(QDate(2026, 6, 1));
    again.show();
    QTest::keyClick(child<QLineEdit>(&again, "txtFIR"), Qt::Key_F1);
    QVERIFY(HelpWindow::instance());
    QVERIFY(HelpWindow::instance()->currentPage().toString().endsWith(
        QStringLiteral("/ourairports.html")));
    // The help window is a shared instance, so it is closed here to keep it from staying open
    // during the tests that follow.
    HelpWindow::instance()->close();
}

// The three refusals are collected without clearing in between, so the list also proves their
// order: Import with no file, Import with a file but no country, and a file lacking columns. The
// third appears as soon as the file is entered, with no click on Import.
void tst_OurAirportsWindow::countryAndFilesNeeded()
{
    TestEnvironment env;
    frmOurAirports w(env.context(), {});
    w.setModelDate(QDate(2026, 6, 1));
    w.show();
    auto* import = child<QPushButton>(&w, "btnImport");
    import->click();
    // One of the two files is enough to get past the first refusal.
    typeFile(&w, "txtNavaids", fixture("navaids.csv"));
    import->click();
    typeFile(&w, "txtAirports", fixture("airports_missing.csv"));
    QCOMPARE(env.prompter.texts(),
             (QStringList{"Please choose the airports file, the navaids file or both.",
                          "Please choose a country.",
                          "The file airports_missing.csv cannot be read as the OurAirports "
                          "airports file: it has no column elevation_ft, gps_code."}));
    // Once the airports file has been refused, no country is on offer.
    QCOMPARE(child<QComboBox>(&w, "cmbCountry")->count(), 0);
    QVERIFY(w.isVisible());
}

// The database already holds EFHE, so importing the Finnish heliports meets one existing point and
// has to ask. Choosing Replace must give 0 added, 1 replaced and the name from the file.
void tst_OurAirportsWindow::replacePromptAndKinds()
{
    TestEnvironment env;
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("EFES"), QStringLiteral("EFHE")));
    frmOurAirports w(env.context(), {});
    w.setModelDate(QDate(2026, 6, 1));
    w.show();
    typeFile(&w, "txtAirports", fixture("airports.csv"));
    child<QComboBox>(&w, "cmbCountry")->setCurrentText(QStringLiteral("FI"));
    child<QCheckBox>(&w, "chkAerodromes")->setChecked(false);
    child<QCheckBox>(&w, "chkHeliports")->setChecked(true);
    // The prompt comes after the progress window has let events run, so it is watched for.
    bool seen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &w, [&seen] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The active modal window may be another one, such as the progress window, hence the check
        // of the name. The flag keeps a later tick from pressing the button twice.
        if (d && d->objectName() == u"frmReplace" && !seen) {
            seen = true;
            child<QPushButton>(d, "btnReplace")->click();
        }
    });
    watch.start(10);
    // The click returns only after the import has ended, so the prompt has to be answered by the
    // timer from within it.
    child<QPushButton>(&w, "btnImport")->click();
    watch.stop();
    QVERIFY(seen);
    QVERIFY(env.prompter.shown.at(0).text.startsWith(QStringLiteral("Added: 0\nReplaced: 1\n")));
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT wp_name FROM wpdata WHERE icao_name='EFHE'"))
                 .first()
                 .value(0)
                 .toString(),
             QStringLiteral("Helsinki heliport"));
}

void tst_OurAirportsWindow::reachedFromImportExport()
{
    TestEnvironment env;
    frmImpExp w(env.context());
    w.show();
    QString fir;
    // Set up before the click, because the click does not return while the modal window is open.
    // The text is copied out to a local, as the dialog may be gone afterwards.
    const auto seen = onModal(QStringLiteral("frmOurAirports"),
                              [&fir](QDialog* d) { fir = child<QLineEdit>(d, "txtFIR")->text(); });
    child<QPushButton>(&w, "btnOurAirports")->click();
    QVERIFY(*seen);
    QCOMPARE(fir, QStringLiteral("EFES"));
    QVERIFY(!w.running());
}

// An empty field opens the folder last chosen; a filled one opens the file's own folder. A
// cancelled dialog keeps the field.
void tst_OurAirportsWindow::browseStartsWhereTheFilesAre()
{
    TestEnvironment env;
    frmOurAirports w(env.context(), {});
    // A file path is passed, but its folder is what counts: the first dialog is expected to start
    // in env.dir(). The file itself is never created.
    rememberFileDialogFolder(env.settings, QStringLiteral("OurAirports"),
                             env.path(QStringLiteral("earlier.csv")));
    FileDialog& files = FileDialog::instance();
    // The file dialog is a shared instance, so questions and answers left from elsewhere must go
    // before the count of three below can hold.
    files.reset();
    files.answerNext(fixture("airports.csv"));
    child<QPushButton>(&w, "btnAirports")->click();
    QCOMPARE(child<QLineEdit>(&w, "txtAirports")->text(), fixture("airports.csv"));
    QCOMPARE(items(child<QComboBox>(&w, "cmbCountry")), (QStringList{"AR", "FI", "SE"}));
    // An empty answer stands for a cancelled dialog.
    files.answerNext(QString());
    child<QPushButton>(&w, "btnAirports")->click();
    QCOMPARE(child<QLineEdit>(&w, "txtAirports")->text(), fixture("airports.csv"));
    files.answerNext(QString());
    child<QPushButton>(&w, "btnNavaids")->click();

    // Question 0 came from the empty airports field, 1 from the same field once filled, and 2 from
    // the empty navaids field.
    QCOMPARE(files.asked().size(), 3);
    QCOMPARE(files.asked().at(0).title, QStringLiteral("Choose airports.csv"));
    QCOMPARE(files.asked().at(0).start, env.dir());
    QCOMPARE(files.asked().at(0).filter, QStringLiteral("CSV files (*.csv);;All files (*)"));
    QCOMPARE(files.asked().at(1).start, QFileInfo(fixture("airports.csv")).absolutePath());
    QCOMPARE(files.asked().at(2).title, QStringLiteral("Choose navaids.csv"));
    // The folder chosen is remembered for the next empty field.
    QCOMPARE(files.asked().at(2).start, QFileInfo(fixture("airports.csv")).absolutePath());
}

QTEST_MAIN(tst_OurAirportsWindow)
#include "tst_ourairportswindow.moc"
