// SPDX-License-Identifier: GPL-3.0-or-later
// The export: whole files compared with the hand-written ones in tests/data/exchange, the
// criterion, the empty table, values the format cannot carry, atomic replacement, and round
// trips through the import under a point and a comma locale.
#include "exchangefixture.h"
#include "support/writetargets.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::test;

// Runs the export against a temporary database and compares the bytes it writes, the result it
// returns and the messages it shows with fixed expectations. A test builds its own
// TestEnvironment, fills the tables, calls ExportDatabase with pinned options and then reads the
// file and the recorded prompts back. Answers to questions have to be scripted before the call,
// because the export asks while it runs. The round trips feed the written file to ImportFile and
// export again from the second database. The tests share the process-wide default locale, which
// init() puts back before each of them.
class tst_Export : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() before each test function and each data row. The comma rows of the round
    // trip leave German as the default locale, which would otherwise carry over into whatever runs
    // next.
    void init() { QLocale::setDefault(QLocale::c()); }
    void wholeFiles_data();
    void wholeFiles();
    void commaLocaleWritesCommaNumbersOnly();
    void emptyTableWritesHeaderOnly();
    void criterionMatchingNothingWritesNothing();
    void unwritableValuesAskAndNoKeepsEarlierFile();
    void unwritableValuesYesWritesTheOthers();
    void fileThatCannotBeCreated();
    // The file name given here has to match the one databaseIsNeverTheTarget() passes to
    // makeDatabaseLinks.
    void databaseIsNeverTheTarget_data() { databaseTargetRows(QStringLiteral("x.crv")); }
    void databaseIsNeverTheTarget();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void commaFileImportsUnderPointLocale();
    void aircraftRowsFollowTheirRecord();
};

// An empty criterion exports the whole table. The two ZZZZ rows expect a different file from the
// same reference data, so they show that the criterion selects.
void tst_Export::wholeFiles_data()
{
    QTest::addColumn<int>("database");
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("message");
    // The enum travels as an int because the values streamed into a row must have the declared
    // column type; wholeFiles() casts it back.
    const auto wp = int(ExchangeDatabase::Waypoints);
    QTest::newRow("waypoints") << wp << QString() << "waypoints.crv"
                               << "Waypoint Database Exported Successfully";
    QTest::newRow("waypoints of a FIR") << wp << "ZZZZ"
                                        << "waypoints_zzzz.crv"
                                        << "Waypoint Database Exported Successfully";
    QTest::newRow("aircraft with nulls")
        << int(ExchangeDatabase::Aircraft) << QString() << "aircraft.crv"
        << "Aircraft Database Exported Successfully";
    QTest::newRow("SIDs") << int(ExchangeDatabase::SIDs) << QString() << "sid.crv"
                          << "SID Database Exported Successfully";
    // The criterion is still a FIR here, although a SID record names an aerodrome and no FIR, so
    // the selection has to go through the aerodrome.
    QTest::newRow("SIDs of a FIR's aerodromes") << int(ExchangeDatabase::SIDs) << "ZZZZ"
                                                << "sid_zzzz.crv"
                                                << "SID Database Exported Successfully";
}

void tst_Export::wholeFiles()
{
    QFETCH(int, database);
    QFETCH(QString, criterion);
    QFETCH(QString, expected);
    QFETCH(QString, message);
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString out = env.path(QStringLiteral("out.crv"));
    SilentProgress progress;
    // The header holds a creation date, so comparing whole files needs fixedExportOptions(); with
    // the current date the bytes would differ from day to day.
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase(database), out,
                            criterion, fixedExportOptions()),
             ExportResult::Written);
    QCOMPARE(fileBytes(out), fileBytes(exchangeData(expected)));
    // Comparing the whole list proves there was exactly one message. QCOMPARE leaves the function
    // on a mismatch, so the at(0) calls below run only when that entry exists.
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Information);
    QCOMPARE(env.prompter.shown.at(0).title, QStringLiteral("Corvane"));
}

