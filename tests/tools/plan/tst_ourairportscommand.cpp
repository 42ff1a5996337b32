// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan import-ourairports run as a script would run it.
#include "support/planrun.h"
#include "support/testenv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Runs the tool's import-ourairports command as a separate process on small CSV files and checks
// its report, its errors and the stored waypoints. init() prepares a new database that already
// holds the navaid HEL, so that keeping and replacing can be told apart. The stored... helpers
// reopen the database before they read, which lets them see what the tool's process has written.
// The reports are compared as whole texts, so a change in the CSV files must be carried over to
// the expected counts.
class TestOurAirportsCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keepAllThenReplaceAll();
    void refusals_data();
    void refusals();

private:
    using Run = PlanRun;
    Run plan(const QStringList& arguments);
    QString storedName(const QString& ident);
    QVariant storedTransitionAltitude(const QString& ident);

    QTemporaryDir m_home; // the tool's own settings, never the user's
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

// Gives the path of one of the CSV files. plan() sets no working folder for the tool, so the names
// are given with their folder.
QString fixture(const char* name)
{
    return QStringLiteral(CORVANE_TEST_DATA "/ourairports/") + QLatin1String(name);
}

// What both runs skip and note; the four counts come before it. The kept HEL is not among the
// navaids whose file gives the variation.
QByteArray tail(int fromFile, int transitionAltitude)
{
    // The five reasons below add up to the 5 skipped. The variation lines account for every
    // waypoint written: 6 aerodromes, 4 navaids by the model and fromFile navaids by their file.
    // That is 12 with fromFile 2 and 13 with fromFile 3, the same as the counts of added and
    // replaced ones.
    return "Skipped: 5\n"
           "    aerodromes of type balloonport: 1\n"
           "    closed aerodromes: 1\n"
           "    heliports (not chosen): 1\n"
           "    identifier met twice in the files (the first one is taken): 1\n"
           "    seaplane bases (not chosen): 1\n"
           "Names shortened to fit: 1\n"
           "Aerodromes without an elevation in the file (left empty): 1\n"
           "Variation from the navaids file: " +
           QByteArray::number(fromFile) +
           " navaids\n"
           "Variation from the magnetic model WMM-2025 on 2026-06-01: 6 aerodromes, 4 navaids "
           "whose file gives none\n"
           "Transition altitude " +
           QByteArray::number(transitionAltitude) +
           " ft given to 6 aerodromes (the files hold none): check it for the aerodromes you fly "
           "from and to.\n";
}

} // namespace

TestOurAirportsCommand::Run TestOurAirportsCommand::plan(const QStringList& arguments)
{
    return runPlan(m_home.path(),
                   QStringList{QStringLiteral("--dir"), m_env->dir(),
                               QStringLiteral("--password-stdin"),
                               QStringLiteral("import-ourairports")} +
                       arguments,
                   TestPassword.toUtf8() + '\n',
                   // no warning of its own on stderr
                   {{QStringLiteral("XDG_RUNTIME_DIR"), m_home.path()}});
}

// Needs a stored waypoint of that name in EFES, because first() is taken without a check. The
// value is null where the waypoint has no transition altitude.
QVariant TestOurAirportsCommand::storedTransitionAltitude(const QString& ident)
{
    m_env->reopen();
    return m_env->db()
        .query(QStringLiteral("SELECT tran_alt FROM wpdata WHERE wp_fir='EFES' AND icao_name=?"),
               {ident})
        .first()
        .value(0);
}

QString TestOurAirportsCommand::storedName(const QString& ident)
{
    m_env->reopen();
    const RowSet rows = m_env->db().query(
        QStringLiteral("SELECT wp_name FROM wpdata WHERE wp_fir='EFES' AND icao_name=?"), {ident});
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().text(QStringLiteral("wp_name"));
}

void TestOurAirportsCommand::init()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>();
    // HEL is also in the navaids file. With --keep-all it has to stay as it is here, with
    // --replace-all it takes the file's name and values.
    Record hel = waypointRecord(QStringLiteral("EFES"), QStringLiteral("HEL"));
    m_env->db().insert(QStringLiteral("wpdata"), hel);
}

