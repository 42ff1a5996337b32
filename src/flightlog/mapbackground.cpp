// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/mapbackground.h"

#include "base/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <shapefil.h>

namespace corvane {

namespace {

// Returns the error rather than throwing it, so a caller can first release what it holds and then
// throw.
Error damaged(const QString& path, const QString& what)
{
    return Error(ErrorNumber::FileError, QStringLiteral("The map background %1 cannot be used: %2")
                                             .arg(QDir::toNativeSeparators(path), what));
}

// The Z and M variants pass as well, because readObject takes only the x and y arrays and their
// heights or measures are never looked at.
bool isLineType(int type)
{
    switch (type) {
    case SHPT_ARC:
    case SHPT_POLYGON:
    case SHPT_ARCZ:
    case SHPT_POLYGONZ:
    case SHPT_ARCM:
    case SHPT_POLYGONM:
        return true;
    default:
        return false;
    }
}

// Takes and returns degrees, by the spherical law of cosines. Rounding can carry the cosine just
// past 1 for equal points, where acos would give NaN, hence the clamp.
double angularDistance(const GeoPosition& a, const GeoPosition& b)
{
    const double c = std::sin(a.latitude * Radian) * std::sin(b.latitude * Radian) +
                     std::cos(a.latitude * Radian) * std::cos(b.latitude * Radian) *
                         std::cos((a.longitude - b.longitude) * Radian);
    return std::acos(std::clamp(c, -1.0, 1.0)) / Radian;
}

// The cap around the line: centred on the mean of its unit vectors, wide enough for its
// farthest point.
void setCap(GeoPolyline& line)
{
    double x = 0;
    double y = 0;
    double z = 0;
    for (const GeoPosition& p : line.points) {
        x += std::cos(p.latitude * Radian) * std::cos(p.longitude * Radian);
        y += std::cos(p.latitude * Radian) * std::sin(p.longitude * Radian);
        z += std::sin(p.latitude * Radian);
    }
    // The sums need no division by the number of points, since atan2 depends only on their ratio.
    // Adding vectors instead of averaging longitudes keeps lines over the date line right: points
    // at 179 and -179 on the equator give a centre at 180, not 0.
    line.capCentre = {std::atan2(z, std::hypot(x, y)) / Radian, std::atan2(y, x) / Radian};
    for (const GeoPosition& p : line.points) {
        line.capRadius = std::max(line.capRadius, angularDistance(line.capCentre, p));
    }
}

struct ShpCloser {
    void operator()(SHPInfo* h) const { SHPClose(h); }
};

// Appends one line per part of the shape. The shapelib object is freed by hand, so a new check
// that throws must destroy it first, as those here do.
void readObject(SHPHandle shp, int index, MapBackground& background)
{
    SHPObject* object = SHPReadObject(shp, index);
    if (!object) {
        throw damaged(background.path, QStringLiteral("shape %1 cannot be read").arg(index + 1));
    }
    const int vertices = object->nVertices;
    // A shape without a part table counts as one part holding all its vertices. With 10 vertices
    // and parts starting at 0 and 6, the ranges are 0 to 6 and 6 to 10, the end excluded.
    for (int part = 0; part < std::max(object->nParts, 1); ++part) {
        const int from = object->nParts > 0 ? object->panPartStart[part] : 0;
        const int to = part + 1 < object->nParts ? object->panPartStart[part + 1] : vertices;
        // The offsets come from the file, so they are checked before they index the coordinate
        // arrays.
        if (from < 0 || to > vertices || from > to) {
            SHPDestroyObject(object);
            throw damaged(background.path, QStringLiteral("shape %1 is damaged").arg(index + 1));
        }
        GeoPolyline line;
        for (int v = from; v < to; ++v) {
            const double lon = object->padfX[v];
            const double lat = object->padfY[v];
            // NaN would slip through the comparisons, so finiteness is tested by itself. A
            // latitude of 90.00005 is let in as rounding and stored as 90.
            if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lat) > 90.0001 ||
                std::abs(lon) > 360) {
                SHPDestroyObject(object);
                throw damaged(background.path,
                              QStringLiteral("its coordinates are not longitudes and latitudes"));
            }
            line.points.append({std::clamp(lat, -90.0, 90.0), lon});
        }
        // A null shape has no vertices and ends here with nothing added.
        if (line.points.size() >= 2) {
            setCap(line);
            background.lines.append(std::move(line));
        }
    }
    SHPDestroyObject(object);
}

} // namespace

MapBackground readMapBackground(const QString& path)
{
    MapBackground background;
    background.path = path;
    if (!QFileInfo(path).isFile()) {
        throw damaged(path, QStringLiteral("the file is not there"));
    }
    // shapelib finds the .shx beside the .shp itself; it reads, never writes.
    const std::unique_ptr<SHPInfo, ShpCloser> shp(
        SHPOpen(QFile::encodeName(path).constData(), "rb"));
    if (!shp) {
        throw damaged(path, QStringLiteral("it is not a shapefile, or its .shx index is missing "
                                           "or damaged"));
    }
    int count = 0;
    int type = 0;
    double minBound[4] = {};
    double maxBound[4] = {};
    SHPGetInfo(shp.get(), &count, &type, minBound, maxBound);
    if (!isLineType(type)) {
        throw damaged(path, QStringLiteral("it holds no lines or areas"));
    }
    // An exception from any shape discards the whole background, and the unique_ptr closes the
    // file on the way out.
    for (int i = 0; i < count; ++i) {
        readObject(shp.get(), i, background);
    }
    return background;
}

// There is a single slot, so asking for another path replaces what was kept; callers still holding
// the old background keep it alive through their pointer.
std::shared_ptr<const MapBackground> cachedMapBackground(const QString& path)
{
    static QMutex mutex;
    static std::shared_ptr<const MapBackground> kept;
    static QDateTime keptModified;
    // The time is taken before the file is read. If the file changes during reading, the stored
    // time is the older one and the next call reads it again.
    const QDateTime modified = QFileInfo(path).lastModified();
    const QMutexLocker lock(&mutex);
    if (kept && kept->path == path && keptModified == modified) {
        return kept;
    }
    // The lock is held while reading, so a second caller waits instead of reading too. When
    // reading throws, neither static has changed and the earlier entry stays usable.
    kept = std::make_shared<const MapBackground>(readMapBackground(path));
    keptModified = modified;
    return kept;
}

} // namespace corvane