void tst_Export::commaLocaleWritesCommaNumbersOnly()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString out = env.path(QStringLiteral("out.crv"));
    // German reaches the export through its options alone. The default locale is still C from
    // init(), so a comma in the file can only come from the options.
    const QLocale german(QLocale::German, QLocale::Germany);
    SilentProgress progress;
    ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out, {},
                   fixedExportOptions(german));
    // Line 2 carries the regional medium date, whose month name is the locale's own.
    QList<QByteArray> got = fileBytes(out).split('\n');
    QList<QByteArray> want =
        fileBytes(exchangeData(QStringLiteral("waypoints_comma.crv"))).split('\n');
    // Checked before the indexing below, so that a file with lines missing fails here with both
    // counts.
    QCOMPARE(got.size(), want.size());
    // The month name is taken from the same QLocale rather than spelled out, since locale data
    // differs between Qt releases. Splitting at the line feed leaves the carriage return on each
    // line, hence the "\r" at the end.
    QCOMPARE(got[1], ("# CREATED BY Corvane v1.0 " +
                      german.toString(QDate(1997, 12, 14), QStringLiteral("dd-MMM-yy")) + "\r")
                         .toUtf8());
    // With the date line gone from both lists, the remaining lines must agree byte for byte,
    // numbers and separator line included.
    got.removeAt(1);
    want.removeAt(1);
    QCOMPARE(got, want);
}

// fillReferenceTables() leaves STAR without rows, which is why this test exports that table.
// EmptyTable is a result of its own, yet the header is still written.
void tst_Export::emptyTableWritesHeaderOnly()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString out = env.path(QStringLiteral("out.crv"));
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::STARs, out, {},
                            fixedExportOptions()),
             ExportResult::EmptyTable);
    QCOMPARE(fileBytes(out), fileBytes(exchangeData(QStringLiteral("star_empty.crv"))));
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("There are no records to export, the database is empty")});

    // The emptiness is the whole table's, also with a criterion: header only, no count line.
    env.prompter.clear();
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::STARs, out,
                            QStringLiteral("ZZZZ"), fixedExportOptions()),
             ExportResult::EmptyTable);
    const QList<QByteArray> lines = fileBytes(out).split('\n');
    QCOMPARE(lines.size(), 10); // nine lines and what follows the last CR LF
    // The header of a criterion export refers to a count at the end of the file. The nine lines
    // checked above show that none follows when the table is empty.
    QCOMPARE(lines.at(4), QByteArray("# See bottom of file for number of records\r"));
}

// The table has rows but none of the FIR QQQQ. Unlike the empty table, this leaves the target
// alone, so the bytes put there beforehand must survive.
void tst_Export::criterionMatchingNothingWritesNothing()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString out = env.path(QStringLiteral("out.crv"));
    writeBytes(out, "earlier");
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out,
                            QStringLiteral("QQQQ"), fixedExportOptions()),
             ExportResult::NothingMatched);
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("There are no records of the FIR QQQQ in the Waypoint "
                                        "Database; nothing was exported")});
    QCOMPARE(fileBytes(out), QByteArray("earlier"));
    // A criterion is a value, never SQL.
    env.prompter.clear();
    // Pasted between quotes into the SQL, this text would give '' OR ''='', which is true for
    // every row, and the result would be Written. Bound as a value it equals no FIR, so nothing
    // matches.
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::SIDs, out,
                            QStringLiteral("' OR ''='"), fixedExportOptions()),
             ExportResult::NothingMatched);
}

