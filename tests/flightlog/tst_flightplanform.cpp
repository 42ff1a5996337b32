// SPDX-License-Identifier: GPL-3.0-or-later
// The ICAO flight plan form: reached from the route editor, filled from the sample route, edited
// for one flight, copied, saved as text and as a PDF of the paper form.
#include "base/error.h"
#include "base/preferences.h"
#include "base/ui/filedialog.h"
#include "db/navdatabase.h"
#include "flightlog/flightplanform.h"
#include "flightlog/flightplaninput.h"
#include "flightlog/ui/flightplancommand.h"
#include "flightlog/ui/frmflightplan.h"
#include "route/recalculate.h"
#include "route/routestorage.h"
#include "route/ui/frmrouteeditor.h"
#include "support/modalwindow.h"
#include "support/testenv.h"
#include "support/writetargets.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Expected text for the sample route with EOBT 1200, 15 December 2026 (DOF/261215) and two persons
// on board (P/002). Lines are joined by a bare \n with none after the closing bracket, so the test
// of the saved file adds the final newline itself.
const QString SampleMessage = QStringLiteral("(FPL-XXABC-IG\n"
                                             "-P28A/L-SDFGRY/S\n"
                                             "-EFHK1200\n"
                                             "-N0118A050 HYV1A HYV DCT FOR FOR1P\n"
                                             "-EFTP0045 EFTU\n"
                                             "-PBN/B2D2S1 DOF/261215\n"
                                             "-E/0201 P/002 A/WHITE RED)");

// The delivered database with the sample route in the editor and XXABC's PBN and colours.
std::unique_ptr<TestEnvironment> sampleEnvironment()
{
    auto env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    // The equipment of the sample aircraft contains an R, so item 10 is refused unless a PBN value
    // is stored. The row has to be in place before loadFlightPlanInput() reads the database.
    env->db().insert(QStringLiteral("acflightplan"),
                     {{QStringLiteral("registration"), QStringLiteral("XXABC")},
                      {QStringLiteral("pbn"), QStringLiteral("B2D2S1")},
                      {QStringLiteral("colour"), QStringLiteral("WHITE RED")}});
    // QVERIFY returns without a value and so cannot be used in a function that returns one;
    // qFatal() ends the run instead of letting later checks fail on a route that was not opened.
    if (!openRoute(env->db(), QStringLiteral("EFHK_EFTP"))) {
        qFatal("the sample route did not open");
    }
    return env;
}

QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}

} // namespace

class tst_FlightPlanForm : public QObject {
    Q_OBJECT

private slots:
    void openedFromTheRouteEditor();
    void editedForOneFlight();
    void savedAsTextAndPdf();
    // The target column that pdfNeverWritesTheDatabase() fetches comes from this shared helper.
    // The file name given here must be the one passed to makeDatabaseLinks().
    void pdfNeverWritesTheDatabase_data() { databaseTargetRows(QStringLiteral("x.pdf")); }
    void pdfNeverWritesTheDatabase();
    void formFitsItsBoxes();
};

// Follows the user's way in: the menu action is disabled until the command is installed, then
// opens the form on the route in the editor. Flight details are left out, so this also covers the
// form as it looks before anything is typed.
void tst_FlightPlanForm::openedFromTheRouteEditor()
{
    auto env = sampleEnvironment();
    frmRouteEditor editor(env->context());
    QAction* action = editor.action(QStringLiteral("mnuFileFlightPlan"));
    QVERIFY(action);
    QVERIFY(!action->isEnabled()); // no command yet
    installFlightPlanCommand(editor, env->context());
    QVERIFY(action->isEnabled());

    QStringList shown;
    // The handler is registered before trigger(), as the dialog is modal and has to be dealt with
    // while it is open. A QVERIFY that fails in here leaves only the lambda; the flag behind seen,
    // checked after trigger(), shows that the dialog came up.
    const auto seen = onModal(QStringLiteral("frmFlightPlan"), [&](QDialog* d) {
        for (const char* name : {"txtIdent", "txtAcType", "txtWake", "txtEquipment", "txtDeparture",
                                 "txtSpeed", "txtLevel", "txtDestination", "txtEET", "txtAlternate",
                                 "txtAlternate2", "txtEndurance", "txtColour"}) {
            shown << edit(d, name)->text();
        }
        shown << child<QPlainTextEdit>(d, "txtRoute")->toPlainText();
        // Without an EOBT the message is refused, saying why.
        QVERIFY(!child<QPushButton>(d, "btnCopy")->isEnabled());
        QVERIFY(child<QLabel>(d, "lblRefusals")->text().contains("Item 13: the EOBT"));
    });
    action->trigger();
    QVERIFY(*seen);
    // The values stand in the order of the names read above, with the route last. The empty string
    // is txtAlternate2: the sample route has one alternate.
    QCOMPARE(shown,
             (QStringList{"XXABC", "P28A", "L", "SDFGRY/S", "EFHK", "N0118", "A050", "EFTP", "0045",
                          "EFTU", "", "0201", "WHITE RED", "HYV1A HYV DCT FOR FOR1P"}));
    QCOMPARE(env->prompter.texts(), QStringList());
}

