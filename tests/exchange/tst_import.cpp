// SPDX-License-Identifier: GPL-3.0-or-later
// The import's two passes: field counts checked before anything is written, duplicates and the
// replace modes, the record counter, the fatal error keeping earlier records, comment lines,
// the decimal separator line and the character sets.
#include "exchangefixture.h"
#include "support/databasedump.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Answers the replace prompts from a list and records what each one showed.
struct ScriptedReplace {
    // Consumed from the front, one for each prompt. When the list runs out the hook answers
    // KeepThis, so an unexpected prompt changes no data but still shows up in asked.
    QList<ReplaceChoice> answers;
    QStringList asked; // "first second number"
    QList<int> helpTopics;
    // Has to stay above hooks: members are initialised in the order of their declaration, and
    // hooks is built from this one.
    SilentProgress progress;
    // The lambdas capture this, so a ScriptedReplace must not be copied or moved: the copy's hooks
    // would go on filling the lists of the original.
    ImportHooks hooks{progress,
                      [this](const QString& a, const QString& b, int n) {
                          asked << QStringLiteral("%1 %2 %3").arg(a, b).arg(n);
                          return answers.isEmpty() ? ReplaceChoice::KeepThis : answers.takeFirst();
                      },
                      [this](int topic) { helpTopics << topic; }};
};

// Builds one record of 14 fields, ending in CR LF. The name comes first in the file although it is
// a later parameter here. The latitude is text, so that a test can pass something that is no
// number and still have the right field count.
QByteArray waypointLine(const char* fir, const char* ident, const char* name = "NAME",
                        const char* latitude = "1")
{
    return QByteArray(name) + ';' + fir + ';' + ident + ";Rep;" + latitude +
           ";2;3;0;N/A;N/A;0;N/A;0;N/A\r\n";
}

// Two comment lines, the second fixing '.' as separator whatever the default locale is. They move
// line numbers by two but do not count as records.
QByteArray header()
{
    return "# CORVANE DATABASE EXPORT FILE\r\n# This file uses a '.' as decimal separator\r\n";
}

// Returns the first column of each row as text, in the order of the query. Callers that depend on
// the order sort by rowid or by a column themselves.
QStringList column(NavDatabase& db, const QString& sql)
{
    QStringList out;
    for (const Row& r : db.query(sql)) {
        out << r.value(0).toString();
    }
    return out;
}

} // namespace

// A test writes a small file into its TestEnvironment, imports it with a ScriptedReplace standing
// in for the user, and then checks three things: the return value, the messages and what the
// tables hold. A file that fails the first pass must leave the tables as they were; one that fails
// in the second keeps the records before the failure.
class tst_Import : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // separatorLineOrRegionalSettings() ends with German as the default locale. Files without a
    // separator line are read by that locale, so it has to be put back before the next test.
    void init() { QLocale::setDefault(QLocale::c()); }
    void corruptFilesWriteNothing_data();
    void corruptFilesWriteNothing();
    void replaceKeepReplaceShowsRecordNumbers();
    void allAndThisModes_data();
    void allAndThisModes();
    void replacingSidUpdatesLength();
    void replaceAllStoresWhatAnEmptyDatabaseGets();
    void fatalErrorAtTenthRecordKeepsNine();
    void commentLinesAndMissingHeader();
    void characterSets();
    void separatorLineOrRegionalSettings();
    void emptyNumberFieldReadsAsEmpty();
    void aircraftRowsFollowTheRecord_data();
    void aircraftRowsFollowTheRecord();
    void damagedRowLinesWriteNothing_data();
    void damagedRowLinesWriteNothing();
    void refusedRowUndoesItsRecord();
};

