// SPDX-License-Identifier: GPL-3.0-or-later
// Both imports stopped from outside, by a full disk or by another program writing to the
// database: the message says which, and the counts are those of the records kept.
#include "exchange/ourairports.h"
#include "exchangefixture.h"
#include "support/diskfullvfs.h"
#include "support/otherwriter.h"

#include <QRegularExpression>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr int Points = 300;

// Each row has the nine columns of the header, the last one empty. The idents differ (ZZ-0, ZZ-1
// and so on), so a complete import leaves `Points` separate rows, and the country ZZ is the one
// runImport() asks for.
QByteArray airportsFile()
{
    QByteArray bytes = "id,ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,"
                       "gps_code\n";
    for (int i = 0; i < Points; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += n + ",ZZ-" + n + ",small_airport,Field " + n + ",10.5,-20.25," + n + ",ZZ,\n";
    }
    return bytes;
}

// The first line names the decimal separator, so reading the numbers does not depend on the
// locale. Only the ident changes between records, which keeps the 300 of them distinct.
QByteArray exchangeFile()
{
    QByteArray bytes = "# This file uses a '.' as decimal separator\r\n";
    for (int i = 0; i < Points; ++i) {
        bytes += "Field;ZZZZ;ZZ-" + QByteArray::number(i) + ";Rep;1;2;3;0;N/A;N/A;0;N/A;0;N/A\r\n";
    }
    return bytes;
}

// Travels through the test tables as an int and is cast back with Import(kind), which spares
// registering the type with Qt's meta-object system.
enum class Import { OurAirports, Exchange };

struct Outcome {
    QString message;
    int kept = 0; // waypoints in the table afterwards
};

// Runs the import with records committed together over `batchMs`.
QString runImport(TestEnvironment& env, Import kind, qint64 batchMs)
{
    SilentProgress progress;
    // The callback gives a fixed answer to a replace question, so no run waits for a user.
    ImportHooks hooks{
        progress, [](const QString&, const QString&, int) { return ReplaceChoice::KeepAll; }, {}};
    if (kind == Import::OurAirports) {
        const QString path = env.path(QStringLiteral("airports.csv"));
        writeBytes(path, airportsFile());
        OurAirportsOptions options;
        options.country = QStringLiteral("ZZ");
        options.fir = QStringLiteral("ZZZZ");
        options.batchMs = batchMs;
        // With a summary the text is built from it; without one, control falls through to the
        // messages the prompter was shown, which is where the tests look for the reason of a stop.
        if (const auto summary =
                importOurAirports(env.db(), env.prompter, hooks, {path}, options)) {
            return ourAirportsSummaryText(*summary);
        }
    } else {
        const QString path = env.path(QStringLiteral("waypoints.crv"));
        writeBytes(path, exchangeFile());
        // The result is dropped because the callers judge the import by its message and by the
        // rows in the table.
        ImportFile(env.db(), env.prompter, hooks, path, ExchangeDatabase::Waypoints, {batchMs});
    }
    return env.prompter.texts().join(QLatin1Char('\n'));
}

// The count the stop message gives as kept.
int keptInMessage(Import kind, const QString& message)
{
    // The two imports word the count differently: one has it on a line of its own, the other at
    // the very end, so "kept before it stopped: 42" gives 42.
    const QRegularExpression count(kind == Import::OurAirports
                                       ? QStringLiteral("\nAdded: (\\d+)\n")
                                       : QStringLiteral("kept before it stopped: (\\d+)$"));
    const QRegularExpressionMatch m = count.match(message);
    // -1 can never equal a row count, so a message without the number fails the comparison even
    // when nothing was kept.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class tst_ImportFailures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the VFS is in place before a TestEnvironment opens a
    // database.
    void initTestCase() { DiskFullVfs::install(); }
    // Runs after each data row, also after one that failed early, so a full disk never carries
    // over into the next row.
    void cleanup() { DiskFullVfs::makeRoom(); }
    void fullDisk_data();
    void fullDisk();
    void otherWriter_data();
    void otherWriter();
};

