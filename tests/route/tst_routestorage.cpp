// SPDX-License-Identifier: GPL-3.0-or-later
// New, save, open and delete of routes, and the names a saved route may not take.
#include "base/error.h"
#include "db/schema.h"
#include "route/newroute.h"
#include "route/routestorage.h"
#include "support/databasedump.h"
#include "support/testenv.h"
#include "support/thrown.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// A successful save puts this text into the prompter's record. A test that later reads the first
// prompt, or compares the whole list, has to clear the prompter after its preparatory saves.
const QString SavedMessage = QStringLiteral("Route has been saved successfully");
const QString NoEndsMessage =
    QStringLiteral("Cannot save route because you have not defined point of departure or arrival");

// A leg with all eleven columns set to values that differ from leg to leg and from the defaults.
QVariantList leg(int line, const QString& checkPoint, int seed)
{
    // The order of the values is that of the columns in Schema::routeEditor(), because setLegs()
    // pairs them by position. Seed 1 gives UN1, 201, 11, 31, 34, 41, 111 and 21; the numbers
    // within a leg all differ, so two swapped columns show up in a dump.
    return {line,
            QStringLiteral("UN%1").arg(seed),
            QStringLiteral("EFES"),
            checkPoint,
            200 + seed,
            10 + seed,
            30 + seed,
            33 + seed,
            40 + seed,
            110 + seed,
            20 + seed};
}

// Replaces whatever legs the editor holds. Value i goes to schema column i, so a list must not
// have more values than the table has columns. An empty list leaves the table empty.
void setLegs(NavDatabase& db, const QList<QVariantList>& legs)
{
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    for (const QVariantList& values : legs) {
        Record r;
        for (int i = 0; i < values.size(); ++i) {
            r.append({Schema::routeEditor().at(i).name, values.at(i)});
        }
        db.insert(QStringLiteral("route_editor"), r);
    }
}

// This is an update of the row named 'editor', not an insert, so that row has to exist already;
// prepareRoute() therefore resets the editor route first. Columns not named in `values` keep what
// they had.
void setEditor(NavDatabase& db, const Record& values)
{
    db.update(QStringLiteral("route_info"), values, QStringLiteral("route_name='editor'"));
}

// Only the aerodromes vary; the two FIRs are fixed. The aerodromes given here must also be passed
// to save(), which takes the ends as arguments of its own.
void setEnds(NavDatabase& db, const QString& departure, const QString& destination)
{
    setEditor(db, {{QStringLiteral("departure_fir"), QStringLiteral("EFES")},
                   {QStringLiteral("departure_AD"), departure},
                   {QStringLiteral("destination_fir"), QStringLiteral("ESAA")},
                   {QStringLiteral("destination_AD"), destination}});
}

// A new route from `departure` to `destination` with two legs, ready to save.
void prepareRoute(TestEnvironment& env, const QString& departure, const QString& destination,
                  int seed = 1)
{
    // The reset comes first because it would undo the values set below it. Everything that depends
    // on the seed makes one prepared route differ from another: seed 1 gives a departure QNH of
    // 1001, 71 in row2 and legs UN1 and UN2, seed 7 gives 1007, 77, UN7 and UN8.
    resetEditorRoute(env.db(), env.preferences);
    setEnds(env.db(), departure, destination);
    setEditor(env.db(), {{QStringLiteral("departure_QNH"), 1000 + seed},
                         {QStringLiteral("ALT_fir"), QStringLiteral("EFES")},
                         {QStringLiteral("ALT_name"), QStringLiteral("EFTU")},
                         {QStringLiteral("row2"), 70 + seed}});
    setLegs(env.db(),
            {leg(10, QStringLiteral("PEPOX"), seed), leg(20, QStringLiteral("LAKUT"), seed + 1)});
}

// Returns what saveRoute() returns: true once the route is stored, false when it was refused with
// a message. A database error comes out as an exception instead, which
// failingSaveLeavesTheOldRoute() relies on.
bool save(TestEnvironment& env, const QString& from, const QString& to)
{
    return saveRoute(env.db(), env.prompter, from, to);
}

