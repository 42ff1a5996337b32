// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

class NavDatabase;
class Prompter;
struct Preferences;

// A waypoint is identified by its FIR and ICAO identifier: the same identifier may exist once in
// each FIR.
struct WaypointKey {
    QString fir;
    QString ident;

    bool operator==(const WaypointKey&) const = default;
};

// Which waypoints the list shows; a new waypoint proposes its type from it.
enum class WaypointFilter { All, AD, Nav, Rep };

// The texts of the waypoint edit window's fields, as the pilot typed them. The coordinate texts
// are the masked fields' texts, prompt characters included.
struct WaypointFields {
    QString name;
    QString fir;
    QString ident;
    QString type;
    QString latitude;
    QString longitude;
    QString elevation;
    QString variation;
    QString navAidIdent;
    QString freq;
    QString tranAlt;
    QString msa;
    QString taxiOut;
    QString other; // line breaks as "\n"
};

enum class WaypointSaveMode { Add, Modify };

// What the edit window shows for a new waypoint: "N/A" texts, zero position and variation, the
// FIR and taxi-out time from the preferences, and the type the list's filter suggests.
WaypointFields newWaypointFields(const Preferences& preferences, WaypointFilter filter);

// The stored waypoint as the edit window shows it. Throws Error(NoCurrentRecord) when there is
// no such row.
WaypointFields readWaypoint(NavDatabase& db, const WaypointKey& key);

// Stores the typed waypoint: a new row (Add) or the row with the typed FIR and identifier
// (Modify). Refuses a duplicate on Add, invalid coordinate texts and values the columns cannot
// hold, each with its message; a refused save writes nothing. Returns whether it stored.
bool SaveWaypoint(NavDatabase& db, Prompter& prompter, WaypointSaveMode mode,
                  const WaypointFields& fields);

} // namespace corvane
