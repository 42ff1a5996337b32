// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/forecastfile.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace corvane {

// The wind and temperature of a leg from a forecast file.

// Pressure of a level (hundreds of feet) in the ICAO standard atmosphere, hPa.
double isaPressure(double level);
// Temperature of a level in the ICAO standard atmosphere, degrees Celsius.
double isaTemperature(double level);

// A wind as the route holds it: whole degrees true the wind blows from (360 for north, never 0)
// and whole knots; a calm is 0/0. Both rounded to the nearest, halves to even.
struct WholeWind {
    int direction = 0;
    int speed = 0;

    bool operator==(const WholeWind&) const = default;
};
WholeWind wholeWind(double direction, double knots);
// The wind of the components u (towards east) and v (towards north) in m/s.
WholeWind windOfComponents(double u, double v);

// The points a leg is sampled at: n = max(1, ceil(distance / 10 NM)) points at fractions
// (k + 1/2) / n, linear in latitude and longitude between the ends, the short way across 180.
std::vector<GeoPoint> legSamplePoints(const GeoPoint& from, const GeoPoint& to);

// The forecast times around a moment and the weight of the later one (0 on the earlier).
struct TimeBracket {
    QDateTime before;
    QDateTime after;
    double weight = 0;
};

struct LegWind {
    double pressure = 0; // hPa of the level
    double u = 0;        // m/s, mean over the sample points
    double v = 0;
    WholeWind wind;
    std::optional<double> temperature; // degrees Celsius, when the file has it
    TimeBracket time;
};

// The wind of a leg at a level (hundreds of feet) at a moment: between the two isobaric levels
// around the level's pressure linear in ln p, bilinear in latitude and longitude, linear between
// the two forecast times around the moment, and the mean of the components over the sample
// points. Throws Error with the cause (a level or moment outside the file's, a point outside the
// grid, a field the file lacks).
LegWind legWind(const ForecastFile& file, const GeoPoint& from, const GeoPoint& to, double level,
                const QDateTime& moment);

// Many legs at once, each message of the file read once for all of them. A level or moment
// outside the file's is refused with the leg's label before it.
struct LegQuery {
    GeoPoint from;
    GeoPoint to;
    double level = 0;
    QDateTime moment;
    QString label;
};
std::vector<LegWind> legWinds(const ForecastFile& file, const std::vector<LegQuery>& legs);

} // namespace corvane
