// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

namespace corvane {

// corvane-plan export DATABASE FILE [--fir FIR] [--skip-unwritable]: writes the reference
// database (waypoints, aircraft, sids or stars) to the exchange file FILE, the name as given with
// no ".crv" added, as the import/export window writes it. Records holding a ';' or '#' stop the
// export unless --skip-unwritable says to write the others.
int runExportCommand(PlanContext& context, const QStringList& arguments);

// corvane-plan import DATABASE FILE (--keep-all | --replace-all) [--skip-unwritable]: reads FILE
// into the reference database as the window does; records stored already are kept or replaced as
// the option says, without asking. --skip-unwritable is taken so that one backup script can give
// both commands the same options; an import asks nothing it would answer.
int runImportCommand(PlanContext& context, const QStringList& arguments);

} // namespace corvane
