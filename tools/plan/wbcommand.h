// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// Exit status of corvane-plan wb when a loading check failed.
namespace PlanExit {
constexpr int CheckFailed = 5;
} // namespace PlanExit

// corvane-plan wb [--route NAME] [--json]: recalculates the edited route (or the saved route NAME,
// changing no route) and prints its zero fuel, take-off and landing points and the loading
// checks. Exits 5 when a check failed; an aircraft without a numeric envelope alone is not a
// failure.
int runWbCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
