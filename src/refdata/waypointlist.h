// SPDX-License-Identifier: GPL-3.0-or-later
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

// The waypoint table's rows in list order (FIR, then identifier), as the engine's row numbers:
// all that a list of any size keeps in memory; its lines are read as they are shown.
std::vector<qint64> waypointOrder(NavDatabase& db);

// The rows of `order` that the filter and the find text (as matchesFind) let through, in that
// order; `order` must be the table's order as it stands.
std::vector<qint64> shownWaypoints(NavDatabase& db, const std::vector<qint64>& order,
                                   WaypointFilter filter, const QString& find);

// The entries of the given rows, in that order. A row that is no longer stored gives an entry
// with an empty line and key.
std::vector<WaypointListEntry> waypointEntries(NavDatabase& db, const std::vector<qint64>& rows);

// The table's order, kept while the table is unchanged: a list opened again re-reads nothing.
class WaypointOrderCache {
public:
    const std::vector<qint64>& order(NavDatabase& db);
    // The number of characters of the table's longest line, read with the order.
    int longestLine() const { return m_longestLine; }
    // How many times the order was read from the table (tests).
    int reads() const { return m_reads; }

private:
    quint64 m_changeCount = 0;
    std::vector<qint64> m_order;
    int m_longestLine = 0;
    int m_reads = 0;
};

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
