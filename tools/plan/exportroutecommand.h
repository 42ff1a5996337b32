// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan export-route (--fpl | --gpx) FILE [--route NAME]: the edited route, or the saved
// route NAME, as a Garmin flight plan or a GPX route. Warnings go to the error stream and the
// file is still written; a route the format cannot hold writes nothing and fails.
int runExportRouteCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
