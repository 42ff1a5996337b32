// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/aircraftenvelope.h"

#include "base/typednumber.h"
#include "db/navdatabase.h"
#include "refdata/envelopegeometry.h"

#include <QLocale>
#include <cmath>

namespace corvane {

namespace {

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

std::optional<QList<EnvelopePoint>> envelopeFromTexts(const QList<QPair<QString, QString>>& rows,
                                                      QString& problem, const QLocale& typed)
{
    // "2.050" in a format whose group separator is the point is no 2050.
    const QLocale locale = withoutGroups(typed);
    QList<EnvelopePoint> points;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        double values[2] = {};
        const QString texts[2] = {rows[i].first.trimmed(), rows[i].second.trimmed()};
        const char* names[2] = {"CG", "weight"};
        for (int k = 0; k < 2; ++k) {
            const std::optional<double> value = readNumberIn(texts[k], locale);
            if (texts[k].isEmpty()) {
                problem = QStringLiteral("Point %1 of the numeric CG envelope has no %2.")
                              .arg(i + 1)
                              .arg(QLatin1String(names[k]));
                return std::nullopt;
            }
            if (!value) {
                problem = QStringLiteral("Point %1 of the numeric CG envelope: '%2' is not a "
                                         "number for its %3.")
                              .arg(i + 1)
                              .arg(texts[k].left(40), QLatin1String(names[k]));
                return std::nullopt;
            }
            values[k] = *value;
        }
        points.append({values[0], values[1]});
    }
    problem.clear();
    return points;
}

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
        if (pointOnSegment(a, b, c) || pointOnSegment(b, c, a)) {
            return QStringLiteral("The edges of the numeric CG envelope from point %1 and from "
                                  "point %2 overlap.")
                .arg(edgeText(i, n), edgeText((i + 1) % n, n));
        }
        // Edges that share no point must not meet at all.
        for (qsizetype j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i) {
                continue;
            }
            if (segmentsIntersect(a, b, at(j), at(j + 1))) {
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
