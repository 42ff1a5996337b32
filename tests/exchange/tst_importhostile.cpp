// SPDX-License-Identifier: GPL-3.0-or-later
// Files from another pilot are untrusted: each hostile file ends in a clear message, leaves no
// record in part and an intact database, and its values stay data.
#include "exchangefixture.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

const QByteArray Sep = "# This file uses a '.' as decimal separator\r\n";

// Always 14 fields unless an argument contains a semicolon. The default FIR and ident, ZZZZ and
// AAAA, are those of the row hostileFile() stores beforehand, so a default line meets an existing
// waypoint; cases that expect a new row pass another ident.
QByteArray wpLine(const QByteArray& name = "N", const QByteArray& fir = "ZZZZ",
                  const QByteArray& ident = "AAAA", const QByteArray& latitude = "1",
                  const QByteArray& elevation = "3", const QByteArray& note = "N/A")
{
    return name + ';' + fir + ';' + ident + ";Rep;" + latitude + ";2;" + elevation +
           ";0;N/A;N/A;0;N/A;0;" + note + "\r\n";
}

// Five fields are written out and the loop adds 41 zeros (5 to 45), 46 in all. `ew` is the fifth
// field, the one the SMALLINT cases vary.
QByteArray acLine(const QByteArray& registration, const QByteArray& type, const QByteArray& ew)
{
    QByteArray line = registration + ';' + type + ";E;C;" + ew;
    for (int i = 5; i < 46; ++i) {
        line += ";0";
    }
    return line + "\r\n";
}

// Expected where the line itself is not a usable record: a wrong number of fields, a blank line,
// or a control character other than tab. The whole message is compared, so the double space before
// the number matters.
QString corrupt(int n)
{
    return QStringLiteral("The Import file is corrupt at record number  %1. Make sure you "
                          "specified the correct database for import")
        .arg(n);
}

// Expected where the line splits into the right fields but a value cannot be stored, such as a
// number out of range, a text too long, or a known registration with another type.
QString fatal(int n)
{
    return QStringLiteral("Record number %1 was corrupt, Aborting import. Please check the import "
                          "file for errors")
        .arg(n);
}

// Counts lines of the file, comments included, unlike the two messages above, which count records.
QString tooLong(int line)
{
    return QStringLiteral("The import stopped: Line %1 of the file is longer than 1 MB (1048576 "
                          "bytes); no exchange file record is that long.")
        .arg(line);
}

QString imported(int n)
{
    return QStringLiteral("Imported %1 records successfully.").arg(n);
}

} // namespace

// hostileFile() runs once for each row of hostileFile_data(), which pairs a file with its one
// expected message and the row count afterwards. The other two slots cover what that table cannot
// express: side effects on disk and a file that does not exist.
class tst_ImportHostile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Many of the files have no separator line, so the locale is reset before each row to keep '.'
    // as the decimal sign.
    void init() { QLocale::setDefault(QLocale::c()); }
    void hostileFile_data();
    void hostileFile();
    void registrationIsNeverAPath();
    void missingFile();
};

