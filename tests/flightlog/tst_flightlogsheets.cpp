// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/printcommand.h"

#include "flightlogfixture.h"

#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

using Change = std::function<void(FlightLogFixture&)>;
Q_DECLARE_METATYPE(Change)

// Whole sheets against texts worked out by hand from the fixture's figures: trip 45 (30 x 1.5 h),
// route reserve 4, reserves 47, ramp 107, ZFW 870, TOW 977. Each row changes the fixture and
// names the expected texts; an empty name skips that sheet.
class TestFlightLogSheets : public QObject {
    Q_OBJECT

private slots:
    void sheets_data();
    void sheets();
};

void TestFlightLogSheets::sheets_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("navLog");
    QTest::addColumn<QString>("weightBalance");
    QTest::addColumn<bool>("flagged");

    QTest::newRow("three legs, one alternate")
        << Change([](FlightLogFixture&) {}) << "navlog_threelegs.txt"
        << "wb_base.txt" << false;

    // Ten legs of 5 minutes (the last of 6) and the STAR's 15: 1.1 h, trip 33, reserves 46.
    QTest::newRow("ten legs") << Change([](FlightLogFixture& f) {
        f.env.db().execute(QStringLiteral("DELETE FROM route_editor"));
        f.addLeg(10, "", "ENZV", 360, 10, 5);
        f.addLeg(20, "A1", "ROXET", 10, 10, 5);
        f.addLeg(30, "A1", "ALDOX", 20, 10, 5);
        f.addLeg(40, "A1", "BAVOK", 30, 10, 5);
        f.addLeg(50, "B2", "KEVAN", 40, 10, 5);
        f.addLeg(60, "B2", "MOXIS", 50, 10, 5);
        f.addLeg(70, "B2", "GM", 60, 10, 5);
        f.addLeg(80, "", "ENBR", 70, 10, 5);
        f.addLeg(90, "C3", "LONGPOINTNAME", 80, 10, 5);
        f.addLeg(100, "C3", "ROXET", 90, 10, 6);
        f.results.txtTotDist = QStringLiteral("112");
        f.results.txtTotTime = QStringLiteral("1:06");
        f.results.txtTotITime = QStringLiteral("1.1");
    }) << "navlog_tenlegs.txt"
                              << "" << false;

    QTest::newRow("two alternates") << Change([](FlightLogFixture& f) {
        f.setInfo("ALT2_fir", QStringLiteral("ENOR"));
        f.setInfo("ALT2_name", QStringLiteral("ESGG"));
        f.setInfo("ALT2_fl", 80);
        f.results.Alt2dist = 70;
        f.results.Alt2dct = 65;
    }) << "navlog_twoalternates.txt"
                                    << "" << false;

    QTest::newRow("line 1 longer than 23") << Change([](FlightLogFixture& f) {
        f.setInfo("ALT_name", QStringLiteral("ENZVLONGNAME"));
    }) << "navlog_longline1.txt"
                                           << "" << false;

    // Ten hours: trip 300, reserves 73, ramp 388 in a first tank of 500.
    QTest::newRow("ten hours or more") << Change([](FlightLogFixture& f) {
        f.results.txtTotTime = QStringLiteral("10:00");
        f.results.txtTotITime = QStringLiteral("10");
        f.setAircraft("fuel_capacity1", 500);
    }) << "navlog_tenhours.txt"
                                       << "" << false;

    // Ramp 107 against tanks of 100 and 6.
    QTest::newRow("range warning")
        << Change([](FlightLogFixture& f) { f.setAircraft("fuel_capacity2", 6); })
        << "navlog_rangewarning.txt"
        << "" << true;

    // Extra fuel 53 makes the ramp 150, TOW 1020.
    QTest::newRow("150 over two tanks of 100")
        << Change([](FlightLogFixture& f) { f.setInfo("extra_fuel", 53); }) << ""
        << "wb_twotanks150.txt" << false;
    QTest::newRow("150 in one tank of 100") << Change([](FlightLogFixture& f) {
        f.setInfo("extra_fuel", 53);
        f.setAircraft("fuel_capacity2", 0);
    }) << ""
                                            << "wb_onetank150.txt" << true;

    // Extra fuel 3 makes the ramp 100, TOW 970; the third tank's arm is 1. The loads are 33
    // each, one short of the ramp, yet three tanks of 100 hold it: no warning.
    QTest::newRow("100 over three tanks") << Change([](FlightLogFixture& f) {
        f.setInfo("extra_fuel", 3);
        f.setAircraft("fuel_capacity3", 100);
        f.setAircraft("fuel_moment_3", 1.0);
    }) << ""
                                          << "wb_threetanks100.txt" << false;

    // One on the second row at -12.3 gives -13; 20 at 2.3 (stored as 2.2999999523) gives 46.
    QTest::newRow("negative arm") << Change([](FlightLogFixture& f) {
        f.setInfo("row2", 1);
        f.setAircraft("seats_2", -12.3);
        f.setAircraft("baggage_1", 2.3);
    }) << ""
                                  << "wb_negativearm.txt" << false;
}

void TestFlightLogSheets::sheets()
{
    QFETCH(Change, change);
    QFETCH(QString, navLog);
    QFETCH(QString, weightBalance);
    QFETCH(bool, flagged);

    FlightLogFixture f;
    change(f);
    const FlightLog log = f.build();
    if (!navLog.isEmpty()) {
        QCOMPARE(log.navigationLog, FlightLogFixture::expected(navLog));
    }
    if (!weightBalance.isEmpty()) {
        QCOMPARE(log.weightBalance, FlightLogFixture::expected(weightBalance));
        QCOMPARE(log.insufficientCapacity, flagged);
    }
}

// The flight log draws its plots with text, which needs the GUI application.
QTEST_MAIN(TestFlightLogSheets)
#include "tst_flightlogsheets.moc"
