// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointF>

#include <numbers>
#include <optional>

namespace corvane {

// One degree in radians, for the map's trigonometry.
inline constexpr double Radian = std::numbers::pi / 180;

struct GeoPosition {
    double latitude = 0;  // decimal degrees, North positive
    double longitude = 0; // decimal degrees, East positive
};

// The oblique stereographic projection of the sphere, centred on the route: conformal, so that
// angles and tracks read right anywhere on the map, true to scale at the centre and true north up
// along the central meridian. Positions are in NM on the map plane, x East, y North. It has no
// seam: a route across the 180th meridian or over a pole stays in one piece. Only the hemisphere
// around the centre is drawn; points beyond it have no position.
class MapProjection {
public:
    MapProjection(double centreLatitude, double centreLongitude);

    // Centred on the middle of the points (the direction of the sum of their unit vectors, which
    // takes no longitude the long way round); the centre of the projection at 0/0 when there are
    // none, or when they cancel out.
    static MapProjection centredOn(const QList<GeoPosition>& points);

    std::optional<QPointF> project(double latitude, double longitude) const;
    std::optional<QPointF> project(const GeoPosition& p) const
    {
        return project(p.latitude, p.longitude);
    }
    // Back from the map plane; the longitude in (-180, 180].
    GeoPosition unproject(QPointF position) const;

    double centreLatitude() const { return m_lat0; }
    double centreLongitude() const { return m_lon0; }

private:
    double m_lat0;
    double m_lon0;
    double m_sin0;
    double m_cos0;
};

// The mean radius of the earth in NM.
constexpr double EarthRadiusNm = 3440.065;

// A longitude brought into (-180, 180].
double normalLongitude(double longitude);

} // namespace corvane
