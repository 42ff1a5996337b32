// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/envelopegeometry.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Relative tolerance for "on the line": well above double rounding, far below anything a pilot
// could weigh or measure.
constexpr double Tolerance = 1e-12;

double cross(EnvelopePoint o, EnvelopePoint a, EnvelopePoint b)
{
    return (a.cg - o.cg) * (b.weight - o.weight) - (a.weight - o.weight) * (b.cg - o.cg);
}

double length(EnvelopePoint a, EnvelopePoint b)
{
    return std::hypot(b.cg - a.cg, b.weight - a.weight);
}

// The side of the line o-a on which b lies: 1 left, -1 right, 0 on it.
int side(EnvelopePoint o, EnvelopePoint a, EnvelopePoint b)
{
    const double c = cross(o, a, b);
    if (std::abs(c) <= Tolerance * length(o, a) * length(o, b)) {
        return 0;
    }
    return c > 0 ? 1 : -1;
}

// Position of p along a-b as a fraction of its length (p assumed on the line).
double along(EnvelopePoint a, EnvelopePoint b, EnvelopePoint p)
{
    const double dx = b.cg - a.cg;
    const double dy = b.weight - a.weight;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) {
        return 0;
    }
    return ((p.cg - a.cg) * dx + (p.weight - a.weight) * dy) / len2;
}

EnvelopePoint at(EnvelopePoint a, EnvelopePoint b, double t)
{
    return {a.cg + (b.cg - a.cg) * t, a.weight + (b.weight - a.weight) * t};
}

} // namespace

bool pointOnSegment(EnvelopePoint a, EnvelopePoint b, EnvelopePoint p)
{
    if (a == b) {
        return length(a, p) <= Tolerance * std::max({1.0, std::abs(a.cg), std::abs(a.weight)});
    }
    if (side(a, b, p) != 0) {
        return false;
    }
    const double t = along(a, b, p);
    return t >= -Tolerance && t <= 1 + Tolerance;
}

bool segmentsIntersect(EnvelopePoint a1, EnvelopePoint a2, EnvelopePoint b1, EnvelopePoint b2)
{
    const int d1 = side(b1, b2, a1);
    const int d2 = side(b1, b2, a2);
    const int d3 = side(a1, a2, b1);
    const int d4 = side(a1, a2, b2);
    if (d1 * d2 < 0 && d3 * d4 < 0) {
        return true;
    }
    return pointOnSegment(b1, b2, a1) || pointOnSegment(b1, b2, a2) || pointOnSegment(a1, a2, b1) ||
           pointOnSegment(a1, a2, b2);
}

bool pointInEnvelope(const QList<EnvelopePoint>& polygon, EnvelopePoint p)
{
    const qsizetype n = polygon.size();
    if (n < 3) {
        return false;
    }
    bool inside = false;
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const EnvelopePoint a = polygon[j];
        const EnvelopePoint b = polygon[i];
        if (pointOnSegment(a, b, p)) {
            return true;
        }
        // Half-open in weight so a ray through a vertex counts that vertex once.
        if ((a.weight > p.weight) != (b.weight > p.weight)) {
            const double cgAtWeight =
                a.cg + (p.weight - a.weight) * (b.cg - a.cg) / (b.weight - a.weight);
            if (p.cg < cgAtWeight) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool segmentInEnvelope(const QList<EnvelopePoint>& polygon, EnvelopePoint a, EnvelopePoint b)
{
    if (!pointInEnvelope(polygon, a) || !pointInEnvelope(polygon, b)) {
        return false;
    }
    if (a == b) {
        return true;
    }
    // Between two places where the segment meets the boundary it is wholly inside or wholly
    // outside, so a point in the middle of each piece decides for the piece.
    QList<double> cuts{0.0, 1.0};
    const qsizetype n = polygon.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const EnvelopePoint e1 = polygon[j];
        const EnvelopePoint e2 = polygon[i];
        for (const EnvelopePoint v : {e1, e2}) {
            if (pointOnSegment(a, b, v)) {
                cuts.append(along(a, b, v));
            }
        }
        const int d1 = side(e1, e2, a);
        const int d2 = side(e1, e2, b);
        const int d3 = side(a, b, e1);
        const int d4 = side(a, b, e2);
        if (d1 * d2 < 0 && d3 * d4 < 0) {
            const double ca = cross(e1, e2, a);
            const double cb = cross(e1, e2, b);
            cuts.append(ca / (ca - cb));
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (qsizetype i = 1; i < cuts.size(); ++i) {
        const double lo = std::clamp(cuts[i - 1], 0.0, 1.0);
        const double hi = std::clamp(cuts[i], 0.0, 1.0);
        if (hi - lo <= 0) {
            continue;
        }
        if (!pointInEnvelope(polygon, at(a, b, (lo + hi) / 2))) {
            return false;
        }
    }
    return true;
}

} // namespace corvane
