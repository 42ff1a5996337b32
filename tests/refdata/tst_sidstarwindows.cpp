// SPDX-License-Identifier: GPL-3.0-or-later
// The SID and STAR list and edit windows driven as the pilot drives them.
#include "app/ui/frmmain.h"
#include "refdata/procedures.h"
#include "refdata/ui/frmsidstar.h"
#include "refdata/ui/frmsidstardata.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the SID and STAR list window and its edit window with simulated keys and clicks, then
// checks what the widgets show, what the prompter was asked to show and what the database holds. A
// test builds its own TestEnvironment, opens a window and reaches its widgets by object name
// through the small helpers here. Checks on a modal window sit in a handler given to onModal
// before the click that opens it, and the returned flag tells afterwards whether that handler ran.
// The tables are read once the window is done with, so that a right display with a wrong save
// still fails.
QPushButton* button(QWidget* w, const char* name)
{
    return child<QPushButton>(w, name);
}
QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}

// Texts come in row order, so an index into the result is also a row of the list widget; clickLine
// depends on that.
QStringList listedLines(QWidget* window)
{
    QStringList lines;
    const QListWidget* list = child<QListWidget>(window, "lstProcedures");
    for (int r = 0; r < list->count(); ++r) {
        lines << list->item(r)->text();
    }
    return lines;
}

// An ident that is missing from the box makes findText return -1, which clears the choice instead
// of failing here; the checks that follow then see no procedures.
void pickAerodrome(QWidget* window, const char* ident)
{
    auto* cmb = child<QComboBox>(window, "cmbAD");
    cmb->setCurrentIndex(cmb->findText(QString::fromLatin1(ident)));
}

// Clicks the line as the pilot would.
void clickLine(QWidget* window, const QString& line, bool twice = false)
{
    auto* list = child<QListWidget>(window, "lstProcedures");
    const int row = int(listedLines(window).indexOf(line));
    // A line that is not listed gives row -1. QVERIFY2 returns from this helper alone, so the
    // calling test records the failure but runs on.
    QVERIFY2(row >= 0, qPrintable(line));
    QListWidgetItem* item = list->item(row);
    // Scrolling comes first because visualItemRect gives the item's place at the current scroll
    // position, and a row outside the viewport could not be hit.
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    if (twice) {
        // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not
        // to the list widget around it.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
}

// Builds an expected row with procedureListLine, so that the tests need not spell out the column
// padding themselves.
QString line(const char* type, const char* name, const char* length)
{
    return procedureListLine(QString::fromLatin1(type), QString::fromLatin1(name),
                             QString::fromLatin1(length));
}

// The aerodrome is fixed to EFHK. A procedure that does not exist gives an empty string, which
// longNameAndDelete uses to prove a deletion.
QString storedLength(NavDatabase& db, ProcedureType type, const char* name)
{
    return procedureLength(db, {type, QStringLiteral("EFHK"), QString::fromLatin1(name)});
}

// The table name is put into the text because SQL cannot bind an identifier as a parameter. An
// aggregate without GROUP BY returns one row even for an empty table, so first() has a row to
// read.
int count(NavDatabase& db, const char* table)
{
    return db.query(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)))
        .first()
        .value(0)
        .toInt();
}

// These three are the whole list for EFHK in the delivered content, in the order the window shows
// them. They are built before main runs, so line() must not need an application object.
const QString HYV1A = line("SID", "HYV 1A (sample)", "14");
const QString SAL1B = line("SID", "SAL 1B (sample)", "18");
const QString HYV1H = line("STAR", "HYV 1H (sample)", "22");

} // namespace

class tst_SidStarWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openFromTheMainWindow();
    void noAerodromes();
    void newProcedure();
    void lengthFieldFilters();
    void editStarLeavesSids();
    void refusedLengthKeepsTheWindowOpen();
    void longNameAndDelete();
};

