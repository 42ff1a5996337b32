// SPDX-License-Identifier: GPL-3.0-or-later
// An OurAirports import killed at any moment leaves an intact database holding the first points
// of the file, each of them whole.
#include "base/progress.h"
#include "db/navdatabase.h"
#include "exchange/ourairports.h"
#include "support/randomkills.h"
#include "support/testenv.h"

#include <QFile>
#include <QtTest>

using namespace corvane;
using namespace corvane::test;

class tst_OurAirportsCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedImportKeepsWholePoints();
};

namespace {

constexpr int Points = 20000;

// Longitude W020 plus i % 60 whole minutes, elevation i feet: every column tells the point.
QByteArray airportLine(int i)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray minutes = QByteArray::number(20.0 + (i % 60) / 60.0, 'f', 7);
    return n + ",\"ZZ-" + n + "\",\"small_airport\",\"Field " + n + "\",10.5,-" + minutes + "," +
           n + ",\"ZZ\",\"\"\n";
}

QString expectedRow(int i)
{
    const QString n = QString::number(i);
    // The model gives -7.91 to -8.34 along those minutes of N10 30 on the import's day; the
    // transition altitude is the import's default.
    return QStringLiteral("Field %1|ZZZZ|ZZ-%1|AD|1030|%2|%1|-8|N/A|N/A|5000|N/A|5|N/A")
        .arg(n)
        .arg(-(2000 + i % 60));
}

// The import of `file`, in short batches so that kills fall between many commits.
bool runImport(const QString& database, const QString& file)
{
    auto db = NavDatabase::open(database, TestPassword);
    ScriptedPrompter prompter;
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    OurAirportsOptions options;
    options.country = QStringLiteral("ZZ");
    options.fir = QStringLiteral("ZZZZ");
    options.taxiOut = 5;
    options.date = QDate(2026, 6, 1);
    options.batchMs = 20;
    return importOurAirports(*db, prompter, hooks, {file}, options).has_value();
}

} // namespace

void tst_OurAirportsCrash::killedImportKeepsWholePoints()
{
    TestEnvironment env;
    const QString file = env.path(QStringLiteral("airports.csv"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("id,ident,type,name,latitude_deg,longitude_deg,elevation_ft,iso_country,"
                "gps_code\n");
        for (int i = 0; i < Points; ++i) {
            f.write(airportLine(i));
        }
    }
    env.closeDatabase();

    QList<int> kept;
    killAtRandomMoments(
        20, 20261215, [&] { return runImport(env.databasePath(), file); },
        [&] {
            auto db = NavDatabase::open(env.databasePath(), TestPassword);
            db->execute(QStringLiteral("DELETE FROM wpdata"));
        },
        [&] {
            auto db = NavDatabase::open(env.databasePath(), TestPassword);
            QCOMPARE(
                db->query(QStringLiteral("PRAGMA integrity_check")).first().value(0).toString(),
                QStringLiteral("ok"));
            Cursor rows = db->cursor(QStringLiteral("SELECT * FROM wpdata ORDER BY rowid"));
            int n = 0;
            while (rows.next()) {
                QStringList parts;
                for (int c = 0; c < rows.columnCount(); ++c) {
                    const QVariant v = rows.value(c);
                    parts << (v.isNull() ? QStringLiteral("NULL")
                              : v.typeId() == QMetaType::Double
                                  ? QString::number(v.toDouble(), 'g', 7)
                                  : v.toString());
                }
                QCOMPARE(parts.join(QLatin1Char('|')), expectedRow(n));
                ++n;
            }
            kept << n;
        });
    qInfo() << "points kept at the kills:" << kept;
}

QTEST_GUILESS_MAIN(tst_OurAirportsCrash)
#include "tst_ourairportscrash.moc"