// Gives the route_info row as text, one entry per column in table order, or an empty list if there
// is no such row. Each value carries its type, so a number that was copied as text does not
// compare equal, and a null differs from an empty string. The name is bound as a parameter and may
// hold quotes.
QStringList header(NavDatabase& db, const QString& name)
{
    const RowSet rows =
        db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name=?"), {name});
    if (rows.isEmpty()) {
        return {};
    }
    QStringList values;
    for (const QVariant& v : rows.first().values()) {
        values << (v.isNull()
                       ? QStringLiteral("null")
                       : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
    }
    return values;
}

// The header without its name, to compare a saved header with the editor row it came from.
QStringList headerValues(NavDatabase& db, const QString& name)
{
    // Relies on route_name being the first column of route_info. The check for an empty list is
    // needed because removeFirst() may not be called on one; a missing row thus gives an empty
    // list here too.
    QStringList values = header(db, name);
    if (!values.isEmpty()) {
        values.removeFirst();
    }
    return values;
}

// Reads the names as SQLite stores them, with their upper and lower case. That tells which
// spelling a table was created under, which a lookup by name cannot, since SQLite finds tables
// regardless of case.
QStringList tableNames(NavDatabase& db)
{
    QStringList names;
    for (const Row& r : db.query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))) {
        names << r.text(QStringLiteral("name"));
    }
    return names;
}

} // namespace

// The class has no members: each test builds its own TestEnvironment, so tests can run alone or in
// another order. A slot ending in _data supplies the rows for the slot of the same name without
// the ending, which runs once per row with a new environment.
class tst_RouteStorage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newRouteAskedAndAnsweredNo();
    void newRouteHoldsTheDefaults();
    void saveCopiesLegsAndHeaderAndReplaces();
    void saveWithoutBothEndsWritesNothing_data();
    void saveWithoutBothEndsWritesNothing();
    void bothDirectionsAreTwoRoutes();
    void untouchedSecondAlternateIsSavedAsNone();
    void openRestoresLegsAndHeader();
    void openOfAnEmptyRouteTable();
    void openChangesNothingWhenSomethingIsMissing_data();
    void openChangesNothingWhenSomethingIsMissing();
    void namesTakenLiterally_data();
    void namesTakenLiterally();
    void listInRouteNameOrder();
    void deleteAskedAndKeepsTheEditedRoute();
    void deleteOfARouteWithoutTable();
    void refusedNames_data();
    void refusedNames();
    void namesDifferingOnlyInCaseAreOneRoute();
    void deleteKeepsATableAnotherHeaderNames();
    void tableLeftWithoutHeaderIsReplaced();
    void failingSaveLeavesTheOldRoute();
};

// The answer is queued before the call because the question is asked inside newRoute(). Comparing
// dumps of the database taken before and after shows that No leaves the prepared legs and header
// as they were.
void tst_RouteStorage::newRouteAskedAndAnsweredNo()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    const QStringList before = databaseDump(env.db());
    env.prompter.answer(Answer::No);
    QVERIFY(!newRoute(env.db(), env.prompter, env.preferences));
    QCOMPARE(databaseDump(env.db()), before);
    QCOMPARE(env.prompter.shown.size(), 1);
    const auto& asked = env.prompter.shown.first();
    QCOMPARE(asked.text, QStringLiteral("Are you sure"));
    QCOMPARE(asked.title, QStringLiteral("Start New Route"));
    QCOMPARE(asked.icon, MessageIcon::Question);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);
}

