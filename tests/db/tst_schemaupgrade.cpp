// SPDX-License-Identifier: GPL-3.0-or-later
// The structure upgrade of databases of the earlier structures ("1.0", "1.1").
#include "base/error.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "db/schemaupgrade.h"
#include "support/testenv.h"

#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Records what the progress window is told; can make the upgrade fail at a given progress value,
// as a program killed at that moment would stop.
class RecordingProgress : public Progress {
public:
    // The title is dropped and the call is logged as "show", which is the word the expected event
    // lists use.
    void open(const QString&) override
    {
        events << QStringLiteral("show");
        visible = true;
    }
    void setText(const QString& text) override { events << QStringLiteral("msg:") + text; }
    // A maximum of 10 is logged as "range:0-10".
    void setRange(int maximum) override { events << QStringLiteral("range:0-%1").arg(maximum); }
    // The value is logged before the throw, so the failing step is still the last event of its
    // kind. The Error leaves through the upgrade code that reported the progress.
    void setValue(int value) override
    {
        events << QStringLiteral("value:%1").arg(value);
        if (value == failAt) {
            throw Error(ErrorNumber::FileError, QStringLiteral("interrupted"));
        }
    }
    bool processEvents() override { return false; }
    void close() override
    {
        events << QStringLiteral("close");
        visible = false;
    }

    QStringList events;
    // True between open() and close(), so a test can tell after an exception whether a window was
    // left standing.
    bool visible = false;
    // -1 matches none of the reported steps, which start at 1, so by default nothing fails.
    int failAt = -1;
};

// A database of an earlier structure with two routes, the editor and a saved one.
std::unique_ptr<TestEnvironment> firstStructure(const char* structure = "1.0")
{
    auto env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Empty);
    auto db = NavDatabase::create(env->databasePath(), TestPassword);
    Schema::create(*db, QString::fromLatin1(structure));
    for (const char* name : {"editor", "EFHK_EFTP"}) {
        // Only the name and departure are given; the other columns keep their defaults until the
        // upgrade adds its own.
        db->insert(QStringLiteral("route_info"),
                   {{QStringLiteral("route_name"), QString::fromLatin1(name)},
                    {QStringLiteral("departure_AD"), QStringLiteral("EFHK")}});
    }
    // The creating connection is closed before the environment opens the file, so the tests work
    // on a finished database with a single connection.
    db.reset();
    env->reopen();
    return env;
}

// Names come in table order. The tests mostly use the count to see how far an upgrade got: 35 is
// untouched "1.0" and 41 is complete.
QStringList routeInfoColumns(NavDatabase& db)
{
    QStringList names;
    for (const ColumnInfo& c : db.columns(QStringLiteral("route_info"))) {
        names << c.name;
    }
    return names;
}

// Both tables must exist; with only one of them the count is 1 and the result is false.
bool hasAircraftTables(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                                   "('acenvelope','acflightplan')"))
               .size() == 2;
}

QString version(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT * FROM Parameters"))
        .first()
        .text(QStringLiteral("Version"));
}

} // namespace

// The whole upgrade runs inside the single SchemaUpgrade expression, whose result is not kept. The
// tests judge it by the recorded events, the route_info columns, the aircraft tables and the
// stored version. Failing runs are followed by a look at the database to show that no partial
// change stayed.
class tst_SchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currentVersionDoesNothing();
    void firstStructureIsUpgraded();
    void existingColumnFailsTheStart();
    void interruptedUpgradeIsDoneAgain();
    void killedUpgradeIsDoneAgain();
    void secondStructureGetsAircraftTables();
    void laterStructureIsRefused();
};

// A database that is already current must not even open the progress window, so the event list
// stays empty.
void tst_SchemaUpgrade::currentVersionDoesNothing()
{
    TestEnvironment env;
    RecordingProgress progress;
    const QStringList before = routeInfoColumns(env.db());
    SchemaUpgrade(env.db(), progress);
    QVERIFY(progress.events.isEmpty());
    QCOMPARE(routeInfoColumns(env.db()), before);
}

