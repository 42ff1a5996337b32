// SPDX-License-Identifier: GPL-3.0-or-later
// The database adapter: opening and its failures, typed conversion with refusal, transactions,
// quoting and binding.
#include "base/error.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "support/diskfullvfs.h"
#include "support/otherwriter.h"
#include "support/testenv.h"
#include "support/thrown.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sqlite3.h>

using namespace corvane;
using namespace corvane::test;

// Tests NavDatabase and its helpers Row, RowSet, PreparedStatement, Transaction and TimedBatch on
// real encrypted files. Most tests make a TestEnvironment, work through env.db(), and often call
// env.reopen() to show what truly reached the file. Failures are provoked for real: a second
// connection or OtherWriter holds the lock, DiskFullVfs takes away the disk space, or another
// connection changes the key. Each failure is checked by its error number and often its text, and
// then the data is read again to show that nothing was half written.
class tst_NavDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests, so the file layer that can play a full disk is in place before
    // the first connection opens.
    void initTestCase() { DiskFullVfs::install(); }
    // Runs after every test and data row, also after a failed one, so a test that stops while the
    // disk counts as full does not spoil the next.
    void cleanup() { DiskFullVfs::makeRoom(); }
    void missingFileFailsAndIsNotCreated();
    void wrongPasswordFailsAtOpen();
    void fileIsEncryptedAndOwnerOnly();
    void lockedFileFailsAtOpen();
    void busyNamesTheOtherProgram();
    void fullDiskIsSaid();
    void createRefusesExistingFile();
    void conversion_data();
    void conversion();
    void refusedRowLeavesTableAsItWas();
    void hostileTextIsStoredVerbatim_data();
    void hostileTextIsStoredVerbatim();
    void updateConvertsAndBindsWhere();
    void fieldsByNameWithoutRegardToCase();
    void firstOfEmptyResultIsNoCurrentRecord();
    void oneStatementAtATime();
    void refusedStatementsReleaseTheFile();
    void emptyPasswordIsRefused();
    void transactionsRollBackAndNest();
    void undoneTransactionRunsNothingMore();
    void timedBatchCommitsByTime();
    void timedBatchLostToAFullDisk_data();
    void timedBatchLostToAFullDisk();
    void timedBatchAfterABusyWrite();
    void quotedTableNames();
    void selectIntoKeepsDeclaredTypes();
    void unknownColumnIsRefused();
    void keyChangedElsewhereClosesTheConnection();
    void changeCountFollowsEveryWrite();
};

void tst_NavDatabase::missingFileFailsAndIsNotCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corvane.mdb"));
    try {
        NavDatabase::open(path, TestPassword);
        QFAIL("a missing file opened");
    } catch (const Error& e) {
        // Errors from the engine carry SQLite's own result code as their number; the adapter's own
        // refusals use ErrorNumber.
        QCOMPARE(e.number(), SQLITE_CANTOPEN);
        QVERIFY2(e.description().startsWith(QStringLiteral("Could not find file '")),
                 qPrintable(e.description()));
        QVERIFY(e.description().contains(path));
    }
    // SQLite can create a file when it opens a missing one; a mistyped path must not leave an
    // empty database behind.
    QVERIFY(!QFile::exists(path));
}

void tst_NavDatabase::wrongPasswordFailsAtOpen()
{
    TestEnvironment env;
    env.closeDatabase();
    try {
        NavDatabase::open(env.databasePath(), QStringLiteral("wrong"));
        QFAIL("a wrong password opened the database");
    } catch (const Error& e) {
        // The engine cannot tell a wrong key from a file that is no database, so both share this
        // code and text. The error has to come from open itself, not from the first query.
        QCOMPARE(e.number(), SQLITE_NOTADB);
        QCOMPARE(e.description(), QStringLiteral("file is encrypted or is not a database"));
    }
    // The right one still works afterwards.
    auto db = NavDatabase::open(env.databasePath(), TestPassword);
    // Reading a value proves that the key fits and that the failed attempt left the file as it
    // was.
    QCOMPARE(db->query(QStringLiteral("SELECT Version FROM Parameters"))
                 .first()
                 .text(QStringLiteral("Version")),
             Schema::CurrentVersion);
}

