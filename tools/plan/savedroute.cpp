// SPDX-License-Identifier: GPL-3.0-or-later
#include "savedroute.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "route/recalculate.h"

#include <QStringList>

namespace corvane {

// Puts a saved route in the place of the edited one and recalculates for output. loadSavedRoute
// overwrites the legs in route_editor and the 'editor' row of route_info. It starts no transaction
// itself, so a caller that must keep the edited route has to see to that.
void loadSavedRoute(NavDatabase& db, const QString& name)
{
    // All checks come before the first DELETE, so a refused name leaves the edited route
    // untouched. Requiring a route_info row as well keeps other tables from being taken for
    // routes.
    if (name == u"editor" ||
        db.query(QStringLiteral("SELECT route_name FROM route_info WHERE route_name = ?"), {name})
            .isEmpty() ||
        !db.tableExists(name)) {
        throw Error(ErrorNumber::NoCurrentRecord,
                    QStringLiteral("There is no saved route named %1").arg(name));
    }
    // One list serves both sides of the INSERT, so columns are matched by name, whatever their
    // order in the saved table.
    QStringList legColumns;
    for (const ColumnInfo& c : db.columns(QStringLiteral("route_editor"))) {
        legColumns << NavDatabase::quoteIdentifier(c.name);
    }
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    db.execute(QStringLiteral("INSERT INTO route_editor (%1) SELECT %1 FROM %2")
                   .arg(legColumns.join(QLatin1Char(',')), NavDatabase::quoteIdentifier(name)));

    QStringList infoColumns;
    QStringList selected;
    for (const ColumnInfo& c : db.columns(QStringLiteral("route_info"))) {
        infoColumns << NavDatabase::quoteIdentifier(c.name);
        // The row is copied with only its key changed; the saved route's own row stays.
        selected << (c.name == u"route_name" ? QStringLiteral("'editor'")
                                             : NavDatabase::quoteIdentifier(c.name));
    }
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name = 'editor'"));
    db.execute(QStringLiteral("INSERT INTO route_info (%1) SELECT %2 FROM route_info "
                              "WHERE route_name = ?")
                   .arg(infoColumns.join(QLatin1Char(',')), selected.join(QLatin1Char(','))),
               {name});
}

RouteResults recalculateForPrinting(NavDatabase& db, const Preferences& preferences)
{
    // Results are returned only when they were stored and are complete enough to print; otherwise
    // the Error carries the cause.
    const Recalculation r = RecalculateRoute(db, preferences, RouteWindowState{});
    if (!r.notStored.isEmpty()) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("the recalculation could not be stored: ") + r.notStored);
    }
    if (!r.printable) {
        throw Error(ErrorNumber::NoCurrentRecord,
                    QStringLiteral("All required preliminary information has not been entered "
                                   "yet: ") +
                        r.cause);
    }
    return r.state.results;
}

} // namespace corvane
