// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace corvane {

class NavDatabase;
class Prompter;
struct Preferences;

// The route_info row of the route in the editor; saved routes are copied to and from it.
inline const QString kEditorRoute = QStringLiteral("editor");

// Saved routes: one route_info row (the route header) and one table of the same name holding a
// copy of route_editor. Each operation writes in one transaction, so a failure or a crash leaves
// the saved routes and the edited route either as they were or wholly changed.
//
// SQLite finds tables without regard to case, so route names that differ only in case are one
// route: saving replaces every header and table whose name equals the new one without regard to
// case, and no two headers share a table.

// The route name of a departure and destination: "ABCD_WXYZ", nothing trimmed or changed in case.
QString routeNameOf(const QString& departureAD, const QString& destinationAD);

// Why `name` cannot be a saved route's name, or nothing when it can: a character no table name
// may hold (control characters), or the name of one of the database's own tables or other
// objects (route_info, wpdata, any "sqlite_" name, any table that is not a route's).
std::optional<QString> routeNameProblem(NavDatabase& db, const QString& name);

// The names of the saved routes in route-name order, without the editor row.
QStringList savedRouteNames(NavDatabase& db);

// The name the edited route is saved under, from its departure and destination.
QString editedRouteName(NavDatabase& db);
// Whether a saved route is named `name` (without regard to case, as saving replaces it).
bool isSavedRoute(NavDatabase& db, const QString& name);
// What the pilot entered in the edited route: its header and the typed columns of its legs.
// Two equal contents are the same route whatever the recalculation wrote since.
QVariantList editedRouteContent(NavDatabase& db);

// New route: asks "Are you sure"; Yes empties the legs to one row with Line 10 and puts a fresh
// editor row with the defaults in place. Returns whether the route was replaced.
bool newRoute(NavDatabase& db, Prompter& prompter, const Preferences& preferences);

// Save route: `from` and `to` are the editor window's From and To boxes. Warns and writes nothing
// when either is empty or when the route name is refused; otherwise replaces the saved route of
// that name without asking and tells the pilot. Returns whether it saved.
bool saveRoute(NavDatabase& db, Prompter& prompter, const QString& from, const QString& to);

// Open route: makes the saved route `name` the edited route (legs and header). Returns false, with
// nothing changed, when the name is empty or the route's table or header is missing. The caller
// recalculates on every path.
bool openRoute(NavDatabase& db, const QString& name);

// Delete route: asks; Yes drops the route's table and deletes its header. The edited route is
// never touched. Returns whether it deleted.
bool deleteRoute(NavDatabase& db, Prompter& prompter, const QString& name);

} // namespace corvane