void TestOurAirportsCommand::keepAllThenReplaceAll()
{
    const QStringList files{fixture("navaids.csv"), fixture("airports.csv")};
    // Country and FIR are given in small letters here and in capitals in the second run. Both must
    // lead to waypoints under EFES, the only FIR the helpers search.
    Run r = plan(files + QStringList{"--country", "fi", "--fir", "efes", "--keep-all", "--date",
                                     "2026-06-01"});
    // Compared before the exit code, so that a failed run shows the tool's message first.
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.exitCode, 0);
    // The transition altitude is the preference's when none is given.
    QCOMPARE(r.out, "Added: 12\nReplaced: 0\nKept: 1\n" + tail(2, 5000));
    QCOMPARE(storedTransitionAltitude(QStringLiteral("EFHK")), QVariant(5000.0));
    QCOMPARE(storedName(QStringLiteral("HEL")), QStringLiteral("HEL name"));
    QCOMPARE(storedName(QStringLiteral("EFHK")), QStringLiteral("Helsinki Vantaa Airport"));

    // Runs on the database the first run has filled, so all 13 waypoints are already there and
    // none is added. The options now stand before the files, which must make no difference.
    r = plan(QStringList{"--replace-all", "--fir", "EFES", "--date", "2026-06-01", "--country",
                         "FI", "--transition-altitude", "6500"} +
             files);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, "Added: 0\nReplaced: 13\nKept: 0\n" + tail(3, 6500));
    QCOMPARE(storedTransitionAltitude(QStringLiteral("EFHK")), QVariant(6500.0));
    // The altitude of 6500 is for aerodromes only. HEL was replaced in this run, too, and must
    // still have none.
    QVERIFY(storedTransitionAltitude(QStringLiteral("HEL")).isNull()); // a navaid has none
    QCOMPARE(storedName(QStringLiteral("HEL")), QStringLiteral("Helsinki"));
}

// Each row gives the arguments, the exit code and the complete text on stderr. Code 2 is for
// arguments that are missing, contradictory or of the wrong form, 3 for those that are well formed
// but cannot be served.
void TestOurAirportsCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    const QString airports = fixture("airports.csv");
    // The choice has to be made on the command line, as a script has nobody to answer a question.
    QTest::newRow("neither keep nor replace")
        << QStringList{airports, "--country", "FI", "--fir", "EFES"} << 2
        << QByteArray("corvane-plan import-ourairports: --keep-all or --replace-all is needed: "
                      "nothing is asked here\n");
    QTest::newRow("both") << QStringList{airports, "--country",  "FI",           "--fir",
                                         "EFES",   "--keep-all", "--replace-all"}
                          << 2
                          << QByteArray("corvane-plan import-ourairports: give either "
                                        "--keep-all or --replace-all\n");
    QTest::newRow("no country") << QStringList{airports, "--fir", "EFES", "--keep-all"} << 2
                                << QByteArray("corvane-plan import-ourairports: --country CC is "
                                              "needed\n");
    QTest::newRow("no file") << QStringList{"--country", "FI", "--fir", "EFES", "--keep-all"} << 2
                             << QByteArray("corvane-plan import-ourairports: give airports.csv, "
                                           "navaids.csv or both\n");
    // A date in another form is an error of the arguments and ends with 2, unlike the next row's
    // date, which can be read.
    QTest::newRow("a date of another form")
        << QStringList{airports, "--country",  "FI",     "--fir",
                       "EFES",   "--keep-all", "--date", "1.6.2026"}
        << 2 << QByteArray("corvane-plan import-ourairports: --date needs a date as YYYY-MM-DD\n");
    // One day after the model's last, 2029-12-31. The date itself is in order, so the refusal
    // comes with 3.
    QTest::newRow("a date after the model")
        << QStringList{airports, "--country",  "FI",     "--fir",
                       "EFES",   "--keep-all", "--date", "2030-01-01"}
        << 3
        << QByteArray("corvane-plan import-ourairports: No magnetic variation for 2030-01-01: "
                      "the magnetic model WMM-2025 holds from 2025-01-01 to 2029-12-31; a later "
                      "date needs the next model\n");
    // 999 and 18001 lie one foot outside the range at either end, 5000.5 is not whole and FL60 is
    // not a number. All four get the same message.
    for (const char* feet : {"999", "18001", "5000.5", "FL60"}) {
        QTest::newRow(feet) << QStringList{airports,
                                           "--country",
                                           "FI",
                                           "--fir",
                                           "EFES",
                                           "--keep-all",
                                           "--transition-altitude",
                                           QString::fromLatin1(feet)}
                            << 2
                            << QByteArray("corvane-plan import-ourairports: --transition-altitude "
                                          "needs a whole number of feet from 1000 to 18000\n");
    }
    // Both missing columns are named in one message, and the file is given by its name without the
    // folder.
    QTest::newRow("missing headers")
        << QStringList{fixture("airports_missing.csv"),
                       "--country",
                       "FI",
                       "--fir",
                       "EFES",
                       "--keep-all"}
        << 3
        << QByteArray("corvane-plan import-ourairports: The file airports_missing.csv cannot be "
                      "read as the OurAirports airports file: it has no column elevation_ft, "
                      "gps_code.\n");
}

void TestOurAirportsCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    const Run r = plan(arguments);
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
    // A refused import prints no report, not even one with counts of 0.
    QCOMPARE(r.out, QByteArray());
    // The database must be untouched. EFHK is in the airports file and would be stored if the
    // import had gone ahead.
    QCOMPARE(storedName(QStringLiteral("EFHK")), QStringLiteral("<none>"));
}

QTEST_GUILESS_MAIN(TestOurAirportsCommand)
#include "tst_ourairportscommand.moc"
