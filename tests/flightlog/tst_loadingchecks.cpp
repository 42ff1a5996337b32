// SPDX-License-Identifier: GPL-3.0-or-later
// The loading points and their checks, worked by hand from the delivered sample route EFHK_EFTP
// with XXABC: empty 710 kg at 2.18, crew 80 at 2.05, PAX 1 75 at 3.00, cargo 15 at 3.62 (arms as
// stored, 32-bit floats), AVGAS in litres at 0.72 kg, two tanks of 95 at 2.41, 8 unusable, taxi
// 4. The fuel plan gives ramp 85 and trip 26, so take-off 81 L and landing 55 L.
#include "flightlog/fuelplan.h"
#include "flightlog/loadingchecks.h"
#include "flightlog/printsources.h"
#include "refdata/aircraftenvelope.h"
#include "route/recalculate.h"
#include "route/routestorage.h"

#include "support/testenv.h"

#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

using Envelope = QList<EnvelopePoint>;
using Change = std::function<void(NavDatabase&)>;
using Fuel = std::array<double, 4>;
// Values reach a test function through QMetaType, so a column's type must be known there. The
// aliases also serve the macro: the comma in std::array<double, 4> would split it into two macro
// arguments.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Fuel)

namespace {

// Wide enough for every loading of the sample route.
const Envelope Roomy{{2.0, 600}, {2.5, 600}, {2.5, 1200}, {2.0, 1200}};

// Everything a check looks at is read from the database in env, so a test changes the aircraft or
// the route there first and calls check() afterwards. A change made after check() shows only in
// the next call.
class SampleRoute {
public:
    TestEnvironment env{TestEnvironment::Content::Delivered};

    // Storing an empty envelope first means that a check() without an argument runs with no
    // envelope, which is what the NoEnvelope expectations rely on.
    SampleRoute() { writeEnvelope(env.db(), QStringLiteral("XXABC"), {}); }

    void setAircraft(const char* column, const QVariant& value)
    {
        env.db().update(QStringLiteral("acdata"), {{QString::fromLatin1(column), value}},
                        QStringLiteral("registration = 'XXABC'"));
    }

    // An empty argument leaves the stored envelope alone and does not clear it: after
    // check(Roomy), a plain check() on the same object still works against Roomy.
    LoadingChecks check(const Envelope& envelope = {})
    {
        NavDatabase& db = env.db();
        // A throw is used because QVERIFY leaves by a return without a value, which a function
        // returning LoadingChecks cannot do.
        if (!openRoute(db, QStringLiteral("EFHK_EFTP"))) {
            throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("no sample route"));
        }
        if (!envelope.isEmpty()) {
            writeEnvelope(db, QStringLiteral("XXABC"), envelope);
        }
        // The order matters: the print sources are loaded from the results of this recalculation,
        // and both the fuel plan and the checks are worked from those sources.
        const Recalculation r = RecalculateRoute(db, env.preferences, RouteWindowState{});
        const PrintSources sources = loadPrintSources(db, r.state.results);
        return checkLoading(sources, computeFuelPlan(sources),
                            readEnvelope(db, QStringLiteral("XXABC")));
    }
};

// The tolerances follow the hand-worked figures: moments are rounded to two or more decimals and
// the centre of gravity to five, so 0.000005 is half of its last digit. Weights are exact sums and
// get only 1e-9. A failure here returns from this helper, not from the calling test, which goes on
// to its next point.
void comparePoint(const LoadingPoint& p, double fuel, double weight, double moment, double cg)
{
    QCOMPARE(p.fuel, fuel);
    QVERIFY2(std::abs(p.weight - weight) < 1e-9, qPrintable(QString::number(p.weight, 'f', 9)));
    QVERIFY2(std::abs(p.moment - moment) < 0.005, qPrintable(QString::number(p.moment, 'f', 6)));
    QVERIFY2(std::abs(p.cg - cg) < 0.000005, qPrintable(QString::number(p.cg, 'f', 8)));
}

} // namespace