// corruptAt counts from 1 over the lines that are not comments, so header lines are left out of
// the number.
void tst_Import::corruptFilesWriteNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("corruptAt");
    const QByteArray good = waypointLine("ZZZZ", "AAAA");
    // The first record already has the wrong number of fields for an aircraft, so the error comes
    // at record 1.
    QTest::newRow("waypoint file as aircraft")
        << fileBytes(exchangeData(QStringLiteral("waypoints.crv")))
        << int(ExchangeDatabase::Aircraft) << 1;
    // The two header lines are not counted and two good records come first, which makes the blank
    // line number 3. It counts as a record with too few fields, not as something to skip.
    QTest::newRow("blank line") << header() + good + good + "\r\n" + good
                                << int(ExchangeDatabase::Waypoints) << 3;
    // The "#" line between the records is not counted, so the blank line is again number 3. The
    // line end that closes the last record does not make a blank line; a further one does.
    QTest::newRow("blank line at the end") << good + "#\r\n" + good + "\r\n"
                                           << int(ExchangeDatabase::Waypoints) << 3;
    // This line has 13 fields where a waypoint needs 14. The two good records before it must not
    // be stored either, which shows that the counting is finished before the writing starts.
    QTest::newRow("one field short after good lines")
        << good + good + "A;ZZZZ;B;Rep;1;2;3;0;N/A;N/A;0;N/A;0\r\n"
        << int(ExchangeDatabase::Waypoints) << 3;
}

void tst_Import::corruptFilesWriteNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(int, database);
    QFETCH(int, corruptAt);
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("in.crv"));
    writeBytes(path, file);
    ScriptedReplace replace;
    QVERIFY(!ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase(database)));
    // The two spaces before the number belong to the message, and the comparison is exact.
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("The Import file is corrupt at record number  %1. Make "
                                        "sure you specified the correct database for import")
                             .arg(corruptAt)});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Error);
    // Neither count can be negative, so a sum of 0 means both tables are empty.
    QCOMPARE(rowCount(env.db(), QStringLiteral("wpdata")) +
                 rowCount(env.db(), QStringLiteral("acdata")),
             0);
}

// Mixes new records with duplicates, so that the number shown in a prompt can be told apart from
// the position in the file.
void tst_Import::replaceKeepReplaceShowsRecordNumbers()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString path = env.path(QStringLiteral("in.crv"));
    writeBytes(path, header() + waypointLine("ZZZZ", "NEW1") + waypointLine("ZZZZ", "ZZAB", "A") +
                         waypointLine("ZZZZ", "ZZHT", "B") + waypointLine("ZZZZ", "NEW2") +
                         waypointLine("YYYY", "YYMA", "C"));
    ScriptedReplace replace;
    // One answer for each duplicate, in file order: ZZAB, ZZHT, YYMA. The number shown is one more
    // than the records stored so far. A kept record does not raise it, so YYMA, fifth in the file,
    // is announced as 4.
    replace.answers = {ReplaceChoice::Replace, ReplaceChoice::KeepThis, ReplaceChoice::Replace};
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    // NEW1 added (2), ZZAB replaced (3), ZZHT kept, NEW2 added (4), YYMA replaced (5).
    QCOMPARE(replace.asked, (QStringList{"ZZZZ ZZAB 2", "ZZZZ ZZHT 3", "YYYY YYMA 4"}));
    // Two added and two replaced make 4; the kept ZZHT is not counted as imported.
    QCOMPARE(env.prompter.texts(), QStringList{QStringLiteral("Imported 4 records successfully.")});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Information);
    // The replaced rows keep their rowid and so their place at the front, ZZHT still has its
    // stored name, and the two new rows come last with the default name of waypointLine().
    QCOMPARE(column(env.db(), QStringLiteral("SELECT wp_name FROM wpdata ORDER BY rowid")),
             (QStringList{"A", "HILLTOP", "C", "NAME", "NAME"}));
    // The replaced row took every field, the last included.
    QCOMPARE(column(env.db(), QStringLiteral("SELECT other_info||latitude FROM wpdata WHERE "
                                             "icao_name='YYMA'")),
             QStringList{"N/A1.0"});
}

