// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace corvane {

// Leg geometry and the wind triangle. Coordinates come packed as stored in wpdata: whole degrees
// x 100 + minutes, North and East positive (6025.25 is N60 25.25). Directions and speeds are whole
// numbers; every result goes through toInt16, so a failure is thrown, never returned as a figure.

// Packed degrees and minutes to decimal degrees; the minutes keep the sign of the value.
float DegMinToDegrees(float value);

// Decimal degrees (South and West negative) to the packed form: the minutes rounded to two
// decimals, halves away from zero, and carried into the degrees when they reach 60
// (59.9999 degrees is 6000, not 5960).
float degreesToDegMin(double degrees);

// Flat-earth, mid-latitude distance in whole NM. Longitudes are not normalised: points on either
// side of the 180th meridian are taken the long way round.
qint16 LegDistance(float lat1, float lon1, float lat2, float lon2);

// Magnetic track from point 1 to point 2, in (0, 360] for a computed track; a leg along a meridian
// (and coincident points) gives 360 - variation or 180 - variation without wrapping.
qint16 LegTrack(float lat1, float lon1, float lat2, float lon2, qint16 variation);

// Angle to add to the magnetic track to get the heading; positive means steer right of the track.
// The wind direction is true, the direction the wind blows from. Throws DivisionByZero for a tas
// of 0 and InvalidArgument when the cross wind is not smaller than the airspeed.
qint16 WindCorrectionAngle(qint16 track, qint16 tas, qint16 windSpeed, qint16 windDir,
                           qint16 variation);

// Ground speed in knots along the magnetic track; fails as WindCorrectionAngle does, and with
// InvalidArgument for a head wind that would make it negative.
qint16 GroundSpeed(qint16 track, qint16 tas, qint16 windSpeed, qint16 windDir, qint16 variation);

} // namespace corvane
