// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "route/forecastwinds.h"
#include "route/recalculate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace corvane {

class ForecastFile;
class NavDatabase;
struct Preferences;

// One wind the forecast file gives the route: a leg's (its Line) or an alternate's.
struct RouteWind {
    enum class Kind { Leg, Alternate, SecondAlternate };
    Kind kind = Kind::Leg;
    QVariant line; // the leg's Line; null for the alternates
    QString leg;   // "10 EFHK-HEL", "ALT EFTP-EFTU"
    int level = 0; // hundreds of feet
    LegWind figures;
    QDateTime moment; // when the aircraft is at the leg's middle (the alternates: at arrival)

    std::optional<int> oat() const;          // whole degrees Celsius
    std::optional<int> isaDeviation() const; // whole degrees Celsius
};

// What a forecast file would write into the edited route for a departure time.
struct RouteWindPlan {
    QDateTime etd;
    QList<RouteWind> winds;
};

// Works out the winds of every leg of the edited route at its cruise level and of the
// alternates at theirs, from the route as recalculated now: the moment of a leg is ETD + the
// departure aerodrome's taxi-out time + the elapsed time to the leg's middle, the alternates' the
// arrival at the destination. Changes nothing in the database. Throws Error with a sentence
// naming the cause: a route that cannot be recalculated, a route point outside the grid, a level
// or time outside the file's, a field the file lacks, a wind too strong to enter.
RouteWindPlan planRouteWinds(NavDatabase& db, const Preferences& preferences,
                             const ForecastFile& file, const QDateTime& etd);

// Writes the plan's winds into the edited route and recalculates it, as after typing, in one
// transaction: a failure throws and leaves the route as it was.
Recalculation applyRouteWinds(NavDatabase& db, const Preferences& preferences,
                              const RouteWindPlan& plan, const RouteWindowState& previous);

// "2026-12-18T09:30Z" as a UTC time; nothing for any other form.
std::optional<QDateTime> parseUtcMinute(const QString& text);
// A UTC time as "2026-12-18 09:30Z".
QString utcMinuteText(const QDateTime& time);

} // namespace corvane
