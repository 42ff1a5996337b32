// SPDX-License-Identifier: GPL-3.0-or-later
// How long a whole-route recalculation takes: a 200-leg route over 50,000 waypoints, against a
// bare read of the same 200 rows and a rewrite of their five computed columns in one transaction.
// Run: ./bench_recalculate; CORVANE_BENCH_RUNS sets the number of timed runs (default 30), and
// TMPDIR=/dev/shm leaves the disk's flush out of both figures.
#include "base/preferences.h"
#include "route/recalculate.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace {

// Fills a test database with waypoints, one aircraft and a route, then times two callables in turn
// and prints their medians and ratios. A point's number fixes its name, FIR and position, so the
// route can name its points without a query. Order matters: points and route are loaded first, one
// untimed recalculation fills the computed columns, and the timed loop starts only after the
// checks on its result. The bare rewrite puts back the values it read, so the recalculated figures
// survive it.
constexpr int Points = 50000;
constexpr int Legs = 200;
// An unset, non-numeric, zero or negative value gives 30, so Runs is at least 1 and median() has
// an element to pick.
const int Runs = qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS") > 0
                     ? qEnvironmentVariableIntValue("CORVANE_BENCH_RUNS")
                     : 30;

// Points spread over 20 FIRs: P00001 at N40 05, then 5 minutes further north each, ten to a
// degree, and a degree further east every 200 points.
void loadPoints(NavDatabase& db)
{
    // Positions are degrees times 100 plus minutes. For P00137, (137 % 200) / 10 = 13 and 137 % 10
    // = 7, so the latitude is 4000 + 1300 + 35 = 5335, N53 35. Positions repeat after 200 x 40 =
    // 8,000 points, but the names stay unique.
    db.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
            "INSERT INTO wpdata (wp_name, wp_fir, icao_name, Type, latitude, longitude, elevation, "
            "Var, nav_aid_ident, freq, tran_alt, MSA, taxi_out, other_info) "
            "SELECT 'Point ' || i, 'E' || char(65 + i % 20) || 'ES', printf('P%05d', i), "
            "CASE i % 10 WHEN 0 THEN 'AD' ELSE 'Rep' END, "
            "4000 + (i % 200) / 10 * 100 + (i % 10) * 5, 2000 + (i / 200) % 40 * 100, "
            "300, 5, 'N/A', 'N/A', 5000, 'N/A', 5, 'N/A' FROM n"),
        {Points});
}

