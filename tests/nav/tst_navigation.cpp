// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"
#include "nav/navigation.h"

#include "support/thrown.h"

#include <QTest>

#include <cmath>
#include <functional>

using namespace corvane;

class TestNavigation : public QObject {
    Q_OBJECT

private slots:
    void degMinToDegrees_data();
    void degMinToDegrees();
    void legDistance_data();
    void legDistance();
    void legTrack_data();
    void legTrack();
    void windTriangle_data();
    void windTriangle();
    void failures_data();
    void failures();
};

void TestNavigation::degMinToDegrees_data()
{
    // Packed is degrees x 100 + minutes: 6025.25 is 60 degrees and 25.25 minutes, so 60 + 25.25/60
    // = 60.420833.
    QTest::addColumn<float>("packed");
    QTest::addColumn<double>("degrees");

    QTest::newRow("zero") << 0.0f << 0.0;
    QTest::newRow("N60 25.25") << 6025.25f << 60.420833;
    // The sign belongs to the whole value: -(33 + 52.1/60) = -33.868333. Adding the minutes as
    // positive would give -32.13.
    QTest::newRow("S33 52.10, minutes keep the sign") << -3352.1f << -33.868333;
    QTest::newRow("W118 24.00") << -11824.0f << -118.4;
    QTest::newRow("minutes only") << 30.0f << 0.5;
}

void TestNavigation::degMinToDegrees()
{
    QFETCH(float, packed);
    QFETCH(double, degrees);
    // The tolerance covers the float input: near 3352 a float is off by up to about 0.00012
    // minutes, or 0.000002 degrees, and the expected values are themselves cut to six decimals.
    QVERIFY2(std::abs(DegMinToDegrees(packed) - degrees) < 1e-5,
             qPrintable(QString::number(DegMinToDegrees(packed), 'f', 7)));
}

// Points as packed degrees and minutes.
void TestNavigation::legDistance_data()
{
    QTest::addColumn<float>("lat1");
    QTest::addColumn<float>("lon1");
    QTest::addColumn<float>("lat2");
    QTest::addColumn<float>("lon2");
    QTest::addColumn<int>("distance");

    QTest::newRow("60' north on a meridian") << 6000.0f << 2500.0f << 6100.0f << 2500.0f << 60;
    // 100.0 is packed 1 degree 00 minutes, so the leg to 0 is 60 minutes of latitude. The distance
    // stays positive when the latitude falls.
    QTest::newRow("60' south on a meridian") << 100.0f << 0.0f << 0.0f << 0.0f << 60;
    QTest::newRow("1 degree east at the equator") << 0.0f << 0.0f << 0.0f << 100.0f << 60;
    // East-west minutes shrink with the cosine of the latitude: 60 x cos 60 = 30.
    QTest::newRow("1 degree east at 60N: half the minutes")
        << 6000.0f << 0.0f << 6000.0f << 100.0f << 30;
    QTest::newRow("coincident points") << 6025.25f << 2510.1f << 6025.25f << 2510.1f << 0;
    // 67.5' north and 90' east about the equator: exactly 112.5 NM.
    QTest::newRow("112.5 NM rounds to even") << -33.75f << -100.0f << 33.75f << 30.0f << 112;
    // Across the 180th meridian the short way: one degree at the equator, either direction.
    QTest::newRow("across 180, eastbound") << 0.0f << 17930.0f << 0.0f << -17930.0f << 60;
    QTest::newRow("across 180, westbound") << 0.0f << -17930.0f << 0.0f << 17930.0f << 60;
    // Fiji to the north-east: 103.2' north and 1.066 degrees east at 9.46 S.
    QTest::newRow("across 180, Fiji") << -1018.91f << 17934.61f << -835.69f << -17921.46f << 121;
    // Both ends lie on the same side of the 180th meridian, so being close to it must add no
    // east-west part.
    QTest::newRow("north beside 180") << -1000.0f << 17959.0f << -900.0f << 17959.0f << 60;
    // A longitude difference of exactly 180 degrees is kept whole: 180 x 60 = 10800.
    QTest::newRow("half way round stays 180 degrees")
        << 0.0f << -9000.0f << 0.0f << 9000.0f << 10800;
}

void TestNavigation::legDistance()
{
    // QFETCH finds a column by its name and exact type, so a change to a column must be made here
    // too.
    QFETCH(float, lat1);
    QFETCH(float, lon1);
    QFETCH(float, lat2);
    QFETCH(float, lon2);
    QFETCH(int, distance);
    QCOMPARE(int(LegDistance(lat1, lon1, lat2, lon2)), distance);
}

