// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/flightplaninput.h"

#include "flightlog/columnname.h"
#include "flightlog/fuelplan.h"
#include "flightlog/printsources.h"

#include <cmath>

namespace corvane {

namespace {

// The route's total time, "h:mm" as the route editor shows it.
int totalMinutes(const RouteResults& r)
{
    // "1:35" gives 1 * 60 + 35 = 95. Text with no colon, more than one colon or a part that is not
    // a whole number falls through to the decimal hours below.
    const QStringList parts = r.txtTotTime.split(QLatin1Char(':'));
    bool hoursOk = false;
    bool minutesOk = false;
    if (parts.size() == 2) {
        const int hours = parts[0].trimmed().toInt(&hoursOk);
        const int minutes = parts[1].trimmed().toInt(&minutesOk);
        if (hoursOk && minutesOk) {
            return hours * 60 + minutes;
        }
    }
    // Decimal hours are rounded to the nearest minute: 1.58 h is 94.8 minutes and gives 95.
    return static_cast<int>(std::lround(resultNumber(r.txtTotITime, col("txtTotITime")) * 60.0));
}

} // namespace

FlightPlanInput loadFlightPlanInput(NavDatabase& db, const RouteResults& results,
                                    const FlightPlanFlight& flight)
{
    const PrintSources s = loadPrintSources(db, results);
    const FuelPlan fuel = computeFuelPlan(s);
    const Row& info = s.info;
    const Row& ac = s.aircraft;

    FlightPlanInput in;
    in.registration = ac.text(col("registration"));
    in.aircraftType = ac.text(col("Type"));
    in.equipment = ac.text(col("equipment"));
    // The stored fields are looked up by registration, so this has to follow the line that sets
    // it.
    in.aircraft = readFlightPlanFields(db, in.registration);
    in.mtow = numberOf(ac, col("mtow"));
    in.unitWeights = ac.text(col("unit_weights"));

    in.departure = info.text(col("departure_AD"));
    // computeFuelPlan makes the same comparison to choose the cruise fuel flow. Keep the two
    // alike, or the filed speed and the endurance would describe different power settings.
    const bool highPower = info.text(col("cruise_setting")) == QLatin1String("High Power");
    in.cruiseTas = int16Of(ac, highPower ? col("cruise_tas75") : col("cruise_tas65"));
    in.cruiseLevel = int16Of(info, col("cruise_level"));
    in.transitionAltitude = int16Of(s.departure, col("tran_alt"));
    in.sidName = info.text(col("SID_name"));
    in.starName = info.text(col("STAR_name"));
    for (const LogLeg& leg : s.legs) {
        // The airway is the one that leads to this checkpoint, which is how route() reads the
        // pair.
        in.legs.push_back({.airway = leg.awy,
                           .checkpoint = leg.checkPoint,
                           .latitude = numberOf(leg.waypoint, col("latitude")),
                           .longitude = numberOf(leg.waypoint, col("longitude"))});
    }
    in.destination = info.text(col("destination_AD"));
    in.totalMinutes = totalMinutes(results);
    in.alternate = info.text(col("ALT_name"));
    in.secondAlternate = info.text(col("ALT2_name"));

    // Ramp, taxi and unusable fuel and the hourly flow are all in the aircraft's fuel unit, so
    // enduranceMinutes can subtract and divide them without converting.
    in.rampFuel = fuel.ramp_fuel;
    in.taxiFuel = int16Of(ac, col("ff_taxi"));
    in.unusableFuel = int16Of(ac, col("total_unused"));
    in.cruiseFuelFlow = fuel.ff_cruise;
    in.flight = flight;
    return in;
}

} // namespace corvane
