// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

namespace corvane {

// One program at a time holds a working folder: the planner while it runs (a second copy would
// show a second set of windows over the same edited route), setup while it changes the database's
// password. The lock is released when its holder ends, or found stale when a crashed holder's
// process is gone.
class InstanceLock {
public:
    explicit InstanceLock(const QString& workDir);

    // True when another running program holds the folder. A folder where no lock can be made at
    // all (read-only) is not taken for a held one; what needs to write there reports that itself.
    bool alreadyRunning() const { return m_alreadyRunning; }

    // The program that holds the folder, in words ("the Corvane planner (process 4711)"); empty
    // when the folder is not held.
    const QString& holder() const { return m_holder; }

private:
    QLockFile m_lock;
    bool m_alreadyRunning = false;
    QString m_holder;
};

// The planner's message when the folder is held; `holder` as InstanceLock gives it.
QString alreadyRunningText(const QString& workDir, const QString& holder = {});

} // namespace corvane
