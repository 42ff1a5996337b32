// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/maplayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace corvane {

namespace {

// Works out where each part of a route map goes on the paint device, without painting.
// layoutRouteMap() turns the route's points into device points, adds the graticule, the scale bar
// and the north arrow, and then lets a Placer weigh candidate boxes for identifiers and leg
// figures. The layout's growing list of labels is shared state: the Placer reads it by reference,
// so a label once appended counts against the next one. Points and legs are known by their index
// throughout, so those without a place on the map keep an empty entry.
constexpr double Degree = std::numbers::pi / 180;

// Steps of the graticule in minutes of arc, from fine to coarse.
constexpr int GraticuleSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};

// Gives the finest step that cuts the span into at most `wanted` parts, which needs the table in
// rising order. For 4.5° and 6 parts, 270 minutes make 9 parts at step 30 but 4.5 at step 60, so
// the result is 60.
int graticuleStep(double spanDegrees, int wanted)
{
    for (const int step : GraticuleSteps) {
        if (spanDegrees * 60 / step <= wanted) {
            return step;
        }
    }
    // A full turn of longitude ends here: 21600 minutes at 1800 are still 12 parts.
    return GraticuleSteps[std::size(GraticuleSteps) - 1];
}

QString degreesText(double value, int width, QChar positive, QChar negative)
{
    // Rounding to whole minutes comes before the split, so 59.9999 gives 60° and not 59°60'.
    const int minutes = static_cast<int>(std::lround(std::abs(value) * 60));
    // A value that rounds to zero takes the positive letter: -0.004 is 0.24 minutes and reads
    // N00°.
    QString text = QString(value < 0 && minutes != 0 ? negative : positive) +
                   QStringLiteral("%1°").arg(minutes / 60, width, 10, QLatin1Char('0'));
    if (minutes % 60 != 0) {
        text += QStringLiteral("%1'").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

// What the view covers: latitudes, and longitudes relative to the centre's.
struct GeoRange {
    // Both ranges start inside out, so the first sample sets both ends.
    double latMin = 90;
    double latMax = -90;
    double dlonMin = 180;
    double dlonMax = -180;
};

// The range is taken from the frame alone, at 25 places on each side. A pole inside the view is
// the case this misses, and it is handled afterwards.
GeoRange viewRange(const MapProjection& projection, const MapViewport& view)
{
    GeoRange r;
    const QRectF a = view.area;
    const int n = 24;
    auto take = [&](QPointF device) {
        const GeoPosition g = projection.unproject(view.toPlane(device));
        r.latMin = std::min(r.latMin, g.latitude);
        r.latMax = std::max(r.latMax, g.latitude);
        // Counting from the centre's meridian keeps the range in one piece across 180°: with the
        // centre at 179, a place at -179 is 2 to the east.
        const double d = normalLongitude(g.longitude - projection.centreLongitude());
        r.dlonMin = std::min(r.dlonMin, d);
        r.dlonMax = std::max(r.dlonMax, d);
    };
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        take({a.left() + t * a.width(), a.top()});
        take({a.left() + t * a.width(), a.bottom()});
        take({a.left(), a.top() + t * a.height()});
        take({a.right(), a.top() + t * a.height()});
    }
    // A pole inside the view brings every meridian into it.
    for (const double pole : {90.0, -90.0}) {
        const auto p = projection.project(pole, projection.centreLongitude());
        // The frame doesn't touch a pole that lies inside it, so that end of the latitudes has to
        // be set here too.
        if (p && a.contains(view.toDevice(*p))) {
            (pole > 0 ? r.latMax : r.latMin) = pole;
            r.dlonMin = -180;
            r.dlonMax = 180;
        }
    }
    return r;
}

// Lines of the graticule can be curved on the map, so each is made of up to 48 short chords.
// Samples without a place in the projection are left out, and the result may be empty.
QList<QPointF> projectedLine(const MapProjection& projection, const MapViewport& view, double lat0,
                             double lon0, double lat1, double lon1)
{
    QList<QPointF> line;
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        if (const auto p = projection.project(lat0 + t * (lat1 - lat0), lon0 + t * (lon1 - lon0))) {
            line.append(view.toDevice(*p));
        }
    }
    return line;
}