// Starts from an editor filled with other values, so that a column New forgets to reset keeps its
// old value and fails the comparison. QNH, for example, is 1001 beforehand and must be 1013
// afterwards.
void tst_RouteStorage::newRouteHoldsTheDefaults()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    // A saved route is not touched by New.
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    const QStringList saved = tableDump(env.db(), QStringLiteral("EFHK_ESSA"));
    env.prompter.answer(Answer::Yes);
    QVERIFY(newRoute(env.db(), env.prompter, env.preferences));

    const Row row = env.db()
                        .query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"))
                        .first();
    // The shipped preferences: XXABC, 50, High Power.
    const QList<QPair<const char*, QVariant>> expected{
        {"route_name", "editor"},
        {"departure_fir", ""},
        {"departure_AD", ""},
        {"departure_QNH", 1013},
        {"destination_fir", ""},
        {"destination_AD", ""},
        {"destination_QNH", 1013},
        {"ac", "XXABC"},
        {"cruise_level", 50},
        {"cruise_setting", "High Power"},
        {"route_reserve", 10},
        {"holding", 10},
        {"final_res", 45},
        {"row1", 0},
        {"row2", 0},
        {"row3", 0},
        {"row4", 0},
        {"row5", 0},
        {"extra_fuel", 0},
        {"baggage1", 0},
        {"baggage2", 0},
        {"baggage3", 0},
        {"baggage4", 0},
        {"SID_name", "Omnidirectional"},
        {"SID_Length", 0},
        {"STAR_name", "N/A"},
        {"STAR_length", 0},
        {"ALT_fir", ""},
        {"ALT_name", ""},
        {"ALT_fl", 50},
        {"ALT_dist", 0},
        {"ALT_wd", 0},
        {"ALT_ws", 0},
        {"ALT2_fir", "None"},
        {"ALT2_name", "None"},
        {"ALT2_fl", 0},
        {"ALT2_dist", 0},
        {"ALT2_wd", 0},
        {"ALT2_ws", 0},
    };
    // Values are compared as text, so the integer type a column comes back with does not matter.
    // Null has to be ruled out separately: it also converts to an empty string and would pass for
    // columns such as departure_fir, whose default is "".
    for (const auto& [column, value] : expected) {
        const QVariant stored = row.value(QString::fromLatin1(column));
        QVERIFY2(!stored.isNull(), column);
        QCOMPARE(stored.toString(), value.toString());
    }
    // For these two flags any value other than zero counts as set, so the exact number is left
    // open.
    QVERIFY(row.value(QStringLiteral("SID_Add")).toInt() != 0);
    QVERIFY(row.value(QStringLiteral("STAR_add")).toInt() != 0);
    // The list above covers 39 columns and the two flags make 41. A column added to route_info
    // fails here until its default is checked as well.
    QCOMPARE(row.columnCount(), 41);

    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")),
             QStringList{QStringLiteral("i:10 | null | null | null | i:0 | i:0 | i:0 | i:0 | i:0 | "
                                        "i:0 | i:0")});
    QCOMPARE(tableDump(env.db(), QStringLiteral("EFHK_ESSA")), saved);
}

// Saves the same pair of ends twice, with two legs and then with three, and compares the stored
// table and header with the editor each time.
void tst_RouteStorage::saveCopiesLegsAndHeaderAndReplaces()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("ABCD"), QStringLiteral("WXYZ"));
    QVERIFY(save(env, QStringLiteral("ABCD"), QStringLiteral("WXYZ")));
    QCOMPARE(env.prompter.texts(), QStringList{SavedMessage});
    QCOMPARE(env.prompter.shown.first().icon, MessageIcon::Information);
    QCOMPARE(env.prompter.shown.first().title, QStringLiteral("Corvane"));

    const QString name = QStringLiteral("ABCD_WXYZ");
    QCOMPARE(tableDump(env.db(), name), tableDump(env.db(), QStringLiteral("route_editor")));
    // Comparing two dumps would also succeed if both were empty, so the number of legs is checked
    // on its own.
    QCOMPARE(tableDump(env.db(), name).size(), 2);
    QCOMPARE(header(env.db(), name).first(), QStringLiteral("QString:ABCD_WXYZ"));
    QCOMPARE(headerValues(env.db(), name), headerValues(env.db(), QStringLiteral("editor")));
    // The edited route stays the edited route.
    QVERIFY(!header(env.db(), QStringLiteral("editor")).isEmpty());

    // Saving again replaces legs and header without a question.
    setLegs(env.db(), {leg(10, QStringLiteral("X1"), 5), leg(20, QStringLiteral("X2"), 6),
                       leg(30, QStringLiteral("X3"), 7)});
    setEditor(env.db(), {{QStringLiteral("destination_QNH"), 990}});
    // Without this the list would still hold the message of the first save. No answer is queued
    // for the second one, and the success message being the only text shows that nothing was
    // asked.
    env.prompter.clear();
    QVERIFY(save(env, QStringLiteral("ABCD"), QStringLiteral("WXYZ")));
    QCOMPARE(env.prompter.texts(), QStringList{SavedMessage});
    QCOMPARE(tableDump(env.db(), name).size(), 3);
    QCOMPARE(tableDump(env.db(), name), tableDump(env.db(), QStringLiteral("route_editor")));
    QCOMPARE(headerValues(env.db(), name), headerValues(env.db(), QStringLiteral("editor")));
    // The name appears once, so the old header was replaced and not joined by a second one. The
    // editor row does not count as a saved route and is missing from the list.
    QCOMPARE(savedRouteNames(env.db()), QStringList{name});
    // Indexes and keys are not copied: the copy is a plain table.
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE tbl_name=? AND "
                                       "type='index'"),
                        {name})
                 .first()
                 .value(0)
                 .toInt(),
             0);
}

