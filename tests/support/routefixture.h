// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace corvane::test {

// A small route whose figures are easy to work out by hand. Every point lies on the meridian
// E000 00 with variation 0, elevation 0 and transition altitude 0, so a leg's distance is its
// minutes of latitude and its track 360:
//
//   DEP N00 00 -60- A N01 00 -60- B N02 00 -8- C N02 08 -10- D N02 18 -20- DEST N02 38
//   DEST -42- ALT N03 20 -30- ALT2 N03 50;  E N01 00 E000 01.05 lies 1 degree east of north
//   from DEP.
//
// All in FIR "TEST". Legs 10 A, 20 B, 30 C, 40 D, calm, with stale computed values
// (MT 111, MH 112, dist 7, GS 99, ETE 9) so that an untouched row shows. Aircraft "TEST1":
// climb 500 ft/min at 60 kt, cruise 120 kt / 24 per hour at high power and 100 kt / 20 at low
// power, descent 500 ft/min at 100 kt, climb flow 30, descent flow 12. Editor row: DEP to DEST,
// QNH 1013, level 50 at "High Power", SID length 0 with the direct distance added, STAR length 0
// with the direct distance added, alternate ALT at level 30 with 10 NM extra, no second alternate.
void createSampleRoute(NavDatabase& db);

// Stale values every leg of the sample route starts with.
inline const QList<int> StaleLeg{111, 112, 7, 99, 9};

// One column of the editor row, or of the leg with the given Line (column names are the test's
// own constants, never data).
void setEditorValue(NavDatabase& db, const QString& column, const QVariant& value);
void setLegValue(NavDatabase& db, int line, const QString& column, const QVariant& value);

// Each leg's MT, MH, dist, GS and ETE, in Line order.
QList<QList<int>> computedLegs(NavDatabase& db);

} // namespace corvane::test
