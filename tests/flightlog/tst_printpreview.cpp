// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/filefolders.h"
#include "base/ui/filedialog.h"
#include "flightlog/ui/frmprintpreview.h"
#include "flightlog/ui/printroute.h"
#include "route/recalculate.h"
#include "route/ui/frmrouteeditor.h"

#include "flightlogfixture.h"
#include "support/modalwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

// Runs the print preview, the print command and the route editor's loading checks through their
// real widgets, found by object name, and compares texts, messages and PDF files with expected
// values. Most tests build a log from a fixture and open the preview on it; the later ones go
// through the route editor or call the print command directly. Answers to file dialogs and prompts
// are queued before the click that uses them. The file dialog is one shared instance, so a test
// that saves resets it first. A modal window blocks its caller, so the timer that closes it must
// be started beforehand.
class TestPrintPreview : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here. Each one builds its own fixture, so
    // none relies on data left by an earlier one.
    void opensOnTheNavigationLog();
    void textsCannotBeEdited();
    void savesTheSelectedSheet();
    void pdfThroughALinkToTheDatabaseIsRefused();
    void pdfFolderRemembered();
    void printsWithEnterAndClosesWithEscape();
    void withoutAPrinterOffersAPdf();
    void fuelWarningShown();
    void failedLoadingChecksShown();
    void routeEditorShowsFailedLoadingChecks();
    void failingStageAsksAndRecalculates();
    void routeEditorPrintsItsLastResults();
    void printAfterADeletePrintsTheRemainingLegs();
};

namespace {

// Closes the modal window named `name` as soon as it shows; tells whether it showed.
std::shared_ptr<bool> closeModal(const QString& name)
{
    // The timer's callback runs after this function has returned, so the flag is held jointly by
    // the callback and the caller.
    auto seen = std::make_shared<bool>(false);
    // A zero timer waits for the next event loop to run, which is normally the one inside the
    // modal window opened by the caller. It fires once: if no modal dialog is open at that moment,
    // the flag stays false.
    QTimer::singleShot(0, [name, seen] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *seen = d->objectName() == name;
            // A dialog of another name is closed too, or its caller would block the test forever;
            // only the flag tells that it was the wrong one.
            d->reject();
        }
    });
    return seen;
}

} // namespace

void TestPrintPreview::opensOnTheNavigationLog()
{
    FlightLogFixture f;
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Print Preview"));
    QCOMPARE(child<QTabWidget>(&w, "SSTab1")->currentIndex(), 0);
    // The ampersand marks the keyboard mnemonic, which tabText() returns as part of the text.
    QCOMPARE(child<QTabWidget>(&w, "SSTab1")->tabText(2), QStringLiteral("&CG Envelope"));
    QCOMPARE(child<QTabWidget>(&w, "SSTab1")->tabText(3), QStringLiteral("&Route Map"));
    // The space at the end belongs to the expected text.
    QCOMPARE(child<QPushButton>(&w, "btnPrint")->toolTip(), QStringLiteral("Print Logs "));
    QVERIFY(child<QPushButton>(&w, "btnPrint")->isDefault());
    QCOMPARE(child<QLabel>(&w, "picCGenv")->size(), QSize(287, 213));
    QVERIFY(!child<QLabel>(&w, "lblFuelWarning")->isVisibleTo(&w));
    // The pilot can make it larger to read more of a long log.
    const QSize opened = w.size();
    w.resize(opened + QSize(200, 150));
    QCOMPARE(w.size(), opened + QSize(200, 150));
}

void TestPrintPreview::textsCannotBeEdited()
{
    FlightLogFixture f;
    const FlightLog log = f.build();
    frmPrintPreview w(f.env.prompter, log, f.env.dir());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* box = child<QPlainTextEdit>(&w, "txtNavLog");
    // A text box takes its mouse events through its viewport, so the click goes there and not to
    // the box itself.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // The keys are sent straight to the box, with or without focus, so the text must withstand
    // them by itself and not merely be out of reach.
    QTest::keyClicks(box, QStringLiteral("xyz"));
    QVERIFY(!box->hasFocus());
    QString expected = log.navigationLog;
    // The log ends its lines with CR LF, while toPlainText() gives LF alone; without this the
    // texts would differ on every line.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(box->toPlainText(), expected);
    QVERIFY(box->font().bold());
    // The columns line up only in a font of equal advances; a font's own pitch flag is not to be
    // trusted (Noto Sans Mono does not set it).
    const QFontMetrics metrics(box->font());
    // A narrow and a wide letter, four of each: in a proportional font the second string would
    // come out wider.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
             metrics.horizontalAdvance(QStringLiteral("MMMM")));
}

