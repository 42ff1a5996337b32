// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/mapgeometry.h"
#include "flightlog/mapprojection.h"
#include "flightlog/routemap.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// The size a text takes on the device, in the font it will be drawn in.
using TextMeasure = std::function<QSizeF(const QString&)>;

// Sizes in device units that the drawing and the placement share.
struct MapMetrics {
    double symbol = 6;     // a symbol's half width
    double gap = 3;        // between a label and what it names
    TextMeasure identText; // waypoint identifiers
    TextMeasure smallText; // leg figures, graticule and scale labels
};

enum class LabelRole { Waypoint, Leg, Graticule, Scale };

struct MapLabel {
    QString text;
    OrientedBox box;
    LabelRole role = LabelRole::Waypoint;
    int index = -1; // the point or leg it names
};

struct GraticuleLine {
    QList<QPointF> device;
    bool meridian = false;
};

// The scale bar: a round number of NM, its length on the device and where it starts.
struct ScaleBar {
    int nm = 0;
    double length = 0;
    QPointF start;
};

// The north arrow: its foot, and the unit vector towards true north there.
struct NorthArrow {
    QPointF foot;
    QPointF north;
    double length = 0;
};

// Everything the drawing puts on the device, worked out without painting.
struct MapLayout {
    QList<std::optional<QPointF>> points; // per route point; none beyond the drawn hemisphere
    QList<MapLabel> labels;
    QList<GraticuleLine> graticule;
    ScaleBar scale;
    NorthArrow arrow;
};

// The projection a route is drawn in, and the view that shows the whole route in `area`.
MapProjection routeProjection(const RouteMap& map);
MapViewport wholeRouteView(const RouteMap& map, const MapProjection& projection, const QRectF& area,
                           double margin);

// Places every label: identifiers beside their symbols, each leg's "track° distance NM" (with the
// SID's or STAR's name) along it, turned with it and never upside down. A label takes the first
// of its candidate places that touches no other label, no symbol and no line; where none is free,
// an identifier takes the least crowded place and a leg's figures, which the log lists too, are
// left out rather than laid over another label.
MapLayout layoutRouteMap(const RouteMap& map, const MapProjection& projection,
                         const MapViewport& view, const MapMetrics& metrics);

// The label text of a leg.
QString legLabel(const MapLeg& leg);

// A latitude or longitude as the graticule writes it: "N60°", "E024°30'".
QString latitudeLabel(double latitude);
QString longitudeLabel(double longitude);

} // namespace corvane
