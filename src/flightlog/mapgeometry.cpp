// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/mapgeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

namespace {

// Both are unit vectors at right angles, so a dot product with one of them is a length along that
// axis.
struct Axes {
    QPointF u; // along the text
    QPointF v; // across it
};

// The angle is in degrees. At 90 the text runs along (0, 1) and its across axis is (-1, 0).
Axes axesOf(double angle)
{
    const double a = angle * std::numbers::pi / 180;
    return {{std::cos(a), std::sin(a)}, {-std::sin(a), std::cos(a)}};
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The corners' extent along `axis`.
std::pair<double, double> extent(const std::array<QPointF, 4>& corners, QPointF axis)
{
    // Starting from a real corner rather than zero keeps the range right when all corners lie on
    // one side of the origin.
    double lo = dot(corners[0], axis);
    double hi = lo;
    for (const QPointF& c : corners) {
        lo = std::min(lo, dot(c, axis));
        hi = std::max(hi, dot(c, axis));
    }
    return {lo, hi};
}

// The smallest upright rectangle around the points (QRectF's union skips empty rectangles).
QRectF around(const QPointF* first, const QPointF* last)
{
    // Reads the first point before looping, so the range must not be empty; fit returns early for
    // an empty list and bounds passes four corners.
    double left = first->x();
    double right = left;
    double top = first->y();
    double bottom = top;
    for (const QPointF* p = first; p != last; ++p) {
        left = std::min(left, p->x());
        right = std::max(right, p->x());
        top = std::min(top, p->y());
        bottom = std::max(bottom, p->y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

MapViewport MapViewport::fit(const QRectF& area, const QList<QPointF>& plane, double margin)
{
    MapViewport v{area, {}, 1};
    if (plane.isEmpty()) {
        // Without points the view is centred on the plane's origin, with 20 plane units across the
        // shorter side.
        v.scale = std::min(area.width(), area.height()) / 20;
        return v;
    }
    const QRectF box = around(plane.constData(), plane.constData() + plane.size());
    // A route along one meridian or parallel still gets a sensible width.
    const double span = std::max({box.width(), box.height(), 20.0});
    // Each side counts as at least a twentieth of the span. A box 0 wide and 100 high is treated
    // as 5 by 100, and a single point as 1 by 1, so no division by zero follows.
    const double w = std::max(box.width(), span * 0.05);
    const double h = std::max(box.height(), span * 0.05);
    // A margin wider than the area would turn the scale negative: 100 wide with a margin of 80
    // gives -60, raised to 1.
    const double usableW = std::max(area.width() - 2 * margin, 1.0);
    const double usableH = std::max(area.height() - 2 * margin, 1.0);
    v.centre = box.center();
    v.scale = std::min(usableW / w, usableH / h);
    return v;
}

MapViewport MapViewport::zoomed(double factor, QPointF at) const
{
    MapViewport v = *this;
    const QPointF fixed = toPlane(at);
    v.scale = scale * factor;
    // Keep the plane point under `at` where it was.
    const QPointF d = at - area.center();
    // At scale 10 and centre 0, a point 100 right of the middle shows plane x 10. Doubling the
    // scale moves the centre to 10 - 100 / 20 = 5, which leaves that point 100 from the middle.
    // The y sign is reversed because plane y grows upwards and screen y downwards.
    v.centre = QPointF(fixed.x() - d.x() / v.scale, fixed.y() + d.y() / v.scale);
    return v;
}

MapViewport MapViewport::dragged(QPointF by) const
{
    MapViewport v = *this;
    // The centre moves against the drag so that the map follows the pointer: 50 to the right at
    // scale 10 takes it 5 units left.
    v.centre = QPointF(centre.x() - by.x() / scale, centre.y() + by.y() / scale);
    return v;
}

std::array<QPointF, 4> OrientedBox::corners() const
{
    const Axes a = axesOf(angle);
    const QPointF u = a.u * (size.width() / 2);
    const QPointF v = a.v * (size.height() / 2);
    return {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
}

// Separating axis test: two rectangles are apart exactly when a gap shows along one of their edge
// directions, so four axes are enough.
bool OrientedBox::overlaps(const OrientedBox& other) const
{
    const auto mine = corners();
    const auto theirs = other.corners();
    const Axes a = axesOf(angle);
    const Axes b = axesOf(other.angle);
    for (const QPointF& axis : {a.u, a.v, b.u, b.v}) {
        const auto [lo1, hi1] = extent(mine, axis);
        const auto [lo2, hi2] = extent(theirs, axis);
        // Touching edges do not count as overlap: 0 to 10 and 10 to 20 are apart.
        if (hi1 <= lo2 || hi2 <= lo1) {
            return false;
        }
    }
    return true;
}

bool OrientedBox::contains(QPointF p) const
{
    const Axes a = axesOf(angle);
    const QPointF d = p - centre;
    return std::abs(dot(d, a.u)) <= size.width() / 2 && std::abs(dot(d, a.v)) <= size.height() / 2;
}

// The segment in the box's own axes, clipped against it (Liang-Barsky).
bool OrientedBox::crosses(const QLineF& segment) const
{
    const Axes a = axesOf(angle);
    const QPointF p0(dot(segment.p1() - centre, a.u), dot(segment.p1() - centre, a.v));
    const QPointF p1(dot(segment.p2() - centre, a.u), dot(segment.p2() - centre, a.v));
    const double hw = size.width() / 2;
    const double hh = size.height() / 2;
    const QPointF d = p1 - p0;
    double t0 = 0;
    double t1 = 1;
    // One entry per side: p is negative where the segment heads inwards, and q is the start's
    // distance inside that side, negative when outside. With a half width of 10, a segment from
    // (-20, 0) to (20, 0) enters at -10 / -40 = 0.25 and leaves at 30 / 40 = 0.75, so it crosses.
    const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
    const double q[] = {p0.x() + hw, hw - p0.x(), p0.y() + hh, hh - p0.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: there is no meeting point to divide for, and only a start outside
        // it rules out a crossing.
        if (std::abs(p[i]) < 1e-12) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    // A segment wholly inside also ends here, as does one that just touches an edge.
    return true;
}

QRectF OrientedBox::bounds() const
{
    const auto c = corners();
    return around(c.data(), c.data() + c.size());
}

} // namespace corvane
