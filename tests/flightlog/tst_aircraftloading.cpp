// SPDX-License-Identifier: GPL-3.0-or-later
// The aircraft and loading dialog: what it shows on opening, the cruise level check, and the
// all-or-nothing store into the editor row.
#include "flightlog/aircraftloading.h"
#include "flightlog/ui/frmselac.h"
#include "refdata/aircraftsave.h"
#include "route/routestorage.h"
#include "route/ui/frmrouteeditor.h"
#include "support/modalwindow.h"
#include "support/routefixture.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

QLineEdit* edit(QWidget* w, const char* name)
{
    return child<QLineEdit>(w, name);
}
QComboBox* combo(QWidget* w, const char* name)
{
    return child<QComboBox>(w, name);
}
QString unitsLine(QWidget* w)
{
    return child<QLabel>(w, "lblWeightInfo")->text();
}
void clickOk(QWidget* w)
{
    child<QPushButton>(w, "btnOK")->click();
}

// The order of these names is shared by Defaults, Stored and the columns list in
// okStoresEveryField: three reserves, five rows, extra fuel, four compartments. A field added here
// needs an entry at the same place in each of them, and a value in storeLoads().
const char* const LoadFields[] = {"txtRouteReserve", "txtHolding", "txtFinalReserve", "txt1stRow",
                                  "txt2ndRow",       "txt3rdRow",  "txt4thRow",       "txt5thRow",
                                  "txtExtraFuel",    "txtBags1",   "txtBags2",        "txtBags3",
                                  "txtBags4"};

// Reads the fields in the order of LoadFields, so that the result can be compared with Defaults or
// Stored in one step.
QStringList loadTexts(QWidget* w)
{
    QStringList texts;
    for (const char* name : LoadFields) {
        texts << edit(w, name)->text();
    }
    return texts;
}

// What the fields show when the dialog could not fill them from the route. The first two reserves
// differ from the 10 and 10 of a new route, so the two cases can be told apart.
const QStringList Defaults{"15", "15", "45", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
// Stored loads that differ from every default and from each other.
const QStringList Stored{"11", "12", "13", "21", "22", "23", "24",
                         "25", "30", "41", "42", "43", "44"};

// Writes the numbers of Stored into the editor row; the two must be changed together.
void storeLoads(NavDatabase& db)
{
    db.execute(QStringLiteral("UPDATE route_info SET route_reserve=11, holding=12, final_res=13, "
                              "row1=21, row2=22, row3=23, row4=24, row5=25, extra_fuel=30, "
                              "baggage1=41, baggage2=42, baggage3=43, baggage4=44 "
                              "WHERE route_name='editor'"));
}

// Takes the complete row. Compared before and after a refusal, it shows that no column was
// written, including those the test did not touch.
QVariantList editorRow(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"))
        .first()
        .values();
}

// Adds an aircraft with the given units and otherwise the values of a new aircraft. The record is
// built from aircraftColumns(), which pairs a column name with a member pointer, so a column added
// to that table is covered here without a change.
void addAircraft(NavDatabase& db, const QString& registration, const char* weight, const char* fuel,
                 const char* moments)
{
    AircraftFields f = newAircraftFields();
    f.registration = registration;
    f.type = QStringLiteral("C172");
    f.unitWeights = QString::fromLatin1(weight);
    f.unitFuel = QString::fromLatin1(fuel);
    f.unitMoments = QString::fromLatin1(moments);
    Record record;
    for (const AircraftColumn& c : aircraftColumns()) {
        record.append({QString::fromLatin1(c.column), f.*c.field});
    }
    db.insert(QStringLiteral("acdata"), record);
}

} // namespace

class tst_AircraftLoading : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests. The C locale fixes the decimal point, so that 85.5
    // and 600.5 are read alike on a machine set to a decimal comma.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void newRouteOpensWithItsReserves();
    void fillingStopsAtTheFirstFailure_data();
    void fillingStopsAtTheFirstFailure();
    void cruiseLevelCheck_data();
    void cruiseLevelCheck();
    void okStoresEveryField();
    void refusedValueStoresNothing_data();
    void refusedValueStoresNothing();
    void deletedAircraftIsNamedAndTheLoadsKept();
    void okRefuses_data();
    void okRefuses();
    void unitsLineFollowsTheChoice();
    void fromTheRouteEditor();
};

