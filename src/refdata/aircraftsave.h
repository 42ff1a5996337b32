// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftenvelope.h"
#include "refdata/aircraftflightplan.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace corvane {

class NavDatabase;
class Prompter;

// The texts of the aircraft edit window's fields, as the pilot typed them; the database converts
// each to its column's type when the row is stored.
struct AircraftFields {
    QString registration, type, equipment, comment;
    QString ew, mtow, mlw, mzfw, unitWeights;
    QString climbRate, climbTas, cruiseTas75, cruiseTas65, descentTas, descentRate;
    QString ffTaxi, ffClimb, ff75Cruise, ff65Cruise, ffDescent, fuelType;
    QString fuelCapacity1, fuelCapacity2, fuelCapacity3, fuelCapacity4, totalUnused, unitFuel;
    QString baseMoment;
    QString seats1, seats2, seats3, seats4, seats5;
    QString baggage1, baggage2, baggage3, baggage4;
    QString fuelMoment1, fuelMoment2, fuelMoment3, fuelMoment4, unitMoments;
    QString cgXorigo, cgYorigo, cgXaxis, cgYaxis;

    // The numeric CG envelope, stored with the row (none: the aircraft has none).
    QList<EnvelopePoint> envelope;

    bool operator==(const AircraftFields&) const = default;
};

// Each acdata column with the field it is written from, in the order the save writes them.
struct AircraftColumn {
    const char* column;
    QString AircraftFields::*field;
};
const std::vector<AircraftColumn>& aircraftColumns();

enum class AircraftSaveMode { Add, Modify };

// What the edit window shows for a new aircraft.
AircraftFields newAircraftFields();

// The stored aircraft as the edit window shows it, numbers in the user's number format. Throws
// Error(NoCurrentRecord) when there is no such row.
AircraftFields readAircraft(NavDatabase& db, const QString& registration);

// The aircraft list in registration order (as the main window opens it) or in the table's stored
// order (as it is re-listed after New, Copy and Delete): registration, a blank, type.
QStringList aircraftListLines(NavDatabase& db, bool sorted);
// The registration a list line stands for: its text before the first blank.
QString registrationOfLine(const QString& line);

// Stores the typed aircraft: a new row (Add) or the row of the typed registration (Modify) with
// its numeric envelope, then the envelope picture (a BMP file's bytes) to <registration>.BMP in
// the working folder. Refuses a duplicate on Add, an envelope that envelopeProblem() refuses, a
// registration that cannot be a file name there, and values the columns cannot hold, each with
// its message. Row, envelope and picture are stored together or not at all, a kill at any moment
// included (the picture is staged: see StagedFile). The flight plan fields, when given, replace
// the aircraft's acflightplan row in the same transaction. Returns whether it stored.
bool SaveAircraft(NavDatabase& db, Prompter& prompter, const QString& workDir,
                  AircraftSaveMode mode, const AircraftFields& fields,
                  const std::optional<QByteArray>& picture,
                  const std::optional<AircraftFlightPlan>& flightPlan = std::nullopt);

// The list's Copy: asks for the new registration and copies the selected aircraft's row and
// picture to it. Returns whether a copy was made (the list is then re-listed).
bool copyAircraft(NavDatabase& db, Prompter& prompter, const QString& workDir,
                  const QString& selected);

// The list's Delete: asks, then removes the row and its picture file. Returns whether it deleted.
bool deleteAircraft(NavDatabase& db, Prompter& prompter, const QString& workDir,
                    const QString& registration);

} // namespace corvane
