// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/mappainter.h"

#include "flightlog/mapbackground.h"
#include "flightlog/mapprojection.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace corvane {

namespace {

// Draws a route map with QPainter. paintRouteMap() measures text for the painter's device, has
// layoutRouteMap() place everything, and then draws from back to front: background, graticule,
// legs, symbols, labels, scale bar and arrow, frame. Label boxes are fixed before any text is
// painted, so measuring and drawing must use the same fonts and device. paintRouteMapPage() sets a
// heading above the map and renderRouteMap() prepares an image; both fit the view to the whole
// route and then call paintRouteMap().
const QColor RouteColour(0, 0, 0);
const QColor ProcedureColour(0, 70, 170);
const QColor AlternateColour(150, 0, 120);
const QColor GraticuleColour(150, 170, 190);
const QColor BackgroundColour(165, 165, 165);
// Partly transparent, so what lies beneath the mark still shows.
const QColor MarkColour(255, 170, 0, 150);

// Pen widths and distances are points times this unit: at 144 dpi it is 2, and a pen of 1.6 points
// is 3.2 device units wide.
double unitOf(const QPaintDevice& device)
{
    return device.logicalDpiY() / 72.0; // device units per point
}

QFont identFont(const QPaintDevice& device)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPointSizeF(8);
    Q_UNUSED(device);
    return f;
}

QFont smallFont()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(6.5);
    return f;
}

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(colour, width, style);
    // Qt's default square cap would add half the pen's width at each end and make the scale bar
    // longer than the distance it states.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Encloses the view in a cap on the globe and skips each line whose own cap lies clear of it,
// before any of that line's points is projected.
void drawBackground(QPainter& painter, const MapBackground& background,
                    const MapProjection& projection, const MapViewport& view, double unit)
{
    // The view's cap: its centre and the angle to its farthest corner.
    const GeoPosition centre = projection.unproject(view.centre);
    double radius = 0;
    const QRectF a = view.area;
    for (const QPointF& c : {a.topLeft(), a.topRight(), a.bottomLeft(), a.bottomRight()}) {
        const GeoPosition g = projection.unproject(view.toPlane(c));
        const double cosD = std::sin(centre.latitude * Radian) * std::sin(g.latitude * Radian) +
                            std::cos(centre.latitude * Radian) * std::cos(g.latitude * Radian) *
                                std::cos((centre.longitude - g.longitude) * Radian);
        // Rounding can push the cosine just past 1, where acos() gives NaN, hence the clamp.
        radius = std::max(radius, std::acos(std::clamp(cosD, -1.0, 1.0)) / Radian);
    }
    painter.setPen(pen(BackgroundColour, 0.6 * unit));
    QPolygonF polyline;
    for (const GeoPolyline& line : background.lines) {
        const double cosD =
            std::sin(centre.latitude * Radian) * std::sin(line.capCentre.latitude * Radian) +
            std::cos(centre.latitude * Radian) * std::cos(line.capCentre.latitude * Radian) *
                std::cos((centre.longitude - line.capCentre.longitude) * Radian);
        // The caps are apart when their centres are farther from each other than both radii
        // together: a view of 5° and a line of 2° don't meet at a distance of 8°.
        if (std::acos(std::clamp(cosD, -1.0, 1.0)) / Radian > radius + line.capRadius) {
            continue;
        }
        polyline.clear();
        for (const GeoPosition& p : line.points) {
            if (const auto q = projection.project(p)) {
                polyline.append(view.toDevice(*q));
            } else if (!polyline.isEmpty()) {
                // A point without a place in the projection ends the piece here, so the parts
                // before and after it aren't joined by a false line.
                painter.drawPolyline(polyline);
                polyline.clear();
            }
        }
        if (polyline.size() > 1) {
            painter.drawPolyline(polyline);
        }
    }
}