// Where the polyline first crosses the horizontal (or vertical) line at `edge`.
std::optional<QPointF> crossing(const QList<QPointF>& line, double edge, bool horizontal)
{
    for (qsizetype i = 1; i < line.size(); ++i) {
        const double a = horizontal ? line[i - 1].y() : line[i - 1].x();
        const double b = horizontal ? line[i].y() : line[i].x();
        // A product of zero or less means the ends lie on either side of the edge, or one lies on
        // it. A segment parallel to the edge is passed over, as the division below would be by
        // zero.
        if ((a - edge) * (b - edge) <= 0 && a != b) {
            const double t = (edge - a) / (b - a);
            return line[i - 1] + t * (line[i] - line[i - 1]);
        }
    }
    return std::nullopt;
}

// Weighs a box against what already stands on the map. Segments, obstacles and labels each have a
// parallel list of upright bounds that must grow in step with them. The layout is held by
// reference and must outlive the placer.
class Placer {
public:
    Placer(const MapLayout& layout, const QRectF& area) : m_layout(layout), m_area(area) {}

    void addSegment(const QLineF& s)
    {
        m_segments.append(s);
        // A level or upright line has bounds without height or width, which QRectF::intersects()
        // takes as empty and never reports. The extra unit at each side prevents that.
        m_segmentBounds.append(QRectF(s.p1(), s.p2()).normalized().adjusted(-1, -1, 1, 1));
    }
    void addObstacle(const OrientedBox& b)
    {
        m_obstacles.append(b);
        m_obstacleBounds.append(b.bounds());
    }

    // Cost of a place: labels weigh most, then symbols, then lines, then leaving the area. Upright
    // bounds are compared first: most things are far away.
    double cost(const OrientedBox& box, int ownLeg)
    {
        const QRectF b = box.bounds();
        double c = 0;
        syncLabels();
        for (qsizetype i = 0; i < m_labelBounds.size(); ++i) {
            if (m_labelBounds[i].intersects(b) && box.overlaps(m_layout.labels[i].box)) {
                c += LabelCost;
            }
        }
        for (qsizetype i = 0; i < m_obstacles.size(); ++i) {
            if (m_obstacleBounds[i].intersects(b) && box.overlaps(m_obstacles[i])) {
                c += 100;
            }
        }
        for (qsizetype i = 0; i < m_segments.size(); ++i) {
            // A leg's own line doesn't count against its figures; identifiers pass -1 and are
            // weighed against every line. A null line stands for a leg with an end off the map.
            if (i != ownLeg && !m_segments[i].isNull() && m_segmentBounds[i].intersects(b) &&
                box.crosses(m_segments[i])) {
                c += 10;
            }
        }
        if (!m_area.contains(b)) {
            c += 50;
        }
        return c;
    }

    // One touched label alone adds this much, so a smaller sum proves that no label is touched.
    // Ten obstacles reach it as well.
    static constexpr double LabelCost = 1000;

private:
    // Measures only the labels added since the last call. This relies on labels being appended and
    // then left alone: one moved or removed would leave stale bounds at its index.
    void syncLabels()
    {
        for (qsizetype i = m_labelBounds.size(); i < m_layout.labels.size(); ++i) {
            m_labelBounds.append(m_layout.labels[i].box.bounds());
        }
    }

    const MapLayout& m_layout;
    QRectF m_area;
    QList<QLineF> m_segments; // one per leg, in leg order
    QList<QRectF> m_segmentBounds;
    QList<OrientedBox> m_obstacles;
    QList<QRectF> m_obstacleBounds;
    QList<QRectF> m_labelBounds;
};

