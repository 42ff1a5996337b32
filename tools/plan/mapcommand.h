#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan map [--route NAME] (--png FILE | --svg FILE | --pdf FILE) [--size WxH]: recalculates
// the edited route (or the saved route NAME, changing no route) and draws its map, with the
// coastlines of the preferences behind it when they can be read (a warning otherwise). PNG and
// SVG are WxH pixels, 1600x1200 unless given; the PDF is the flight log's A4 map page.
int runMapCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
