// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/writeguard.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

enum class Protected { Database, Journal, Lock };

// The engine's journals: the rollback journal we use, and the write-ahead pair a copy of the
// engine could leave.
const QString JournalSuffixes[] = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                   QStringLiteral("-shm")};

// The kernel gives up after 40 links; so do we.
constexpr int MaxLinks = 40;

std::mutex registeredMutex;
QStringList& registeredDatabases()
{
    static QStringList databases;
    return databases;
}

// By name in any folder, whatever the case: a folder on a stick or a shared drive may not tell
// "CORVANE.MDB" from "corvane.mdb", and no export of the program is ever meant to be named so.
std::optional<Protected> protectedName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower == DatabaseFileName) {
        return Protected::Database;
    }
    for (const QString& suffix : JournalSuffixes) {
        if (lower == DatabaseFileName + suffix) {
            return Protected::Journal;
        }
    }
    if (lower == InstanceLockFileName) {
        return Protected::Lock;
    }
    return std::nullopt;
}

std::optional<Protected> registeredFile(const QString& target)
{
    const std::lock_guard lock(registeredMutex);
    for (const QString& database : registeredDatabases()) {
        if (target == database) {
            return Protected::Database;
        }
        for (const QString& suffix : JournalSuffixes) {
            if (target == database + suffix) {
                return Protected::Journal;
            }
        }
    }
    return std::nullopt;
}

QString absolute(const QString& path)
{
    const QString p = QDir::fromNativeSeparators(path);
    return QDir::isRelativePath(p) ? QDir::currentPath() + QLatin1Char('/') + p : p;
}

// A folder as the file system finds it; a folder that does not exist is taken as written (the
// write then fails there itself).
QString resolvedFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why)
{
    throw Error(ErrorNumber::FileError,
                QStringLiteral("The file %1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(absolute(path))), why));
}

struct Resolution {
    QString target;
    QStringList names; // the name given and that of every link followed
};

Resolution resolve(const QString& path)
{
    Resolution r;
    QString current = absolute(path);
    for (int links = 0;; ++links) {
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        const QString name = current.mid(slash + 1);
        if (name.isEmpty() || name == u"." || name == u"..") {
            cannotWrite(path, QStringLiteral("it names a folder"));
        }
        QString folder = resolvedFolder(slash == 0 ? QStringLiteral("/") : current.left(slash));
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        const QString file = folder + name;
        r.names << name;
        const QByteArray encoded = QFile::encodeName(file);
        struct stat st {};
        if (::lstat(encoded.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            r.target = file;
            return r;
        }
        if (links == MaxLinks) {
            cannotWrite(path, qt_error_string(ELOOP));
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(encoded.constData(), buffer, sizeof buffer);
        if (n < 0 || n == sizeof buffer) {
            cannotWrite(path, qt_error_string(n < 0 ? errno : ENAMETOOLONG));
        }
        const QString link = QFile::decodeName(QByteArray(buffer, n));
        current = link.startsWith(QLatin1Char('/')) ? link : folder + link;
    }
}

QString refusal(const QString& path, const Resolution& r, Protected what)
{
    const QString given = QDir::toNativeSeparators(QDir::cleanPath(absolute(path)));
    QString whatText;
    switch (what) {
    case Protected::Database:
        whatText = QStringLiteral("the planner's database");
        break;
    case Protected::Journal:
        whatText = QStringLiteral("a journal of the planner's database");
        break;
    case Protected::Lock:
        whatText = QStringLiteral("the lock file of the planner's working folder");
        break;
    }
    const QString which = r.names.size() > 1
                              ? QStringLiteral("The file %1 leads to %2, %3.")
                                    .arg(given, QDir::toNativeSeparators(r.target), whatText)
                              : QStringLiteral("The file %1 is %2.").arg(given, whatText);
    return which + QStringLiteral(" Nothing was written: Corvane never writes over its database "
                                  "(%1), the database's journals (%1-journal, -wal, -shm) or "
                                  "the working folder's lock file (%2). Choose another file name.")
                       .arg(DatabaseFileName, InstanceLockFileName);
}

} // namespace

QString resolveWriteTarget(const QString& path)
{
    return resolve(path).target;
}

void protectDatabaseFile(const QString& databasePath)
{
    // The engine follows a linked database file and keeps its journal beside the real one.
    QString real;
    try {
        real = resolve(databasePath).target;
    } catch (const Error&) {
        real = QDir::cleanPath(absolute(databasePath));
    }
    const std::lock_guard lock(registeredMutex);
    if (!registeredDatabases().contains(real)) {
        registeredDatabases() << real;
    }
}

QString checkWriteTarget(const QString& path)
{
    const Resolution r = resolve(path);
    std::optional<Protected> what = registeredFile(r.target);
    for (qsizetype i = r.names.size() - 1; !what && i >= 0; --i) {
        what = protectedName(r.names.at(i));
    }
    if (what) {
        throw Error(ErrorNumber::FileError, refusal(path, r, *what));
    }
    return r.target;
}

} // namespace corvane
