// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace corvane {

struct AppContext;

// The new-waypoint command, for any window that lets the pilot create a missing point: shows
// the edit window for a new waypoint modally (type from the open list window's filter, "Rep"
// when none is open; FIR and taxi-out time from the preferences) and returns when it closes,
// whether a waypoint was saved or not. An open list window is re-listed. Failures are reported
// to the pilot here; the caller sees a new waypoint only by reading wpdata again.
void runNewWaypointCommand(AppContext& ctx, QWidget* parent);

} // namespace corvane