// Picks a step for each direction from the visible range, then labels meridians along the bottom
// edge and parallels along the left one. A line is kept even if its label is left out.
void addGraticule(MapLayout& layout, const MapProjection& projection, const MapViewport& view,
                  const MapMetrics& metrics)
{
    const GeoRange r = viewRange(projection, view);
    const double lon0 = projection.centreLongitude();
    const int latStep = graticuleStep(r.latMax - r.latMin, 6);
    const int lonStep = graticuleStep(r.dlonMax - r.dlonMin, 6);
    const QRectF a = view.area;
    const double pad = metrics.gap;

    // Whole minutes of arc count the lines, so no rounding creeps in from line to line.
    const auto lonFrom = static_cast<long>(std::ceil((lon0 + r.dlonMin) * 60 / lonStep)) * lonStep;
    // The small addend keeps a line right on the view's edge when rounding leaves the product a
    // hair short.
    const auto lonTo = static_cast<long>(std::floor((lon0 + r.dlonMax) * 60 + 1e-9));
    // Starts at the first multiple of the step inside the view: from 23.2°, which is 1392 minutes,
    // step 30 gives 1410, or 23°30'. The count may run past 180°, and only the label is brought
    // back: 190° reads W170°.
    for (long m = lonFrom; m <= lonTo; m += lonStep) {
        const double lon = static_cast<double>(m) / 60;
        GraticuleLine g{projectedLine(projection, view, r.latMin, lon, r.latMax, lon), true};
        const auto at = crossing(g.device, a.bottom(), true);
        const QString text = longitudeLabel(normalLongitude(lon));
        const QSizeF size = metrics.smallText(text);
        // A label the frame would cut is left out.
        if (at && at->x() - size.width() / 2 >= a.left() &&
            at->x() + size.width() / 2 <= a.right()) {
            layout.labels.append({text,
                                  {QPointF(at->x(), a.bottom() - size.height() / 2 - pad), size, 0},
                                  LabelRole::Graticule});
        }
        layout.graticule.append(g);
    }
    const auto latFrom = static_cast<long>(std::ceil(r.latMin * 60 / latStep)) * latStep;
    const auto latTo = static_cast<long>(std::floor(r.latMax * 60 + 1e-9));
    for (long m = latFrom; m <= latTo; m += latStep) {
        const double lat = static_cast<double>(m) / 60;
        GraticuleLine g{
            projectedLine(projection, view, lat, lon0 + r.dlonMin, lat, lon0 + r.dlonMax), false};
        const auto at = crossing(g.device, a.left(), false);
        const QString text = latitudeLabel(lat);
        const QSizeF size = metrics.smallText(text);
        if (at && at->y() - size.height() / 2 >= a.top() &&
            at->y() + size.height() / 2 <= a.bottom()) {
            layout.labels.append({text,
                                  {QPointF(a.left() + size.width() / 2 + pad, at->y()), size, 0},
                                  LabelRole::Graticule});
        }
        layout.graticule.append(g);
    }
}

// A round number of NM near a quarter of the view's width.
void addScaleBar(MapLayout& layout, const MapViewport& view, const MapMetrics& metrics)
{
    const double wanted = view.area.width() / 4 / view.scale;
    double nm = 1;
    for (int decade = 1; decade <= 10000; decade *= 10) {
        for (const int f : {1, 2, 5}) {
            // The candidates rise, so the last one that fits is the largest: 800 units at 2.5 per
            // NM want 80 NM and get 50. If less than 1 NM is wanted, the bar stays at 1 NM.
            if (f * decade <= wanted) {
                nm = f * decade;
            }
        }
    }
    const QString text = QStringLiteral("%1 NM").arg(static_cast<int>(nm));
    const QSizeF size = metrics.smallText(text);
    // Height kept free below the bar for the meridians' labels along the bottom edge.
    const double bottomLabels =
        metrics.smallText(QStringLiteral("E000°")).height() + 3 * metrics.gap;
    const QPointF start(view.area.right() - 2 * metrics.gap - nm * view.scale,
                        view.area.bottom() - bottomLabels - metrics.gap);
    layout.scale = {static_cast<int>(nm), nm * view.scale, start};
    layout.labels.append(
        {text,
         {QPointF(start.x() + nm * view.scale / 2, start.y() - metrics.gap - size.height() / 2),
          size, 0},
         LabelRole::Scale});
}

