#include "refdata/aircraftenvelope.h"

#include "db/navdatabase.h"

namespace corvane {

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