// The file used with these rows holds three duplicates. asked is the number of prompts expected
// and replaced the number of rows that end up with the file's name.
void tst_Import::allAndThisModes_data()
{
    QTest::addColumn<QList<ReplaceChoice>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<QString>("message");
    using C = ReplaceChoice;
    QTest::newRow("keep this each time") << QList<C>{C::KeepThis, C::KeepThis, C::KeepThis} << 3
                                         << 0 << "Imported 0 records successfully.";
    QTest::newRow("replace each time") << QList<C>{C::Replace, C::Replace, C::Replace} << 3 << 3
                                       << "Imported 3 records successfully.";
    // The second answer covers the third record too, so there are two prompts and nothing is
    // replaced.
    QTest::newRow("keep all after one")
        << QList<C>{C::KeepThis, C::KeepAll} << 2 << 0 << "Imported 0 records successfully.";
    QTest::newRow("replace all at once")
        << QList<C>{C::ReplaceAll} << 1 << 3 << "Imported 3 records successfully.";
    // The first record is replaced before the second answer, and KeepAll does not undo that: one
    // row carries the new name, and the third record is not asked about.
    QTest::newRow("replace, then keep all")
        << QList<C>{C::Replace, C::KeepAll} << 2 << 1 << "Imported 1 records successfully.";
}

void tst_Import::allAndThisModes()
{
    QFETCH(QList<ReplaceChoice>, answers);
    QFETCH(int, asked);
    QFETCH(int, replaced);
    QFETCH(QString, message);
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString path = env.path(QStringLiteral("in.crv"));
    // All three records exist in the reference tables, and the name "X" marks the rows that were
    // replaced.
    writeBytes(path, waypointLine("ZZZZ", "ZZAB", "X") + waypointLine("ZZZZ", "ZZHT", "X") +
                         waypointLine("YYYY", "YYMA", "X"));
    ScriptedReplace replace;
    replace.answers = answers;
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    // A prompt beyond the scripted answers would be answered with KeepThis and leave the data
    // right, so the number of prompts has to be checked on its own.
    QCOMPARE(replace.asked.size(), asked);
    QCOMPARE(column(env.db(), QStringLiteral("SELECT count(*) FROM wpdata WHERE wp_name='X'")),
             QStringList{QString::number(replaced)});
    QCOMPARE(env.prompter.texts(), QStringList{message});
}

// In a SID record the aerodrome and the name find the stored row, which leaves the length as the
// one value a replacement can change.
void tst_Import::replacingSidUpdatesLength()
{
    TestEnvironment env;
    fillReferenceTables(env.db());
    const QString path = env.path(QStringLiteral("in.crv"));
    writeBytes(path, header() + "ZZAB;EAST2B;14.5\r\n");
    ScriptedReplace replace;
    replace.answers = {ReplaceChoice::Replace};
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::SIDs));
    QCOMPARE(column(env.db(), QStringLiteral("SELECT length FROM SID WHERE name='EAST2B'")),
             QStringList{"14.5"});
    // Still four rows: the stored SID was changed in place and no second one was added beside it.
    QCOMPARE(rowCount(env.db(), QStringLiteral("SID")), 4);
}

