// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

#include <memory>

namespace corvane {

struct MapBackground;

// corvane-plan map [--route NAME] (--png FILE | --svg FILE | --pdf FILE) [--size WxH]: recalculates
// the edited route (or the saved route NAME, changing no route) and draws its map, with the
// coastlines of the preferences behind it when they can be read (a warning otherwise). PNG and
// SVG are WxH pixels, 1600x1200 unless given; the PDF is the flight log's A4 map page.
int runMapCommand(PlanContext& context, const QStringList& arguments);

// The coastlines the preferences name, or none: a file that cannot be read is a warning on
// standard error from `command`, and the map is drawn without it.
std::shared_ptr<const MapBackground> planMapBackground(PlanContext& context, const char* command);

} // namespace corvane