namespace {
// Adds four waypoints that each break the file format in a different way. The order of the inserts
// matters, because the expected question lists the records in that order. A Record is a list of
// column and value pairs, so .second replaces the value and leaves the column name.
void addUnwritable(NavDatabase& db)
{
    Record a = waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZSC"));
    a[0].second = QStringLiteral("SEMI;COLON");
    db.insert(QStringLiteral("wpdata"), a);
    Record b = waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZHS"));
    // The import takes a line with a '#' in it for a comment, so this record would vanish without
    // a message when read back.
    b[13].second = QStringLiteral("Gate #4");
    db.insert(QStringLiteral("wpdata"), b);
    // Control characters, as an older import may have stored them: a NUL would make the backup
    // unreadable.
    Record c = waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZNU"));
    // The length of 4 is needed: without it fromUtf8 stops at the NUL and stores a plain "N",
    // which the format can carry.
    c[0].second = QString::fromUtf8("N\0UL", 4);
    db.insert(QStringLiteral("wpdata"), c);
    Record d = waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("ZZBL"));
    d[13].second = QStringLiteral("bell\a");
    db.insert(QStringLiteral("wpdata"), d);
}
} // namespace

void tst_Export::unwritableValuesAskAndNoKeepsEarlierFile()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    addUnwritable(env.db());
    const QString out = env.path(QStringLiteral("out.crv"));
    writeBytes(out, "earlier");
    // Queued before the export starts, since the question comes up inside ExportDatabase.
    env.prompter.answer(Answer::No);
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out, {},
                            fixedExportOptions()),
             ExportResult::Declined);
    // The question gives the count and names each record by FIR and ident, so the user can find
    // the rows to correct before declining or going on.
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral(
                 "4 records hold a ';', a '#' or a control character in a value, which an exchange "
                 "file cannot carry: ZZZZ ZZSC, ZZZZ ZZHS, ZZZZ ZZNU, ZZZZ ZZBL.\r\nDo you want to "
                 "export the other records?")});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Question);
    QCOMPARE(env.prompter.shown.at(0).buttons, MessageButtons::YesNo);
    QCOMPARE(fileBytes(out), QByteArray("earlier"));
}

void tst_Export::unwritableValuesYesWritesTheOthers()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    addUnwritable(env.db());
    const QString out = env.path(QStringLiteral("out.crv"));
    env.prompter.answer(Answer::Yes);
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out, {},
                            fixedExportOptions()),
             ExportResult::Written);
    // Exactly the file of the three writable rows: the count line counts what was written.
    QCOMPARE(fileBytes(out), fileBytes(exchangeData(QStringLiteral("waypoints.crv"))));

    // With a criterion the closing count says the same.
    ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out,
                   QStringLiteral("ZZZZ"), fixedExportOptions());
    // The rows left out must be missing from this count too, otherwise the last line would promise
    // more records than the file holds.
    QCOMPARE(fileBytes(out), fileBytes(exchangeData(QStringLiteral("waypoints_zzzz.crv"))));
}

// The folder does not exist, so the file cannot be opened at all. The export must report this once
// and must not create the folder on the way.
void tst_Export::fileThatCannotBeCreated()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    SilentProgress progress;
    const QString out = env.path(QStringLiteral("no such folder/out.crv"));
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out, {},
                            fixedExportOptions()),
             ExportResult::Failed);
    QCOMPARE(env.prompter.shown.size(), 1);
    // The text is pinned up to the folder's path; what follows is left open and printed if the
    // check fails.
    QVERIFY2(env.prompter.shown.at(0).text.startsWith(QStringLiteral("The file ") +
                                                      env.path(QStringLiteral("no such folder"))),
             qPrintable(env.prompter.shown.at(0).text));
    QVERIFY(!QFile::exists(out));
}

