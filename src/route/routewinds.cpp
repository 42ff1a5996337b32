// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/routewinds.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "nav/navigation.h"
#include "nav/rounding.h"
#include "route/forecastfile.h"
#include "route/forecastrefusal.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace corvane {

using forecast::refuse;

namespace {

// The strongest wind a leg holds, as the route grid accepts it.
constexpr int kMostKnots = 250;

struct RoutePoint {
    QString name;
    GeoPoint at;
};

GeoPoint geoPoint(const QVariant& latitude, const QVariant& longitude)
{
    return {DegMinToDegrees(latitude.toFloat()), DegMinToDegrees(longitude.toFloat())};
}

RoutePoint pointOf(NavDatabase& db, const QVariant& fir, const QVariant& ident, const QString& role)
{
    const RowSet rows =
        db.query(QStringLiteral("SELECT latitude, longitude FROM wpdata WHERE wp_fir=? AND "
                                "icao_name=? LIMIT 1"),
                 {fir, ident});
    if (rows.isEmpty()) {
        refuse(QStringLiteral("The %1 %2 (FIR %3) is not in the waypoint database.")
                   .arg(role, ident.toString(), fir.toString()));
    }
    return {ident.toString(), geoPoint(rows.first().value(0), rows.first().value(1))};
}

void checkInGrid(const ForecastFile& file, const RoutePoint& p, const QString& role)
{
    if (!file.grid().position(p.at)) {
        refuse(QStringLiteral("The %1 %2 (%3, %4) is outside the grid of the forecast file "
                              "(%5).")
                   .arg(role, p.name)
                   .arg(p.at.latitude, 0, 'f', 3)
                   .arg(p.at.longitude, 0, 'f', 3)
                   .arg(file.grid().describe()));
    }
}

QDateTime after(const QDateTime& start, double minutes)
{
    return start.addMSecs(std::llround(minutes * 60000.0));
}

// What the plan reads from the recalculated route.
struct RouteFacts {
    RoutePoint departure;
    RoutePoint destination;
    RoutePoint alternate;
    std::optional<RoutePoint> second;
    QList<std::pair<QVariant, RoutePoint>> checkpoints; // Line and point
    QList<double> ete;
    double taxiOut = 0;
    double totalMinutes = 0;
    int cruiseLevel = 0;
    int alternateLevel = 0;
    int secondLevel = 0;
};

RouteFacts readRoute(NavDatabase& db, const RouteResults& results)
{
    RouteFacts f;
    const RowSet editor = db.query(QStringLiteral(
        "SELECT departure_fir, departure_AD, destination_fir, destination_AD, ALT_fir, ALT_name, "
        "ALT2_fir, ALT2_name, cruise_level, ALT_fl, ALT2_fl FROM route_info "
        "WHERE route_name='editor'"));
    const Row& e = editor.first();
    f.departure = pointOf(db, e.value(0), e.value(1), QStringLiteral("departure aerodrome"));
    f.destination = pointOf(db, e.value(2), e.value(3), QStringLiteral("destination aerodrome"));
    f.alternate = pointOf(db, e.value(4), e.value(5), QStringLiteral("first alternate"));
    if (e.text(QStringLiteral("ALT2_fir")) != u"None") {
        f.second = pointOf(db, e.value(6), e.value(7), QStringLiteral("second alternate"));
    }
    f.cruiseLevel = toInt16(e.value(8).toDouble());
    f.alternateLevel = toInt16(e.value(9).toDouble());
    f.secondLevel = toInt16(e.value(10).toDouble());
    const RowSet taxi = db.query(
        QStringLiteral("SELECT taxi_out FROM wpdata WHERE wp_fir=? AND icao_name=? LIMIT 1"),
        {e.value(0), e.value(1)});
    f.taxiOut = taxi.isEmpty() ? 0.0 : taxi.first().value(0).toDouble();
    for (const Row& r : db.query(QStringLiteral(
             "SELECT r.Line, r.CheckPoint, r.ETE, w.latitude, w.longitude FROM route_editor AS r "
             "JOIN wpdata AS w ON w.wp_fir = r.FIR AND w.icao_name = r.CheckPoint "
             "ORDER BY r.Line"))) {
        f.checkpoints.append({r.value(0), RoutePoint{r.text(QStringLiteral("CheckPoint")),
                                                     geoPoint(r.value(3), r.value(4))}});
        f.ete << r.value(2).toDouble();
    }
    f.totalMinutes = QLocale::c().toDouble(results.txtTotITime) * 60.0;
    return f;
}

// The winds wanted, and the legs the file is asked for, in the same order.
struct Wanted {
    QList<RouteWind> winds;
    std::vector<LegQuery> queries;