void tst_NavDatabase::fileIsEncryptedAndOwnerOnly()
{
    TestEnvironment env;
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("EFES"), QStringLiteral("SECRETPOINT")));
    // Closed first, so that the bytes read below are the finished file.
    env.closeDatabase();
    QFile file(env.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An unencrypted SQLite file begins with this text and holds table names and stored text in
    // readable form, so each of the three checks would fail on one.
    QVERIFY(!bytes.startsWith("SQLite format 3"));
    QVERIFY(!bytes.contains("SECRETPOINT"));
    QVERIFY(!bytes.contains("wpdata"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    // Masks out the owner's bits: what remains must be empty, that is, no reading or writing for
    // the group or anyone else.
    QCOMPARE(file.permissions() & others, QFileDevice::Permissions());

    // A file made readable by others is closed up again when it is opened.
    QFile::setPermissions(env.databasePath(), file.permissions() | QFileDevice::ReadOther);
    env.reopen();
    QCOMPARE(QFile::permissions(env.databasePath()) & others, QFileDevice::Permissions());
}

// The environment's own connection takes the exclusive lock, and a second connection to the same
// file then tries to open it.
void tst_NavDatabase::lockedFileFailsAtOpen()
{
    TestEnvironment env;
    // Another connection holds an exclusive lock, as a program in the middle of writing would.
    env.db().execute(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer waited;
    waited.start();
    try {
        NavDatabase::open(env.databasePath(), TestPassword, std::chrono::milliseconds(20));
        QFAIL("a locked database opened");
    } catch (const Error& e) {
        QCOMPARE(e.number(), SQLITE_BUSY);
        // The lock is this process's own, so no other program is named.
        QCOMPARE(e.description(), QStringLiteral("The database %1 is busy with another program. "
                                                 "Try again when it has finished.")
                                      .arg(QDir::toNativeSeparators(env.databasePath())));
    }
    // The wait given to open is 20 ms. The bound of a second leaves room for a slow machine but
    // still shows a longer default wait.
    QVERIFY(waited.elapsed() < 1000);
    // Ends the transaction so that the lock is gone before the environment is taken down.
    env.db().execute(QStringLiteral("ROLLBACK"));
}

void tst_NavDatabase::busyNamesTheOtherProgram()
{
    // The other program's name and process number are looked up through the kernel's lock table,
    // which not every system has.
    if (!QFile::exists(QStringLiteral("/proc/locks"))) {
        QSKIP("the system shows no lock table");
    }
    TestEnvironment env;
    env.closeDatabase();
    const OtherWriter other(env.databasePath());
    QVERIFY(other.holds());
    // Opening succeeds although the other writer already holds its lock; only the write further
    // down is refused.
    env.reopen();
    env.db().setBusyTimeout(std::chrono::milliseconds(20));
    QFile comm(QStringLiteral("/proc/self/comm"));
    QVERIFY(comm.open(QIODevice::ReadOnly));
    // The other writer is expected under this test's own process name, so the name is read here
    // rather than written out; trimmed() removes the line end that comm carries.
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    try {
        env.db().insert(QStringLiteral("wpdata"),
                        waypointRecord(QStringLiteral("EFES"), QStringLiteral("A")));
        QFAIL("a locked database took a write");
    } catch (const Error& e) {
        QCOMPARE(e.number(), SQLITE_BUSY);
        QCOMPARE(e.description(),
                 QStringLiteral("The database %1 is busy with another program (%2, process %3). "
                                "Try again when it has finished.")
                     .arg(QDir::toNativeSeparators(env.databasePath()), name)
                     .arg(other.pid()));
    }
}

// The insert stands outside any transaction, so it commits by itself and meets the full disk at
// once. The message must name the database and tell the user what to do.
void tst_NavDatabase::fullDiskIsSaid()
{
    TestEnvironment env;
    DiskFullVfs::fillAfter(0);
    try {
        env.db().insert(QStringLiteral("wpdata"),
                        waypointRecord(QStringLiteral("EFES"), QStringLiteral("A")));
        QFAIL("a full disk took a write");
    } catch (const Error& e) {
        QCOMPARE(e.number(), SQLITE_FULL);
        QCOMPARE(e.description(), QStringLiteral("The disk is full; the database %1 could not be "
                                                 "written. Make room on that disk and try again.")
                                      .arg(QDir::toNativeSeparators(env.databasePath())));
    }
    DiskFullVfs::makeRoom();
    env.db().insert(QStringLiteral("wpdata"),
                    waypointRecord(QStringLiteral("EFES"), QStringLiteral("A")));
    env.reopen();
    // One row, not two: the refused insert left nothing, and the one made after there was room
    // again has reached the file.
    QCOMPARE(env.db().query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt(),
             1);
}

void tst_NavDatabase::createRefusesExistingFile()
{
    TestEnvironment env;
    // Creating over an existing file would lose its data, so create refuses even though a
    // different password is given.
    QVERIFY_THROWS_EXCEPTION(Error,
                             NavDatabase::create(env.databasePath(), QStringLiteral("other")));
    // The existing database is untouched.
    env.reopen();
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT count(*) AS n FROM Parameters"))
                 .first()
                 .value(0)
                 .toInt(),
             1);
}

// Values written through the adapter are converted to the declared type of their column or
// refused. acdata.ew is SMALLINT, base_moment FLOAT, cg_Xaxis DOUBLE, registration TEXT(20);
// route_info.SID_Add is YESNO.
void tst_NavDatabase::conversion_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // An invalid value also stands for a stored null, as in the row "null stays null"; whether a
    // row expects a refusal is told by errorNumber alone.
    QTest::addColumn<QVariant>("stored"); // invalid when refused
    // 0 means that the value is accepted.
    QTest::addColumn<int>("errorNumber");

    const QVariant refused;
    // Whole numbers are read back as 64-bit integers, hence the LL on the expected side.
    QTest::newRow("whole number") << "acdata"
                                  << "ew" << QVariant(710) << QVariant(710LL) << 0;
    // Blanks around a number in text are dropped, while letters after it, as in "12kg" below,
    // refuse the whole value.
    QTest::newRow("text number") << "acdata"
                                 << "ew" << QVariant(" 1157 ") << QVariant(1157LL) << 0;
    // Halves go to the even neighbour: 12.5 becomes 12, 13.5 becomes 14 and -0.5 becomes 0.
    QTest::newRow("half to even down") << "acdata"
                                       << "ew" << QVariant(12.5) << QVariant(12LL) << 0;
    QTest::newRow("half to even up") << "acdata"
                                     << "ew" << QVariant(13.5) << QVariant(14LL) << 0;
    QTest::newRow("minus half") << "acdata"
                                << "ew" << QVariant(-0.5) << QVariant(0LL) << 0;
    QTest::newRow("upper limit") << "acdata"
                                 << "ew" << QVariant(32767) << QVariant(32767LL) << 0;
    QTest::newRow("lower limit") << "acdata"
                                 << "ew" << QVariant("-32768") << QVariant(-32768LL) << 0;
    QTest::newRow("40000") << "acdata"
                           << "ew" << QVariant(40000) << refused << ErrorNumber::NumericOverflow;
    // Rounding comes before the range check: 32767.5 rounds to the even 32768, one more than the
    // column can hold.
    QTest::newRow("32767.5 rounds out")
        << "acdata"
        << "ew" << QVariant(32767.5) << refused << ErrorNumber::NumericOverflow;
    QTest::newRow("letters") << "acdata"
                             << "ew" << QVariant("abc") << refused << ErrorNumber::TypeConversion;
    QTest::newRow("number then letters")
        << "acdata"
        << "ew" << QVariant("12kg") << refused << ErrorNumber::TypeConversion;
    // Empty text is not taken as null or zero; it is refused like letters. Only a null value gives
    // a null.
    QTest::newRow("empty") << "acdata"
                           << "ew" << QVariant("") << refused << ErrorNumber::TypeConversion;
    // Infinity counts as a number out of range, not as a value of the wrong type.
    QTest::newRow("not finite") << "acdata"
                                << "ew" << QVariant(qInf()) << refused
                                << ErrorNumber::NumericOverflow;
    QTest::newRow("null stays null") << "acdata"
                                     << "ew" << QVariant() << QVariant() << 0;
    // The value is narrowed to single precision before it is stored: 3352.1 comes back as
    // 3352.10009765625.
    QTest::newRow("float precision")
        << "acdata"
        << "base_moment" << QVariant(3352.1) << QVariant(double(3352.1f)) << 0;
    // Single precision ends near 3.4e38, so 1e39 fits a DOUBLE column but not this one.
    QTest::newRow("float overflow")
        << "acdata"
        << "base_moment" << QVariant(1e39) << refused << ErrorNumber::NumericOverflow;
    QTest::newRow("double kept") << "acdata"
                                 << "cg_Xaxis" << QVariant("0.7") << QVariant(0.7) << 0;
    QTest::newRow("double letters")
        << "acdata"
        << "cg_Xaxis" << QVariant("x") << refused << ErrorNumber::TypeConversion;
    QTest::newRow("text fits") << "acdata"
                               << "registration" << QVariant(QString(20, u'A'))
                               << QVariant(QString(20, u'A')) << 0;
    // One character over the declared 20. The text is refused, not cut short.
    QTest::newRow("text too long")
        << "acdata"
        << "registration" << QVariant(QString(21, u'A')) << refused << ErrorNumber::FieldTooSmall;
    QTest::newRow("number into text") << "acdata"
                                      << "registration" << QVariant(12.5) << QVariant("12.5") << 0;
    QTest::newRow("memo any length")
        << "acdata"
        << "comment" << QVariant(QString(5000, u'x')) << QVariant(QString(5000, u'x')) << 0;
    // A true boolean is stored as -1, and so is the text "Yes" further down, but the number 1
    // keeps its value. Code that reads a flag must test for non-zero rather than for one of the
    // two.
    QTest::newRow("yes as -1") << "route_info"
                               << "SID_Add" << QVariant(true) << QVariant(-1LL) << 0;
    QTest::newRow("yes as 1 kept") << "route_info"
                                   << "SID_Add" << QVariant(1) << QVariant(1LL) << 0;
    QTest::newRow("no") << "route_info"
                        << "SID_Add" << QVariant(false) << QVariant(0LL) << 0;
    QTest::newRow("yes as text") << "route_info"
                                 << "SID_Add" << QVariant("Yes") << QVariant(-1LL) << 0;
    QTest::newRow("flag letters") << "route_info"
                                  << "SID_Add" << QVariant("maybe") << refused
                                  << ErrorNumber::TypeConversion;
}

// Writes one value into a fresh database and reads it back, or expects the given error and an
// empty table.
void tst_NavDatabase::conversion()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(int, errorNumber);

    TestEnvironment env;
    // Each row gets a key value beside the column under test; which column that is depends on the
    // table.
    const QString key = table == QLatin1String("acdata") ? QStringLiteral("registration")
                                                         : QStringLiteral("route_name");
    Record row{{key, QStringLiteral("KEY")}};
    if (column != key) {
        row.append({column, value});
    } else {
        // The key is itself the column under test, so it is written alone; otherwise the record
        // would name it twice.
        row = {{key, value}};
    }

    if (errorNumber) {
        try {
            env.db().insert(table, row);
            QFAIL("the value was accepted");
        } catch (const Error& e) {
            QCOMPARE(e.number(), errorNumber);
            // The user has to learn which field was refused, so the column's name must appear in
            // the text.
            QVERIFY2(e.description().contains(column), qPrintable(e.description()));
        }
        QVERIFY(env.db().query(QStringLiteral("SELECT * FROM %1").arg(table)).isEmpty());
        return;
    }
    env.db().insert(table, row);
    const QVariant read =
        env.db().query(QStringLiteral("SELECT * FROM %1").arg(table)).first().value(column);
    // Compared as variants without a conversion first, so a wrong kind of value is not smoothed
    // over by toInt() or toString().
    QCOMPARE(read, stored);
}