void tst_FlightPlanForm::editedForOneFlight()
{
    auto env = sampleEnvironment();
    // The form works on calculated results, not on the route alone: times and fuel reach
    // loadFlightPlanInput() through r.state.results, which is why the recalculation has to come
    // out printable first.
    const Recalculation r = RecalculateRoute(env->db(), Preferences(), RouteWindowState{});
    QVERIFY(r.printable);
    frmFlightPlan form(env->prompter, loadFlightPlanInput(env->db(), r.state.results, {}),
                       env->dir());
    // isVisible() is false for every child of a window that is not shown, so without this the
    // check on lblRefusals below would pass whatever the form did.
    form.show();
    // Typed key by key so that the field's own limit is exercised: the fifth digit is dropped and
    // 1200 remains.
    QTest::keyClicks(edit(&form, "txtEOBT"), QStringLiteral("12005")); // four digits at most
    child<QDateEdit>(&form, "dateDOF")->setDate(QDate(2026, 12, 15));
    QTest::keyClicks(edit(&form, "txtPOB"), QStringLiteral("2"));
    QVERIFY(!child<QLabel>(&form, "lblRefusals")->isVisible());
    QCOMPARE(child<QPlainTextEdit>(&form, "txtMessage")->toPlainText(), SampleMessage);
    child<QPushButton>(&form, "btnCopy")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), SampleMessage);

    // Rules, type and remarks follow at once; an R without PBN/ is named with the EOBT.
    child<QComboBox>(&form, "cmbRules")->setCurrentText(QStringLiteral("Y"));
    // Typed in lower case on purpose; the message must carry the remarks in capitals, after DOF/.
    QTest::keyClicks(edit(&form, "txtRemarks"), QStringLiteral("ifr from tpr"));
    const QString message = child<QPlainTextEdit>(&form, "txtMessage")->toPlainText();
    QVERIFY(message.startsWith(QStringLiteral("(FPL-XXABC-YG\n")));
    QVERIFY(message.contains(QStringLiteral("\n-PBN/B2D2S1 DOF/261215 RMK/IFR FROM TPR\n")));

    edit(&form, "txtEOBT")->setText(QStringLiteral("2400"));
    // Removes the stored PBN and colours. The second form gets an input loaded after this, so its
    // equipment still has the R but no indicator to go with it.
    env->db().execute(QStringLiteral("DELETE FROM acflightplan"));
    frmFlightPlan refused(env->prompter, loadFlightPlanInput(env->db(), r.state.results, {}),
                          env->dir());
    refused.show();
    edit(&refused, "txtEOBT")->setText(QStringLiteral("2400"));
    // Refusals come in the order of the items, 10 before 13, and the EOBT one quotes the text as
    // entered. The widgets are then checked to follow: reasons shown, message hidden, all three
    // outputs disabled.
    QCOMPARE(refused.message().refusals,
             (QStringList{"Item 10: R (PBN approved) needs the aircraft's PBN/ indicator, which "
                          "is not stored",
                          "Item 13: the EOBT must be HHMM in UTC, 0000 to 2359, not '2400'"}));
    QVERIFY(child<QLabel>(&refused, "lblRefusals")->isVisible());
    QVERIFY(!child<QPlainTextEdit>(&refused, "txtMessage")->isVisible());
    for (const char* b : {"btnCopy", "btnSaveText", "btnSavePdf"}) {
        QVERIFY(!child<QPushButton>(&refused, b)->isEnabled());
    }
}

