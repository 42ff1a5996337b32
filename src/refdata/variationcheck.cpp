// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/variationcheck.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "nav/magneticmodel.h"
#include "nav/navigation.h"
#include "nav/rounding.h"
#include "refdata/coordinates.h"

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

QString variationDegreesText(double degrees)
{
    const QString text = QString::number(degrees, 'f', 2);
    return text == u"-0.00" ? QStringLiteral("0.00") : text;
}

QString variationCheckHeader()
{
    return QStringLiteral("FIR   Ident            Stored   Model");
}

QString variationCheckLine(const VariationMismatch& mismatch)
{
    QString ident = mismatch.key.ident;
    PadRight(ident, 15);
    return mismatch.key.fir.leftJustified(4) + QStringLiteral("  ") + ident + QStringLiteral("  ") +
           QString::number(mismatch.stored).rightJustified(6) + QStringLiteral("  ") +
           variationDegreesText(mismatch.model).rightJustified(6);
}

QStringList variationCheckSummary(const VariationCheck& check, const QDate& date)
{
    QStringList lines{QStringLiteral("%1 of %2 waypoints differ from the magnetic model %3 on %4 "
                                     "by %5 degrees or more.")
                          .arg(check.mismatches.size())
                          .arg(check.checked)
                          .arg(MagneticModel::shipped().name(), date.toString(Qt::ISODate))
                          .arg(variationCheckLimit)};
    if (check.unchecked > 0) {
        lines << QStringLiteral("%1 waypoints not checked: no variation stored, or at a "
                                "geographic pole or beyond 90 degrees.")
                     .arg(check.unchecked);
    }
    return lines;
}

std::optional<QString> modelVariationText(const QString& latitude, const QString& longitude,
                                          const QDate& date, Prompter& prompter)
{
    // Both parsed before either is tested, as the save does, so both messages are shown.
    const float lat = ParseLatitude(latitude, prompter);
    const float lon = ParseLongitude(longitude, prompter);
    if (lat == InvalidCoordinate || lon == InvalidCoordinate) {
        return std::nullopt;
    }
    const double degrees =
        MagneticModel::shipped().declination(DegMinToDegrees(lat), DegMinToDegrees(lon), date);
    return FormatVariation(toInt16(degrees));
}

} // namespace corvane
