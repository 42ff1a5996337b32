// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftenvelope.h"

#include <QString>

namespace corvane {

class NavDatabase;
struct Preferences;

// The note every sample row carries, so nobody mistakes it for real aeronautical data.
inline const QString SampleDataNote =
    QStringLiteral("SAMPLE DATA for trying Corvane. Not for navigation.");

// The normal-category envelope of the sample aircraft XXABC, in metres and kilograms, in order
// around it: the numbers it is delivered with and the outline its picture shows.
QList<EnvelopePoint> sampleAircraftEnvelope();

// Fills a freshly created database as it is delivered: the full structure at the current
// version, the editor route of a new route (with the given defaults), and a small set of sample
// aerodromes, navaids, reporting points, procedures and the default aircraft XXABC, and one saved
// route, EFHK_EFTP, that uses them.
void seedDeliveredDatabase(NavDatabase& db, const Preferences& defaults);

} // namespace corvane
