// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace corvane::test {

// Forecast files for the tests, made from ecCodes' own sample templates: a regular
// latitude/longitude grid given by its first and last points, scanned from the first towards the
// last (west to east or east to west, north to south or south to north).
struct GribGrid {
    long ni = 3;
    long nj = 3;
    double latFirst = 61;
    double lonFirst = 24;
    double latLast = 59;
    double lonLast = 26;
    bool iNegative = false; // the first longitude is the eastern one
};

// One message: a field at an isobaric level (hPa) and a forecast time, its value at each grid
// point given by a function of latitude and longitude.
struct GribField {
    QString shortName;
    long level = 850;
    QDateTime time;
    std::function<double(double latitude, double longitude)> value;
};

// How a message departs from a plain one, for the refusals.
struct GribVariant {
    QString sample = QStringLiteral("regular_ll_pl_grib2");
    bool relativeToGrid = false;
    QString typeOfLevel = QStringLiteral("isobaricInhPa");
};

// A constant field.
std::function<double(double, double)> constant(double value);

// The messages, one after another, as one GRIB file; fails the test on an ecCodes error.
void writeGribFile(const QString& path, const GribGrid& grid, const std::vector<GribField>& fields,
                   const GribVariant& variant = {});

} // namespace corvane::test
