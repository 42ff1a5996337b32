// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan export and import, run as a scheduled backup would run them.
#include "base/version.h"
#include "exchange/exchangefixture.h"
#include "support/planrun.h"
#include "support/writetargets.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Runs corvane-plan export and import on temporary databases and checks the exit code, both output
// streams and the files left behind. Each test fills its own TestEnvironment, closes the database
// before the tool runs, and calls plan(), which hands the outcome back as a Run. Usage errors are
// expected to exit with 2 and refused or failed work with 3, with nothing on standard output in
// either case. A test that looks into the database between runs has to reopen it and close it
// again before the next call.
struct Run {
    // Starts at -1, a code no test here expects, so a Run that was never filled in cannot pass for
    // a success.
    int exitCode = -1;
    QString out;
    QString err;
};

// The file without its second line, which carries today's date.
QByteArray withoutDateLine(const QByteArray& file)
{
    // Splitting and joining on the same '\n' keeps all other bytes, the '\r' before a line end
    // included: "a\r\nb\r\nc" comes back as "a\r\nc".
    QList<QByteArray> lines = file.split('\n');
    // An empty file or one without '\n' gives a single element and is returned whole; removing
    // index 1 would be out of range there.
    if (lines.size() > 1) {
        lines.removeAt(1);
    }
    return lines.join('\n');
}

} // namespace

class tst_ExchangeCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTripIntoAnEmptyDatabase_data();
    void roundTripIntoAnEmptyDatabase();
    void firExportAndStoredRecords();
    void unwritableValuesAnsweredNoUnlessAsked();
    void failuresExitNonZero_data();
    void failuresExitNonZero();
    // The test hands the same file name to makeDatabaseLinks(), so the two have to change
    // together.
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.crv")); }
    void databaseIsNeverTheTarget();
    void fullDiskFailsAndKeepsTheEarlierFile();

private:
    Run plan(TestEnvironment& env, const QStringList& arguments);
    QTemporaryDir m_home; // the tool's own settings, never the user's
};

// Runs in the working folder, so relative file names land there.
Run tst_ExchangeCommands::plan(TestEnvironment& env, const QStringList& arguments)
{
    // The global options go before the command and its arguments, and the password is one line on
    // standard input, ended by '\n'. LC_ALL is fixed because the tests compare messages word for
    // word and the output is decoded as UTF-8 below.
    const PlanRun r = runPlan(
        m_home.path(),
        QStringList{QStringLiteral("--dir"), env.dir(), QStringLiteral("--password-stdin")} +
            arguments,
        TestPassword.toUtf8() + '\n',
        {{QStringLiteral("XDG_RUNTIME_DIR"), m_home.path()},
         {QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}},
        env.dir());
    return {r.exitCode, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

void tst_ExchangeCommands::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // without the temporary home.
    QVERIFY(m_home.isValid());
}

void tst_ExchangeCommands::roundTripIntoAnEmptyDatabase_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("imported");
    // The record counts in these rows depend on what fillReferenceTables() puts in; a record added
    // to the fixture changes the expected text here.
    QTest::newRow("waypoints") << "waypoints"
                               << "Waypoint Database Exported Successfully\n"
                               << "Imported 3 records successfully.\n";
    QTest::newRow("aircraft") << "aircraft"
                              << "Aircraft Database Exported Successfully\n"
                              << "Imported 2 records successfully.\n";
    QTest::newRow("sids") << "sids"
                          << "SID Database Exported Successfully\n"
                          << "Imported 4 records successfully.\n";
    // The fixture has no STARs: a file of the header lines only, which imports nothing.
    QTest::newRow("stars, empty") << "stars"
                                  << "There are no records to export, the database is empty\n"
                                  << "Imported 0 records successfully.\n";
}

