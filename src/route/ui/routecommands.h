#pragma once

namespace corvane {

struct AppContext;
class frmRouteEditor;

// Gives the route editor its File items New, Open, Save and Delete and its Preliminaries items
// Departure, Arrival, Alternate and Second Alternate, and enables them.
void connectRouteStorage(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
