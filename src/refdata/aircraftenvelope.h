#pragma once

#include <QList>
#include <QString>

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

// Replaces the aircraft's numeric envelope with `points` (none: no numeric envelope). The caller
// holds the transaction that also writes the aircraft row.
void writeEnvelope(NavDatabase& db, const QString& registration,
                   const QList<EnvelopePoint>& points);

} // namespace corvane
