// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan fpl [--route NAME] --eobt HHMM --dof YYYY-MM-DD [--pob N] [--rules I|V|Y|Z]
// [--type G|S|N|M|X] [--remarks TEXT]: recalculates the edited route (or the saved route NAME,
// changing no route) as `log` does and prints the ICAO flight plan message; a message that cannot
// be filed is refused on standard error with every reason.
int runFplCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
