// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftflightplan.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

// One leg of the route as item 15 files it: its airway and its checkpoint, with the checkpoint's
// stored position (packed degrees and minutes, South and West negative).
struct FlightPlanLeg {
    QString airway;
    QString checkpoint;
    double latitude = 0;
    double longitude = 0;
};

// What the pilot sets for this flight only.
struct FlightPlanFlight {
    QString rules = QStringLiteral("I");
    QString type = QStringLiteral("G");
    QString eobt; // HHMM, UTC
    QDate dateOfFlight;
    std::optional<int> personsOnBoard;
    QString remarks;
};

// Everything the ATS message is made of, as plain values: the aircraft, the recalculated route and
// its fuel figures, the aircraft's stored flight plan fields and this flight's own.
struct FlightPlanInput {
    QString registration;
    QString aircraftType;
    QString equipment;
    AircraftFlightPlan aircraft; // an empty wake is worked out from mtow
    double mtow = 0;
    QString unitWeights;

    QString departure;
    int cruiseTas = 0;
    int cruiseLevel = 0;        // hundreds of feet
    int transitionAltitude = 0; // feet, of the departure aerodrome
    QString sidName;
    QString starName;
    std::vector<FlightPlanLeg> legs;
    QString destination;
    int totalMinutes = 0;
    QString alternate;
    QString secondAlternate;

    double rampFuel = 0;
    double taxiFuel = 0;
    double unusableFuel = 0;
    double cruiseFuelFlow = 0; // per hour

    FlightPlanFlight flight;
};

// Each item's fields as the form shows them and the message files them.
struct FlightPlanItems {
    QString identification, rules, type;                  // items 7 and 8
    QString aircraftType, wake, equipment;                // items 9 and 10
    QString departure, eobt;                              // item 13
    QString speed, level, route;                          // item 15
    QString destination, eet, alternate, secondAlternate; // item 16
    QString otherInformation;                             // item 18
    QString endurance, persons, survival, colour;         // item 19
};

// The longest line a message may have.
constexpr int FlightPlanLineLength = 69;

// The message and, when it cannot be filed, every reason why (the message is then empty). Each
// reason names its item.
struct FlightPlanMessage {
    QString text;
    QStringList refusals;
    FlightPlanItems items; // filled as far as each item allows, refused or not
};

// The ICAO ATS flight plan message (items 7, 8, 9, 10, 13, 15, 16, 18 and 19): one item a line,
// each but the first starting with "-", lines joined by a line feed, an item too long for one
// line carried on at a blank onto lines of its own, the last line ending with ")".
FlightPlanMessage buildFlightPlanMessage(const FlightPlanInput& input);

// Procedure names as item 15 files them: everything from the first "(" dropped, blanks removed,
// capitals. Nothing when no procedure is set ("Omnidirectional", "N/A" or empty).
std::optional<QString> procedureDesignator(const QString& name);

// A position to the whole minute as item 15 files it, "6019N02457E"; nothing beyond 90 or 180
// degrees.
std::optional<QString> coordinatePoint(double latitude, double longitude);

// The endurance in whole minutes, rounded down; nothing when there is no usable fuel or no flow.
std::optional<int> enduranceMinutes(double rampFuel, double taxiFuel, double unusableFuel,
                                    double cruiseFuelFlow);

} // namespace corvane
