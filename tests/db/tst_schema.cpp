// SPDX-License-Identifier: GPL-3.0-or-later
// The navigation database's structure and the database as the installation delivers it.
#include "base/error.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "seeding.h"
#include "support/testenv.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::test;

// Compares the database structure and the delivered rows with lists and values written out here,
// so a change to the schema or the sample data has to be matched in these tests. The tests that
// read a database each build their own TestEnvironment, and the class has no fields, so no test
// depends on another having run. Columns are read through NavDatabase::columns and rows through
// query. The last test goes past the environment's own connection and builds an earlier structure
// with Schema::create.
class tst_Schema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnOrder_data();
    void columnOrder();
    void routeEditorComesBackInLineOrder();
    void sameIdentifierInTwoFirs();
    void deliveredDatabase();
    void firstStructureHasNoSecondAlternate();
};

// Qt Test calls this function first and then runs columnOrder once for each row added here. The
// lists are compared whole, so position, spelling and letter case all count. A column added to the
// schema has to be added here at the same position.
void tst_Schema::columnOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // The tag repeats the table name so that a failure message names the table. The streamed
    // values must follow the order of the addColumn calls, table first and then columns.
    QTest::newRow("wpdata") << "wpdata"
                            << QStringList{"wp_name",       "wp_fir",    "icao_name", "Type",
                                           "latitude",      "longitude", "elevation", "Var",
                                           "nav_aid_ident", "freq",      "tran_alt",  "MSA",
                                           "taxi_out",      "other_info"};
    QTest::newRow("SID") << "SID" << QStringList{"AD", "name", "length"};
    QTest::newRow("STAR") << "STAR" << QStringList{"AD", "name", "length"};
    QTest::newRow("route_editor") << "route_editor"
                                  << QStringList{"Line", "AWY", "FIR",  "CheckPoint", "WD", "WS",
                                                 "MT",   "MH",  "dist", "GS",         "ETE"};
    QTest::newRow("Parameters") << "Parameters" << QStringList{"Version"};
    // The climb pair runs rate then tas, the descent pair tas then rate. Keep them that way round,
    // since the comparison goes by position.
    QStringList acdata{"registration",
                       "Type",
                       "equipment",
                       "comment",
                       "ew",
                       "mtow",
                       "mlw",
                       "mzfw",
                       "unit_weights",
                       "climb_rate",
                       "climb_tas",
                       "cruise_tas75",
                       "cruise_tas65",
                       "descent_tas",
                       "descent_rate",
                       "ff_taxi",
                       "ff_climb",
                       "ff_75_cruise",
                       "ff_65_cruise",
                       "ff_descent",
                       "fuel_type",
                       "fuel_capacity1",
                       "fuel_capacity2",
                       "fuel_capacity3",
                       "fuel_capacity4",
                       "total_unused",
                       "unit_fuel",
                       "base_moment",
                       "seats_1",
                       "seats_2",
                       "seats_3",
                       "seats_4",
                       "seats_5",
                       "baggage_1",
                       "baggage_2",
                       "baggage_3",
                       "baggage_4",
                       "fuel_moment_1",
                       "fuel_moment_2",
                       "fuel_moment_3",
                       "fuel_moment_4",
                       "unit_moments",
                       "cg_Xorigo",
                       "cg_Yorigo",
                       "cg_Xaxis",
                       "cg_Yaxis"};
    QTest::newRow("acdata") << "acdata" << acdata;
    // The list has 41 names, and the last six, ALT2_fir to ALT2_ws, are the ones structure "1.0"
    // lacks. Letter case differs between neighbours, as in SID_Length and STAR_length. SQLite
    // ignores case in column names, so a query would not show a change there, but this comparison
    // does.
    QStringList route{"route_name",
                      "departure_fir",
                      "departure_AD",
                      "departure_QNH",
                      "destination_fir",
                      "destination_AD",
                      "destination_QNH",
                      "ac",
                      "cruise_level",
                      "cruise_setting",
                      "route_reserve",
                      "holding",
                      "final_res",
                      "row1",
                      "row2",
                      "row3",
                      "row4",
                      "row5",
                      "extra_fuel",
                      "baggage1",
                      "baggage2",
                      "baggage3",
                      "baggage4",
                      "SID_name",
                      "SID_Length",
                      "SID_Add",
                      "STAR_name",
                      "STAR_length",
                      "STAR_add",
                      "ALT_fir",
                      "ALT_name",
                      "ALT_fl",
                      "ALT_dist",
                      "ALT_wd",
                      "ALT_ws",
                      "ALT2_fir",
                      "ALT2_name",
                      "ALT2_fl",
                      "ALT2_dist",
                      "ALT2_wd",
                      "ALT2_ws"};
    QTest::newRow("route_info") << "route_info" << route;
}