// Loads are stored first so that newRoute() has something to clear. The dialog must then show 10,
// 10 and 45 as reserves and zeros elsewhere, neither the old loads nor the dialog's own defaults
// of 15, 15 and 45.
void tst_AircraftLoading::newRouteOpensWithItsReserves()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    storeLoads(env.db());
    QVERIFY(newRoute(env.db(), env.prompter, env.preferences));
    // Messages from newRoute() are dropped, so the check at the end speaks for the dialog alone.
    env.prompter.clear();
    frmSelAC dialog(env.context());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Enter Aircraft information"));
    // The pilot leaves through the dialog's own buttons or keys, as the title bar offers no close
    // button.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabLoading"));
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
        captions << tabs->tabText(i);
    }
    // tabText returns the text with its ampersands, which mark the shortcut letters, so these are
    // checked too.
    QCOMPARE(captions, QStringList({"Crew and &Pax", "&Fuel loading", "&Cargo", "&Reserves"}));

    QCOMPARE(combo(&dialog, "cmbAC")->currentText(), QStringLiteral("XXABC"));
    QCOMPARE(edit(&dialog, "txtCruise")->text(), QStringLiteral("50"));
    QCOMPARE(combo(&dialog, "cmbCruisePower")->currentText(), QStringLiteral("High Power"));
    QCOMPARE(loadTexts(&dialog),
             QStringList({"10", "10", "45", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    QCOMPARE(unitsLine(&dialog),
             QStringLiteral("Units for this AC are Kg(weight), Ltrs(fuel) and meters(moments)"));
    QVERIFY(env.prompter.shown.isEmpty());
}

// The dialog fills itself in a fixed order: aircraft, cruise level, power, loads, units. A row
// damages one value, and what comes after that value must keep its default while what came before
// stays filled.
void tst_AircraftLoading::fillingStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("aircraft");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QStringList>("loads");
    QTest::addColumn<QString>("units");
    const QString units =
        QStringLiteral("Units for this AC are Kg(weight), Ltrs(fuel) and meters(moments)");
    // An empty change leaves the route untouched, as the case in which the filling runs to its
    // end.
    QTest::newRow("stored as it is") << ""
                                     << "XXABC"
                                     << "50"
                                     << "High Power" << Stored << units;
    QTest::newRow("no aircraft named") << "UPDATE route_info SET ac=''"
                                       << ""
                                       << "0"
                                       << "" << Defaults << "";
    QTest::newRow("no aircraft in the database") << "DELETE FROM acdata"
                                                 << ""
                                                 << "0"
                                                 << "" << Defaults << "";
    // The level is read before the power setting, so 50 is still shown here.
    QTest::newRow("unknown power setting") << "UPDATE route_info SET cruise_setting='Medium'"
                                           << "XXABC"
                                           << "50"
                                           << "" << Defaults << "";
    // The level fails first, so the power stays unselected although its stored value is good.
    QTest::newRow("empty cruise level") << "UPDATE route_info SET cruise_level=NULL"
                                        << "XXABC"
                                        << "0"
                                        << "" << Defaults << "";
    // The route reserve is read before the holding reserve, so its 11 is in place when the empty
    // holding stops the filling. The fields after it show defaults, beginning with holding at 15.
    QStringList partly = Defaults;
    partly[0] = Stored[0];
    QTest::newRow("empty holding reserve") << "UPDATE route_info SET holding=NULL"
                                           << "XXABC"
                                           << "50"
                                           << "High Power" << partly << "";
}

// Runs one row of the table. The change to the database comes before the dialog is built, because
// the constructor does the filling.
void tst_AircraftLoading::fillingStopsAtTheFirstFailure()
{
    QFETCH(QString, change);
    QFETCH(QString, aircraft);
    QFETCH(QString, level);
    QFETCH(QString, power);
    QFETCH(QStringList, loads);
    QFETCH(QString, units);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    storeLoads(env.db());
    if (!change.isEmpty()) {
        env.db().execute(change);
    }
    frmSelAC dialog(env.context());
    // Whether something is selected is checked apart from the text, so an unselected list cannot
    // pass merely because its text is empty.
    QCOMPARE(combo(&dialog, "cmbAC")->currentIndex() >= 0, !aircraft.isEmpty());
    QCOMPARE(combo(&dialog, "cmbAC")->currentIndex() >= 0 ? combo(&dialog, "cmbAC")->currentText()
                                                          : QString(),
             aircraft);
    QCOMPARE(edit(&dialog, "txtCruise")->text(), level);
    QCOMPARE(combo(&dialog, "cmbCruisePower")->currentIndex() >= 0
                 ? combo(&dialog, "cmbCruisePower")->currentText()
                 : QString(),
             power);
    QCOMPARE(loadTexts(&dialog), loads);
    QCOMPARE(unitsLine(&dialog), units);
    // These failures are silent; a named aircraft that no longer exists is the case that brings a
    // message.
    QVERIFY(env.prompter.shown.isEmpty());
}

// The route's aircraft was deleted: the pilot is told which, chooses another, and the loads and
// reserves of the route stay as they were instead of falling back to the defaults.
void tst_AircraftLoading::deletedAircraftIsNamedAndTheLoadsKept()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    storeLoads(env.db());
    env.db().execute(QStringLiteral("UPDATE route_info SET ac='D-EGONE'"));
    // Another aircraft is needed so that the pilot can make a choice different from the delivered
    // XXABC.
    addAircraft(env.db(), QStringLiteral("D-ELBS"), "Lbs", "Gallons", "inches");
    frmSelAC dialog(env.context());
    QCOMPARE(env.prompter.texts(),
             QStringList{"The aircraft D-EGONE of this route is no longer in the aircraft "
                         "database. Select the aircraft for the route; its loads and reserves "
                         "are kept."});
    // Nothing is preselected, yet level, power and loads are filled: a missing aircraft does not
    // stop the filling as the failures in the table above do.
    QCOMPARE(combo(&dialog, "cmbAC")->currentIndex(), -1);
    QCOMPARE(edit(&dialog, "txtCruise")->text(), QStringLiteral("50"));
    QCOMPARE(combo(&dialog, "cmbCruisePower")->currentText(), QStringLiteral("High Power"));
    QCOMPARE(loadTexts(&dialog), Stored);
    // The units belong to an aircraft, so the line stays empty until one is chosen.
    QCOMPARE(unitsLine(&dialog), QString());

    // The dialog must be visible first, or the check that OK closed it would pass without proving
    // anything.
    dialog.show();
    combo(&dialog, "cmbAC")->setCurrentText(QStringLiteral("D-ELBS"));
    clickOk(&dialog);
    QVERIFY(!dialog.isVisible());
    const Row row = env.db()
                        .query(QStringLiteral("SELECT * FROM route_info WHERE "
                                              "route_name='editor'"))
                        .first();
    QCOMPARE(row.text(QStringLiteral("ac")), QStringLiteral("D-ELBS"));
    // The loads were not typed again, so 21 and 13 show that OK wrote back the values kept from
    // the route.
    QCOMPARE(row.value(QStringLiteral("row1")).toInt(), 21);
    QCOMPARE(row.value(QStringLiteral("final_res")).toInt(), 13);
}

