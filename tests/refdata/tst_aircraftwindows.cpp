// SPDX-License-Identifier: GPL-3.0-or-later
// The aircraft list and edit windows driven as the pilot drives them, and the CG envelope tab's
// drawing tools checked on the pixels of the picture.
#include "app/ui/frmmain.h"
#include "base/ui/helpwindow.h"
#include "refdata/aircraftsave.h"
#include "refdata/envelopefile.h"
#include "refdata/envelopeinput.h"
#include "refdata/ui/envelopepicture.h"
#include "refdata/ui/envelopepoints.h"
#include "refdata/ui/frmacdata.h"
#include "refdata/ui/frmacmenu.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

// Finds one of the window's line edits by its object name, so the tests depend on those names and
// not on layout or tab.
QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}
QPushButton* button(QWidget* w, const char* name)
{
    return child<QPushButton>(w, name);
}

// Selects a list entry by a real mouse click on its centre. The text must match exactly one entry.
// A failed check leaves only this function, and the calling test runs on without a selection.
void selectLine(QWidget* list, const QString& line)
{
    auto* view = child<QListWidget>(list, "lstAircraft");
    const QList<QListWidgetItem*> items = view->findItems(line, Qt::MatchExactly);
    QVERIFY2(items.size() == 1, qPrintable(line));
    // visualItemRect gives viewport coordinates, which is why the click goes to the viewport and
    // not to the list widget itself.
    const QPoint at = view->visualItemRect(items.first()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Stores an aircraft directly in the table, without the edit window. All fields keep the values of
// a new aircraft except the registration and type given here.
void addAircraft(NavDatabase& db, const QString& registration, const QString& type)
{
    AircraftFields f = newAircraftFields();
    f.registration = registration;
    f.type = type;
    Record record;
    // The column table pairs each database column with a pointer to a member of AircraftFields, so
    // the record gets one entry for each listed column and a column added there is stored here as
    // well.
    for (const AircraftColumn& c : aircraftColumns()) {
        record.append({QString::fromLatin1(c.column), f.*c.field});
    }
    db.insert(QStringLiteral("acdata"), record);
}

// Gives the raw content for a byte by byte comparison. A file that cannot be opened gives an empty
// array, just as an empty file does.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A position outside the image counts as not black, so callers may probe at and beyond the border.
// The mask drops the alpha byte and leaves only red, green and blue to compare.
bool isBlack(const QImage& image, int x, int y)
{
    return image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == 0;
}

// Whether a black pixel lies within one pixel of (x, y): where a line crosses a pixel's corner,
// either neighbour may be the one drawn.
bool blackNear(const QImage& image, double x, double y)
{
    // The position is cut down to whole pixels first and then its nine neighbours are tried. For
    // 143.5;106.5 these are columns 142 to 144 and rows 105 to 107.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (isBlack(image, int(x) + dx, int(y) + dy)) {
                return true;
            }
        }
    }
    return false;
}

// Counts over the whole picture, so a result of 0 proves that no black line was drawn anywhere,
// not just at a few probed places.
int blackCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += isBlack(image, x, y) ? 1 : 0;
        }
    }
    return n;
}

// Fills the four scale fields as text. The axis values are lengths counted from the origin and not
// end values: an origin of 30 with an axis of 20 covers 30 to 50.
void setScaleFields(frmAcdata& w, const char* xo, const char* yo, const char* xa, const char* ya)
{
    edit(&w, "txtXorigo")->setText(QString::fromLatin1(xo));
    edit(&w, "txtYorigo")->setText(QString::fromLatin1(yo));
    edit(&w, "txtXaxis")->setText(QString::fromLatin1(xa));
    edit(&w, "txtYaxis")->setText(QString::fromLatin1(ya));
}

// Types a corner into To (and, for the first line, From) and presses Add.
void addCorner(frmAcdata& w, const QString& to, const QString& from = {})
{
    // From may be left out for a following line, because Add moves the last To into From. Passing
    // it again starts a line that is not joined to the one before.
    if (!from.isEmpty()) {
        edit(&w, "txtFrom")->setText(from);
    }
    edit(&w, "txtTo")->setText(to);
    button(&w, "btnAdd")->click();
}

