// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftenvelope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace corvane {

class Row;
struct FuelPlan;
struct PrintSources;

// The loaded aircraft with a given fuel quantity on board, unrounded. `inside` is empty when the
// aircraft has no numeric envelope: not checked is never reported as inside.
struct LoadingPoint {
    double fuel = 0;   // in the aircraft's fuel unit
    double weight = 0; // in its weight unit
    double moment = 0; // weight x arm, in its moment unit
    double cg = 0;     // moment / weight
    std::optional<bool> inside;
};

// The codes of the checks, in the order they are reported.
namespace LoadingWarning {
inline const QString Mtow = QStringLiteral("MTOW");
inline const QString Mlw = QStringLiteral("MLW");
inline const QString Mzfw = QStringLiteral("MZFW");
inline const QString UsableFuel = QStringLiteral("USABLE_FUEL");
inline const QString NoEnvelope = QStringLiteral("NO_ENVELOPE");
inline const QString EnvelopeZeroFuel = QStringLiteral("ENVELOPE_ZERO_FUEL");
inline const QString EnvelopeTakeOff = QStringLiteral("ENVELOPE_TAKE_OFF");
inline const QString EnvelopeLanding = QStringLiteral("ENVELOPE_LANDING");
inline const QString EnvelopeBurnOff = QStringLiteral("ENVELOPE_BURN_OFF");
} // namespace LoadingWarning

struct LoadingChecks {
    LoadingPoint zeroFuel;
    LoadingPoint takeOff;
    LoadingPoint landing;
    // Every whole fuel quantity from the take-off fuel down to the landing fuel, both ends
    // included even when they are not whole.
    QList<LoadingPoint> burnOff;
    // The line through the burn-off points stays inside the envelope; empty without one.
    std::optional<bool> burnOffInside;
    QList<EnvelopePoint> envelope;
    QStringList warnings; // codes, LoadingWarning order

    // The limits and figures the messages quote.
    int mtow = 0;
    int mlw = 0;
    int mzfw = 0;
    int rampFuel = 0;
    int usableFuel = 0;
    QString weightUnit;
    QString fuelUnit;

    // Whether any check failed; an aircraft without a numeric envelope alone is not a failure.
    bool failed() const;
};

// The mass of a fuel quantity in the aircraft's weight unit, as FuelWeight converts it but in
// double precision and without rounding to a whole number.
double fuelMass(double quantity, const QString& fuelType, const QString& fuelUnit,
                const QString& weightUnit);

// The quantity spread over the tanks in equal exact shares, a tank over its capacity passing the
// excess on to the next; tanks beyond the number of tanks with a capacity get nothing.
std::array<double, 4> spreadFuel(double quantity, const std::array<double, 4>& capacity);

// The aircraft row `aircraft` loaded as the editor row `info` says, with `fuel` on board.
LoadingPoint loadingPoint(const Row& info, const Row& aircraft, double fuel);

// The three loading points, the burn-off line and every check, from the fuel plan's ramp and
// trip fuel. An empty envelope means the aircraft has none.
LoadingChecks checkLoading(const Row& info, const Row& aircraft, const FuelPlan& plan,
                           const QList<EnvelopePoint>& envelope);
LoadingChecks checkLoading(const PrintSources& sources, const FuelPlan& plan,
                           const QList<EnvelopePoint>& envelope);

// One sentence per failed check, with its figures, for the preview's band, the route editor's
// status and the command line; the missing envelope is said too.
QStringList loadingCheckMessages(const LoadingChecks& checks);
// The same for the failed checks alone.
QStringList failedCheckMessages(const LoadingChecks& checks);

// The block the weight and balance sheet ends with: "LOADING CHECKS", a line each for the three
// points and a "WARNING !" line per failed check, CR LF line ends, in the sheet's width.
QString loadingChecksBlock(const LoadingChecks& checks);

// The widest line of the block: that of the sheet's position lines.
constexpr int LoadingChecksWidth = 42;

} // namespace corvane