void TestNavigation::legTrack_data()
{
    QTest::addColumn<float>("lat1");
    QTest::addColumn<float>("lon1");
    QTest::addColumn<float>("lat2");
    QTest::addColumn<float>("lon2");
    // East variation is positive and is subtracted from the true track; west is negative and so
    // adds.
    QTest::addColumn<int>("variation");
    QTest::addColumn<int>("track");

    // Along a meridian: 360 - var or 180 - var, deliberately not wrapped.
    QTest::newRow("north") << 6000.0f << 2500.0f << 6100.0f << 2500.0f << 0 << 360;
    QTest::newRow("north, var E005") << 6000.0f << 2500.0f << 6100.0f << 2500.0f << 5 << 355;
    // 360 - (-5) = 365 is expected as it stands; the wrapping shown by the last rows does not
    // apply along a meridian.
    QTest::newRow("north, var W005 gives 365")
        << 6000.0f << 2500.0f << 6100.0f << 2500.0f << -5 << 365;
    QTest::newRow("south, var W005") << 6100.0f << 2500.0f << 6000.0f << 2500.0f << -5 << 185;
    // With no difference in longitude or latitude the leg is not northbound, so it takes the south
    // case: 180 + 5 = 185.
    QTest::newRow("coincident points count as south")
        << 6025.25f << 2510.1f << 6025.25f << 2510.1f << -5 << 185;

    // The four quadrants and the two axes, variation 0.
    QTest::newRow("east") << 0.0f << 0.0f << 0.0f << 100.0f << 0 << 90;
    QTest::newRow("west") << 0.0f << 0.0f << 0.0f << -100.0f << 0 << 270;
    QTest::newRow("north-east") << 0.0f << 0.0f << 100.0f << 100.0f << 0 << 45;
    QTest::newRow("south-east") << 0.0f << 0.0f << -100.0f << 100.0f << 0 << 135;
    QTest::newRow("south-west") << 0.0f << 0.0f << -100.0f << -100.0f << 0 << 225;
    QTest::newRow("north-west") << 0.0f << 0.0f << 100.0f << -100.0f << 0 << 315;
    // The angle from north is atan(90 / 67.5) = 53.13, which rounds to 53.
    QTest::newRow("67.5' north, 90' east") << -33.75f << -100.0f << 33.75f << 30.0f << 0 << 53;

    // Across the 180th meridian the short way.
    QTest::newRow("across 180, eastbound") << 0.0f << 17930.0f << 0.0f << -17930.0f << 0 << 90;
    QTest::newRow("across 180, westbound") << 0.0f << -17930.0f << 0.0f << 17930.0f << 0 << 270;
    // 1.066 degrees is 63.9 minutes of longitude, or 63.1 NM at 9.46 S; atan(63.1 / 103.2) = 31.4.
    QTest::newRow("across 180, Fiji")
        << -1018.91f << 17934.61f << -835.69f << -17921.46f << 0 << 31;
    QTest::newRow("south beside 180") << -900.0f << -17959.0f << -1000.0f << -17959.0f << 0 << 180;

    // Wrapping into (0, 360].
    QTest::newRow("east, var E090: exactly 0 shows 360")
        << 0.0f << 0.0f << 0.0f << 100.0f << 90 << 360;
    QTest::newRow("east, var W090") << 0.0f << 0.0f << 0.0f << 100.0f << -90 << 180;
    // 315 + 60 = 375, less 360 gives 15.
    QTest::newRow("north-west, var W060 wraps down")
        << 0.0f << 0.0f << 100.0f << -100.0f << -60 << 15;
    // 45 - 60 = -15, plus 360 gives 345.
    QTest::newRow("north-east, var E060 wraps up") << 0.0f << 0.0f << 100.0f << 100.0f << 60 << 345;
}

void TestNavigation::legTrack()
{
    QFETCH(float, lat1);
    QFETCH(float, lon1);
    QFETCH(float, lat2);
    QFETCH(float, lon2);
    QFETCH(int, variation);
    QFETCH(int, track);
    QCOMPARE(int(LegTrack(lat1, lon1, lat2, lon2, qint16(variation))), track);
}

