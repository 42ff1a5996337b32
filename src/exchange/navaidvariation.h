#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace corvane {

// The magnetic variation of the nearest navaid, for points whose source gives none. Navaids are
// kept in one-degree cells so that a whole country's aerodromes do not each measure the distance
// to every navaid of the world.
class NavaidVariation {
public:
    static constexpr int ReachNm = 100;

    NavaidVariation();

    // A navaid at decimal degrees (South and West negative) with its variation in degrees.
    void add(double latitude, double longitude, double variation);
    bool isEmpty() const { return m_sources.empty(); }

    // The variation of the navaid nearest to the point by LegDistance, when one lies within
    // ReachNm; of two at the same whole-mile distance, the one added first.
    std::optional<double> nearest(double latitude, double longitude) const;

private:
    struct Source {
        float latitude; // packed, as LegDistance takes them
        float longitude;
        double variation;
    };
    static int row(double latitude);
    static int column(double longitude);

    std::vector<Source> m_sources;
    std::vector<std::vector<int>> m_cells; // 180 rows from the South Pole, 360 columns from 180W
};

} // namespace corvane
