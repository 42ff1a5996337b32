#include "exchange/navaidvariation.h"

#include "nav/navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

constexpr int Rows = 180;
constexpr int Columns = 360;
constexpr double Pi = 3.14159265358979323846;
// A little more than the reach in degrees of latitude: LegDistance rounds to whole miles, so a
// navaid 100.4 NM away counts as 100.
constexpr double ReachDegrees = (NavaidVariation::ReachNm + 1.0) / 60.0;

} // namespace

// The grid is laid out with the first navaid: a run without one never pays for it.
NavaidVariation::NavaidVariation() = default;

int NavaidVariation::row(double latitude)
{
    return std::clamp(static_cast<int>(std::floor(latitude)) + 90, 0, Rows - 1);
}

int NavaidVariation::column(double longitude)
{
    const int c = static_cast<int>(std::floor(longitude)) + 180;
    return ((c % Columns) + Columns) % Columns;
}

void NavaidVariation::add(double latitude, double longitude, double variation)
{
    if (m_cells.empty()) {
        m_cells.resize(std::size_t(Rows) * Columns);
    }
    m_cells[row(latitude) * Columns + column(longitude)].push_back(
        static_cast<int>(m_sources.size()));
    m_sources.push_back({DegreesToDegMin(latitude), DegreesToDegMin(longitude), variation});
}

std::optional<double> NavaidVariation::nearest(double latitude, double longitude) const
{
    if (m_sources.empty()) {
        return std::nullopt;
    }
    const float lat = DegreesToDegMin(latitude);
    const float lon = DegreesToDegMin(longitude);

    // LegDistance measures east-west at the mean latitude of the two points, never further from
    // the equator than the edge of the search band, so the band's edge bounds the longitudes.
    const int firstRow = row(std::max(-90.0, latitude - ReachDegrees));
    const int lastRow = row(std::min(90.0, latitude + ReachDegrees));
    const double edge = std::min(90.0, std::abs(latitude) + ReachDegrees);
    const double cosine = std::cos(edge * Pi / 180.0);
    const double span = cosine > 0.0 ? ReachDegrees / cosine : 360.0;
    int firstColumn = 0;
    int lastColumn = Columns - 1;
    bool wrap = false;
    if (span < 179.0) {
        firstColumn = static_cast<int>(std::floor(longitude - span)) + 180;
        lastColumn = static_cast<int>(std::floor(longitude + span)) + 180;
        wrap = true;
    }

    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const int cell = r * Columns + (wrap ? ((c % Columns) + Columns) % Columns : c);
            for (const int i : m_cells[cell]) {
                const Source& s = m_sources[static_cast<size_t>(i)];
                const int d = LegDistance(lat, lon, s.latitude, s.longitude);
                if (d < bestDistance || (d == bestDistance && i < best)) {
                    best = i;
                    bestDistance = d;
                }
            }
        }
    }
    if (best < 0 || bestDistance > ReachNm) {
        return std::nullopt;
    }
    return m_sources[static_cast<size_t>(best)].variation;
}

} // namespace corvane