void tst_FlightPlanForm::savedAsTextAndPdf()
{
    auto env = sampleEnvironment();
    const Recalculation r = RecalculateRoute(env->db(), Preferences(), RouteWindowState{});
    // Here the flight's details are given to the loader rather than typed, so the form starts with
    // a complete message and both save buttons can be used at once.
    FlightPlanFlight flight;
    flight.eobt = QStringLiteral("1200");
    flight.dateOfFlight = QDate(2026, 12, 15);
    flight.personsOnBoard = 2;
    frmFlightPlan form(env->prompter, loadFlightPlanInput(env->db(), r.state.results, flight),
                       env->dir());
    FileDialog& files = FileDialog::instance();
    files.reset();
    // The answer has no extension; the file is looked for below as efhk-eftp.txt, so saving must
    // add it.
    files.answerNext(env->path(QStringLiteral("efhk-eftp")));
    child<QPushButton>(&form, "btnSaveText")->click();
    QFile text(env->path(QStringLiteral("efhk-eftp.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(text.readAll()), SampleMessage + QLatin1Char('\n'));

    files.answerNext(env->path(QStringLiteral("efhk-eftp")));
    child<QPushButton>(&form, "btnSavePdf")->click();
    QFile pdf(env->path(QStringLiteral("efhk-eftp.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The first five bytes are the signature of a PDF file; what is drawn on the page is left to
    // formFitsItsBoxes().
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    QCOMPARE(files.asked().size(), 2);
    QCOMPARE(files.asked().at(0).title, QStringLiteral("Save as Text"));
    // The proposed name is built from registration, departure and destination, in the folder
    // handed to the form's constructor. Both formats share it apart from the extension.
    QCOMPARE(files.asked().at(0).start, env->path(QStringLiteral("FPL_XXABC_EFHKEFTP.txt")));
    QCOMPARE(files.asked().at(0).filter, QStringLiteral("Text files (*.txt)"));
    QCOMPARE(files.asked().at(1).title, QStringLiteral("Save as PDF"));
    QCOMPARE(files.asked().at(1).start, env->path(QStringLiteral("FPL_XXABC_EFHKEFTP.pdf")));
    QCOMPARE(files.asked().at(1).filter, QStringLiteral("PDF files (*.pdf)"));
    QCOMPARE(env->prompter.texts(), QStringList());

    // Cancelled: nothing written, nothing said.
    files.answerNext(QString());
    child<QPushButton>(&form, "btnSaveText")->click();
    QCOMPARE(env->prompter.texts(), QStringList());
}

// Tries to write the PDF to paths prepared from the database target rows. Each must throw, and the
// database file must hold the same bytes afterwards.
void tst_FlightPlanForm::pdfNeverWritesTheDatabase()
{
    QFETCH(QString, target);
    auto env = sampleEnvironment();
    const QString path = makeDatabaseLinks(env->dir(), QStringLiteral("x.pdf"), target);
    // Read after the links are made and before the write, so that any difference can only come
    // from writeFlightPlanPdf().
    const QByteArray before = bytesOf(env->databasePath());
    FlightPlanItems items;
    // Empty items are enough, since it is the path that has to be rejected.
    QVERIFY_THROWS_EXCEPTION(Error, writeFlightPlanPdf(path, items));
    QCOMPARE(bytesOf(env->databasePath()), before);
}

void tst_FlightPlanForm::formFitsItsBoxes()
{
    // The longest values a box holds, drawn at the form's size: nothing is painted beyond the
    // printable area.
    FlightPlanItems items;
    items.identification = QStringLiteral("ABCDEFG");
    // Eighteen times 16 characters, less the trailing space, give 287 characters of route; the
    // other information below is 260.
    items.route = QString(QStringLiteral("DCT 6019N02457E ")).repeated(18).trimmed();
    items.otherInformation = QString(QStringLiteral("RMK/VFR TO IFR TRANSITION ")).repeated(10);
    // At half size the form takes up half its width and height in pixels; the extra 40 leave room
    // where stray painting would show instead of being clipped by the image.
    QImage page(FlightPlanFormWidth / 2 + 40, FlightPlanFormHeight / 2 + 40, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the comparison with white depends on this fill.
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&page);
        p.scale(0.5, 0.5);
        paintFlightPlanForm(p, items);
    }
    // Scans the strip below the form over the full width, 38 rows, starting two pixels past its
    // lower edge. Text that overflows its box downwards would end up there.
    for (int y = FlightPlanFormHeight / 2 + 2; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            QCOMPARE(page.pixel(x, y), qRgb(255, 255, 255));
        }
    }
}

QTEST_MAIN(tst_FlightPlanForm)
#include "tst_flightplanform.moc"
