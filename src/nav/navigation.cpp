// SPDX-License-Identifier: GPL-3.0-or-later
#include "nav/navigation.h"

#include "base/error.h"
#include "nav/rounding.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The planner's own value of pi; every figure it has ever printed was computed with it.
constexpr double navPi = 3.1415926;

double toRadians(double degrees)
{
    return degrees * navPi / 180.0;
}
double toDegrees(double radians)
{
    return radians * 180.0 / navPi;
}

// Mean of two latitudes, taken as the smaller plus half the difference, in single precision.
float midLatitude(float lat1, float lat2)
{
    return std::min(lat1, lat2) + std::abs(lat2 - lat1) / 2.0f;
}

// East-west difference from the first longitude to the second, the short way round: a leg across
// the 180th meridian is a short hop, not most of the way round the earth.
float longitudeDifference(float lo1, float lo2)
{
    float d = lo2 - lo1;
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d < -180.0f) {
        d += 360.0f;
    }
    return d;
}

// A difference of two 16-bit whole numbers that must itself stay a 16-bit whole number.
qint16 difference16(qint16 a, qint16 b)
{
    return toInt16(double(a) - double(b));
}

// The direction the wind blows to, from the magnetic direction it blows from.
qint16 windBlowsTo(qint16 windFromMagnetic)
{
    const int to = windFromMagnetic < 180 ? windFromMagnetic + 180 : windFromMagnetic - 180;
    return static_cast<qint16>(to); // cannot leave the 16-bit range on either branch
}

// Cross-wind component over the airspeed: the sine of the drift angle.
double crossWindRatio(qint16 windSpeed, qint16 angleOffTrack, qint16 tas)
{
    if (tas == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
    return windSpeed * std::sin(toRadians(angleOffTrack)) / tas;
}

// Arcsine in degrees, through arctangent. The square root must be of a positive number: a cross
// wind as strong as the airspeed has no drift angle the aircraft could fly.
double arcsinDegrees(double x)
{
    const double s = 1.0 - x * x;
    if (!(s > 0.0)) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("Invalid procedure call or argument"));
    }
    return toDegrees(std::atan(x / std::sqrt(s)));
}

} // namespace

float DegMinToDegrees(float value)
{
    const float d = value / 100.0f;
    const float whole = std::trunc(d);
    return whole + (d - whole) / 0.6f;
}

float degreesToDegMin(double degrees)
{
    // Counted in hundredths of a minute, so that rounding the minutes carries into the degrees
    // by itself. A decimal text such as 0.00025 (0.015') lands a hair either side of the half
    // in binary; within a millionth it is taken as the half it was written as.
    const double hundredths = std::abs(degrees) * 6000.0;
    const double below = std::floor(hundredths);
    const double fraction = hundredths - below;
    const double whole = fraction >= 0.5 - 1e-6 ? below + 1.0 : below;
    const double deg = std::floor(whole / 6000.0);
    const double packed = deg * 100.0 + (whole - deg * 6000.0) / 100.0;
    return static_cast<float>(degrees < 0.0 && packed != 0.0 ? -packed : packed);
}

qint16 LegDistance(float lat1, float lon1, float lat2, float lon2)
{
    const float la1 = DegMinToDegrees(lat1);
    const float lo1 = DegMinToDegrees(lon1);
    const float la2 = DegMinToDegrees(lat2);
    const float lo2 = DegMinToDegrees(lon2);

    const float dLat = std::abs(la2 - la1) * 60.0f;
    const double dDep =
        std::cos(toRadians(midLatitude(la1, la2))) * std::abs(longitudeDifference(lo1, lo2)) * 60.0;
    return toInt16(std::sqrt(dDep * dDep + double(dLat) * double(dLat)));
}

qint16 LegTrack(float lat1, float lon1, float lat2, float lon2, qint16 variation)
{
    const float la1 = DegMinToDegrees(lat1);
    const float lo1 = DegMinToDegrees(lon1);
    const float la2 = DegMinToDegrees(lat2);
    const float lo2 = DegMinToDegrees(lon2);

    const float dN = (la2 - la1) * 60.0f;
    const double dE =
        std::cos(toRadians(midLatitude(la1, la2))) * longitudeDifference(lo1, lo2) * 60.0;

    // Along a meridian there is no arctangent; the result is deliberately left unwrapped.
    if (dE == 0.0) {
        return toInt16((dN > 0.0f ? 360.0 : 180.0) - variation);
    }

    // East of north the true track is 90 - a, west of it 270 - a, whatever the sign of dN.
    const double a = toDegrees(std::atan(dN / dE));
    const double trueTrack = dE > 0.0 ? 90.0 - a : 270.0 - a;

    float magnetic = static_cast<float>(trueTrack - variation);
    if (magnetic > 360.0f) {
        magnetic -= 360.0f;
    }
    if (magnetic <= 0.0f) {
        magnetic += 360.0f; // north is 360, never 0
    }
    return toInt16(magnetic);
}

qint16 WindCorrectionAngle(qint16 track, qint16 tas, qint16 windSpeed, qint16 windDir,
                           qint16 variation)
{
    const qint16 windFrom = difference16(windDir, variation);
    const qint16 r = difference16(track, windBlowsTo(windFrom));

    double w = std::abs(arcsinDegrees(crossWindRatio(windSpeed, r, tas)));
    const int angle = r < 0 ? r + 360 : r;
    if (angle > 180) {
        w = -w; // the wind blows towards the left of the track: steer left
    }
    return toInt16(w);
}

qint16 GroundSpeed(qint16 track, qint16 tas, qint16 windSpeed, qint16 windDir, qint16 variation)
{
    const qint16 windFrom = difference16(windDir, variation);
    const qint16 offTrack = difference16(windFrom, track);
    const qint16 r = difference16(track, windBlowsTo(windFrom));

    const double w = arcsinDegrees(crossWindRatio(windSpeed, r, tas));
    const qint16 groundSpeed =
        toInt16(std::cos(toRadians(std::abs(w))) * tas - std::cos(toRadians(offTrack)) * windSpeed);
    // A head wind stronger than the airspeed drives the aircraft backwards: there is no leg time
    // to compute, and a negative speed would print a negative time and cut the trip's fuel.
    if (groundSpeed < 0) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("Invalid procedure call or argument"));
    }
    return groundSpeed;
}

} // namespace corvane
