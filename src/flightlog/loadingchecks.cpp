// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/loadingchecks.h"

#include "base/error.h"
#include "flightlog/columnname.h"
#include "flightlog/fuelplan.h"
#include "flightlog/printsources.h"
#include "refdata/envelopegeometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Checks a loaded aircraft against its weight limits, its usable fuel and its centre of gravity
// envelope, and words the result as messages and as a printed block. Weight, moment and centre of
// gravity are worked out for zero fuel, take-off, landing and the steps of the burn between them.
// These points are then placed in the envelope, and the outcomes become a list of warning codes.
// The codes are the link to the output: both text forms go through the list in its order and look
// up their figures in the same result.
const QString CrLf = QStringLiteral("\r\n");

// The loads of the editor row with the aircraft column of their arm.
struct Load {
    const char* amount;
    const char* arm;
};
// Each pair joins a weight in the editor row to its arm in the aircraft row, and loadingPoint sums
// over all of them. The computation of the fuel plan lists the same load columns separately, so a
// new load has to be added there too, or the two weights will differ.
constexpr Load Loads[] = {
    {"row1", "seats_1"},       {"row2", "seats_2"},       {"row3", "seats_3"},
    {"row4", "seats_4"},       {"row5", "seats_5"},       {"baggage1", "baggage_1"},
    {"baggage2", "baggage_2"}, {"baggage3", "baggage_3"}, {"baggage4", "baggage_4"}};

// A limit left empty is not given, like a limit of 0.
int limitOf(const Row& ac, const char* column)
{
    // The empty column is tested before it is read as a number, so callers can compare with 0
    // alone to see whether a limit was given.
    return ac.isNull(col(column)) ? 0 : int16Of(ac, col(column));
}

QString weightText(double w)
{
    return QString::number(w, 'f', 2);
}

// A centre of gravity in at most six characters: three decimals while they fit.
QString cgText(double cg)
{
    // 86.1234 stays at "86.123", while 123.4567 is seven characters with three decimals and
    // becomes "123.46". Each try formats the value anew, so the result is rounded once from the
    // full number.
    QString t;
    for (int decimals = 3; decimals >= 0; --decimals) {
        t = QString::number(cg, 'f', decimals);
        if (t.size() <= 6) {
            break;
        }
    }
    return t;
}

QString envelopeText(const std::optional<bool>& inside)
{
    // No value means that there was no envelope to test against, which must not read as OUT.
    if (!inside) {
        return QStringLiteral("NOT CHECKED");
    }
    return *inside ? QStringLiteral("IN") : QStringLiteral("OUT");
}

QString pointLine(const char* label, const LoadingPoint& p)
{
    // The weight column ends at character 24 and the centre of gravity at 30, matching the heading
    // in loadingChecksBlock. Padding does not cut longer text, so a wider value would push the
    // rest of its line to the right.
    return QString::fromLatin1(label).leftJustified(8) + weightText(p.weight).rightJustified(16) +
           cgText(p.cg).rightJustified(6) + QLatin1Char(' ') + envelopeText(p.inside) + CrLf;
}

} // namespace

bool LoadingChecks::failed() const
{
    // A missing envelope means that a check could not be made, not that one failed, so this code
    // alone does not count.
    return std::any_of(warnings.begin(), warnings.end(),
                       [](const QString& w) { return w != LoadingWarning::NoEnvelope; });
}

double fuelMass(double quantity, const QString& fuelType, const QString& fuelUnit,
                const QString& weightUnit)
{
    // Every fuel type other than "AVGAS" uses the second density.
    const double density = fuelType == QLatin1String("AVGAS") ? 0.72 : 0.79; // kg per litre
    double kilograms = 0;
    // The quantity is first brought to kilograms, then to the weight unit at the end. 100 Ltrs of
    // AVGAS is 72 in "Kg". Fuel given by mass skips the density. The comparisons are exact: the
    // fuel unit is spelt "Kgs" but the weight unit "Kg", and a fuel unit not listed leaves the
    // mass at 0.
    if (fuelUnit == QLatin1String("Ltrs")) {
        kilograms = quantity * density;
    } else if (fuelUnit == QLatin1String("Gallons")) {
        kilograms = quantity * density * 3.758;
    } else if (fuelUnit == QLatin1String("Kgs")) {
        kilograms = quantity;
    } else if (fuelUnit == QLatin1String("Lbs")) {
        kilograms = quantity * 0.458;
    }
    return weightUnit == QLatin1String("Kg") ? kilograms : kilograms / 0.458;
}

