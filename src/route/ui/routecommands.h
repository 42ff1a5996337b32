// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

struct AppContext;
class frmRouteEditor;

// Gives the route editor its File items New, Open, Save and Delete and its Preliminaries items
// Departure, Arrival, Alternate and Second Alternate, and enables them. New and Open ask whether
// to save the edited route first when it changed since it was opened, saved or started; Save asks
// before it replaces a saved route other than the one that was opened.
void connectRouteStorage(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
