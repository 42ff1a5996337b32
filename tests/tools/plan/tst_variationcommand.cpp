// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan variation, run as a pilot or a script would run it.
#include "support/planrun.h"
#include "support/testenv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

class TestVariationCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pointWithoutDatabase_data();
    void pointWithoutDatabase();
    void checkListsTheWaypoints();
    void refusals_data();
    void refusals();

private:
    PlanRun plan(const QString& dir, const QStringList& arguments,
                 const QByteArray& input = QByteArray());

    QTemporaryDir m_home; // the tool's own settings, never the user's
    QTemporaryDir m_empty;
};

PlanRun TestVariationCommand::plan(const QString& dir, const QStringList& arguments,
                                   const QByteArray& input)
{
    return runPlan(m_home.path(), QStringList{QStringLiteral("--dir"), dir} + arguments, input,
                   {{QStringLiteral("XDG_RUNTIME_DIR"), m_home.path()}});
}

void TestVariationCommand::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_empty.isValid());
}

// A folder without a database and no password: the point needs neither.
void TestVariationCommand::pointWithoutDatabase_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("N80 E000 on the model's first day")
        << QStringList{"variation", "--date", "2025-01-01", "80", "0"} << QByteArray("1.28\n");
    QTest::newRow("S80 W120, -- before negative numbers")
        << QStringList{"variation", "--date", "2027-07-02", "--", "-80", "-120"}
        << QByteArray("68.49\n");
    QTest::newRow("negative numbers without --")
        << QStringList{"variation", "--date", "2025-01-01", "-80", "-120"} << QByteArray("68.78\n");
    QTest::newRow("West negative, the date after the position")
        << QStringList{"variation", "0", "120", "--date", "2025-01-01"} << QByteArray("-0.16\n");
}

void TestVariationCommand::pointWithoutDatabase()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    const PlanRun r = plan(m_empty.path(), arguments);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, out);
    QCOMPARE(r.exitCode, 0);
}

// A variation typed wrong by 5 degrees is listed; one within a degree is not; nothing changes.
void TestVariationCommand::checkListsTheWaypoints()
{
    TestEnvironment env;
    Record efhk = waypointRecord("EFIN", "EFHK", "AD", 6019.03, 2457.8);
    Record efes = waypointRecord("EFIN", "EFES", "AD", 6019.03, 2457.8);
    Record west = waypointRecord("ENOB", "WEST", "Rep", 8000, 0);
    for (auto* r : {&efhk, &efes, &west}) {
        for (auto& [column, value] : *r) {
            if (column == u"Var") {
                value = r == &efhk ? 5 : r == &efes ? 10 : -1;
            }
        }
        env.db().insert("wpdata", *r);
    }
    env.closeDatabase();
    const QByteArray password = TestPassword.toUtf8() + '\n';

    PlanRun r = plan(
        env.dir(), {"--password-stdin", "variation", "--check", "--date", "2025-01-01"}, password);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.out, QByteArray("FIR   Ident            Stored   Model\n"
                               "EFIN  EFHK                  5   10.26\n"
                               "ENOB  WEST                 -1    1.28\n"
                               "2 of 3 waypoints differ from the magnetic model WMM-2025 on "
                               "2025-01-01 by 2 degrees or more.\n"));
    QCOMPARE(r.exitCode, 0);

    r = plan(env.dir(),
             {"--password-stdin", "variation", "--check", "--fir", "enob", "--date", "2025-01-01"},
             password);
    QCOMPARE(r.out, QByteArray("FIR   Ident            Stored   Model\n"
                               "ENOB  WEST                 -1    1.28\n"
                               "1 of 1 waypoints differ from the magnetic model WMM-2025 on "
                               "2025-01-01 by 2 degrees or more.\n"));

    r = plan(env.dir(), {"--password-stdin", "variation", "--check", "--fir", "EDGG"}, password);
    QCOMPARE(r.out.right(22), QByteArray("by 2 degrees or more.\n"));
    QVERIFY(r.out.startsWith("0 of 0 waypoints differ"));

    env.reopen();
    QCOMPARE(env.db().query("SELECT Var FROM wpdata WHERE icao_name='EFHK'").first().value(0),
             QVariant(5.0));
}

void TestVariationCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");

    const QByteArray name = "corvane-plan variation: ";
    QTest::newRow("no position") << QStringList{"variation"} << 2
                                 << name + "give the latitude and longitude in decimal degrees, "
                                           "negative for South and West (-- before a negative "
                                           "one)\n";
    QTest::newRow("latitude beyond 90")
        << QStringList{"variation", "90.5", "0"} << 2
        << name + "the latitude must be decimal degrees from -90 to 90, not '90.5'\n";
    QTest::newRow("longitude beyond 180")
        << QStringList{"variation", "10", "-181"} << 2
        << name + "the longitude must be decimal degrees from -180 to 180, not '-181'\n";
    QTest::newRow("degrees and minutes are not decimal degrees")
        << QStringList{"variation", "N60 19", "24.9"} << 2
        << name + "the latitude must be decimal degrees from -90 to 90, not 'N60 19'\n";
    QTest::newRow("a date of another form")
        << QStringList{"variation", "--date", "18.12.2026", "60", "25"} << 2
        << name + "--date needs a date as YYYY-MM-DD, not '18.12.2026'\n";
    QTest::newRow("no such day") << QStringList{"variation", "--date", "2026-02-29", "60", "25"}
                                 << 2
                                 << name + "--date needs a date as YYYY-MM-DD, not '2026-02-29'\n";
    QTest::newRow("--fir without --check") << QStringList{"variation", "--fir", "EFIN", "60", "25"}
                                           << 2 << name + "--fir goes with --check\n";
    QTest::newRow("unknown option") << QStringList{"variation", "--json", "60", "25"} << 2
                                    << name + "unknown option '--json'\n";
    QTest::newRow("after the model")
        << QStringList{"variation", "--date", "2030-01-01", "60", "25"} << 3
        << name + "No magnetic variation for 2030-01-01: the magnetic model WMM-2025 holds from "
                  "2025-01-01 to 2029-12-31; a later date needs the next model\n";
    QTest::newRow("before the model")
        << QStringList{"variation", "--check", "--date", "2024-12-31"} << 3
        << name + "No magnetic variation for 2024-12-31: the magnetic model WMM-2025 holds from "
                  "2025-01-01 to 2029-12-31\n";
    QTest::newRow("the South Pole")
        << QStringList{"variation", "--date", "2026-01-01", "--", "-90", "0"} << 3
        << name + "No magnetic variation at the South Pole: north is no single direction there\n";
}

// The date is checked before the database is opened; no position needs one.
void TestVariationCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const PlanRun r = plan(m_empty.path(), arguments);
    QCOMPARE(r.err, err);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.exitCode, exitCode);
}

QTEST_GUILESS_MAIN(TestVariationCommand)
#include "tst_variationcommand.moc"