// Follows the list window from the main window's button to Escape: first with no aerodrome chosen,
// then with one, then with a line selected. The buttons open up in that order, New with an
// aerodrome, Edit and Delete with a selected line.
void tst_SidStarWindows::openFromTheMainWindow()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmMain main(env.context());
    main.show();
    QPushButton* open = main.button("btnSIDSTAR");
    QVERIFY(open->isEnabled());

    // Has to be in place before open->click(), since the checks run while that click is still
    // being handled; this is why the flag can be read directly after it.
    auto seen = onModal("frmSIDSTAR", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("SID and STAR DATABASE"));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        auto* cmb = child<QComboBox>(d, "cmbAD");
        QCOMPARE(cmb->count(), 5);
        QCOMPARE(cmb->itemText(0), QStringLiteral("EFHK"));
        QCOMPARE(cmb->itemText(4), QStringLiteral("EFTU"));
        // No aerodrome is chosen beforehand, which is the state in which Edit, New and Delete must
        // be disabled.
        QCOMPARE(cmb->currentIndex(), -1);
        QCOMPARE(child<QLabel>(d, "lblHeader")->text(),
                 QStringLiteral("Type    Name                         Length NM"));
        // Lines line up under the header only in a font whose characters are all one width.
        const QFontMetrics fm(child<QListWidget>(d, "lstProcedures")->font());
        QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiiii")),
                 fm.horizontalAdvance(QStringLiteral("MMMMM")));
        QCOMPARE(child<QLabel>(d, "lblHeader")->font(),
                 child<QListWidget>(d, "lstProcedures")->font());
        for (const char* b : {"btnEdit", "btnNew", "btnDelete"}) {
            QVERIFY2(!button(d, b)->isEnabled(), b);
        }
        QCOMPARE(button(d, "btnCancel")->text(), QStringLiteral("&Cancel"));

        pickAerodrome(d, "EFHK");
        // SIDs stand before STARs, and the lengths are those of the delivered content.
        QCOMPARE(listedLines(d), (QStringList{HYV1A, SAL1B, HYV1H}));
        // Pins the total width of a row. The expected rows come from procedureListLine too, so
        // comparing texts alone would not notice a changed padding.
        QCOMPARE(HYV1A.size(), 43);
        QVERIFY(button(d, "btnNew")->isEnabled());
        QVERIFY(!button(d, "btnEdit")->isEnabled());
        clickLine(d, HYV1H);
        QVERIFY(button(d, "btnEdit")->isEnabled());
        QVERIFY(button(d, "btnDelete")->isEnabled());

        // Another aerodrome: its own procedures, nothing selected; one without any: empty, New
        // still there.
        pickAerodrome(d, "EFTU");
        QCOMPARE(listedLines(d), (QStringList{line("SID", "SAL 1T (sample)", "12"),
                                              line("STAR", "SAL 1S (sample)", "15")}));
        QVERIFY(!button(d, "btnEdit")->isEnabled());
        QVERIFY(!button(d, "btnDelete")->isEnabled());
        pickAerodrome(d, "EFJY");
        QVERIFY(listedLines(d).isEmpty());
        QVERIFY(button(d, "btnNew")->isEnabled());

        // The title bar has no close button, so Escape has to dismiss the window.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    });
    open->click();
    QVERIFY(*seen);
    QVERIFY(env.prompter.shown.isEmpty());
}

// With no aerodrome stored, the button must lead to a message in place of an empty window.
void tst_SidStarWindows::noAerodromes()
{
    TestEnvironment env;
    // A waypoint of type Nav makes the table non-empty, so the test shows that aerodromes are
    // looked for and not just waypoints of whatever type.
    env.db().insert(
        QStringLiteral("wpdata"),
        waypointRecord(QStringLiteral("EFES"), QStringLiteral("HEL"), QStringLiteral("Nav")));
    frmMain main(env.context());
    // The handler is empty because its flag alone matters: it would turn true if the window
    // opened.
    auto seen = onModal("frmSIDSTAR", [](QDialog*) {});
    main.button("btnSIDSTAR")->click();
    // Gives a window opened through the event loop the chance to appear before its absence is
    // checked.
    QCoreApplication::processEvents();
    QVERIFY(!*seen);
    QCOMPARE(env.prompter.shown.size(), 1);
    const auto& m = env.prompter.shown.first();
    QCOMPARE(m.text, QStringLiteral("You have not defined any aerodromes"));
    QCOMPARE(m.icon, MessageIcon::Information);
    QCOMPARE(m.buttons, MessageButtons::Ok);
    QCOMPARE(m.title, QStringLiteral("Corvane"));
}