void TestNavigation::windTriangle_data()
{
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("tas");
    QTest::addColumn<int>("windSpeed");
    QTest::addColumn<int>("windDir");
    QTest::addColumn<int>("variation");
    // A positive correction steers right of the track, a negative one left.
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("groundSpeed");

    // asin(20 x sin 90 / 100) = 11.54, rounded to 12. The ground speed uses the unrounded angle:
    // 100 x cos 11.54 = 97.98.
    QTest::newRow("wind from the right: steer right") << 360 << 100 << 20 << 90 << 0 << 12 << 98;
    // The variation is taken off the wind direction, not the track: 97 - 7 = 90, the same triangle
    // as above.
    QTest::newRow("same wind given true, var E007") << 360 << 100 << 20 << 97 << 7 << 12 << 98;
    QTest::newRow("wind from the left: steer left") << 360 << 100 << 20 << 270 << 0 << -12 << 98;
    QTest::newRow("calm") << 123 << 100 << 0 << 240 << 0 << 0 << 100;
    QTest::newRow("head wind") << 360 << 100 << 20 << 360 << 0 << 0 << 80;
    QTest::newRow("tail wind") << 360 << 100 << 20 << 180 << 0 << 0 << 120;
    // Track 010, wind from 200: from behind on the left; r = -10 is taken as 350.
    QTest::newRow("tail wind stronger than the airspeed")
        << 360 << 50 << 60 << 180 << 0 << 0 << 110;
    // The wind is 10 degrees off the tail: asin(0.5 x sin 10) = 4.98 to the left, and 100 x cos
    // 4.98 + 50 x cos 10 = 148.9.
    QTest::newRow("negative angle off the track") << 10 << 100 << 50 << 200 << 0 << -5 << 149;
}

// WindCorrectionAngle and GroundSpeed take the same arguments; one table checks both.
void TestNavigation::windTriangle()
{
    QFETCH(int, track);
    QFETCH(int, tas);
    QFETCH(int, windSpeed);
    QFETCH(int, windDir);
    QFETCH(int, variation);
    QFETCH(int, correction);
    QFETCH(int, groundSpeed);
    QCOMPARE(int(WindCorrectionAngle(track, tas, windSpeed, windDir, variation)), correction);
    QCOMPARE(int(GroundSpeed(track, tas, windSpeed, windDir, variation)), groundSpeed);
}

using corvane::test::Call;

void TestNavigation::failures_data()
{
    // The lambdas are only stored here; nothing throws while the table is being built.
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("number");

    using namespace ErrorNumber;
    QTest::newRow("correction, tas 0")
        << Call([] { WindCorrectionAngle(360, 0, 20, 90, 0); }) << DivisionByZero;
    // Zero airspeed is an error even without wind, where 0/0 would have no meaning.
    QTest::newRow("ground speed, tas 0, calm")
        << Call([] { GroundSpeed(360, 0, 0, 90, 0); }) << DivisionByZero;
    // The sine would be 101/100, above 1, so no heading can hold the track.
    QTest::newRow("correction, cross wind above tas")
        << Call([] { WindCorrectionAngle(360, 100, 101, 90, 0); }) << InvalidArgument;
    QTest::newRow("ground speed, cross wind above tas")
        << Call([] { GroundSpeed(360, 100, 101, 90, 0); }) << InvalidArgument;
    // The limit is on the cross component: 250 x sin 30 = 125 exceeds 100. A stronger wind alone
    // is allowed, as the tail wind row above shows.
    QTest::newRow("ground speed, cross component above tas at 30 degrees")
        << Call([] { GroundSpeed(360, 100, 250, 30, 0); }) << InvalidArgument;
    // 100 - 120 = -20: the triangle has a solution, but the aircraft would go backwards.
    QTest::newRow("ground speed, head wind stronger than tas: not negative")
        << Call([] { GroundSpeed(360, 100, 120, 360, 0); }) << InvalidArgument;
    QTest::newRow("ground speed beyond 32767")
        << Call([] { GroundSpeed(360, 30000, 30000, 180, 0); }) << Overflow;
    // 32767 - (-1) = 32768 overflows before any angle is worked out.
    QTest::newRow("wind direction minus variation beyond 32767")
        << Call([] { WindCorrectionAngle(360, 100, 20, 32767, -1); }) << Overflow;
    // 360 + 32500 = 32860; the meridian case is not wrapped, so it can leave the 16-bit range.
    QTest::newRow("meridian track beyond 32767")
        << Call([] { LegTrack(6000.0f, 2500.0f, 6100.0f, 2500.0f, -32500); }) << Overflow;
    // A rejected coordinate that reached the geometry must not become a distance.
    QTest::newRow("distance beyond 32767")
        << Call([] { LegDistance(0.0f, -99999.0f, 0.0f, 99999.0f); }) << Overflow;
}

void TestNavigation::failures()
{
    QFETCH(Call, call);
    QFETCH(int, number);
    QCOMPARE(corvane::test::thrownErrorNumber(call), number);
}

// The tested functions only calculate, so this main creates no application object.
QTEST_APPLESS_MAIN(TestNavigation)
#include "tst_navigation.moc"