// Must give the same letter as char(65 + i % 20) in loadPoints(), or the route would name points
// under the wrong FIR. For 210, 210 % 20 = 10 gives K, so EKES.
QString fir(int i)
{
    return QStringLiteral("E%1ES").arg(QChar(u'A' + i % 20));
}
// Has to pad as P%05d does in loadPoints(): 11 gives P00011.
QString ident(int i)
{
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Departure is point 10 and the legs run to points 11 to 210, the last being the destination.
// Points 10, 210, 220 and 230 are multiples of ten, which loadPoints() stores with type AD; a Legs
// value not divisible by ten would put the destination and both alternates on Rep points.
void loadRoute(NavDatabase& db)
{
    Transaction tx(db);
    db.insert(QStringLiteral("acdata"), {{QStringLiteral("registration"), QStringLiteral("BENCH")},
                                         {QStringLiteral("climb_rate"), 600},
                                         {QStringLiteral("climb_tas"), 80},
                                         {QStringLiteral("cruise_tas75"), 118},
                                         {QStringLiteral("cruise_tas65"), 108},
                                         {QStringLiteral("descent_tas"), 120},
                                         {QStringLiteral("descent_rate"), 500},
                                         {QStringLiteral("ff_climb"), 40},
                                         {QStringLiteral("ff_75_cruise"), 36},
                                         {QStringLiteral("ff_65_cruise"), 31},
                                         {QStringLiteral("ff_descent"), 25}});
    db.insert(QStringLiteral("route_info"),
              {{QStringLiteral("route_name"), QStringLiteral("editor")},
               {QStringLiteral("departure_fir"), fir(10)},
               {QStringLiteral("departure_AD"), ident(10)},
               {QStringLiteral("departure_QNH"), 1013},
               {QStringLiteral("destination_fir"), fir(Legs + 10)},
               {QStringLiteral("destination_AD"), ident(Legs + 10)},
               {QStringLiteral("destination_QNH"), 1013},
               {QStringLiteral("ac"), QStringLiteral("BENCH")},
               {QStringLiteral("cruise_level"), 65},
               {QStringLiteral("cruise_setting"), QStringLiteral("High Power")},
               {QStringLiteral("SID_Length"), 10},
               {QStringLiteral("SID_Add"), true},
               {QStringLiteral("STAR_length"), 12},
               {QStringLiteral("STAR_add"), true},
               {QStringLiteral("ALT_fir"), fir(Legs + 20)},
               {QStringLiteral("ALT_name"), ident(Legs + 20)},
               {QStringLiteral("ALT_fl"), 40},
               {QStringLiteral("ALT_dist"), 5},
               {QStringLiteral("ALT_wd"), 250},
               {QStringLiteral("ALT_ws"), 15},
               {QStringLiteral("ALT2_fir"), fir(Legs + 30)},
               {QStringLiteral("ALT2_name"), ident(Legs + 30)},
               {QStringLiteral("ALT2_fl"), 40},
               {QStringLiteral("ALT2_dist"), 5},
               {QStringLiteral("ALT2_wd"), 250},
               {QStringLiteral("ALT2_ws"), 15}});
    for (int leg = 1; leg <= Legs; ++leg) {
        // The wind changes from leg to leg, 200 to 289 degrees and 10 to 34 in speed: leg 90 gets
        // 200 and 10 + 15 = 25. The computed columns are left out, for the first recalculation to
        // fill.
        db.insert(QStringLiteral("route_editor"), {{QStringLiteral("Line"), leg * 10},
                                                   {QStringLiteral("AWY"), QStringLiteral("DCT")},
                                                   {QStringLiteral("FIR"), fir(leg + 10)},
                                                   {QStringLiteral("CheckPoint"), ident(leg + 10)},
                                                   {QStringLiteral("WD"), 200 + leg % 90},
                                                   {QStringLiteral("WS"), 10 + leg % 25}});
    }
    tx.commit();
}

// The floor the recalculation is measured against: read the rows, write their five computed
// columns back, one transaction, through the same adapter.
void readAndRewrite(NavDatabase& db)
{
    Transaction tx(db);
    const RowSet rows = db.query(
        QStringLiteral("SELECT Line, MT, MH, dist, GS, ETE FROM route_editor ORDER BY Line"));
    for (const Row& r : rows) {
        // Line is read first but bound last, as the key of the UPDATE.
        db.execute(
            QStringLiteral("UPDATE route_editor SET MT=?, MH=?, dist=?, GS=?, ETE=? WHERE Line=?"),
            {r.value(1), r.value(2), r.value(3), r.value(4), r.value(5), r.value(0)});
    }
    tx.commit();
}

// Wall-clock and CPU time of one call, in milliseconds.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Counts the calling thread only, so time spent waiting for the disk shows in the wall clock and
// not here. Only the difference between two readings has a meaning.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

Timing timeOnce(const std::function<void()>& run)
{
    QElapsedTimer wall;
    const double cpu0 = threadCpuMs();
    wall.start();
    run();
    // A braced list is evaluated left to right, so the wall clock is read before the CPU clock.
    return {double(wall.nsecsElapsed()) / 1e6, threadCpuMs() - cpu0};
}

// Works on a copy, since sorting reorders it. For an even count it takes the upper middle value:
// with 30 runs index 15, the 16th smallest. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

class bench_Recalculate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recalculateAgainstReadAndRewrite();
};

void bench_Recalculate::recalculateAgainstReadAndRewrite()
{
    TestEnvironment env;
    loadPoints(env.db());
    loadRoute(env.db());
    const Preferences preferences;

    Recalculation last;
    auto recalc = [&] { last = RecalculateRoute(env.db(), preferences, RouteWindowState{}); };
    auto bare = [&] { readAndRewrite(env.db()); };
    recalc(); // warm the page cache
    bare();
    // A failed check leaves the function, so no figures are printed for a route whose legs did not
    // all get a GS above 0.
    QVERIFY(last.printable);
    QCOMPARE(env.db()
                 .query(QStringLiteral("SELECT count(*) FROM route_editor WHERE GS > 0"))
                 .first()
                 .value(0)
                 .toInt(),
             Legs);

    // The two alternate, so that whatever else the machine is doing weighs on both alike.
    std::vector<double> recalcWall, recalcCpu, bareWall, bareCpu;
    for (int i = 0; i < Runs; ++i) {
        const Timing r = timeOnce(recalc);
        const Timing b = timeOnce(bare);
        recalcWall.push_back(r.wall);
        recalcCpu.push_back(r.cpu);
        bareWall.push_back(b.wall);
        bareCpu.push_back(b.cpu);
    }
    const double rw = median(recalcWall), rc = median(recalcCpu);
    const double bw = median(bareWall), bc = median(bareCpu);
    std::printf("%d legs over %d waypoints, medians of %d runs (wall clock / CPU):\n"
                "  RecalculateRoute      %7.2f ms / %7.2f ms\n"
                "  read and rewrite      %7.2f ms / %7.2f ms\n"
                "  ratio                 %7.2f    / %7.2f\n",
                Legs, Points, Runs, rw, rc, bw, bc, rw / bw, rc / bc);
}

QTEST_GUILESS_MAIN(bench_Recalculate)
#include "bench_recalculate.moc"
