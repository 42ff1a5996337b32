// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/maplayout.h"

#include <QImage>
#include <QSize>

#include <optional>

class QPainter;
class QPaintDevice;

namespace corvane {

struct MapBackground;

// What one drawing of the map shows beyond the route.
struct MapPaintOptions {
    std::optional<int> selectedLine;           // the grid row whose leg is marked
    const MapBackground* background = nullptr; // coastlines and borders, when the pilot has them
    bool fillWhite = true;                     // a page is white already
};

// The sizes of symbols and texts for the painter's device: the same on paper whatever its
// resolution.
MapMetrics mapMetrics(const QPaintDevice& device);

// Draws the route in `view.area` of the painter's device: background, graticule with labels, legs
// (alternates dashed, SID and STAR in blue with their names), symbols by kind, identifiers and the
// legs' magnetic tracks and distances, scale bar in NM and north arrow. Text is drawn as text, so a
// PDF keeps it sharp and searchable. Returns where everything went (the editor finds a clicked
// waypoint in it).
MapLayout paintRouteMap(QPainter& painter, const RouteMap& map, const MapProjection& projection,
                        const MapViewport& view, const MapPaintOptions& options = {});

// A printed page: "ROUTE MAP" with the route's end points over the whole route in `page`.
void paintRouteMapPage(QPainter& painter, const QRectF& page, const RouteMap& map,
                       const MapBackground* background);

// The whole route on an image of that size, white behind it.
QImage renderRouteMap(const RouteMap& map, QSize size, const MapBackground* background);

} // namespace corvane
