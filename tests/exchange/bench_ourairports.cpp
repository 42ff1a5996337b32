// SPDX-License-Identifier: GPL-3.0-or-later
// How long the OurAirports import of a whole-world-sized airports.csv takes, filtered to one
// country and unfiltered, against the sqlcipher shell's .import of the same rows into the same
// table of a keyed database. Both sides run as whole processes from a fresh copy of one empty
// database, in turn, so that they pay alike for the start, the key and the disk.
// Run: ./bench_ourairports; CORVANE_BENCH_RUNS sets the number of timed pairs (default 5) and
// CORVANE_BENCH_DIR keeps the generated files there for other timers.
#include "db/navdatabase.h"
#include "nav/navigation.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

// Keep this at or below 81600. generate() fills bands of 1200 rows, and band 68 would start at
// longitude -180 + 68 * 5.3 = 180.4. The present value ends in band 66, near 169.9.
constexpr int Rows = 80000;
// Unset, non-numeric, zero and negative settings all fall back to 5, so median() is handed at
// least one value.
const int Runs = qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS") > 0
                     ? qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS")
                     : 5;

// Roughly the published file's mix: many small fields and heliports, some closed, few large.
const char* typeOf(int i)
{
    // Of 20 consecutive rows 1 is large, 2 are medium, 4 heliports, 2 closed, 1 a seaplane base
    // and 10 small.
    switch (i % 20) {
    case 0:
        return "large_airport";
    case 1:
    case 2:
        return "medium_airport";
    case 3:
    case 4:
    case 5:
    case 6:
        return "heliport";
    case 7:
    case 8:
        return "closed";
    case 9:
        return "seaplane_base";
    default:
        return "small_airport";
    }
}

bool taken(int i)
{
    // The suffix keeps the large, medium and small airports, 13 rows in 20, so 80000 rows give
    // 52000 stored ones. The choice has to agree with what the import itself takes, or the row
    // counts compared after the runs differ.
    const QByteArray t = typeOf(i);
    return t.endsWith("_airport");
}

// A third of the rows in one big country, the rest spread over 240 others.
QByteArray countryOf(int i)
{
    if (i % 3 == 0) {
        return "US";
    }
    const int c = (i / 3) % 240;
    return c == 7 ? QByteArray("FI")
                  : QByteArray(1, char('A' + c / 26 % 26)) + char('A' + c % 26 + 0);
}

// The row counts the imports must end with: all for the unfiltered case, country for the one
// limited to FI.
struct Generated {
    int all = 0;
    int country = 0;
};

// airports.csv in the published layout, and the rows the import stores as CSV for the shell.
Generated generate(const QString& dir)
{
    // The three files are flushed and closed as these objects go out of scope, so another process
    // can read them in full once generate() has returned.
    QFile airports(dir + QStringLiteral("/airports.csv"));
    QFile allRows(dir + QStringLiteral("/rows_all.csv"));
    QFile fiRows(dir + QStringLiteral("/rows_fi.csv"));
    if (!airports.open(QIODevice::WriteOnly) || !allRows.open(QIODevice::WriteOnly) ||
        !fiRows.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the bench files");
    }
    airports.write("\"id\",\"ident\",\"type\",\"name\",\"latitude_deg\",\"longitude_deg\","
                   "\"elevation_ft\",\"continent\",\"iso_country\",\"iso_region\",\"municipality\","
                   "\"scheduled_service\",\"gps_code\",\"iata_code\",\"local_code\",\"home_link\","
                   "\"wikipedia_link\",\"keywords\"\n");
    Generated g;
    for (int i = 0; i < Rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray ident = "X" + QByteArray::number(i).rightJustified(6, '0');
        // Within a band the latitude climbs from -60 to just under 60 in tenths of a degree; the i
        // % 7 term shifts it by up to 0.00738 so that the values need more digits.
        const double lat = -60.0 + (i % 1200) * 0.1 + (i % 7) * 0.00123;
        const int band = i / 1200; // 1200 aerodromes a band of longitude
        const double lon = -180.0 + band * 5.3 + (i % 11) * 0.0137;
        // The comma and the quotes force a quoted field with its inner quotes doubled, so both
        // sides have CSV unescaping to do.
        const QByteArray name = "Field " + n + ", \"synthetic\"";
        const QByteArray c = countryOf(i);
        QByteArray quotedName = name;
        quotedName.replace("\"", "\"\"");
        airports.write(n + ",\"" + ident + "\",\"" + typeOf(i) + "\",\"" + quotedName + "\"," +
                       QByteArray::number(lat, 'f', 6) + "," + QByteArray::number(lon, 'f', 6) +
                       "," + QByteArray::number(i % 3000) + ",\"EU\",\"" + c + "\",\"" + c +
                       "-01\",\"Town " + n + "\",\"no\",\"\",\"\",\"\",\"\",\"\",\"\"\n");
        if (!taken(i)) {
            continue;
        }
        // These files get no header line, because .import into an existing table stores each line
        // as a row. The 14 fields go to the columns of wpdata by position.
        const QByteArray row = "\"" + quotedName + "\",EFES," + ident + ",AD," +
                               QByteArray::number(degreesToDegMin(lat), 'g', 7) + "," +
                               QByteArray::number(degreesToDegMin(lon), 'g', 7) + "," +
                               QByteArray::number(i % 3000) + ",0,N/A,N/A,,N/A,5,N/A\n";
        allRows.write(row);
        ++g.all;
        if (c == "FI") {
            fiRows.write(row);
            ++g.country;
        }
    }
    return g;
}

