// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <optional>

namespace corvane {

class NavDatabase;

// A vertex of an aircraft's numeric CG envelope: the centre of gravity as an arm in the
// aircraft's moment unit, and the weight in its weight unit.
struct EnvelopePoint {
    double cg = 0;
    double weight = 0;
    bool operator==(const EnvelopePoint&) const = default;
};

// The aircraft's numeric envelope, vertices in order around it; empty when it has none.
QList<EnvelopePoint> readEnvelope(NavDatabase& db, const QString& registration);

// What is wrong with `points` as an envelope, naming the points by their number from 1; empty
// when they make one. No points at all is fine (no numeric envelope). Refused: fewer than three
// points, a figure that is not a finite number, a point given twice, and edges that cross or
// touch (two edges that do not share a point) or run back over each other (two that do).
QString envelopeProblem(const QList<EnvelopePoint>& points);

// The points of a table typed in `locale`'s number format, one (CG, weight) pair per row.
// Nothing, with `problem` naming the point, when a text is no number.
std::optional<QList<EnvelopePoint>> envelopeFromTexts(const QList<QPair<QString, QString>>& rows,
                                                      QString& problem,
                                                      const QLocale& locale = QLocale());

// Replaces the aircraft's numeric envelope with `points` (none: no numeric envelope). The caller
// holds the transaction that also writes the aircraft row.
void writeEnvelope(NavDatabase& db, const QString& registration,
                   const QList<EnvelopePoint>& points);

} // namespace corvane
