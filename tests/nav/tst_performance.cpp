// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"
#include "nav/performance.h"

#include "support/thrown.h"

#include <QTest>

#include <functional>

using namespace corvane;

// Checks leg times, trip fuel and fuel weight against hand-worked figures, with inputs chosen so
// that one rule at a time moves the rounded result. Each _data function fills a table whose rows
// are run one by one through the slot of the same name. The leg time and trip fuel tables share a
// climb of 5000 ft in many rows, yet they test the transition altitude differently, so an expected
// value must not be carried from one to the other. Errors are checked separately, through stored
// calls.
class TestPerformance : public QObject {
    Q_OBJECT

private slots:
    void legTime_data();
    void legTime();
    void tripFuel_data();
    void tripFuel();
    void fuelWeight_data();
    void fuelWeight();
    void failures_data();
    void failures();
};

void TestPerformance::legTime_data()
{
    QTest::addColumn<int>("dist");
    QTest::addColumn<int>("gsCruise");
    QTest::addColumn<int>("gsClimb");
    QTest::addColumn<int>("elapsedMin");
    // The level is in hundreds of feet, so 50 is 5000 ft, while the elevation is in feet.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("elevation");
    QTest::addColumn<int>("qnh");
    QTest::addColumn<int>("transAlt");
    QTest::addColumn<int>("minutes");

    // 5000 ft at 500 ft/min: 1/6 h and 13.33 NM of climb, 46.67 NM of cruise.
    QTest::newRow("climb then cruise")
        << 60 << 120 << 80 << 0 << 50 << 500 << 0 << 1013 << 50 << 33;
    // The 10 minutes already flown cover the whole climb of 5000 / 500 minutes, so all 60 NM are
    // at cruise speed: 30 minutes.
    QTest::newRow("climb already finished")
        << 60 << 120 << 80 << 10 << 50 << 500 << 0 << 1013 << 50 << 30;
    // The climb would cover 13.33 NM, more than the leg, so all of it is at climb speed: 10/80 h =
    // 7.5 minutes, and the half goes to the even 8.
    QTest::newRow("inside the climb, 7.5 to 8")
        << 10 << 120 << 80 << 0 << 50 << 500 << 0 << 1013 << 50 << 8;
    // 12000 ft takes 24 minutes and 32 NM, so 30 NM end inside the climb: 30/80 h = 22.5 minutes,
    // to the even 22.
    QTest::newRow("inside the climb, 22.5 to 22")
        << 30 << 120 << 80 << 0 << 120 << 500 << 0 << 1013 << 50 << 22;
    // 1000 x 60 = 60000 does not fit in 16 bits, so the product needs a wider type. The result is
    // 5 minutes of climb and 53.33 NM of cruise: 31.67.
    QTest::newRow("1000 ft/min, rate x 60 beyond 16 bits")
        << 60 << 120 << 80 << 0 << 50 << 1000 << 0 << 1013 << 50 << 32;

    // With the climb at half the cruise speed the time is 60 + height / 200 minutes, so the
    // pressure correction of 270 ft shows as 1.35 minutes.
    QTest::newRow("standard pressure")
        << 120 << 120 << 60 << 0 << 50 << 100 << 0 << 1013 << 50 << 85;
    // 10 hPa x 27 ft = 270 ft more to climb: 60 + 5270/200 = 86.35. The transition equals the
    // level here, and the correction still applies.
    QTest::newRow("QNH 1023 adds 270 ft")
        << 120 << 120 << 60 << 0 << 50 << 100 << 0 << 1023 << 50 << 86;
    // 60 + 4730/200 = 83.65, which rounds to 84.
    QTest::newRow("QNH 1003 takes 270 ft off")
        << 120 << 120 << 60 << 0 << 50 << 100 << 0 << 1003 << 50 << 84;
    QTest::newRow("transition above the level: no correction")
        << 120 << 120 << 60 << 0 << 50 << 100 << 0 << 1023 << 60 << 85;
    // 5000 is compared with the level number 50 without conversion, so it counts as above the
    // level and the correction is left out.
    QTest::newRow("transition in feet compares as stored")
        << 120 << 120 << 60 << 0 << 50 << 100 << 0 << 1023 << 5000 << 85;
    QTest::newRow("transition 0: always corrected")
        << 120 << 120 << 60 << 0 << 50 << 100 << 0 << 1023 << 0 << 86;
    // Only the height above the aerodrome is climbed: 60 + 4000/200 = 80.
    QTest::newRow("aerodrome elevation 1000 ft")
        << 120 << 120 << 60 << 0 << 50 << 100 << 1000 << 1013 << 50 << 80;
}

