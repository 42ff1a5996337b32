// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan fpl run as a script would run it, on the delivered sample database.
#include "support/planrun.h"
#include "support/testenv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Runs corvane-plan fpl on the delivered sample database and compares the flight plan message, or
// the reason for refusing it, with the exact text expected. Before each test and data row init()
// builds a new database, adds the stored items of aircraft XXABC and closes it. plan() then runs
// the tool and returns its raw bytes, while dump() reads the route tables so a test can compare
// them before and after. Badly formed arguments exit with 2, and a route or value that cannot be
// filed exits with 3.
class TestFplCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sampleRouteMessage();
    void refusals_data();
    void refusals();

private:
    PlanRun plan(const QStringList& arguments);
    QByteArray dump();

    QTemporaryDir m_home; // the tool's own settings, never the user's
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

// A complete, valid set of arguments to which tests add one option, so a refusal can be put down
// to that option. Time and date are fixed, which keeps the expected message the same on any day.
const QStringList SampleFlight{"--route", "EFHK_EFTP", "--eobt", "1200", "--dof", "2026-12-15"};

} // namespace

PlanRun TestFplCommand::plan(const QStringList& arguments)
{
    // The tool runs under a German locale while the expected texts are English with plain numbers,
    // so output that followed the locale would fail the comparison.
    return runPlan(m_home.path(),
                   QStringList{QStringLiteral("--dir"), m_env->dir(),
                               QStringLiteral("--password-stdin"), QStringLiteral("fpl")} +
                       arguments,
                   TestPassword.toUtf8() + '\n', {{QStringLiteral("LC_ALL"), "de_DE.UTF-8"}},
                   m_env->dir());
}

// Every row of the route tables, for comparing before and after.
QByteArray TestFplCommand::dump()
{
    m_env->reopen();
    QByteArray text;
    // A saved route has a table under its own name, EFHK_EFTP, read here along with the editor's
    // table.
    for (const char* table : {"route_info", "route_editor", "EFHK_EFTP"}) {
        for (const Row& r :
             m_env->db().query(QStringLiteral("SELECT * FROM \"%1\"").arg(QLatin1String(table)))) {
            for (const QVariant& v : r.values()) {
                // The '|' after each value and the '\n' after each row keep the borders visible,
                // so a value moved to another column changes the dump.
                text += v.toString().toUtf8() + '|';
            }
            text += '\n';
        }
    }
    m_env->closeDatabase();
    return text;
}

// The sample aircraft with PBN/B2D2S1 and its colours stored.
void TestFplCommand::init()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    // These values return in the message as PBN/B2D2S1 and A/WHITE RED, though no option on the
    // command line gives them.
    m_env->db().insert(QStringLiteral("acflightplan"),
                       {{QStringLiteral("registration"), QStringLiteral("XXABC")},
                        {QStringLiteral("pbn"), QStringLiteral("B2D2S1")},
                        {QStringLiteral("colour"), QStringLiteral("WHITE RED")}});
    m_env->closeDatabase();
}

void TestFplCommand::sampleRouteMessage()
{
    // dump() closes the database again, so it can stand directly before a run of the tool.
    const QByteArray before = dump();
    const PlanRun r = plan(SampleFlight + QStringList{"--pob", "2"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The arguments can be followed into the text: --eobt 1200 gives EFHK1200, --dof 2026-12-15
    // gives DOF/261215 and --pob 2 is padded to P/002. Rules and type were not given and come out
    // as IG.
    QCOMPARE(r.out, QByteArray("(FPL-XXABC-IG\n"
                               "-P28A/L-SDFGRY/S\n"
                               "-EFHK1200\n"
                               "-N0118A050 HYV1A HYV DCT FOR FOR1P\n"
                               "-EFTP0045 EFTU\n"
                               "-PBN/B2D2S1 DOF/261215\n"
                               "-E/0201 P/002 A/WHITE RED)\n"));
    QCOMPARE(dump(), before); // the saved route is filed, never changed

    const PlanRun vfr =
        plan(SampleFlight + QStringList{"--rules", "V", "--type", "N", "--remarks", "photo"});
    QVERIFY2(vfr.exitCode == 0, vfr.err.constData());
    QVERIFY(vfr.out.startsWith("(FPL-XXABC-VN\n"));
    // Without --pob the persons on board become TBN, and the remark photo is put in upper case
    // after DOF.
    QVERIFY(vfr.out.contains("\n-PBN/B2D2S1 DOF/261215 RMK/PHOTO\n-E/0201 P/TBN A/WHITE RED)\n"));
}

void TestFplCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    // No route is named either, yet only the missing --eobt is reported: arguments are checked
    // before the route is looked at.
    QTest::newRow("no EOBT") << QStringList{"--dof", "2026-12-15"} << 2
                             << QByteArray("corvane-plan fpl: --eobt HHMM is required\n");
    QTest::newRow("date in another form")
        << QStringList{"--eobt", "1200", "--dof", "15.12.2026"} << 2
        << QByteArray("corvane-plan fpl: --dof takes YYYY-MM-DD, not '15.12.2026'\n");
    QTest::newRow("persons not a number")
        << SampleFlight + QStringList{"--pob", "two"} << 2
        << QByteArray("corvane-plan fpl: --pob takes a whole number, not 'two'\n");
    QTest::newRow("unknown option") << SampleFlight + QStringList{"--pbn", "B2"} << 2
                                    << QByteArray("corvane-plan fpl: unknown argument '--pbn'\n");
    QTest::newRow("no such route")
        << QStringList{"--route", "NONE", "--eobt", "1200", "--dof", "2026-12-15"} << 3
        << QByteArray("corvane-plan fpl: There is no saved route named NONE\n");
    // The installation leaves the edited route empty.
    QTest::newRow("edited route not ready")
        << QStringList{"--eobt", "1200", "--dof", "2026-12-15"} << 3
        << QByteArray("corvane-plan fpl: All required preliminary information has not been "
                      "entered yet: no departure aerodrome is chosen\n");
    // The arguments are well formed, so the exit code is 3 and not 2. Both faults are reported in
    // one run, in item order: type Q is not in the list, and 2460 lies beyond 2359.
    QTest::newRow("every faulty item") << QStringList{"--route", "EFHK_EFTP",  "--eobt", "2460",
                                                      "--dof",   "2026-12-15", "--type", "Q"}
                                       << 3
                                       << QByteArray("corvane-plan fpl: Item 8: the type of flight "
                                                     "must be G, S, N, M or X, not 'Q'\n"
                                                     "corvane-plan fpl: Item 13: the EOBT must be "
                                                     "HHMM in UTC, 0000 to 2359, not '2460'\n");
}

void TestFplCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const PlanRun r = plan(arguments);
    QCOMPARE(r.exitCode, exitCode);
    // The whole of standard error is compared, so an extra line, even one from a library, fails
    // the row.
    QCOMPARE(r.err, err);
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestFplCommand)
#include "tst_fplcommand.moc"
