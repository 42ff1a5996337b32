// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/fuelplan.h"
#include "flightlog/printcommand.h"
#include "flightlog/weightbalance.h"

#include "flightlogfixture.h"
#include "support/thrown.h"

#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

using Change = std::function<void(FlightLogFixture&)>;
// Change is a std::function here, which lets a row use a lambda with a capture, as hours() does
// for the trip time.
Q_DECLARE_METATYPE(Change)

// The fixture's plan, by hand: trip = 30 x hours at low power (45 for 1.5 h), route reserve
// nearest(10 % of trip), reserves nearest(route res + alternate 13 + 7.5 + 22.5), ramp = taxi 5 +
// trip + reserves + extra 10, capacity 200.
class TestFuelPlan : public QObject {
    Q_OBJECT

private slots:
    void figures();
    void edgeCases_data();
    void edgeCases();
    void failures_data();
    void failures();
    void distribution_data();
    void distribution();
    void errorsQuestion();
};

// Checks the unchanged fixture figure by figure. The sums build on each other, so the first line
// that fails is the place to look: a wrong trip fuel also shifts the ramp fuel and both weights
// after it.
void TestFuelPlan::figures()
{
    FlightLogFixture f;
    const FuelPlan p = f.build().plan; // the running values as the log left them
    QCOMPARE(p.leg_count, 3);
    QCOMPARE(p.ff_cruise, 30);
    QCOMPARE(p.fuel_capacity, 200);
    QCOMPARE(p.trip_fuel, 45);
    QCOMPARE(p.trip_weight, 45);
    QCOMPARE(p.dow, 780);
    QCOMPARE(p.payload, 90);
    // The dry operating weight of 780 plus the payload of 90.
    QCOMPARE(p.zfw, 870);
    QCOMPARE(p.route_res_fuel, 4); // 4.5 to the even 4
    QCOMPARE(p.alt_fuel, 13);
    // 4 + 13 + 7.5 + 22.5 = 47, with the route reserve already rounded.
    QCOMPARE(p.reserves, 47);
    // Taxi 5 + trip 45 + reserves 47 + extra 10.
    QCOMPARE(p.ramp_fuel, 107);
    QCOMPARE(p.tow, 977); // the whole ramp fuel, taxi included
    // Take-off weight less the trip: 977 - 45 = 932.
    QCOMPARE(p.lw, 932);
    QCOMPARE(p.alt_time, 25);
    // Agrees with the rounded reserve of 4 at 30 an hour, which is 8 minutes; the unrounded 4.5
    // would give 9.
    QCOMPARE(p.route_res_time, 8);
    QCOMPARE(p.direct_distance, 60);
    QCOMPARE(p.taxi_time, 10);
    QCOMPARE(p.elapsed, 85.0f);
    // 90 + taxi 10, then route reserve 8, alternate 25, holding 15, final 45, additional 20.
    QCOMPARE(p.clock_minutes, 213);
    // The same 8 + 25 + 15 + 45 as in the clock, without the additional 20.
    QCOMPARE(p.reserve_minutes, 93);
    QVERIFY(p.range_warning.isEmpty());
}

void TestFuelPlan::edgeCases_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("trip");
    QTest::addColumn<int>("routeRes");
    QTest::addColumn<int>("reserves");
    QTest::addColumn<int>("ramp");
    QTest::addColumn<bool>("warning");

    // Returns a change that sets only the trip time in hours. The pointer is captured, not the
    // text, so the argument has to outlive the row; string literals do.
    auto hours = [](const char* h) {
        return [h](FlightLogFixture& f) { f.results.txtTotITime = QString::fromLatin1(h); };
    };
    // 30 x 0.8333 h = 25. A tenth of it, 2.5, goes to the even 2; reserves are 2 + 13 + 30 = 45
    // and the ramp 5 + 25 + 45 + 10 = 85. The next row has 3.5, which goes up to the even 4.
    QTest::newRow("trip 25: reserve 2.5 to 2")
        << Change(hours("0.8333333333")) << 25 << 2 << 45 << 85 << false;
    QTest::newRow("trip 35: reserve 3.5 to 4")
        << Change(hours("1.1666666667")) << 35 << 4 << 47 << 97 << false;
    // Route reserve 5 and alternate 20 with 7.5 and 22.5: 55, though the lines show 7 and 22.
    QTest::newRow("reserves rounded once") << Change([](FlightLogFixture& f) {
        f.results.txtTotITime = QStringLiteral("1.6666666667");
        f.results.txtAltBurn = QStringLiteral("20");
    }) << 50 << 5 << 55 << 120 << false;
    // The reserves follow as 4 + 12 + 30 = 46 and the ramp as 5 + 45 + 46 + 10 = 106.
    QTest::newRow("alternate fuel 12.5 to 12")
        << Change([](FlightLogFixture& f) { f.results.txtAltBurn = QStringLiteral("12.5"); }) << 45
        << 4 << 46 << 106 << false;
    // Tanks of 100 and 7 hold exactly the 107 needed: the warning starts above the capacity, not
    // at it.
    QTest::newRow("ramp equal to capacity")
        << Change([](FlightLogFixture& f) { f.setAircraft("fuel_capacity2", 7); }) << 45 << 4 << 47
        << 107 << false;
    QTest::newRow("ramp one above capacity")
        << Change([](FlightLogFixture& f) { f.setAircraft("fuel_capacity2", 6); }) << 45 << 4 << 47
        << 107 << true;
    // High power: 10 + (1.5 - 1/3) x 36 = 52; anything else flies the trip at low power.
    QTest::newRow("High Power") << Change([](FlightLogFixture& f) {
        f.setInfo("cruise_setting", QStringLiteral("High Power"));
    }) << 52 << 5 << 48 << 115 << false;
    // The setting is compared with its capitals, so this spelling gives the same figures as the
    // unchanged fixture.
    QTest::newRow("high power in lower case") << Change([](FlightLogFixture& f) {
        f.setInfo("cruise_setting", QStringLiteral("high power"));
    }) << 45 << 4 << 47 << 107 << false;
}