// The white filling hides the ends of the legs, so symbols must be drawn after them. The shapes
// are built on r, but an aerodrome's four ticks reach out to 1.5 r.
void drawSymbol(QPainter& painter, QPointF p, MapPointKind kind, double r, double unit)
{
    painter.setPen(pen(RouteColour, 1.1 * unit));
    painter.setBrush(Qt::white);
    switch (kind) {
    case MapPointKind::Aerodrome:
        painter.drawEllipse(p, r, r);
        for (int i = 0; i < 4; ++i) {
            const double a = i * 90 * Radian;
            const QPointF d(std::cos(a), std::sin(a));
            painter.drawLine(p + d * r, p + d * (r * 1.5));
        }
        break;
    case MapPointKind::Vor: {
        QPolygonF hexagon;
        for (int i = 0; i < 6; ++i) {
            const double a = (i * 60) * Radian;
            hexagon << p + QPointF(std::cos(a), std::sin(a)) * r;
        }
        painter.drawPolygon(hexagon);
        painter.setBrush(RouteColour);
        painter.drawEllipse(p, r * 0.2, r * 0.2);
        break;
    }
    case MapPointKind::Ndb:
        painter.setPen(pen(RouteColour, 1.1 * unit, Qt::DotLine));
        painter.drawEllipse(p, r, r);
        // Back to a solid pen, or the small disc would get a dotted outline.
        painter.setPen(pen(RouteColour, 1.1 * unit));
        painter.setBrush(RouteColour);
        painter.drawEllipse(p, r * 0.3, r * 0.3);
        break;
    case MapPointKind::Navaid:
        painter.drawRect(QRectF(p - QPointF(r * 0.8, r * 0.8), QSizeF(r * 1.6, r * 1.6)));
        break;
    case MapPointKind::Reporting:
        // 0.87 and 0.5 are about the sine and exactly the cosine of 60°, which makes an
        // equilateral triangle pointing up, its corners at distance r.
        painter.drawPolygon(QPolygonF{p + QPointF(0, -r), p + QPointF(r * 0.87, r * 0.5),
                                      p + QPointF(-r * 0.87, r * 0.5)});
        break;
    }
    painter.setBrush(Qt::NoBrush);
}

QPen legPen(const MapLeg& leg, double unit)
{
    switch (leg.kind) {
    case MapLegKind::Alternate:
        return pen(AlternateColour, 1.3 * unit, Qt::DashLine);
    case MapLegKind::Sid:
    case MapLegKind::Star:
        return pen(ProcedureColour, 1.6 * unit);
    case MapLegKind::EnRoute:
        break;
    }
    return pen(RouteColour, 1.6 * unit);
}

// The text from its baseline, centred in its box as the placement measured it (the box holds
// the advance and a small pad at either side); the painter's font is already set.
void drawLabel(QPainter& painter, const MapLabel& label, const QFontMetricsF& metrics,
               const QColor& colour)
{
    const QTransform before = painter.transform();
    painter.translate(label.box.centre);
    // Moving first and turning second makes the box's centre the point the text turns about.
    painter.rotate(label.box.angle);
    const QSizeF size = label.box.size;
    painter.fillRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                     QColor(255, 255, 255, 200));
    painter.setPen(colour);
    const double advance = metrics.horizontalAdvance(label.text);
    // The baseline lies one ascent below the box's top, which is half a height above the centre:
    // with ascent 9 and height 12 it is 3 below the centre.
    painter.drawText(QPointF(-advance / 2, metrics.ascent() - metrics.height() / 2), label.text);
    painter.setTransform(before);
}

// A leg's label holds an index into map.legs, so the map must be the one the layout was made from.
// Scale and waypoint labels take the route's colour.
QColor labelColour(const MapLabel& label, const RouteMap& map)
{
    if (label.role == LabelRole::Graticule) {
        return GraticuleColour.darker(160);
    }
    if (label.role == LabelRole::Leg) {
        const MapLeg& leg = map.legs[label.index];
        return leg.kind == MapLegKind::Alternate ? AlternateColour
               : leg.kind == MapLegKind::EnRoute ? RouteColour
                                                 : ProcedureColour;
    }
    return RouteColour;
}