// A backup imported with "replace all" over changed rows stores exactly what the same file
// stores in an empty database (every value and its kind), and exports to the same file again.
void tst_Import::replaceAllStoresWhatAnEmptyDatabaseGets()
{
    // Adds a STAR because the reference tables have none; without it the export of that table
    // returns EmptyTable and the check for Written in the loop fails.
    auto fill = [](NavDatabase& db) {
        fillReferenceTables(db);
        fillAircraftRows(db);
        db.insert(QStringLiteral("STAR"), {{QStringLiteral("AD"), QStringLiteral("ZZAB")},
                                           {QStringLiteral("name"), QStringLiteral("SOUTH1D")},
                                           {QStringLiteral("length"), 21.5}});
    };
    TestEnvironment original;
    fill(original.db());
    TestEnvironment changed;
    fill(changed.db());
    // The changes cover text, a number and a NULL, so a replacement that skips some columns or
    // leaves a stored NULL in place shows in the final comparison.
    changed.db().execute(QStringLiteral("UPDATE wpdata SET wp_name='OLD', latitude=0, Var=NULL, "
                                        "other_info='old note'"));
    changed.db().execute(QStringLiteral("UPDATE acdata SET comment=NULL, ew=1, base_moment=2.5"));
    // Leaves the points 0 and 1 of each envelope. The import has to bring the others back without
    // doubling these two.
    changed.db().execute(QStringLiteral("DELETE FROM acenvelope WHERE seq>1"));
    changed.db().execute(QStringLiteral("UPDATE acflightplan SET wake='H'"));
    changed.db().execute(QStringLiteral("UPDATE SID SET length=99"));
    changed.db().execute(QStringLiteral("UPDATE STAR SET length=NULL"));
    TestEnvironment empty;

    SilentProgress progress;
    for (const ExchangeTable& table : exchangeTables()) {
        const QString file = original.path(table.commandName + QStringLiteral(".crv"));
        QCOMPARE(ExportDatabase(original.db(), original.prompter, progress, table.database, file,
                                {}, fixedExportOptions()),
                 ExportResult::Written);
        ScriptedReplace replace;
        replace.answers = {ReplaceChoice::ReplaceAll};
        QVERIFY(ImportFile(changed.db(), changed.prompter, replace.hooks, file, table.database));
        // ReplaceAll is given at the first duplicate of a table, and the rest of that file must
        // then go through without a prompt.
        QCOMPARE(replace.asked.size(), 1);
        ScriptedReplace none;
        QVERIFY(ImportFile(empty.db(), empty.prompter, none.hooks, file, table.database));
        // The database had nothing in this table, so a prompt here would mean that the import took
        // a record for a duplicate of one it had just stored.
        QVERIFY(none.asked.isEmpty());
        // Written into the folder of the other environment, so the same file name does not
        // overwrite the file it is compared with.
        const QString again = changed.path(table.commandName + QStringLiteral(".crv"));
        QCOMPARE(ExportDatabase(changed.db(), changed.prompter, progress, table.database, again, {},
                                fixedExportOptions()),
                 ExportResult::Written);
        QCOMPARE(fileBytes(again), fileBytes(file));
    }
    // acenvelope and acflightplan have no file of their own: their rows travel inside the aircraft
    // file, so they have to be named here to be compared.
    for (const QString& table :
         {QStringLiteral("wpdata"), QStringLiteral("acdata"), QStringLiteral("acenvelope"),
          QStringLiteral("acflightplan"), QStringLiteral("SID"), QStringLiteral("STAR")}) {
        // The replaced rows keep their places: compared regardless of order.
        QStringList replaced = tableDump(changed.db(), table);
        QStringList inserted = tableDump(empty.db(), table);
        replaced.sort();
        inserted.sort();
        QCOMPARE(replaced, inserted);
    }
}

// The tenth of twelve records has the right number of fields but "north" as its latitude. The
// first pass accepts it, and the second stops there, after nine records are stored and before the
// last two are looked at.
void tst_Import::fatalErrorAtTenthRecordKeepsNine()
{
    TestEnvironment env;
    QByteArray file = header();
    for (int i = 1; i <= 12; ++i) {
        const QByteArray ident = "P" + QByteArray::number(i);
        file += waypointLine("ZZZZ", ident.constData(), "N", i == 10 ? "north" : "1");
    }
    const QString path = env.path(QStringLiteral("in.crv"));
    writeBytes(path, file);
    ScriptedReplace replace;
    // Choosing Help in the final message must reach the help hook, which is checked below by the
    // topic it records.
    env.prompter.answer(Answer::Help);
    QVERIFY(!ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    QCOMPARE(env.prompter.texts(),
             QStringList{QStringLiteral("Record number 10 was corrupt, Aborting import. Please "
                                        "check the import file for errors")});
    const auto& shown = env.prompter.shown.at(0);
    QCOMPARE(shown.icon, MessageIcon::Error);
    QCOMPARE(shown.buttons, MessageButtons::OkHelp);
    QCOMPARE(shown.title, QStringLiteral("Fatal error importing files"));
    QCOMPARE(replace.helpTopics, QList<int>{29});
    // The nine records before the failure stay, and the tenth leaves nothing behind.
    QCOMPARE(rowCount(env.db(), QStringLiteral("wpdata")), 9);
    QCOMPARE(integrity(env.db()), QStringLiteral("ok"));
    // Nothing is left open: a later write is kept on its own.
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("LATER")));
    // Reopening drops whatever was not committed. Had the failed import left its transaction open,
    // the later row would be lost with it; 9 and 1 make the 10 expected below.
    env.reopen();
    QCOMPARE(rowCount(env.db(), QStringLiteral("wpdata")), 10);
}