void tst_NavDatabase::refusedRowLeavesTableAsItWas()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    db.insert(QStringLiteral("acdata"), {{QStringLiteral("registration"), QStringLiteral("OHABC")},
                                         {QStringLiteral("ew"), 700},
                                         {QStringLiteral("mtow"), 1100}});
    // The first value fits, the second does not: the row keeps both old values.
    QVERIFY_THROWS_EXCEPTION(
        Error, db.update(QStringLiteral("acdata"),
                         {{QStringLiteral("ew"), 650}, {QStringLiteral("mtow"), 40000}},
                         QStringLiteral("registration=?"), {QStringLiteral("OHABC")}));
    // Had the values been written one by one, ew would now read 650. All must be converted before
    // the statement changes the row.
    const Row r = db.query(QStringLiteral("SELECT ew, mtow FROM acdata")).first();
    QCOMPARE(r.value(QStringLiteral("ew")).toInt(), 700);
    QCOMPARE(r.value(QStringLiteral("mtow")).toInt(), 1100);
}

void tst_NavDatabase::hostileTextIsStoredVerbatim_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QStringLiteral("O'HARE");
    QTest::newRow("sql fragment") << QStringLiteral("x'); DROP TABLE wpdata;--");
    QTest::newRow("double quotes") << QStringLiteral("\"EF\"\"HK\"");
    QTest::newRow("wildcards") << QStringLiteral("%_*?");
    QTest::newRow("blank inside") << QStringLiteral("EF HK");
}

