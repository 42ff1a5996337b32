// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The pilot's working folder when none is given: "Corvane" in the per-user data folder. The
// menu launcher starts the planner there and the setup tool installs the database there.
QString defaultWorkingFolder();

} // namespace corvane
