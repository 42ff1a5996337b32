// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

class NavDatabase;
class Prompter;

// The entry that stands for "no second alternate", first in that dialog's list.
inline const QString NoneEntry = QStringLiteral("None");

// Aerodrome entries of the pick lists: FIR, one blank, identifier, nothing padded or trimmed;
// by FIR, then identifier. With `withNone` the list starts with "None".
QStringList FillAerodromeList(NavDatabase& db, bool withNone);

// The entry of a FIR and an aerodrome identifier.
QString aerodromeEntry(const QString& fir, const QString& name);

struct AerodromeEntryParts {
    QString fir;
    QString name;

    bool operator==(const AerodromeEntryParts&) const = default;
};

// An entry split back: the FIR is everything before the first blank, the name what follows it,
// cut to its first 10 characters (the header keeps at most 10).
AerodromeEntryParts SplitAerodromeEntry(const QString& entry);

enum class RouteEnd { Departure, Destination };
enum class Alternate { First, Second };

// What the departure and arrival dialogs show and the pilot gives back: the selected entry
// (empty when none is selected) and the QNH text.
struct RouteEndFields {
    QString entry;
    QString qnh;
};

// What the alternate dialogs show and give back: the entry and the four texts.
struct AlternateFields {
    QString entry;
    QString fl;
    QString dist;
    QString wd;
    QString ws;
};

// The editor row's aerodrome as an entry, with its QNH as text ("1013" when none is stored).
RouteEndFields readRouteEnd(NavDatabase& db, RouteEnd end);
// The editor row's alternate as an entry ("None" for no second alternate) and its four numbers.
AlternateFields readAlternate(NavDatabase& db, Alternate which);

// OK of the departure or arrival dialog: stores FIR, name and QNH in the editor row with one
// statement. Refuses, with a message and nothing written, when no aerodrome is selected or the
// QNH is not a whole number the column can hold. Returns whether it stored.
bool saveRouteEnd(NavDatabase& db, Prompter& prompter, RouteEnd end, const RouteEndFields& typed);

// OK of an alternate dialog, likewise; the entry "None" of the second alternate stores "None",
// "None" and four zeros whatever the boxes hold.
bool saveAlternate(NavDatabase& db, Prompter& prompter, Alternate which,
                   const AlternateFields& typed);

} // namespace corvane