// One missing end is enough for a refusal, so each end is tried alone as well as both together.
void tst_RouteStorage::saveWithoutBothEndsWritesNothing_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("no destination") << QStringLiteral("EFHK") << QString();
    QTest::newRow("no departure") << QString() << QStringLiteral("ESSA");
    QTest::newRow("neither") << QString() << QString();
}

void tst_RouteStorage::saveWithoutBothEndsWritesNothing()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    TestEnvironment env;
    // The missing ends go into the editor row as well as into the call, so the two agree and the
    // refusal does not hang on a difference between them.
    prepareRoute(env, from, to);
    const QStringList before = databaseDump(env.db());
    QVERIFY(!save(env, from, to));
    QCOMPARE(env.prompter.texts(), QStringList{NoEndsMessage});
    QCOMPARE(env.prompter.shown.first().icon, MessageIcon::Exclamation);
    QCOMPARE(env.prompter.shown.first().buttons, MessageButtons::Ok);
    QCOMPARE(env.prompter.shown.first().title, QStringLiteral("Corvane"));
    QCOMPARE(databaseDump(env.db()), before);
}

// The order of the ends is part of the name, so the way back does not overwrite the way out. Seed
// 9 gives legs UN9 and UN10 against UN1 and UN2; with equal seeds the last check could not tell
// the two tables apart.
void tst_RouteStorage::bothDirectionsAreTwoRoutes()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 1);
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    const QStringList out = tableDump(env.db(), QStringLiteral("EFHK_ESSA"));
    prepareRoute(env, QStringLiteral("ESSA"), QStringLiteral("EFHK"), 9);
    QVERIFY(save(env, QStringLiteral("ESSA"), QStringLiteral("EFHK")));
    QCOMPARE(savedRouteNames(env.db()),
             (QStringList{QStringLiteral("EFHK_ESSA"), QStringLiteral("ESSA_EFHK")}));
    QCOMPARE(tableDump(env.db(), QStringLiteral("EFHK_ESSA")), out);
    QVERIFY(tableDump(env.db(), QStringLiteral("ESSA_EFHK")) != out);
}

// None of the helpers writes the ALT2 columns, so what is saved here is what the reset put there.
// The saved header must hold the word "None", not a null or an empty string.
void tst_RouteStorage::untouchedSecondAlternateIsSavedAsNone()
{
    TestEnvironment env;
    resetEditorRoute(env.db(), env.preferences);
    setEnds(env.db(), QStringLiteral("EFHK"), QStringLiteral("EFTU"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("EFTU")));
    const Row saved =
        env.db()
            .query(QStringLiteral("SELECT * FROM route_info WHERE route_name='EFHK_EFTU'"))
            .first();
    QCOMPARE(saved.text(QStringLiteral("ALT2_fir")), QStringLiteral("None"));
    QCOMPARE(saved.text(QStringLiteral("ALT2_name")), QStringLiteral("None"));
}