// The message names the field by its caption, so the rows cover different captions as well as
// different ways of writing a negative number.
void tst_AircraftLoading::okRefuses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no power setting") << "cmbCruisePower"
                                      << ""
                                      << "You must select a cruise power";
    QTest::newRow("negative pilot") << "txt1stRow"
                                    << "-80"
                                    << "Pilot cannot be negative. Enter 0 for items that don't "
                                       "apply";
    // The blanks around the number must not hide the minus sign.
    QTest::newRow("negative extra fuel") << "txtExtraFuel"
                                         << " -5 "
                                         << "Extra fuel cannot be negative. Enter 0 for items "
                                            "that don't apply";
    // A value of -0.5 would round to zero, so it has to be refused before any rounding. txtBags4
    // is also the last name in LoadFields, which shows that the check reaches the end.
    QTest::newRow("negative fraction in the last compartment")
        << "txtBags4"
        << "-0.5"
        << "Cargo # 4 cannot be negative. Enter 0 for items that don't apply";
    QTest::newRow("negative final reserve") << "txtFinalReserve"
                                            << "-45"
                                            << "Final reserves cannot be negative. Enter 0 for "
                                               "items that don't apply";
}

void tst_AircraftLoading::okRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    const QVariantList before = editorRow(env.db());
    frmSelAC dialog(env.context());
    dialog.show();
    // The power list takes no typed text, so for this row the selection is removed and the text
    // column is not used.
    if (field == u"cmbCruisePower") {
        combo(&dialog, "cmbCruisePower")->setCurrentIndex(-1);
    } else {
        // The temporary byte array lives until the end of the statement, so the pointer stays
        // valid during the call.
        edit(&dialog, field.toLatin1().constData())->setText(text);
    }
    clickOk(&dialog);
    // Comparing the complete list also proves that a single message was shown.
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Check Entry"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(editorRow(env.db()), before);
}

