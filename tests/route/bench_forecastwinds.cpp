// How long filling a 200-leg route's winds from a whole-world forecast file takes: a generated
// 0.25 degree file (1440 x 721 points, 8 isobaric levels, 3 forecast times, u, v and t: 72
// messages), against ecCodes' own grib_get_data decoding the messages the route uses.
// Run: ./bench_forecastwinds (it writes some 300 MB in a temporary folder; TMPDIR chooses where).
#include "base/preferences.h"
#include "nav/navigation.h"
#include "route/forecastfile.h"
#include "route/routewinds.h"
#include "support/gribfixture.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <cstdio>

using namespace corvane;
using namespace corvane::test;

namespace {

// Fixes the size of the whole run: the number of P waypoints, of route_editor rows and, with the
// two alternates added, of winds the plan must hold.
constexpr int Legs = 200;
// Keep these in descending pressure. The search for used levels takes the next element as the
// neighbour with lower pressure.
const QList<long> Levels{1000, 925, 850, 700, 600, 500, 400, 300};
const QDateTime T0(QDate(2026, 12, 18), QTime(0, 0), QTimeZone::utc());
const QList<QDateTime> Times{T0, T0.addSecs(qint64{24} * 3600), T0.addSecs(qint64{48} * 3600)};
// The counts and the edges must agree on the 0.25 degree step: 360 / 1440 in longitude and 180 /
// 720 in latitude, as both poles are rows.
const GribGrid World{1440, 721, 90, 0, -90, 359.75, false};
constexpr double Pi = 3.14159265358979;

// Smooth fields that differ with the level and the time, so no value repeats the next.
std::vector<GribField> worldFields(const QList<long>& levels, const QList<QDateTime>& times)
{
    std::vector<GribField> fields;
    for (const QDateTime& t : times) {
        // Days since T0, so 0, 1 and 2 for the three forecast times.
        const double phase = double(T0.secsTo(t)) / 86400.0;
        for (long level : levels) {
            const double k = double(level) / 1000.0;
            // The lambdas copy k and phase because they are called after these loop variables are
            // gone. At 1000 hPa, latitude 0, longitude 0 and T0, u is 25 * 1 * 1 + 6 * 0 = 25.
            fields.push_back({QStringLiteral("u"), level, t, [=](double lat, double lon) {
                                  return 25 * k * std::cos(lat * Pi / 90) +
                                         6 * std::sin((lon / 30 + phase) * Pi);
                              }});
            // Longitude enters with a period of 90 degrees, so the field joins up where 359.75
            // meets 0. A day adds half a wave, which turns the sign of v.
            fields.push_back({QStringLiteral("v"), level, t, [=](double lat, double lon) {
                                  return 8 * std::sin((lat / 15 + phase) * Pi) *
                                         std::cos(lon * Pi / 45);
                              }});
            // Longitude plays no part here. Over the equator at T0 this gives 288 at 1000 hPa and
            // 261.4 at 300 hPa, and one less for each later day.
            fields.push_back({QStringLiteral("t"), level, t, [=](double lat, double) {
                                  return 250 + 38 * k * std::cos(lat * Pi / 180) - phase;
                              }});
        }
    }
    return fields;
}

// Point i of the route: a zigzag across Europe, some 20 NM a leg.
QPair<double, double> routePoint(int i)
{
    // Point 0 is at 45, -10 and point 200 near 52.9, 50. Indexes below 34 give negative
    // longitudes, while the grid counts from 0 to 359.75, so -10 has to be found at 350.
    return {45 + 8 * std::sin(i / 25.0), -10 + 0.3 * i};
}

// Fills the tables that the wind planning works from. The rows refer to each other by text, so the
// FIR, the identifiers and the registration must be spelled alike in all of them.
void loadRoute(NavDatabase& db)
{
    // One transaction spans the deletes and some 400 inserts, up to the commit at the end.
    Transaction tx(db);
    auto point = [&](const QString& ident, int i, const QString& type) {
        const auto [lat, lon] = routePoint(i);
        Record r = waypointRecord(QStringLiteral("BNCH"), ident, type, DegreesToDegMin(lat),
                                  DegreesToDegMin(lon));
        db.insert(QStringLiteral("wpdata"), r);
    };
    // Index -1 puts the departure one step before P0. The destination and the alternates continue
    // the same curve after the last leg, at longitudes 50, 50.3 and 50.6.
    point(QStringLiteral("DEP"), -1, QStringLiteral("AD"));
    for (int leg = 0; leg < Legs; ++leg) {
        point(QStringLiteral("P%1").arg(leg), leg, QStringLiteral("Rep"));
    }
    point(QStringLiteral("DEST"), Legs, QStringLiteral("AD"));
    point(QStringLiteral("ALT"), Legs + 1, QStringLiteral("AD"));
    point(QStringLiteral("ALT2"), Legs + 2, QStringLiteral("AD"));
    // The registration is what the ac column of route_info names below.
    db.insert(QStringLiteral("acdata"), {{QStringLiteral("registration"), QStringLiteral("BENCH")},
                                         {QStringLiteral("climb_rate"), 600},
                                         {QStringLiteral("climb_tas"), 80},
                                         {QStringLiteral("cruise_tas75"), 160},
                                         {QStringLiteral("cruise_tas65"), 150},
                                         {QStringLiteral("descent_tas"), 150},
                                         {QStringLiteral("descent_rate"), 500},
                                         {QStringLiteral("ff_climb"), 40},
                                         {QStringLiteral("ff_75_cruise"), 36},
                                         {QStringLiteral("ff_65_cruise"), 31},
                                         {QStringLiteral("ff_descent"), 25}});
    const QString fir = QStringLiteral("BNCH");
    // Any earlier editor row goes first, so that exactly one describes the route.
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    db.insert(QStringLiteral("route_info"),
              {{QStringLiteral("route_name"), QStringLiteral("editor")},
               {QStringLiteral("departure_fir"), fir},
               {QStringLiteral("departure_AD"), QStringLiteral("DEP")},
               {QStringLiteral("departure_QNH"), 1013},
               {QStringLiteral("destination_fir"), fir},
               {QStringLiteral("destination_AD"), QStringLiteral("DEST")},
               {QStringLiteral("destination_QNH"), 1013},
               {QStringLiteral("ac"), QStringLiteral("BENCH")},
               {QStringLiteral("cruise_level"), 65},
               {QStringLiteral("cruise_setting"), QStringLiteral("High Power")},
               {QStringLiteral("SID_Length"), 10},
               {QStringLiteral("SID_Add"), true},
               {QStringLiteral("STAR_length"), 12},
               {QStringLiteral("STAR_add"), true},
               {QStringLiteral("ALT_fir"), fir},
               {QStringLiteral("ALT_name"), QStringLiteral("ALT")},
               {QStringLiteral("ALT_fl"), 40},
               {QStringLiteral("ALT_dist"), 5},
               {QStringLiteral("ALT_wd"), 0},
               {QStringLiteral("ALT_ws"), 0},
               {QStringLiteral("ALT2_fir"), fir},
               {QStringLiteral("ALT2_name"), QStringLiteral("ALT2")},
               {QStringLiteral("ALT2_fl"), 40},
               {QStringLiteral("ALT2_dist"), 5},
               {QStringLiteral("ALT2_wd"), 0},
               {QStringLiteral("ALT2_ws"), 0}});
    // Rows left here would add legs and upset the later check on the number of winds.
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    for (int leg = 0; leg < Legs; ++leg) {
        // Line runs 10, 20 and so on to 2000, in flight order. Wind direction and speed start at
        // 0.
        db.insert(QStringLiteral("route_editor"),
                  {{QStringLiteral("Line"), (leg + 1) * 10},
                   {QStringLiteral("AWY"), QStringLiteral("DCT")},
                   {QStringLiteral("FIR"), fir},
                   {QStringLiteral("CheckPoint"), QStringLiteral("P%1").arg(leg)},
                   {QStringLiteral("WD"), 0},
                   {QStringLiteral("WS"), 0}});
    }
    tx.commit();
}

// Measures elapsed time, not processor time, so waiting for a child process counts too. The work
// has to finish before run returns.
double secondsOf(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

class bench_ForecastWinds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fillAgainstGribGetData();
};

// Times the fill first, then works out from its plan which messages the tool must decode. Both
// timings come from the same run on the same machine, so the relative limit moves with its speed.
void bench_ForecastWinds::fillAgainstGribGetData()
{
    // The folder and the large files in it are removed when dir goes out of scope, also when a
    // failed check returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString whole = dir.filePath(QStringLiteral("world.grib2"));
    const double written =
        secondsOf([&] { writeGribFile(whole, World, worldFields(Levels, Times)); });
    std::printf("generated %s (%lld MB) in %.1f s\n", qPrintable(whole),
                QFileInfo(whole).size() >> 20, written);

    TestEnvironment env;
    loadRoute(env.db());
    const Preferences preferences;

    // Declared outside the timed lambda because the used levels and times are read from it
    // afterwards.
    RouteWindPlan plan;
    // The file is opened inside the timed part, so the fill pays for opening, planning and
    // applying.
    const double fill = secondsOf([&] {
        const ForecastFile file(whole);
        plan = planRouteWinds(env.db(), preferences, file, T0.addSecs(3600));
        const Recalculation r = applyRouteWinds(env.db(), preferences, plan, {});
        // A failure here is recorded but leaves only the lambda; the function goes on to the next
        // check.
        QVERIFY(r.printable);
    });
    // One wind for each leg and one for each alternate.
    QCOMPARE(plan.winds.size(), Legs + 2);
    std::printf("route %s to %s\n", qPrintable(utcMinuteText(plan.winds.first().moment)),
                qPrintable(utcMinuteText(plan.winds.last().moment)));

    // The messages used: u, v and t at the levels around 65 and 40 (850/700 and 925/850 hPa) at
    // the forecast times around the flight (all three here), written alone for grib_get_data.
    QList<long> usedLevels;
    QList<QDateTime> usedTimes;
    for (const RouteWind& w : plan.winds) {
        for (long level : Levels) {
            const double p = w.figures.pressure;
            // The neighbour with the next lower pressure; the last level, 300, is its own
            // neighbour.
            const auto next = Levels.indexOf(level) + 1 < Levels.size()
                                  ? Levels.at(Levels.indexOf(level) + 1)
                                  : level;
            // A pressure of 800 lies between 850 and 700 and adds both. One of exactly 850 matches
            // two pairs and adds 925, 850 and 700. Above 1000 or below 300 nothing matches.
            if (p <= level && p >= next && !usedLevels.contains(level)) {
                usedLevels << level;
            }
            // Tested apart from the level itself, as an earlier wind may have added just one of
            // the pair.
            if (p <= level && p >= next && !usedLevels.contains(next)) {
                usedLevels << next;
            }
        }
        // Both forecast times around the wind's moment are needed; contains drops repeats, also
        // when the two are equal.
        for (const QDateTime& t : {w.figures.time.before, w.figures.time.after}) {
            if (!usedTimes.contains(t)) {
                usedTimes << t;
            }
        }
    }
    const QString used = dir.filePath(QStringLiteral("used.grib2"));
    // Writes each used level at each used time: three levels and three times make 27 of the 72
    // messages.
    writeGribFile(used, World, worldFields(usedLevels, usedTimes));
    int status = -1;
    const double tool = secondsOf([&] {
        QProcess p;
        // The tool prints a line for each of about a million points per message. Without this
        // redirection QProcess would collect that text in memory.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("grib_get_data"), {used});
        // -1 waits without limit; the default would give up after 30 seconds.
        p.waitForFinished(-1);
        status = p.exitCode();
    });
    QCOMPARE(status, 0);
    std::printf("messages used: %lld (%lld levels x %lld times x u, v, t)\n",
                qlonglong(usedLevels.size() * usedTimes.size() * 3), qlonglong(usedLevels.size()),
                qlonglong(usedTimes.size()));
    // The figures are printed before the limits are checked, so a failed run still shows them.
    std::printf("fill 200 legs + 2 alternates: %.3f s (limit 2 s)\n", fill);
    std::printf("grib_get_data on the messages used: %.3f s (limit 1.5 x = %.3f s)\n", tool,
                1.5 * tool);
    QVERIFY(fill < 2.0);
    // With the tool at 1 s the fill may take 1.5 s. Once the tool needs more than about 1.33 s,
    // the fixed 2 s limit is the stricter one.
    QVERIFY(fill <= 1.5 * tool);
}

QTEST_GUILESS_MAIN(bench_ForecastWinds)
#include "bench_forecastwinds.moc"