void tst_RouteStorage::openRestoresLegsAndHeader()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 3);
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    // Taken before the editor is filled with another route, since the opened route is compared
    // with what the editor held when it was saved.
    const QStringList legs = tableDump(env.db(), QStringLiteral("route_editor"));
    const QStringList values = headerValues(env.db(), QStringLiteral("editor"));

    prepareRoute(env, QStringLiteral("EFTU"), QStringLiteral("EFMA"), 8);
    setLegs(env.db(), {leg(5, QStringLiteral("OTHER"), 8)});
    QVERIFY(openRoute(env.db(), QStringLiteral("EFHK_ESSA")));

    // Every leg's eleven columns by hand, as leg() made them for seed 3 and 4.
    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")),
             (QStringList{QStringLiteral("i:10 | t:UN3 | t:EFES | t:PEPOX | i:203 | i:13 | i:33 | "
                                         "i:36 | i:43 | i:113 | i:23"),
                          QStringLiteral("i:20 | t:UN4 | t:EFES | t:LAKUT | i:204 | i:14 | i:34 | "
                                         "i:37 | i:44 | i:114 | i:24")}));
    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")), legs);
    QCOMPARE(headerValues(env.db(), QStringLiteral("editor")), values);
    // The editor's row and the saved route's row: opening replaces the editor header and does not
    // add another one.
    QCOMPARE(env.db().query(QStringLiteral("SELECT count(*) FROM route_info")).first().value(0),
             QVariant(2));
    QVERIFY(env.prompter.texts().count(SavedMessage) == 1);
}

// A route without legs can be saved, and its empty table is not taken for a missing one when it is
// opened. The editor gets two legs of another route in between, so the empty table at the end is
// the work of openRoute().
void tst_RouteStorage::openOfAnEmptyRouteTable()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    const QStringList values = headerValues(env.db(), QStringLiteral("editor"));
    prepareRoute(env, QStringLiteral("EFTU"), QStringLiteral("EFMA"));
    QVERIFY(openRoute(env.db(), QStringLiteral("EFHK_ESSA")));
    QVERIFY(tableDump(env.db(), QStringLiteral("route_editor")).isEmpty());
    QCOMPARE(headerValues(env.db(), QStringLiteral("editor")), values);
}

// `damage` is SQL run after the route has been saved, or empty to leave it whole. A route needs
// both its table and its header, so each is removed in turn. The name 'editor' does have a row in
// route_info but is still not a route that can be opened.
void tst_RouteStorage::openChangesNothingWhenSomethingIsMissing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("damage");
    QTest::newRow("no name (cancelled)") << QString() << QString();
    QTest::newRow("unknown route") << QStringLiteral("EFXX_EFYY") << QString();
    QTest::newRow("table missing")
        << QStringLiteral("EFHK_ESSA") << QStringLiteral("DROP TABLE EFHK_ESSA");
    QTest::newRow("header missing")
        << QStringLiteral("EFHK_ESSA")
        << QStringLiteral("DELETE FROM route_info WHERE route_name='EFHK_ESSA'");
    QTest::newRow("the editor row") << QStringLiteral("editor") << QString();
}

void tst_RouteStorage::openChangesNothingWhenSomethingIsMissing()
{
    QFETCH(QString, name);
    QFETCH(QString, damage);
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    // The damage comes before the dump, so it is part of both states compared and only a change
    // made by openRoute() can show. The unrelated route prepared next gives the editor contents
    // that could be lost.
    if (!damage.isEmpty()) {
        env.db().execute(damage);
    }
    prepareRoute(env, QStringLiteral("EFTU"), QStringLiteral("EFMA"), 7);
    const QStringList before = databaseDump(env.db());
    QVERIFY(!openRoute(env.db(), name));
    QCOMPARE(databaseDump(env.db()), before);
}

// A route's name is used both as a value in route_info and as the name of a table, and these are
// quoted differently in SQL. An apostrophe ends a string, a double quote ends a quoted identifier,
// and SQLite also accepts brackets and backticks around identifiers. The doubled quote in C""D
// must not shrink to one.
void tst_RouteStorage::namesTakenLiterally_data()
{
    QTest::addColumn<QString>("departure");
    QTest::addColumn<QString>("destination");
    QTest::newRow("apostrophe") << QStringLiteral("O'HARE") << QStringLiteral("EF'HK");
    QTest::newRow("blank") << QStringLiteral("MY FIELD") << QStringLiteral("ESSA");
    QTest::newRow("double quote") << QStringLiteral("A\"B") << QStringLiteral("C\"\"D");
    QTest::newRow("sql text") << QStringLiteral("';DROP TABLE wpdata") << QStringLiteral("Y");
    QTest::newRow("brackets") << QStringLiteral("[A]") << QStringLiteral("`B`");
}