// A level must be a number above 0 and not over 600, and blanks around it are allowed. The value
// 600 itself is not among the rows.
void tst_AircraftLoading::cruiseLevelCheck_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("valid");
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("letters") << "abc" << false;
    // The digits after the letters must not be picked out as the level.
    QTest::newRow("letters first") << "FL85" << false;
    QTest::newRow("over 600") << "600.5" << false; // no light aircraft cruises there
    QTest::newRow("altitude for a level") << "6000" << false;
    QTest::newRow("fraction") << "85.5" << true;
    QTest::newRow("blanks around") << " 90 " << true;
}

void tst_AircraftLoading::cruiseLevelCheck()
{
    QFETCH(QString, level);
    QFETCH(bool, valid);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    const QVariantList before = editorRow(env.db());
    frmSelAC dialog(env.context());
    dialog.show();
    edit(&dialog, "txtCruise")->setText(level);
    clickOk(&dialog);
    // Accepted levels close the dialog without a message and are looked up in the database;
    // refused ones must leave the row as it was.
    if (valid) {
        QVERIFY(env.prompter.shown.isEmpty());
        QVERIFY(!dialog.isVisible());
        // The column keeps whole levels: 85.5 is stored rounded half to even.
        const int expected = level == QLatin1String("85.5") ? 86 : 90;
        // The expected number is 86 for the row 85.5 and 90 for anything else, so a further valid
        // row in the table needs its own value here.
        QCOMPARE(env.db()
                     .query(QStringLiteral("SELECT cruise_level FROM route_info WHERE "
                                           "route_name='editor'"))
                     .first()
                     .value(0)
                     .toInt(),
                 expected);
        // The checks below are for refused levels only.
        return;
    }
    QCOMPARE(env.prompter.texts(), QStringList{"You must enter a valid value for cruise level"});
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Check Entry"));
    // A bad level is reported as an error, whereas a missing load in refusedValueStoresNothing
    // gets an exclamation mark.
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Error);
    QVERIFY(dialog.isVisible());
    QCOMPARE(editorRow(env.db()), before);
}

