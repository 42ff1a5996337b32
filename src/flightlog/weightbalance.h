// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

namespace corvane {

struct FuelPlan;
struct PrintSources;

inline const QString InsufficientCapacityWarning =
    QStringLiteral("WARNING ! Insufficient fuel capacity for flight ");

// The planned ramp fuel shared over the tanks that exist, the first tanks filled up to their
// capacity and the excess passed on to the next.
struct FuelDistribution {
    std::array<qint16, 4> load{};
    bool fits = true;
};
FuelDistribution distributeFuel(qint16 rampFuel, const std::array<qint16, 4>& capacity);

struct WeightBalance {
    QString text; // CR LF line ends; ends with the warning line when the fuel does not fit
    float centreOfGravity = 0;
    bool insufficientCapacity = false;
};

// The weight and balance sheet. altNames as the navigation log shows them; dateText is today's
// date as the sheet shows it.
WeightBalance buildWeightBalance(const PrintSources& sources, const FuelPlan& plan,
                                 const QString& altNames, const QString& dateText);

} // namespace corvane