// Qt Test runs the private slots; one with a partner named with the suffix _data is run once for
// each row that the partner adds. The test functions that need a route build their own
// SampleRoute, so each row starts from the constructor's state and not from what an earlier row
// changed.
class TestLoadingChecks : public QObject {
    Q_OBJECT

private slots:
    void samplePoints();
    void warnings_data();
    void warnings();
    void spread_data();
    void spread();
    void fuelMass_data();
    void fuelMass();
    void overflowingTankMovesTheMoment();
    void block();
};

void TestLoadingChecks::samplePoints()
{
    SampleRoute f;
    const LoadingChecks c = f.check();
    // 710 x 2.18 + 80 x 2.05 + 75 x 3 + 15 x 3.62 = 1991.10
    comparePoint(c.zeroFuel, 0, 880, 1991.10, 2.26261);
    // 81 L = 58.32 kg, 29.16 in each tank: + 140.55 = 2131.65
    comparePoint(c.takeOff, 81, 938.32, 2131.65, 2.27177);
    // 55 L = 39.60 kg: + 95.436 = 2086.536
    comparePoint(c.landing, 55, 919.60, 2086.536, 2.26896);

    // Both ends are counted, one point for each litre: 81 - 55 + 1 = 27. The list runs in the
    // order of flight, from the take-off fuel down to the landing fuel.
    QCOMPARE(c.burnOff.size(), 27); // 81 down to 55 litres
    QCOMPARE(c.burnOff.first().fuel, 81.0);
    QCOMPARE(c.burnOff.at(1).fuel, 80.0);
    QCOMPARE(c.burnOff.last().fuel, 55.0);

    // Without a numeric envelope nothing is called inside.
    QVERIFY(!c.zeroFuel.inside && !c.takeOff.inside && !c.landing.inside && !c.burnOffInside);
    // A missing envelope is reported as a warning but does not by itself make the checks fail.
    QCOMPARE(c.warnings, QStringList{LoadingWarning::NoEnvelope});
    QVERIFY(!c.failed());

    const LoadingChecks roomy = f.check(Roomy);
    QVERIFY(roomy.warnings.isEmpty());
    // The flag has three states, and an empty optional means not checked. Comparing with a filled
    // optional therefore demands that the check was made and passed; the negations further up hold
    // only while there is no value at all.
    QCOMPARE(roomy.takeOff.inside, std::optional<bool>(true));
    QCOMPARE(roomy.burnOffInside, std::optional<bool>(true));
}