// Sends the text through an insert, a query and a delete as a bound value, so nothing in it can
// act as SQL.
void tst_NavDatabase::hostileTextIsStoredVerbatim()
{
    QFETCH(QString, text);
    TestEnvironment env;
    NavDatabase& db = env.db();
    // A harmless second row, there to show a condition that matches too much: it must survive the
    // delete below.
    db.insert(QStringLiteral("wpdata"),
              waypointRecord(QStringLiteral("EFES"), QStringLiteral("PLAIN")));
    Record r = waypointRecord(QStringLiteral("EFES"), QStringLiteral("ODD"));
    r[0].second = text; // wp_name
    db.insert(QStringLiteral("wpdata"), r);

    const RowSet found = db.query(QStringLiteral("SELECT * FROM wpdata WHERE wp_name=?"), {text});
    // Exactly one hit, so a text such as %_*? is compared as it stands and not as a pattern that
    // fits both rows.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().text(QStringLiteral("wp_name")), text);
    QCOMPARE(db.query(QStringLiteral("SELECT * FROM wpdata")).size(), 2);
    db.execute(QStringLiteral("DELETE FROM wpdata WHERE wp_name=?"), {text});
    QCOMPARE(db.query(QStringLiteral("SELECT icao_name FROM wpdata"))
                 .first()
                 .text(QStringLiteral("icao_name")),
             QStringLiteral("PLAIN"));
}

void tst_NavDatabase::updateConvertsAndBindsWhere()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    db.insert(QStringLiteral("wpdata"),
              waypointRecord(QStringLiteral("EFES"), QStringLiteral("A")));
    db.insert(QStringLiteral("wpdata"),
              waypointRecord(QStringLiteral("ESAA"), QStringLiteral("A")));
    // Both rows are called A and differ only in wp_fir, so both bound values must land in their
    // right places for just one row to change. The elevation is given as text and has to be
    // converted.
    const int changed = db.update(
        QStringLiteral("wpdata"), {{QStringLiteral("elevation"), QStringLiteral("179")}},
        QStringLiteral("wp_fir=? AND icao_name=?"), {QStringLiteral("ESAA"), QStringLiteral("A")});
    QCOMPARE(changed, 1);
    const RowSet rows =
        db.query(QStringLiteral("SELECT wp_fir, elevation FROM wpdata ORDER BY wp_fir"));
    // Sorted by wp_fir, EFES comes first and must still read 0; ESAA is the row that was changed.
    QCOMPARE(rows.at(0).value(QStringLiteral("elevation")).toDouble(), 0.0);
    QCOMPARE(rows.at(1).value(QStringLiteral("elevation")).toDouble(), 179.0);
}

void tst_NavDatabase::fieldsByNameWithoutRegardToCase()
{
    TestEnvironment env;
    env.db().insert(
        QStringLiteral("wpdata"),
        waypointRecord(QStringLiteral("EFES"), QStringLiteral("EFHK"), QStringLiteral("AD")));
    const RowSet rows = env.db().query(QStringLiteral("SELECT * FROM wpdata WHERE type='AD'"));
    const Row& r = rows.first();
    QCOMPARE(r.text(QStringLiteral("type")), QStringLiteral("AD"));
    QCOMPARE(r.text(QStringLiteral("TYPE")), QStringLiteral("AD"));
    // Positions count from 0, so 2 is the third column, icao_name.
    QCOMPARE(r.value(2).toString(), QStringLiteral("EFHK"));
    QCOMPARE(rows.columnNames().size(), Schema::wpdata().size());
    try {
        r.value(QStringLiteral("nosuch"));
        QFAIL("an unknown field was read");
    } catch (const Error& e) {
        // A misspelt field name is an error, not an empty value that would pass unnoticed.
        QCOMPARE(e.number(), ErrorNumber::UnknownField);
    }

    // A row made empty, or left behind by a move, has no fields rather than a dangling name list.
    Row moved = r;
    const Row taken = std::move(moved);
    const Row blank;
    // as_const gives both pointers the same type, const Row*, without which the list in braces
    // would not compile.
    for (const Row* empty : {&std::as_const(moved), &blank}) {
        QCOMPARE(empty->columnCount(), 0);
        QVERIFY(empty->columnNames().isEmpty());
        QCOMPARE(thrownErrorNumber([&] { empty->value(QStringLiteral("type")); }),
                 ErrorNumber::UnknownField);
    }
    // The fields went over with the move, so they are still readable after the source has been
    // emptied.
    QCOMPARE(taken.text(QStringLiteral("type")), QStringLiteral("AD"));
}