// The second line has 14 fields and would be a valid record but for the '#' in its last one. The
// third has three fields and would stop the first pass if it were counted. Both passes must skip
// the same lines, or the count and the import would disagree.
void tst_Import::commentLinesAndMissingHeader()
{
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("in.crv"));
    // No header at all; a '#' in a note makes its record a comment in both passes, however many
    // fields it has.
    writeBytes(path, waypointLine("ZZZZ", "AAAA") +
                         "NOTE;ZZZZ;BBBB;Rep;1;2;3;0;N/A;N/A;0;N/A;0;Gate #4\r\n"
                         "a comment # with; too; few fields\r\n" +
                         waypointLine("ZZZZ", "CCCC"));
    ScriptedReplace replace;
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    QCOMPARE(column(env.db(), QStringLiteral("SELECT icao_name FROM wpdata ORDER BY rowid")),
             (QStringList{"AAAA", "CCCC"}));
    QCOMPARE(env.prompter.texts(), QStringList{"Imported 2 records successfully."});
}

// The byte E4 followed by an 'l' is not valid UTF-8, so the first file has to be read as
// Windows-1252. The byte 80 tells that set from Latin-1: it is the euro sign in the one and a
// control character in the other.
void tst_Import::characterSets()
{
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("in.crv"));
    // "Mälaren" in Windows-1252 (ä = E4), in a file that is therefore not UTF-8 ...
    writeBytes(path, waypointLine("ZZZZ", "AAAA", "M\xE4laren") +
                         waypointLine("ZZZZ", "BBBB", "\x80 sign"));
    ScriptedReplace replace;
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    // ... and in UTF-8, with a byte order mark.
    writeBytes(path, "\xEF\xBB\xBF" + waypointLine("ZZZZ", "CCCC", "M\xC3\xA4laren"));
    // The byte order mark stands directly before the first field. Left in, it would become part of
    // the name, and the comparison with the plain "Mälaren" below would fail.
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    QCOMPARE(column(env.db(), QStringLiteral("SELECT wp_name FROM wpdata ORDER BY rowid")),
             (QStringList{QStringLiteral("Mälaren"), QStringLiteral("€ sign"),
                          QStringLiteral("Mälaren")}));
}

void tst_Import::separatorLineOrRegionalSettings()
{
    // The same record serves all three cases; what changes is the separator line before it and the
    // default locale. The field separator is ';', so the decimal commas do not affect the field
    // count.
    const QByteArray line = "N;ZZZZ;AAAA;Rep;4512,5;-12,25;1;0;N/A;N/A;0;N/A;0;N/A\r\n";
    // A comma file read under a point locale, thanks to its separator line.
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("in.crv"));
        writeBytes(path, "# This file uses a ',' as decimal separator\r\n" + line);
        ScriptedReplace replace;
        QVERIFY(
            ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
        // Joining the two columns in SQL shows them as SQLite holds them, with a point, so the
        // result does not depend on the locale.
        QCOMPARE(column(env.db(), QStringLiteral("SELECT latitude||' '||longitude FROM wpdata")),
                 QStringList{"4512.5 -12.25"});
    }
    // A file that says '.' but holds a comma is refused, not read as another number.
    {
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("in.crv"));
        writeBytes(path, header() + line);
        ScriptedReplace replace;
        QVERIFY(
            !ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
        // The field count is right, so the first pass lets the file through; it is the number
        // itself that is refused.
        QCOMPARE(rowCount(env.db(), QStringLiteral("wpdata")), 0);
    }
    // Without the line, the reader's regional settings.
    {
        // Set before the import, since the default locale is what decides when the file names no
        // separator.
        QLocale::setDefault(QLocale(QLocale::German));
        TestEnvironment env;
        const QString path = env.path(QStringLiteral("in.crv"));
        writeBytes(path, line);
        ScriptedReplace replace;
        QVERIFY(
            ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
        QCOMPARE(column(env.db(), QStringLiteral("SELECT latitude||' '||longitude FROM wpdata")),
                 QStringList{"4512.5 -12.25"});
    }
}

