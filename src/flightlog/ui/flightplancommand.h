// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

struct AppContext;
class frmRouteEditor;

// Gives the route editor's "ICAO Flight Plan..." the flight plan form: the route is recalculated
// first, as for printing, and the form filled from those results. The editor keeps the item
// disabled while the route cannot be printed.
void installFlightPlanCommand(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
