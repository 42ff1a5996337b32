#pragma once

#include <QList>
#include <QString>

namespace corvane {

class NavDatabase;

// The one place where the navigation database's tables and columns are defined.
namespace Schema {

inline const QString CurrentVersion = QStringLiteral("1.1");

struct Column {
    QString name;
    QString type; // declared type: "TEXT(n)", "TEXT", "SMALLINT", "FLOAT", "DOUBLE", "YESNO"
    QString defaultValue = {}; // SQL literal, or empty for none
};

// Columns of each table in their binding order (the exchange files and the route storage rely
// on it).
const QList<Column>& wpdata();
const QList<Column>& acdata();
const QList<Column>& procedure(); // SID and STAR
const QList<Column>& routeInfo(); // the 41 columns of the current structure
const QList<Column>& routeEditor();

// The six second-alternate columns that the structure "1.1" added to route_info.
constexpr int SecondAlternateColumns = 6;

// Creates every table in an empty database, with Parameters.Version set to `version`. The
// structure "1.0" is the first one: route_info without the second-alternate columns.
void create(NavDatabase& db, const QString& version = CurrentVersion);

} // namespace Schema
} // namespace corvane
