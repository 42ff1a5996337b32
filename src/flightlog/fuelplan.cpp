// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/fuelplan.h"

#include "base/error.h"
#include "flightlog/columnname.h"
#include "flightlog/printsources.h"
#include "nav/navigation.h"
#include "nav/performance.h"
#include "nav/rounding.h"

namespace corvane {

namespace {

// The fuel of the whole route at the chosen cruise fuel flow.
qint16 tripFuel(const PrintSources& s, qint16 ffCruise, double totalHours)
{
    // Most of these arguments are 16-bit numbers, so the compiler would not notice two of them
    // swapped. Keep the order in step with TripFuel's parameters.
    const Row& info = s.info;
    const Row& ac = s.aircraft;
    return TripFuel(int16Of(info, col("cruise_level")), int16Of(s.departure, col("tran_alt")),
                    int16Of(info, col("departure_QNH")), int16Of(s.departure, col("elevation")),
                    int16Of(s.destination, col("elevation")), ffCruise,
                    int16Of(ac, col("ff_climb")), int16Of(ac, col("ff_descent")),
                    static_cast<float>(totalHours), int16Of(ac, col("climb_rate")),
                    int16Of(ac, col("descent_rate")));
}

// The passengers' and the cargo's weights; the pilot's row counts in the operating weight.
double payloadOf(const Row& info)
{
    // Added up as a double and converted to 16 bits once by the caller, so fractions are not lost
    // row by row.
    double payload = 0;
    for (const char* c :
         {"row2", "row3", "row4", "row5", "baggage1", "baggage2", "baggage3", "baggage4"}) {
        payload += numberOf(info, col(c));
    }
    return payload;
}

} // namespace

FuelPlan computeFuelPlan(const PrintSources& s)
{
    const Row& info = s.info;
    const Row& ac = s.aircraft;
    const RouteResults& r = s.results;
    FuelPlan p;

    const QString fuelType = ac.text(col("fuel_type"));
    const QString unitFuel = ac.text(col("unit_fuel"));
    const QString unitWeights = ac.text(col("unit_weights"));
    // The low-power flow is kept apart from the chosen cruise flow because the reserves and the
    // reserve time use it at both settings.
    const qint16 ff65 = int16Of(ac, col("ff_65_cruise"));
    const double totalHours = resultNumber(r.txtTotITime, col("txtTotITime"));

    p.leg_count = toInt16(double(s.legs.size()));
    // Only the exact text "High Power" selects the 75 column. Any other setting uses the 65 one.
    p.ff_cruise = info.text(col("cruise_setting")) == QLatin1String("High Power")
                      ? int16Of(ac, col("ff_75_cruise"))
                      : ff65;
    p.fuel_capacity =
        add16(add16(add16(int16Of(ac, col("fuel_capacity1")), int16Of(ac, col("fuel_capacity2"))),
                    int16Of(ac, col("fuel_capacity3"))),
              int16Of(ac, col("fuel_capacity4")));
    p.trip_fuel = tripFuel(s, p.ff_cruise, totalHours);
    p.trip_weight = FuelWeight(p.trip_fuel, fuelType, unitFuel, unitWeights);
    // Together with row1 the empty weight makes the operating weight. payloadOf leaves that row
    // out, so the zero fuel weight counts it once.
    p.dow = toInt16(numberOf(ac, col("ew")) + numberOf(info, col("row1")));
    p.payload = toInt16(payloadOf(info));
    p.zfw = add16(p.dow, p.payload);
    // The percentage applies to the trip fuel.
    p.route_res_fuel = toInt16(numberOf(info, col("route_reserve")) / 100.0 * p.trip_fuel);
    p.alt_fuel = toInt16(resultNumber(r.txtAltBurn, col("txtAltBurn")));
    // Holding and final reserve are flown at low power whatever the cruise setting.
    const double holding = int16Of(info, col("holding"));
    const double finalRes = int16Of(info, col("final_res"));
    // Holding and final reserve are minutes and the flow is per hour, hence the division by 60.
    // With 4 route reserve, 10 alternate fuel, 30 and 45 minutes and a flow of 24, this is 14 + 12
    // + 18 = 44.
    p.reserves = toInt16(double(add16(p.route_res_fuel, p.alt_fuel)) + holding / 60.0 * ff65 +
                         finalRes / 60.0 * ff65);
    const qint16 ffTaxi = int16Of(ac, col("ff_taxi"));
    const qint16 extra = int16Of(info, col("extra_fuel"));
    // The taxi value is added whole, as an amount and not a rate. With 2 taxi, 80 trip, 44
    // reserves and 10 extra, the ramp fuel is 136.
    p.ramp_fuel = toInt16(double(ffTaxi) + p.trip_fuel + p.reserves + extra);
    p.range_warning = p.ramp_fuel > p.fuel_capacity ? RangeWarning : QString();
    p.tow = add16(p.zfw, FuelWeight(p.ramp_fuel, fuelType, unitFuel, unitWeights));
    p.lw = add16(p.tow, -p.trip_weight);
    p.alt_time = toInt16(resultNumber(r.txtAltTime, col("txtAltTime")));
    // Tested before the division below, which would otherwise give infinity or no number at all.
    // It applies to a high-power flight as well.
    if (ff65 == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
    // The route reserve as minutes at low power: 4 at a flow of 24 lasts 10 minutes.
    p.route_res_time = toInt16(double(p.route_res_fuel) / ff65 * 60.0);
    p.direct_distance = LegDistance(
        floatOf(s.departure, col("latitude")), floatOf(s.departure, col("longitude")),
        floatOf(s.destination, col("latitude")), floatOf(s.destination, col("longitude")));
    const double taxiOut = numberOf(s.departure, col("taxi_out"));
    p.taxi_time = toInt16(taxiOut);
    p.elapsed = static_cast<float>(taxiOut + s.legs.front().ete);
    // Flight time in minutes plus the taxi time already converted to 16 bits: 1.5 hours and 10
    // minutes give 100.
    p.clock_minutes = toInt16(totalHours * 60.0 + p.taxi_time);
    return p;
}

} // namespace corvane