// Export, import into an empty database, export again: the same file, named as given.
void tst_ExchangeCommands::roundTripIntoAnEmptyDatabase()
{
    QFETCH(QString, database);
    QFETCH(QString, exported);
    QFETCH(QString, imported);
    TestEnvironment source;
    fillReferenceTables(source.db());
    source.closeDatabase();
    TestEnvironment target;
    target.closeDatabase();

    const QString first = source.path(QStringLiteral("backup.txt"));
    // The tool gets the bare name while the test reads the full path, which agree only because
    // plan() starts the tool in the source folder. The later steps run in the target's folder and
    // therefore pass full paths.
    Run r = plan(source, {QStringLiteral("export"), database, QStringLiteral("backup.txt")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, exported);
    QCOMPARE(r.err, QString());
    const QByteArray file = fileBytes(first);
    // This is the line withoutDateLine() drops, so its fixed part is checked here or not at all.
    // value(1) gives an empty array for a file of one line, which fails the check and prints the
    // file instead of reading out of range.
    QVERIFY2(file.split('\n').value(1).startsWith("# CREATED BY " + programTitle().toUtf8() + ' '),
             file.constData());

    // One of the two modes must be given. With no stored records in the target there is nothing to
    // keep, so --keep-all still counts each record of the file.
    r = plan(target, {QStringLiteral("import"), database, first, QStringLiteral("--keep-all")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, imported);

    // The name has no extension, and the file is read back under exactly this name, so a tool that
    // appended one would fail here.
    const QString second = target.path(QStringLiteral("again"));
    r = plan(target, {QStringLiteral("export"), database, second});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // With the date lines gone, the comparison also holds when midnight passes between the two
    // exports.
    QCOMPARE(withoutDateLine(fileBytes(second)), withoutDateLine(file));
}

// A FIR's waypoints written as the window writes them, then read back over changed rows.
void tst_ExchangeCommands::firExportAndStoredRecords()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    env.closeDatabase();
    // The FIR is given in lower case, and the file must still match the stored reference.
    Run r =
        plan(env, {QStringLiteral("export"), QStringLiteral("waypoints"),
                   QStringLiteral("zzzz.crv"), QStringLiteral("--fir"), QStringLiteral("zzzz")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString file = env.path(QStringLiteral("zzzz.crv"));
    QCOMPARE(withoutDateLine(fileBytes(file)),
             withoutDateLine(fileBytes(exchangeData(QStringLiteral("waypoints_zzzz.crv")))));

    env.reopen();
    // Sets up both cases an import can meet: ZZHT is missing from the table, while ZZAB is stored
    // with a name that differs from the file's.
    env.db().execute(QStringLiteral("DELETE FROM wpdata WHERE icao_name='ZZHT'"));
    env.db().execute(QStringLiteral("UPDATE wpdata SET wp_name='OLD'"));
    env.closeDatabase();
    // Leaves the database closed again, so it can be called between two runs of the tool.
    const auto names = [&env] {
        env.reopen();
        QStringList n;
        // Sorting by icao_name alone gives YYMA, ZZAB, ZZHT, and the expected lists below follow
        // that order.
        for (const Row& row :
             env.db().query(QStringLiteral("SELECT wp_name FROM wpdata ORDER BY icao_name"))) {
            n << row.value(0).toString();
        }
        env.closeDatabase();
        return n;
    };

    r = plan(env, {QStringLiteral("import"), QStringLiteral("waypoints"), file,
                   QStringLiteral("--keep-all")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("Imported 1 records successfully.\n"));
    // ZZAB, ZZHT, YYMA in key order: the stored LAKESIDE kept, HILLTOP added.
    QCOMPARE(names(), (QStringList{"OLD", "OLD", "HILLTOP"}));

    r = plan(env, {QStringLiteral("import"), QStringLiteral("waypoints"), file,
                   QStringLiteral("--replace-all")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Replaced records count as well: ZZAB gets its name back and ZZHT, added by the run before,
    // is written again, which makes 2.
    QCOMPARE(r.out, QStringLiteral("Imported 2 records successfully.\n"));
    // YYMA is not in the file and keeps OLD, so --replace-all replaces matching records and does
    // not empty the table first.
    QCOMPARE(names(), (QStringList{"OLD", "LAKESIDE", "HILLTOP"}));
}

void tst_ExchangeCommands::unwritableValuesAnsweredNoUnlessAsked()
{
    TestEnvironment env;
    // The ';' in A;B is also what separates the fields of a record, as in ZZAB;C;2 below. The
    // second row can be written, so skipping the first leaves exactly one record.
    env.db().execute(QStringLiteral("INSERT INTO STAR VALUES ('ZZAB', 'A;B', 1)"));
    env.db().execute(QStringLiteral("INSERT INTO STAR VALUES ('ZZAB', 'C', 2)"));
    env.closeDatabase();
    const QString file = env.path(QStringLiteral("stars.crv"));
    // Gives the refused export something to destroy: the bytes must be the same after the first
    // run, and only the second may replace them.
    writeBytes(file, "an earlier backup\r\n");

    // Without --skip-unwritable the question is answered No, and one bad record stops the whole
    // export. Question and answer both go to standard error, where a job's log can show them.
    Run r = plan(env, {QStringLiteral("export"), QStringLiteral("stars"), file});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QStringLiteral("1 record holds a ';', a '#' or a control character in a value, "
                                   "which an exchange "
                                   "file cannot carry: ZZAB A;B.\nDo you want to export the "
                                   "other records? No\n"));
    QCOMPARE(fileBytes(file), QByteArray("an earlier backup\r\n"));

    r = plan(env, {QStringLiteral("export"), QStringLiteral("stars"), file,
                   QStringLiteral("--skip-unwritable")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.endsWith(QStringLiteral("Do you want to export the other records? Yes\n")));
    QCOMPARE(r.out, QStringLiteral("STAR Database Exported Successfully\n"));
    const QByteArray written = fileBytes(file);
    // The header counts the records written, 1, and not the 2 stored.
    QVERIFY(written.contains("\r\n# Total number of records in this file 1\r\n"));
    // Matching from the closing header line to the end of the file shows that ZZAB;C;2 is the only
    // record, with no trace of the skipped one.
    QVERIFY(written.endsWith("\r\n#\r\nZZAB;C;2\r\n#\r\n# End of data\r\n"));
}

void tst_ExchangeCommands::failuresExitNonZero_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // A valid waypoint file, so the usage rows that name it can fail only because of their
    // options.
    const QString waypointFile = exchangeData(QStringLiteral("waypoints.crv"));

    QTest::newRow("unknown database") << QStringList{"export", "routes", "x.crv"} << 2
                                      << "corvane-plan export: unknown database 'routes'";
    QTest::newRow("no file") << QStringList{"export", "sids"} << 2
                             << "corvane-plan export: give the database";
    QTest::newRow("unknown option") << QStringList{"export", "sids", "x.crv", "--all"} << 2
                                    << "corvane-plan export: unknown option '--all'";
    QTest::newRow("FIR without a value") << QStringList{"export", "sids", "x.crv", "--fir"} << 2
                                         << "corvane-plan export: --fir needs a value";
    QTest::newRow("FIR of aircraft") << QStringList{"export", "aircraft", "x.crv", "--fir", "ZZZZ"}
                                     << 2 << "corvane-plan export: aircraft have no FIR";
    QTest::newRow("no replace mode") << QStringList{"import", "sids", waypointFile} << 2
                                     << "corvane-plan import: give either --keep-all or";
    QTest::newRow("both replace modes")
        << QStringList{"import", "sids", waypointFile, "--keep-all", "--replace-all"} << 2
        << "corvane-plan import: give either --keep-all or";
    QTest::newRow("FIR on import")
        << QStringList{"import", "sids", waypointFile, "--keep-all", "--fir", "ZZZZ"} << 2
        << "corvane-plan import: unknown option '--fir'";
    // The expected text is only the start of the message, since the file's path follows it.
    QTest::newRow("missing file") << QStringList{"import", "sids", "none.crv", "--keep-all"} << 3
                                  << "The file ";
    // The file itself is sound but holds waypoints, so the very first record does not fit.
    // --replace-all is the mode that could overwrite stored aircraft, which gives the
    // unchanged-database check its weight.
    QTest::newRow("file of another database")
        << QStringList{"import", "aircraft", waypointFile, "--replace-all"} << 3
        << "The Import file is corrupt at record number  1. Make sure you specified the correct "
           "database for import\n";
    QTest::newRow("folder that does not exist")
        << QStringList{"export", "sids", "no/such/folder/x.crv"} << 3 << "The file ";
    // A relative name that resolves to the open database in the working folder.
    QTest::newRow("the database itself")
        << QStringList{"export", "sids", "corvane.mdb"} << 3 << "corvane-plan export: ";
}

void tst_ExchangeCommands::failuresExitNonZero()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    TestEnvironment env;
    fillReferenceTables(env.db());
    env.closeDatabase();
    // Read after closeDatabase(), so that the test's own writes are in the file before the two
    // readings are compared.
    const QByteArray database = fileBytes(env.databasePath());

    const Run r = plan(env, arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    // Nothing written anywhere: the database is as it was and no file was left.
    QCOMPARE(fileBytes(env.databasePath()), database);
    // Lists only the top of the working folder, where x.crv would land; a new row needs a .crv
    // name there for this check to notice a stray file.
    QCOMPARE(QDir(env.dir()).entryList({QStringLiteral("*.crv")}, QDir::Files), QStringList());
}

void tst_ExchangeCommands::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    TestEnvironment env;
    fillReferenceTables(env.db());
    env.closeDatabase();
    const QString path = makeDatabaseLinks(env.dir(), QStringLiteral("x.crv"), target);
    const QByteArray database = fileBytes(env.databasePath());
    const Run r = plan(env, {QStringLiteral("export"), QStringLiteral("waypoints"), path});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QString());
    // Only the fixed parts of the message are compared, because the path between them differs from
    // row to row.
    QVERIFY2(r.err.startsWith(QStringLiteral("corvane-plan export: The file ")) &&
                 r.err.contains(QStringLiteral("Nothing was written")),
             qPrintable(r.err));
    QCOMPARE(fileBytes(env.databasePath()), database);
    // SQLite names its rollback journal after the database with "-journal" added; one left here
    // would mean a write had been started and not finished.
    QVERIFY(!QFile::exists(env.databasePath() + QStringLiteral("-journal")));
}

// A backup run by a scheduled job onto a full disk: a failure, never "exported successfully".
void tst_ExchangeCommands::fullDiskFailsAndKeepsTheEarlierFile()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    env.closeDatabase();
    const FullDisk disk(env.path(QStringLiteral("backup")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("# last week's backup\r\n");
    // The earlier file has to be stored before fill() uses up the space.
    disk.put(QStringLiteral("waypoints.crv"), earlier);
    disk.fill();
    const QString file = disk.path(QStringLiteral("waypoints.crv"));
    const Run r = plan(env, {QStringLiteral("export"), QStringLiteral("waypoints"), file});
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.out, QString());
    // The reason is the system's own text for ENOSPC, so the message must name the real cause and
    // not just report a failure.
    QCOMPARE(r.err, QStringLiteral("The file %1 could not be written: %2\n")
                        .arg(file, qt_error_string(ENOSPC)));
    QCOMPARE(fileBytes(file), earlier);
    // The earlier file must be alone in the folder: a partial or temporary file left by the failed
    // export would show up here.
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("waypoints.crv")});
}

QTEST_GUILESS_MAIN(tst_ExchangeCommands)
#include "tst_exchangecommands.moc"
