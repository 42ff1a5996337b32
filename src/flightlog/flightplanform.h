// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/flightplanmessage.h"

class QPainter;

namespace corvane {

// The size the form is drawn in, in tenths of a millimetre: the printable area of an A4 page with
// half-inch margins.
constexpr int FlightPlanFormWidth = 1846;
constexpr int FlightPlanFormHeight = 2716;

// Draws the filled ICAO flight plan form (the boxes of items 7 to 19 in the paper form's order,
// the supplementary information below) with the painter's unit a tenth of a millimetre.
void paintFlightPlanForm(QPainter& painter, const FlightPlanItems& items);

// Writes the filled form as a one-page A4 PDF through SafeFile: a failure leaves an earlier file
// whole, and the database is never the target. Throws Error(FileError) naming what failed.
void writeFlightPlanPdf(const QString& path, const FlightPlanItems& items);

} // namespace corvane