// A row names one change to the stored data, the envelope to use and the codes expected. The codes
// are compared as a list, so their order counts as well.
void TestLoadingChecks::warnings_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Envelope>("envelope");
    QTest::addColumn<QStringList>("codes");

    // The change runs later, on the database of the row's own SampleRoute, so the lambda must
    // capture by value. Only the pointer of column is copied, which is enough for string literals
    // because they last for the whole run.
    auto ac = [](const char* column, const QVariant& value) {
        return Change([=](NavDatabase& db) {
            db.update(QStringLiteral("acdata"), {{QString::fromLatin1(column), value}},
                      QStringLiteral("registration = 'XXABC'"));
        });
    };
    // The value replaces the 75 kg of PAX 1 and is not added to it. With 300 every point gains 225
    // kg, so take-off goes from 938.32 to 1163.32.
    auto pax1 = [](int kg) {
        return Change([=](NavDatabase& db) {
            db.update(QStringLiteral("route_info"), {{QStringLiteral("row2"), kg}},
                      QStringLiteral("route_name = 'EFHK_EFTP'"));
        });
    };
    const QStringList none;
    using namespace LoadingWarning;

    QTest::newRow("within every limit") << ac("mtow", 1157) << Roomy << none;
    // The limit is a whole number but the weight is not rounded to match: 938.32 rounded to 938
    // would pass here. A weight equal to its limit is allowed, as the zero fuel row with 880
    // shows, and a limit of 0 switches the check off.
    QTest::newRow("take-off 938.32 over 938") << ac("mtow", 938) << Roomy << QStringList{Mtow};
    QTest::newRow("take-off 938.32 under 939") << ac("mtow", 939) << Roomy << none;
    QTest::newRow("MTOW 0 is not checked") << ac("mtow", 0) << Roomy << none;
    QTest::newRow("300 on PAX 1: take-off 1163.32 over 1157")
        << pax1(300) << Envelope{} << QStringList{Mtow, NoEnvelope};
    QTest::newRow("landing 919.60 over 919") << ac("mlw", 919) << Roomy << QStringList{Mlw};
    QTest::newRow("landing 919.60 under 920") << ac("mlw", 920) << Roomy << none;
    QTest::newRow("zero fuel 880 equal to MZFW") << ac("mzfw", 880) << Roomy << none;
    QTest::newRow("zero fuel 880 over 879") << ac("mzfw", 879) << Roomy << QStringList{Mzfw};
    QTest::newRow("MZFW 0 is not checked") << ac("mzfw", 0) << Roomy << none;
    // Ramp 85 against 190 of tanks less the unusable fuel.
    QTest::newRow("ramp 85 equal to usable 85") << ac("total_unused", 105) << Roomy << none;
    // The two tanks of 95 hold 190, and 190 - 106 leaves 84, one litre short of the ramp fuel of
    // 85. The row before, with 105, leaves exactly 85 and passes.
    QTest::newRow("ramp 85 over usable 84")
        << ac("total_unused", 106) << Roomy << QStringList{UsableFuel};

    // Only the zero fuel point at 880 lies under the bottom edge of 900. No burn-off code is
    // expected, because that line ends at the landing weight of 919.60 and does not go on down to
    // zero fuel.
    QTest::newRow("zero fuel below the envelope")
        << Change() << Envelope{{2.0, 900}, {2.5, 900}, {2.5, 1200}, {2.0, 1200}}
        << QStringList{EnvelopeZeroFuel};
    // A point lying on an edge counts as inside.
    QTest::newRow("zero fuel on the bottom edge")
        << Change() << Envelope{{2.0, 880}, {2.5, 880}, {2.5, 1200}, {2.0, 1200}} << none;
    // A notch cut from the aft side forward to cg 2.27 between 930 and 950 holds the take-off
    // point (2.27177 at 938.32) and the upper part of the burn-off line; landing at 919.60 is
    // below it.
    QTest::newRow("take-off in a notch")
        << Change() << Envelope{{2.0, 600},  {2.5, 600}, {2.5, 930},  {2.27, 930},
                                {2.27, 950}, {2.5, 950}, {2.5, 1200}, {2.0, 1200}}
        << QStringList{EnvelopeTakeOff, EnvelopeBurnOff};
    // A thin notch between the burn-off points of 68 L (928.96) and 69 L (929.68) whose tip at
    // 2.2700 reaches past the line (about 2.2704 there): every point inside, the line not.
    QTest::newRow("burn-off line leaves between two inside points")
        << Change() << Envelope{{2.0, 600},   {2.5, 600},  {2.5, 929.1}, {2.27, 929.3},
                                {2.5, 929.5}, {2.5, 1200}, {2.0, 1200}}
        << QStringList{EnvelopeBurnOff};
    // At 929.3 the line is at about 2.2704, and the tip now stops aft of it at 2.275. Together
    // with the row before, this shows that the line itself is tested and not merely the weights
    // the notch spans.
    QTest::newRow("same notch short of the line")
        << Change() << Envelope{{2.0, 600},   {2.5, 600},  {2.5, 929.1}, {2.275, 929.3},
                                {2.5, 929.5}, {2.5, 1200}, {2.0, 1200}}
        << none;
    // The aft limit at 2.268 up to 925, then 2.3: zero fuel (2.26261) and take-off (2.27177 at
    // 938.32) within it, landing (2.26896 at 919.60) aft of it.
    QTest::newRow("landing aft of a stepped aft limit")
        << Change()
        << Envelope{{2.0, 600}, {2.268, 600}, {2.268, 925}, {2.3, 925}, {2.3, 1200}, {2.0, 1200}}
        << QStringList{EnvelopeLanding, EnvelopeBurnOff};
}

void TestLoadingChecks::warnings()
{
    QFETCH(Change, change);
    QFETCH(Envelope, envelope);
    QFETCH(QStringList, codes);
    SampleRoute f;
    // Rows that change nothing carry an empty std::function, and calling one would throw
    // std::bad_function_call.
    if (change) {
        change(f.env.db());
    }
    const LoadingChecks c = f.check(envelope);
    QCOMPARE(c.warnings, codes);
    // Any code other than a lone NoEnvelope makes the checks fail; Mtow together with NoEnvelope
    // does too.
    QCOMPARE(c.failed(), !codes.isEmpty() && codes != QStringList{LoadingWarning::NoEnvelope});
    QCOMPARE(loadingCheckMessages(c).size(), codes.size());
}

