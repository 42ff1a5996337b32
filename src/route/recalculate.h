// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/routeresults.h"

#include <QString>

namespace corvane {

class NavDatabase;
struct Preferences;

// What the route editor window keeps between recalculations and hands back in: the route results
// and the SID dialog's length text (the SID distance travels through it).
struct RouteWindowState {
    RouteResults results;
    QString sidLength;
};

// One recalculation's outcome: the new window state and whether the route can be printed (the
// note `lblPrels` shows exactly when it cannot).
struct Recalculation {
    RouteWindowState state;
    bool printable = false;
    // Why the rows could not be written (a full disk, another program holding the database);
    // empty when they were. The rows then hold an earlier run's figures.
    QString notStored;
    // Why the route cannot be printed, in the pilot's words, naming the leg, checkpoint or field
    // ("the checkpoint XYZ of line 30 (FIR EFES) is not in the waypoint database"); empty when it
    // can.
    QString cause;
};

// The note shown while a route cannot be printed, with its cause after it.
QString unprintableNote(const QString& cause);

// The legs whose checkpoint is not in the waypoint database, as "XYZ of line 30 (FIR EFES)".
QStringList missingCheckpoints(NavDatabase& db);

// Recomputes every leg of the edited route (route_editor and the editor row of route_info), the
// arrival, alternates and descent, and the totals. Never throws and shows no message: each
// stage's failure becomes the state it leads to, and rows that cannot be written leave the
// previous state, not printable, with the reason in `notStored`. Writes the rows in one transaction
// (nested in the caller's when it holds one). Printing is refused whenever figures of an earlier
// run would remain: incomplete preliminaries, a leg that cannot be flown (a wind stronger than the
// airspeed), a checkpoint missing from the waypoints, a failed arrival stage; `cause` says which.
Recalculation RecalculateRoute(NavDatabase& db, const Preferences& preferences,
                               const RouteWindowState& previous);

} // namespace corvane
