// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"
#include "route/routeresults.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace corvane {

// One leg of the edited route as the flight log reads it, with its checkpoint's waypoint row.
struct LogLeg {
    qint16 ete = 0;
    QString fir;
    QString checkPoint;
    QString awy;
    qint16 mt = 0;
    qint16 dist = 0;
    Row waypoint{nullptr, {}};
};

// Everything the print command reads, gathered once at its start: the legs in the route
// editor's order, the editor row, the two aerodromes, the aircraft and the route results.
struct PrintSources {
    std::vector<LogLeg> legs;
    Row info{nullptr, {}};
    Row departure{nullptr, {}};
    Row destination{nullptr, {}};
    Row aircraft{nullptr, {}};
    RouteResults results;
};

// Reads the sources. A checkpoint, aerodrome or aircraft that is not found, an editor row
// without legs, or a value that is not a number throws.
PrintSources loadPrintSources(NavDatabase& db, const RouteResults& results);

// Field values as numbers: a null or a text that does not read as a number throws
// Error(TypeConversion); int16Of also throws Error(Overflow) outside the 16-bit range.
double numberOf(const Row& row, const QString& column);
qint16 int16Of(const Row& row, const QString& column);
float floatOf(const Row& row, const QString& column);
// A route result's text as a number, under the box's name for the message.
double resultNumber(const QString& text, const QString& name);

// The sum of two 16-bit values, which must stay 16-bit.
qint16 add16(int a, int b);

} // namespace corvane
