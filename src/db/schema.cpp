// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/schema.h"

#include "base/error.h"
#include "db/navdatabase.h"

#include <QStringList>

namespace corvane::Schema {

namespace {

// Builds the navigation database's tables from column lists held in code. Small helpers pair a
// column name with a declared type, and each table function returns a list of such pairs that is
// built on its first call and then shared. definition() turns a list into SQL text, createTable()
// wraps that in a CREATE TABLE statement, and create() runs those statements for the requested
// structure inside one transaction. The order within a list becomes the order of the table's
// columns, so moving an entry changes what code that binds by position writes.
Column text(const char* name, int size)
{
    return {QString::fromLatin1(name), QStringLiteral("TEXT(%1)").arg(size)};
}
Column memo(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("TEXT")};
}
Column small(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("SMALLINT")};
}
// SQLite stores FLOAT, DOUBLE and REAL columns alike, as 8-byte floating point. The different
// names matter only to code that reads the declared type, as NavDatabase does when it converts a
// value before writing it.
Column single(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("FLOAT")};
}
Column number(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("DOUBLE")};
}
Column integer(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("INTEGER")};
}
Column real(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("REAL")};
}
// YESNO is no type name SQLite knows: it matches none of its affinity rules, so the column gets
// NUMERIC affinity and a flag is stored as a number.
Column flag(const char* name)
{
    return {QString::fromLatin1(name), QStringLiteral("YESNO")};
}

// Identifier columns are wide enough for any ICAO, navaid or reporting point identifier a pilot
// may type; names and procedure names take 50 characters, free notes any length.
constexpr int kFir = 10;
constexpr int kIdent = 20;
constexpr int kName = 50;
// Also the width of Parameters.Version, so a version text has to fit in it.
constexpr int kUnit = 10;