// Changes everything the dialog offers, presses OK, then looks at the result twice: in the
// database column by column, and through a second dialog that reads it back.
void tst_AircraftLoading::okStoresEveryField()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    addAircraft(env.db(), QStringLiteral("D-ELBS"), "Lbs", "Gallons", "inches");
    frmSelAC dialog(env.context());
    dialog.show();
    combo(&dialog, "cmbAC")->setCurrentText(QStringLiteral("D-ELBS"));
    edit(&dialog, "txtCruise")->setText(QStringLiteral("75"));
    combo(&dialog, "cmbCruisePower")->setCurrentText(QStringLiteral("Low Power"));
    // The numbers in Stored are different from each other, so two fields stored in each other's
    // column would be noticed.
    for (int i = 0; i < Stored.size(); ++i) {
        edit(&dialog, LoadFields[i])->setText(Stored[i]);
    }
    clickOk(&dialog);
    QVERIFY(env.prompter.shown.isEmpty());
    QVERIFY(!dialog.isVisible());
    // The dialog reports the registration it has stored.
    QCOMPARE(dialog.storedRegistration(), QStringLiteral("D-ELBS"));

    const Row row = env.db()
                        .query(QStringLiteral("SELECT * FROM route_info WHERE "
                                              "route_name='editor'"))
                        .first();
    QCOMPARE(row.text(QStringLiteral("ac")), QStringLiteral("D-ELBS"));
    QCOMPARE(row.value(QStringLiteral("cruise_level")).toInt(), 75);
    QCOMPARE(row.text(QStringLiteral("cruise_setting")), QStringLiteral("Low Power"));
    // In the order of LoadFields, so that index i means the same load in the field, in Stored and
    // in the column.
    const char* const columns[] = {
        "route_reserve", "holding",    "final_res", "row1",     "row2",     "row3",    "row4",
        "row5",          "extra_fuel", "baggage1",  "baggage2", "baggage3", "baggage4"};
    for (int i = 0; i < Stored.size(); ++i) {
        QCOMPARE(row.value(QString::fromLatin1(columns[i])).toString(), Stored[i]);
    }
    // Opened again, the dialog shows what was stored.
    frmSelAC again(env.context());
    QCOMPARE(loadTexts(&again), Stored);
    QCOMPARE(combo(&again, "cmbCruisePower")->currentText(), QStringLiteral("Low Power"));
}

void tst_AircraftLoading::refusedValueStoresNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // An empty field counts as missing and not as zero; the message asks for a 0 to be entered.
    QTest::newRow("empty seat row") << "txt3rdRow"
                                    << "";
    // Extra fuel is assigned last: everything before it must be dropped as well.
    QTest::newRow("letters in the last one assigned") << "txtExtraFuel"
                                                      << "abc";
    // The text is a proper number, so it is its size that is refused, not its form.
    QTest::newRow("holding beyond a whole number") << "txtHolding"
                                                   << "40000";
}

// Valid changes are made in several fields first and the bad one last. If OK wrote values one at a
// time, some of them would reach the row and the comparison at the end would fail.
void tst_AircraftLoading::refusedValueStoresNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    const QVariantList before = editorRow(env.db());
    frmSelAC dialog(env.context());
    dialog.show();
    edit(&dialog, "txtCruise")->setText(QStringLiteral("95"));
    combo(&dialog, "cmbCruisePower")->setCurrentText(QStringLiteral("Low Power"));
    edit(&dialog, "txtRouteReserve")->setText(QStringLiteral("20"));
    edit(&dialog, "txt1stRow")->setText(QStringLiteral("80"));
    edit(&dialog, "txtBags4")->setText(QStringLiteral("7"));
    // Set after the valid changes. None of those touches the field under test, so the bad value is
    // still there when OK is pressed.
    edit(&dialog, qPrintable(field))->setText(text);
    clickOk(&dialog);
    QCOMPARE(env.prompter.texts(),
             QStringList{"You didn't specify all required information. Enter 0 for items that "
                         "don't apply"});
    QCOMPARE(env.prompter.shown[0].icon, MessageIcon::Exclamation);
    // The title tells this refusal from those for a negative or invalid value, which use Check
    // Entry.
    QCOMPARE(env.prompter.shown[0].title, QStringLiteral("Corvane"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(editorRow(env.db()), before);
}

// The choice is made with the keyboard, and the units line has to follow at once, without OK being
// pressed.
void tst_AircraftLoading::unitsLineFollowsTheChoice()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    addAircraft(env.db(), QStringLiteral("D-ELBS"), "Lbs", "Gallons", "inches");
    frmSelAC dialog(env.context());
    dialog.show();
    QComboBox* list = combo(&dialog, "cmbAC");
    // The Up key moves to D-ELBS only if the selection starts on XXABC, below it.
    QCOMPARE(list->currentText(), QStringLiteral("XXABC"));
    // The list is in registration order: D-ELBS comes before XXABC.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentText(), QStringLiteral("D-ELBS"));
    QCOMPARE(unitsLine(&dialog),
             QStringLiteral("Units for this AC are Lbs(weight), Gallons(fuel) and "
                            "inches(moments)"));
}