std::array<double, 4> spreadFuel(double quantity, const std::array<double, 4>& capacity)
{
    int count = 0;
    for (const double c : capacity) {
        if (c > 0) {
            ++count;
        }
    }
    // Avoids dividing by zero below. It applies even to a quantity of 0, so the zero fuel point
    // also needs an aircraft with a tank.
    if (count == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("The aircraft has no fuel tank"));
    }
    // As the sheet's distribution: tanks 1 up to the count are the ones in use, and what
    // overflows past them is not on board.
    std::array<double, 4> load{};
    for (int t = 0; t < count; ++t) {
        load[t] = quantity / count;
    }
    // Goes upwards so that each tank passes its excess to the next before that one is tested. With
    // 100 in tanks of 30 and 50, each starts at 50. Tank 1 keeps 30 and tank 2 rises to 70, keeps
    // 50 and passes 20 on. The loop below clears that, which leaves 80 on board.
    for (int t = 0; t < 3; ++t) {
        if (load[t] > capacity[t]) {
            load[t + 1] += load[t] - capacity[t];
            load[t] = capacity[t];
        }
    }
    for (int t = count; t < 4; ++t) {
        load[t] = 0;
    }
    return load;
}

LoadingPoint loadingPoint(const Row& info, const Row& ac, double fuel)
{
    LoadingPoint p;
    p.fuel = fuel;
    const double ew = numberOf(ac, col("ew"));
    p.weight = ew;
    // Despite its name the column is used as an arm: it is multiplied by the empty weight to give
    // a moment. The fuel_moment columns below are used in the same way.
    p.moment = ew * numberOf(ac, col("base_moment"));
    for (const Load& l : Loads) {
        const double amount = numberOf(info, col(l.amount));
        p.weight += amount;
        p.moment += amount * numberOf(ac, col(l.arm));
    }
    std::array<double, 4> capacity{};
    for (int t = 0; t < 4; ++t) {
        capacity[t] = numberOf(ac, QStringLiteral("fuel_capacity%1").arg(t + 1));
    }
    // The mass comes from what the tanks hold after spreading, while p.fuel keeps the quantity
    // that was asked for.
    const std::array<double, 4> tanks = spreadFuel(fuel, capacity);
    const QString type = ac.text(col("fuel_type"));
    const QString fuelUnit = ac.text(col("unit_fuel"));
    const QString weightUnit = ac.text(col("unit_weights"));
    for (int t = 0; t < 4; ++t) {
        const double mass = fuelMass(tanks[t], type, fuelUnit, weightUnit);
        p.weight += mass;
        p.moment += mass * numberOf(ac, QStringLiteral("fuel_moment_%1").arg(t + 1));
    }
    // Must come before the division below, which has no meaning for a weight of 0.
    if (p.weight == 0) {
        throw Error(ErrorNumber::DivisionByZero,
                    QStringLiteral("The loaded aircraft weighs nothing: no centre of gravity"));
    }
    // 800 at an arm of 2.0 and 200 at 3.0 give moments of 1600 and 600, so the centre of gravity
    // is 2200 / 1000 = 2.2.
    p.cg = p.moment / p.weight;
    return p;
}