void drawScaleAndArrow(QPainter& painter, const MapLayout& layout, double unit)
{
    const ScaleBar& s = layout.scale;
    painter.setPen(pen(RouteColour, 1.2 * unit));
    const double tick = 3 * unit;
    painter.drawLine(s.start, s.start + QPointF(s.length, 0));
    for (const double x : {0.0, s.length / 2, s.length}) {
        painter.drawLine(s.start + QPointF(x, -tick), s.start + QPointF(x, tick));
    }
    const NorthArrow& n = layout.arrow;
    const QPointF tip = n.foot + n.north * n.length;
    // North turned by a quarter: (0, -1) gives (1, 0). The arrowhead spreads to both sides along
    // it, 12 wide and 14 long for an arrow of 40.
    const QPointF across(-n.north.y(), n.north.x());
    painter.drawLine(n.foot, tip);
    painter.setBrush(RouteColour);
    painter.drawPolygon(QPolygonF{tip,
                                  tip - n.north * (n.length * 0.35) + across * (n.length * 0.15),
                                  tip - n.north * (n.length * 0.35) - across * (n.length * 0.15)});
    // Without this the frame, drawn later with drawRect(), would be filled black over the whole
    // map.
    painter.setBrush(Qt::NoBrush);
    QFont f = smallFont();
    f.setBold(true);
    painter.setFont(f);
    const QFontMetricsF m(f, painter.device());
    // Set beyond the tip along north, the letter keeps its distance when the arrow leans, while
    // itself staying upright.
    const QPointF at = tip + n.north * (m.height() * 0.7);
    painter.drawText(
        QRectF(at - QPointF(m.height(), m.height() / 2), QSizeF(2 * m.height(), m.height())),
        Qt::AlignCenter, QStringLiteral("N"));
}

} // namespace

MapMetrics mapMetrics(const QPaintDevice& device)
{
    const double unit = unitOf(device);
    const QFontMetricsF ident(identFont(device), &device);
    const QFontMetricsF small(smallFont(), &device);
    const double pad = unit;
    MapMetrics m;
    m.symbol = 4 * unit;
    m.gap = 2 * unit;
    // The font metrics are captured by value, so both functions stay usable after this one
    // returns. The pad widens the box by one point at each side.
    m.identText = [ident, pad](const QString& t) {
        return QSizeF(ident.horizontalAdvance(t) + 2 * pad, ident.height());
    };
    m.smallText = [small, pad](const QString& t) {
        return QSizeF(small.horizontalAdvance(t) + 2 * pad, small.height());
    };
    return m;
}

// The painter must be active, as its device is used at once. Its state is restored at the end, and
// the layout returned is the one just drawn, so its positions match the picture.
MapLayout paintRouteMap(QPainter& painter, const RouteMap& map, const MapProjection& projection,
                        const MapViewport& view, const MapPaintOptions& options)
{
    QPaintDevice& device = *painter.device();
    const double unit = unitOf(device);
    const MapMetrics metrics = mapMetrics(device);
    MapLayout layout = layoutRouteMap(map, projection, view, metrics);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Background lines and the graticule may run past the area and are cut off here.
    painter.setClipRect(view.area);
    if (options.fillWhite) {
        painter.fillRect(view.area, Qt::white);
    }
    if (options.background) {
        drawBackground(painter, *options.background, projection, view, unit);
    }
    painter.setPen(pen(GraticuleColour, 0.5 * unit));
    for (const GraticuleLine& g : layout.graticule) {
        painter.drawPolyline(QPolygonF(g.device));
    }
    for (const MapLeg& leg : map.legs) {
        const auto& a = layout.points[leg.from];
        const auto& b = layout.points[leg.to];
        if (!a || !b) {
            continue;
        }
        // The mark goes beneath the leg and is far wider, 7 points against 1.6 at most, so it
        // shows as a band on both sides. With no selection nothing is marked.
        if (options.selectedLine && leg.line == options.selectedLine) {
            painter.setPen(pen(MarkColour, 7 * unit));
            painter.drawLine(*a, *b);
        }
        painter.setPen(legPen(leg, unit));
        painter.drawLine(*a, *b);
    }
    for (qsizetype i = 0; i < map.points.size(); ++i) {
        if (const auto& p = layout.points[i]) {
            drawSymbol(painter, *p, map.points[i].kind, metrics.symbol, unit);
        }
    }
    // One font at a time: switching fonts for every label costs more than the drawing.
    for (const bool identifiers : {false, true}) {
        const QFont font = identifiers ? identFont(device) : smallFont();
        const QFontMetricsF metrics(font, &device);
        painter.setFont(font);
        for (const MapLabel& label : layout.labels) {
            // Graticule, leg and scale labels go in the first pass and identifiers in the second,
            // so identifiers end up on top.
            if ((label.role == LabelRole::Waypoint) == identifiers) {
                drawLabel(painter, label, metrics, labelColour(label, map));
            }
        }
    }
    drawScaleAndArrow(painter, layout, unit);
    // The frame's pen straddles the area's edge, and the clip would cut away its outer half.
    painter.setClipping(false);
    painter.setPen(pen(RouteColour, 0.8 * unit));
    painter.drawRect(view.area);
    painter.restore();
    return layout;
}