// Opens the dialog from the editor's menu twice, once cancelled and once accepted. The ground
// speed of a leg shows whether the route was worked out again, since it follows the speed of the
// aircraft.
void tst_AircraftLoading::fromTheRouteEditor()
{
    TestEnvironment env;
    createSampleRoute(env.db());
    frmRouteEditor editor(env.context());
    // Connects the menu action to the dialog; it is done before the action is looked up and
    // checked as enabled.
    installAircraftCommand(editor, env.context());
    editor.show();
    QAction* command = editor.action(QStringLiteral("mnuPrelsAircraft"));
    QVERIFY(command->isEnabled());
    auto* txtAC = child<QLineEdit>(&editor, "txtAC");
    QCOMPARE(txtAC->text(), QStringLiteral("TEST1"));
    // Leg 20 (A to B) is flown at cruise in calm air: its ground speed is the cruise speed.
    const auto legBSpeed = [&env] { return computedLegs(env.db())[1][3]; };
    // The legs are read from the database at every call, so the same helper shows the speed before
    // and after a command. Index 1 is the second leg and index 3 its ground speed.
    QCOMPARE(legBSpeed(), 120);

    // Cancel stores nothing, yet the route is worked out again with the aircraft as it now is.
    env.db().execute(QStringLiteral("UPDATE acdata SET cruise_tas75=90"));
    // Taken after the change to the aircraft, just before the dialog opens.
    const QVariantList before = editorRow(env.db());
    // The handler has to be in place before trigger(), which does not return while the dialog is
    // open. The level and holding entered here must be lost on Escape.
    auto seen = onModal(QStringLiteral("frmSelAC"), [](QDialog* d) {
        edit(d, "txtCruise")->setText(QStringLiteral("120"));
        edit(d, "txtHolding")->setText(QStringLiteral("30"));
        QTest::keyClick(d, Qt::Key_Escape);
        // A check that fails in here returns from the handler, not from the test function.
        QVERIFY(!d->isVisible());
    });
    command->trigger();
    QVERIFY(*seen);
    QCOMPARE(editorRow(env.db()), before);
    // The aircraft's speed was changed from 120 to 90 behind the editor's back, so 90 proves the
    // new calculation after Cancel.
    QCOMPARE(legBSpeed(), 90);

    // OK with another aircraft and low power: the aircraft box and the legs follow at once.
    env.db().execute(QStringLiteral("UPDATE acdata SET registration='TEST2'"));
    // The flag is replaced by that of the second handler, so the check after trigger() cannot pass
    // on the first opening. Renaming the aircraft has left the route pointing to TEST1, which no
    // longer exists, hence the empty selection.
    seen = onModal(QStringLiteral("frmSelAC"), [](QDialog* d) {
        QCOMPARE(combo(d, "cmbAC")->currentIndex(), -1);
        combo(d, "cmbAC")->setCurrentText(QStringLiteral("TEST2"));
        edit(d, "txtCruise")->setText(QStringLiteral("50"));
        combo(d, "cmbCruisePower")->setCurrentText(QStringLiteral("Low Power"));
        clickOk(d);
        QVERIFY(!d->isVisible());
    });
    command->trigger();
    QVERIFY(*seen);
    QCOMPARE(txtAC->text(), QStringLiteral("TEST2"));
    // At low power the aircraft flies at 100; a route still worked out at high power would show
    // 90.
    QCOMPARE(legBSpeed(), 100);
    // The renamed aircraft was named as missing when the dialog opened.
    QCOMPARE(env.prompter.texts().size(), 1);
    // The messages were not cleared during this test, so the single one also shows that the first
    // opening, with its aircraft present, was silent.
    QVERIFY(env.prompter.texts().first().startsWith(
        QStringLiteral("The aircraft TEST1 of this route is no longer in the aircraft database.")));
}

QTEST_MAIN(tst_AircraftLoading)
#include "tst_aircraftloading.moc"