void TestPerformance::legTime()
{
    QFETCH(int, dist);
    QFETCH(int, gsCruise);
    QFETCH(int, gsClimb);
    QFETCH(int, elapsedMin);
    QFETCH(int, level);
    QFETCH(int, rate);
    QFETCH(int, elevation);
    QFETCH(int, qnh);
    QFETCH(int, transAlt);
    QFETCH(int, minutes);
    // Nine integers in a row: the compiler would not notice two of them swapped, so the order must
    // follow the function's parameters.
    QCOMPARE(
        int(LegTime(dist, gsCruise, gsClimb, elapsedMin, level, rate, elevation, qnh, transAlt)),
        minutes);
}

void TestPerformance::tripFuel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("transAlt");
    QTest::addColumn<int>("qnh");
    QTest::addColumn<int>("elevFrom");
    QTest::addColumn<int>("elevTo");
    QTest::addColumn<int>("ffCruise");
    QTest::addColumn<int>("ffClimb");
    QTest::addColumn<int>("ffDescent");
    // The total flight time; climb and descent are taken out of it and the rest is cruise.
    QTest::addColumn<float>("hours");
    QTest::addColumn<int>("climbRate");
    QTest::addColumn<int>("descentRate");
    QTest::addColumn<int>("fuel");

    // Climb and descent 1/6 h each: 40/6 + 20/6 + 2/3 x 30.
    QTest::newRow("climb, cruise, descent")
        << 50 << 0 << 1013 << 0 << 0 << 30 << 40 << 20 << 1.0f << 500 << 500 << 30;
    // A climb flow far above the others makes the 270 ft of the pressure correction show:
    // 200/6 + 20/6 + 2/3 x 30 = 56.67; with the correction 35.13 + 3.51 + 19.46 = 58.11.
    QTest::newRow("standard pressure")
        << 50 << 0 << 1013 << 0 << 0 << 30 << 200 << 20 << 1.0f << 500 << 500 << 57;
    // The transition equals the departure elevation of 0, and the correction applies: only a
    // transition above the departure switches it off.
    QTest::newRow("QNH 1023, transition 0")
        << 50 << 0 << 1023 << 0 << 0 << 30 << 200 << 20 << 1.0f << 500 << 500 << 58;
    QTest::newRow("transition above the departure: no correction")
        << 50 << 1000 << 1023 << 0 << 0 << 30 << 200 << 20 << 1.0f << 500 << 500 << 57;
    // Transition 60 lies above the level number 50 (LegTime would not correct) but not above the
    // departure elevation 100: corrected 57.54, uncorrected it would be 56.1.
    QTest::newRow("transition tested on the departure, not the level")
        << 50 << 60 << 1023 << 100 << 0 << 30 << 200 << 20 << 1.0f << 500 << 500 << 58;
    // Descent to 2000 ft: 0.1 h, leaving 0.733 h of cruise: 10 + 2 + 22 = 34 (33.33 to sea level).
    QTest::newRow("higher destination")
        << 50 << 0 << 1013 << 0 << 2000 << 30 << 60 << 20 << 1.0f << 500 << 500 << 34;
    // Climb and descent need 0.333 h but only 0.1 h is given. The fuel is 40/6 + 20/6 = 10; a
    // negative cruise of -0.233 h would wrongly bring it down to 3.
    QTest::newRow("shorter than climb and descent: no cruise fuel, none taken off")
        << 50 << 0 << 1013 << 0 << 0 << 30 << 40 << 20 << 0.1f << 500 << 500 << 10;
    // 0.25 h each way: 7.5 + 5 = 12.5, and no cruise left.
    QTest::newRow("12.5 rounds to 12")
        << 75 << 0 << 1013 << 0 << 0 << 30 << 30 << 20 << 0.5f << 500 << 500 << 12;
}

void TestPerformance::tripFuel()
{
    QFETCH(int, level);
    QFETCH(int, transAlt);
    QFETCH(int, qnh);
    QFETCH(int, elevFrom);
    QFETCH(int, elevTo);
    QFETCH(int, ffCruise);
    QFETCH(int, ffClimb);
    QFETCH(int, ffDescent);
    QFETCH(float, hours);
    QFETCH(int, climbRate);
    QFETCH(int, descentRate);
    QFETCH(int, fuel);
    QCOMPARE(int(TripFuel(level, transAlt, qnh, elevFrom, elevTo, ffCruise, ffClimb, ffDescent,
                          hours, climbRate, descentRate)),
             fuel);
}

