// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/flightplanmessage.h"

namespace corvane {

class NavDatabase;
struct RouteResults;

// The message's values from the edited route as the last recalculation left it (the results it
// returned), its aircraft with the stored flight plan fields, and this flight's own. Reads what the
// flight log reads, so a missing checkpoint, aerodrome or aircraft throws as printing does.
FlightPlanInput loadFlightPlanInput(NavDatabase& db, const RouteResults& results,
                                    const FlightPlanFlight& flight);

} // namespace corvane