// Takes each name through save, list, open and delete, because each step has to find the same
// table and header again. A name quoted correctly in one step only would fail in a later one.
void tst_RouteStorage::namesTakenLiterally()
{
    QFETCH(QString, departure);
    QFETCH(QString, destination);
    TestEnvironment env;
    prepareRoute(env, departure, destination, 2);
    QVERIFY(save(env, departure, destination));
    const QString name = departure + QLatin1Char('_') + destination;
    QCOMPARE(savedRouteNames(env.db()), QStringList{name});
    QVERIFY(env.db().tableExists(name));
    // For the "sql text" row this shows that the DROP TABLE inside the name was stored as text and
    // not run.
    QVERIFY(env.db().tableExists(QStringLiteral("wpdata")));
    const QStringList legs = tableDump(env.db(), QStringLiteral("route_editor"));

    prepareRoute(env, QStringLiteral("EFTU"), QStringLiteral("EFMA"), 6);
    QVERIFY(openRoute(env.db(), name));
    const Row editor =
        env.db()
            .query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"))
            .first();
    QCOMPARE(editor.text(QStringLiteral("departure_AD")), departure);
    QCOMPARE(editor.text(QStringLiteral("destination_AD")), destination);
    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")), legs);

    env.prompter.answer(Answer::Yes);
    QVERIFY(deleteRoute(env.db(), env.prompter, name));
    QVERIFY(!env.db().tableExists(name));
    QVERIFY(savedRouteNames(env.db()).isEmpty());
}

// The routes are saved in exactly the reverse of the expected order, so a list in order of
// insertion fails. EFHK_EFTU comes before EFHK_ESSA because F sorts before S.
void tst_RouteStorage::listInRouteNameOrder()
{
    TestEnvironment env;
    for (const auto& [from, to] : {std::pair{"ESSA", "EFHK"}, {"EFHK", "ESSA"}, {"EFHK", "EFTU"}}) {
        prepareRoute(env, QString::fromLatin1(from), QString::fromLatin1(to));
        QVERIFY(save(env, QString::fromLatin1(from), QString::fromLatin1(to)));
    }
    QCOMPARE(savedRouteNames(env.db()),
             (QStringList{QStringLiteral("EFHK_EFTU"), QStringLiteral("EFHK_ESSA"),
                          QStringLiteral("ESSA_EFHK")}));
}

void tst_RouteStorage::deleteAskedAndKeepsTheEditedRoute()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    // The deleted route is also the one being edited, the case in which deleting could most easily
    // take the editor's legs or header along.
    QVERIFY(openRoute(env.db(), QStringLiteral("EFHK_ESSA")));
    const QStringList legs = tableDump(env.db(), QStringLiteral("route_editor"));
    const QStringList editor = header(env.db(), QStringLiteral("editor"));
    const QStringList before = databaseDump(env.db());
    // Removes the message of the save, so that the first prompt recorded is the question about
    // deleting.
    env.prompter.clear();

    env.prompter.answer(Answer::No);
    QVERIFY(!deleteRoute(env.db(), env.prompter, QStringLiteral("EFHK_ESSA")));
    QCOMPARE(databaseDump(env.db()), before);
    // A reference into the prompter's list, so it is read before the second deleteRoute() adds
    // another prompt to that list.
    const auto& asked = env.prompter.shown.first();
    QCOMPARE(asked.text,
             QStringLiteral("Are you absolutely sure you want to delete route EFHK_ESSA"));
    QCOMPARE(asked.title, QStringLiteral("A Route is about to be deleted"));
    QCOMPARE(asked.icon, MessageIcon::Question);
    QCOMPARE(asked.buttons, MessageButtons::YesNo);

    env.prompter.answer(Answer::Yes);
    QVERIFY(deleteRoute(env.db(), env.prompter, QStringLiteral("EFHK_ESSA")));
    QVERIFY(!env.db().tableExists(QStringLiteral("EFHK_ESSA")));
    QVERIFY(savedRouteNames(env.db()).isEmpty());
    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")), legs);
    QCOMPARE(header(env.db(), QStringLiteral("editor")), editor);
}