void tst_Import::emptyNumberFieldReadsAsEmpty()
{
    // The export writes an empty value as nothing; reading nothing back as a refused number
    // would make such a file impossible to import again.
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("in.crv"));
    // Empty are the 7th, 11th and 14th of the 14 fields. The semicolon at the end is needed:
    // without it the line has 13 fields and is refused as corrupt.
    writeBytes(path, header() + "N;ZZZZ;AAAA;Rep;1;2;;0;N/A;N/A;;N/A;0;\r\n");
    ScriptedReplace replace;
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Waypoints));
    // quote() makes the kind visible: an empty number must be stored as NULL and an empty text as
    // ''. Joined without it, a single NULL would turn the whole result into NULL.
    QCOMPARE(column(env.db(), QStringLiteral("SELECT quote(elevation)||quote(tran_alt)||"
                                             "quote(other_info) FROM wpdata")),
             QStringList{"NULLNULL''"});
}

namespace {

// The aircraft file of the reference rows with `rows` after the XXABC record.
QByteArray aircraftFileWith(const QByteArray& rows)
{
    QByteArray file = fileBytes(exchangeData(QStringLiteral("aircraft.crv")));
    const qsizetype next = file.indexOf("XXNUL;");
    file.insert(next, rows);
    return file;
}

// Gives the points as seq:cg:weight, separated by spaces. The inner SELECT sorts them by position
// before they are joined. Without any rows the aggregate still returns one row, holding NULL, so
// first() has something to read and the result is an empty string.
QString envelopeOf(NavDatabase& db, const char* registration)
{
    return db
        .query(QStringLiteral("SELECT group_concat(seq||':'||cg||':'||weight, ' ') FROM (SELECT * "
                              "FROM acenvelope WHERE registration=? ORDER BY seq)"),
               {QString::fromLatin1(registration)})
        .first()
        .value(0)
        .toString();
}

// The envelope that fillAircraftRows() stores for XXABC, in the form envelopeOf() returns.
const QString StoredEnvelope =
    QStringLiteral("0:35.0:1500.0 1:35.0:1950.0 2:39.5:2450.0 3:47.3:2450.0 4:47.3:1500.0");

} // namespace

void tst_Import::aircraftRowsFollowTheRecord_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ReplaceChoice>("answer");
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<int>("flightPlans");
    // A file without any "#+" lines, like one written before aircraft had such rows.
    const QByteArray older = aircraftFileWith({});
    // Three points for XXABC and no flight plan row, so that the effect on a table the file does
    // not mention can be seen too.
    const QByteArray other = aircraftFileWith("#+acenvelope;XXABC;0;1;2\r\n#+acenvelope;XXABC;1;3;"
                                              "4.25\r\n#+acenvelope;XXABC;2;5;1\r\n");
    // Replacing an aircraft replaces its rows as well. The file has none, so the stored envelope
    // and flight plan go.
    QTest::newRow("older file replaces: no rows")
        << older << ReplaceChoice::Replace << QString() << 0;
    QTest::newRow("older file kept: rows stay")
        << older << ReplaceChoice::KeepThis << StoredEnvelope << 1;
    // The flight plan count is 0 because the file brings no row for it: the stored one belonged to
    // the replaced record and does not survive beside the new envelope.
    QTest::newRow("file's rows replace")
        << other << ReplaceChoice::Replace << "0:1.0:2.0 1:3.0:4.25 2:5.0:1.0" << 0;
    QTest::newRow("file's rows kept out")
        << other << ReplaceChoice::KeepThis << StoredEnvelope << 1;
}

