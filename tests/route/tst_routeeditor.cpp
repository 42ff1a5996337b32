// SPDX-License-Identifier: GPL-3.0-or-later
// The route editor driven as the pilot drives it: typing legs into the grid, refused values,
// deleting rows, the Insert key, and the window's commands and boxes.
#include "app/ui/frmmain.h"
#include "base/error.h"
#include "base/ui/helpwindow.h"
#include "route/routestorage.h"
#include "route/ui/frmopenroute.h"
#include "route/ui/frmrouteeditor.h"
#include "route/ui/routecommands.h"
#include "support/modalwindow.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::test;

namespace {

QTableView* grid(frmRouteEditor& editor)
{
    return child<QTableView>(&editor, "dbGridREditor");
}

// Lets what the grid queued run: the cell's commit after Enter, then the recalculation or the
// refusal message it leads to.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// Key by key to whatever has the focus, as a pilot types: the first key opens the cell's editor.
void type(const QString& text)
{
    for (const QChar c : text) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
}

void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    settle();
}

// Types into a cell as the pilot does: the first key opens the cell's editor, the rest goes to
// it, Enter stores.
void typeInCell(QTableView* view, int row, int column, const QString& text)
{
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    QTest::keyClicks(view, text.left(1));
    QWidget* editor = view->indexWidget(index);
    QVERIFY2(editor, "typing did not open the cell");
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

// The grid's text of a column, row by row, the empty last line included.
QStringList column(QTableView* view, int c)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        texts << view->model()->index(r, c).data().toString();
    }
    return texts;
}

// Every stored leg, all columns, as text: "10|AWY|FIR|CP|WD|WS|MT|MH|dist|GS|ETE".
QStringList storedLegs(NavDatabase& db)
{
    QStringList legs;
    for (const Row& r : db.query(QStringLiteral("SELECT * FROM route_editor ORDER BY Line"))) {
        QStringList fields;
        for (const QVariant& v : r.values()) {
            fields << v.toString();
        }
        legs << fields.join(QLatin1Char('|'));
    }
    return legs;
}

QVariantList leg(NavDatabase& db, int line)
{
    return db.query(QStringLiteral("SELECT * FROM route_editor WHERE Line=?"), {line})
        .first()
        .values();
}

// A route the recalculation can finish, on one meridian with no variation so the figures are
// easy to work by hand: departure TDEP at N00 00.0, checkpoints ONE at N00 30.0 and TWO at
// N00 50.0, destination TDST at N01 00.0, alternate TALT at N01 30.0, all at longitude 0 in the
// FIR TEST; the delivered aircraft XXABC (cruise TAS 118 kt at high power).
void prepareRoute(TestEnvironment& env)
{
    const struct {
        const char* ident;
        const char* type;
        double latitude;
    } points[] = {{"TDEP", "AD", 0},
                  {"ONE", "Rep", 30},
                  {"TWO", "Rep", 50},
                  {"TDST", "AD", 100},
                  {"TALT", "AD", 130}};
    for (const auto& p : points) {
        env.db().insert(QStringLiteral("wpdata"),
                        waypointRecord(QStringLiteral("TEST"), QString::fromLatin1(p.ident),
                                       QString::fromLatin1(p.type), p.latitude, 0));
    }
    env.db().update(QStringLiteral("route_info"),
                    {{QStringLiteral("departure_fir"), QStringLiteral("TEST")},
                     {QStringLiteral("departure_AD"), QStringLiteral("TDEP")},
                     {QStringLiteral("destination_fir"), QStringLiteral("TEST")},
                     {QStringLiteral("destination_AD"), QStringLiteral("TDST")},
                     {QStringLiteral("ALT_fir"), QStringLiteral("TEST")},
                     {QStringLiteral("ALT_name"), QStringLiteral("TALT")}},
                    QStringLiteral("route_name=?"), {QStringLiteral("editor")});
}

void addLeg(TestEnvironment& env, int line, const char* checkPoint)
{
    env.db().insert(QStringLiteral("route_editor"),
                    {{QStringLiteral("Line"), line},
                     {QStringLiteral("FIR"), QStringLiteral("TEST")},
                     {QStringLiteral("CheckPoint"), QString::fromLatin1(checkPoint)}});
}

constexpr int kLine = 0, kAWY = 1, kFIR = 2, kCheckPoint = 3, kWD = 4, kWS = 5, kMT = 6, kMH = 7,
              kDist = 8, kGS = 9;

} // namespace

