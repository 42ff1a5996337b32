// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/weightbalance.h"

#include "base/error.h"
#include "flightlog/columnname.h"
#include "flightlog/fuelplan.h"
#include "flightlog/navlog.h"
#include "flightlog/printsources.h"
#include "flightlog/textmask.h"
#include "nav/performance.h"
#include "nav/rounding.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

const QString WeightMask = QStringLiteral("          @@@@@@");
const QString MomentMask = QStringLiteral("           @@@@@@@");

// Arms are stored as 32-bit floats, so 2.3 comes back as 2.2999999523...; a moment a hair below
// a whole number would floor one unit low. Products are settled to a ten-thousandth first.
long long shownMoment(double moment)
{
    return static_cast<long long>(std::floor(std::round(moment * 1e4) / 1e4));
}

// The ramp fuel spread over the tanks, and its weight in each.
struct TankLoad {
    FuelDistribution distribution;
    std::array<qint16, 4> weights{};
};

TankLoad tankLoad(const Row& ac, const FuelPlan& p)
{
    std::array<qint16, 4> capacity{};
    for (int t = 0; t < 4; ++t) {
        capacity[t] = int16Of(ac, QStringLiteral("fuel_capacity%1").arg(t + 1));
    }
    TankLoad load{distributeFuel(p.ramp_fuel, capacity), {}};
    for (int t = 0; t < 4; ++t) {
        load.weights[t] = FuelWeight(load.distribution.load[t], ac.text(col("fuel_type")),
                                     ac.text(col("unit_fuel")), ac.text(col("unit_weights")));
    }
    return load;
}

} // namespace

FuelDistribution distributeFuel(qint16 rampFuel, const std::array<qint16, 4>& capacity)
{
    int count = 0;
    for (const qint16 c : capacity) {
        if (c > 0) {
            ++count;
        }
    }
    if (count == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("The aircraft has no fuel tank"));
    }
    // Tanks 1 up to the count are the ones in use, whichever tanks the capacities belong to.
    FuelDistribution d;
    const qint16 share = toInt16(double(rampFuel) / count);
    for (int t = 0; t < 4; ++t) {
        d.load[t] = t < count ? share : qint16(0);
    }
    for (int t = 0; t < 3; ++t) {
        if (d.load[t] > capacity[t]) {
            d.load[t + 1] = add16(d.load[t + 1], d.load[t] - capacity[t]);
            d.load[t] = capacity[t];
        }
    }
    // Excess passed beyond the tanks in use is lost.
    for (int t = count; t < 4; ++t) {
        d.load[t] = 0;
    }
    // Whether the fuel fits is judged on the unrounded shares, run through the same overflow:
    // the rounded loads of 85 over two tanks (42 + 42) or 100 over three (33 x 3) fall one short
    // of the ramp fuel and would warn of a capacity the tanks plainly have.
    std::array<double, 4> exact{};
    for (int t = 0; t < count; ++t) {
        exact[t] = double(rampFuel) / count;
    }
    for (int t = 0; t < 3; ++t) {
        if (exact[t] > capacity[t]) {
            exact[t + 1] += exact[t] - capacity[t];
            exact[t] = capacity[t];
        }
    }
    double loaded = 0;
    for (int t = 0; t < count; ++t) {
        loaded += exact[t];
    }
    d.fits = loaded >= rampFuel - 1e-6;
    return d;
}

WeightBalance buildWeightBalance(const PrintSources& s, const FuelPlan& p, const QString& altNames,
                                 const QString& dateText)
{
    const Row& info = s.info;
    const Row& ac = s.aircraft;
    const QString blankLine = CrLf + CrLf;

    WeightBalance wb;
    float total = 0;
    QString lines;
    auto position = [&](const QString& label, qint16 weight, double arm, const QString& end) {
        const double moment = double(weight) * arm;
        total = static_cast<float>(double(total) + moment);
        lines += label + applyMask(weight, WeightMask) +
                 applyMask(shownMoment(moment), MomentMask) + end;
    };

    position(QStringLiteral("A/C Base"), int16Of(ac, col("ew")), numberOf(ac, col("base_moment")),
             CrLf);
    position(QStringLiteral("Crew    "), int16Of(info, col("row1")), numberOf(ac, col("seats_1")),
             CrLf);
    for (int n = 1; n <= 4; ++n) {
        position(QStringLiteral("PAX %1   ").arg(n),
                 int16Of(info, QStringLiteral("row%1").arg(n + 1)),
                 numberOf(ac, QStringLiteral("seats_%1").arg(n + 1)), CrLf);
    }
    for (int n = 1; n <= 4; ++n) {
        position(QStringLiteral("CARGO %1 ").arg(n),
                 int16Of(info, QStringLiteral("baggage%1").arg(n)),
                 numberOf(ac, QStringLiteral("baggage_%1").arg(n)), CrLf);
    }

    const TankLoad tanks = tankLoad(ac, p);
    for (int t = 0; t < 4; ++t) {
        position(QStringLiteral("FUEL %1  ").arg(t + 1), tanks.weights[t],
                 numberOf(ac, QStringLiteral("fuel_moment_%1").arg(t + 1)),
                 t == 3 ? blankLine : CrLf);
    }

    if (p.tow == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
    wb.centreOfGravity = static_cast<float>(double(total) / p.tow);
    wb.insufficientCapacity = !tanks.distribution.fits;

    QString& t = wb.text;
    t += QStringLiteral("WEIGHT AND BALANCE") + blankLine;
    t += info.text(col("departure_AD")) + QLatin1Char('-') + info.text(col("destination_AD")) +
         QStringLiteral(" (-") + altNames + QStringLiteral(")   ") + info.text(col("ac")) +
         QStringLiteral("    ") + dateText + blankLine;
    t += QStringLiteral("POSITION          WEIGHT            MOMENT") + blankLine;
    t += lines;
    t += QStringLiteral("TOTALS  ") + applyMask(p.tow, WeightMask) +
         applyMask(static_cast<long long>(std::floor(double(total))), MomentMask) + blankLine;
    t += QStringLiteral("A/C Center of Gravity ") + threeDecimals(double(wb.centreOfGravity)) +
         CrLf + CrLf + CrLf + CrLf;
    if (wb.insufficientCapacity) {
        t += InsufficientCapacityWarning + CrLf;
    }
    return wb;
}

} // namespace corvane
