#include "refdata/variationcheck.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "nav/magneticmodel.h"
#include "nav/navigation.h"
#include "nav/rounding.h"

#include <QHash>

#include <cmath>

namespace corvane {

double variationDifference(double stored, double model)
{
    double d = std::fmod(stored - model + 180.0, 360.0);
    if (d < 0) {
        d += 360.0;
    }
    return d - 180.0;
}

VariationCheck checkWaypointVariations(NavDatabase& db, const QDate& date, const QString& fir)
{
    const MagneticModel& model = MagneticModel::shipped();
    model.checkDate(date);
    const double year = MagneticModel::decimalYear(date);

    // All waypoints: one pass over the table, sorted after (see listWaypoints); one FIR: by the
    // index.
    QString sql = QStringLiteral("SELECT wp_fir, icao_name, latitude, longitude, Var FROM wpdata");
    QVariantList params;
    if (fir.isEmpty()) {
        sql += QStringLiteral(" NOT INDEXED");
    } else {
        sql += QStringLiteral(" WHERE wp_fir=?");
        params << fir;
    }
    sql += QStringLiteral(" ORDER BY wp_fir,icao_name");

    VariationCheck check;
    // Points share positions (an aerodrome and its VOR): each is evaluated once.
    QHash<QPair<float, float>, double> evaluated;
    Cursor rows = db.cursor(sql, params);
    while (rows.next()) {
        const QVariant var = rows.value(4);
        const float latitude = rows.value(2).toFloat();
        const float longitude = rows.value(3).toFloat();
        if (var.isNull()) {
            ++check.unchecked;
            continue;
        }
        const QPair<float, float> point(latitude, longitude);
        auto known = evaluated.constFind(point);
        double declination = 0;
        if (known != evaluated.constEnd()) {
            declination = *known;
        } else {
            try {
                declination = model.declination(DegMinToDegrees(latitude),
                                                DegMinToDegrees(longitude), 0.0, year);
            } catch (const Error&) {
                ++check.unchecked; // a pole or an impossible position: the model has no answer
                continue;
            }
            evaluated.insert(point, declination);
        }
        ++check.checked;
        const double stored = roundHalfEven(var.toDouble());
        if (std::abs(variationDifference(stored, declination)) >= variationCheckLimit) {
            check.mismatches.push_back(
                {{rows.value(0).toString(), rows.value(1).toString()}, stored, declination});
        }
    }
    return check;
}

} // namespace corvane