double median(std::vector<double> v)
{
    // Sorts its own copy, so the caller's order stays. An even count takes the upper of the two
    // middle values: four values give index 2, the third smallest. The vector must not be empty.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall-clock milliseconds of one whole process, from a fresh copy of the empty database.
double timeProcess(const QString& base, const QString& target, const QString& program,
                   const QStringList& arguments, const QByteArray& input)
{
    // QFile::copy() does not overwrite, so the database of the previous run has to go first. Both
    // steps come before the timer starts and are not measured.
    QFile::remove(target);
    if (!QFile::copy(base, target)) {
        qFatal("cannot copy the database");
    }
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    p.write(input);
    // The end of input tells the shell that its script is finished; without it the shell would
    // wait for more, and the unlimited wait below would not return.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (p.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    }
    return ms;
}

int rowCount(const QString& database)
{
    auto db = NavDatabase::open(database, TestPassword);
    return db->query(QStringLiteral("SELECT count(*) FROM wpdata")).first().value(0).toInt();
}

} // namespace

class bench_OurAirports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importAgainstShell();
};

void bench_OurAirports::importAgainstShell()
{
    QTemporaryDir temp;
    const QString dir = qEnvironmentVariableIsSet("CORVANE_BENCH_DIR")
                            ? qEnvironmentVariable("CORVANE_BENCH_DIR")
                            : temp.path();
    // Creates dir itself as well, so it has to come before generate(), which opens its files
    // there.
    QDir().mkpath(dir + QStringLiteral("/ours"));
    const Generated g = generate(dir);
    const QString base = dir + QStringLiteral("/base.mdb");
    {
        // The environment is used for its database file alone, closed before it is copied. A
        // base.mdb left in a kept directory is removed because the copy would not replace it.
        TestEnvironment env;
        env.closeDatabase();
        QFile::remove(base);
        QVERIFY(QFile::copy(env.databasePath(), base));
    }
    const QString ours = dir + QStringLiteral("/ours/corvane.mdb");
    const QString shell = dir + QStringLiteral("/shell.mdb");
    // The processes started below inherit this, which points them at a configuration directory of
    // the benchmark's own instead of the user's.
    qputenv("XDG_CONFIG_HOME", (dir + QStringLiteral("/xdg")).toUtf8());
    const QString plan = QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan");
    const QByteArray password = TestPassword.toUtf8() + '\n';

    struct Case {
        const char* label;
        QStringList country;
        QString rows;
        int expected;
    };
    const Case cases[] = {
        {"one country (FI)",
         {QStringLiteral("--country"), QStringLiteral("FI")},
         QStringLiteral("rows_fi.csv"),
         g.country},
        {"every country", {}, QStringLiteral("rows_all.csv"), g.all},
    };
    std::printf("%d rows in airports.csv (%lld bytes); %d pairs of runs each, medians:\n", Rows,
                QFileInfo(dir + QStringLiteral("/airports.csv")).size(), Runs);
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("--dir"),
                         dir + QStringLiteral("/ours"),
                         QStringLiteral("--password-stdin"),
                         QStringLiteral("import-ourairports"),
                         dir + QStringLiteral("/airports.csv"),
                         QStringLiteral("--fir"),
                         QStringLiteral("EFES"),
                         QStringLiteral("--keep-all")};
        args << (c.country.isEmpty() ? QStringList{QStringLiteral("--all-countries")} : c.country);
        // The key must be set before the first access to the encrypted database, and csv mode
        // before .import, or the quoted names would be split at their commas.
        const QByteArray script = "PRAGMA key = '" + TestPassword.toUtf8() + "';\n.mode csv\n" +
                                  ".import " + (dir + QLatin1Char('/') + c.rows).toUtf8() +
                                  " wpdata\n";
        std::vector<double> a, b, ratio;
        // With 5 runs, 6 pairs are started and the first is dropped.
        for (int i = 0; i < Runs + 1; ++i) {
            const double x = timeProcess(base, ours, plan, args, password);
            const double y = timeProcess(base, shell, QStringLiteral("sqlcipher"), {shell}, script);
            if (i == 0) {
                continue; // warm-up
            }
            a.push_back(x);
            b.push_back(y);
            // The ratio is kept per pair, so a slow spell that hits both halves largely cancels
            // out. Its median can differ from the quotient of the two medians: pairs of 10/5, 12/8
            // and 20/9 ms give 2.0, while the medians 12 and 8 give 1.5.
            ratio.push_back(x / y);
        }
        // Each run began from a fresh copy, so the databases hold the rows of the last pair, not a
        // sum over the runs.
        QCOMPARE(rowCount(ours), c.expected);
        QCOMPARE(rowCount(shell), c.expected);
        std::printf("  %-18s %6d rows: import-ourairports %8.1f ms, sqlcipher .import %8.1f ms, "
                    "ratio %.2f\n",
                    c.label, c.expected, median(a), median(b), median(ratio));
    }
}

QTEST_GUILESS_MAIN(bench_OurAirports)
#include "bench_ourairports.moc"
