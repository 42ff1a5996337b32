// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan export-route run as a script would run it, on a prepared working folder.
#include "route/routestorage.h"
#include "support/exportroutefixture.h"
#include "support/planrun.h"
#include "support/testenv.h"
#include "support/writetargets.h"
#include "support/xmlcheck.h"

#include <QFile>

#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Runs corvane-plan export-route on a database with one prepared route and checks the exit code,
// the messages and the exported file. Qt Test calls init() before each test and each data row, so
// every run starts from a new m_env whose database is closed. Tests that alter the route reopen it
// and must close it again before plan() starts the tool. Wrong usage is expected to exit with 2,
// and a refused or failed export with 3.
class TestExportRouteCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void editedRouteAsFlightPlan();
    void savedRouteAsGpx();
    void warningsAndRefusals();
    void usage_data();
    void usage();
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.gpx")); }
    void databaseIsNeverTheTarget();
    void fullDiskFailsAndKeepsTheEarlierFile();

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run plan(const QStringList& arguments);

    QTemporaryDir m_home; // the tool's own settings, never the user's
    // Replaced by init() each time; the assignment destroys the environment of the test before, so
    // nothing may keep a reference into it across tests.
    std::unique_ptr<TestEnvironment> m_env;
};

TestExportRouteCommand::Run TestExportRouteCommand::plan(const QStringList& arguments)
{
    const PlanRun r =
        runPlan(m_home.path(),
                QStringList{QStringLiteral("--dir"), m_env->dir(),
                            QStringLiteral("--password-stdin"), QStringLiteral("export-route")} +
                    arguments,
                TestPassword.toUtf8() + '\n', {}, m_env->dir());
    // The tool's own lines, without what Qt may say about the machine.
    QString err;
    // Lines are chosen by how they start, and each gets back the '\n' that split() took. The empty
    // element after the last '\n' matches neither start, so "corvane-plan x\n" comes through
    // unchanged. A message continued on a line without such a start would lose that line.
    for (const QString& line : QString::fromUtf8(r.err).split(u'\n')) {
        if (line.startsWith(QStringLiteral("corvane-plan")) ||
            line.startsWith(QStringLiteral("usage"))) {
            err += line + u'\n';
        }
    }
    return {r.exitCode, QString::fromUtf8(r.out), err};
}

void TestExportRouteCommand::init()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>();
    createChannelRoute(m_env->db());
    m_env->closeDatabase();
}

void TestExportRouteCommand::editedRouteAsFlightPlan()
{
    const QString file = m_env->path(QStringLiteral("out.fpl"));
    // Without --route the tool takes the route in the editor, which init() has filled.
    const Run r = plan({QStringLiteral("--fpl"), file});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out,
             QStringLiteral("The route EGLL_EGJJ was exported to %1 (5 points).\n").arg(file));
    QCOMPARE(r.err, QString());
    // Comes after the checks on exit code and messages, so a machine without xmllint loses only
    // the schema check.
    if (xmllint().isEmpty()) {
        QSKIP("xmllint (Debian package libxml2-utils) is not installed");
    }
    QCOMPARE(schemaProblems(file, QStringLiteral("route/FlightPlanv1.xsd")), QString());
}

