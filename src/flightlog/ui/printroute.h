#pragma once

#include <functional>

class QWidget;

namespace corvane {

struct AppContext;
struct RouteResults;

// The route editor's print command: builds the flight log from the edited route and the route
// results and shows it in the preview. When a stage fails nothing is shown; the pilot is asked
// whether to create the missing waypoint, and the route is recalculated after either answer.
void runPrintCommand(AppContext& ctx, const RouteResults& results, QWidget* parent,
                     const std::function<void()>& recalculate);

} // namespace corvane
