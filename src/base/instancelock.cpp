// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/instancelock.h"

#include "base/writeguard.h"

#include <QDir>

namespace corvane {

namespace {

// The lock file names its holder by its program file.
QString holderInWords(qint64 pid, const QString& program)
{
    const QString name = program == QLatin1String("corvane") ? QStringLiteral("the Corvane planner")
                         : program.isEmpty()                 ? QStringLiteral("another program")
                                                             : program;
    return pid > 0 ? QStringLiteral("%1 (process %2)").arg(name).arg(pid) : name;
}

} // namespace

InstanceLock::InstanceLock(const QString& workDir)
    : m_lock(QDir(workDir).filePath(InstanceLockFileName))
{
    // Staleness by the owner's process alone: a copy that runs for days still holds the folder.
    m_lock.setStaleLockTime(0);
    m_alreadyRunning = !m_lock.tryLock(0) && m_lock.error() == QLockFile::LockFailedError;
    if (m_alreadyRunning) {
        qint64 pid = 0;
        QString host;
        QString program;
        m_lock.getLockInfo(&pid, &host, &program);
        m_holder = holderInWords(pid, program);
    }
}

QString alreadyRunningText(const QString& workDir, const QString& holder)
{
    const QString folder = QDir::toNativeSeparators(QDir(workDir).absolutePath());
    if (holder.isEmpty() || holder.startsWith(QLatin1String("the Corvane planner"))) {
        return QStringLiteral("Corvane is already running in this folder:\n%1\n\nSwitch to its "
                              "window, or end it before you start Corvane here again.")
            .arg(folder);
    }
    return QStringLiteral("This folder is in use by %1:\n%2\n\nStart Corvane here again once it "
                          "has finished.")
        .arg(holder, folder);
}

} // namespace corvane