// Whatever way the target leads to the open database, the export has to refuse it. Writing there
// would replace the user's data with a text file.
void tst_Export::databaseIsNeverTheTarget()
{
    QFETCH(QString, target);
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString path = makeDatabaseLinks(env.dir(), QStringLiteral("x.crv"), target);
    // Taken before the attempt, so that the comparison below covers the whole database file and
    // not just its rows.
    const QByteArray database = fileBytes(env.databasePath());
    // A named object, so that it lasts through the export and the checks; an unnamed temporary
    // would be destroyed at the end of this line.
    const CurrentFolder here(env.dir());
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, path, {},
                            fixedExportOptions()),
             ExportResult::Failed);
    QCOMPARE(env.prompter.shown.size(), 1);
    QVERIFY2(env.prompter.shown.at(0).text.contains(QStringLiteral("Nothing was written")),
             qPrintable(env.prompter.shown.at(0).text));
    QCOMPARE(fileBytes(env.databasePath()), database);
    // SQLite keeps its rollback journal beside the database under this name. One left behind would
    // mean a transaction that was never finished.
    QVERIFY(!QFile::exists(env.databasePath() + QStringLiteral("-journal")));
    QVERIFY(env.db().query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt() >
            0);
}

// The file system fills at the first byte, or once the header and some records are written.
void tst_Export::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("records");
    QTest::newRow("no room") << 0 << 0;
    // The 400 rows cannot fit: 13 semicolons, CR LF and the FIR make 19 bytes a line, or 7600, and
    // the idents P0 to P399 add 1490, so over 9000 bytes are needed even with the other fields
    // empty.
    QTest::newRow("room for a part") << 8192 << 400;
}

void tst_Export::fullDiskKeepsTheEarlierFile()
{
    QFETCH(int, room);
    QFETCH(int, records);
    TestEnvironment env;
    fillReferenceTables(env.db());
    for (int i = 0; i < records; ++i) {
        env.db().insert(QStringLiteral("wpdata"),
                        waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("P%1").arg(i)));
    }
    const FullDisk disk(env.path(QStringLiteral("disk")));
    CORVANE_REQUIRE_MOUNT(disk);
    const QByteArray earlier("# the backup of last week\r\n");
    // Has to come before fill(), because the earlier file needs room itself.
    disk.put(QStringLiteral("backup.crv"), earlier);
    disk.fill(room);
    SilentProgress progress;
    const QString out = disk.path(QStringLiteral("backup.crv"));
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out, {},
                            fixedExportOptions()),
             ExportResult::Failed);
    // The reason must be the system's own text for ENOSPC. An error noticed late, or overwritten
    // by a later call, would show another one.
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("The file %1 could not be written: %2")
                             .arg(out, qt_error_string(ENOSPC))});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Exclamation);
    QCOMPARE(fileBytes(out), earlier);
    // The folder must hold the earlier file and nothing else, so a partly written temporary file
    // has to be removed after the failure.
    QCOMPARE(filesIn(disk.path({})), QStringList{QStringLiteral("backup.crv")});
}

void tst_Export::roundTripIsByteIdentical_data()
{
    QTest::addColumn<int>("database");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("aircraftRows");
    // Both pairs deduce to const char* and QLocale, so the braces form one initializer list. The
    // rows are the product of the two locales and the exchange tables, so a table added to
    // exchangeTables() is covered here without a change.
    for (const auto& [name, locale] :
         {std::pair{"point", QLocale::c()}, std::pair{"comma", QLocale(QLocale::German)}}) {
        for (const ExchangeTable& t : exchangeTables()) {
            QTest::addRow("%s %s", qPrintable(t.commandName), name)
                << int(t.database) << locale << false;
        }
        QTest::addRow("aircraft with envelope and flight plan %s", name)
            << int(ExchangeDatabase::Aircraft) << locale << true;
    }
}