// Quantity is shared equally among the tanks that have a capacity, and what a tank cannot hold
// passes to the next. For 150 into 50 and 200 the shares are 75 each: the first keeps 50, and its
// spare 25 brings the second to 100.
void TestLoadingChecks::spread_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<Fuel>("capacity");
    QTest::addColumn<Fuel>("load");

    QTest::newRow("two tanks, room in both") << 150.0 << Fuel{100, 100, 0, 0} << Fuel{75, 75, 0, 0};
    QTest::newRow("exact thirds") << 100.0 << Fuel{50, 50, 50, 0}
                                  << Fuel{100.0 / 3, 100.0 / 3, 100.0 / 3, 0};
    QTest::newRow("first tank overflows into the second")
        << 150.0 << Fuel{50, 200, 0, 0} << Fuel{50, 100, 0, 0};
    QTest::newRow("overflow past the tanks in use is not on board")
        << 150.0 << Fuel{100, 0, 0, 0} << Fuel{100, 0, 0, 0};
    // The shares are 20 each. The first three tanks keep 10 and pass on 10, 20 and 30, so the
    // fourth ends with 20 + 30 = 50.
    QTest::newRow("fourth tank takes what is left")
        << 80.0 << Fuel{10, 10, 10, 10} << Fuel{10, 10, 10, 50};
    QTest::newRow("no fuel") << 0.0 << Fuel{95, 95, 0, 0} << Fuel{0, 0, 0, 0};
}

void TestLoadingChecks::spread()
{
    QFETCH(double, quantity);
    QFETCH(Fuel, capacity);
    QFETCH(Fuel, load);
    // std::array is compared with its own ==, element by element and without the tolerance
    // QCOMPARE gives plain doubles. That is why the row with thirds writes 100.0 / 3 and not a
    // rounded decimal.
    QCOMPARE(spreadFuel(quantity, capacity), load);
}

// Volumes are turned into mass by the density of the fuel type, while a quantity already given as
// a weight ignores the type. The unit names are matched as text, and kilograms are spelt Kgs as a
// fuel unit but Kg as a weight unit.
void TestLoadingChecks::fuelMass_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("fuelUnit");
    QTest::addColumn<QString>("weightUnit");
    QTest::addColumn<double>("mass");

    QTest::newRow("AVGAS litres in kg") << 81.0 << "AVGAS"
                                        << "Ltrs"
                                        << "Kg" << 58.32;
    QTest::newRow("jet fuel litres in kg") << 100.0 << "JET A1"
                                           << "Ltrs"
                                           << "Kg" << 79.0;
    QTest::newRow("AVGAS gallons in kg") << 10.0 << "AVGAS"
                                         << "Gallons"
                                         << "Kg" << 27.0576;
    QTest::newRow("AVGAS gallons in pounds") << 10.0 << "AVGAS"
                                             << "Gallons"
                                             << "Lbs" << 27.0576 / 0.458;
    QTest::newRow("pounds in pounds") << 45.0 << "AVGAS"
                                      << "Lbs"
                                      << "Lbs" << 45.0;
    QTest::newRow("kilograms in pounds") << 45.8 << "AVGAS"
                                         << "Kgs"
                                         << "Lbs" << 100.0;
    QTest::newRow("half a litre, unrounded") << 0.5 << "AVGAS"
                                             << "Ltrs"
                                             << "Kg" << 0.36;
    // An unrecognised unit gives a mass of 0 and raises no error.
    QTest::newRow("unknown unit weighs nothing") << 10.0 << "AVGAS"
                                                 << "Barrels"
                                                 << "Kg" << 0.0;
}

void TestLoadingChecks::fuelMass()
{
    QFETCH(double, quantity);
    QFETCH(QString, type);
    QFETCH(QString, fuelUnit);
    QFETCH(QString, weightUnit);
    QFETCH(double, mass);
    // The namespace must be written out: inside this class the plain name finds the test slot,
    // which hides the free function.
    QVERIFY(std::abs(corvane::fuelMass(quantity, type, fuelUnit, weightUnit) - mass) < 1e-9);
}