void tst_NavDatabase::firstOfEmptyResultIsNoCurrentRecord()
{
    TestEnvironment env;
    const RowSet none = env.db().query(QStringLiteral("SELECT * FROM acdata WHERE registration=?"),
                                       {QStringLiteral("NONE")});
    QVERIFY(none.isEmpty());
    try {
        none.first();
        QFAIL("an empty result gave a row");
    } catch (const Error& e) {
        // Asking an empty result for its first row is an error in its own right; callers that
        // expect no match test isEmpty() before.
        QCOMPARE(e.number(), ErrorNumber::NoCurrentRecord);
        QCOMPARE(e.description(), QStringLiteral("No current record."));
    }
}

// SQLite compiles only the first statement of a text and hands back the rest, and it treats an
// unbound placeholder as null. Both would pass silently, so the adapter must refuse them itself.
void tst_NavDatabase::oneStatementAtATime()
{
    TestEnvironment env;
    QVERIFY_THROWS_EXCEPTION(
        Error, env.db().execute(QStringLiteral("DELETE FROM acdata; DROP TABLE wpdata")));
    QVERIFY(env.db().tableExists(QStringLiteral("wpdata")));
    // A trailing ';' alone is fine.
    env.db().execute(QStringLiteral("DELETE FROM acdata;"));
    // Parameters must match the placeholders.
    QVERIFY_THROWS_EXCEPTION(
        Error, env.db().query(QStringLiteral("SELECT * FROM wpdata WHERE icao_name=?")));
}

// SQLite does not fully close a connection that still has unfinished statements, so a statement
// forgotten on an error path would keep the file open. Counting the process's open files shows
// such a leak.
void tst_NavDatabase::refusedStatementsReleaseTheFile()
{
    TestEnvironment env;
    env.closeDatabase();
    const auto openFiles = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    // Statements refused after they were prepared, and a refused open: each connection must
    // close with its file when it goes.
    const auto round = [&env] {
        auto db = NavDatabase::open(env.databasePath(), TestPassword);
        QVERIFY_THROWS_EXCEPTION(
            Error, db->execute(QStringLiteral("DELETE FROM acdata; DROP TABLE wpdata")));
        QVERIFY_THROWS_EXCEPTION(
            Error, db->query(QStringLiteral("SELECT * FROM wpdata WHERE icao_name=?")));
        // One value too many is refused as well; the query before it gives one too few.
        QVERIFY_THROWS_EXCEPTION(Error, db->query(QStringLiteral("SELECT * FROM acdata"),
                                                  {QStringLiteral("one too many")}));
        QVERIFY_THROWS_EXCEPTION(Error, db->query(QStringLiteral("SELECT * FROM nosuchtable")));
        QVERIFY_THROWS_EXCEPTION(Error,
                                 NavDatabase::open(env.databasePath(), QStringLiteral("wrong")));
    };
    round(); // whatever the engine opens once and keeps is counted before
    const qsizetype before = openFiles();
    // A single descriptor lost in each round would put the count 20 above the one taken before.
    for (int i = 0; i < 20; ++i) {
        round();
    }
    QCOMPARE(openFiles(), before);
}

void tst_NavDatabase::emptyPasswordIsRefused()
{
    // An empty key would leave a new file unencrypted; the engine itself says "not an error".
    TestEnvironment env;
    env.closeDatabase();
    const QString fresh = env.path(QStringLiteral("fresh.mdb"));
    try {
        NavDatabase::create(fresh, QString());
        QFAIL("a database was created without a password");
    } catch (const Error& e) {
        QCOMPARE(e.description(), QStringLiteral("The database password is empty"));
    }
    // The refusal must come before the file is made, so nothing is left on the disk.
    QVERIFY(!QFile::exists(fresh));
    try {
        NavDatabase::open(env.databasePath(), QString());
        QFAIL("a database opened without a password");
    } catch (const Error& e) {
        QCOMPARE(e.description(), QStringLiteral("The database password is empty"));
    }
}

// A Transaction that ends without commit() undoes its work. The test shows this for an inner one
// inside an outer one, and then for a change to the table itself.
void tst_NavDatabase::transactionsRollBackAndNest()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    auto count = [&] {
        return db.query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt();
    };
    {
        Transaction outer(db);
        db.insert(QStringLiteral("wpdata"),
                  waypointRecord(QStringLiteral("EFES"), QStringLiteral("A")));
        {
            Transaction inner(db);
            db.insert(QStringLiteral("wpdata"),
                      waypointRecord(QStringLiteral("EFES"), QStringLiteral("B")));
            // not committed: B is undone, A stays
        }
        // Read while the outer transaction is still open: its own row A is visible and B is
        // already gone.
        QCOMPARE(count(), 1);
        outer.commit();
    }
    QCOMPARE(count(), 1);
    {
        Transaction tx(db);
        // SQLite undoes changes to a table's structure along with its rows, so the extra column
        // must be gone when tx ends.
        db.execute(QStringLiteral("ALTER TABLE wpdata ADD COLUMN extra SMALLINT"));
        db.insert(QStringLiteral("wpdata"),
                  waypointRecord(QStringLiteral("EFES"), QStringLiteral("C")));
    }
    QCOMPARE(count(), 1);
    QCOMPARE(db.columns(QStringLiteral("wpdata")).size(), Schema::wpdata().size());
    // A fresh connection sees only what was committed to the file.
    env.reopen();
    QCOMPARE(env.db().query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt(),
             1);
}