namespace {

// Which points and whether the whole burn-off line lie within the envelope; unknown without one.
void placeInEnvelope(LoadingChecks& c)
{
    const QList<EnvelopePoint>& envelope = c.envelope;
    const bool hasEnvelope = !envelope.isEmpty();
    auto inside = [&](LoadingPoint& p) {
        if (hasEnvelope) {
            // Envelope points are given as centre of gravity first, then weight.
            p.inside = pointInEnvelope(envelope, {p.cg, p.weight});
        }
    };
    inside(c.zeroFuel);
    inside(c.takeOff);
    inside(c.landing);
    // The burn-off list holds copies of the take-off and landing points made before this function
    // ran, so they need their own result.
    for (LoadingPoint& p : c.burnOff) {
        inside(p);
    }
    if (hasEnvelope) {
        // Testing the first point covers a list with just that point, where there is no segment to
        // test.
        bool along = pointInEnvelope(envelope, {c.takeOff.cg, c.takeOff.weight});
        // The segments are tested as well as the points, since a line between two inside points
        // can cross a notch in the outline. The loop stops at the first segment that leaves.
        for (qsizetype i = 1; along && i < c.burnOff.size(); ++i) {
            along = segmentInEnvelope(envelope, {c.burnOff[i - 1].cg, c.burnOff[i - 1].weight},
                                      {c.burnOff[i].cg, c.burnOff[i].weight});
        }
        c.burnOffInside = along;
    }
}

void addWarnings(LoadingChecks& c)
{
    const bool hasEnvelope = !c.envelope.isEmpty();
    // A maximum of 0 is not given, so not checked; equal to the maximum is within it.
    if (c.mtow != 0 && c.takeOff.weight > c.mtow) {
        c.warnings << LoadingWarning::Mtow;
    }
    if (c.mlw != 0 && c.landing.weight > c.mlw) {
        c.warnings << LoadingWarning::Mlw;
    }
    if (c.mzfw != 0 && c.zeroFuel.weight > c.mzfw) {
        c.warnings << LoadingWarning::Mzfw;
    }
    // Unlike the limits above, a usable fuel of 0 is a real figure here and is compared.
    if (c.rampFuel > c.usableFuel) {
        c.warnings << LoadingWarning::UsableFuel;
    }
    if (!hasEnvelope) {
        c.warnings << LoadingWarning::NoEnvelope;
    } else {
        // The results may be read without a test because placeInEnvelope sets each of them when
        // there is an envelope. It therefore has to run before this function.
        if (!*c.zeroFuel.inside) {
            c.warnings << LoadingWarning::EnvelopeZeroFuel;
        }
        if (!*c.takeOff.inside) {
            c.warnings << LoadingWarning::EnvelopeTakeOff;
        }
        if (!*c.landing.inside) {
            c.warnings << LoadingWarning::EnvelopeLanding;
        }
        if (!*c.burnOffInside) {
            c.warnings << LoadingWarning::EnvelopeBurnOff;
        }
    }
}

} // namespace

LoadingChecks checkLoading(const Row& info, const Row& ac, const FuelPlan& plan,
                           const QList<EnvelopePoint>& envelope)
{
    LoadingChecks c;
    c.envelope = envelope;
    c.weightUnit = ac.text(col("unit_weights"));
    c.fuelUnit = ac.text(col("unit_fuel"));
    c.mtow = limitOf(ac, "mtow");
    c.mlw = limitOf(ac, "mlw");
    c.mzfw = limitOf(ac, "mzfw");
    c.rampFuel = plan.ramp_fuel;
    // Summed as int, so four large tanks do not overflow 16 bits here.
    int capacity = 0;
    for (int t = 1; t <= 4; ++t) {
        capacity += int16Of(ac, QStringLiteral("fuel_capacity%1").arg(t));
    }
    c.usableFuel = capacity - limitOf(ac, "total_unused");

    // The taxi fuel is burnt before take-off, so it does not count in the take-off weight. Fuel is
    // held at 0 when taxi or trip takes more than there is.
    const double takeOffFuel = std::max(0.0, double(plan.ramp_fuel) - int16Of(ac, col("ff_taxi")));
    const double landingFuel = std::max(0.0, takeOffFuel - plan.trip_fuel);
    c.zeroFuel = loadingPoint(info, ac, 0);
    c.takeOff = loadingPoint(info, ac, takeOffFuel);
    c.landing = loadingPoint(info, ac, landingFuel);
    // The line starts at take-off and ends at landing, with a point at each whole unit between.
    // Each point is worked out anew, as spreading the fuel over the tanks can bend the line.
    c.burnOff.append(c.takeOff);
    // Rounding up and taking 1 gives the next whole unit below take-off without repeating it. From
    // 100 down to a landing fuel of 97 the loop adds 99 and 98, and the landing point is added
    // after it.
    double whole = std::ceil(takeOffFuel) - 1;
    // Whole units of fuel, which a double holds exactly.
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (; whole > landingFuel; --whole) {
        c.burnOff.append(loadingPoint(info, ac, whole));
    }
    // Without any burn the landing point equals the take-off point already in the list.
    if (landingFuel < takeOffFuel) {
        c.burnOff.append(c.landing);
    }

    // The envelope results have to be set before the warnings are drawn from them.
    placeInEnvelope(c);
    addWarnings(c);
    return c;
}

// Passes on the two rows this needs, so that the check can also be run without the full set of
// print sources.
LoadingChecks checkLoading(const PrintSources& sources, const FuelPlan& plan,
                           const QList<EnvelopePoint>& envelope)
{
    return checkLoading(sources.info, sources.aircraft, plan, envelope);
}