// Tank 1 of 30 at 2.00: of 81 L, 40.5 each, tank 1 keeps 30 (21.60 kg) and tank 2 gets 51
// (36.72 kg at 2.41): 1991.10 + 43.20 + 88.4952 = 2122.7952 over 938.32.
void TestLoadingChecks::overflowingTankMovesTheMoment()
{
    SampleRoute f;
    // The two column names differ in form: the capacity has no underscore before the tank number,
    // the moment column has one.
    f.setAircraft("fuel_capacity1", 30);
    f.setAircraft("fuel_moment_1", 2.0);
    const LoadingChecks c = f.check();
    // Take-off is the point to look at, since at landing 27.5 L in each tank would fit into tank
    // 1. The total weight stays at 938.32 because all the fuel is still on board; only the moment
    // falls, from 2131.65 to 2122.80.
    comparePoint(c.takeOff, 81, 938.32, 2122.7952, 2.262340);
}

// The block is compared character by character, including column widths, two decimals for weights,
// three for the centre of gravity and the CR LF line ends.
void TestLoadingChecks::block()
{
    SampleRoute f;
    const QString withoutEnvelope = loadingChecksBlock(f.check());
    QCOMPARE(withoutEnvelope, QStringLiteral("LOADING CHECKS\r\n"
                                             "\r\n"
                                             "POINT             WEIGHT    CG ENVELOPE\r\n"
                                             "ZFW               880.00 2.263 NOT CHECKED\r\n"
                                             "T/O               938.32 2.272 NOT CHECKED\r\n"
                                             "LDG               919.60 2.269 NOT CHECKED\r\n"
                                             "\r\n"
                                             "No numeric envelope: CG not checked\r\n"));

    // From here on the data is set up so that every limit is broken at once: landing 1144.60 and
    // zero fuel 1105 exceed 1100, take-off 1163.32 exceeds the delivered 1157, and 190 - 110
    // leaves 80 L for a ramp fuel of 85.
    f.env.db().update(QStringLiteral("route_info"), {{QStringLiteral("row2"), 300}},
                      QStringLiteral("route_name = 'EFHK_EFTP'"));
    f.setAircraft("mlw", 1100);
    f.setAircraft("mzfw", 1100);
    f.setAircraft("total_unused", 110);
    // 300 on PAX 1 moves every point to about 2.413, aft of a limit at 2.4.
    const QString failing =
        loadingChecksBlock(f.check({{2.0, 600}, {2.4, 600}, {2.4, 1200}, {2.0, 1200}}));
    // This also fixes the order of the warnings: weights first, then fuel, then the envelope
    // points and last the burn-off line.
    QCOMPARE(failing, QStringLiteral("LOADING CHECKS\r\n"
                                     "\r\n"
                                     "POINT             WEIGHT    CG ENVELOPE\r\n"
                                     "ZFW              1105.00 2.413 OUT\r\n"
                                     "T/O              1163.32 2.413 OUT\r\n"
                                     "LDG              1144.60 2.413 OUT\r\n"
                                     "\r\n"
                                     "WARNING ! T/O weight above MTOW 1157\r\n"
                                     "WARNING ! LDG weight above MLW 1100\r\n"
                                     "WARNING ! ZFW above MZFW 1100\r\n"
                                     "WARNING ! Ramp fuel above usable 80\r\n"
                                     "WARNING ! ZFW CG outside the envelope\r\n"
                                     "WARNING ! T/O CG outside the envelope\r\n"
                                     "WARNING ! LDG CG outside the envelope\r\n"
                                     "WARNING ! Burn-off leaves the envelope\r\n"));
    // The length is measured without the line ends, and the empty piece after the final CR LF
    // passes trivially. The failing block is used because it holds the long warning lines.
    for (const QString& line : failing.split(QStringLiteral("\r\n"))) {
        QVERIFY2(line.size() <= LoadingChecksWidth, qPrintable(line));
    }
}

// Only a QCoreApplication is created, so no display is needed. As the class is declared in a
// source file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestLoadingChecks)
#include "tst_loadingchecks.moc"