// A header whose table is gone cannot be opened, but it can still be deleted; otherwise it would
// stay in the list of routes for good.
void tst_RouteStorage::deleteOfARouteWithoutTable()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    env.db().execute(QStringLiteral("DROP TABLE EFHK_ESSA"));
    env.prompter.answer(Answer::Yes);
    QVERIFY(deleteRoute(env.db(), env.prompter, QStringLiteral("EFHK_ESSA")));
    QVERIFY(savedRouteNames(env.db()).isEmpty());
}

// The two parts joined by an underscore give the name that is refused: "route" and "info" make
// route_info. Case does not help, as ROUTE_EDITOR shows, and SQLite reserves every name starting
// with sqlite_. Tables and indexes share one set of names, hence wpdata_icao_name. `ownTable`
// selects which of the two messages is expected.
void tst_RouteStorage::refusedNames_data()
{
    QTest::addColumn<QString>("departure");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("ownTable");
    QTest::newRow("route+info") << QStringLiteral("route") << QStringLiteral("info") << true;
    QTest::newRow("ROUTE+EDITOR") << QStringLiteral("ROUTE") << QStringLiteral("EDITOR") << true;
    QTest::newRow("sqlite+master") << QStringLiteral("sqlite") << QStringLiteral("master") << true;
    QTest::newRow("sqlite+anything") << QStringLiteral("SQLite") << QStringLiteral("X") << true;
    QTest::newRow("an index's name")
        << QStringLiteral("wpdata") << QStringLiteral("icao_name") << true;
    QTest::newRow("a later table") << QStringLiteral("flight") << QStringLiteral("plans") << true;
    // Made by the first save of an aircraft picture, so a route must not take the name before.
    QTest::newRow("staged+files") << QStringLiteral("staged") << QStringLiteral("files") << true;
    QTest::newRow("tab") << QStringLiteral("EF\tHK") << QStringLiteral("ESSA") << false;
    // The NUL is appended as a character of its own, making a departure of five characters, so the
    // check has to look at the whole string and not stop where a C string would end.
    QTest::newRow("nul") << QString(QStringLiteral("EFHK") + QChar(0)) << QStringLiteral("ESSA")
                         << false;
}

void tst_RouteStorage::refusedNames()
{
    QFETCH(QString, departure);
    QFETCH(QString, destination);
    QFETCH(bool, ownTable);
    TestEnvironment env(TestEnvironment::Content::Delivered);
    // A table a later version might add, which this one does not know by name.
    env.db().execute(QStringLiteral("CREATE TABLE flight_plans (id SMALLINT, note TEXT(50))"));
    // The row makes the table's contents part of the dump, so a save that replaced the table with
    // legs would be noticed.
    env.db().insert(QStringLiteral("flight_plans"),
                    {{QStringLiteral("id"), 1}, {QStringLiteral("note"), QStringLiteral("x")}});
    prepareRoute(env, departure, destination);
    const QStringList before = databaseDump(env.db());

    // The name is refused before anything is written: the call returns false with a message, no
    // exception is thrown, and the dump below is unchanged.
    QVERIFY(!save(env, departure, destination));
    const QString name = departure + QLatin1Char('_') + destination;
    QCOMPARE(env.prompter.texts(),
             QStringList{ownTable ? QStringLiteral("Cannot save route %1 because the database "
                                                   "keeps a table of its own under that name. "
                                                   "Nothing has been saved.")
                                        .arg(name)
                                  : QStringLiteral("Cannot save route because the name of its "
                                                   "departure or destination aerodrome holds a "
                                                   "character that a route name cannot hold (a "
                                                   "control character). Nothing has been saved.")});
    QCOMPARE(env.prompter.shown.first().icon, MessageIcon::Exclamation);
    QCOMPARE(databaseDump(env.db()), before);
}