void paintRouteMapPage(QPainter& painter, const QRectF& page, const RouteMap& map,
                       const MapBackground* background)
{
    QFont title(QStringLiteral("Sans Serif"));
    title.setStyleHint(QFont::SansSerif);
    title.setBold(true);
    title.setPointSizeF(12);
    const QFontMetricsF m(title, painter.device());
    painter.save();
    painter.setFont(title);
    painter.setPen(RouteColour);
    QString heading = QStringLiteral("ROUTE MAP");
    // value() gives a default point for an index outside the list, where operator[] must not be
    // used.
    const auto end = [&](int i) { return map.points.value(i).ident; };
    if (!map.legs.isEmpty()) {
        int last = 0;
        for (const MapLeg& leg : map.legs) {
            if (leg.kind != MapLegKind::Alternate) {
                // The last leg that isn't an alternate one names the destination: legs A to B, B
                // to C and an alternate leg C to D give A - C.
                last = leg.to;
            }
        }
        heading += QStringLiteral("   %1 - %2").arg(end(map.legs.first().from), end(last));
    }
    painter.drawText(QPointF(page.left(), page.top() + m.ascent()), heading);
    painter.restore();
    // The map gets what the heading leaves, starting one and a half line spacings down the page.
    const QRectF area(page.left(), page.top() + m.lineSpacing() * 1.5, page.width(),
                      page.height() - m.lineSpacing() * 1.5);
    const MapProjection projection = routeProjection(map);
    const MapViewport view = wholeRouteView(map, projection, area, 40 * unitOf(*painter.device()));
    paintRouteMap(painter, map, projection, view,
                  MapPaintOptions{
                      .selectedLine = std::nullopt, .background = background, .fillWhite = false});
}

QImage renderRouteMap(const RouteMap& map, QSize size, const MapBackground* background)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // 144 dpi for a 1600 pixel wide picture: type that reads at the size pilots print it.
    const double dpi = std::clamp(size.width() / 1600.0 * 144, 72.0, 600.0);
    // The resolution must be set before the map is laid out, since fonts and the unit follow it.
    // QImage holds it in whole dots per metre: 144 dpi become 5669.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    // A new QImage has undefined pixels, and the map's own white fill stops one pixel short of
    // each edge.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const MapProjection projection = routeProjection(map);
    const double unit = dpi / 72;
    // The pixel left free at each side takes the outer half of the frame's pen, 0.8 of a pixel at
    // 144 dpi.
    const MapViewport view =
        wholeRouteView(map, projection, area.adjusted(1, 1, -1, -1), 40 * unit);
    paintRouteMap(
        painter, map, projection, view,
        MapPaintOptions{.selectedLine = std::nullopt, .background = background, .fillWhite = true});
    return image;
}

} // namespace corvane