void TestFuelPlan::edgeCases()
{
    QFETCH(Change, change);
    QFETCH(int, trip);
    QFETCH(int, routeRes);
    QFETCH(int, reserves);
    QFETCH(int, ramp);
    QFETCH(bool, warning);

    FlightLogFixture f;
    change(f);
    const FlightLog log = f.build();
    QCOMPARE(log.plan.trip_fuel, trip);
    QCOMPARE(log.plan.route_res_fuel, routeRes);
    QCOMPARE(log.plan.reserves, reserves);
    QCOMPARE(log.plan.ramp_fuel, ramp);
    // This comparison is what proves that there is no warning. The check of the log's ending below
    // is then met by the line break alone.
    QCOMPARE(log.plan.range_warning,
             warning ? QStringLiteral("WARNING ! Destination is out of range") : QString());
    QCOMPARE(log.navigationLog.endsWith(log.plan.range_warning + QStringLiteral("\r\n")), true);
}

void TestFuelPlan::failures_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("empty aircraft")
        << Change([](FlightLogFixture& f) { f.setInfo("ac", QString()); });
    QTest::newRow("misspelt checkpoint") << Change([](FlightLogFixture& f) {
        f.env.db().execute(QStringLiteral("UPDATE route_editor SET CheckPoint = 'ROXXT'"
                                          " WHERE Line = 20"));
    });
    QTest::newRow("unknown destination") << Change(
        [](FlightLogFixture& f) { f.setInfo("destination_fir", QStringLiteral("ESAA")); });
    QTest::newRow("no legs") << Change([](FlightLogFixture& f) {
        f.env.db().execute(QStringLiteral("DELETE FROM route_editor"));
    });
    QTest::newRow("empty route result")
        << Change([](FlightLogFixture& f) { f.results.txtAltBurn.clear(); });
    // Hours and minutes belong in txtTotTime; this field has to be a decimal number of hours.
    QTest::newRow("non-numeric route result")
        << Change([](FlightLogFixture& f) { f.results.txtTotITime = QStringLiteral("1:30"); });
    QTest::newRow("zero low-power fuel flow")
        << Change([](FlightLogFixture& f) { f.setAircraft("ff_65_cruise", 0); });
    // The weights are 16-bit with a limit of 32767, and the payload of 90 is what takes the sum
    // past it.
    QTest::newRow("16-bit overflow of ZFW") << Change([](FlightLogFixture& f) {
        f.setAircraft("ew", 32650); // DOW 32730 fits, ZFW 32820 does not
    });
    // These two tanks make up the fixture's whole capacity of 200.
    QTest::newRow("no fuel tank") << Change([](FlightLogFixture& f) {
        for (const char* c : {"fuel_capacity1", "fuel_capacity2"}) {
            f.setAircraft(c, 0);
        }
    });
    // Removed after the fixture has been set up, from that fixture's own folder, so other rows
    // keep their picture.
    QTest::newRow("missing envelope picture") << Change(
        [](FlightLogFixture& f) { QFile::remove(f.env.path(QStringLiteral("LNABC.BMP"))); });
    QTest::newRow("zero envelope axis")
        << Change([](FlightLogFixture& f) { f.setAircraft("cg_Yaxis", 0.0); });
}

void TestFuelPlan::failures()
{
    QFETCH(Change, change);
    FlightLogFixture f;
    change(f);
    // Requires that the build throws with some error number; which one is left open.
    QVERIFY(thrownErrorNumber([&] { f.build(); }) != 0);
}