// Only the name is quoted; type and default go into the SQL as they stand, so both must be valid
// SQL literals from this code and not user input. For example, WD in routeEditor() gives its
// quoted name followed by SMALLINT DEFAULT 0.
QString definition(const QList<Column>& columns)
{
    QStringList parts;
    for (const Column& c : columns) {
        QString part = NavDatabase::quoteIdentifier(c.name) + QLatin1Char(' ') + c.type;
        if (!c.defaultValue.isEmpty()) {
            part += QStringLiteral(" DEFAULT ") + c.defaultValue;
        }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

const QList<Column>& wpdata()
{
    static const QList<Column> columns{
        text("wp_name", kName), text("wp_fir", kFir), text("icao_name", kIdent),
        text("Type", 3),        single("latitude"),   single("longitude"),
        number("elevation"),    number("Var"),        text("nav_aid_ident", kIdent),
        text("freq", kIdent),   number("tran_alt"),   text("MSA", kIdent),
        number("taxi_out"),     memo("other_info"),
    };
    return columns;
}

const QList<Column>& acdata()
{
    static const QList<Column> columns{
        text("registration", kIdent),
        text("Type", kIdent),
        text("equipment", kName),
        memo("comment"),
        small("ew"),
        small("mtow"),
        small("mlw"),
        small("mzfw"),
        text("unit_weights", kUnit),
        small("climb_rate"),
        small("climb_tas"),
        small("cruise_tas75"),
        small("cruise_tas65"),
        small("descent_tas"),
        small("descent_rate"),
        small("ff_taxi"),
        small("ff_climb"),
        small("ff_75_cruise"),
        small("ff_65_cruise"),
        small("ff_descent"),
        text("fuel_type", kIdent),
        small("fuel_capacity1"),
        small("fuel_capacity2"),
        small("fuel_capacity3"),
        small("fuel_capacity4"),
        small("total_unused"),
        text("unit_fuel", kUnit),
        single("base_moment"),
        single("seats_1"),
        single("seats_2"),
        single("seats_3"),
        single("seats_4"),
        single("seats_5"),
        single("baggage_1"),
        single("baggage_2"),
        single("baggage_3"),
        single("baggage_4"),
        single("fuel_moment_1"),
        single("fuel_moment_2"),
        single("fuel_moment_3"),
        single("fuel_moment_4"),
        text("unit_moments", kUnit),
        number("cg_Xorigo"),
        number("cg_Yorigo"),
        number("cg_Xaxis"),
        number("cg_Yaxis"),
    };
    return columns;
}

const QList<Column>& procedure()
{
    static const QList<Column> columns{text("AD", kIdent), text("name", kName), number("length")};
    return columns;
}

const QList<Column>& routeInfo()
{
    // The six ALT2 columns must stay last: create() makes the structure "1.0" by cutting
    // SecondAlternateColumns entries off the end, which leaves 41 - 6 = 35. A column appended
    // after them would be cut in place of ALT2_fir.
    static const QList<Column> columns{
        text("route_name", kName),
        text("departure_fir", kFir),
        text("departure_AD", kIdent),
        small("departure_QNH"),
        text("destination_fir", kFir),
        text("destination_AD", kIdent),
        small("destination_QNH"),
        text("ac", kIdent),
        small("cruise_level"),
        text("cruise_setting", kIdent),
        small("route_reserve"),
        small("holding"),
        small("final_res"),
        small("row1"),
        small("row2"),
        small("row3"),
        small("row4"),
        small("row5"),
        small("extra_fuel"),
        small("baggage1"),
        small("baggage2"),
        small("baggage3"),
        small("baggage4"),
        text("SID_name", kName),
        small("SID_Length"),
        flag("SID_Add"),
        text("STAR_name", kName),
        small("STAR_length"),
        flag("STAR_add"),
        text("ALT_fir", kFir),
        text("ALT_name", kIdent),
        small("ALT_fl"),
        small("ALT_dist"),
        small("ALT_wd"),
        small("ALT_ws"),
        // Added by the structure "1.1", with exactly the types its upgrade statements give.
        text("ALT2_fir", 50),
        text("ALT2_name", 50),
        small("ALT2_fl"),
        small("ALT2_dist"),
        small("ALT2_wd"),
        small("ALT2_ws"),
    };
    return columns;
}

const QList<Column>& routeEditor()
{
    // Takes the column by value, so it changes and returns a copy. The default applies only when
    // an INSERT leaves the column out; an explicit NULL is not replaced by 0.
    auto zero = [](Column c) {
        c.defaultValue = QStringLiteral("0");
        return c;
    };
    static const QList<Column> columns{
        small("Line"),       text("AWY", kIdent), text("FIR", kFir),  text("CheckPoint", kIdent),
        zero(small("WD")),   zero(small("WS")),   zero(small("MT")),  zero(small("MH")),
        zero(small("dist")), zero(small("GS")),   zero(small("ETE")),
    };
    return columns;
}

const QList<Column>& acenvelope()
{
    static const QList<Column> columns{
        memo("registration"),
        integer("seq"),
        real("cg"),
        real("weight"),
    };
    return columns;
}

const QList<Column>& acflightplan()
{
    static const QList<Column> columns{
        memo("registration"), memo("wake"), memo("pbn"),    memo("nav"),
        memo("com"),          memo("dat"),  memo("sur"),    memo("code"),
        memo("sel"),          memo("per"),  memo("colour"), memo("survival"),
    };
    return columns;
}

const QList<AircraftTable>& aircraftTables()
{
    // Each key repeats the PRIMARY KEY that createAircraftTables() writes out, so the two must
    // change together. That function does not read this list: a further table needs its own CREATE
    // there as well.
    static const QList<AircraftTable> tables{
        {QStringLiteral("acenvelope"),
         &acenvelope,
         {QStringLiteral("registration"), QStringLiteral("seq")}},
        {QStringLiteral("acflightplan"), &acflightplan, {QStringLiteral("registration")}},
    };
    return tables;
}

namespace {

// `tail` is pasted straight after the last column, so it must begin with a comma, as in ", UNIQUE
// (AD, name)"; empty means no table constraint. A table that already exists makes the statement
// fail and throw.
void createTable(NavDatabase& db, const char* name, const QList<Column>& columns,
                 const QString& tail = {})
{
    db.execute(QStringLiteral("CREATE TABLE %1 (%2%3)")
                   .arg(NavDatabase::quoteIdentifier(QString::fromLatin1(name)),
                        definition(columns), tail));
}

} // namespace

// Opens no transaction itself. A caller that needs both tables or neither must hold one, as
// create() does.
void createAircraftTables(NavDatabase& db)
{
    createTable(db, "acenvelope", acenvelope(),
                QStringLiteral(", PRIMARY KEY (registration, seq)"));
    createTable(db, "acflightplan", acflightplan(), QStringLiteral(", PRIMARY KEY (registration)"));
}

void create(NavDatabase& db, const QString& version)
{
    const bool first = version == QLatin1String("1.0");
    const bool second = version == QLatin1String("1.1");
    // Checked before the transaction begins, so an unknown version throws with the database
    // untouched.
    if (version != CurrentVersion && !first && !second) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("Unknown database structure %1").arg(version));
    }
    // A copy, because resize() below must not shorten the list that routeInfo() shares with every
    // other caller.
    QList<Column> routeColumns = routeInfo();
    if (first) {
        routeColumns.resize(routeColumns.size() - SecondAlternateColumns);
    }

    auto table = [&](const char* name, const QList<Column>& columns, const QString& tail = {}) {
        createTable(db, name, columns, tail);
    };

    // SQLite undoes CREATE statements like any other write, so a failure before commit() leaves
    // none of these tables behind.
    Transaction tx(db);
    table("Parameters", {text("Version", kUnit)});
    table("wpdata", wpdata(), QStringLiteral(", UNIQUE (wp_fir, icao_name)"));
    table("acdata", acdata(), QStringLiteral(", UNIQUE (registration)"));
    // Uniqueness holds within each table, so a SID and a STAR of one aerodrome may share a name.
    table("SID", procedure(), QStringLiteral(", UNIQUE (AD, name)"));
    table("STAR", procedure(), QStringLiteral(", UNIQUE (AD, name)"));
    table("route_info", routeColumns, QStringLiteral(", UNIQUE (route_name)"));
    // Keyed by Line and stored in key order, so the legs come back in Line order even when a
    // reader gives no ordering clause. A line number therefore occurs once per route.
    db.execute(QStringLiteral("CREATE TABLE route_editor (%1, PRIMARY KEY (Line)) WITHOUT ROWID")
                   .arg(definition(routeEditor())));
    // The UNIQUE index on wpdata starts with wp_fir and so does not serve a search by icao_name
    // alone; this one does. It is not unique, since the same identifier may occur in several FIRs.
    db.execute(QStringLiteral("CREATE INDEX wpdata_icao_name ON wpdata (icao_name)"));
    if (!first && !second) {
        createAircraftTables(db);
    }
    // insert() converts the value to the column's declared type, so Parameters must exist by now.
    // Being in the same transaction, the version is stored only together with the tables it
    // describes.
    db.insert(QStringLiteral("Parameters"), {{QStringLiteral("Version"), version}});
    tx.commit();
}

} // namespace corvane::Schema