namespace {

// The pages of a PDF file, counted from its page objects.
int pdfPages(const QString& path)
{
    // Returns -1 for a file that cannot be opened, so a PDF that was never written is told apart
    // from one without pages.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The lookahead leaves out "/Type /Pages", the node of the page tree, which would otherwise be
    // counted as one page more. The count relies on the page objects standing uncompressed in the
    // file.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    // Latin-1 turns each byte into one character, so the binary streams in the file cannot upset
    // the decoding.
    return int(QString::fromLatin1(file.readAll()).count(page));
}

} // namespace

void TestPrintPreview::savesTheSelectedSheet()
{
    FlightLogFixture f;
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    FileDialog& files = FileDialog::instance();
    files.reset();
    QString answer;
    // Reads the latest request, so it may be called only after a click has opened the file dialog.
    const auto suggested = [&] { return files.asked().last().start; };
    auto* tabs = child<QTabWidget>(&w, "SSTab1");
    auto* save = child<QPushButton>(&w, "btnSavePdf");

    // The whole flight log in one file, whichever sheet is shown.
    tabs->setCurrentIndex(1);
    // A name without a suffix is given here, and the pages are counted from log.pdf below: the
    // suffix must have been added on saving.
    answer = f.env.path(QStringLiteral("log"));
    files.answerNext(answer);
    save->click();
    QCOMPARE(suggested(), f.env.path(QStringLiteral("flight-log.pdf")));
    QCOMPARE(files.asked().last().title, QStringLiteral("Save as PDF"));
    QCOMPARE(files.asked().last().filter, QStringLiteral("PDF files (*.pdf)"));
    const int whole = pdfPages(f.env.path(QStringLiteral("log.pdf")));

    // Or the sheet shown alone: the two sheets and the map page make the whole log's pages.
    child<QCheckBox>(&w, "chkCurrentSheet")->setChecked(true);
    // From here on the tab shown decides both the suggested name and the content: 0 gives
    // navlog.pdf, 2 weight-and-balance.pdf and 3 route-map.pdf.
    tabs->setCurrentIndex(0);
    answer = f.env.path(QStringLiteral("nav.pdf"));
    files.answerNext(answer);
    save->click();
    QCOMPARE(suggested(), f.env.path(QStringLiteral("navlog.pdf")));
    tabs->setCurrentIndex(2);
    answer = f.env.path(QStringLiteral("wb.pdf"));
    files.answerNext(answer);
    save->click();
    QCOMPARE(suggested(), f.env.path(QStringLiteral("weight-and-balance.pdf")));
    const int nav = pdfPages(f.env.path(QStringLiteral("nav.pdf")));
    const int wb = pdfPages(answer);
    tabs->setCurrentIndex(3);
    answer = f.env.path(QStringLiteral("map.pdf"));
    files.answerNext(answer);
    save->click();
    QCOMPARE(suggested(), f.env.path(QStringLiteral("route-map.pdf")));
    QCOMPARE(pdfPages(answer), 1);
    // Needed before the sum, because pdfPages() gives -1 for a missing file: -1 and 2 with the
    // map's 1 make 2, which could pass for a whole log of two pages.
    QVERIFY(nav >= 1 && wb >= 1);
    QCOMPARE(nav + wb + 1, whole);

    files.answerNext(QString()); // cancelled
    save->click();
    // The folder "missing" is never created, so opening the file for writing fails with ENOENT.
    answer = f.env.path(QStringLiteral("missing/wb.pdf"));
    files.answerNext(answer);
    save->click();
    // One message for the two saves: cancelling must stay silent and the failed write must speak
    // up.
    QCOMPARE(f.env.prompter.shown.size(), 1);
    // The reason is taken from the system by its error number, so the comparison holds whatever
    // language the system reports errors in.
    QCOMPARE(f.env.prompter.shown.first().text,
             QStringLiteral("The PDF file was not saved.\n\nThe file %1 could not be written: %2")
                 .arg(answer, qt_error_string(ENOENT)));
}