// North can differ from place to place on the map, so it is found at the arrow's own foot: that
// place and one 0.01° north of it are projected, and the step between them is brought to length 1.
void addNorthArrow(MapLayout& layout, const MapProjection& projection, const MapViewport& view,
                   const MapMetrics& metrics)
{
    const double length = metrics.symbol * 6;
    const QPointF foot(view.area.right() - 3 * metrics.symbol,
                       view.area.top() + length + 4 * metrics.symbol);
    const GeoPosition here = projection.unproject(view.toPlane(foot));
    QPointF north(0, -1);
    const auto a = projection.project(here);
    const auto b = projection.project(std::min(here.latitude + 0.01, 90.0), here.longitude);
    // This close to the pole the step north would be cut short or vanish, so the arrow keeps
    // pointing straight up.
    if (a && b && here.latitude < 89.99) {
        const QPointF d = view.toDevice(*b) - view.toDevice(*a);
        const double n = std::hypot(d.x(), d.y());
        if (n > 0) {
            north = d / n;
        }
    }
    layout.arrow = {foot, north, length};
}

OrientedBox symbolBox(QPointF p, const MapMetrics& metrics)
{
    return {p, QSizeF(2 * metrics.symbol, 2 * metrics.symbol), 0};
}

// Tries eight places round each symbol, above right first, and takes the cheapest; on equal cost
// the earlier one stays. An identifier is appended whatever its cost.
void placeWaypointLabels(MapLayout& layout, Placer& placer, const RouteMap& map,
                         const MapMetrics& metrics)
{
    static const QPointF Directions[] = {{1, -1}, {1, 1},  {-1, -1}, {-1, 1},
                                         {1, 0},  {-1, 0}, {0, -1},  {0, 1}};
    for (qsizetype i = 0; i < map.points.size(); ++i) {
        const auto& p = layout.points[i];
        if (!p) {
            continue;
        }
        const QString text = map.points[i].ident;
        const QSizeF size = metrics.identText(text);
        OrientedBox best;
        double bestCost = std::numeric_limits<double>::max();
        for (const QPointF& d : Directions) {
            const double r = metrics.symbol + metrics.gap;
            // With symbol 6, gap 3 and a text of 30 by 10, the place above right is centred 9 + 15
            // = 24 to the right and 9 + 5 = 14 up.
            const QPointF centre =
                *p + QPointF(d.x() * (r + size.width() / 2), d.y() * (r + size.height() / 2));
            const OrientedBox box{centre, size, 0};
            const double c = placer.cost(box, -1);
            if (c < bestCost) {
                best = box;
                bestCost = c;
            }
            if (c == 0) {
                break;
            }
        }
        layout.labels.append({text, best, LabelRole::Waypoint, static_cast<int>(i)});
    }
}

// Weighs ten places for each leg, five along it on both sides. Running after the identifiers, it
// makes the figures give way to them. The ends of a leg must be valid indexes into the points.
void placeLegLabels(MapLayout& layout, Placer& placer, const RouteMap& map,
                    const MapMetrics& metrics)
{
    for (qsizetype i = 0; i < map.legs.size(); ++i) {
        const MapLeg& leg = map.legs[i];
        const auto& a = layout.points[leg.from];
        const auto& b = layout.points[leg.to];
        if (!a || !b) {
            continue;
        }
        const QString text = legLabel(leg);
        const QSizeF size = metrics.smallText(text);
        const QLineF line(*a, *b);
        if (line.length() < size.width() * 0.6) {
            continue; // far too short to carry its figures; the log has them
        }
        double angle = -line.angle(); // QLineF counts anticlockwise, the painter clockwise
        // These steps bring the turn above -90 and up to 90, so the text isn't upside down. A leg
        // running straight left has a QLineF angle of 180: -180 becomes 180 here and 0 below.
        if (angle <= -180) {
            angle += 360;
        }
        if (angle <= -90) {
            angle += 180;
        } else if (angle > 90) {
            angle -= 180;
        }
        // Unit vector at right angles to the text. At angle 0 it is (0, 1), downwards on the
        // device, so side -1, tried first, is above the line.
        const QPointF across(-std::sin(angle * Degree), std::cos(angle * Degree));
        const double offset = size.height() / 2 + metrics.gap;
        double bestCost = std::numeric_limits<double>::max();
        OrientedBox best;
        for (const double t : {0.5, 0.35, 0.65, 0.25, 0.75}) {
            for (const double side : {-1.0, 1.0}) {
                const OrientedBox box{line.pointAt(t) + across * (side * offset), size, angle};
                const double c = placer.cost(box, static_cast<int>(i));
                if (c < bestCost) {
                    bestCost = c;
                    best = box;
                }
            }
        }
        // Figures over a symbol or a line are still accepted; those touching a label cannot pass.
        if (bestCost < Placer::LabelCost) {
            layout.labels.append({text, best, LabelRole::Leg, static_cast<int>(i)});
        }
    }
}

} // namespace

