// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/mapprojection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

// Turns positions on the sphere into NM on a flat map and back, about one centre point. centredOn
// picks that centre for a set of points, the constructor stores it with its sine and cosine, and
// project and unproject both work from those stored values. Longitudes handed out are folded into
// one turn: 190 becomes -170, and -180 becomes 180.
double normalLongitude(double longitude)
{
    double l = std::fmod(longitude, 360.0);
    if (l <= -180) {
        l += 360;
    } else if (l > 180) {
        l -= 360;
    }
    return l;
}

MapProjection::MapProjection(double centreLatitude, double centreLongitude)
    : m_lat0(centreLatitude), m_lon0(normalLongitude(centreLongitude)),
      m_sin0(std::sin(centreLatitude * Radian)), m_cos0(std::cos(centreLatitude * Radian))
{
}

MapProjection MapProjection::centredOn(const QList<GeoPosition>& points)
{
    double x = 0;
    double y = 0;
    double z = 0;
    // Points at 170 and -170 on the equator add up to x = -1.97 and y = 0, which points to 180; a
    // mean of the longitudes would give 0.
    for (const GeoPosition& p : points) {
        const double lat = p.latitude * Radian;
        const double lon = p.longitude * Radian;
        x += std::cos(lat) * std::cos(lon);
        y += std::cos(lat) * std::sin(lon);
        z += std::sin(lat);
    }
    const double horizontal = std::hypot(x, y);
    if (horizontal + std::abs(z) < 1e-9) {
        return {0, 0};
    }
    // Over a pole the longitude of the centre is free: the route's first point's meridian is then
    // drawn straight down from it.
    const double lon = horizontal < 1e-9 ? (points.isEmpty() ? 0 : points.first().longitude)
                                         : std::atan2(y, x) / Radian;
    return {std::atan2(z, horizontal) / Radian, lon};
}

std::optional<QPointF> MapProjection::project(double latitude, double longitude) const
{
    const double lat = latitude * Radian;
    const double dlon = (longitude - m_lon0) * Radian;
    const double sinLat = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double cosC = m_sin0 * sinLat + m_cos0 * cosLat * std::cos(dlon);
    // cosC is the cosine of the angular distance from the centre. The small margin keeps points on
    // the rim that rounding puts just below 0, and k runs from 1 at the centre to about 2 there.
    if (cosC < -1e-6) {
        return std::nullopt; // the far hemisphere, which a route map never needs
    }
    const double k = 2 / (1 + cosC);
    return QPointF(EarthRadiusNm * k * cosLat * std::sin(dlon),
                   EarthRadiusNm * k * (m_cos0 * sinLat - m_sin0 * cosLat * std::cos(dlon)));
}

GeoPosition MapProjection::unproject(QPointF position) const
{
    const double x = position.x();
    const double y = position.y();
    const double rho = std::hypot(x, y);
    if (rho < 1e-12) {
        return {m_lat0, m_lon0};
    }
    const double c = 2 * std::atan(rho / (2 * EarthRadiusNm));
    const double sinC = std::sin(c);
    const double cosC = std::cos(c);
    // Rounding can carry the argument just past 1 near a pole, where asin would give NaN.
    const double lat = std::asin(std::clamp(cosC * m_sin0 + y * sinC * m_cos0 / rho, -1.0, 1.0));
    const double lon =
        m_lon0 * Radian + std::atan2(x * sinC, rho * m_cos0 * cosC - y * m_sin0 * sinC);
    return {lat / Radian, normalLongitude(lon / Radian)};
}

} // namespace corvane
