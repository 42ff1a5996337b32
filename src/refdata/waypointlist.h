#pragma once

#include "refdata/waypointsave.h"

#include <QString>
#include <vector>

namespace corvane {

class NavDatabase;
class Prompter;

// One line of the waypoint list with the key of its row kept beside it, so that a line maps back
// to its row even when the identifier holds a blank.
struct WaypointListEntry {
    QString line;
    WaypointKey key;
    QString name;
};

// "FIR   Ident            Name": columns 6 and 17 characters wide, over the lines below.
QString waypointListHeader();

// FIR, two blanks, the identifier padded to 15 characters (never cut), two blanks, the name.
QString waypointListLine(const QString& fir, const QString& ident, const QString& name);

// The waypoints the filter shows, ordered by FIR and identifier.
std::vector<WaypointListEntry> listWaypoints(NavDatabase& db, WaypointFilter filter);

// Whether the find box's text occurs in the entry's identifier or name, without regard to case.
// An empty text finds every entry.
bool matchesFind(const WaypointListEntry& entry, const QString& text);

// The count label: "12 Items", or " 12 Items" with the leading blank the list shows after a
// filter click or a refresh.
QString waypointCountText(int count, bool leadingBlank);

// Asks whether to delete the waypoint and deletes it on OK. Returns false when the pilot
// cancelled.
bool confirmAndDeleteWaypoint(NavDatabase& db, Prompter& prompter, const WaypointKey& key);

} // namespace corvane
