// Saving and opening a route survive the program being killed at any moment: a child process
// runs the operation and is killed with SIGKILL just before or just after each write, sync,
// truncation or deletion of a file that the operation makes, one moment per run. After each kill
// the database must be whole and hold either everything as it was or everything as the finished
// operation leaves it.
#include "route/newroute.h"
#include "route/routestorage.h"
#include "support/databasedump.h"
#include "support/testenv.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// --- A file system layer that kills its own process at the n-th moment around a file change ---

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_killing;
long g_changes = 0;
long g_killAt = 0; // 0: never
bool g_counting = false;

// Each change gives two moments to be killed at: just before it and just after it.
void moment()
{
    if (!g_counting) {
        return;
    }
    ++g_changes;
    if (g_changes == g_killAt) {
        ::kill(::getpid(), SIGKILL);
    }
}

template <typename Change> int change(Change&& work)
{
    moment();
    const int rc = work();
    moment();
    return rc;
}

struct KillingFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<KillingFile*>(f)->real;
}

int fileClose(sqlite3_file* f)
{
    return realOf(f)->pMethods->xClose(realOf(f));
}
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return change([&] { return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset); });
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return change([&] { return realOf(f)->pMethods->xTruncate(realOf(f), size); });
}
int fileSync(sqlite3_file* f, int flags)
{
    return change([&] { return realOf(f)->pMethods->xSync(realOf(f), flags); });
}
int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int fileLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int fileUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int fileSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int fileDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1: no shared memory or memory mapping, which the rollback journal does not need.
const sqlite3_io_methods g_fileMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* k = reinterpret_cast<KillingFile*>(file);
    k->base.pMethods = nullptr;
    k->real = reinterpret_cast<sqlite3_file*>(k + 1);
    const int rc = g_real->xOpen(g_real, name, k->real, flags, outFlags);
    if (k->real->pMethods) {
        k->base.pMethods = &g_fileMethods;
    }
    return rc;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return change([&] { return g_real->xDelete(g_real, name, syncDir); });
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out)
{
    return g_real->xRandomness(g_real, size, out);
}
int vfsSleep(sqlite3_vfs*, int micro)
{
    return g_real->xSleep(g_real, micro);
}
int vfsCurrentTime(sqlite3_vfs*, double* out)
{
    return g_real->xCurrentTime(g_real, out);
}
int vfsLastError(sqlite3_vfs*, int size, char* out)
{
    return g_real->xGetLastError(g_real, size, out);
}

void installKillingFileSystem(long killAt)
{
    g_real = sqlite3_vfs_find(nullptr);
    g_killing = sqlite3_vfs{};
    g_killing.iVersion = 1;
    g_killing.szOsFile = static_cast<int>(sizeof(KillingFile)) + g_real->szOsFile;
    g_killing.mxPathname = g_real->mxPathname;
    g_killing.zName = "killing";
    g_killing.xOpen = vfsOpen;
    g_killing.xDelete = vfsDelete;
    g_killing.xAccess = vfsAccess;
    g_killing.xFullPathname = vfsFullPathname;
    g_killing.xRandomness = vfsRandomness;
    g_killing.xSleep = vfsSleep;
    g_killing.xCurrentTime = vfsCurrentTime;
    g_killing.xGetLastError = vfsLastError;
    sqlite3_vfs_register(&g_killing, 1);
    g_killAt = killAt;
}

// --- Running the operation in a child -------------------------------------------------------

using Operation = std::function<void(NavDatabase&)>;

struct ChildEnd {
    bool killed = false; // by SIGKILL
    int exitCode = -1;   // when it ended on its own
    long changes = -1;   // moments the whole operation passed, when it ended on its own
};

