#include "app/instancelock.h"

#include "base/writeguard.h"

#include <QDir>

namespace corvane {

InstanceLock::InstanceLock(const QString& workDir)
    : m_lock(QDir(workDir).filePath(InstanceLockFileName))
{
    // Staleness by the owner's process alone: a copy that runs for days still holds the folder.
    m_lock.setStaleLockTime(0);
    m_alreadyRunning = !m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError;
}

QString alreadyRunningText(const QString& workDir)
{
    return QStringLiteral("Corvane is already running in this folder:\n%1\n\nSwitch to its "
                          "window, or end it before you start Corvane here again.")
        .arg(QDir::toNativeSeparators(QDir(workDir).absolutePath()));
}

} // namespace corvane
