// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan variation [--date YYYY-MM-DD] LAT LON: the magnetic model's variation at a point in
// decimal degrees, alone on one line, East positive with two decimals. Needs no database.
// corvane-plan variation --check [--fir FIR] [--date YYYY-MM-DD]: the waypoints whose stored
// variation differs from the model's by 2 degrees or more. The date is today's unless given.
int runVariationCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
