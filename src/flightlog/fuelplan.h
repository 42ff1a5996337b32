// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane {

struct PrintSources;

inline const QString RangeWarning = QStringLiteral("WARNING ! Destination is out of range");

// The figures of one run of the print command, in the aircraft's fuel and weight units. The
// last four are the running values that the navigation log's fuel block advances as it is
// written.
struct FuelPlan {
    qint16 leg_count = 0;
    qint16 ff_cruise = 0;
    qint16 fuel_capacity = 0;
    qint16 trip_fuel = 0;
    qint16 trip_weight = 0;
    qint16 dow = 0;
    qint16 payload = 0;
    qint16 zfw = 0;
    qint16 route_res_fuel = 0;
    qint16 alt_fuel = 0;
    qint16 reserves = 0;
    qint16 ramp_fuel = 0;
    qint16 tow = 0;
    qint16 lw = 0;
    qint16 alt_time = 0;
    qint16 route_res_time = 0;
    qint16 taxi_time = 0;
    qint16 direct_distance = 0;
    float elapsed = 0;
    qint16 clock_minutes = 0;
    qint16 reserve_minutes = 0;
    QString range_warning;
};

// Every figure, in the order each depends on the ones before. Any value outside 16 bits, a zero
// low-power fuel flow or a result that is not a number throws corvane::Error.
FuelPlan computeFuelPlan(const PrintSources& sources);

} // namespace corvane
