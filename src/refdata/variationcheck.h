// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/waypointsave.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvane {

class NavDatabase;
class Prompter;

// A stored variation this far (degrees) or more from the magnetic model's is listed: a whole-
// degree value rounded from the model is never more than half a degree off, so only a stale or
// mistyped value is.
constexpr double variationCheckLimit = 2.0;

// A waypoint whose stored variation differs from the model's by variationCheckLimit or more.
struct VariationMismatch {
    WaypointKey key;
    double stored = 0; // Var as the planner uses it: whole degrees, East positive
    double model = 0;  // the model's declination on the date, degrees East positive
};

struct VariationCheck {
    std::vector<VariationMismatch> mismatches; // by FIR and identifier
    int checked = 0;
    // Waypoints the model can say nothing for (a geographic pole, a position beyond 90 degrees)
    // or with no variation stored.
    int unchecked = 0;
};

// Compares every waypoint's stored variation (or those of one FIR) with the shipped magnetic
// model's on `date`; changes nothing. Throws Error(NoMagneticModelValue) when the date is outside
// the model.
VariationCheck checkWaypointVariations(NavDatabase& db, const QDate& date, const QString& fir = {});

// The difference stored - model, taken the short way round, in [-180, 180).
double variationDifference(double stored, double model);

// The check as the pilot reads it, in the waypoint list and from corvane-plan: a header over
// fixed columns (FIR 6, identifier 17 characters, as the waypoint list), one line per waypoint
// with the stored and the model's value East positive, and a summary naming the model and date.
QString variationCheckHeader();
QString variationCheckLine(const VariationMismatch& mismatch);
QStringList variationCheckSummary(const VariationCheck& check, const QDate& date);

// Degrees East positive with two decimals, as corvane-plan variation prints them; a value that
// rounds to nothing is 0.00, never -0.00.
QString variationDegreesText(double degrees);

// The model's variation at the position typed in the waypoint window on `date`, as its Variation
// field shows it ("E011", whole degrees, halves to even). Nothing when a position text is refused
// (the parsers have shown their messages, latitude first); the model's refusals are thrown.
std::optional<QString> modelVariationText(const QString& latitude, const QString& longitude,
                                          const QDate& date, Prompter& prompter);

} // namespace corvane
