#include "refdata/aircraftenvelope.h"

#include "db/navdatabase.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Twice the signed area of the triangle a, b, c: positive when c lies left of a->b.
double turn(const EnvelopePoint& a, const EnvelopePoint& b, const EnvelopePoint& c)
{
    return (b.cg - a.cg) * (c.weight - a.weight) - (b.weight - a.weight) * (c.cg - a.cg);
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

// Whether c, known to lie on the line through a and b, lies on the segment a-b.
bool withinBox(const EnvelopePoint& a, const EnvelopePoint& b, const EnvelopePoint& c)
{
    return std::min(a.cg, b.cg) <= c.cg && c.cg <= std::max(a.cg, b.cg) &&
           std::min(a.weight, b.weight) <= c.weight && c.weight <= std::max(a.weight, b.weight);
}

// Whether the closed segments p1-p2 and q1-q2 have a point in common.
bool segmentsMeet(const EnvelopePoint& p1, const EnvelopePoint& p2, const EnvelopePoint& q1,
                  const EnvelopePoint& q2)
{
    const int d1 = sign(turn(q1, q2, p1));
    const int d2 = sign(turn(q1, q2, p2));
    const int d3 = sign(turn(p1, p2, q1));
    const int d4 = sign(turn(p1, p2, q2));
    if (d1 * d2 < 0 && d3 * d4 < 0) {
        return true;
    }
    return (d1 == 0 && withinBox(q1, q2, p1)) || (d2 == 0 && withinBox(q1, q2, p2)) ||
           (d3 == 0 && withinBox(p1, p2, q1)) || (d4 == 0 && withinBox(p1, p2, q2));
}

QString pointText(const EnvelopePoint& p)
{
    const QLocale locale;
    return QStringLiteral("(%1; %2)")
        .arg(locale.toString(p.cg, 'g', QLocale::FloatingPointShortest),
             locale.toString(p.weight, 'g', QLocale::FloatingPointShortest));
}

QString edgeText(qsizetype from, qsizetype count)
{
    return QStringLiteral("%1 to %2").arg(from + 1).arg((from + 1) % count + 1);
}

} // namespace

QString envelopeProblem(const QList<EnvelopePoint>& points)
{
    const qsizetype n = points.size();
    if (n == 0) {
        return {};
    }
    if (n < 3) {
        return QStringLiteral("The numeric CG envelope needs at least three points; it has %1.")
            .arg(n);
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (!std::isfinite(points[i].cg) || !std::isfinite(points[i].weight)) {
            return QStringLiteral("Point %1 of the numeric CG envelope is not a number.")
                .arg(i + 1);
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (points[i] == points[j]) {
                return QStringLiteral("Points %1 and %2 of the numeric CG envelope are the same "
                                      "point %3.")
                    .arg(i + 1)
                    .arg(j + 1)
                    .arg(pointText(points[i]));
            }
        }
    }
    // Edge i runs from point i to point i + 1, the last one back to the first.
    auto at = [&](qsizetype i) -> const EnvelopePoint& { return points[i % n]; };
    for (qsizetype i = 0; i < n; ++i) {
        // The next edge shares point i + 1: it may only turn there, never run back along edge i.
        const EnvelopePoint& a = at(i);
        const EnvelopePoint& b = at(i + 1);
        const EnvelopePoint& c = at(i + 2);
        if (turn(a, b, c) == 0 &&
            (a.cg - b.cg) * (c.cg - b.cg) + (a.weight - b.weight) * (c.weight - b.weight) > 0) {
            return QStringLiteral("The edges of the numeric CG envelope from point %1 and from "
                                  "point %2 overlap.")
                .arg(edgeText(i, n), edgeText((i + 1) % n, n));
        }
        // Edges that share no point must not meet at all.
        for (qsizetype j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i) {
                continue;
            }
            if (segmentsMeet(a, b, at(j), at(j + 1))) {
                return QStringLiteral("The edges of the numeric CG envelope from point %1 and "
                                      "from point %2 cross.")
                    .arg(edgeText(i, n), edgeText(j, n));
            }
        }
    }
    return {};
}

QList<EnvelopePoint> readEnvelope(NavDatabase& db, const QString& registration)
{
    QList<EnvelopePoint> points;
    for (const Row& r : db.query(QStringLiteral("SELECT cg, weight FROM acenvelope WHERE "
                                                "registration=? ORDER BY seq"),
                                 {registration})) {
        points.append({r.value(0).toDouble(), r.value(1).toDouble()});
    }
    return points;
}

void writeEnvelope(NavDatabase& db, const QString& registration, const QList<EnvelopePoint>& points)
{
    db.execute(QStringLiteral("DELETE FROM acenvelope WHERE registration=?"), {registration});
    for (qsizetype i = 0; i < points.size(); ++i) {
        db.execute(QStringLiteral("INSERT INTO acenvelope (registration, seq, cg, weight) "
                                  "VALUES (?, ?, ?, ?)"),
                   {registration, static_cast<qlonglong>(i), points[i].cg, points[i].weight});
    }
}

} // namespace corvane