// Adds a STAR through the edit window, then repeats the entry with Close. The first run must store
// one row and refresh the list; the second must store nothing.
void tst_SidStarWindows::newProcedure()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // The list window is shown without a modal loop, so the test can drive it directly; the edit
    // window it opens is the modal one.
    frmSIDSTAR window(env.context(), listAerodromes(env.db()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pickAerodrome(&window, "EFHK");

    auto seen = onModal("frmSIDSTARdata", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Enter Data For New Procedure"));
        QVERIFY(!(d->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(edit(d, "txtAD")->text(), QStringLiteral("EFHK"));
        QVERIFY(!edit(d, "txtAD")->isEnabled());
        auto* type = child<QComboBox>(d, "cmbType");
        QCOMPARE(type->itemText(0), QStringLiteral("STAR"));
        QCOMPARE(type->itemText(1), QStringLiteral("SID"));
        QCOMPARE(type->currentText(), QStringLiteral("SID"));
        QVERIFY(type->isEnabled());
        QCOMPARE(button(d, "btnOK")->text(), QStringLiteral("&OK"));
        QCOMPARE(button(d, "btnClose")->text(), QStringLiteral("&Close"));
        QPushButton* ok = button(d, "btnOK");
        QVERIFY(!ok->isEnabled());

        // The name is typed in upper case; OK waits for a length too.
        QTest::keyClicks(edit(d, "txtName"), QStringLiteral("tpr 2k"));
        QCOMPARE(edit(d, "txtName")->text(), QStringLiteral("TPR 2K"));
        QVERIFY(!ok->isEnabled());
        // Letters in the length are ignored; a length without a name leaves OK disabled.
        QTest::keyClicks(edit(d, "txtLength"), QStringLiteral("x2y7"));
        // Of x, 2, y and 7 just the digits stay, giving 27, and with the name already there OK
        // becomes enabled.
        QCOMPARE(edit(d, "txtLength")->text(), QStringLiteral("27"));
        QVERIFY(ok->isEnabled());
        edit(d, "txtName")->clear();
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(edit(d, "txtName"), QStringLiteral("TPR 2K"));
        QVERIFY(ok->isEnabled());

        // SID is preselected, so switching to STAR shows that the type in the box decides which
        // table receives the row.
        type->setCurrentIndex(type->findText(QStringLiteral("STAR")));
        ok->click();
        QVERIFY(!d->isVisible());
    });
    button(&window, "btnNew")->click();
    QVERIFY(*seen);
    QCOMPARE(storedLength(env.db(), ProcedureType::STAR, "TPR 2K"), QStringLiteral("27"));
    // The delivered content has three SIDs, and the new STAR must not add a fourth.
    QCOMPARE(count(env.db(), "SID"), 3);
    // Listed again once the edit window has closed.
    QVERIFY(listedLines(&window).contains(line("STAR", "TPR 2K", "27")));
    QVERIFY(env.prompter.shown.isEmpty());

    // Close stores nothing and the list is read again.
    seen = onModal("frmSIDSTARdata", [](QDialog* d) {
        QTest::keyClicks(edit(d, "txtName"), QStringLiteral("X"));
        QTest::keyClicks(edit(d, "txtLength"), QStringLiteral("5"));
        button(d, "btnClose")->click();
    });
    button(&window, "btnNew")->click();
    QVERIFY(*seen);
    // Three SIDs, three delivered STARs and the one added above make 7; a row stored by Close
    // would make 8.
    QCOMPARE(count(env.db(), "SID") + count(env.db(), "STAR"), 7);
}

// Tests the edit window by itself, with no list window and no modal loop, because nothing is saved
// here.
void tst_SidStarWindows::lengthFieldFilters()
{
    TestEnvironment env;
    frmSIDSTARdata d(env.context());
    d.setNewProcedure(QStringLiteral("EFHK"));
    d.show();
    QLineEdit* length = edit(&d, "txtLength");
    length->setFocus();

    // A letter typed over a selection is discarded and leaves the selection as it was.
    QTest::keyClicks(length, QStringLiteral("123"));
    length->selectAll();
    QTest::keyClick(length, Qt::Key_A);
    QTest::keyClick(length, Qt::Key_Minus);
    QTest::keyClick(length, Qt::Key_Space);
    QCOMPARE(length->text(), QStringLiteral("123"));
    QCOMPARE(length->selectedText(), QStringLiteral("123"));
    // Backspace still works.
    QTest::keyClick(length, Qt::Key_End);
    QTest::keyClick(length, Qt::Key_Backspace);
    QCOMPARE(length->text(), QStringLiteral("12"));

    // A paste keeps only its digits, where the caret stands.
    QApplication::clipboard()->setText(QStringLiteral("3 NM, x4"));
    // With the caret at 0, the digits 3 and 4 of the pasted text land before 12, giving 3412 with
    // the caret after them at 2. paste() sends no key presses, so filtering keys alone would not
    // be enough.
    QTest::keyClick(length, Qt::Key_Home);
    length->paste();
    QCOMPARE(length->text(), QStringLiteral("3412"));
    QCOMPARE(length->cursorPosition(), 2);

    // A pasted name turns into upper case as a typed one does.
    QApplication::clipboard()->setText(QStringLiteral("sal 1b"));
    edit(&d, "txtName")->paste();
    QCOMPARE(edit(&d, "txtName")->text(), QStringLiteral("SAL 1B"));
}

// SIDs and STARs may share a name at one aerodrome, so an edit has to be told apart by type as
// well as by name.
void tst_SidStarWindows::editStarLeavesSids()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    NavDatabase& db = env.db();
    // A SID of the same name as the STAR to be edited.
    QVERIFY(saveProcedure(
        db, env.prompter,
        {ProcedureType::SID, QStringLiteral("EFHK"), QStringLiteral("HYV 1H (sample)")},
        QStringLiteral("3")));
    frmSIDSTAR window(env.context(), listAerodromes(db));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pickAerodrome(&window, "EFHK");
    clickLine(&window, HYV1H);

    auto seen = onModal("frmSIDSTARdata", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Modify data for STAR HYV 1H (sample)"));
        auto* type = child<QComboBox>(d, "cmbType");
        QCOMPARE(type->currentText(), QStringLiteral("STAR"));
        QVERIFY(!type->isEnabled());
        QCOMPARE(edit(d, "txtName")->text(), QStringLiteral("HYV 1H (sample)"));
        QVERIFY(!edit(d, "txtName")->isEnabled());
        QCOMPARE(edit(d, "txtLength")->text(), QStringLiteral("22"));
        QCOMPARE(button(d, "btnOK")->text(), QStringLiteral("&Modify"));
        QVERIFY(button(d, "btnOK")->isEnabled());
        // Typing replaces the selected 22; without the selection the new digits would be added to
        // the old ones.
        edit(d, "txtLength")->selectAll();
        QTest::keyClicks(edit(d, "txtLength"), QStringLiteral("30"));
        button(d, "btnOK")->click();
        QVERIFY(!d->isVisible());
    });
    // A double click on the line is Edit.
    clickLine(&window, HYV1H, true);
    QVERIFY(*seen);
    QCOMPARE(storedLength(db, ProcedureType::STAR, "HYV 1H (sample)"), QStringLiteral("30"));
    QCOMPARE(storedLength(db, ProcedureType::SID, "HYV 1H (sample)"), QStringLiteral("3"));
    // Three delivered SIDs and the one saved above make 4, while the STARs stay at 3: the edit
    // changed a row and added none.
    QCOMPARE(count(db, "SID"), 4);
    QCOMPARE(count(db, "STAR"), 3);
    QVERIFY(listedLines(&window).contains(line("STAR", "HYV 1H (sample)", "30")));
    QVERIFY(env.prompter.shown.isEmpty());
}