class tst_RouteEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typedLegsAreStoredInUpperCaseAndRecalculated();
    void computedColumnsRefuseTyping_data();
    void computedColumnsRefuseTyping();
    void refusedValuesLeaveTheRowAsItWas_data();
    void refusedValuesLeaveTheRowAsItWas();
    void newLegsProposeTheNextLineAndKeepLineOrder();
    void tabGoesOnAcrossANewLeg();
    void typingReplacesACellWhileF2EditsIt();
    void windsNoPilotMeansAreRefused_data();
    void windsNoPilotMeansAreRefused();
    void deletingRowsAsksNothingAndRecalculates();
    void insertKeyEntersAWaypointThatTheRouteThenFinds();
    void openDialogTakesTheKeyboard();
    void changesAreNotLostWithoutAQuestion();
    void columnWidthsAndWindow();
    void commandsAndPrintingState();
    void fileKeys();
    void openedFromTheMainWindow();
};

void tst_RouteEditor::initTestCase()
{
    // Refusal messages quote numbers in the user's format; these tests expect plain ones.
    QLocale::setDefault(QLocale::c());
}

void tst_RouteEditor::typedLegsAreStoredInUpperCaseAndRecalculated()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    auto* note = child<QLabel>(&editor, "lblPrels");
    // A new route: one row, Line 10, no checkpoint; nothing can be printed yet.
    QCOMPARE(column(view, kLine), (QStringList{"10", ""}));
    QVERIFY(note->isHidden() == false);
    QVERIFY(!editor.printable());

    typeInCell(view, 0, kFIR, QStringLiteral("test"));
    typeInCell(view, 0, kCheckPoint, QStringLiteral("one"));
    // Stored as typed, in capitals, and recalculated: 30 NM due north from the departure with no
    // SID length, calm wind, so heading = track and ground speed = cruise TAS.
    QCOMPARE(leg(env.db(), 10).mid(kFIR, 2), (QVariantList{"TEST", "ONE"}));
    QCOMPARE(leg(env.db(), 10).at(kDist).toInt(), 30);
    QCOMPARE(leg(env.db(), 10).at(kMT).toInt(), 360);
    QCOMPARE(leg(env.db(), 10).at(kMH).toInt(), 360);
    QCOMPARE(leg(env.db(), 10).at(kGS).toInt(), 118);
    QVERIFY(editor.printable());
    QVERIFY(note->isHidden());
    QCOMPARE(child<QLineEdit>(&editor, "txtTotDist")->text(), editor.state().results.txtTotDist);
    QVERIFY(!editor.state().results.txtTotDist.isEmpty());

    // A second leg typed into the empty last line: Line 20, 20 NM on from ONE.
    typeInCell(view, 1, kCheckPoint, QStringLiteral("two"));
    QCOMPARE(column(view, kLine), (QStringList{"10", "20", ""}));
    // The cell stays on the leg just added, so its FIR goes into the same row.
    QCOMPARE(view->currentIndex().row(), 1);
    typeInCell(view, 1, kFIR, QStringLiteral("test"));
    QCOMPARE(leg(env.db(), 20).mid(kFIR, 2), (QVariantList{"TEST", "TWO"}));
    QCOMPARE(leg(env.db(), 20).at(kDist).toInt(), 20);
    QCOMPARE(column(view, kDist), (QStringList{"30", "20", ""}));
    QCOMPARE(storedLegs(env.db()).size(), 2);
    QVERIFY(env.prompter.shown.isEmpty());
}

void tst_RouteEditor::computedColumnsRefuseTyping_data()
{
    QTest::addColumn<int>("col");
    for (int c = kMT; c <= 10; ++c) {
        QTest::newRow(qPrintable(QString::number(c))) << c;
    }
}

void tst_RouteEditor::computedColumnsRefuseTyping()
{
    QFETCH(int, col);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    const QStringList before = storedLegs(env.db());
    for (int row : {0, 1}) { // a leg and the empty last line
        const QModelIndex index = view->model()->index(row, col);
        QVERIFY(!(index.flags() & Qt::ItemIsEditable));
        view->setCurrentIndex(index);
        QTest::keyClicks(view, QStringLiteral("5"));
        QTest::keyClick(view, Qt::Key_F2);
        QCOMPARE(view->indexWidget(index), nullptr);
        QVERIFY(!view->model()->setData(index, QStringLiteral("5")));
        QCOMPARE(view->currentIndex(), index);
    }
    QCOMPARE(storedLegs(env.db()), before);
    QVERIFY(env.prompter.shown.isEmpty());
}

