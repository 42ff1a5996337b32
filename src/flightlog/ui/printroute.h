// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace corvane {

struct AppContext;
class frmRouteEditor;
struct RouteResults;

// The route editor's print command: builds the flight log from the edited route and the route
// results and shows it in the preview. When a stage fails nothing is shown; the pilot is asked
// whether to create the missing waypoint, and the route is recalculated after either answer.
void runPrintCommand(AppContext& ctx, const RouteResults& results, QWidget* parent,
                     const std::function<void()>& recalculate);

// Gives the route editor's "Print &Route" (menu, Ctrl+P and the toolbar button) the print command:
// the route is recalculated first, and printed on those results when it can be. The editor keeps it
// disabled while the route cannot be printed. Also gives the editor the loading checks it shows
// after every recalculation.
void installPrintCommand(frmRouteEditor& editor, AppContext& ctx);

} // namespace corvane