    void add(RouteWind::Kind kind, const QVariant& line, const QString& leg, const RoutePoint& from,
             const RoutePoint& to, int level, const QDateTime& moment)
    {
        winds << RouteWind{kind, line, leg, level, {}, moment};
        queries.push_back({from.at, to.at, double(level), moment, leg});
    }
};

void checkRouteInGrid(const ForecastFile& file, const RouteFacts& f)
{
    checkInGrid(file, f.departure, QStringLiteral("departure aerodrome"));
    for (const auto& [line, point] : f.checkpoints) {
        checkInGrid(file, point, QStringLiteral("checkpoint of line %1,").arg(line.toString()));
    }
    checkInGrid(file, f.destination, QStringLiteral("destination aerodrome"));
    checkInGrid(file, f.alternate, QStringLiteral("first alternate"));
    if (f.second) {
        checkInGrid(file, *f.second, QStringLiteral("second alternate"));
    }
}

} // namespace

std::optional<int> RouteWind::oat() const
{
    if (!figures.temperature) {
        return std::nullopt;
    }
    return int(roundHalfEven(*figures.temperature));
}

std::optional<int> RouteWind::isaDeviation() const
{
    if (!figures.temperature) {
        return std::nullopt;
    }
    return int(roundHalfEven(*figures.temperature - isaTemperature(level)));
}

RouteWindPlan planRouteWinds(NavDatabase& db, const Preferences& preferences,
                             const ForecastFile& file, const QDateTime& etd)
{
    // The recalculation writes its rows; this transaction is never kept.
    Transaction scratch(db);
    const Recalculation r = RecalculateRoute(db, preferences, RouteWindowState{});
    if (!r.notStored.isEmpty()) {
        refuse(QStringLiteral("The route could not be recalculated: %1").arg(r.notStored));
    }
    if (!r.printable) {
        refuse(QStringLiteral("The route must be complete before its winds are read from a "
                              "forecast file: %1.")
                   .arg(r.cause));
    }
    const RouteFacts f = readRoute(db, r.state.results);
    checkRouteInGrid(file, f);

    Wanted wanted;
    const QDateTime offBlocks = after(etd, f.taxiOut);
    double elapsed = 0;
    RoutePoint from = f.departure;
    for (qsizetype k = 0; k < f.checkpoints.size(); ++k) {
        const auto& [line, to] = f.checkpoints.at(k);
        wanted.add(RouteWind::Kind::Leg, line,
                   QStringLiteral("%1 %2-%3").arg(line.toString(), from.name, to.name), from, to,
                   f.cruiseLevel, after(offBlocks, elapsed + f.ete.at(k) / 2.0));
        elapsed += f.ete.at(k);
        from = to;
    }
    const QDateTime arrival = after(offBlocks, f.totalMinutes);
    wanted.add(RouteWind::Kind::Alternate, {},
               QStringLiteral("ALT %1-%2").arg(f.destination.name, f.alternate.name), f.destination,
               f.alternate, f.alternateLevel, arrival);
    if (f.second) {
        wanted.add(RouteWind::Kind::SecondAlternate, {},
                   QStringLiteral("ALT2 %1-%2").arg(f.alternate.name, f.second->name), f.alternate,
                   *f.second, f.secondLevel, arrival);
    }

    const std::vector<LegWind> figures = legWinds(file, wanted.queries);
    for (qsizetype k = 0; k < wanted.winds.size(); ++k) {
        RouteWind& w = wanted.winds[k];
        w.figures = figures[size_t(k)];
        if (w.figures.wind.speed > kMostKnots) {
            refuse(QStringLiteral("%1: the wind of %2 kt is stronger than the %3 kt a route holds.")
                       .arg(w.leg)
                       .arg(w.figures.wind.speed)
                       .arg(kMostKnots));
        }
    }
    return {etd, wanted.winds};
}

Recalculation applyRouteWinds(NavDatabase& db, const Preferences& preferences,
                              const RouteWindPlan& plan, const RouteWindowState& previous)
{
    Transaction tx(db);
    for (const RouteWind& w : plan.winds) {
        const QVariantList values{w.figures.wind.direction, w.figures.wind.speed};
        switch (w.kind) {
        case RouteWind::Kind::Leg:
            db.execute(QStringLiteral("UPDATE route_editor SET WD=?, WS=? WHERE Line=?"),
                       values + QVariantList{w.line});
            break;
        case RouteWind::Kind::Alternate:
            db.execute(QStringLiteral("UPDATE route_info SET ALT_wd=?, ALT_ws=? "
                                      "WHERE route_name='editor'"),
                       values);
            break;
        case RouteWind::Kind::SecondAlternate:
            db.execute(QStringLiteral("UPDATE route_info SET ALT2_wd=?, ALT2_ws=? "
                                      "WHERE route_name='editor'"),
                       values);
            break;
        }
    }
    Recalculation r = RecalculateRoute(db, preferences, previous);
    if (!r.notStored.isEmpty()) {
        refuse(QStringLiteral("The route could not be recalculated: %1").arg(r.notStored));
    }
    tx.commit();
    return r;
}

std::optional<QDateTime> parseUtcMinute(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2})Z$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, QTimeZone::utc());
}

QString utcMinuteText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('Z');
}

} // namespace corvane