// A picture of the box's size in one colour, as a BMP file.
void writePicture(const QString& path, QColor colour)
{
    // The size comes from the same function the program code offers, so the file has the
    // dimensions of the picture box. The format is named when saving and so does not depend on the
    // extension in the path.
    QImage image(envelopePicturePixels(), QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "BMP"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Each test builds its own
// TestEnvironment and its own windows, so none relies on what another one stored. The one thing
// they share is the default locale of the process, which is put back after every test.
class tst_AircraftWindows : public QObject {
    Q_OBJECT

private slots:
    // Numbers in the fields are read and shown with a decimal point whatever the locale of the
    // machine, as texts such as 2.05 expect.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Runs after each test, also after a failed one, so the German locale of commaDecimalMark
    // cannot leak into the tests that follow it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void openFromTheMainWindow();
    void relistedInStoredOrder();
    void newAircraftWindow();
    void editWindow();
    void refusedSaveKeepsTheWindowOpen();
    void helpTopicPerTab();
    void flightPlanTab();
    void envelopeMapping();
    void closedPolygon();
    void zeroAxisLeavesTheScale();
    void commaDecimalMark();
    void invalidPointsDrawNothing();
    void clearThenCancelLeavesTheFile();
    void saveWritesTheDrawnPicture();
    void paintProgramLaunch();
    void refresh();
    void envelopePointsTable();
};

// Opens the aircraft list through the main window's button and checks its first state: lines
// sorted by registration, and the buttons that need an aircraft waiting for a selection.
void tst_AircraftWindows::openFromTheMainWindow()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // Stored in reverse order on purpose: D-EZZZ goes in before D-EAAA but has to be listed after
    // it, so the sorting is visible.
    addAircraft(env.db(), QStringLiteral("D-EZZZ"), QStringLiteral("C152"));
    addAircraft(env.db(), QStringLiteral("D-EAAA"), QStringLiteral("C172"));
    frmMain main(env.context());
    main.show();
    QVERIFY(main.button("btnAcdata")->isEnabled());
    // The handler is set up before the click because the list opens during that click. A failed
    // check inside it leaves only the handler, and the flag it returns shows afterwards that the
    // window appeared at all.
    auto seen = onModal("frmAcmenu", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Select Aircraft"));
        // The window has no close button in its title bar. Escape, pressed at the end of this
        // handler, has to close it.
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(static_cast<frmAcmenu*>(d)->lines(),
                 QStringList({"D-EAAA C172", "D-EZZZ C152", "XXABC P28A"}));
        for (const char* name : {"btnEdit", "btnDelete", "btnCopy"}) {
            QVERIFY(!button(d, name)->isEnabled());
        }
        QVERIFY(button(d, "btnEdit")->isDefault());
        QCOMPARE(button(d, "btnCopy")->text(), QStringLiteral("C&opy"));
        selectLine(d, QStringLiteral("D-EZZZ C152"));
        for (const char* name : {"btnEdit", "btnDelete", "btnCopy"}) {
            QVERIFY(button(d, name)->isEnabled());
        }
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    main.button("btnAcdata")->click();
    QVERIFY(*seen);
}

// The list is sorted when it opens, but after Delete, Copy or New it shows the aircraft in the
// order they are stored. This test keeps those two orders apart.
void tst_AircraftWindows::relistedInStoredOrder()
{
    TestEnvironment env;
    // Stored as Z, M, A, the exact reverse of the sorted order. After M is deleted the stored
    // order gives Z, A where a sorted list would give A, Z.
    addAircraft(env.db(), QStringLiteral("D-EZZZ"), QStringLiteral("C152"));
    addAircraft(env.db(), QStringLiteral("D-EMMM"), QStringLiteral("PA28"));
    addAircraft(env.db(), QStringLiteral("D-EAAA"), QStringLiteral("C172"));
    frmAcmenu list(env.context());
    list.show();
    QCOMPARE(list.lines(), QStringList({"D-EAAA C172", "D-EMMM PA28", "D-EZZZ C152"}));

    selectLine(&list, QStringLiteral("D-EMMM PA28"));
    button(&list, "btnDelete")->click();
    // No answer was prepared for this question, and the deletion still goes ahead: without one the
    // test prompter agrees.
    QCOMPARE(env.prompter.texts(), QStringList{"Delete D-EMMM, Are you sure ?"});
    QCOMPARE(list.lines(), QStringList({"D-EZZZ C152", "D-EAAA C172"}));
    // Filling the list again drops the selection, so the buttons that act on an aircraft are
    // disabled until the next click on a line.
    QVERIFY(!button(&list, "btnDelete")->isEnabled());

    selectLine(&list, QStringLiteral("D-EZZZ C152"));
    // Copy asks for the new registration, so the answer must be waiting before the button is
    // pressed. It is given in small letters and stored in capitals, while the type C152 is taken
    // over from the selected aircraft.
    env.prompter.answerInput(QStringLiteral("d-ebbb"));
    button(&list, "btnCopy")->click();
    QCOMPARE(list.lines(), QStringList({"D-EZZZ C152", "D-EAAA C172", "D-EBBB C152"}));
    QVERIFY(!button(&list, "btnCopy")->isEnabled());

    // New re-lists too, whether or not anything was stored.
    auto seen = onModal("frmAcdata", [](QDialog* d) {
        QTest::keyClicks(edit(d, "txtReg"), QStringLiteral("d-ennn"));
        QTest::keyClicks(edit(d, "txtType"), QStringLiteral("be36"));
        button(d, "btnOK")->click();
        QVERIFY(!d->isVisible());
    });
    button(&list, "btnNew")->click();
    QVERIFY(*seen);
    QCOMPARE(list.lines(),
             QStringList({"D-EZZZ C152", "D-EAAA C172", "D-EBBB C152", "D-ENNN BE36"}));
}

// Checks what the window offers before any input, then types a minimal aircraft and saves it with
// OK.
void tst_AircraftWindows::newAircraftWindow()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    QCOMPARE(w.windowTitle(), QStringLiteral("Enter Data for New Aircraft"));
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(button(&w, "btnOK")->text(), QStringLiteral("&OK"));
    // Apply is only for an aircraft that is already stored; editWindow checks that it is enabled
    // there.
    QVERIFY(!button(&w, "btnApply")->isEnabled());
    QVERIFY(edit(&w, "txtReg")->isEnabled());
    QVERIFY(edit(&w, "txtType")->isEnabled());
    const QList<QPair<const char*, const char*>> texts{
        {"txtReg", ""},          {"txtType", ""},         {"txtEquip", "SD/C"},
        {"txtFuelTaxi", "5"},    {"txtClimbRate", "500"}, {"txtDescentRate", "500"},
        {"txtEW", "0"},          {"txt75TAS", "0"},       {"txtTank4", "0"},
        {"txtSeatMoment5", "0"}, {"txtXaxis", "0"},       {"txtYorigo", "0"},
    };
    for (const auto& [name, text] : texts) {
        QCOMPARE(edit(&w, name)->text(), QString::fromLatin1(text));
    }
    QCOMPARE(child<QPlainTextEdit>(&w, "txtComment")->toPlainText(), QStringLiteral("No Comment"));
    const QList<QPair<const char*, QStringList>> lists{
        {"cmbWeightUnit", {"Kg", "Lbs"}},
        {"cmbFuelType", {"AVGAS", "JET A-1"}},
        {"cmbFuelUnit", {"Ltrs", "Gallons", "Kgs", "Lbs"}},
        {"cmbMomentUnit", {"meters", "inches"}},
    };
    for (const auto& [name, entries] : lists) {
        auto* box = child<QComboBox>(&w, name);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) {
            shown << box->itemText(i);
        }
        QCOMPARE(shown, entries);
        // The first entry of each list is the one a new aircraft starts with, so reordering the
        // entries would also change the defaults.
        QCOMPARE(box->currentText(), entries.first());
    }
    // The order counts beyond this test: flightPlanTab opens its tab by index 6, and
    // helpTopicPerTab works out the topic from the index.
    const QStringList tabs{"&General info", "&Weights",     "&Performance", "&Fuel data",
                           "Mome&nts",      "CG &Envelope", "Fl&ight plan"};
    auto* tabWidget = child<QTabWidget>(&w, "tabAircraft");
    for (int i = 0; i < tabs.size(); ++i) {
        QCOMPARE(tabWidget->tabText(i), tabs[i]);
    }

    // The cursor waits in the first field; registration, type and equipment turn into capitals as
    // they are typed; the comment not.
    w.show();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // check of the cursor's place has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), edit(&w, "txtReg"));
    QTest::keyClicks(edit(&w, "txtReg"), QStringLiteral("d-eabc"));
    QTest::keyClicks(edit(&w, "txtType"), QStringLiteral("c172"));
    // Moves the cursor behind the preset SD/C without selecting anything, so that the typed text
    // is appended and gives SD/C/S.
    edit(&w, "txtEquip")->end(false);
    QTest::keyClicks(edit(&w, "txtEquip"), QStringLiteral("/s"));
    QCOMPARE(w.fields().registration, QStringLiteral("D-EABC"));
    QCOMPARE(w.fields().type, QStringLiteral("C172"));
    QCOMPARE(w.fields().equipment, QStringLiteral("SD/C/S"));
    button(&w, "btnOK")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(env.prompter.texts(), QStringList());
    // The taxi fuel was never touched, which shows that the preset values are stored along with
    // the typed ones.
    QCOMPARE(readAircraft(env.db(), QStringLiteral("D-EABC")).ffTaxi, QStringLiteral("5"));
    // OK writes a picture file even though nothing was drawn. It is named after the registration
    // in capitals, with the extension BMP.
    QVERIFY(QFile::exists(env.path(QStringLiteral("D-EABC.BMP"))));
}

