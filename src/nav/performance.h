// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane {

// Climb and descent times, trip fuel and fuel weights. Levels are in hundreds of feet (50 is
// 5000 ft), rates in ft/min, speeds in knots, distances in NM, fuel flows per hour. Arithmetic
// runs in 32-bit integers and floating point; results go through toInt16. A zero rate or speed
// used as a divisor throws DivisionByZero.

// Feet between a flight level and the same pressure level above mean sea level: 27 ft per hPa
// away from the standard 1013 hPa.
int ClimbPressureCorrection(qint16 qnh);

// Minutes for a leg flown partly in the climb and partly in the cruise (or, filled the other way
// round by the caller, in the descent). elapsedMin is the climb time already flown before the leg.
// The pressure correction applies when transAlt <= level, both compared as stored.
qint16 LegTime(qint16 dist, qint16 gsCruise, qint16 gsClimb, qint16 elapsedMin, qint16 level,
               qint16 rate, qint16 elevation, qint16 qnh, qint16 transAlt);

// Fuel for a flight of climb, cruise and descent, in the aircraft's fuel unit. The pressure
// correction applies when transAlt <= elevFrom. A flight shorter than its climb and descent gets
// no cruise fuel.
qint16 TripFuel(qint16 level, qint16 transAlt, qint16 qnh, qint16 elevFrom, qint16 elevTo,
                qint16 ffCruise, qint16 ffClimb, qint16 ffDescent, float hours, qint16 climbRate,
                qint16 descentRate);

// Weight of a fuel quantity: fuelType "AVGAS" or any other (jet fuel); fuelUnit "Ltrs", "Gallons",
// "Kgs" or "Lbs" (any other unit weighs 0); weightUnit "Kg" or anything else for pounds.
qint16 FuelWeight(qint16 quantity, const QString& fuelType, const QString& fuelUnit,
                  const QString& weightUnit);

} // namespace corvane
