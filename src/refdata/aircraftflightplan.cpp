// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/aircraftflightplan.h"

#include "db/navdatabase.h"

namespace corvane {

namespace {

constexpr double kKilogramsPerPound = 0.45359237;
constexpr double kLightUpToKilograms = 7000.0;

} // namespace

const std::vector<FlightPlanColumn>& flightPlanColumns()
{
    using F = AircraftFlightPlan;
    static const std::vector<FlightPlanColumn> columns{
        {"wake", &F::wake}, {"pbn", &F::pbn},       {"nav", &F::nav},           {"com", &F::com},
        {"dat", &F::dat},   {"sur", &F::sur},       {"code", &F::code},         {"sel", &F::sel},
        {"per", &F::per},   {"colour", &F::colour}, {"survival", &F::survival},
    };
    return columns;
}

QString defaultWakeCategory(double mtow, const QString& unitWeights)
{
    const bool pounds = unitWeights.trimmed().startsWith(QLatin1String("lb"), Qt::CaseInsensitive);
    const double kilograms = pounds ? mtow * kKilogramsPerPound : mtow;
    return kilograms <= kLightUpToKilograms ? QStringLiteral("L") : QStringLiteral("M");
}

AircraftFlightPlan readFlightPlanFields(NavDatabase& db, const QString& registration)
{
    AircraftFlightPlan f;
    const RowSet rows =
        db.query(QStringLiteral("SELECT * FROM acflightplan WHERE registration=?"), {registration});
    if (!rows.isEmpty()) {
        const Row& row = rows.first();
        for (const FlightPlanColumn& c : flightPlanColumns()) {
            f.*c.field = row.text(QString::fromLatin1(c.column));
        }
    }
    return f;
}

void writeFlightPlanFields(NavDatabase& db, const QString& registration,
                           const AircraftFlightPlan& fields)
{
    Record record{{QStringLiteral("registration"), registration}};
    for (const FlightPlanColumn& c : flightPlanColumns()) {
        record.append({QString::fromLatin1(c.column), (fields.*c.field).trimmed().toUpper()});
    }
    db.execute(QStringLiteral("DELETE FROM acflightplan WHERE registration=?"), {registration});
    db.insert(QStringLiteral("acflightplan"), record);
}

} // namespace corvane