// Opens the sample aircraft twice, first without and then with its envelope picture, and saves a
// change with Apply in between.
void tst_AircraftWindows::editWindow()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // The sample aircraft's picture is missing here: reported, and the window opens all the same.
    auto stored = readAircraft(env.db(), QStringLiteral("XXABC"));
    frmAcdata w(env.context());
    w.setStoredAircraft(QStringLiteral("XXABC P28A"), stored);
    QCOMPARE(env.prompter.texts(),
             QStringList{"CG Envelope graph for XXABC was not found or contained errors"});
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::None);
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Corvane"));
    // Without a picture the scale of the stored record is not applied and the unit scale stays.
    // The second window below, which finds its picture, gets 1.9, 600, 0.7 and 650 from the same
    // record.
    QCOMPARE(w.picture()->scale(), UnitPictureScale);
    env.prompter.clear();

    QCOMPARE(w.windowTitle(), QStringLiteral("Modify data for XXABC P28A"));
    QCOMPARE(button(&w, "btnOK")->text(), QStringLiteral("&Modify"));
    QVERIFY(button(&w, "btnApply")->isEnabled());
    // Registration and type are locked for a stored aircraft. The registration is also the key
    // under which its record and its picture file are found.
    QVERIFY(!edit(&w, "txtReg")->isEnabled());
    QVERIFY(!edit(&w, "txtType")->isEnabled());
    QCOMPARE(edit(&w, "txtSeatMoment1")->text(), QStringLiteral("2.05"));
    QCOMPARE(child<QComboBox>(&w, "cmbFuelUnit")->currentText(), QStringLiteral("Ltrs"));

    // Apply stores and keeps the window open.
    w.show();
    edit(&w, "txtMTOW")->setText(QStringLiteral("1160"));
    button(&w, "btnApply")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(readAircraft(env.db(), QStringLiteral("XXABC")).mtow, QStringLiteral("1160"));

    // A stored unit in other letter case selects its entry; with its picture there, no message.
    env.db().execute(QStringLiteral("UPDATE acdata SET unit_fuel='gallons'"));
    writePicture(env.path(QStringLiteral("XXABC.bmp")), Qt::white);
    frmAcdata again(env.context());
    again.setStoredAircraft(QStringLiteral("XXABC P28A"),
                            readAircraft(env.db(), QStringLiteral("XXABC")));
    QCOMPARE(env.prompter.texts(), QStringList());
    QCOMPARE(child<QComboBox>(&again, "cmbFuelUnit")->currentText(), QStringLiteral("Gallons"));
    // The additional parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    QCOMPARE((again.picture()->scale()), (EnvelopeScale{1.9, 600, 0.7, 650}));
}