// "x" becomes x.pdf, which leads to the database.
void TestPrintPreview::pdfThroughALinkToTheDatabaseIsRefused()
{
    FlightLogFixture f;
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    // The link's target is a bare file name, which is resolved from the folder of x.pdf and not
    // from the working folder.
    QVERIFY(QFile::link(QStringLiteral("corvane.mdb"), f.env.path(QStringLiteral("x.pdf"))));
    QFile db(f.env.databasePath());
    QVERIFY(db.open(QIODevice::ReadOnly));
    // The content before the save, kept to be compared byte for byte afterwards. The file is
    // closed in between, so that the second reading starts at the beginning again.
    const QByteArray database = db.readAll();
    db.close();
    FileDialog::instance().reset();
    FileDialog::instance().answerNext(f.env.path(QStringLiteral("x")));
    child<QPushButton>(&w, "btnSavePdf")->click();
    QCOMPARE(f.env.prompter.shown.size(), 1);
    // Only the start is compared, since the rest of the message names the place the link leads to.
    // The path shown is the one with the suffix added.
    QVERIFY2(f.env.prompter.shown.first().text.startsWith(
                 QStringLiteral("The PDF file was not saved.\n\nThe file %1 leads to ")
                     .arg(f.env.path(QStringLiteral("x.pdf")))),
             qPrintable(f.env.prompter.shown.first().text));
    QVERIFY(db.open(QIODevice::ReadOnly));
    // A message alone would not be enough: a save that emptied the file before refusing would show
    // up here.
    QCOMPARE(db.readAll(), database);
}

// From the route editor the PDF dialog opens in the pilot's own folder last used, not the
// working folder, and remembers the next one.
void TestPrintPreview::pdfFolderRemembered()
{
    FlightLogFixture f;
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    // Has to come before the first save, because it tells the window which settings hold the
    // folder.
    w.rememberPdfFolderIn(f.env.settings);
    QVERIFY(QDir(f.env.dir()).mkpath(QStringLiteral("logs/june")));
    // A file path is passed, but only its folder counts: logs/earlier.pdf makes the first dialog
    // start at logs/flight-log.pdf. The file itself need not exist.
    rememberFileDialogFolder(f.env.settings, QStringLiteral("FlightLogPdf"),
                             f.env.path(QStringLiteral("logs/earlier.pdf")));
    FileDialog& files = FileDialog::instance();
    files.reset();
    files.answerNext(f.env.path(QStringLiteral("logs/june/log.pdf")));
    auto* save = child<QPushButton>(&w, "btnSavePdf");
    save->click();
    // The second save is cancelled; it is made only to see in which folder the dialog starts after
    // a save into logs/june.
    files.answerNext(QString());
    save->click();
    QCOMPARE(files.asked().size(), 2);
    QCOMPARE(files.asked().at(0).start, f.env.path(QStringLiteral("logs/flight-log.pdf")));
    QCOMPARE(files.asked().at(1).start, f.env.path(QStringLiteral("logs/june/flight-log.pdf")));
    QVERIFY(QFileInfo(f.env.path(QStringLiteral("logs/june/log.pdf"))).size() > 0);
}

