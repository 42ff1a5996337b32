// SPDX-License-Identifier: GPL-3.0-or-later
// The route commands survive the program being killed at any moment: a child process runs the
// command and is killed just before or just after each write, sync, truncation or deletion of a
// file that it makes, one moment per run. After each kill the database must be whole and hold
// either everything as it was or everything as the finished command leaves it.
#include "base/preferences.h"
#include "route/newroute.h"
#include "route/routestorage.h"
#include "support/databasedump.h"
#include "support/killingfilesystem.h"
#include "support/testenv.h"

#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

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

struct CrashCase {
    const char* name;
    std::function<void(TestEnvironment&)> prepare;
    CrashOperation op;
};

// A saved route EFHK_ESSA, and an edited route that differs from it in its header and legs.
void savedAndEdited(TestEnvironment& env)
{
    resetEditorRoute(env.db(), env.preferences);
    setHeader(env.db(), 1001, "EFTU");
    setLegs(env.db(), {leg(10, "PEPOX", 100), leg(20, "LAKUT", 110), leg(30, "ADIVO", 120)});
    ScriptedPrompter quiet;
    if (!saveRoute(env.db(), quiet, QStringLiteral("EFHK"), QStringLiteral("ESSA"))) {
        qFatal("the route could not be saved");
    }
    setHeader(env.db(), 1022, "EFTP");
    setLegs(env.db(), {leg(10, "PEPOX", 200), leg(20, "LAKUT", 210), leg(30, "ADIVO", 220),
                       leg(40, "BABAP", 230)});
}

// The edited route saved under a name of its own, then made another one by a new destination.
void editedToANewName(TestEnvironment& env)
{
    savedAndEdited(env);
    env.db().update(QStringLiteral("route_info"),
                    {{QStringLiteral("destination_AD"), QStringLiteral("ESGG")}},
                    QStringLiteral("route_name='editor'"));
}

const std::vector<CrashCase>& crashCases()
{
    static const std::vector<CrashCase> cases{
        {"save over a saved route", savedAndEdited,
         [](NavDatabase& db) {
             ScriptedPrompter prompter;
             saveRoute(db, prompter, QStringLiteral("EFHK"), QStringLiteral("ESSA"));
         }},
        {"save under a new name", editedToANewName,
         [](NavDatabase& db) {
             ScriptedPrompter prompter;
             saveRoute(db, prompter, QStringLiteral("EFHK"), QStringLiteral("ESGG"));
         }},
        {"open a saved route", savedAndEdited,
         [](NavDatabase& db) { openRoute(db, QStringLiteral("EFHK_ESSA")); }},
        {"new route", savedAndEdited,
         [](NavDatabase& db) {
             ScriptedPrompter prompter; // answers Yes to "Are you sure"
             newRoute(db, prompter, Preferences());
         }},
        {"delete a saved route", savedAndEdited,
         [](NavDatabase& db) {
             ScriptedPrompter prompter;
             deleteRoute(db, prompter, QStringLiteral("EFHK_ESSA"));
         }},
    };
    return cases;
}

} // namespace

class tst_RouteCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtEveryMoment_data();
    void killedAtEveryMoment();
};

void tst_RouteCrash::killedAtEveryMoment_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(crashCases().size()); ++i) {
        QTest::newRow(crashCases()[static_cast<size_t>(i)].name) << i;
    }
}

void tst_RouteCrash::killedAtEveryMoment()
{
    QFETCH(int, index);
    const CrashCase& c = crashCases()[static_cast<size_t>(index)];
    TestEnvironment env;
    c.prepare(env);
    killAtEveryMoment(env, c.op, [](NavDatabase& db) { return databaseDump(db); });
}

QTEST_GUILESS_MAIN(tst_RouteCrash)
#include "tst_routecrash.moc"