// A save that fails on one field must leave nothing behind: no record and no picture file. The
// window stays open with the faulty text still in place, so the pilot can correct it.
void tst_AircraftWindows::refusedSaveKeepsTheWindowOpen()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    w.show();
    edit(&w, "txtReg")->setText(QStringLiteral("D-EABC"));
    edit(&w, "txtMLW")->setText(QStringLiteral("heavy"));
    button(&w, "btnOK")->click();
    QVERIFY(w.isVisible());
    QCOMPARE(env.prompter.shown.size(), 1);
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Error Entering Values"));
    // Only the beginning is compared. It has to quote the text that could not be converted, which
    // tells the pilot which entry to look for.
    QVERIFY(env.prompter.shown[0].text.startsWith(
        QStringLiteral("Error message: Data type conversion error: 'heavy'")));
    QCOMPARE(edit(&w, "txtMLW")->text(), QStringLiteral("heavy"));
    QVERIFY(aircraftListLines(env.db(), true).isEmpty());
    QVERIFY(!QFile::exists(env.path(QStringLiteral("D-EABC.BMP"))));
}

// Presses F1 on every tab and checks both the topic number and the page that opens. The first six
// tabs lead to topics 10 to 15, and index 6 goes back to 10.
void tst_AircraftWindows::helpTopicPerTab()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* tabs = child<QTabWidget>(&w, "tabAircraft");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // The flight plan tab is explained on the general page.
        const int topic = i == tabs->count() - 1 ? 10 : 10 + i;
        QCOMPARE(w.helpTopic(), topic);
        QTest::keyClick(&w, Qt::Key_F1);
        // Must come before the next check, which uses the pointer. If no help window was opened,
        // the test ends here.
        QVERIFY(HelpWindow::instance());
        QCOMPARE(HelpWindow::instance()->currentPage().fileName(),
                 QStringLiteral("%1.html").arg(topic));
        // Looks for the page itself in the program's resources, since a right file name alone
        // would not show that there is anything to read.
        QVERIFY(QFile::exists(QStringLiteral(":/help/%1.html").arg(topic)));
        // The help window may have become the active one, so the edit window is made active again
        // before the next tab is tried.
        QApplication::setActiveWindow(&w);
    }
}

// Sends the flight plan fields through a whole round: typed, saved with OK, read from the database
// and loaded into a second window.
void tst_AircraftWindows::flightPlanTab()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // With a picture in place the window opens without a message, so the empty prompter below
    // speaks only for the flight plan data.
    writePicture(env.path(QStringLiteral("XXABC.BMP")), Qt::white);
    frmAcdata w(env.context());
    w.setStoredAircraft(QStringLiteral("XXABC P28A"),
                        readAircraft(env.db(), QStringLiteral("XXABC")));
    QCOMPARE(env.prompter.texts(), QStringList());
    // No row yet: the category from the mass, the rest empty.
    auto* wake = child<QComboBox>(&w, "cmbWake");
    QCOMPARE(wake->currentText(), QStringLiteral("From MTOW"));
    QCOMPARE(edit(&w, "txtPBN")->text(), QString());

    w.show();
    child<QTabWidget>(&w, "tabAircraft")->setCurrentIndex(6);
    QTest::keyClicks(edit(&w, "txtPBN"), QStringLiteral("b2d2s1"));
    QTest::keyClicks(edit(&w, "txtColour"), QStringLiteral("white red"));
    QTest::keyClicks(edit(&w, "txtSurvival"), QStringLiteral("s/m j/l"));
    wake->setCurrentText(QStringLiteral("M"));
    button(&w, "btnOK")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(env.prompter.texts(), QStringList());
    const AircraftFlightPlan stored = readFlightPlanFields(env.db(), QStringLiteral("XXABC"));
    // Only the four fields entered above are set here. The whole structure is compared, so a value
    // turning up in one of the others fails the test too.
    AircraftFlightPlan expected;
    expected.wake = QStringLiteral("M");
    expected.pbn = QStringLiteral("B2D2S1");
    expected.colour = QStringLiteral("WHITE RED");
    expected.survival = QStringLiteral("S/M J/L");
    QCOMPARE(stored, expected);

    frmAcdata again(env.context());
    again.setStoredAircraft(QStringLiteral("XXABC P28A"),
                            readAircraft(env.db(), QStringLiteral("XXABC")));
    QCOMPARE(again.flightPlanFields(), stored);
}

