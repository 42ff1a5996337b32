// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

namespace corvane {

class NavDatabase;

// What an aircraft files in an ICAO flight plan beyond its type and equipment: the wake
// turbulence category, the item 18 indicators that belong to the aircraft, and the item 19
// emergency data. Texts as the pilot stores them; an empty one is not filed.
struct AircraftFlightPlan {
    QString wake, pbn, nav, com, dat, sur, code, sel, per, colour, survival;

    bool operator==(const AircraftFlightPlan&) const = default;
};

// Each acflightplan column beside registration, with its field.
struct FlightPlanColumn {
    const char* column;
    QString AircraftFlightPlan::*field;
};
const std::vector<FlightPlanColumn>& flightPlanColumns();

// The wake turbulence category an aircraft has when none is stored: L up to 7000 kg maximum
// take-off mass, M above. `unitWeights` is the aircraft's weight unit ("Kg" or "Lbs").
QString defaultWakeCategory(double mtow, const QString& unitWeights);

// The stored fields of the aircraft; without a row, all empty. An empty wake category stands for
// the default one, which the filed message works out from the aircraft's mass as it stands then,
// so it follows the mass when that changes.
AircraftFlightPlan readFlightPlanFields(NavDatabase& db, const QString& registration);

// Stores the fields for the aircraft, replacing its row, inside the caller's transaction. Texts
// are stored trimmed, in capitals.
void writeFlightPlanFields(NavDatabase& db, const QString& registration,
                           const AircraftFlightPlan& fields);

} // namespace corvane
