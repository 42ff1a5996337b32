// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"

namespace corvane {

struct Preferences;

// The route header of a new route: the editor row with its defaults, every column of route_info
// in order. Aircraft, cruise level and power, and the alternate's level come from the
// preferences (as texts; the database converts them).
Record newEditorRow(const Preferences& preferences);

// The stored part of starting a new route: the legs emptied to one row with Line 10, and a fresh
// editor row with the defaults. Done in one transaction.
void resetEditorRoute(NavDatabase& db, const Preferences& preferences);

} // namespace corvane
