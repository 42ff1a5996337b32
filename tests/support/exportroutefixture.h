// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/navdatabase.h"

#include <QList>
#include <QString>

namespace corvane::test {

// A route over the Channel with one point of every kind, all in FIR "EGTT", positions worked out
// by hand into decimal degrees (minutes / 60, West negative):
//
//   EGLL  AD   N51 28.65 W000 27.68   51.47750  -0.46133   the departure; W000 keeps its sign
//   MID   Nav  N51 03.23 W000 37.50   51.05383  -0.62500   114.00 MHz: a VOR
//   ORTAC Rep  N50 00.00 W002 00.00   50.00000  -2.00000   a reporting point
//   LAY   Nav  N49 25.20 W002 36.00   49.42000  -2.60000   335 kHz: an NDB
//   EGJJ  AD   N49 12.48 W002 11.73   49.20800  -2.19550   the destination
//
// Legs 10 MID, 20 ORTAC, 30 LAY; the route is EGLL_EGJJ.
struct FixturePoint {
    QString identifier;
    QString garminType;
    QString country;
    double latitude;
    double longitude;
    QString name;
};
const QList<FixturePoint>& channelRoutePoints();
void createChannelRoute(NavDatabase& db);

// One waypoint of the given kind, position packed as stored.
void insertWaypoint(NavDatabase& db, const QString& fir, const QString& ident, const QString& type,
                    double latitude, double longitude, const QString& freq = QStringLiteral("N/A"));
// The legs of the edited route replaced by these checkpoints (Line 10, 20, ...), all of `fir`.
void setCheckpoints(NavDatabase& db, const QStringList& checkpoints,
                    const QString& fir = QStringLiteral("EGTT"));

} // namespace corvane::test
