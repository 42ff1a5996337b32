// SPDX-License-Identifier: GPL-3.0-or-later
#include "nav/performance.h"

#include "base/error.h"
#include "nav/rounding.h"

namespace corvane {

namespace {

// Divisors are tested here: floating point would give inf and carry it into a printed time.
void requireDivisor(double divisor)
{
    if (divisor == 0.0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
}

// Hours to climb (or descend) the given height in feet at the given rate in ft/min.
float hoursFor(int heightFeet, qint16 rate)
{
    const int feetPerHour = rate * 60; // 32-bit: a rate of 1000 ft/min is 60000 ft/h
    requireDivisor(feetPerHour);
    return static_cast<float>(heightFeet) / static_cast<float>(feetPerHour);
}

} // namespace

int ClimbPressureCorrection(qint16 qnh)
{
    return (qnh - 1013) * 27;
}

qint16 LegTime(qint16 dist, qint16 gsCruise, qint16 gsClimb, qint16 elapsedMin, qint16 level,
               qint16 rate, qint16 elevation, qint16 qnh, qint16 transAlt)
{
    const int correction = transAlt <= level ? ClimbPressureCorrection(qnh) : 0;
    const int height = level * 100 + correction - elevation;

    float remaining = hoursFor(height, rate) - static_cast<float>(elapsedMin) / 60.0f;
    if (remaining < 0.0f) {
        remaining = 0.0f;
    }
    const float climbDist = static_cast<float>(gsClimb) * remaining;

    double minutes;
    if (static_cast<float>(dist) > climbDist) {
        requireDivisor(gsCruise);
        minutes = 60.0 * ((double(dist) - double(climbDist)) / gsCruise + double(remaining));
    } else {
        // The whole leg lies in the climb.
        requireDivisor(gsClimb);
        minutes = double(static_cast<float>(dist) / static_cast<float>(gsClimb)) * 60.0;
    }
    return toInt16(minutes);
}

qint16 TripFuel(qint16 level, qint16 transAlt, qint16 qnh, qint16 elevFrom, qint16 elevTo,
                qint16 ffCruise, qint16 ffClimb, qint16 ffDescent, float hours, qint16 climbRate,
                qint16 descentRate)
{
    // Unlike LegTime, the departure elevation decides whether the correction applies.
    const int correction = transAlt <= elevFrom ? ClimbPressureCorrection(qnh) : 0;
    const int top = level * 100 + correction;
    const float climbHours = hoursFor(top - elevFrom, climbRate);
    const float descentHours = hoursFor(top - elevTo, descentRate);

    double fuel = double(climbHours) * ffClimb + double(descentHours) * ffDescent;
    const float cruiseHours = hours - (climbHours + descentHours);
    if (cruiseHours > 0.0f) {
        fuel += double(cruiseHours) * ffCruise;
    }
    return toInt16(fuel);
}

qint16 FuelWeight(qint16 quantity, const QString& fuelType, const QString& fuelUnit,
                  const QString& weightUnit)
{
    const float density = fuelType == QLatin1String("AVGAS") ? 0.72f : 0.79f; // kg per litre
    const float q = quantity;

    float kilograms = 0.0f;
    if (fuelUnit == QLatin1String("Ltrs")) {
        kilograms = q * density;
    } else if (fuelUnit == QLatin1String("Gallons")) {
        kilograms = q * density * 3.758f; // the planner's litres per gallon
    } else if (fuelUnit == QLatin1String("Kgs")) {
        kilograms = q;
    } else if (fuelUnit == QLatin1String("Lbs")) {
        kilograms = q * 0.458f; // the planner's kg per pound
    }

    const float weight = weightUnit == QLatin1String("Kg") ? kilograms : kilograms / 0.458f;
    return toInt16(weight);
}

} // namespace corvane