// SQLite treats efhk_essa and EFHK_ESSA as the same table, so two such routes could not keep
// separate legs. The second save therefore takes over the first one's place, three legs instead of
// two.
void tst_RouteStorage::namesDifferingOnlyInCaseAreOneRoute()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("efhk"), QStringLiteral("essa"), 1);
    QVERIFY(save(env, QStringLiteral("efhk"), QStringLiteral("essa")));
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 4);
    setLegs(env.db(), {leg(10, QStringLiteral("NEW1"), 4), leg(20, QStringLiteral("NEW2"), 5),
                       leg(30, QStringLiteral("NEW3"), 6)});
    const QStringList legs = tableDump(env.db(), QStringLiteral("route_editor"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));

    // One header, one table, both the later route's.
    QCOMPARE(savedRouteNames(env.db()), QStringList{QStringLiteral("EFHK_ESSA")});
    // These look at the stored spelling. The table now bears the later name, so header and table
    // agree again.
    QVERIFY(tableNames(env.db()).contains(QStringLiteral("EFHK_ESSA")));
    QVERIFY(!tableNames(env.db()).contains(QStringLiteral("efhk_essa")));
    QCOMPARE(tableDump(env.db(), QStringLiteral("EFHK_ESSA")), legs);

    prepareRoute(env, QStringLiteral("EFTU"), QStringLiteral("EFMA"));
    QVERIFY(openRoute(env.db(), QStringLiteral("EFHK_ESSA")));
    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")), legs);
    // Opening compares the name with its case, although SQLite would find the table under either
    // spelling.
    QVERIFY(!openRoute(env.db(), QStringLiteral("efhk_essa")));
}

void tst_RouteStorage::deleteKeepsATableAnotherHeaderNames()
{
    // An older database may hold two headers that differ only in case and share a table.
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    // The first pair of the record is route_name, which is changed from the editor's name to the
    // lower-case one. The row goes in directly, because saveRoute() would replace the existing
    // header instead of adding a second.
    Record other = newEditorRow(env.preferences);
    other.first().second = QStringLiteral("efhk_essa");
    env.db().insert(QStringLiteral("route_info"), other);
    const QStringList legs = tableDump(env.db(), QStringLiteral("EFHK_ESSA"));

    env.prompter.answer(Answer::Yes);
    // Dropping efhk_essa would drop EFHK_ESSA, since both name one table. So only the header goes
    // while another one still needs the legs.
    QVERIFY(deleteRoute(env.db(), env.prompter, QStringLiteral("efhk_essa")));
    QCOMPARE(savedRouteNames(env.db()), QStringList{QStringLiteral("EFHK_ESSA")});
    QCOMPARE(tableDump(env.db(), QStringLiteral("EFHK_ESSA")), legs);
}

void tst_RouteStorage::tableLeftWithoutHeaderIsReplaced()
{
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 1);
    // Copies the editor's legs into a table with a route's name but adds no header, as in a
    // database where only half of a route is left. Unlike the names in refusedNames(), such a
    // table does not stand in the way of a save: legs UN1 and UN2 give way to UN5 and UN6.
    env.db().selectInto(QStringLiteral("EFHK_ESSA"), QStringLiteral("route_editor"));
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 5);
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    QCOMPARE(tableDump(env.db(), QStringLiteral("EFHK_ESSA")),
             tableDump(env.db(), QStringLiteral("route_editor")));
}

void tst_RouteStorage::failingSaveLeavesTheOldRoute()
{
    // A failure after the old route has been dropped must not lose it.
    TestEnvironment env;
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 1);
    QVERIFY(save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    // Seed 2 makes the new legs differ from the saved ones, so the dump would show it if the new
    // table had been left in place of the old.
    prepareRoute(env, QStringLiteral("EFHK"), QStringLiteral("ESSA"), 2);
    // The header insert fails: a trigger stands in for any failing statement.
    env.db().execute(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON route_info WHEN NEW.route_name<>'editor' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Taken once the trigger exists, so the trigger cannot make the two dumps differ.
    const QStringList before = databaseDump(env.db());
    env.prompter.clear();
    // A failing statement reaches the caller as an exception with an error number, not as a false
    // result, and the success message must not have been shown by then.
    QVERIFY(thrownErrorNumber([&] { save(env, QStringLiteral("EFHK"), QStringLiteral("ESSA")); }) !=
            0);
    QVERIFY(env.prompter.texts().isEmpty());
    QCOMPARE(databaseDump(env.db()), before);
}

// Runs without a GUI application: questions and messages go to the environment's prompter, so no
// window is needed.
QTEST_GUILESS_MAIN(tst_RouteStorage)
#include "tst_routestorage.moc"