// The ramp fuel is shared equally among as many tanks as have a capacity, halves going to the even
// number. What a tank cannot hold moves on to the next one. Whether it fits is judged by the ramp
// fuel against the tanks, not by the sum of the loads.
void TestFuelPlan::distribution_data()
{
    QTest::addColumn<int>("ramp");
    QTest::addColumn<QList<int>>("capacity");
    QTest::addColumn<QList<int>>("loads");
    QTest::addColumn<bool>("fits");

    QTest::newRow("150 over two tanks of 100")
        << 150 << QList<int>{100, 100, 0, 0} << QList<int>{75, 75, 0, 0} << true;
    QTest::newRow("150 in one tank of 100, excess dropped")
        << 150 << QList<int>{100, 0, 0, 0} << QList<int>{100, 0, 0, 0} << false;
    // The rounded loads fall short of the ramp fuel, the tanks do not.
    QTest::newRow("100 over three tanks, 33 each")
        << 100 << QList<int>{100, 100, 100, 0} << QList<int>{33, 33, 33, 0} << true;
    // 42.5 each goes to the even 42, so the loads add up to 84 and still count as fitting.
    QTest::newRow("85 over two tanks, 42 each")
        << 85 << QList<int>{95, 95, 0, 0} << QList<int>{42, 42, 0, 0} << true;
    // 50.5 each goes to 50 and fills both tanks exactly, yet the ramp fuel of 101 exceeds their
    // 100.
    QTest::newRow("101 over two tanks of 50 is one too many")
        << 101 << QList<int>{50, 50, 0, 0} << QList<int>{50, 50, 0, 0} << false;
    // Rounding can also go the other way: the loads add up to 8, one more than the ramp fuel.
    QTest::newRow("7 over two tanks, 3.5 to 4")
        << 7 << QList<int>{10, 10, 0, 0} << QList<int>{4, 4, 0, 0} << true;
    // The share is 90 each; the first tank takes 50 and its remaining 40 raise the second to 130.
    QTest::newRow("overflow passed on to the next tank")
        << 180 << QList<int>{50, 200, 0, 0} << QList<int>{50, 130, 0, 0} << true;
    // With shares of 100, each of the first three tanks passes on what is above 50: 50, then 100,
    // then 150. Tank 4 ends with 100 + 150 = 250 despite its capacity of 50.
    QTest::newRow("tank 4 is not limited")
        << 400 << QList<int>{50, 50, 50, 50} << QList<int>{50, 50, 50, 250} << true;
    // Tanks 1 and 2 are in use when two capacities are set, whichever they are.
    QTest::newRow("count, not position")
        << 100 << QList<int>{0, 0, 60, 60} << QList<int>{0, 0, 0, 0} << false;
}

void TestFuelPlan::distribution()
{
    QFETCH(int, ramp);
    QFETCH(QList<int>, capacity);
    QFETCH(QList<int>, loads);
    QFETCH(bool, fits);

    std::array<qint16, 4> cap{};
    // Reads four entries, so every row has to list all four tanks, unused ones as 0.
    for (int t = 0; t < 4; ++t) {
        cap[t] = static_cast<qint16>(capacity[t]);
    }
    const FuelDistribution d = distributeFuel(static_cast<qint16>(ramp), cap);
    QCOMPARE((QList<int>{d.load[0], d.load[1], d.load[2], d.load[3]}), loads);
    QCOMPARE(d.fits, fits);
}

void TestFuelPlan::errorsQuestion()
{
    ScriptedPrompter prompter;
    // Each answer is queued before the question it belongs to. The first call names no checkpoints
    // and so yields the bare question that the last check builds on.
    prompter.answer(Answer::No);
    QVERIFY(!askToCreateWaypoint(prompter, {}));
    prompter.answer(Answer::Yes);
    QVERIFY(askToCreateWaypoint(prompter, {QStringLiteral("XYZ of line 30 (FIR EFES)"),
                                           QStringLiteral("QQQ of line 50 (FIR EFES)")}));
    QCOMPARE(prompter.shown.size(), 2);
    // A reference into the prompter's list, valid as long as no further question is asked.
    const auto& q = prompter.shown.first();
    QCOMPARE(q.title, QStringLiteral("Errors in Route"));
    QCOMPARE(q.icon, MessageIcon::Question);
    QCOMPARE(q.buttons, MessageButtons::YesNo);
    QCOMPARE(q.text,
             QStringLiteral("There are inconsistancies in your route. Most likely this is an "
                            "non-existant checkpoint in which case you should check the route for "
                            "typos or create the missing checkpoints. Do you want to go to "
                            "waypoint creation at this time ?"));
    // The missing checkpoints are named after the question.
    QCOMPARE(prompter.shown.last().text,
             q.text + QStringLiteral("\n\nNot in the waypoint database: XYZ of line 30 (FIR "
                                     "EFES), QQQ of line 50 (FIR EFES)."));
}

// The flight log draws its plots with text, which needs the GUI application.
QTEST_MAIN(TestFuelPlan)
#include "tst_fuelplan.moc"