QStringList loadingCheckMessages(const LoadingChecks& c)
{
    const QString w = c.weightUnit;
    auto pointOutside = [&](const char* name, const LoadingPoint& p) {
        return QStringLiteral("The %1 centre of gravity %2 at %3 %4 is outside the CG envelope.")
            .arg(QLatin1String(name), cgText(p.cg), weightText(p.weight), w);
    };
    QStringList m;
    // One sentence for each code, in the order addWarnings found them. A new code needs a branch
    // here and in loadingChecksBlock, or it is dropped without a word.
    for (const QString& code : c.warnings) {
        if (code == LoadingWarning::Mtow) {
            m << QStringLiteral("The take-off weight %1 %2 is above the maximum take-off weight "
                                "of %3 %2.")
                     .arg(weightText(c.takeOff.weight), w)
                     .arg(c.mtow);
        } else if (code == LoadingWarning::Mlw) {
            m << QStringLiteral("The landing weight %1 %2 is above the maximum landing weight of "
                                "%3 %2.")
                     .arg(weightText(c.landing.weight), w)
                     .arg(c.mlw);
        } else if (code == LoadingWarning::Mzfw) {
            m << QStringLiteral("The zero fuel weight %1 %2 is above the maximum zero fuel "
                                "weight of %3 %2.")
                     .arg(weightText(c.zeroFuel.weight), w)
                     .arg(c.mzfw);
        } else if (code == LoadingWarning::UsableFuel) {
            m << QStringLiteral("The planned ramp fuel %1 %2 is above the usable fuel of %3 %2 "
                                "(tank capacities less unusable fuel).")
                     .arg(c.rampFuel)
                     .arg(c.fuelUnit)
                     .arg(c.usableFuel);
        } else if (code == LoadingWarning::NoEnvelope) {
            m << QStringLiteral("The aircraft has no numeric CG envelope: the centre of gravity "
                                "is not checked.");
        } else if (code == LoadingWarning::EnvelopeZeroFuel) {
            m << pointOutside("zero fuel", c.zeroFuel);
        } else if (code == LoadingWarning::EnvelopeTakeOff) {
            m << pointOutside("take-off", c.takeOff);
        } else if (code == LoadingWarning::EnvelopeLanding) {
            m << pointOutside("landing", c.landing);
        } else if (code == LoadingWarning::EnvelopeBurnOff) {
            m << QStringLiteral("The centre of gravity leaves the CG envelope while the fuel "
                                "burns off between take-off and landing.");
        }
    }
    return m;
}

QStringList failedCheckMessages(const LoadingChecks& c)
{
    // Works on a copy, so the caller's list keeps its code for the missing envelope. What remains
    // is what failed() counts, so this is empty when failed() is false.
    LoadingChecks failed = c;
    failed.warnings.removeAll(LoadingWarning::NoEnvelope);
    return loadingCheckMessages(failed);
}

QString loadingChecksBlock(const LoadingChecks& c)
{
    QString t = QStringLiteral("LOADING CHECKS") + CrLf + CrLf;
    t += QStringLiteral("POINT             WEIGHT    CG ENVELOPE") + CrLf;
    t += pointLine("ZFW", c.zeroFuel);
    t += pointLine("T/O", c.takeOff);
    t += pointLine("LDG", c.landing);
    QStringList lines;
    for (const QString& code : c.warnings) {
        if (code == LoadingWarning::Mtow) {
            lines << QStringLiteral("WARNING ! T/O weight above MTOW %1").arg(c.mtow);
        } else if (code == LoadingWarning::Mlw) {
            lines << QStringLiteral("WARNING ! LDG weight above MLW %1").arg(c.mlw);
        } else if (code == LoadingWarning::Mzfw) {
            lines << QStringLiteral("WARNING ! ZFW above MZFW %1").arg(c.mzfw);
        } else if (code == LoadingWarning::UsableFuel) {
            lines << QStringLiteral("WARNING ! Ramp fuel above usable %1").arg(c.usableFuel);
        } else if (code == LoadingWarning::NoEnvelope) {
            lines << QStringLiteral("No numeric envelope: CG not checked");
        } else if (code == LoadingWarning::EnvelopeZeroFuel) {
            lines << QStringLiteral("WARNING ! ZFW CG outside the envelope");
        } else if (code == LoadingWarning::EnvelopeTakeOff) {
            lines << QStringLiteral("WARNING ! T/O CG outside the envelope");
        } else if (code == LoadingWarning::EnvelopeLanding) {
            lines << QStringLiteral("WARNING ! LDG CG outside the envelope");
        } else if (code == LoadingWarning::EnvelopeBurnOff) {
            lines << QStringLiteral("WARNING ! Burn-off leaves the envelope");
        }
    }
    // The blank line before the warnings is written only if there are some, so a block without
    // them ends after the table.
    if (!lines.isEmpty()) {
        t += CrLf + lines.join(CrLf) + CrLf;
    }
    return t;
}

} // namespace corvane
