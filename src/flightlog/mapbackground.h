// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/mapprojection.h"

#include <QList>
#include <QString>

#include <memory>

namespace corvane {

namespace SettingKey {
// The shapefile of coastlines and borders behind the route map, under "Preferences"; absent or
// empty means none.
inline const QString MapBackground = QStringLiteral("MapBackground");
} // namespace SettingKey

// One line of a coastline or border, with the smallest cap of the sphere around it (its centre
// and angular radius), so that drawing skips what lies outside the view without projecting it.
struct GeoPolyline {
    QList<GeoPosition> points;
    GeoPosition capCentre;
    double capRadius = 0; // degrees
};

// Coastlines and borders read from a shapefile (lines or polygons in longitude and latitude, as
// the Natural Earth files are). Read once and kept.
struct MapBackground {
    QString path;
    QList<GeoPolyline> lines;
};

// Reads the shapefile (the .shp with its .shx beside it). A file that is missing, not a shapefile,
// of points rather than lines, cut short or holding coordinates that are not longitudes and
// latitudes throws Error(FileError) naming the file and what is wrong, and nothing is kept.
MapBackground readMapBackground(const QString& path);

// The file of that path as read before while it is unchanged on disk, otherwise read anew.
// Throws as readMapBackground does.
std::shared_ptr<const MapBackground> cachedMapBackground(const QString& path);

} // namespace corvane