void tst_RouteEditor::refusedValuesLeaveTheRowAsItWas_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString duplicate = QStringLiteral("There is already a leg with Line 20. Each leg needs "
                                             "a line number of its own: type a number that no "
                                             "other leg has.");
    const QString letters = QStringLiteral(
        "Data type conversion error: 'ABC' is not a number, as the field 'WD' needs");
    const QString tooStrong = QStringLiteral(
        "Numeric field overflow: 99999 does not fit the field 'WS' (-32768 to 32767)");
    QTest::newRow("Line of another leg") << 0 << kLine << "20" << duplicate;
    QTest::newRow("Line of another leg, new line") << 2 << kLine << "20" << duplicate;
    QTest::newRow("letters in WD") << 0 << kWD << "abc" << letters;
    QTest::newRow("letters in WD, new line") << 2 << kWD << "abc" << letters;
    QTest::newRow("WS 99999") << 1 << kWS << "99999" << tooStrong;
    QTest::newRow("Line 40000") << 1 << kLine << "40000"
                                << "Numeric field overflow: 40000 does not fit the field 'Line' "
                                   "(-32768 to 32767)";
    QTest::newRow("FIR too long") << 0 << kFIR << "ABCDEFGHIJK" << QString(); // cut at 10
}

void tst_RouteEditor::refusedValuesLeaveTheRowAsItWas()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    addLeg(env, 20, "TWO");
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    const QStringList before = storedLegs(env.db());
    const RouteResults results = editor.state().results;
    const QStringList shown = column(view, col);

    typeInCell(view, row, col, typed);
    if (message.isEmpty()) {
        // The cell takes no more than the column holds.
        QCOMPARE(leg(env.db(), 10).at(kFIR).toString(), QStringLiteral("ABCDEFGHIJ"));
        return;
    }
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(env.prompter.shown.first().icon, MessageIcon::Exclamation);
    QCOMPARE(storedLegs(env.db()), before);
    QCOMPARE(column(view, col), shown);
    QCOMPARE(editor.state().results, results);
}

void tst_RouteEditor::newLegsProposeTheNextLineAndKeepLineOrder()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    addLeg(env, 30, "TWO");
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    QCOMPARE(view->model()->index(2, kLine).data(Qt::EditRole).toString(), QStringLiteral("40"));

    // A leg put between two others by its Line, and one moved by changing its Line.
    typeInCell(view, 2, kLine, QStringLiteral("20"));
    QCOMPARE(column(view, kLine), (QStringList{"10", "20", "30", ""}));
    QCOMPARE(column(view, kCheckPoint), (QStringList{"ONE", "", "TWO", ""}));
    typeInCell(view, 0, kLine, QStringLiteral("35"));
    QCOMPARE(column(view, kLine), (QStringList{"20", "30", "35", ""}));
    QCOMPARE(column(view, kCheckPoint), (QStringList{"", "TWO", "ONE", ""}));
    QCOMPARE(view->currentIndex().row(), 2); // the cell went with its leg
    QCOMPARE(view->model()->index(3, kLine).data(Qt::EditRole).toString(), QStringLiteral("45"));

    // A route whose legs were all deleted starts again at 10.
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    editor.refreshGrid();
    typeInCell(view, 0, kAWY, QStringLiteral("dct"));
    QCOMPARE(storedLegs(env.db()), QStringList{"10|DCT|||0|0|0|0|0|0|0"});
    QVERIFY(env.prompter.shown.isEmpty());
}

// A pilot types a leg across the empty last line with Tab between the cells, the way a
// spreadsheet is filled: the row stored by its Line must keep the cell moving on to its airway.
void tst_RouteEditor::tabGoesOnAcrossANewLeg()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    frmRouteEditor editor(env.context());
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTableView* view = grid(editor);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, kLine));
    type(QStringLiteral("20"));
    press(Qt::Key_Tab);
    QCOMPARE(view->currentIndex(), view->model()->index(1, kAWY));
    type(QStringLiteral("dct"));
    press(Qt::Key_Tab);
    type(QStringLiteral("test"));
    press(Qt::Key_Tab);
    type(QStringLiteral("two"));
    press(Qt::Key_Tab);
    type(QStringLiteral("270"));
    press(Qt::Key_Tab);
    type(QStringLiteral("15"));
    press(Qt::Key_Return);
    QCOMPARE(leg(env.db(), 20).mid(0, 6), (QVariantList{20, "DCT", "TEST", "TWO", 270, 15}));
    QCOMPARE(column(view, kLine), (QStringList{"10", "20", ""}));

    // A leg put between the two from the empty last line: the cell goes with it.
    view->setCurrentIndex(view->model()->index(2, kLine));
    type(QStringLiteral("15"));
    press(Qt::Key_Tab);
    QCOMPARE(view->currentIndex(), view->model()->index(1, kAWY));
    type(QStringLiteral("dct"));
    press(Qt::Key_Return);
    QCOMPARE(leg(env.db(), 15).mid(0, 2), (QVariantList{15, "DCT"}));
    QCOMPARE(column(view, kAWY), (QStringList{"", "DCT", "DCT", ""}));
    QVERIFY(env.prompter.shown.isEmpty());
}

