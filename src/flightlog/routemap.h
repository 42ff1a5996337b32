// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/routeresults.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

class NavDatabase;

// What a symbol on the map shows. A navaid is told apart by its frequency: VHF (108 to 118 MHz) is
// a VOR/DME, a frequency in kHz (190 to 1750) an NDB.
enum class MapPointKind { Aerodrome, Vor, Ndb, Navaid, Reporting };

struct MapPoint {
    QString ident;
    double latitude = 0;  // decimal degrees, North positive
    double longitude = 0; // decimal degrees, East positive
    MapPointKind kind = MapPointKind::Reporting;
    std::optional<int> line; // the grid row whose checkpoint this is
};

enum class MapLegKind { Sid, EnRoute, Star, Alternate };

// One line on the map, between two of its points, with the figures written along it.
struct MapLeg {
    int from = 0;
    int to = 0;
    MapLegKind kind = MapLegKind::EnRoute;
    int track = 0;           // magnetic, whole degrees
    int distance = 0;        // NM
    QString procedure;       // the SID's or STAR's name on those legs
    std::optional<int> line; // the grid row the leg ends on
};

// The route as the map draws it: departure, checkpoints in Line order, destination, then the
// alternates.
struct RouteMap {
    QList<MapPoint> points;
    QList<MapLeg> legs;

    bool isEmpty() const { return points.isEmpty(); }
};

MapPointKind navaidKind(const QString& frequency);

// Reads the edited route with the figures the last recalculation stored: each row's MT and dist;
// the STAR leg carries the STAR distance of the results (the direct distance when that is 0) and
// the alternate legs their direct distances, each track from its start's variation as the
// recalculation works it. A point that is not in the waypoint database is left out with the legs
// that touch it, so that no line is drawn to a place the route does not go. Throws Error only when
// the database cannot be read.
RouteMap readRouteMap(NavDatabase& db, const RouteResults& results);

} // namespace corvane
