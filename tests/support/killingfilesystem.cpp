// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/killingfilesystem.h"

#include "db/navdatabase.h"
#include "support/passthroughvfs.h"
#include "support/testenv.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <cstring>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::test {

namespace {

// --- A file system layer that kills its own process at the n-th moment around a file change ---

long g_moments = 0;
long g_killAt = 0; // 0: never
bool g_counting = false;
int g_parent = -1; // the pipe to the parent, in the child

void installKillingFileSystem(long killAt)
{
    installPassThroughVfs("killing", [](FileChange, int, const std::function<int()>& pass) {
        killMoment();
        const int rc = pass();
        killMoment();
        return rc;
    });
    g_killAt = killAt;
}

// --- What the child tells the parent: framed records on a pipe -------------------------------

enum class Frame : char { Message = 'M', End = 'E' };

void send(Frame kind, const QByteArray& data)
{
    QByteArray frame;
    frame += static_cast<char>(kind);
    const quint32 size = static_cast<quint32>(data.size());
    frame += QByteArray(reinterpret_cast<const char*>(&size), sizeof size);
    frame += data;
    qsizetype done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(g_parent, frame.constData() + done, frame.size() - done);
        if (n <= 0) {
            ::_exit(4);
        }
        done += n;
    }
}

QByteArray readAll(int fd)
{
    QByteArray all;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        all.append(buffer, n);
    }
    return all;
}

// --- Keeping and restoring the start of each run ---------------------------------------------

// The files as they are now, to be put back before each run; a missing one is removed.
class FolderStart {
public:
    FolderStart(const QString& dir, const QStringList& names)
    {
        for (const QString& name : names) {
            const QString path = dir + QLatin1Char('/') + name;
            QFile file(path);
            m_files[path] =
                file.open(QIODevice::ReadOnly) ? std::optional(file.readAll()) : std::nullopt;
        }
    }
    void restore() const
    {
        for (const auto& [path, bytes] : m_files) {
            QFile::remove(path);
            if (!bytes) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size()) {
                qFatal("cannot restore %s", qPrintable(path));
            }
        }
    }

private:
    std::map<QString, std::optional<QByteArray>> m_files;
};

QString integrity(NavDatabase& db)
{
    return db.query(QStringLiteral("PRAGMA integrity_check")).first().value(0).toString();
}

} // namespace

void killMoment()
{
    if (!g_counting) {
        return;
    }
    ++g_moments;
    if (g_moments == g_killAt) {
        ::kill(::getpid(), SIGKILL);
    }
}

void tellParent(const QByteArray& message)
{
    if (g_parent >= 0) {
        send(Frame::Message, message);
    }
}

KilledRun runKilledAt(long killAt, const std::function<void()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        qFatal("pipe failed");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        qFatal("fork failed");
    }
    if (pid == 0) {
        ::close(channel[0]);
        g_parent = channel[1];
        int code = 0;
        try {
            installKillingFileSystem(killAt);
            g_counting = true;
            work();
            g_counting = false;
        } catch (...) {
            code = 3;
        }
        g_counting = false;
        send(Frame::End, QByteArray::number(static_cast<qlonglong>(g_moments)));
        ::_exit(code);
    }
    ::close(channel[1]);
    const QByteArray told = readAll(channel[0]);
    ::close(channel[0]);

    KilledRun run;
    constexpr qsizetype head = 1 + sizeof(quint32);
    for (qsizetype at = 0; at + head <= told.size();) {
        quint32 size = 0;
        std::memcpy(&size, told.constData() + at + 1, sizeof size);
        if (at + head + size > told.size()) {
            break; // cut short by the kill
        }
        const QByteArray data = told.mid(at + head, size);
        if (told.at(at) == static_cast<char>(Frame::End)) {
            run.moments = data.toLong();
        } else {
            run.messages << data;
        }
        at += head + size;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void killAtEveryMoment(TestEnvironment& env, const CrashOperation& op, const CrashState& state,
                       const QStringList& files, CrashFigures* figures)
{
    const QString path = env.databasePath();
    env.closeDatabase();
    const FolderStart start(
        env.dir(),
        QStringList{QStringLiteral("corvane.mdb"), QStringLiteral("corvane.mdb-journal")} + files);
    const auto run = [&](long killAt) {
        return runKilledAt(killAt, [&] {
            auto db = NavDatabase::open(path, TestPassword);
            op(*db);
        });
    };
    // The state as the next start finds it; empty when the database is not whole.
    const auto found = [&] {
        auto db = NavDatabase::open(path, TestPassword);
        return integrity(*db) == QLatin1String("ok") ? state(*db) : QStringList();
    };

    const QStringList before = found();
    // One run to its end: how many moments it passes, and what it leaves.
    const KilledRun whole = run(0);
    QCOMPARE(whole.exitCode, 0);
    const QStringList after = found();
    QVERIFY(after != before);
    QVERIFY2(whole.moments >= 10, qPrintable(QString::number(whole.moments)));

    CrashFigures counted;
    counted.moments = whole.moments;
    for (long n = 1; n <= whole.moments; ++n) {
        start.restore();
        const KilledRun end = run(n);
        QVERIFY2(end.killed, qPrintable(QStringLiteral("not killed at moment %1").arg(n)));
        const QStringList now = found();
        QVERIFY2(!now.isEmpty(), qPrintable(QStringLiteral("damaged at moment %1").arg(n)));
        if (now == before) {
            ++counted.old;
        } else if (now == after) {
            ++counted.changed;
        } else {
            QFAIL(qPrintable(QStringLiteral("half a change after a kill at moment %1").arg(n)));
        }
    }
    // Kills fell on both sides of the moment the change is kept.
    QVERIFY(counted.old > 0);
    QVERIFY(counted.changed > 0);
    qInfo("%ld moments killed: %d left it as it was, %d as the finished operation does",
          counted.moments, counted.old, counted.changed);
    if (figures) {
        *figures = counted;
    }
    env.reopen();
}

} // namespace corvane::test