// Filled cells reached by Tab or the arrows take what is typed in place of their value, as in a
// spreadsheet; F2 and a double click add to the old text.
void tst_RouteEditor::typingReplacesACellWhileF2EditsIt()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    addLeg(env, 20, "TWO");
    env.db().execute(QStringLiteral("UPDATE route_editor SET WD=15, WS=20"));
    frmRouteEditor editor(env.context());
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTableView* view = grid(editor);
    view->setFocus();
    // 270 Tab 25 Tab: each value replaces the old one, not 27015 and 2025.
    view->setCurrentIndex(view->model()->index(0, kWD));
    type(QStringLiteral("270"));
    press(Qt::Key_Tab);
    type(QStringLiteral("25"));
    press(Qt::Key_Tab);
    QCOMPARE(leg(env.db(), 10).mid(kWD, 2), (QVariantList{270, 25}));
    press(Qt::Key_Escape);
    // Reached by the arrows: Down to the next leg's WS, Left to its WD.
    view->setCurrentIndex(view->model()->index(0, kWS));
    press(Qt::Key_Down);
    type(QStringLiteral("30"));
    press(Qt::Key_Left);
    press(Qt::Key_Return); // the line editor keeps Left; Return stores
    QCOMPARE(leg(env.db(), 20).at(kWS).toInt(), 30);
    press(Qt::Key_Left);
    QCOMPARE(view->currentIndex(), view->model()->index(1, kWD));
    type(QStringLiteral("90"));
    press(Qt::Key_Return);
    QCOMPARE(leg(env.db(), 20).at(kWD).toInt(), 90);

    // F2 and a double click edit the old text.
    view->setCurrentIndex(view->model()->index(0, kCheckPoint));
    press(Qt::Key_F2);
    type(QStringLiteral("x"));
    press(Qt::Key_Return);
    QCOMPARE(leg(env.db(), 10).at(kCheckPoint).toString(), QStringLiteral("ONEX"));
    const QModelIndex cp = view->model()->index(1, kCheckPoint);
    view->setCurrentIndex(cp);
    const QPoint at = view->visualRect(cp).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(view->indexWidget(cp));
    type(QStringLiteral("y"));
    press(Qt::Key_Return);
    QCOMPARE(leg(env.db(), 20).at(kCheckPoint).toString(), QStringLiteral("TWOY"));
}

void tst_RouteEditor::windsNoPilotMeansAreRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::newRow("WD 360") << 0 << kWD << "360" << QString();
    QTest::newRow("WD 361") << 0 << kWD << "361"
                            << "361 is not a wind direction: the field 'WD' of Line 10 takes 0 "
                               "to 360 degrees";
    QTest::newRow("WD -10") << 0 << kWD << "-10"
                            << "-10 is not a wind direction: the field 'WD' of Line 10 takes 0 "
                               "to 360 degrees";
    QTest::newRow("WS 250") << 0 << kWS << "250" << QString();
    QTest::newRow("WS 2025") << 0 << kWS << "2025"
                             << "2025 is not a wind speed: the field 'WS' of Line 10 takes 0 to "
                                "250 kt";
    QTest::newRow("WS 251, new line") << 1 << kWS << "251"
                                      << "251 is not a wind speed: the field 'WS' of Line 20 "
                                         "takes 0 to 250 kt";
}

void tst_RouteEditor::windsNoPilotMeansAreRefused()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    const QStringList before = storedLegs(env.db());
    typeInCell(view, row, col, typed);
    if (message.isEmpty()) {
        QCOMPARE(leg(env.db(), 10).at(col).toString(), typed);
        QVERIFY(env.prompter.shown.isEmpty());
        return;
    }
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(storedLegs(env.db()), before);
}

