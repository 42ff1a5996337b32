// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan legs [--json]: recalculates the edited route, as the route editor does when it
// opens, and prints every leg, the route results and whether the route can be printed.
int runLegsCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