void tst_Import::aircraftRowsFollowTheRecord()
{
    QFETCH(QByteArray, file);
    QFETCH(ReplaceChoice, answer);
    QFETCH(QString, envelope);
    QFETCH(int, flightPlans);
    TestEnvironment env;
    fillReferenceTables(env.db());
    fillAircraftRows(env.db());
    const QString path = env.path(QStringLiteral("in.crv"));
    writeBytes(path, file);
    ScriptedReplace replace;
    // Both aircraft of the file are already stored, so there are two prompts: the answer under
    // test goes to XXABC, and XXNUL is kept.
    replace.answers = {answer, ReplaceChoice::KeepThis};
    QVERIFY(ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase::Aircraft));
    QCOMPARE(envelopeOf(env.db(), "XXABC"), envelope);
    QCOMPARE(rowCount(env.db(), QStringLiteral("acflightplan")), flightPlans);

    // Added as new, an aircraft of an older file has no rows, whatever was left under its name.
    TestEnvironment empty;
    // A leftover point without an aircraft. XXABC is missing from acdata, so it is added without a
    // prompt, and this row must be removed all the same. Otherwise the new aircraft would get an
    // envelope that was never its own.
    empty.db().execute(QStringLiteral("INSERT INTO acenvelope VALUES ('XXABC', 0, 9, 9)"));
    QVERIFY(
        ImportFile(empty.db(), empty.prompter, replace.hooks, path, ExchangeDatabase::Aircraft));
    QCOMPARE(envelopeOf(empty.db(), "XXABC"),
             file.contains("#+") ? QStringLiteral("0:1.0:2.0 1:3.0:4.25 2:5.0:1.0") : QString());
}