void tst_RouteEditor::deletingRowsAsksNothingAndRecalculates()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    addLeg(env, 20, "TWO");
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    QVERIFY(editor.printable());
    QCOMPARE(leg(env.db(), 20).at(kDist).toInt(), 20);

    view->selectRow(0);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(storedLegs(env.db()).size(), 1);
    QCOMPARE(column(view, kLine), (QStringList{"20", ""}));
    // No question, and recalculated at once: TWO is now 50 NM from the departure.
    QVERIFY(env.prompter.shown.isEmpty());
    QCOMPARE(leg(env.db(), 20).at(kDist).toInt(), 50);
    QCOMPARE(column(view, kDist), (QStringList{"50", ""}));
    const Recalculation fresh =
        RecalculateRoute(env.db(), env.context().preferences, RouteWindowState{});
    QCOMPARE(editor.state().results, fresh.state.results);
    QCOMPARE(child<QLineEdit>(&editor, "txtTotDist")->text(), fresh.state.results.txtTotDist);

    // Delete with only a cell selected, or on the empty last line, deletes nothing.
    view->setCurrentIndex(view->model()->index(0, kCheckPoint));
    QTest::keyClick(view, Qt::Key_Delete);
    view->selectRow(1);
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(storedLegs(env.db()).size(), 1);
}

// New and Open ask before they drop changes of the edited route, and Save before it replaces a
// saved route other than the one that was opened.
void tst_RouteEditor::changesAreNotLostWithoutAQuestion()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "ONE");
    frmRouteEditor editor(env.context());
    connectRouteStorage(editor, env.context());
    editor.show();
    QTableView* view = grid(editor);
    const auto run = [&](const char* name) { editor.action(QString::fromLatin1(name))->trigger(); };
    const auto savedWD = [&] {
        return env.db()
            .query(QStringLiteral("SELECT WD FROM TDEP_TDST WHERE Line=10"))
            .first()
            .value(0)
            .toInt();
    };
    const QString askSave = QStringLiteral("Save changes to route TDEP_TDST?");
    const QString askReplace = QStringLiteral("A saved route named TDEP_TDST already exists. "
                                              "Replace it with the route being edited?");

    run("mnuFileSave"); // a new name: saved without a question
    QCOMPARE(env.prompter.texts(), QStringList{"Route has been saved successfully"});
    QVERIFY(isSavedRoute(env.db(), QStringLiteral("TDEP_TDST")));
    env.prompter.shown.clear();

    // A change, then New: Cancel keeps the edited route, No drops the change unsaved.
    typeInCell(view, 0, kWD, QStringLiteral("90"));
    env.prompter.answer(Answer::Cancel);
    run("mnuFileNew");
    QCOMPARE(env.prompter.texts(), QStringList{askSave});
    QCOMPARE(env.prompter.shown.first().buttons, MessageButtons::YesNoCancel);
    QCOMPARE(leg(env.db(), 10).at(kWD).toInt(), 90);
    env.prompter.shown.clear();
    env.prompter.answer(Answer::Yes); // save changes
    env.prompter.answer(Answer::No);  // but no new route after all
    run("mnuFileNew");
    QCOMPARE(env.prompter.texts(),
             (QStringList{askSave, "Route has been saved successfully", "Are you sure"}));
    QCOMPARE(savedWD(), 90);
    env.prompter.shown.clear();

    // Saved, so New asks only its own question; the new route is unchanged, so Open asks none.
    run("mnuFileNew");
    QCOMPARE(env.prompter.texts(), QStringList{"Are you sure"});
    QCOMPARE(storedLegs(env.db()).size(), 1);
    QCOMPARE(leg(env.db(), 10).at(kCheckPoint).toString(), QString());
    env.prompter.shown.clear();

    // The new route given the same ends: Save asks before replacing the saved one; No keeps it.
    env.db().update(QStringLiteral("route_info"),
                    {{QStringLiteral("departure_fir"), QStringLiteral("TEST")},
                     {QStringLiteral("departure_AD"), QStringLiteral("TDEP")},
                     {QStringLiteral("destination_fir"), QStringLiteral("TEST")},
                     {QStringLiteral("destination_AD"), QStringLiteral("TDST")}},
                    QStringLiteral("route_name=?"), {QStringLiteral("editor")});
    editor.refreshHeader();
    typeInCell(view, 0, kCheckPoint, QStringLiteral("two"));
    env.prompter.answer(Answer::No);
    run("mnuFileSave");
    QCOMPARE(env.prompter.texts(), QStringList{askReplace});
    QCOMPARE(savedWD(), 90);
    env.prompter.shown.clear();

    // Open with that change: No drops it and opens the saved route.
    const auto pick = [](QDialog* d) {
        auto* list = child<QListWidget>(d, "lstRoutes");
        list->setCurrentItem(
            list->findItems(QStringLiteral("TDEP_TDST"), Qt::MatchExactly).first());
        child<QPushButton>(d, "btnOK")->click();
    };
    auto shown = onModal(QStringLiteral("frmOpenRoute"), pick);
    env.prompter.answer(Answer::No);
    run("mnuFileOpen");
    QVERIFY(*shown);
    QCOMPARE(env.prompter.texts(), QStringList{askSave});
    QCOMPARE(leg(env.db(), 10).at(kCheckPoint).toString(), QStringLiteral("ONE"));
    QCOMPARE(leg(env.db(), 10).at(kWD).toInt(), 90);
    env.prompter.shown.clear();

    // The route that was opened is saved over without a question.
    typeInCell(view, 0, kWD, QStringLiteral("100"));
    run("mnuFileSave");
    QCOMPARE(env.prompter.texts(), QStringList{"Route has been saved successfully"});
    QCOMPARE(savedWD(), 100);
}

