#pragma once

#include <QLockFile>
#include <QString>

namespace corvane {

// One planner per working folder: a second copy on the same database would show a second set of
// windows over the same edited route. The lock is held while the program runs and is released
// when it ends, or found stale when a crashed copy's process is gone.
class InstanceLock {
public:
    explicit InstanceLock(const QString& workDir);

    // True when another running copy holds the folder. A folder where no lock can be made at all
    // (read-only) is not taken for a running copy; the start reports that itself.
    bool alreadyRunning() const { return m_alreadyRunning; }

private:
    QLockFile m_lock;
    bool m_alreadyRunning = false;
};

QString alreadyRunningText(const QString& workDir);

} // namespace corvane