void TestPrintPreview::printsWithEnterAndClosesWithEscape()
{
    FlightLogFixture f;
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    int printed = 0;
    const QString out = f.env.path(QStringLiteral("printed.pdf"));
    // Replaces the search for a printer, so the test also runs on a machine without one.
    w.setPrinterProbe([] { return true; });
    // Sends the output to a PDF file in place of a real printer, and counts how often printing was
    // started.
    w.setPrinterSetup([&](QPrinter& printer) {
        ++printed;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The key goes to the window and not to a button: the dialog passes Enter on to its default
    // button, which is Print.
    QTest::keyClick(&w, Qt::Key_Return);
    QCOMPARE(printed, 1);
    QVERIFY(QFileInfo(out).size() > 0);
    QVERIFY(w.isVisible()); // stays open for the other sheet
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(f.env.prompter.shown.isEmpty());
}

void TestPrintPreview::withoutAPrinterOffersAPdf()
{
    FlightLogFixture f;
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    w.setPrinterProbe([] { return false; });
    int printed = 0;
    // Were it called, this would raise the counter and let the printing go on, so a wrong turn
    // towards the printer shows in the last check.
    w.setPrinterSetup([&](QPrinter&) { return bool(++printed); });
    const QString answer = f.env.path(QStringLiteral("tablet.pdf"));
    FileDialog& files = FileDialog::instance();
    files.reset();
    // Queued before the first click, though that one is answered with No. The answer must still be
    // waiting when the second click asks for a file.
    files.answerNext(answer);
    auto* print = child<QPushButton>(&w, "btnPrint");

    f.env.prompter.answer(Answer::No);
    print->click();
    QCOMPARE(f.env.prompter.shown.size(), 1);
    QCOMPARE(f.env.prompter.shown.first().text,
             QStringLiteral("No printer is installed. Do you want to save the sheet as a PDF "
                            "file instead?"));
    // After No, no file dialog may open.
    QCOMPARE(files.asked().size(), 0);

    f.env.prompter.answer(Answer::Yes);
    print->click();
    QCOMPARE(files.asked().size(), 1);
    QVERIFY(QFileInfo(answer).size() > 0);
    QCOMPARE(printed, 0); // nothing sent to a printer that is not there
}

void TestPrintPreview::fuelWarningShown()
{
    FlightLogFixture f;
    // Both figures are changed before build(), which makes the log that the window then shows.
    f.setInfo("extra_fuel", 53);
    f.setAircraft("fuel_capacity2", 0);
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    auto* warning = child<QLabel>(&w, "lblFuelWarning");
    // The window is never shown here, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the label would appear along with the window.
    QVERIFY(warning->isVisibleTo(&w));
    QCOMPARE(warning->text(), QStringLiteral("WARNING ! Insufficient fuel capacity for flight"));
}

// 200 on PAX 1 makes the take-off weight 1102 against an MTOW of 1100 (empty 700, crew 80,
// cargo 20, 102 of fuel) and the landing weight 1057 (57 of fuel) against an MLW of 1050. The
// fixture's aircraft has no numeric envelope, which alone is no failure.
void TestPrintPreview::failedLoadingChecksShown()
{
    FlightLogFixture f;
    {
        // The same log with the loading unchanged, to prove that the band comes from the 200 set
        // below and is not always there.
        frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
        QVERIFY(!child<QLabel>(&w, "lblLoadingChecks")->isVisibleTo(&w));
    }
    f.setInfo("row2", 200);
    frmPrintPreview w(f.env.prompter, f.build(), f.env.dir());
    auto* band = child<QLabel>(&w, "lblLoadingChecks");
    QVERIFY(band->isVisibleTo(&w));
    // Each failed check has a line of its own, take-off before landing. The weights carry two
    // decimals and the limits none; the 45 between the two weights is the fuel burned, 102 less
    // 57.
    QCOMPARE(band->text(), QStringLiteral("The take-off weight 1102.00 Kg is above the maximum "
                                          "take-off weight of 1100 Kg.\nThe landing weight "
                                          "1057.00 Kg is above the maximum landing weight of "
                                          "1050 Kg."));
    // The layout places the widgets when the window is shown; before that their geometries say
    // nothing about which stands above the other.
    w.show();
    QVERIFY(band->geometry().bottom() < child<QTabWidget>(&w, "SSTab1")->geometry().top());
}

// The editor recalculates the fixture's legs from their positions, which makes a long flight:
// its ramp fuel is far above the tanks until they are made large.
void TestPrintPreview::routeEditorShowsFailedLoadingChecks()
{
    FlightLogFixture f;
    frmRouteEditor editor(f.env.context());
    installPrintCommand(editor, f.env.context());
    auto* status = child<QLabel>(&editor, "lblLoadingChecks");
    QVERIFY(status->isVisibleTo(&editor));
    // The planned figure itself is not compared, as it follows from the recalculated legs; the
    // limit of 200 is fixed by the fixture.
    QVERIFY2(status->text().startsWith(QStringLiteral("The planned ramp fuel ")) &&
                 status->text().contains(QStringLiteral(" is above the usable fuel of 200 Kgs")),
             qPrintable(status->text()));

    f.setAircraft("fuel_capacity1", 9000);
    // With the tanks this large the heavy fuel would still break the weight limits, so both are
    // set to 0, with which no weight failure is reported.
    f.setAircraft("mtow", 0);
    f.setAircraft("mlw", 0);
    editor.recalculate();
    QVERIFY2(!status->isVisibleTo(&editor), qPrintable(status->text()));

    // Only the take-off limit comes back, so its message must now be the first one; the landing
    // limit is still 0.
    f.setAircraft("mtow", 1100);
    editor.recalculate();
    QVERIFY(status->isVisibleTo(&editor));
    QVERIFY(status->text().startsWith(QStringLiteral("The take-off weight ")));
}

void TestPrintPreview::failingStageAsksAndRecalculates()
{
    FlightLogFixture f;
    // Gives the leg a checkpoint name that the route check cannot resolve, so the print command
    // has to stop and ask.
    f.env.db().execute(
        QStringLiteral("UPDATE route_editor SET CheckPoint = 'ROXXT' WHERE Line = 20"));
    int recalculated = 0;

    f.env.prompter.answer(Answer::No);
    auto preview = closeModal(QStringLiteral("frmPrintPreview"));
    // The callback counts recalculations. It must run once even though the answer is No and no
    // preview opens.
    runPrintCommand(f.env.context(), f.results, nullptr, [&] { ++recalculated; });
    QCOMPARE(recalculated, 1);
    // It also uses up the pending timer: left waiting, it could fire inside the next command,
    // close the waypoint window and leave that window's own watch with nothing to see.
    QCoreApplication::processEvents(); // the watch finds no window open
    QVERIFY(!*preview);
    QCOMPARE(f.env.prompter.shown.size(), 1);
    QCOMPARE(f.env.prompter.shown.first().title, QStringLiteral("Errors in Route"));

    // Yes opens the new-waypoint window first.
    f.env.prompter.answer(Answer::Yes);
    auto edit = closeModal(QStringLiteral("frmWPdata"));
    runPrintCommand(f.env.context(), f.results, nullptr, [&] { ++recalculated; });
    QVERIFY(*edit);
    // The waypoint window was closed without entering anything, and the route is recalculated even
    // so.
    QCOMPARE(recalculated, 2);
}

void TestPrintPreview::routeEditorPrintsItsLastResults()
{
    FlightLogFixture f;
    frmRouteEditor editor(f.env.context());
    installPrintCommand(editor, f.env.context());
    QAction* print = editor.action(QStringLiteral("mnuFilePrint"));
    QCOMPARE(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QVERIFY(editor.printable());
    QVERIFY(print->isEnabled());

    // Must precede trigger(), which does not return until the preview is closed.
    auto preview = closeModal(QStringLiteral("frmPrintPreview"));
    print->trigger();
    QVERIFY(*preview);
    QVERIFY(f.env.prompter.shown.isEmpty());

    // A route that cannot be printed keeps the command disabled.
    f.env.db().execute(QStringLiteral("UPDATE route_info SET ac = 'NONE' "
                                      "WHERE route_name = 'editor'"));
    editor.recalculate();
    QVERIFY(!editor.printable());
    QVERIFY(!print->isEnabled());
}

// A leg deleted, then Ctrl+P at once: the log holds the legs that remain, with totals worked from
// them, never the figures of the route before the delete.
void TestPrintPreview::printAfterADeletePrintsTheRemainingLegs()
{
    FlightLogFixture f;
    frmRouteEditor editor(f.env.context());
    installPrintCommand(editor, f.env.context());
    editor.show();
    // Kept to show further down that the delete really changes the total.
    const QString before = editor.state().results.txtTotDist;
    auto* grid = child<QTableView>(&editor, "dbGridREditor");
    grid->selectRow(0); // GM, off the straight line from the departure to ROXET
    QTest::keyClick(grid, Qt::Key_Delete);
    // The test itself asks for no recalculation after the delete; the editor must be ready to
    // print on its own.
    QVERIFY(editor.printable());

    // Works the route out anew from the database and an empty window state, so the expected log
    // owes nothing to what the editor still holds in memory.
    const Recalculation fresh =
        RecalculateRoute(f.env.db(), f.env.context().preferences, RouteWindowState{});
    // If the totals were equal, a log printed from the old figures could not be told from a
    // correct one.
    QVERIFY(fresh.state.results.txtTotDist != before);
    QString expected =
        buildFlightLog(f.env.db(), fresh.state.results, f.env.dir(), QDate::currentDate(),
                       QLocale::system().dateFormat(QLocale::ShortFormat),
                       editor.palette().color(QPalette::Window))
            .navigationLog;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QString printed;
    // The text is read while the preview is open, as the window is no longer at hand once
    // trigger() returns. If no dialog opens, `printed` stays empty and the comparison fails.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            printed = child<QPlainTextEdit>(d, "txtNavLog")->toPlainText();
            d->reject();
        }
    });
    editor.action(QStringLiteral("mnuFilePrint"))->trigger();
    QCOMPARE(printed, expected);
    QVERIFY(printed.contains(QStringLiteral("ROXET")));
    QVERIFY(f.env.prompter.shown.isEmpty());
}

QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