// --route takes the saved route, whatever the editor holds now.
void TestExportRouteCommand::savedRouteAsGpx()
{
    m_env->reopen();
    // Stores the editor's route as EGLL_EGJJ; the next step changes only the editor, so the two
    // differ by the time the tool runs.
    QVERIFY(
        saveRoute(m_env->db(), m_env->prompter, QStringLiteral("EGLL"), QStringLiteral("EGJJ")));
    setCheckpoints(m_env->db(), {QStringLiteral("LAY")});
    m_env->closeDatabase();

    const QString file = m_env->path(QStringLiteral("saved.gpx"));
    const Run r = plan(
        {QStringLiteral("--gpx"), file, QStringLiteral("--route"), QStringLiteral("EGLL_EGJJ")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out,
             QStringLiteral("The route EGLL_EGJJ was exported to %1 (5 points).\n").arg(file));
    QFile gpx(file);
    QVERIFY(gpx.open(QIODevice::ReadOnly));
    // The trailing space makes this count opening tags with attributes and not the closing
    // </rtept>, so 5 means five points.
    QCOMPARE(gpx.readAll().count("<rtept "), 5);
}

void TestExportRouteCommand::warningsAndRefusals()
{
    m_env->reopen();
    // CHANNELISLANDS has 14 letters, two more than the 12 allowed, so the export cuts it to
    // CHANNELISLAN.
    insertWaypoint(m_env->db(), QStringLiteral("EGTT"), QStringLiteral("CHANNELISLANDS"),
                   QStringLiteral("Rep"), 4930, -230);
    setCheckpoints(m_env->db(), {QStringLiteral("CHANNELISLANDS")});
    m_env->closeDatabase();
    const QString file = m_env->path(QStringLiteral("out.fpl"));
    Run r = plan({QStringLiteral("--fpl"), file});
    // A shortened identifier is only a warning: it goes to standard error, the exit code stays 0
    // and the file is written.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QStringLiteral("corvane-plan export-route: warning: The identifier "
                                   "\"CHANNELISLANDS\" of FIR EGTT cannot be held by a Garmin "
                                   "flight plan (upper-case letters and digits, at most 12); it "
                                   "is exported as \"CHANNELISLAN\".\n"));
    QVERIFY(QFile::exists(file));

    // A name not used before, so that finding the file afterwards could only mean the refused run
    // had created it.
    const QString refused = m_env->path(QStringLiteral("refused.gpx"));
    r = plan(
        {QStringLiteral("--gpx"), refused, QStringLiteral("--route"), QStringLiteral("NO_SUCH")});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err,
             QStringLiteral("corvane-plan export-route: There is no saved route named NO_SUCH.\n"));
    QCOMPARE(r.out, QString());
    QVERIFY(!QFile::exists(refused));
}

void TestExportRouteCommand::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Holds the message without the "corvane-plan export-route: " prefix, which usage() puts in
    // front.
    QTest::addColumn<QString>("why");

    QTest::newRow("no format") << QStringList{} << "give --fpl FILE or --gpx FILE";
    QTest::newRow("no file") << QStringList{"--fpl"} << "--fpl needs a file name";
    QTest::newRow("both formats") << QStringList{"--fpl", "a.fpl", "--gpx", "a.gpx"}
                                  << "give one of --fpl and --gpx";
    QTest::newRow("no route name")
        << QStringList{"--gpx", "a.gpx", "--route"} << "--route needs a route name";
    QTest::newRow("unknown") << QStringList{"--kml", "a.kml"} << "unknown argument '--kml'";
}

void TestExportRouteCommand::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, why);
    const Run r = plan(arguments);
    QCOMPARE(r.exitCode, 2);
    // Only the first line is compared, which leaves the tool free to print its usage text below
    // the reason.
    QCOMPARE(r.err.section(u'\n', 0, 0), QStringLiteral("corvane-plan export-route: ") + why);
}

// Both formats, each target: refused with exit 3, the database as it was.
void TestExportRouteCommand::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    const QString path = makeDatabaseLinks(m_env->dir(), QStringLiteral("x.gpx"), target);
    const QByteArray database = bytesOf(m_env->databasePath());
    // Both formats get the same path, and the database is compared after each run, so damage is
    // pinned to the format that did it.
    for (const QString& format : {QStringLiteral("--gpx"), QStringLiteral("--fpl")}) {
        const Run r = plan({format, path});
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith(QStringLiteral("corvane-plan export-route: The file ")) &&
                     r.err.contains(QStringLiteral("Nothing was written")),
                 qPrintable(r.err));
        QCOMPARE(bytesOf(m_env->databasePath()), database);
        QVERIFY(!QFile::exists(m_env->databasePath() + QStringLiteral("-journal")));
    }
}

void TestExportRouteCommand::fullDiskFailsAndKeepsTheEarlierFile()
{
    const FullDisk disk(m_env->path(QStringLiteral("card")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("<gpx/>");
    // Must come before fill(), which leaves no room for it.
    disk.put(QStringLiteral("route.gpx"), earlier);
    disk.fill();
    const QString file = disk.path(QStringLiteral("route.gpx"));
    const Run r = plan({QStringLiteral("--gpx"), file});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QString());
    // The path and the system's text for ENOSPC are filled in, so the whole message is compared,
    // cause included.
    QCOMPARE(r.err, QStringLiteral("corvane-plan export-route: The file %1 could not be written: "
                                   "%2\n")
                        .arg(file, qt_error_string(ENOSPC)));
    QCOMPARE(bytesOf(file), earlier);
    // No second file may remain beside the earlier one, not even a partly written export.
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("route.gpx")});
}

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestExportRouteCommand)
#include "tst_exportroutecommand.moc"
