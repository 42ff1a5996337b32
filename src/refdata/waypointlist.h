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
};

// "FIR   Ident            Name": columns 6 and 17 characters wide, over the lines below.
QString waypointListHeader();

// FIR, two blanks, the identifier padded to 15 characters (never cut), two blanks, the name.
QString waypointListLine(const QString& fir, const QString& ident, const QString& name);

// The waypoints the filter shows, ordered by FIR and identifier.
std::vector<WaypointListEntry> listWaypoints(NavDatabase& db, WaypointFilter filter);

// The count label: "12 Items", or " 12 Items" with the leading blank the list shows after a
// filter click or a refresh.
QString waypointCountText(int count, bool leadingBlank);

// Asks whether to delete the waypoint and deletes it on OK. Returns false when the pilot
// cancelled.
bool confirmAndDeleteWaypoint(NavDatabase& db, Prompter& prompter, const WaypointKey& key);

} // namespace corvane
