// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace corvane {

// The legs of the edited route (table route_editor) as the route grid reads and writes them.
namespace RouteLegs {

// Column positions, in table order.
constexpr int LineColumn = 0;
constexpr int LastEnteredColumn = 5; // Line, AWY, FIR, CheckPoint, WD, WS are typed
constexpr int ColumnCount = 11;      // MT, MH, dist, GS, ETE follow, computed

// Every leg in Line order, all columns as stored.
RowSet read(NavDatabase& db);

// The Line a new leg proposes: the largest Line + 10, or 10 for a route without legs. The gap of
// ten lets the pilot put a leg between two others by typing a number in between.
int proposedLine(const QList<int>& lines);
// The same for the legs stored now.
int proposedLine(NavDatabase& db);

// Stores one typed value: into the leg whose Line is `line`, or into a new leg when `line` is
// empty (the new leg takes `newLine` unless the value typed is its Line). The value is converted
// as its column declares; a value the column cannot take, a wind direction outside 0-360 or a
// wind speed outside 0-250 kt, a Line another leg already has, or a computed column is refused with
// an Error whose description tells the pilot why, and nothing is written. Returns the Line of the
// leg written.
int store(NavDatabase& db, std::optional<int> line, int column, const QVariant& typed, int newLine);

// Deletes the legs with these Lines, all or none.
void remove(NavDatabase& db, const QList<int>& lines);

} // namespace RouteLegs

// The three route header values the route editor shows beside its grid.
struct EditorHeader {
    QString departure;
    QString destination;
    QString aircraft;
};

// departure_AD, destination_AD and ac of the editor row; nothing when the row cannot be read.
std::optional<EditorHeader> readEditorHeader(NavDatabase& db);

} // namespace corvane