// Checks how arms and weights turn into pixels. With arms 30 to 50 and weights 1000 to 1600 on 287
// by 213 pixels, x is (arm - 30) / 20 * 287 and y is (1600 - weight) / 600 * 213, counted down
// from the top.
void tst_AircraftWindows::envelopeMapping()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    setScaleFields(w, "30", "1000", "20", "600");
    // The diagonal from the top left corner through the centre to the bottom right corner, and
    // a horizontal line through the centre.
    addCorner(w, QStringLiteral("50;1000"), QStringLiteral("30;1600"));
    // After Add the end of the line has become the start of the next one and To is empty, ready
    // for another corner. addCorner relies on this.
    QCOMPARE(edit(&w, "txtFrom")->text(), QStringLiteral("50;1000"));
    QCOMPARE(edit(&w, "txtTo")->text(), QString());
    addCorner(w, QStringLiteral("50;1300"), QStringLiteral("30;1300"));

    const QImage image = w.picture()->image();
    QCOMPARE(image.size(), QSize(287, 213));
    QVERIFY(isBlack(image, 0, 0));                               // 30;1600
    QVERIFY(isBlack(image, 286, 212));                           // next to 50;1000, just outside
    QVERIFY(blackNear(image, 287 / 2.0, 213 / 2.0));             // 40;1300 on the diagonal
    // Weight 1300 lies at 300 / 600 * 213 = 106.5, right between two rows, so either of them may
    // carry the line.
    QVERIFY(isBlack(image, 20, 106) || isBlack(image, 20, 107)); // the horizontal line
    // Near column 20 the diagonal is at about row 15 and the horizontal line at 106 or 107, so row
    // 100 has to be free.
    QVERIFY(!isBlack(image, 20, 100));
    QVERIFY(!isBlack(image, 286, 0));
}

// Draws a four-sided outline corner by corner. Only the first line names its start; the others
// rely on Add carrying the last corner over.
void tst_AircraftWindows::closedPolygon()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    setScaleFields(w, "0", "0", "100", "100");
    // The first corner is repeated at the end to close the outline, so five entries make four
    // edges.
    const QList<QPointF> corners{{20, 20}, {20, 80}, {70, 80}, {80, 20}, {20, 20}};
    auto text = [](QPointF p) { return QStringLiteral("%1;%2").arg(p.x()).arg(p.y()); };
    addCorner(w, text(corners[1]), text(corners[0]));
    for (int i = 2; i < corners.size(); ++i) {
        addCorner(w, text(corners[i]));
    }
    QCOMPARE(edit(&w, "txtFrom")->text(), QStringLiteral("20;20"));

    const QImage image = w.picture()->image();
    const EnvelopeScale scale{0, 0, 100, 100};
    for (int i = 0; i + 1 < corners.size(); ++i) {
        // Each edge's ends and middle are drawn: every line starts where the last one ended.
        for (double t : {0.0, 0.5, 1.0}) {
            const QPointF p =
                scale.toPicture(corners[i] * (1 - t) + corners[i + 1] * t, QSizeF(image.size()));
            QVERIFY2(blackNear(image, p.x(), p.y()), qPrintable(text(corners[i])));
        }
    }
    // Nothing inside the outline.
    const QPointF inside = scale.toPicture({45, 50}, QSizeF(image.size()));
    QVERIFY(!blackNear(image, inside.x(), inside.y()));
}

// The scale follows the fields while the pilot types a point, but an axis of 0 must not be taken
// over, since positions are divided by the axis length.
void tst_AircraftWindows::zeroAxisLeavesTheScale()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    setScaleFields(w, "30", "1000", "20", "600");
    // One digit, not yet a complete point, is already enough for the scale fields to be applied to
    // the picture.
    edit(&w, "txtFrom")->setText(QStringLiteral("3"));
    const EnvelopeScale applied{30, 1000, 20, 600};
    QCOMPARE(w.picture()->scale(), applied);
    // A new aircraft's axes are 0: typing keeps the scale as it was, with no message.
    for (const char* axis : {"txtXaxis", "txtYaxis"}) {
        // Fills in all four fields again on each round, so that just the one axis under test is 0.
        setScaleFields(w, "30", "1000", "20", "600");
        edit(&w, axis)->setText(QStringLiteral("0"));
        edit(&w, "txtFrom")->setText(QStringLiteral("35;1200"));
        QCOMPARE(w.picture()->scale(), applied);
    }
    edit(&w, "txtXaxis")->setText(QStringLiteral("x"));
    edit(&w, "txtTo")->setText(QStringLiteral("1"));
    QCOMPARE(w.picture()->scale(), applied);
    QVERIFY(env.prompter.shown.isEmpty());
}