namespace {

int waypointCount(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt();
}

// Names the points by number: from 2 with a count of 3 gives P2, P3 and P4. Outside a transaction
// each insert commits by itself.
void insertWaypoints(NavDatabase& db, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        db.insert(QStringLiteral("wpdata"),
                  waypointRecord(QStringLiteral("EFES"), QStringLiteral("P%1").arg(i)));
    }
}

} // namespace

// A full disk at the commit makes the engine undo the whole transaction. Statements still run
// in its name would each be kept on their own, half of a unit of work: they are refused with the
// failure that ended it, and so is its commit.
void tst_NavDatabase::undoneTransactionRunsNothingMore()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    {
        Transaction tx(db);
        insertWaypoints(db, 0, 1);
        {
            Transaction inner(db);
            insertWaypoints(db, 1, 1);
            DiskFullVfs::fillAfter(0);
            // The COMMIT is sent as plain SQL, past both Transaction objects. They still exist
            // when the engine has already undone rows P0 and P1.
            QVERIFY_THROWS_EXCEPTION(Error, db.execute(QStringLiteral("COMMIT")));
            DiskFullVfs::makeRoom();
            QVERIFY(!db.inTransaction());
        }
        // An insert, a new nested transaction and the outer commit are tried in turn. There is
        // room on the disk again, yet each must fail with the earlier SQLITE_FULL.
        for (const auto& run : std::initializer_list<std::function<void()>>{
                 [&] { insertWaypoints(db, 2, 1); }, [&] { Transaction again(db); },
                 [&] { tx.commit(); }}) {
            try {
                run();
                QFAIL("a statement ran in work the engine had undone");
            } catch (const Error& e) {
                QCOMPARE(e.number(), SQLITE_FULL);
            }
        }
    }
    // Outside it, the connection works as before.
    insertWaypoints(db, 3, 1);
    env.reopen();
    // Only P3 is there: P0 and P1 were undone, and P2 was refused.
    QCOMPARE(waypointCount(env.db()), 1);
}

void tst_NavDatabase::timedBatchCommitsByTime()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    int commits = 0;
    {
        // An hour in milliseconds, far longer than the test runs, so only an explicit commit can
        // end this batch. The callback counts the commits.
        TimedBatch batch(db, 60LL * 60 * 1000, [&] { ++commits; });
        insertWaypoints(db, 0, 2);
        batch.tick(); // young: nothing committed yet
        QCOMPARE(commits, 0);
        batch.commit();
        // commit() keeps the two rows and begins the next batch at once, which is why the three
        // rows inserted after it can still be undone.
        QCOMPARE(commits, 1);
        insertWaypoints(db, 2, 3);
        // Ended without a commit: the second batch is undone, the first stays.
    }
    QCOMPARE(waypointCount(db), 2);
    {
        // With a limit of 0 the batch is due at the very first tick.
        TimedBatch batch(db, 0, [&] { ++commits; });
        insertWaypoints(db, 10, 1);
        batch.tick(); // old enough at once
        QCOMPARE(commits, 2);
        insertWaypoints(db, 11, 1);
        batch.finish();
        QCOMPARE(commits, 3);
        // finish() commits as well but, unlike commit() and tick(), begins no new batch, so no
        // transaction is left open.
        QVERIFY(!db.inTransaction());
    }
    env.reopen();
    // The two rows of the first block, one kept by the tick and one by finish().
    QCOMPARE(waypointCount(env.db()), 4);
}

// A full disk met at a commit or in the middle of a batch: the batch is undone whole, the
// failure says the disk is full, nothing is counted as committed, and the database works on
// once there is room.
void tst_NavDatabase::timedBatchLostToAFullDisk_data()
{
    QTest::addColumn<bool>("atCommit");
    QTest::newRow("at the commit") << true;
    QTest::newRow("at a write") << false;
}

void tst_NavDatabase::timedBatchLostToAFullDisk()
{
    QFETCH(bool, atCommit);
    TestEnvironment env;
    NavDatabase& db = env.db();
    // Committed before the batch begins, so it must outlast the loss.
    insertWaypoints(db, 0, 1);
    int commits = 0;
    // Kept outside the block so that the error can be examined after the batch has been destroyed.
    std::optional<Error> failure;
    {
        TimedBatch batch(db, 60LL * 60 * 1000, [&] { ++commits; });
        try {
            if (atCommit) {
                insertWaypoints(db, 1, 500); // held in the page cache until the commit
                DiskFullVfs::fillAfter(0);
                batch.finish();
            } else {
                // A small cache spills written pages to the file before the commit.
                db.execute(QStringLiteral("PRAGMA cache_size=5"));
                // Leaves 16 KiB of room, far less than 5000 rows need, so the fault comes during
                // the inserts rather than at the commit.
                DiskFullVfs::fillAfter(16LL * 1024);
                insertWaypoints(db, 1, 5000);
            }
            QFAIL("the full disk went unnoticed");
        } catch (const Error& e) {
            failure = e;
            QCOMPARE(e.number(), SQLITE_FULL);
            // What is left of the batch cannot be kept either: no second error about it.
            const std::optional<Error> lost = batch.keep();
            if (lost) {
                QCOMPARE(lost->number(), SQLITE_FULL);
            }
        }
    }
    QVERIFY(failure);
    QVERIFY(failure->description().startsWith(QStringLiteral("The disk is full")));
    // The callback may run only after a commit that succeeded.
    QCOMPARE(commits, 0);
    QVERIFY(!db.inTransaction());
    DiskFullVfs::makeRoom();
    insertWaypoints(db, 9000, 1);
    env.reopen();
    // The row from before the batch and the one written after there was room again; none of the
    // 500 or 5000 in between.
    QCOMPARE(waypointCount(env.db()), 2);
    // The engine's own check of the whole file: a write broken off halfway must not have damaged
    // its structure.
    QCOMPARE(env.db().query(QStringLiteral("PRAGMA integrity_check")).first().value(0).toString(),
             QStringLiteral("ok"));
}