void tst_RouteEditor::openDialogTakesTheKeyboard()
{
    frmOpenRoute dialog({QStringLiteral("EFHK_EFTP"), QStringLiteral("EGLL_EGJJ")});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* list = child<QListWidget>(&dialog, "lstRoutes");
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(child<QPushButton>(&dialog, "btnOK")->isEnabled());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedRoute(), QStringLiteral("EGLL_EGJJ"));
}

void tst_RouteEditor::insertKeyEntersAWaypointThatTheRouteThenFinds()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    addLeg(env, 10, "NEWPT");
    frmRouteEditor editor(env.context());
    editor.show();
    QTableView* view = grid(editor);
    // The first checkpoint is not in the waypoint database: nothing to print, and the note says
    // which checkpoint stops it.
    QVERIFY(!editor.printable());
    QVERIFY(!child<QLabel>(&editor, "lblPrels")->isHidden());
    QCOMPARE(child<QLabel>(&editor, "lblPrels")->text(),
             QStringLiteral("NOTE ! All required preliminary information has not been entered yet. "
                            "Unable to print at this time\nThe checkpoint NEWPT of line 10 (FIR "
                            "TEST) is not in the waypoint database."));

    auto seen = onModal("frmWPdata", [](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Enter Data for New Waypoint"));
        child<QLineEdit>(d, "txtFIR")->setText(QStringLiteral("TEST"));
        child<QLineEdit>(d, "txtICAOname")->setText(QStringLiteral("NEWPT"));
        child<QPushButton>(d, "btnOK")->click();
    });
    view->setCurrentIndex(view->model()->index(0, kCheckPoint));
    QTest::keyClick(view, Qt::Key_Insert);
    QVERIFY(*seen);
    // Created at N00 00.0 E000 00.0, on the departure aerodrome: found, so the route prints.
    QVERIFY(editor.printable());
    QVERIFY(child<QLabel>(&editor, "lblPrels")->isHidden());
    QCOMPARE(leg(env.db(), 10).at(kDist).toInt(), 0);

    // Insert from an open cell editor works the same; closing without saving still recalculates.
    env.db().execute(QStringLiteral("DELETE FROM wpdata WHERE icao_name='NEWPT'"));
    const QModelIndex cell = view->model()->index(0, kAWY);
    view->setCurrentIndex(cell);
    QTest::keyClicks(view, QStringLiteral("x"));
    QVERIFY(view->indexWidget(cell));
    seen = onModal("frmWPdata", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    QTest::keyClick(view->indexWidget(cell), Qt::Key_Insert);
    QVERIFY(*seen);
    QVERIFY(!editor.printable());
}