// The length field accepts 99999 because it consists of digits, so the refusal comes when OK tries
// to save. The window must stay with the typed text, so that the pilot can correct it.
void tst_SidStarWindows::refusedLengthKeepsTheWindowOpen()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmSIDSTAR window(env.context(), listAerodromes(env.db()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pickAerodrome(&window, "EFHK");
    clickLine(&window, HYV1A);

    // Captures by reference to read the prompter while the window is still up; env outlives the
    // click that runs the handler.
    auto seen = onModal("frmSIDSTARdata", [&](QDialog* d) {
        edit(d, "txtLength")->selectAll();
        QTest::keyClicks(edit(d, "txtLength"), QStringLiteral("99999"));
        button(d, "btnOK")->click();
        QVERIFY(d->isVisible());
        QCOMPARE(edit(d, "txtLength")->text(), QStringLiteral("99999"));
        QCOMPARE(env.prompter.shown.size(), 1);
        QCOMPARE(env.prompter.shown.first().icon, MessageIcon::Exclamation);
    });
    button(&window, "btnEdit")->click();
    QVERIFY(*seen);
    QCOMPARE(storedLength(env.db(), ProcedureType::SID, "HYV 1A (sample)"), QStringLiteral("14"));
}

// The name has 24 characters against 15 in the delivered ones. The edit window and the delete
// question must carry it whole, and deletion must find the row by it.
void tst_SidStarWindows::longNameAndDelete()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    NavDatabase& db = env.db();
    const QString longName = QStringLiteral("RIVER VISUAL DEPARTURE 2");
    QVERIFY(saveProcedure(db, env.prompter, {ProcedureType::SID, QStringLiteral("EFHK"), longName},
                          QStringLiteral("6")));
    frmSIDSTAR window(env.context(), listAerodromes(db));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pickAerodrome(&window, "EFHK");
    const QString longLine = line("SID", "RIVER VISUAL DEPARTURE 2", "6");
    QVERIFY(listedLines(&window).contains(longLine));

    auto seen = onModal("frmSIDSTARdata", [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Modify data for SID ") + longName);
        QCOMPARE(edit(d, "txtName")->text(), longName);
        QCOMPARE(edit(d, "txtLength")->text(), QStringLiteral("6"));
    });
    clickLine(&window, longLine);
    button(&window, "btnEdit")->click();
    QVERIFY(*seen);

    // Cancel keeps it and its selection; OK deletes that SID only.
    clickLine(&window, longLine);
    // The answer is set before the click, because the question is asked while the click is being
    // handled.
    env.prompter.answer(Answer::Cancel);
    button(&window, "btnDelete")->click();
    QCOMPARE(storedLength(db, ProcedureType::SID, "RIVER VISUAL DEPARTURE 2"), QStringLiteral("6"));
    // Delete is enabled with a selected line, so this shows that the selection outlived the
    // Cancel.
    QVERIFY(button(&window, "btnDelete")->isEnabled());
    env.prompter.answer(Answer::Ok);
    button(&window, "btnDelete")->click();
    QCOMPARE(storedLength(db, ProcedureType::SID, "RIVER VISUAL DEPARTURE 2"), QString());
    QCOMPARE(listedLines(&window), (QStringList{HYV1A, SAL1B, HYV1H}));
    QVERIFY(!button(&window, "btnDelete")->isEnabled());
    // The question appears twice, once for Cancel and once for OK, and nothing else was shown
    // during the test.
    QCOMPARE(env.prompter.texts(),
             (QStringList{QStringLiteral("Delete procedure ") + longName + ", are you sure",
                          QStringLiteral("Delete procedure ") + longName + ", are you sure"}));
}

// Widgets and the clipboard need a QApplication, which this macro creates before it runs the
// tests.
QTEST_MAIN(tst_SidStarWindows)
#include "tst_sidstarwindows.moc"
