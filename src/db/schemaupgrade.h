// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/progress.h"

#include <QString>

namespace corvane {

class NavDatabase;

// Brings a database of an older structure to the current one ("1.2"). From "1.0" it adds the six
// second-alternate columns to route_info and marks every route as having no second alternate;
// from "1.0" and "1.1" it adds the aircraft tables of "1.2" (numeric envelope, flight plan
// fields); then it records the version. A structure it does not know is refused. Does nothing when
// the version is current. Everything is done in one transaction, so an upgrade that is interrupted
// leaves the old structure and is done again at the next start. Failures are thrown to the caller.
void SchemaUpgrade(NavDatabase& db, Progress& progress);

} // namespace corvane
