// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan import-ourairports FILE... --country CC --fir FIR (--keep-all | --replace-all)
// [--seaplane-bases] [--heliports] (--all-countries in place of --country): reads airports.csv,
// navaids.csv or both (told apart by their headers) into the waypoint database and prints how many
// points were added, replaced, kept and skipped. Stored points are kept or replaced as the option
// says; nothing is asked.
int runOurAirportsCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