// Gathers the names in the order columns() reports them. Declared types are not compared here;
// only the name of each ColumnInfo is used.
void tst_Schema::columnOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestEnvironment env;
    QStringList names;
    for (const ColumnInfo& c : env.db().columns(table)) {
        names << c.name;
    }
    QCOMPARE(names, columns);
}

// None of the SELECT statements has an ORDER BY, so the ascending order has to come from the table
// itself.
void tst_Schema::routeEditorComesBackInLineOrder()
{
    // The four inserted legs are later compared as the complete content, so the environment's
    // default database must start with no rows in route_editor.
    TestEnvironment env;
    NavDatabase& db = env.db();
    // The sequence is neither ascending nor descending, so rows returned in insertion order, or in
    // its reverse, would fail the comparison.
    for (int line : {30, 10, 25, 20}) {
        db.insert(QStringLiteral("route_editor"), {{QStringLiteral("Line"), line}});
    }
    QList<int> lines;
    for (const Row& r : db.query(QStringLiteral("SELECT * FROM route_editor"))) {
        lines << r.value(QStringLiteral("Line")).toInt();
    }
    QCOMPARE(lines, (QList<int>{10, 20, 25, 30}));
    // A new row's other columns take their defaults.
    const Row r = db.query(QStringLiteral("SELECT * FROM route_editor")).first();
    QCOMPARE(r.value(QStringLiteral("ETE")).toInt(), 0);
    // isNull is asked instead of comparing texts, because an unset CheckPoint has to be null and
    // not merely empty.
    QVERIFY(r.isNull(QStringLiteral("CheckPoint")));
    // A line number occurs once.
    QVERIFY_THROWS_EXCEPTION(
        Error, db.insert(QStringLiteral("route_editor"), {{QStringLiteral("Line"), 10}}));
}

// The identifier alone is not a key: ESAA and EFES may both hold ABC. A lookup that needs one
// particular point must give the FIR as well, because a lookup by name returns both rows.
void tst_Schema::sameIdentifierInTwoFirs()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    // ESAA has to be inserted before EFES, as the last check expects the first stored row to lead.
    // The differing latitudes, 5900 and 6000, tell the two rows apart.
    db.insert(
        QStringLiteral("wpdata"),
        waypointRecord(QStringLiteral("ESAA"), QStringLiteral("ABC"), QStringLiteral("Rep"), 5900));
    db.insert(
        QStringLiteral("wpdata"),
        waypointRecord(QStringLiteral("EFES"), QStringLiteral("ABC"), QStringLiteral("Rep"), 6000));
    QCOMPARE(
        db.query(QStringLiteral("SELECT * FROM wpdata WHERE icao_name=?"), {QStringLiteral("ABC")})
            .size(),
        2);
    // Values are bound to the question marks by position, so EFES goes to wp_fir and ABC to
    // icao_name.
    const RowSet byFir =
        db.query(QStringLiteral("SELECT * FROM wpdata WHERE wp_fir=? AND icao_name=?"),
                 {QStringLiteral("EFES"), QStringLiteral("ABC")});
    // 6000 belongs to the EFES row; 5900 here would mean that the FIR condition had no effect.
    QCOMPARE(byFir.first().value(QStringLiteral("latitude")).toDouble(), 6000.0);
    // By identifier alone, the first one stored comes first.
    QCOMPARE(
        db.query(QStringLiteral("SELECT * FROM wpdata WHERE icao_name=?"), {QStringLiteral("ABC")})
            .first()
            .text(QStringLiteral("wp_fir")),
        QStringLiteral("ESAA"));
}

