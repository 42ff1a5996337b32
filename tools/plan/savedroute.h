// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"
#include "route/routeresults.h"

#include <QString>
#include <optional>

namespace corvane {

struct Preferences;

// Makes the saved route the edited one inside the caller's transaction, which is never kept:
// the route name only ever travels as a bound value or a quoted table name. Throws when there is
// no saved route of that name.
void loadSavedRoute(NavDatabase& db, const QString& name);

// Recalculates the edited route as printing does and returns its results; throws when the
// figures could not be stored or the preliminaries are not complete.
RouteResults recalculateForPrinting(NavDatabase& db, const Preferences& preferences);

// Runs `use` on the recalculated results of the edited route, or of the saved route `saved`: a
// saved route is worked on as a copy in the editor's place that is rolled back afterwards, so
// neither it nor the edited route changes. Returns what `use` returns.
template <typename Use>
auto onRecalculatedRoute(NavDatabase& db, const Preferences& preferences,
                         const std::optional<QString>& saved, Use&& use)
{
    std::optional<Transaction> scratch;
    if (saved) {
        scratch.emplace(db);
        loadSavedRoute(db, *saved);
    }
    return use(recalculateForPrinting(db, preferences));
}

} // namespace corvane