void tst_Import::damagedRowLinesWriteNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("database");
    QTest::addColumn<QString>("message");
    const QByteArray good = "#+acenvelope;XXABC;0;35;1500\r\n";
    const auto ac = int(ExchangeDatabase::Aircraft);
    // Builds the expected message. The number is the line in the file counted from 1, with comment
    // lines included, unlike the record number in the message about wrong field counts.
    auto at = [](int line, const char* why) {
        return QStringLiteral("The Import file is corrupt at line %1: %2. Nothing was imported.")
            .arg(line)
            .arg(QString::fromUtf8(why));
    };
    QTest::newRow("unknown table")
        << aircraftFileWith(good + "#+acweather;XXABC;1\r\n") << ac
        << at(12, "the table 'acweather' is not one the Aircraft Database carries");
    // The registration counts as a value: XXABC, 0 and 35 are the three found.
    QTest::newRow("a value short") << aircraftFileWith("#+acenvelope;XXABC;0;35\r\n") << ac
                                   << at(11, "it holds 3 values where a row of acenvelope has 4");
    QTest::newRow("letters in a number")
        << aircraftFileWith("#+acenvelope;XXABC;0;3x5;1500\r\n") << ac
        << at(11, "'3x5' is not a number with the decimal separator '.', as the column 'cg' of "
                  "acenvelope needs");
    // 0.5 is a valid number, so this case needs a check of its own for columns that hold whole
    // numbers.
    QTest::newRow("position not whole")
        << aircraftFileWith("#+acenvelope;XXABC;0.5;35;1500\r\n") << ac
        << at(11, "'0.5' is not a whole number, as the column 'seq' of acenvelope needs");
    QTest::newRow("aircraft not in the file")
        << aircraftFileWith(good + "#+acenvelope;XXABD;1;35;1950\r\n") << ac
        << at(12,
              "its row of acenvelope belongs to the aircraft 'XXABD', which is not in the file");
    // Registration and seq together identify a point, so the second copy is refused instead of
    // replacing the first.
    QTest::newRow("position given twice")
        << aircraftFileWith(good + good) << ac
        << at(12, "its row of acenvelope repeats one given before for 'XXABC' (the same "
                  "registration and seq)");
    // Each row is fine by itself; the fault shows when the rows of an aircraft are taken together.
    // The message therefore gives the line of the first one, 11.
    QTest::newRow("envelope of two points")
        << aircraftFileWith(good + "#+acenvelope;XXABC;1;35;1950\r\n") << ac
        << at(11, "the rows of acenvelope for 'XXABC' make no envelope (The numeric CG envelope "
                  "needs at least three points; it has 2)");
    // Sorted by seq, the points are (0,0), (1,1), (1,0) and (0,1), and the edges 1 to 2 and 3 to 4
    // cross at (0.5,0.5). Taken in file order the crossing edges would be 2 to 3 and 4 to 1, so
    // the numbers in the message prove the sorting. The message counts points from 1, seq from 0.
    QTest::newRow("crossed envelope, in the order of its positions")
        << aircraftFileWith("#+acenvelope;XXABC;3;0;1\r\n#+acenvelope;XXABC;0;0;0\r\n"
                            "#+acenvelope;XXABC;1;1;1\r\n#+acenvelope;XXABC;2;1;0\r\n")
        << ac
        << at(11, "the rows of acenvelope for 'XXABC' make no envelope (The edges of the numeric "
                  "CG envelope from point 1 to 2 and from point 3 to 4 cross)");
    QTest::newRow("in a waypoint file")
        << header() + waypointLine("ZZZZ", "AAAA") + good << int(ExchangeDatabase::Waypoints)
        << at(4, "the table 'acenvelope' is not one the Waypoint Database carries");
}

void tst_Import::damagedRowLinesWriteNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(int, database);
    QFETCH(QString, message);
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("in.crv"));
    writeBytes(path, file);
    ScriptedReplace replace;
    QVERIFY(!ImportFile(env.db(), env.prompter, replace.hooks, path, ExchangeDatabase(database)));
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(env.prompter.shown.at(0).icon, MessageIcon::Error);
    // The aircraft and waypoint records in these files are good, so empty tables show that the row
    // lines are checked before any record is written.
    for (const char* table : {"acdata", "acenvelope", "wpdata"}) {
        QCOMPARE(rowCount(env.db(), QString::fromLatin1(table)), 0);
    }
}

// A record and its rows are kept together or not at all.
void tst_Import::refusedRowUndoesItsRecord()
{
    TestEnvironment env;
    // The trigger lets the points 0 to 2 in and refuses the point 3. By then the aircraft and
    // three of its rows have been inserted, so the undo has real work to do.
    env.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON acenvelope WHEN "
                                    "NEW.seq = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ScriptedReplace replace;
    QVERIFY(!ImportFile(env.db(), env.prompter, replace.hooks,
                        exchangeData(QStringLiteral("aircraft_rows.crv")),
                        ExchangeDatabase::Aircraft));
    QCOMPARE(env.prompter.texts(),
             QStringList{"Record number 1 was corrupt, Aborting import. Please check the import "
                         "file for errors"});
    // With nothing stored before the first record, all three tables must be empty again. An
    // aircraft left with part of its envelope would look complete to the user.
    QCOMPARE(rowCount(env.db(), QStringLiteral("acdata")), 0);
    QCOMPARE(rowCount(env.db(), QStringLiteral("acenvelope")), 0);
    QCOMPARE(rowCount(env.db(), QStringLiteral("acflightplan")), 0);
}

// Runs without a GUI: the prompts go to the recording prompter and the scripted hooks, so no
// window is opened.
QTEST_GUILESS_MAIN(tst_Import)
#include "tst_import.moc"