void tst_ImportHostile::hostileFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("database");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rows"); // rows of the table afterwards (one stored row to start with)
    const int wp = int(ExchangeDatabase::Waypoints);
    const int ac = int(ExchangeDatabase::Aircraft);
    const int sid = int(ExchangeDatabase::SIDs);

    QTest::newRow("empty file") << QByteArray() << wp << imported(0) << 1;
    QTest::newRow("only comments") << QByteArray("#\r\n# x;y;z\r\n#") << wp << imported(0) << 1;
    // A record is read whole into memory: past 1 MB the file is refused before any is stored.
    QTest::newRow("10 MB single line") << QByteArray(10 << 20, 'A') << wp << tooLong(1) << 1;
    QTest::newRow("10 MB note") << Sep + wpLine("N", "ZZZZ", "BBBB", "1", "3",
                                                QByteArray(10 << 20, 'n'))
                                << wp << tooLong(2) << 1;
    // The note has 1048476 bytes and the other fields with their semicolons 40, so the line has
    // 1048516 before its line end, 60 below the limit of 1048576.
    QTest::newRow("note just under 1 MB")
        << Sep + wpLine("N", "ZZZZ", "BBBB", "1", "3", QByteArray((1 << 20) - 100, 'n')) << wp
        << imported(1) << 2;
    // The explicit length is needed: without it the QByteArray would end at the NUL and hold just
    // "N".
    QTest::newRow("NUL byte in a record") << wpLine(QByteArray("N\0X", 3)) << wp << corrupt(1) << 1;
    // The first record has the key of the stored row and the hook answers KeepAll, so the count
    // stays at 1 although the stop comes at record 2.
    QTest::newRow("control character in a record")
        << wpLine("ok") + wpLine("N", "ZZZZ", "B", "1", "3", "bell\a") << wp << corrupt(2) << 1;
    QTest::newRow("tab in a record") << wpLine("N\tX", "ZZZZ", "B") << wp << imported(1) << 2;
    static constexpr char png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR;;;";
    // sizeof keeps the zero bytes inside the array; the 1 taken off is the terminator of the
    // literal.
    QTest::newRow("binary file") << QByteArray(png, sizeof png - 1) << wp << corrupt(1) << 1;
    // 19999 separators enclose 20000 empty fields.
    QTest::newRow("20000 fields") << QByteArray(19999, ';') + "\r\n" << wp << corrupt(1) << 1;
    // The extra semicolon before the line end adds an empty 15th field, and even an empty one is
    // refused.
    QTest::newRow("one field too many")
        << wpLine().replace("\r\n", ";\r\n") << wp << corrupt(1) << 1;
    QTest::newRow("blank line") << wpLine() + "\r\n" << wp << corrupt(2) << 1;
    QTest::newRow("blanks only line") << QByteArray("   \r\n") << wp << corrupt(1) << 1;
    // A lone CR does not end a line, so both waypoints run together into one record with too many
    // fields, and the error names record 1.
    QTest::newRow("CR only line ends")
        << wpLine("A", "ZZZZ", "B1").replace("\r\n", "\r") + wpLine("A", "ZZZZ", "B2") << wp
        << corrupt(1) << 1;
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The row checks that such
    // a name is accepted, not which characters it becomes.
    QTest::newRow("invalid UTF-8 read as Windows-1252")
        << wpLine("\xC3\x28\xFF", "ZZZZ", "B") << wp << imported(1) << 2;
    QTest::newRow("SMALLINT too large") << acLine("XXBIG", "C172", "40000") << ac << fatal(1) << 1;
    // One below the smallest 16-bit value, -32768.
    QTest::newRow("SMALLINT too small") << acLine("XXBIG", "C172", "-32769") << ac << fatal(1) << 1;
    // 32767.5 lies halfway and rounds to the even 32768, one past the largest 16-bit value.
    // Cutting off the fraction would give 32767 and wrongly let it in.
    QTest::newRow("SMALLINT halves to even")
        << acLine("XXHALF", "C172", "32767.5") << ac << fatal(1) << 1;
    // Latitude is held in single precision, whose largest value is about 3.4e38. The next row
    // needs 1e309 because elevation is a double, which reaches about 1.8e308.
    QTest::newRow("FLOAT out of range") << wpLine("N", "ZZZZ", "B", "1e39") << wp << fatal(1) << 1;
    QTest::newRow("DOUBLE out of range")
        << wpLine("N", "ZZZZ", "B", "1", "1e309") << wp << fatal(1) << 1;
    QTest::newRow("infinity") << Sep + wpLine("N", "ZZZZ", "B", "inf") << wp << fatal(1) << 1;
    QTest::newRow("not a number") << Sep + wpLine("N", "ZZZZ", "B", "nan") << wp << fatal(1) << 1;
    QTest::newRow("letters for a number")
        << wpLine("N", "ZZZZ", "B", "north") << wp << fatal(1) << 1;
    QTest::newRow("sign only") << Sep + wpLine("N", "ZZZZ", "B", "-") << wp << fatal(1) << 1;
    QTest::newRow("thousands separator")
        << Sep + wpLine("N", "ZZZZ", "B", "1", "1,000") << wp << fatal(1) << 1;
    QTest::newRow("exponent") << Sep + wpLine("N", "ZZZZ", "B", "1", "1e3") << wp << imported(1)
                              << 2;
    QTest::newRow("FIR too long") << wpLine("N", "ZZZZZZZZZZZ") << wp << fatal(1) << 1;
    QTest::newRow("name too long")
        << wpLine(QByteArray(51, 'N'), "ZZZZ", "B") << wp << fatal(1) << 1;
    QTest::newRow("registration too long")
        << acLine(QByteArray(21, 'X'), "C172", "1") << ac << fatal(1) << 1;
    QTest::newRow("SQL in a key") << QByteArray("' OR ''=''--;x') DROP TABLE SID--;1\r\n") << sid
                                  << imported(1) << 2;
    // Both fields begin with the stored key, ZZAB and NORTH1A, followed by a quote and a
    // condition. Pasted into a statement they could match the stored row; as plain values they
    // form a new key, hence two rows.
    QTest::newRow("SQL in keys, stored verbatim")
        << QByteArray("ZZAB' OR 1=1--;NORTH1A\" --;1\r\n") << sid << imported(1) << 2;
    QTest::newRow("same registration, other type")
        << acLine("XXABC", "PA28", "1") << ac << fatal(1) << 1;
    // The two rows are the stored one and B1: a refusal at record 2 does not undo record 1.
    QTest::newRow("later record refused keeps earlier")
        << wpLine("N", "ZZZZ", "B1") + wpLine("N", "ZZZZ", "B2", "x") << wp << fatal(2) << 2;
    QTest::newRow("UTF-8 byte order mark")
        << "\xEF\xBB\xBF" + wpLine("N", "ZZZZ", "B") << wp << imported(1) << 2;
    // chopped(2) removes the CR LF, so the last record ends with the file and must still be
    // counted.
    QTest::newRow("no line end at the end")
        << wpLine("N", "ZZZZ", "B").chopped(2) << wp << imported(1) << 2;
    // The digit named as separator does not stop 2.5 from being read.
    QTest::newRow("separator line naming a digit")
        << "# This file uses a '1' as decimal separator\r\n" + wpLine("N", "ZZZZ", "B", "2.5") << wp
        << imported(1) << 2;
}