void tst_ImportFailures::fullDisk_data()
{
    QTest::addColumn<int>("kind");
    // 3600000 ms is an hour, far longer than 300 records take, so everything waits for one commit;
    // 0 makes every record its own commit.
    QTest::addColumn<qint64>("batchMs");
    // Bytes that can still be written before the disk counts as full. fullDisk() also uses 0 to
    // tell the rows where nothing may be kept from those where some records must be.
    QTest::addColumn<qint64>("room");
    const int oa = int(Import::OurAirports);
    const int ex = int(Import::Exchange);
    // One batch held in memory that the disk refuses at its commit: nothing is kept.
    QTest::newRow("OurAirports, one batch") << oa << qint64(3600000) << qint64(0);
    QTest::newRow("exchange, one batch") << ex << qint64(3600000) << qint64(0);
    // A commit after every record until the disk fills: the records before it are kept.
    QTest::newRow("OurAirports, many commits") << oa << qint64(0) << qint64(256 * 1024);
    QTest::newRow("exchange, many commits") << ex << qint64(0) << qint64(256 * 1024);
}

void tst_ImportFailures::fullDisk()
{
    QFETCH(int, kind);
    QFETCH(qint64, batchMs);
    QFETCH(qint64, room);
    TestEnvironment env;
    // Set only after the environment exists, so creating the database does not use up the room.
    DiskFullVfs::fillAfter(room);
    const QString message = runImport(env, Import(kind), batchMs);
    // Space has to be back before the database is reopened and checked, since recovery after a
    // failed write may itself need to write.
    DiskFullVfs::makeRoom();
    QVERIFY2(message.startsWith(
                 QStringLiteral("The import stopped: The disk is full; the database %1 could not "
                                "be written.")
                     .arg(QDir::toNativeSeparators(env.databasePath()))),
             qPrintable(message));
    QCOMPARE(env.prompter.texts().size(), 1);
    // A new connection counts what reached the disk, not what the interrupted one still held in
    // memory.
    env.reopen();
    const int kept = rowCount(env.db(), QStringLiteral("wpdata"));
    QCOMPARE(keptInMessage(Import(kind), message), kept);
    if (room == 0) {
        QCOMPARE(kept, 0);
    } else {
        // Both bounds are strict: the 256 KB must hold some of the 300 records but not all.
        // Changing `Points`, the record size or the room can break this without any fault in the
        // import.
        QVERIFY2(kept > 0 && kept < Points, qPrintable(QString::number(kept)));
    }
    QCOMPARE(integrity(env.db()), QStringLiteral("ok"));
}

void tst_ImportFailures::otherWriter_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("OurAirports") << int(Import::OurAirports);
    QTest::newRow("exchange") << int(Import::Exchange);
}

void tst_ImportFailures::otherWriter()
{
    QFETCH(int, kind);
    TestEnvironment env;
    // Our own connection is closed first so that it cannot stand in the way of the other writer;
    // it is reopened once that one holds the database.
    env.closeDatabase();
    QString message;
    {
        // The block sets how long the other writer lives: it is destroyed at the closing brace,
        // and the second import below depends on that.
        const OtherWriter other(env.databasePath());
        QVERIFY(other.holds());
        env.reopen();
        // A short wait keeps the test quick, as the other writer does not let go while this import
        // runs.
        env.db().setBusyTimeout(std::chrono::milliseconds(20));
        message = runImport(env, Import(kind), 1000);
        const QString busy =
            QStringLiteral("The import stopped: The database %1 is busy with another program (")
                .arg(QDir::toNativeSeparators(env.databasePath()));
        QVERIFY2(message.startsWith(busy), qPrintable(message));
        // The text between the opening bracket and ", process" is left out of both comparisons;
        // only the process number is checked.
        QVERIFY2(
            message.contains(
                QStringLiteral(", process %1). Try again when it has finished.").arg(other.pid())),
            qPrintable(message));
    }
    QCOMPARE(keptInMessage(Import(kind), message), 0);
    // Nothing of the import holds the database: it takes the same file now.
    QVERIFY(!env.db().inTransaction());
    // Drops the stop message, so the second run starts with an empty list of messages.
    env.prompter.shown.clear();
    runImport(env, Import(kind), 1000);
    // Exactly 300 rows show that the second import was complete and that the stopped one had left
    // nothing behind.
    QCOMPARE(rowCount(env.db(), QStringLiteral("wpdata")), Points);
}

QTEST_GUILESS_MAIN(tst_ImportFailures)
#include "tst_importfailures.moc"
