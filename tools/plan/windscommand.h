// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan winds FILE [--route NAME] --etd YYYY-MM-DDTHH:MMZ [--dry-run] [--json]: fills the
// winds of the edited route (or of the saved route NAME, written back to it) from a GRIB2
// forecast file, and prints what it wrote; --dry-run only prints.
int runWindsCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