void tst_ImportHostile::hostileFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, database);
    QFETCH(QString, message);
    QFETCH(int, rows);
    TestEnvironment env;
    const auto db = ExchangeDatabase(database);
    // The table name comes from the program's own description of the exchange database, so the
    // setup and the counts below use the table the import writes to.
    const QString table = exchangeTable(db).table;
    // One stored row, which the file may try to change or harm.
    if (db == ExchangeDatabase::Waypoints) {
        env.db().insert(table, waypointRecord(QStringLiteral("ZZZZ"), QStringLiteral("AAAA")));
    } else if (db == ExchangeDatabase::SIDs) {
        env.db().insert(table, {{QStringLiteral("AD"), QStringLiteral("ZZAB")},
                                {QStringLiteral("name"), QStringLiteral("NORTH1A")},
                                {QStringLiteral("length"), 35}});
    } else if (db == ExchangeDatabase::Aircraft) {
        env.db().insert(table, {{QStringLiteral("registration"), QStringLiteral("XXABC")},
                                {QStringLiteral("Type"), QStringLiteral("C172")}});
    }
    const QString path = env.path(QStringLiteral("hostile.crv"));
    writeBytes(path, file);
    SilentProgress progress;
    ImportHooks hooks{
        progress, [](const QString&, const QString&, int) { return ReplaceChoice::KeepAll; }, {}};
    ImportFile(env.db(), env.prompter, hooks, path, db);
    // Comparing the whole list also fails on a second message, not just on a wrong one.
    QCOMPARE(env.prompter.texts(), QStringList{message});
    QCOMPARE(integrity(env.db()), QStringLiteral("ok"));
    // All four tables are checked whichever one was imported into, because a statement hidden in a
    // value could name another table.
    for (const QString& t : {QStringLiteral("wpdata"), QStringLiteral("acdata"),
                             QStringLiteral("SID"), QStringLiteral("STAR")}) {
        QVERIFY2(env.db().tableExists(t), qPrintable(t));
    }
    QCOMPARE(rowCount(env.db(), table), rows);
    // Whatever was kept, was kept after a restart.
    env.reopen();
    QCOMPARE(rowCount(env.db(), table), rows);
}

void tst_ImportHostile::registrationIsNeverAPath()
{
    TestEnvironment env;
    const QString path = env.path(QStringLiteral("sub/in.crv"));
    // path() above only builds the name; the folder has to exist before writeBytes() can create
    // the file in it.
    QDir(env.dir()).mkdir(QStringLiteral("sub"));
    writeBytes(path, acLine("../../x", "C172", "1") + acLine("/tmp/y", "C172", "1"));
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    // The import must succeed: a registration that looks like a path is an ordinary text value,
    // not an error.
    QVERIFY(ImportFile(env.db(), env.prompter, hooks, path, ExchangeDatabase::Aircraft));
    // Row 0 in rowid order is the first record, and its dots and slashes must come back unchanged.
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT registration FROM acdata ORDER BY rowid"))
                 .at(0)
                 .text(QStringLiteral("registration")),
             QStringLiteral("../../x"));
    // Nothing was made of it on disk: no picture, no file of that name anywhere near.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("x.BMP"))));
    // The folder of the import file is the likeliest place for a stray file, so its listing must
    // hold the input alone.
    QCOMPARE(QDir(env.dir() + QStringLiteral("/sub")).entryList(QDir::Files),
             QStringList{QStringLiteral("in.crv")});
}

void tst_ImportHostile::missingFile()
{
    TestEnvironment env;
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    QVERIFY(!ImportFile(env.db(), env.prompter, hooks, env.path(QStringLiteral("gone.crv")),
                        ExchangeDatabase::SIDs));
    // Checked before at(0): on failure the macro returns, so an empty list is never indexed.
    QCOMPARE(env.prompter.texts().size(), 1);
    // Only the fixed parts of the message are compared, since the path between them differs from
    // run to run.
    QVERIFY(env.prompter.texts().at(0).startsWith(QStringLiteral("The file ")));
    QVERIFY(env.prompter.texts().at(0).contains(QStringLiteral("cannot be read")));
}

QTEST_GUILESS_MAIN(tst_ImportHostile)
#include "tst_importhostile.moc"
