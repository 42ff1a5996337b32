// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The program that keeps the database busy, as "corvane-plan, process 1234": the one holding a
// lock on the file (read from the system's lock table where it has one), else a planner that
// runs in the database's folder by its instance lock. Empty when neither is known, for one when
// the lock was let go in the meantime. This process itself is never named.
QString databaseLockHolder(const QString& databasePath);

} // namespace corvane
