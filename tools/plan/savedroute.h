#pragma once

#include "route/routeresults.h"

#include <QString>

namespace corvane {

class NavDatabase;
struct Preferences;

// Makes the saved route the edited one inside the caller's transaction, which is never kept:
// the route name only ever travels as a bound value or a quoted table name. Throws when there is
// no saved route of that name.
void loadSavedRoute(NavDatabase& db, const QString& name);

// Recalculates the edited route as printing does and returns its results; throws when the
// figures could not be stored or the preliminaries are not complete.
RouteResults recalculateForPrinting(NavDatabase& db, const Preferences& preferences);

} // namespace corvane