void tst_AircraftWindows::commaDecimalMark()
{
    // Set before the window is created, so that the window works under this locale from the start.
    // The cleanup slot puts the C locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestEnvironment env;
    frmAcdata w(env.context());
    setScaleFields(w, "0", "0", "2,5", "10");
    // A semicolon separates arm and weight, which leaves the comma free as decimal mark. With an
    // axis of 2.5, arms 0.5 and 1.25 lie at 0.2 and 0.5 of the width, that is at columns 57.4 and
    // 143.5.
    addCorner(w, QStringLiteral("1,25;5"), QStringLiteral("0,5;5"));
    QCOMPARE(w.picture()->scale(), (EnvelopeScale{0, 0, 2.5, 10}));
    const QImage image = w.picture()->image();
    // From 0.2 to 0.5 of the width, halfway up.
    const int row = isBlack(image, 100, 106) ? 106 : 107;
    QVERIFY(isBlack(image, 60, row));
    QVERIFY(isBlack(image, 140, row));
    QVERIFY(!isBlack(image, 50, row));
    QVERIFY(!isBlack(image, 150, row));
}

void tst_AircraftWindows::invalidPointsDrawNothing()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    setScaleFields(w, "0", "0", "10", "10");
    // No separator, no weight, letters on either side, and a comma where the semicolon belongs.
    // None of them is a complete pair of numbers.
    const QStringList bad{"5", "5;", "a;5", "5;b", "5,5"};
    for (const QString& text : bad) {
        edit(&w, "txtFrom")->setText(text);
        // To holds a valid point each time, so it is From alone that makes Add refuse the line.
        edit(&w, "txtTo")->setText(QStringLiteral("1;1"));
        button(&w, "btnAdd")->click();
        // Add only moves To into From when a line was drawn. Here both texts stay as typed and can
        // be corrected.
        QCOMPARE(edit(&w, "txtFrom")->text(), text);
        QCOMPARE(edit(&w, "txtTo")->text(), QStringLiteral("1;1"));
    }
    // Counted once after the loop, because a line from any of the attempts would still be in the
    // picture.
    QCOMPARE(blackCount(w.picture()->image()), 0);
    QVERIFY(env.prompter.shown.isEmpty());
}

// Clear replaces the picture in the window only; the file on disk changes when the aircraft is
// saved. Cancel after Clear must therefore leave the file byte for byte as it was.
void tst_AircraftWindows::clearThenCancelLeavesTheFile()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // The aircraft's picture is yellow and the blank template cyan, so a single pixel tells which
    // of the two the window is showing.
    writePicture(env.path(QStringLiteral("XXABC.BMP")), Qt::yellow);
    writePicture(blankEnvelopeFile(env.dir()), Qt::cyan);
    const QByteArray before = fileBytes(env.path(QStringLiteral("XXABC.BMP")));
    frmAcdata w(env.context());
    w.setStoredAircraft(QStringLiteral("XXABC P28A"),
                        readAircraft(env.db(), QStringLiteral("XXABC")));
    w.show();
    QCOMPARE(QColor(w.picture()->image().pixel(5, 5)), QColor(Qt::yellow));
    setScaleFields(w, "0", "0", "4", "8");
    button(&w, "btnClear")->click();
    QCOMPARE(QColor(w.picture()->image().pixel(5, 5)), QColor(Qt::cyan));
    // Clear goes by the scale now in the fields and not by the one stored with the aircraft.
    QCOMPARE(w.picture()->scale(), (EnvelopeScale{0, 0, 4, 8}));
    button(&w, "btnCancel")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(fileBytes(env.path(QStringLiteral("XXABC.BMP"))), before);

    // Without the template, Clear changes nothing and says nothing.
    QFile::remove(blankEnvelopeFile(env.dir()));
    frmAcdata other(env.context());
    addCorner(other, QStringLiteral("1;1"), QStringLiteral("0;0"));
    const QImage drawn = other.picture()->image();
    button(&other, "btnClear")->click();
    // QImage compares the content pixel by pixel, so this covers the whole picture.
    QCOMPARE(other.picture()->image(), drawn);
    QVERIFY(env.prompter.shown.isEmpty());
}

// Draws a line in the window, presses Apply and looks for the line in the file.
void tst_AircraftWindows::saveWritesTheDrawnPicture()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    writePicture(env.path(QStringLiteral("XXABC.BMP")), Qt::white);
    frmAcdata w(env.context());
    w.setStoredAircraft(QStringLiteral("XXABC P28A"),
                        readAircraft(env.db(), QStringLiteral("XXABC")));
    w.show();
    // The stored scale: arms 1.9 to 2.6, weights 600 to 1250.
    addCorner(w, QStringLiteral("2.6;600"), QStringLiteral("1.9;1250"));
    button(&w, "btnApply")->click();
    // Read back from disk, not taken from the window. The line starts at 1.9;1250, the top left
    // corner, and passes the centre at 143.5;106.5.
    QImage written(env.path(QStringLiteral("XXABC.BMP")));
    QCOMPARE(written.size(), QSize(287, 213));
    QVERIFY(isBlack(written, 0, 0));
    QVERIFY(blackNear(written, 143.5, 106.5));
}