void tst_RouteEditor::columnWidthsAndWindow()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    frmRouteEditor editor(env.context());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Corvane Route Editor"));
    QTableView* view = grid(editor);
    QVERIFY(view->font().bold());
    QHeaderView* header = view->horizontalHeader();
    QStringList captions;
    for (int c = 0; c < header->count(); ++c) {
        captions << view->model()->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(captions, (QStringList{"Line", "AWY", "FIR", "CheckPoint", "WD", "WS", "MT", "MH",
                                    "dist", "GS", "ETE"}));
    // 15 twips to the pixel at 96 dpi: FIR 900 twips = 60 px, CheckPoint 1450 = 97 px, others
    // 650 = 43 px; none narrower than its caption needs.
    const double scale = view->logicalDpiX() / 96.0;
    auto readable = [&] {
        for (int c = 0; c < header->count(); ++c) {
            QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(captions[c]));
        }
    };
    readable();
    QCOMPARE(header->sectionSize(kFIR),
             std::max(qRound(60 * scale), header->sectionSizeHint(kFIR)));
    QVERIFY(header->sectionSize(kCheckPoint) >= qRound(97 * scale));
    for (int c : {kLine, kWD, kWS, kMT, kMH, kDist, kGS, 10}) {
        QVERIFY(header->sectionSize(c) >= qRound(43 * scale));
    }

    // The pilot may narrow a column, but the next recalculation gives FIR and CheckPoint their
    // widths back and widens any other column too narrow for its caption.
    header->resizeSection(kFIR, 10);
    header->resizeSection(kWD, 5);
    header->resizeSection(kGS, 70);
    editor.recalculate();
    readable();
    QCOMPARE(header->sectionSize(kFIR),
             std::max(qRound(60 * scale), header->sectionSizeHint(kFIR)));
    QCOMPARE(header->sectionSize(kGS), 70);

    // Every column fits in the window as it opens.
    QVERIFY(view->viewport()->width() >= header->length());
    for (const char* box : {"txtFrom", "txtTo", "txtAC", "txtTotDist", "txtTotTime"}) {
        QVERIFY2(!child<QLineEdit>(&editor, box)->isEnabled(), box);
    }
}

// The usual keys of a document window reach the File commands from the grid, where the pilot
// types.
void tst_RouteEditor::fileKeys()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    frmRouteEditor editor(env.context());
    const QList<QPair<EditorCommand, QString>> keys{
        {EditorCommand::FileNew, "Ctrl+N"},  {EditorCommand::FileOpen, "Ctrl+O"},
        {EditorCommand::FileSave, "Ctrl+S"}, {EditorCommand::FileClose, "Ctrl+W"},
        {EditorCommand::FileExit, "Ctrl+Q"},
    };
    QStringList ran;
    for (const auto& [command, key] : keys) {
        editor.setCommand(command, [&ran, text = key] { ran << text; });
    }
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    auto* grid = editor.findChild<QTableView*>();
    grid->setFocus();
    QStringList pressed;
    for (const auto& [command, key] : keys) {
        QTest::keySequence(grid, QKeySequence(key));
        pressed << key;
    }
    QCOMPARE(ran, pressed);
}

void tst_RouteEditor::commandsAndPrintingState()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    frmRouteEditor editor(env.context());
    const struct {
        const char* name;
        const char* text;
        const char* button; // toolbar button sharing the item, with its tool tip
        const char* tip;
    } items[] = {
        {"mnuFileNew", "&New Route", "btnNew", "Start Planning a New Route"},
        {"mnuFileOpen", "&Open Route....", "btnOpen", "Open existing Route in Editor"},
        {"mnuFileSave", "&Save Route", "btnSave", "Save Current Route"},
        {"mnuFileDelete", "&Delete route....", "btnDelete", "Delete an existing route"},
        {"mnuFilePrint", "Print &Route", "btnPrint", "Print Flight Plan From Current Route"},
        {"mnuFileFlightPlan", "ICAO &Flight Plan...", nullptr, nullptr},
        {"mnuFileClose", "&Close", nullptr, nullptr},
        {"mnuFileExit", "&Exit", nullptr, nullptr},
        {"mnuPrelsAircraft", "Air&craft selection and loading...", nullptr, nullptr},
        {"mnuPrelsDeparture", "&Departure From...", nullptr, nullptr},
        {"mnuPrelsArrival", "&Arrival At...", nullptr, nullptr},
        {"mnuPrelsAlternate", "A&lternate...", nullptr, nullptr},
        {"mnuPrelsSecondAlternate", "Seco&nd Alternate...", nullptr, nullptr},
        {"mnuPrelsSID", "&SID...", nullptr, nullptr},
        {"mnuPrelsSTAR", "S&TAR...", nullptr, nullptr},
        {"mnuHelpContents", "&Help Contents...", nullptr, nullptr},
        {"mnuHelpRouteEditor", "Help on &Route Editor", "btnHelp", "Display Help on Route editor"},
        {"mnuHelpAbout", "&About Corvane", nullptr, nullptr},
    };
    const QStringList builtIn{"mnuFileClose", "mnuHelpContents", "mnuHelpRouteEditor"};
    for (const auto& item : items) {
        const QString name = QString::fromLatin1(item.name);
        QAction* a = editor.action(name);
        QVERIFY2(a, item.name);
        QCOMPARE(a->text(), QString::fromLatin1(item.text));
        // Only the items with a window behind them are enabled.
        QCOMPARE(a->isEnabled(), builtIn.contains(name));
        if (item.button) {
            auto* b = child<QToolButton>(&editor, item.button);
            QCOMPARE(b->defaultAction(), a);
            QCOMPARE(b->toolTip(), QString::fromLatin1(item.tip));
            // Its picture is drawn from the compiled-in drawing, whatever the icon theme.
            QVERIFY2(!a->icon().pixmap(24, 24).isNull(), item.button);
        }
    }
    QCOMPARE(editor.action(QStringLiteral("mnuFilePrint"))->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(editor.action(QStringLiteral("mnuNoSuchItem")), nullptr);

    // A command given enables its item; Print also needs a route that can be printed.
    int printed = 0;
    int saved = 0;
    editor.setCommand(EditorCommand::FileSave, [&] { ++saved; });
    editor.setCommand(EditorCommand::FilePrint, [&] { ++printed; });
    QVERIFY(editor.action(QStringLiteral("mnuFileSave"))->isEnabled());
    QVERIFY(!editor.printable());
    QVERIFY(!editor.action(QStringLiteral("mnuFilePrint"))->isEnabled());
    QVERIFY(!child<QToolButton>(&editor, "btnPrint")->isEnabled());
    child<QToolButton>(&editor, "btnSave")->click();
    QCOMPARE(saved, 1);

    env.db().execute(QStringLiteral("UPDATE route_editor SET FIR='TEST', CheckPoint='ONE'"));
    editor.recalculate();
    QVERIFY(editor.printable());
    QVERIFY(editor.action(QStringLiteral("mnuFilePrint"))->isEnabled());
    QVERIFY(child<QToolButton>(&editor, "btnPrint")->isEnabled());
    editor.action(QStringLiteral("mnuFilePrint"))->trigger();
    QCOMPARE(printed, 1);

    // Help on the route editor (also btnHelp and F1) shows its own page.
    child<QToolButton>(&editor, "btnHelp")->click();
    QVERIFY(HelpWindow::instance());
    QCOMPARE(HelpWindow::instance()->currentPage(), QUrl(QStringLiteral("qrc:/help/19.html")));
    delete HelpWindow::instance();

    // A failure escaping a command is shown, not thrown into the event loop.
    editor.setCommand(EditorCommand::PrelsSID,
                      [] { throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("gone")); });
    editor.action(QStringLiteral("mnuPrelsSID"))->trigger();
    QCOMPARE(env.prompter.texts(), QStringList{"gone"});
}

