// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/lockholder.h"

#include "base/writeguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <csignal>
#include <optional>
#include <sys/stat.h>

namespace corvane {

namespace {

// The engine locks bytes from 1 GiB on: the pending byte, the reserved byte and the 510 bytes
// of the shared range.
constexpr qint64 LockBytesStart = 0x40000000;
constexpr qint64 LockBytesEnd = LockBytesStart + 512;

struct Holder {
    qint64 pid = 0;
    bool writes = false;
};

// A line of /proc/locks: "3: POSIX  ADVISORY  WRITE 1234 08:01:5678 1073741825 1073741825". A
// line with "->" is a process waiting for the lock, not one holding it.
std::optional<Holder> lockLine(const QByteArray& line, const QByteArray& inode)
{
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 8 || f.at(1) == "->") {
        return std::nullopt;
    }
    const QList<QByteArray> file = f.at(5).split(':');
    if (file.size() != 3 || file.at(2) != inode) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 pid = f.at(4).toLongLong(&ok);
    if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid()) {
        return std::nullopt;
    }
    const qint64 start = f.at(6).toLongLong(&ok);
    if (!ok || start < 0 || start >= LockBytesEnd) {
        return std::nullopt;
    }
    const qint64 end = f.at(7) == "EOF" ? LockBytesEnd : f.at(7).toLongLong(&ok);
    if (!ok || end < LockBytesStart) {
        return std::nullopt;
    }
    return Holder{pid, f.at(3) == "WRITE"};
}

// The process holding a lock on the file, a writer before a reader; 0 when none is found. The
// file is never opened here: closing any descriptor of it would let go of this process's own
// locks on it.
qint64 lockingProcess(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray inode = QByteArray::number(static_cast<qulonglong>(info.st_ino));
    Holder found;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        if (const std::optional<Holder> h = lockLine(line, inode)) {
            if (found.pid == 0 || (h->writes && !found.writes)) {
                found = *h;
            }
        }
    }
    return found.pid;
}

QString programName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly)) {
        QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QStringLiteral("a program");
}

// A planner that runs in the folder, by the lock file it keeps there.
QString planner(const QString& databasePath)
{
    QLockFile lock(QFileInfo(databasePath).absoluteDir().filePath(InstanceLockFileName));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0 ||
        pid == QCoreApplication::applicationPid() || ::kill(static_cast<pid_t>(pid), 0) != 0) {
        return {};
    }
    return QStringLiteral("%1, process %2")
        .arg(application.isEmpty() ? QStringLiteral("Corvane") : application)
        .arg(pid);
}

} // namespace

QString databaseLockHolder(const QString& databasePath)
{
    if (const qint64 pid = lockingProcess(databasePath); pid > 0) {
        return QStringLiteral("%1, process %2").arg(programName(pid)).arg(pid);
    }
    return planner(databasePath);
}

} // namespace corvane