// Uses the delivered content instead of the default one and follows its references: the editor
// route names an aircraft that must be in acdata, and the procedures name aerodromes that must be
// in wpdata.
void tst_Schema::deliveredDatabase()
{
    TestEnvironment env(TestEnvironment::Content::Delivered);
    NavDatabase& db = env.db();
    QCOMPARE(db.query(QStringLiteral("SELECT * FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             QStringLiteral("1.2"));

    // The editor route of a new route.
    const RowSet editor =
        db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"));
    // Comes before first() because a failed QCOMPARE leaves the function, so an empty result is
    // never indexed. Asking for exactly one also rules out a second editor row.
    QCOMPARE(editor.size(), 1);
    const Row& e = editor.first();
    QCOMPARE(e.text(QStringLiteral("route_name")), QStringLiteral("editor"));
    // QString compares null and empty as equal, so this asks only that no departure text is set.
    QCOMPARE(e.text(QStringLiteral("departure_AD")), QString());
    QCOMPARE(e.value(QStringLiteral("departure_QNH")).toInt(), 1013);
    QCOMPARE(e.value(QStringLiteral("destination_QNH")).toInt(), 1013);
    // The same registration is looked up in acdata further down, so the two have to be changed
    // together.
    QCOMPARE(e.text(QStringLiteral("ac")), QStringLiteral("XXABC"));
    QCOMPARE(e.value(QStringLiteral("cruise_level")).toInt(), 50);
    QCOMPARE(e.value(QStringLiteral("ALT_fl")).toInt(), 50);
    QCOMPARE(e.text(QStringLiteral("cruise_setting")), QStringLiteral("High Power"));
    QCOMPARE(e.value(QStringLiteral("route_reserve")).toInt(), 10);
    QCOMPARE(e.value(QStringLiteral("holding")).toInt(), 10);
    QCOMPARE(e.value(QStringLiteral("final_res")).toInt(), 45);
    QCOMPARE(e.text(QStringLiteral("SID_name")), QStringLiteral("Omnidirectional"));
    QCOMPARE(e.text(QStringLiteral("STAR_name")), QStringLiteral("N/A"));
    // Any non-zero number passes here and for STAR_add; the exact value is not fixed.
    QVERIFY(e.value(QStringLiteral("SID_Add")).toInt() != 0);
    QVERIFY(e.value(QStringLiteral("STAR_add")).toInt() != 0);
    // The literal text None is expected, as in the rows that the structure upgrade fills in.
    QCOMPARE(e.text(QStringLiteral("ALT2_fir")), QStringLiteral("None"));
    QCOMPARE(e.text(QStringLiteral("ALT2_name")), QStringLiteral("None"));
    const RowSet legs = db.query(QStringLiteral("SELECT * FROM route_editor"));
    QCOMPARE(legs.size(), 1);
    QCOMPARE(legs.first().value(QStringLiteral("Line")).toInt(), 10);

    // Sample reference data, each piece labelled as such.
    const RowSet aircraft =
        db.query(QStringLiteral("SELECT * FROM acdata WHERE registration='XXABC'"));
    QCOMPARE(aircraft.first().text(QStringLiteral("comment")), SampleDataNote);
    QVERIFY(aircraft.first().value(QStringLiteral("cg_Xaxis")).toDouble() > 0);
    // The query may write type for the column Type because SQLite ignores case in column names.
    // The compared values AD, Nav and Rep do not have that freedom.
    for (const char* type : {"AD", "Nav", "Rep"}) {
        const RowSet points = db.query(QStringLiteral("SELECT * FROM wpdata WHERE type=?"),
                                       {QString::fromLatin1(type)});
        // Without this check a type with no rows would pass, as the inner loop would simply not
        // run. The type is the failure message because the loop gives no data tag.
        QVERIFY2(!points.isEmpty(), type);
        for (const Row& p : points) {
            QCOMPARE(p.text(QStringLiteral("other_info")), SampleDataNote);
        }
    }
    // The loop above has already proved that there is at least one AD row, so the checks below do
    // run.
    const RowSet aerodromes = db.query(QStringLiteral("SELECT * FROM wpdata WHERE type='AD'"));
    for (const Row& ad : aerodromes) {
        QVERIFY(ad.text(QStringLiteral("freq")) != QLatin1String("N/A"));
        QVERIFY(ad.value(QStringLiteral("tran_alt")).toDouble() > 0);
        QVERIFY(!ad.text(QStringLiteral("MSA")).isEmpty());
    }
    // Has to precede the join comparison, which would also hold with no procedures at all, as 0
    // equals 0.
    QVERIFY(!db.query(QStringLiteral("SELECT * FROM SID")).isEmpty());
    QVERIFY(!db.query(QStringLiteral("SELECT * FROM STAR")).isEmpty());
    // Every procedure belongs to a sample aerodrome.
    QCOMPARE(
        db.query(QStringLiteral("SELECT * FROM SID INNER JOIN wpdata ON SID.AD = wpdata.icao_name"))
            .size(),
        db.query(QStringLiteral("SELECT * FROM SID")).size());
}

// Schema::create builds the structure of the version it is given and records that same version,
// not the current one. The upgrade tests rely on this to make their starting databases.
void tst_Schema::firstStructureHasNoSecondAlternate()
{
    // Empty content is chosen because NavDatabase::create makes the file itself at the
    // environment's path.
    TestEnvironment env(TestEnvironment::Content::Empty);
    auto db = NavDatabase::create(env.databasePath(), TestPassword);
    Schema::create(*db, QStringLiteral("1.0"));
    // 35 is the current 41 columns less the six ALT2 ones.
    QCOMPARE(db->columns(QStringLiteral("route_info")).size(), 35);
    QCOMPARE(db->query(QStringLiteral("SELECT * FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             QStringLiteral("1.0"));
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