void tst_RouteEditor::openedFromTheMainWindow()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    prepareRoute(env);
    frmMain main(env.context());
    main.show();
    QPushButton* open = main.findChild<QPushButton*>(QStringLiteral("btnFlightPlan"));
    QVERIFY(open->isEnabled());
    open->click();
    QList<frmRouteEditor*> editors = main.findChildren<frmRouteEditor*>();
    QCOMPARE(editors.size(), 1);
    frmRouteEditor* editor = editors.first();
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->isModal());
    QCOMPARE(child<QLineEdit>(editor, "txtFrom")->text(), QStringLiteral("TDEP"));
    QCOMPARE(child<QLineEdit>(editor, "txtTo")->text(), QStringLiteral("TDST"));
    QCOMPARE(child<QLineEdit>(editor, "txtAC")->text(), QStringLiteral("XXABC"));

    // Open again: the same window, its boxes refilled from the editor row.
    env.db().update(QStringLiteral("route_info"),
                    {{QStringLiteral("destination_AD"), QStringLiteral("TALT")}},
                    QStringLiteral("route_name='editor'"));
    open->click();
    QCOMPARE(main.findChildren<frmRouteEditor*>().size(), 1);
    QCOMPARE(child<QLineEdit>(editor, "txtTo")->text(), QStringLiteral("TALT"));

    // Exit asks the main window's question; No leaves both open.
    env.prompter.answer(Answer::No);
    editor->action(QStringLiteral("mnuFileExit"))->trigger();
    QCOMPARE(env.prompter.texts(), QStringList{"Do you really want to exit Corvane"});
    QVERIFY(main.isVisible());
    QVERIFY(editor->isVisible());
    QVERIFY(editor->action(QStringLiteral("mnuHelpAbout"))->isEnabled());

    // Close ends the route editor alone.
    QPointer<frmRouteEditor> closed = editor;
    closed->action(QStringLiteral("mnuFileClose"))->trigger();
    QTRY_VERIFY(closed.isNull());
    QVERIFY(main.isVisible());

    // Without an editor row nothing opens.
    env.db().execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    open->click();
    QVERIFY(main.findChildren<frmRouteEditor*>().isEmpty());
}

QTEST_MAIN(tst_RouteEditor)
#include "tst_routeeditor.moc"