// A write refused because another program holds the lock leaves nothing running that would keep
// the batch from its end.
void tst_NavDatabase::timedBatchAfterABusyWrite()
{
    TestEnvironment env;
    insertWaypoints(env.db(), 0, 1);
    env.closeDatabase();
    {
        // Declared first in the block and so destroyed last, which means the lock is held until
        // the batch and the prepared statement are gone.
        const OtherWriter other(env.databasePath());
        QVERIFY(other.holds());
        env.reopen();
        NavDatabase& db = env.db();
        db.setBusyTimeout(std::chrono::milliseconds(20));
        PreparedStatement insert = db.prepare(
            QStringLiteral("INSERT INTO wpdata (wp_fir, icao_name) VALUES ('EFES', 'B')"));
        TimedBatch batch(db, 60LL * 60 * 1000);
        // Reading still works under the other program's lock, and it makes the batch more than an
        // empty transaction before the write is tried.
        QVERIFY(db.query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0) == 1);
        try {
            insert.execute();
            QFAIL("a locked database took a write");
        } catch (const Error& e) {
            QCOMPARE(e.number(), SQLITE_BUSY);
        }
        // keep() hands back an error if the batch could not be kept. Nothing was written here, so
        // it must end without one.
        const std::optional<Error> lost = batch.keep();
        QVERIFY2(!lost, lost ? qPrintable(lost->description()) : "");
        QVERIFY(!db.inTransaction());
    }
    // The other program is gone: the same statement now writes.
    QCOMPARE(waypointCount(env.db()), 1);
    env.db()
        .prepare(QStringLiteral("INSERT INTO wpdata (wp_fir, icao_name) VALUES ('EFES', 'B')"))
        .execute();
    QCOMPARE(waypointCount(env.db()), 2);
}

void tst_NavDatabase::quotedTableNames()
{
    QCOMPARE(NavDatabase::quoteIdentifier(QStringLiteral("EFHK_ESSA")),
             QStringLiteral("\"EFHK_ESSA\""));
    // A double quote inside a name is doubled and the whole is put in quotes: a"b becomes "a""b".
    QCOMPARE(NavDatabase::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));

    TestEnvironment env;
    // An apostrophe, a double quote and a blank in one name, taken through creating, finding and
    // dropping the table.
    const QString name = QStringLiteral("O'HA\"RE_EF HK");
    env.db().selectInto(name, QStringLiteral("route_editor"));
    QVERIFY(env.db().tableExists(name));
    env.db().execute(QStringLiteral("DROP TABLE ") + NavDatabase::quoteIdentifier(name));
    QVERIFY(!env.db().tableExists(name));
    // The source table must still be there after its copy is dropped.
    QVERIFY(env.db().tableExists(QStringLiteral("route_editor")));
}

void tst_NavDatabase::selectIntoKeepsDeclaredTypes()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    db.insert(
        QStringLiteral("route_editor"),
        {{QStringLiteral("Line"), 20}, {QStringLiteral("CheckPoint"), QStringLiteral("HEL")}});
    db.insert(
        QStringLiteral("route_editor"),
        {{QStringLiteral("Line"), 10}, {QStringLiteral("CheckPoint"), QStringLiteral("TPR")}});
    db.selectInto(QStringLiteral("EFHK_EFTP"), QStringLiteral("route_editor"));

    const QList<ColumnInfo> copy = db.columns(QStringLiteral("EFHK_EFTP"));
    QCOMPARE(copy.size(), 11);
    const auto& original = Schema::routeEditor();
    for (int i = 0; i < copy.size(); ++i) {
        QCOMPARE(copy[i].name, original[i].name);
        // SQLite's own CREATE TABLE AS keeps only a rough type for each column, such as INT for
        // SMALLINT. The adapter converts by declared type, so the copy has to carry the original
        // words.
        QCOMPARE(copy[i].declaredType, original[i].type);
    }
    QCOMPARE(db.query(QStringLiteral("SELECT * FROM EFHK_EFTP")).size(), 2);
    // The copy refuses what the original refuses.
    QVERIFY_THROWS_EXCEPTION(
        Error, db.insert(QStringLiteral("EFHK_EFTP"), {{QStringLiteral("WD"), 40000}}));
}

// A column name cannot be bound like a value; it becomes part of the SQL text. It must therefore
// match a real column of the table before any statement is built.
void tst_NavDatabase::unknownColumnIsRefused()
{
    TestEnvironment env;
    try {
        env.db().insert(QStringLiteral("wpdata"),
                        {{QStringLiteral("wp_name; DROP TABLE wpdata"), 1}});
        QFAIL("an unknown column was written");
    } catch (const Error& e) {
        QCOMPARE(e.number(), ErrorNumber::UnknownField);
    }
    QVERIFY(env.db().tableExists(QStringLiteral("wpdata")));
}