// Exports, imports into a second, empty database and exports again. Equal files show that no value
// changed on the way through the text form.
void tst_Export::roundTripIsByteIdentical()
{
    QFETCH(int, database);
    QFETCH(QLocale, locale);
    QFETCH(bool, aircraftRows);
    QLocale::setDefault(locale);
    const auto db = ExchangeDatabase(database);
    TestEnvironment from;
    fillReferenceTables(from.db());
    if (aircraftRows) {
        fillAircraftRows(from.db());
    }
    if (db == ExchangeDatabase::STARs) {
        // STAR has no rows in the reference data, and the export would return EmptyTable instead
        // of Written. The SELECT * works because both tables have the same columns in the same
        // order.
        from.db().execute(QStringLiteral("INSERT INTO STAR SELECT * FROM SID"));
    }
    const QString first = from.path(QStringLiteral("first.crv"));
    SilentProgress progress;
    QCOMPARE(ExportDatabase(from.db(), from.prompter, progress, db, first, {},
                            fixedExportOptions(locale)),
             ExportResult::Written);

    TestEnvironment to;
    // The target database has no records, so no duplicate comes up and the replace and help hooks
    // can stay empty.
    ImportHooks hooks{progress, {}, {}};
    QVERIFY(ImportFile(to.db(), to.prompter, hooks, first, db));
    const QString second = to.path(QStringLiteral("second.crv"));
    QCOMPARE(
        ExportDatabase(to.db(), to.prompter, progress, db, second, {}, fixedExportOptions(locale)),
        ExportResult::Written);
    QCOMPARE(fileBytes(second), fileBytes(first));
    if (aircraftRows) {
        // Two files that both lacked these rows would compare equal as well, so the counts prove
        // that the five envelope points and the flight plan arrived.
        QCOMPARE(rowCount(to.db(), QStringLiteral("acenvelope")), 5);
        QCOMPARE(rowCount(to.db(), QStringLiteral("acflightplan")), 1);
    }
}

// The default locale is C, so the commas are understood through the separator line in the file.
// Exporting with a point must then give the hand-written point file.
void tst_Export::commaFileImportsUnderPointLocale()
{
    TestEnvironment env;
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    QVERIFY(ImportFile(env.db(), env.prompter, hooks,
                       exchangeData(QStringLiteral("waypoints_comma.crv")),
                       ExchangeDatabase::Waypoints));
    const QString out = env.path(QStringLiteral("out.crv"));
    ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Waypoints, out, {},
                   fixedExportOptions());
    QCOMPARE(fileBytes(out), fileBytes(exchangeData(QStringLiteral("waypoints.crv"))));
}

void tst_Export::aircraftRowsFollowTheirRecord()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    fillAircraftRows(env.db());
    // Rows of no exported aircraft stay out of the file.
    env.db().execute(QStringLiteral("INSERT INTO acenvelope VALUES ('XXGONE', 0, 1, 2)"));
    const QString out = env.path(QStringLiteral("out.crv"));
    SilentProgress progress;
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Aircraft, out, {},
                            fixedExportOptions()),
             ExportResult::Written);
    QCOMPARE(fileBytes(out), fileBytes(exchangeData(QStringLiteral("aircraft_rows.crv"))));

    // A row value that would split its line keeps the whole aircraft out: imported without its
    // rows, it would take them from the database it is imported into.
    env.prompter.clear();
    // The bad value sits in a row attached to the aircraft, not in the aircraft's own record, and
    // must still be found before writing.
    env.db().execute(QStringLiteral("UPDATE acflightplan SET colour='WHITE;RED'"));
    env.prompter.answer(Answer::Yes);
    QCOMPARE(ExportDatabase(env.db(), env.prompter, progress, ExchangeDatabase::Aircraft, out, {},
                            fixedExportOptions()),
             ExportResult::Written);
    // value(0) yields an empty string when no message was shown, so the comparison fails cleanly
    // where at(0) would be out of range.
    QCOMPARE(env.prompter.texts().value(0),
             QStringLiteral("1 record holds a ';', a '#' or a control character in a value, which "
                            "an exchange file cannot carry: XXABC C172.\r\nDo you want to export "
                            "the other records?"));
    const QByteArray written = fileBytes(out);
    // Searching the whole file for the registration covers both the record and the "#+" lines of
    // its rows.
    QVERIFY(!written.contains("XXABC"));
    QVERIFY(written.contains("# Total number of records in this file 1\r\n"));
    QVERIFY(written.contains("\r\nXXNUL;PA28;"));
}

// Starts the tests on a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_Export)
#include "tst_export.moc"
