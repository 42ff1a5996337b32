// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/importfile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace corvane {

class NavDatabase;
class Prompter;

// The public OurAirports files: airports.csv (aerodromes) and navaids.csv, read into the
// waypoint table under one FIR. Columns are found by their header names.
enum class OurAirportsKind { Airports, Navaids };

// The countries (iso_country) of the files' rows, sorted. Each file's kind is told by its header.
// Throws Error naming the file and the columns it lacks when it is neither kind, when two files
// are of one kind, and for a file that cannot be read or is not valid CSV.
QStringList ourAirportsCountries(const QStringList& paths);

struct OurAirportsOptions {
    QString country;        // iso_country of the rows to take; empty takes every country
    QString fir;            // the FIR every point is stored under
    bool aerodromes = true; // small, medium and large airports
    bool seaplaneBases = false;
    bool heliports = false;
    bool navaids = true;
    double taxiOut = 0; // for aerodromes, as a new waypoint gets it
    // Feet, for every aerodrome written: the files hold none, and a route cannot be printed from
    // an aerodrome without one.
    int transitionAltitude = 5000;
    // The day the magnetic model's variation is taken for; today when not given.
    QDate date;
    // As the exchange import: records are committed together at most this long after the first.
    qint64 batchMs = 1000;
};

struct OurAirportsSummary {
    int added = 0;
    int replaced = 0;
    int kept = 0;
    std::map<QString, int> skipped; // why -> how many
    // Of the points written:
    int namesShortened = 0;
    int withoutElevation = 0;
    int controlsRemoved = 0;     // names that held control characters, stored without them
    int transitionAltitudes = 0; // aerodromes given the pilot's transition altitude
    int transitionAltitude = 0;
    // Where the variation came from: the navaids file, or the magnetic model (every aerodrome,
    // and a navaid the file gives none for); a point at a geographic pole has none and gets 0.
    int variationFromFile = 0;
    int modelAerodromes = 0;
    int modelNavaids = 0;
    int variationAtPole = 0;
    QString model; // the magnetic model's name and the date it was taken for
    QDate modelDate;

    int skippedTotal() const;
};

// The transition altitude typed for imported aerodromes, when it is whole feet within the range
// that transitionAltitudeRange() names.
std::optional<int> transitionAltitudeFeet(const QString& typed);
QString transitionAltitudeRange(); // "a whole number of feet from 1000 to 18000"

// The closing message: the four counts, each reason for skipping, and what the pilot must check.
QString ourAirportsSummaryText(const OurAirportsSummary& summary);

// Reads the files (one or both, any order) and writes the chosen points: new ones are added, a
// point whose FIR and identifier are stored already gets the pilot's keep or replace answer as
// in the exchange import. Every point is written whole or not at all. A refusal (files, FIR,
// country) is shown through the prompter and gives nothing, as does a run stopped because the
// program ends; the summary is the caller's to show.
std::optional<OurAirportsSummary> importOurAirports(NavDatabase& db, Prompter& prompter,
                                                    ImportHooks& hooks, const QStringList& paths,
                                                    const OurAirportsOptions& options);

} // namespace corvane
