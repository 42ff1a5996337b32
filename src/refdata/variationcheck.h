#pragma once

#include "refdata/waypointsave.h"

#include <QDate>
#include <QString>
#include <vector>

namespace corvane {

class NavDatabase;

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

} // namespace corvane
