// SPDX-License-Identifier: GPL-3.0-or-later
// An import killed at any moment leaves an intact database holding a prefix of the file's
// records, each record whole.
#include "exchangefixture.h"

#include "support/randomkills.h"

#include <QtTest>

using namespace corvane;
using namespace corvane::test;

// The single slot repeats one cycle: the import runs until it is killed, a new connection checks
// what is on disk, and the table is emptied so that the next run starts from record 0.
class tst_ImportCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedImportKeepsWholeRecordPrefix();
};

namespace {

constexpr int Records = 20000;

// Builds the 14 fields of a waypoint line from `i` alone, so the check can rebuild the expected
// text without reading the file. record(9001) has latitude 1.5 (9001 % 9000, then ".5") and
// longitude -9002. Halves and whole numbers up to 20000 survive a float exactly, which the text
// comparison needs.
QByteArray record(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "POINT " + n + ";ZZZZ;P" + n + ";Rep;" + QByteArray::number(i % 9000) + ".5;-" +
           QByteArray::number(i + 1) + ";" + n + ";1;NAV" + n + ";N/A;" + n + ";N/A;5;note of " + n;
}

// The import of `file`, in short batches so that kills fall between many commits.
bool runImport(const QString& database, const QString& file)
{
    auto db = NavDatabase::open(database, TestPassword);
    ScriptedPrompter prompter;
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    return ImportFile(*db, prompter, hooks, file, ExchangeDatabase::Waypoints, {100});
}

} // namespace

void tst_ImportCrash::killedImportKeepsWholeRecordPrefix()
{
    // The records use '.' and the file has no line naming the separator, so the locale is fixed
    // here instead of coming from the machine.
    QLocale::setDefault(QLocale::c());
    TestEnvironment env;
    const QString file = env.path(QStringLiteral("big.crv"));
    QByteArray bytes;
    for (int i = 0; i < Records; ++i) {
        bytes += record(i) + "\r\n";
    }
    writeBytes(file, bytes);
    env.closeDatabase();

    QList<int> kept;
    killAtRandomMoments(
        20, 20261215, [&] { return runImport(env.databasePath(), file); },
        [&] {
            auto db = NavDatabase::open(env.databasePath(), TestPassword);
            // Rows left from an earlier run would shift the numbering, and row n would no longer
            // match record(n).
            db->execute(QStringLiteral("DELETE FROM wpdata"));
        },
        [&] {
            auto db = NavDatabase::open(env.databasePath(), TestPassword);
            QCOMPARE(integrity(*db), QStringLiteral("ok"));
            Cursor rows = db->cursor(QStringLiteral("SELECT * FROM wpdata ORDER BY rowid"));
            int n = 0;
            while (rows.next()) {
                QByteArray line;
                for (int i = 0; i < rows.columnCount(); ++i) {
                    if (i > 0) {
                        line += ';';
                    }
                    // Seven significant digits give back the shortest form that record() writes:
                    // 8999.5 stays "8999.5" and 20000 stays "20000".
                    const QVariant v = rows.value(i);
                    line += v.typeId() == QMetaType::Double
                                ? QByteArray::number(v.toDouble(), 'g', 7)
                                : v.toString().toUtf8();
                }
                // A missing, reordered or partly written row differs here. On failure the macro
                // leaves only this lambda, so `kept` gets no entry for that kill.
                QCOMPARE(line, record(n));
                ++n;
            }
            kept << n;
        });
    // Both 0 and 20000 rows pass the check, so this list is what shows whether the kills fell
    // inside the import.
    qInfo() << "records kept at the kills:" << kept;
}

QTEST_GUILESS_MAIN(tst_ImportCrash)
#include "tst_importcrash.moc"
