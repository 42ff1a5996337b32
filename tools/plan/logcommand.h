// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan log [--route NAME] [--date YYYY-MM-DD] [--pdf FILE]: recalculates the edited route
// (or the saved route NAME, changing no route) and prints the navigation log and the weight and
// balance sheet as the preview shows them, CR LF kept, or writes both sheets and the CG plot to
// a PDF file.
int runLogCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