QString latitudeLabel(double latitude)
{
    return degreesText(latitude, 2, QLatin1Char('N'), QLatin1Char('S'));
}

QString longitudeLabel(double longitude)
{
    return degreesText(longitude, 3, QLatin1Char('E'), QLatin1Char('W'));
}

QString legLabel(const MapLeg& leg)
{
    QString figures =
        QStringLiteral("%1° %2 NM").arg(leg.track, 3, 10, QLatin1Char('0')).arg(leg.distance);
    switch (leg.kind) {
    case MapLegKind::Sid:
        // simplified() drops the spare space an empty procedure leaves, so the text then reads
        // SID, one space and the figures.
        return QStringLiteral("SID %1 ").arg(leg.procedure).simplified() + QLatin1Char(' ') +
               figures;
    case MapLegKind::Star:
        return QStringLiteral("STAR %1 ").arg(leg.procedure).simplified() + QLatin1Char(' ') +
               figures;
    case MapLegKind::Alternate:
        return QStringLiteral("ALTN ") + figures;
    case MapLegKind::EnRoute:
        break;
    }
    return figures;
}

MapProjection routeProjection(const RouteMap& map)
{
    QList<GeoPosition> points;
    for (const MapPoint& p : map.points) {
        points.append({p.latitude, p.longitude});
    }
    return MapProjection::centredOn(points);
}

MapViewport wholeRouteView(const RouteMap& map, const MapProjection& projection, const QRectF& area,
                           double margin)
{
    QList<QPointF> plane;
    for (const MapPoint& p : map.points) {
        if (const auto q = projection.project(p.latitude, p.longitude)) {
            plane.append(*q);
        }
    }
    return MapViewport::fit(area, plane, margin);
}

// The order matters: points come first because legs and labels look them up, and the graticule,
// bar and arrow must be in the layout before route labels are weighed against them.
MapLayout layoutRouteMap(const RouteMap& map, const MapProjection& projection,
                         const MapViewport& view, const MapMetrics& metrics)
{
    MapLayout layout;
    for (const MapPoint& p : map.points) {
        const auto q = projection.project(p.latitude, p.longitude);
        // A point without a place still gets an entry, so layout.points and map.points share their
        // indexes.
        layout.points.append(q ? std::optional<QPointF>(view.toDevice(*q)) : std::nullopt);
    }
    addGraticule(layout, projection, view, metrics);
    addScaleBar(layout, view, metrics);
    addNorthArrow(layout, projection, view, metrics);

    Placer placer(layout, view.area);
    for (const MapLeg& leg : map.legs) {
        const auto& a = layout.points[leg.from];
        const auto& b = layout.points[leg.to];
        // The null line keeps each segment's index equal to its leg's, by which cost() leaves out
        // the leg's own line.
        placer.addSegment(a && b ? QLineF(*a, *b) : QLineF());
    }
    for (const auto& p : layout.points) {
        if (p) {
            placer.addObstacle(symbolBox(*p, metrics));
        }
    }
    const ScaleBar& s = layout.scale;
    placer.addObstacle(
        OrientedBox{s.start + QPointF(s.length / 2, 0), QSizeF(s.length, 2 * metrics.gap), 0});
    const NorthArrow& n = layout.arrow;
    placer.addObstacle(
        OrientedBox{n.foot + n.north * (n.length / 2), QSizeF(n.length * 0.6, n.length * 1.4), 0});
    placeWaypointLabels(layout, placer, map, metrics);
    placeLegLabels(layout, placer, map, metrics);
    return layout;
}

} // namespace corvane