void tst_SchemaUpgrade::firstStructureIsUpgraded()
{
    auto env = firstStructure();
    RecordingProgress progress;
    SchemaUpgrade(env->db(), progress);

    // The complete list is compared, so added, dropped or reordered progress calls fail here. Of
    // the ten steps, eight belong to the route tables and two to the aircraft tables. A start from
    // "1.1" needs just those last two.
    QCOMPARE(progress.events,
             (QStringList{"show", "msg:Checking for saved routes", "range:0-10",
                          "msg:Updating route tables", "value:1", "value:2", "value:3", "value:4",
                          "value:5", "value:6", "value:7", "value:8",
                          "msg:Updating aircraft tables", "value:9", "value:10", "close"}));
    QCOMPARE(version(env->db()), Schema::CurrentVersion);
    QVERIFY(hasAircraftTables(env->db()));
    const QList<ColumnInfo> columns = env->db().columns(QStringLiteral("route_info"));
    // 35 old columns and six new ones. The check also guards the indexing below, because a failure
    // leaves the function.
    QCOMPARE(columns.size(), 41);
    const QStringList added{"ALT2_fir TEXT(50)",  "ALT2_name TEXT(50)", "ALT2_fl SMALLINT",
                            "ALT2_dist SMALLINT", "ALT2_wd SMALLINT",   "ALT2_ws SMALLINT"};
    for (int i = 0; i < 6; ++i) {
        // New columns must follow the old ones in this order: i = 0 reads columns[35], ALT2_fir,
        // and i = 5 reads columns[40], ALT2_ws, the last one.
        QCOMPARE(columns[35 + i].name + QLatin1Char(' ') + columns[35 + i].declaredType, added[i]);
    }
    const RowSet rows = env->db().query(QStringLiteral("SELECT * FROM route_info"));
    // Both routes made by firstStructure must survive, and each must have its new columns filled,
    // not left null.
    QCOMPARE(rows.size(), 2);
    for (const Row& r : rows) {
        QCOMPARE(r.text(QStringLiteral("ALT2_fir")), QStringLiteral("None"));
        QCOMPARE(r.text(QStringLiteral("ALT2_name")), QStringLiteral("None"));
        for (const char* c : {"ALT2_fl", "ALT2_dist", "ALT2_wd", "ALT2_ws"}) {
            QCOMPARE(r.value(QString::fromLatin1(c)), QVariant(0LL));
        }
    }
    // Done once: the next start finds the current version.
    RecordingProgress again;
    SchemaUpgrade(env->db(), again);
    QVERIFY(again.events.isEmpty());
}

// A "1.0" database that already has one of the new columns contradicts its own version. The
// upgrade has to stop with an Error and keep the old version, not skip the column.
void tst_SchemaUpgrade::existingColumnFailsTheStart()
{
    auto env = firstStructure();
    // ALT2_fir is the first of the six new columns, and SQLite refuses to add a column whose name
    // is already there.
    env->db().execute(QStringLiteral("ALTER TABLE route_info ADD COLUMN ALT2_fir TEXT(50)"));
    RecordingProgress progress;
    QVERIFY_THROWS_EXCEPTION(Error, SchemaUpgrade(env->db(), progress));
    // The error must not leave a progress window on the screen.
    QVERIFY(!progress.visible);
    QCOMPARE(version(env->db()), QStringLiteral("1.0"));
    // 35 columns plus the one added by hand, so the upgrade itself left none behind.
    QCOMPARE(routeInfoColumns(env->db()).size(), 36);
}

void tst_SchemaUpgrade::interruptedUpgradeIsDoneAgain()
{
    auto env = firstStructure();
    RecordingProgress killed;
    killed.failAt = 5; // after three of the six columns
    QVERIFY_THROWS_EXCEPTION(Error, SchemaUpgrade(env->db(), killed));
    // Opening the file again makes the checks read what was stored, not what the failed connection
    // still held.
    env->reopen();
    // 35 and not 38: the three columns added before the failure are undone together. If any had
    // stayed, the next run would fail as in existingColumnFailsTheStart.
    QCOMPARE(routeInfoColumns(env->db()).size(), 35);
    QCOMPARE(version(env->db()), QStringLiteral("1.0"));

    RecordingProgress next;
    SchemaUpgrade(env->db(), next);
    QCOMPARE(routeInfoColumns(env->db()).size(), 41);
    QCOMPARE(version(env->db()), Schema::CurrentVersion);
    QVERIFY(hasAircraftTables(env->db()));
}