// Runs `op` on the database in a child process killed at its `killAt`-th moment (0: never). The
// parent holds no connection meanwhile, as SQLite asks of a process that forks.
ChildEnd runInChild(const QString& path, const Operation& op, long killAt)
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
        int code = 0;
        try {
            installKillingFileSystem(killAt);
            auto db = NavDatabase::open(path, TestPassword);
            g_counting = true;
            op(*db);
            g_counting = false;
        } catch (...) {
            code = 3;
        }
        const long changes = g_changes;
        (void)!::write(channel[1], &changes, sizeof changes);
        ::_exit(code);
    }
    ::close(channel[1]);
    ChildEnd end;
    long changes = -1;
    if (::read(channel[0], &changes, sizeof changes) == sizeof changes) {
        end.changes = changes;
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

void restore(const QString& pristine, const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    if (!QFile::copy(pristine, path)) {
        qFatal("cannot restore the database");
    }
}

QVariantList leg(int line, const char* checkPoint, int wind)
{
    return {line,
            QStringLiteral("UN1"),
            QStringLiteral("EFES"),
            QString::fromLatin1(checkPoint),
            wind,
            15,
            10,
            12,
            33,
            120,
            17};
}

void setLegs(NavDatabase& db, const QList<QVariantList>& legs)
{
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    for (const QVariantList& values : legs) {
        db.execute(QStringLiteral("INSERT INTO route_editor VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                   values);
    }
}

void setHeader(NavDatabase& db, int qnh, const char* alternate)
{
    db.update(QStringLiteral("route_info"),
              {{QStringLiteral("departure_fir"), QStringLiteral("EFES")},
               {QStringLiteral("departure_AD"), QStringLiteral("EFHK")},
               {QStringLiteral("departure_QNH"), qnh},
               {QStringLiteral("destination_fir"), QStringLiteral("ESAA")},
               {QStringLiteral("destination_AD"), QStringLiteral("ESSA")},
               {QStringLiteral("ALT_name"), QString::fromLatin1(alternate)}},
              QStringLiteral("route_name='editor'"));
}

QString integrity(NavDatabase& db)
{
    return db.query(QStringLiteral("PRAGMA integrity_check")).first().value(0).toString();
}

} // namespace

class tst_RouteCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWhileSavingOverARoute();
    void killedWhileOpeningARoute();

private:
    // Kills `op` at each of its moments in turn; checks every outcome.
    void killEverywhere(TestEnvironment& env, const Operation& op);
};

void tst_RouteCrash::killEverywhere(TestEnvironment& env, const Operation& op)
{
    const QString path = env.databasePath();
    const QString pristine = env.path(QStringLiteral("pristine.mdb"));
    const QStringList before = databaseDump(env.db());
    env.closeDatabase();
    QVERIFY(QFile::copy(path, pristine));

    // One run to its end: how many moments it passes, and what it leaves.
    const ChildEnd whole = runInChild(path, op, 0);
    QCOMPARE(whole.exitCode, 0);
    env.reopen();
    const QStringList after = databaseDump(env.db());
    env.closeDatabase();
    QVERIFY(after != before);
    QVERIFY2(whole.changes >= 20, qPrintable(QString::number(whole.changes)));

    int old = 0;
    int changed = 0;
    for (long n = 1; n <= whole.changes; ++n) {
        restore(pristine, path);
        const ChildEnd end = runInChild(path, op, n);
        QVERIFY2(end.killed, qPrintable(QStringLiteral("not killed at moment %1").arg(n)));
        env.reopen();
        QCOMPARE(integrity(env.db()), QStringLiteral("ok"));
        const QStringList now = databaseDump(env.db());
        env.closeDatabase();
        if (now == before) {
            ++old;
        } else if (now == after) {
            ++changed;
        } else {
            QFAIL(qPrintable(QStringLiteral("half a change after a kill at moment %1").arg(n)));
        }
    }
    // Kills fell on both sides of the moment the change is kept.
    QVERIFY(old > 0);
    QVERIFY(changed > 0);
    env.reopen();
}

void tst_RouteCrash::killedWhileSavingOverARoute()
{
    TestEnvironment env;
    resetEditorRoute(env.db(), env.preferences);
    setHeader(env.db(), 1001, "EFTU");
    setLegs(env.db(), {leg(10, "PEPOX", 100), leg(20, "LAKUT", 110)});
    ScriptedPrompter quiet;
    QVERIFY(SaveRoute(env.db(), quiet, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    // The edited route now differs from the saved one in its header and its legs.
    setHeader(env.db(), 1022, "EFTP");
    setLegs(env.db(), {leg(10, "PEPOX", 200), leg(20, "LAKUT", 210), leg(30, "ADIVO", 220),
                       leg(40, "BABAP", 230)});
    const QStringList editorLegs = tableDump(env.db(), QStringLiteral("route_editor"));

    killEverywhere(env, [](NavDatabase& db) {
        ScriptedPrompter prompter;
        SaveRoute(db, prompter, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
    });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(tableDump(env.db(), QStringLiteral("route_editor")), editorLegs);
}

void tst_RouteCrash::killedWhileOpeningARoute()
{
    TestEnvironment env;
    resetEditorRoute(env.db(), env.preferences);
    setHeader(env.db(), 1001, "EFTU");
    setLegs(env.db(), {leg(10, "PEPOX", 100), leg(20, "LAKUT", 110), leg(30, "ADIVO", 120)});
    ScriptedPrompter quiet;
    QVERIFY(SaveRoute(env.db(), quiet, QStringLiteral("EFHK"), QStringLiteral("ESSA")));
    const QStringList savedLegs = tableDump(env.db(), QStringLiteral("EFHK_ESSA"));
    // The edited route is another one, with legs of its own.
    setHeader(env.db(), 1030, "EFTP");
    setLegs(env.db(), {leg(10, "BABAP", 300)});

    killEverywhere(env, [](NavDatabase& db) { OpenRoute(db, QStringLiteral("EFHK_ESSA")); });
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(tableDump(env.db(), QStringLiteral("EFHK_ESSA")), savedLegs);
}

QTEST_GUILESS_MAIN(tst_RouteCrash)
#include "tst_routecrash.moc"