void TestPerformance::fuelWeight_data()
{
    QTest::addColumn<int>("quantity");
    // The rows stream plain literals, which Qt Test stores as QString, so the text columns must
    // have that type.
    QTest::addColumn<QString>("fuelType");
    QTest::addColumn<QString>("fuelUnit");
    QTest::addColumn<QString>("weightUnit");
    QTest::addColumn<int>("weight");

    // 100 x 0.72 kg per litre; the jet row below uses 0.79.
    QTest::newRow("avgas litres in kg") << 100 << "AVGAS"
                                        << "Ltrs"
                                        << "Kg" << 72;
    QTest::newRow("jet litres in kg") << 100 << "JET A-1"
                                      << "Ltrs"
                                      << "Kg" << 79;
    // 100 x 3.758 x 0.72 = 270.6, rounded once at the end.
    QTest::newRow("avgas gallons, 3.758 l each") << 100 << "AVGAS"
                                                 << "Gallons"
                                                 << "Kg" << 271;
    // 72 / 0.458 = 157.2.
    QTest::newRow("avgas litres in lbs, 0.458 kg each") << 100 << "AVGAS"
                                                        << "Ltrs"
                                                        << "Lbs" << 157;
    QTest::newRow("lbs in lbs") << 100 << "AVGAS"
                                << "Lbs"
                                << "Lbs" << 100;
    QTest::newRow("kgs in kg") << 100 << "AVGAS"
                               << "Kgs"
                               << "Kg" << 100;
    // The unit must match exactly: "litres" is not "Ltrs", and the result is 0 rather than an
    // error.
    QTest::newRow("unknown fuel unit weighs 0") << 100 << "AVGAS"
                                                << "litres"
                                                << "Kg" << 0;
    // "avgas" does not match "AVGAS" and gets the 0.79 density, so 79 instead of 72.
    QTest::newRow("fuel type is case-sensitive") << 100 << "avgas"
                                                 << "Ltrs"
                                                 << "Kg" << 79;
    QTest::newRow("weight unit other than Kg is pounds") << 100 << "AVGAS"
                                                         << "Ltrs"
                                                         << "kg" << 157;
    QTest::newRow("39.5 rounds to 40") << 50 << "JET A-1"
                                       << "Ltrs"
                                       << "Kg" << 40;
    // 150 x 0.79 = 118.5 goes down and the 39.5 above goes up, both to the even neighbour.
    QTest::newRow("118.5 rounds to 118") << 150 << "JET A-1"
                                         << "Ltrs"
                                         << "Kg" << 118;
}

void TestPerformance::fuelWeight()
{
    QFETCH(int, quantity);
    QFETCH(QString, fuelType);
    QFETCH(QString, fuelUnit);
    QFETCH(QString, weightUnit);
    QFETCH(int, weight);
    QCOMPARE(int(FuelWeight(quantity, fuelType, fuelUnit, weightUnit)), weight);
}

using corvane::test::Call;

void TestPerformance::failures_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("number");

    using namespace ErrorNumber;
    QTest::newRow("leg time, rate 0")
        << Call([] { LegTime(60, 120, 80, 0, 50, 0, 0, 1013, 50); }) << DivisionByZero;
    // The climb covers 13.33 of the 60 NM, and the remaining 46.67 NM have no speed to be flown
    // at.
    QTest::newRow("leg time, cruise speed 0 past the climb")
        << Call([] { LegTime(60, 0, 80, 0, 50, 500, 0, 1013, 50); }) << DivisionByZero;
    // A leg of no length still fails when the climb speed is 0, instead of giving 0 minutes.
    QTest::newRow("leg time, climb speed 0 for a leg of 0")
        << Call([] { LegTime(0, 120, 0, 0, 50, 500, 0, 1013, 50); }) << DivisionByZero;
    // Nearly 30000 NM at 1 kt is about 1.8 million minutes.
    QTest::newRow("leg time beyond 32767")
        << Call([] { LegTime(30000, 1, 80, 0, 50, 500, 0, 1013, 50); }) << Overflow;
    QTest::newRow("trip fuel, climb rate 0")
        << Call([] { TripFuel(50, 0, 1013, 0, 0, 30, 40, 20, 1.0f, 0, 500); }) << DivisionByZero;
    QTest::newRow("trip fuel, descent rate 0")
        << Call([] { TripFuel(50, 0, 1013, 0, 0, 30, 40, 20, 1.0f, 500, 0); }) << DivisionByZero;
    // Cruise alone burns 1.667 h x 30000 = 50000.
    QTest::newRow("trip fuel beyond 32767")
        << Call([] { TripFuel(50, 0, 1013, 0, 0, 30000, 40, 20, 2.0f, 500, 500); }) << Overflow;
    // 32767 x 3.758 x 0.72 is about 88660: the quantity fits in 16 bits but its weight does not.
    QTest::newRow("fuel weight beyond 32767")
        << Call([] { FuelWeight(32767, "AVGAS", "Gallons", "Kg"); }) << Overflow;
}

void TestPerformance::failures()
{
    QFETCH(Call, call);
    QFETCH(int, number);
    QCOMPARE(corvane::test::thrownErrorNumber(call), number);
}

QTEST_APPLESS_MAIN(TestPerformance)
#include "tst_performance.moc"
