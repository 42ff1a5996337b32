// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

class NavDatabase;

// The one place where the navigation database's tables and columns are defined.
namespace Schema {

inline const QString CurrentVersion = QStringLiteral("1.2");

struct Column {
    QString name;
    // declared type: "TEXT(n)", "TEXT", "SMALLINT", "FLOAT", "DOUBLE", "YESNO", and in the
    // tables of the structure "1.2" "INTEGER" and "REAL"
    QString type;
    QString defaultValue = {}; // SQL literal, or empty for none
};

// Columns of each table in their binding order (the exchange files and the route storage rely
// on it).
const QList<Column>& wpdata();
const QList<Column>& acdata();
const QList<Column>& procedure(); // SID and STAR
const QList<Column>& routeInfo(); // the 41 columns of the current structure
const QList<Column>& routeEditor();

// Added by the structure "1.2", one row set per aircraft and keyed by its registration: the
// numeric CG envelope (vertices in order around it, `seq` from 0) and the flight plan fields.
const QList<Column>& acenvelope();
const QList<Column>& acflightplan();

// The tables whose rows belong to one aircraft through their `registration` column, with the
// columns that key a row there: copy, delete and the exchange files carry them with the acdata
// row. A further such table is one more entry.
struct AircraftTable {
    QString name;
    const QList<Column>& (*columns)();
    QStringList key;
};
const QList<AircraftTable>& aircraftTables();

// Creates the two aircraft tables of the structure "1.2", for a new database and for the upgrade.
void createAircraftTables(NavDatabase& db);

// The six second-alternate columns that the structure "1.1" added to route_info.
constexpr int SecondAlternateColumns = 6;

// Creates every table in an empty database, with Parameters.Version set to `version`. The
// structure "1.0" is the first one: route_info without the second-alternate columns; "1.1" has
// them but not the aircraft tables of "1.2".
void create(NavDatabase& db, const QString& version = CurrentVersion);

} // namespace Schema
} // namespace corvane