// Follows the Paint button through its outcomes: no registration, a normal start, a desktop
// without a suitable program, and a configured program that fails to start.
void tst_AircraftWindows::paintProgramLaunch()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    w.show();
    // The picture file is named after the registration. As long as that is empty there is nothing
    // to save or open, so a message appears and no program is started.
    button(&w, "btnPaint")->click();
    QCOMPARE(env.prompter.texts(),
             QStringList{"You have not defined aircraft registration number yet"});
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Exclamation);
    QVERIFY(env.launcher.attempts.isEmpty());
    env.prompter.clear();

    // The drawn lines reach the paint program through the file, passed as one argument.
    QTest::keyClicks(edit(&w, "txtReg"), QStringLiteral("d-e pnt"));
    setScaleFields(w, "0", "0", "10", "10");
    addCorner(w, QStringLiteral("10;0"), QStringLiteral("0;10"));
    button(&w, "btnPaint")->click();
    const QString file = env.path(QStringLiteral("D-E PNT.BMP"));
    QCOMPARE(env.launcher.attempts.size(), 1);
    QCOMPARE(env.launcher.attempts[0].program, QStringLiteral("xdg-open"));
    QCOMPARE(env.launcher.attempts[0].arguments, QStringList{file});
    // The line begins at 0;10, the top left corner, so this pixel is black only if the drawing was
    // saved before the program was started.
    QVERIFY(isBlack(QImage(file), 0, 0));
    QVERIFY(env.prompter.shown.isEmpty());
    QCOMPARE(env.launcher.queried, QStringList{"image/bmp"});

    // A desktop without a program for BMP pictures: the opener would start and do nothing.
    env.launcher.nothingOpens = true;
    button(&w, "btnPaint")->click();
    // Still the one attempt from before: when the desktop names no program for the picture type,
    // the opener is not even tried.
    QCOMPARE(env.launcher.attempts.size(), 1);
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("No paint program is installed: the desktop has none for "
                                        "BMP pictures. Install one (for example KolourPaint or "
                                        "Pinta) to draw the envelope. The picture is saved in %1.")
                             .arg(file)});
    env.prompter.clear();

    // Another paint program from the settings; one that cannot start says so.
    env.settings.setValue(QStringLiteral("PaintProgram"), QStringLiteral("kolourpaint"));
    env.launcher.failAll = true;
    // Forgets the earlier questions to the desktop, so that an empty list after the next press
    // proves that none was asked for a configured program. nothingOpens is still set and has no
    // influence on it.
    env.launcher.queried.clear();
    button(&w, "btnPaint")->click();
    QVERIFY(env.launcher.queried.isEmpty()); // a program named by the pilot is started as named
    // A start that fails is recorded too, so this is the second attempt after the successful one.
    QCOMPARE(env.launcher.attempts[1].program, QStringLiteral("kolourpaint"));
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("The paint program 'kolourpaint' could not be started. "
                                        "The picture is saved in %1.")
                             .arg(file)});
    // Cancel keeps what the launch wrote.
    button(&w, "btnCancel")->click();
    QVERIFY(QFile::exists(file));
}