// A second connection rekeys the file under an open one. The old connection can no longer read it
// and must neither write to it nor go on as if all were well.
void tst_NavDatabase::keyChangedElsewhereClosesTheConnection()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    int told = 0;
    db.setKeyLostHandler([&] { ++told; });
    db.insert(QStringLiteral("wpdata"),
              waypointRecord(QStringLiteral("EFIN"), QStringLiteral("A")));
    // Another program gives the file a new password while this connection is open.
    NavDatabase::open(env.databasePath(), TestPassword)->rekey(QStringLiteral("changed"));
    QFile file(env.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Taken after the rekey, so the comparison at the end shows whether the old connection wrote
    // anything at all.
    const QByteArray changed = file.readAll();
    file.close();

    // The first call finds out and says so in plain words, once; later ones fail at once.
    const auto failure = [&](const std::function<void()>& call) {
        // Turns a call's error into one line of number and text, so one comparison covers both; a
        // call that does not throw gives a text that cannot match.
        try {
            call();
        } catch (const Error& e) {
            return QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
        }
        return QStringLiteral("(no failure)");
    };
    const QString lost =
        QStringLiteral("%1 %2").arg(ErrorNumber::DatabaseKeyLost).arg(NavDatabase::keyLostText());
    QCOMPARE(failure([&] { db.query(QStringLiteral("SELECT * FROM wpdata")); }), lost);
    QVERIFY(db.keyLost());
    // The handler runs once, when the loss is found. The second check further down shows that
    // later failures do not call it again.
    QCOMPARE(told, 1);
    // Any of the three steps may be the one that throws; what counts is that the caller sees the
    // loss of the key and no error about the transaction.
    QCOMPARE(failure([&] {
                 Transaction tx(db);
                 db.insert(QStringLiteral("wpdata"),
                           waypointRecord(QStringLiteral("EFIN"), QStringLiteral("B")));
                 tx.commit();
             }),
             lost);
    QCOMPARE(failure([&] { db.cursor(QStringLiteral("SELECT * FROM wpdata")); }), lost);
    QCOMPARE(failure([&] { db.prepareInsert(QStringLiteral("wpdata")); }), lost);
    QCOMPARE(told, 1);
    env.closeDatabase();

    // The file is as the other program left it, whole, with the row written before the change.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), changed);
    // A journal left beside the file could be played back at the next opening and put pages under
    // the old key into the rekeyed file.
    QVERIFY(!QFile::exists(env.databasePath() + QStringLiteral("-journal")));
    auto reopened = NavDatabase::open(env.databasePath(), QStringLiteral("changed"));
    QCOMPARE(reopened->query(QStringLiteral("SELECT icao_name FROM wpdata"))
                 .first()
                 .text(QStringLiteral("icao_name")),
             QStringLiteral("A"));
}

// What a window keeps from a table stays valid exactly while the table's change count does.
void tst_NavDatabase::changeCountFollowsEveryWrite()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    const QString wp = QStringLiteral("wpdata");
    const QString ac = QStringLiteral("acdata");
    db.insert(wp, waypointRecord(QStringLiteral("EFES"), QStringLiteral("A")));

    // Each step must change wpdata's count; reads and other tables' writes leave it.
    const std::vector<std::pair<const char*, std::function<void()>>> writes{
        {"insert",
         [&] { db.insert(wp, waypointRecord(QStringLiteral("EFES"), QStringLiteral("B"))); }},
        {"update",
         [&] { db.execute(QStringLiteral("UPDATE wpdata SET wp_name='x' WHERE icao_name='B'")); }},
        {"prepared update, run twice",
         [&] {
             PreparedStatement st =
                 db.prepare(QStringLiteral("UPDATE wpdata SET wp_name=? WHERE icao_name='B'"));
             st.execute({QStringLiteral("y")});
             // The count must move with each run, not only when the statement is prepared, so it
             // is read between the two.
             const quint64 once = db.changeCount(wp);
             st.execute({QStringLiteral("z")});
             QVERIFY(db.changeCount(wp) != once);
         }},
        {"rolled back",
         [&] {
             // The row comes back, but the count must still change: something read while the
             // delete was in force would otherwise pass as current.
             Transaction tx(db);
             db.execute(QStringLiteral("DELETE FROM wpdata WHERE icao_name='A'"));
         }},
        {"delete of every row", [&] { db.execute(QStringLiteral("DELETE FROM wpdata")); }},
        {"another program's commit",
         [&] {
             // The commit comes from a second connection, so the first has to notice it from the
             // file and not from its own statements.
             auto other = NavDatabase::open(env.databasePath(), TestPassword);
             other->insert(wp, waypointRecord(QStringLiteral("EFES"), QStringLiteral("D")));
         }},
    };
    for (const auto& [what, write] : writes) {
        const quint64 before = db.changeCount(wp);
        db.query(QStringLiteral("SELECT * FROM wpdata"));
        db.execute(QStringLiteral("UPDATE acdata SET Type='x'"));
        QVERIFY2(db.changeCount(wp) == before, what);
        // acdata has no rows here, so its count moves for a write that matched none. A count that
        // changes too often only costs a fresh read; one that stays put would leave old data on
        // show.
        QVERIFY2(db.changeCount(ac) != before, what);
        write();
        QVERIFY2(db.changeCount(wp) != before, what);
        // Asking for the count must not change it.
        QVERIFY2(db.changeCount(wp) == db.changeCount(wp), what);
    }
    // A connection opened later never repeats an earlier one's count.
    const quint64 last = db.changeCount(wp);
    env.reopen();
    // Otherwise something kept from the old connection could be taken as valid on the new one.
    QVERIFY(env.db().changeCount(wp) != last);
}

// Starts the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(tst_NavDatabase)
#include "tst_navdatabase.moc"
