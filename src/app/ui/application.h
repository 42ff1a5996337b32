// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/startup.h"

namespace corvane {

class Prompter;

// The program's start: runs the start steps with the upgrade window, and on any failure shows the
// start message ("Cannot Start Corvane") and gives a session without a database.
Session startProgram(const QString& workDir, SecretStore& secrets, Settings& settings,
                     Prompter& prompter);

} // namespace corvane