// Unlike the interrupted case, no exception unwinds here and no rollback code runs in the dying
// process. Restoring the old structure is left to the next opening of the file.
void tst_SchemaUpgrade::killedUpgradeIsDoneAgain()
{
    auto env = firstStructure();
    const QString path = env->databasePath();
    // The connection is closed before fork() because an open SQLite connection must not be carried
    // into a child process. The child opens its own.
    env->closeDatabase();
    // A separate process runs the upgrade and is killed after three of the six columns, leaving
    // a half-written database file behind.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        auto db = NavDatabase::open(path, TestPassword);
        // Replaces the logging setValue, so the process ends at step 5. SIGKILL cannot be caught,
        // hence no destructor or handler runs.
        struct Killer : RecordingProgress {
            void setValue(int value) override
            {
                if (value == 5) {
                    raise(SIGKILL);
                }
            }
        } progress;
        SchemaUpgrade(*db, progress);
        // Reached only if step 5 never came. _exit skips destructors and exit handlers, so the
        // child neither tidies up the parent's environment nor goes on running tests. Its normal
        // exit then fails the signal check below.
        _exit(0);
    }
    int status = 0;
    // The parent must wait for the child to end before it opens the same file again.
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    env->reopen();
    QCOMPARE(routeInfoColumns(env->db()).size(), 35);
    RecordingProgress next;
    SchemaUpgrade(env->db(), next);
    QCOMPARE(routeInfoColumns(env->db()).size(), 41);
    QCOMPARE(version(env->db()), Schema::CurrentVersion);
    QVERIFY(hasAircraftTables(env->db()));
}

// Structure "1.1" already has all 41 route columns and lacks only the aircraft tables. A failed
// run comes first, then a complete one on the same database.
void tst_SchemaUpgrade::secondStructureGetsAircraftTables()
{
    auto env = firstStructure("1.1");
    QVERIFY(!hasAircraftTables(env->db()));
    RecordingProgress failing;
    failing.failAt = 1; // the tables are made, the version not yet recorded
    QVERIFY_THROWS_EXCEPTION(Error, SchemaUpgrade(env->db(), failing));
    env->reopen();
    // The tables existed when the failure came, so their creation must be undone along with the
    // rest. Otherwise the version would say "1.1" with the tables of a later structure present.
    QVERIFY(!hasAircraftTables(env->db()));
    QCOMPARE(version(env->db()), QStringLiteral("1.1"));

    RecordingProgress progress;
    SchemaUpgrade(env->db(), progress);
    // The route check is still announced, but no route step follows, so the range is two instead
    // of ten.
    QCOMPARE(progress.events,
             (QStringList{"show", "msg:Checking for saved routes", "range:0-2",
                          "msg:Updating aircraft tables", "value:1", "value:2", "close"}));
    QCOMPARE(version(env->db()), Schema::CurrentVersion);
    QCOMPARE(routeInfoColumns(env->db()).size(), 41);
    QVERIFY(hasAircraftTables(env->db()));
    QStringList envelope;
    for (const ColumnInfo& c : env->db().columns(QStringLiteral("acenvelope"))) {
        envelope << c.name + QLatin1Char(' ') + c.declaredType;
    }
    QCOMPARE(envelope, (QStringList{"registration TEXT", "seq INTEGER", "cg REAL", "weight REAL"}));
    QCOMPARE(env->db().columns(QStringLiteral("acflightplan")).size(), 12);
    // The envelope's key is the registration and the vertex number.
    env->db().execute(QStringLiteral("INSERT INTO acenvelope VALUES ('XXABC', 0, 2.1, 900)"));
    // Same registration and vertex number, but different cg and weight. The refusal therefore
    // comes from the two key columns and not from an identical row.
    QVERIFY_THROWS_EXCEPTION(Error, env->db().execute(QStringLiteral(
                                        "INSERT INTO acenvelope VALUES ('XXABC', 0, 2, 1)")));
}

// Only the recorded version is raised; the tables stay current. The version alone must be enough
// for a refusal.
void tst_SchemaUpgrade::laterStructureIsRefused()
{
    TestEnvironment env;
    env.db().execute(QStringLiteral("UPDATE Parameters SET Version='1.3'"));
    RecordingProgress progress;
    // Caught by hand because the message is examined too: it has to name the version that was
    // found.
    try {
        SchemaUpgrade(env.db(), progress);
        QFAIL("a later structure was upgraded");
    } catch (const Error& e) {
        QVERIFY2(e.description().contains(QStringLiteral("1.3")), qPrintable(e.description()));
    }
    // The refusal comes before the window opens, and the stored version is left as it was.
    QVERIFY(progress.events.isEmpty());
    QCOMPARE(version(env.db()), QStringLiteral("1.3"));
}

QTEST_GUILESS_MAIN(tst_SchemaUpgrade)
#include "tst_schemaupgrade.moc"