// Refresh loads the picture again after it was changed outside the window. It is tried with no
// file, with a good one, and with one that holds no picture.
void tst_AircraftWindows::refresh()
{
    TestEnvironment env;
    frmAcdata w(env.context());
    w.show();
    edit(&w, "txtReg")->setText(QStringLiteral("D-EREF"));
    setScaleFields(w, "0", "0", "10", "10");
    // Typing into From makes the window apply the scale fields. The check after the second Refresh
    // expects this same scale to have survived the reload.
    edit(&w, "txtFrom")->setText(QStringLiteral("1;1"));
    button(&w, "btnRefresh")->click();
    QCOMPARE(env.prompter.texts(),
             QStringList{"The envelope picture of D-EREF could not be loaded from D-EREF.BMP in "
                         "the working folder."});
    env.prompter.clear();

    // Edited in the paint program and saved there with a lower-case extension.
    writePicture(env.path(QStringLiteral("D-EREF.bmp")), Qt::green);
    button(&w, "btnRefresh")->click();
    QVERIFY(env.prompter.shown.isEmpty());
    QCOMPARE(QColor(w.picture()->image().pixel(100, 100)), QColor(Qt::green));
    QCOMPARE(w.picture()->scale(), (EnvelopeScale{0, 0, 10, 10}));

    // A file that is no picture is reported the same way.
    QFile::remove(env.path(QStringLiteral("D-EREF.bmp")));
    QFile junk(env.path(QStringLiteral("D-EREF.BMP")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a bitmap");
    // Closing writes the buffered text to disk before the window tries to read the file.
    junk.close();
    button(&w, "btnRefresh")->click();
    QCOMPARE(env.prompter.shown.size(), 1);
}

namespace {

// Whether a pixel of the overlay's own colour lies within two pixels of (x, y).
bool overlayNear(const QImage& image, QPointF at)
{
    const QRgb colour = EnvelopePicture::overlayColour().rgb() & 0xffffff;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint p(int(at.x()) + dx, int(at.y()) + dy);
            if (image.valid(p) && (image.pixel(p) & 0xffffff) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Looks for the exact overlay colour anywhere in the image, to show that the overlay was not
// painted into the bitmap.
bool holdsOverlayColour(const QImage& image)
{
    const QRgb colour = EnvelopePicture::overlayColour().rgb() & 0xffffff;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == colour) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Takes the table of numeric envelope points through moving, inserting, deleting and saving. Each
// save that is refused must leave the stored envelope untouched; the messages count points from 1,
// while the table rows count from 0.
void tst_AircraftWindows::envelopePointsTable()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    writePicture(env.path(QStringLiteral("XXABC.BMP")), Qt::white);
    const QList<EnvelopePoint> delivered = readEnvelope(env.db(), QStringLiteral("XXABC"));
    QCOMPARE(delivered.size(), 5);
    frmAcdata w(env.context());
    w.setStoredAircraft(QStringLiteral("XXABC P28A"),
                        readAircraft(env.db(), QStringLiteral("XXABC")));
    auto* table = child<QTableWidget>(&w, "grdEnvelope");
    QCOMPARE(table->rowCount(), 5);
    // Column 0 holds the CG and column 1 the weight.
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("2.18"));
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("1157"));

    // Drawn over the picture, with its scale, in a colour of its own; never into the bitmap.
    w.show();
    // grab renders the widget with all it paints, the overlay included, whereas image() gives the
    // bare bitmap. The positions are worked out from the bitmap's size, so both must agree pixel
    // for pixel.
    const QImage shown = w.picture()->grab().toImage();
    const QSizeF size(w.picture()->image().size());
    for (const EnvelopePoint& p : delivered) {
        QVERIFY2(overlayNear(shown, w.picture()->scale().toPicture({p.cg, p.weight}, size)),
                 qPrintable(QStringLiteral("%1;%2").arg(p.cg).arg(p.weight)));
    }
    // A place off the outline stays free of the overlay colour, so the overlay does not fill the
    // area.
    QVERIFY(!overlayNear(shown, w.picture()->scale().toPicture({2.2, 900}, size)));
    QVERIFY(!holdsOverlayColour(w.picture()->image()));

    // Moved up, the second point makes the outline cross itself: refused, nothing stored.
    table->setCurrentCell(1, 0);
    button(&w, "btnPointUp")->click();
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("885"));
    // The current row moves along with the point. Pressing Down later therefore acts on the same
    // point and restores the order.
    QCOMPARE(table->currentRow(), 0);
    button(&w, "btnApply")->click();
    QCOMPARE(env.prompter.texts(),
             QStringList{"The edges of the numeric CG envelope from point 2 to 3 and from point 5 "
                         "to 1 cross."});
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Error Entering Values"));
    QCOMPARE(readEnvelope(env.db(), QStringLiteral("XXABC")), delivered);
    env.prompter.clear();

    // Moved back down, then a point inserted above the last one, typed on the aft limit.
    button(&w, "btnPointDown")->click();
    // Insert puts the empty row above the current one. With row 4 current, the new point gets row
    // 4, the old last point slides to row 5, and the messages call the new one point 5.
    table->setCurrentCell(4, 0);
    button(&w, "btnPointInsert")->click();
    QCOMPARE(table->rowCount(), 6);
    button(&w, "btnApply")->click();
    QCOMPARE(env.prompter.texts(), QStringList{"Point 5 of the numeric CG envelope has no CG."});
    env.prompter.clear();
    table->item(4, 0)->setText(QStringLiteral("2.37"));
    // Two capital letters O after the 9, not zeros. The message quotes the text as typed.
    table->item(4, 1)->setText(QStringLiteral("9OO"));
    button(&w, "btnApply")->click();
    QCOMPARE(env.prompter.texts(), QStringList{"Point 5 of the numeric CG envelope: '9OO' is not "
                                               "a number for its weight."});
    env.prompter.clear();
    table->item(4, 1)->setText(QStringLiteral("900"));
    button(&w, "btnApply")->click();
    QCOMPARE(env.prompter.texts(), QStringList());
    QList<EnvelopePoint> expected = delivered;
    // The list index is the row of the table, so the new point belongs in front of the former last
    // one.
    expected.insert(4, {2.37, 900});
    QCOMPARE(readEnvelope(env.db(), QStringLiteral("XXABC")), expected);

    // Down to two points: refused; emptied: the aircraft has no numeric envelope.
    for (int i = 0; i < 4; ++i) {
        // Six points are in the table by now, so four deletions leave two. The current cell is set
        // on each round so that every deletion takes the topmost point.
        table->setCurrentCell(0, 0);
        button(&w, "btnPointDelete")->click();
    }
    button(&w, "btnApply")->click();
    QCOMPARE(env.prompter.texts(),
             QStringList{"The numeric CG envelope needs at least three points; it has 2."});
    env.prompter.clear();
    for (int i = 0; i < 2; ++i) {
        table->setCurrentCell(0, 0);
        button(&w, "btnPointDelete")->click();
    }
    QCOMPARE(table->rowCount(), 0);
    button(&w, "btnPointAdd")->click();
    QCOMPARE(table->rowCount(), 1);
    // No cell is selected first: Add has left its new row as the one Delete works on. If the empty
    // row stayed behind, Apply would complain about it.
    button(&w, "btnPointDelete")->click();
    button(&w, "btnApply")->click();
    QCOMPARE(env.prompter.texts(), QStringList());
    // An empty table is a valid state and removes the stored points, while one or two points are
    // too few for an outline and are refused.
    QVERIFY(readEnvelope(env.db(), QStringLiteral("XXABC")).isEmpty());
}

// Supplies the main function with the QApplication that widgets need. The include below it is
// required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_AircraftWindows)
#include "tst_aircraftwindows.moc"
