// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/forecastwinds.h"

#include "base/error.h"
#include "nav/rounding.h"
#include "route/forecastrefusal.h"

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace corvane {

using forecast::refuse;
using forecast::timeText;

namespace {

// Turns route legs into winds and temperatures by gathering all sample requests first and reading
// the forecast afterwards. legWinds finds the pressure, the surrounding levels and times and the
// sample points of each leg, then puts each point under the message that supplies it. A second
// pass samples the messages and adds the weighted values to the legs' sums, and a last one rounds
// the components to whole winds. The weights of one leg add up to 1, so its sums are already
// means.
constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;

QString hpa(double p)
{
    return QString::number(p, 'f', 1) + QStringLiteral(" hPa");
}

// A level between two of the file's, with the weight of the lower-pressure one in ln p.
struct LevelBracket {
    double high = 0; // the higher pressure (the lower level)
    double low = 0;
    double weightLow = 0;
};

// Refuses a pressure beyond either end, so nothing is extrapolated. The search relies on ascending
// levels, and the list must hold at least one.
LevelBracket levelBracket(const ForecastFile& file, double level, double p)
{
    const QList<double>& levels = file.levels(); // ascending pressure
    const QString name = QStringLiteral("Level %1 (%2)").arg(level).arg(hpa(p));
    if (p > levels.last()) {
        refuse(QStringLiteral("%1 is below the lowest level of the forecast file (%2).")
                   .arg(name, hpa(levels.last())));
    }
    if (p < levels.first()) {
        refuse(QStringLiteral("%1 is above the highest level of the forecast file (%2).")
                   .arg(name, hpa(levels.first())));
    }
    for (qsizetype k = 0; k < levels.size(); ++k) {
        // An exact match gives both ends the same level with no weight on the second, so a single
        // level serves and no logarithm is divided by zero.
        if (levels[k] == p) {
            return {p, p, 0};
        }
        if (k + 1 < levels.size() && levels[k] < p && p < levels[k + 1]) {
            const double lo = levels[k];
            const double hi = levels[k + 1];
            // For 600 hPa between 500 and 700 the weight of the 500 level is (ln 700 - ln 600) /
            // (ln 700 - ln 500), about 0.458, and the 700 level keeps 0.542.
            return {hi, lo, (std::log(hi) - std::log(p)) / (std::log(hi) - std::log(lo))};
        }
    }
    return {levels.last(), levels.last(), 0};
}

TimeBracket timeBracket(const ForecastFile& file, const QDateTime& moment)
{
    const QList<QDateTime>& times = file.times();
    if (moment < times.first() || moment > times.last()) {
        refuse(QStringLiteral("The time %1 is outside the forecast times of the file (%2 to %3).")
                   .arg(timeText(moment), timeText(times.first()), timeText(times.last())));
    }
    for (qsizetype k = 0; k < times.size(); ++k) {
        if (times[k] == moment) {
            return {moment, moment, 0};
        }
        if (k + 1 < times.size() && times[k] < moment && moment < times[k + 1]) {
            const double span = double(times[k].msecsTo(times[k + 1]));
            // The share of the span already passed: 08:00 between 06:00 and 12:00 gives 2/6, so
            // the later time weighs 0.333.
            return {times[k], times[k + 1], double(times[k].msecsTo(moment)) / span};
        }
    }
    return {times.last(), times.last(), 0};
}

// The samples one message gives: points of several legs, each with the weight its value carries
// in its leg's mean.
struct MessageSamples {
    std::vector<GeoPoint> points;
    std::vector<std::pair<size_t, double>> legAndWeight;
};

struct MessageKey {
    ForecastField field;
    double level;
    QDateTime time;

    bool operator<(const MessageKey& o) const
    {
        return std::tie(field, level, time) < std::tie(o.field, o.level, o.time);
    }
};

// The level and time pairs a leg needs with their weights (zero weights left out).
std::vector<std::tuple<double, QDateTime, double>> combinations(const LevelBracket& levels,
                                                                const TimeBracket& times)
{
    std::vector<std::tuple<double, QDateTime, double>> out;
    const std::pair<double, double> ls[] = {{levels.high, 1 - levels.weightLow},
                                            {levels.low, levels.weightLow}};
    const std::pair<QDateTime, double> ts[] = {{times.before, 1 - times.weight},
                                               {times.after, times.weight}};
    for (const auto& [level, lw] : ls) {
        for (const auto& [time, tw] : ts) {
            // Between two levels and two times this keeps four pairs, on an exact level or time
            // two, on both exact just one. The products still add up to 1, and no message is asked
            // for that would count for nothing.
            if (lw != 0 && tw != 0) {
                out.emplace_back(level, time, lw * tw);
            }
        }
    }
    return out;
}

} // namespace

double isaPressure(double level)
{
    // Level 100 is 10,000 ft, which gives about 696.8 hPa.
    const double feet = level * 100.0;
    return 1013.25 * std::pow(1.0 - 6.8755856e-6 * feet, 5.2558797);
}

double isaTemperature(double level)
{
    // 288.15 K falling with the same lapse rate as the pressure above, to the tropopause.
    const double feet = std::min(level * 100.0, 36089.24);
    // The height is capped, so every level from the tropopause up gives the same -56.5 degrees.
    return 288.15 * (1.0 - 6.8755856e-6 * feet) - 273.15;
}

WholeWind wholeWind(double direction, double knots)
{
    // The speed is rounded before the direction is looked at: a wind that rounds to 0 knots is a
    // calm and loses its direction.
    const int speed = int(roundHalfEven(knots));
    if (speed == 0) {
        return {0, 0};
    }
    int wd = int(roundHalfEven(direction)) % 360;
    // Rounding can reach 360, which the remainder turns into 0: both 359.6 and 0.3 end as 360. A
    // negative direction is brought round too, -10 to 350.
    if (wd <= 0) {
        wd += 360;
    }
    return {wd, speed};
}

WholeWind windOfComponents(double u, double v)
{
    // The direction the air comes from: opposite the vector it moves along.
    double from = std::atan2(-u, -v) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees. Air moving east at 10 m/s (u = 10, v = 0) gives -90, hence
    // 270, and 19.4 knots: 270/19.
    if (from < 0) {
        from += 360.0;
    }
    return wholeWind(from, std::hypot(u, v) * kKnotsPerMetrePerSecond);
}

std::vector<GeoPoint> legSamplePoints(const GeoPoint& from, const GeoPoint& to)
{
    const double dLat = to.latitude - from.latitude;
    // From 170 to -170 the difference is -340, which becomes 20, so the leg crosses 180 eastwards.
    // Its points may then pass 180, which the grid accepts.
    double dLon = std::fmod(to.longitude - from.longitude, 360.0);
    if (dLon > 180.0) {
        dLon -= 360.0;
    } else if (dLon < -180.0) {
        dLon += 360.0;
    }
    const double midLatitude = (from.latitude + to.latitude) / 2.0 * std::numbers::pi / 180.0;
    const double distance = 60.0 * std::hypot(dLat, dLon * std::cos(midLatitude));
    // A leg of 25 NM gets 3 points, at 1/6, 1/2 and 5/6 of the way. A leg of no length still gets
    // one, so the share taken from the count never divides by zero.
    const int n = std::max(1, int(std::ceil(distance / 10.0)));
    std::vector<GeoPoint> points;
    points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double f = (k + 0.5) / n;
        points.push_back({from.latitude + f * dLat, from.longitude + f * dLon});
    }
    return points;
}

std::vector<LegWind> legWinds(const ForecastFile& file, const std::vector<LegQuery>& legs)
{
    std::vector<LegWind> winds(legs.size());
    std::map<MessageKey, MessageSamples> requests;
    std::vector<bool> temperature(legs.size(), true);
    for (size_t i = 0; i < legs.size(); ++i) {
        const LegQuery& q = legs[i];
        LegWind& w = winds[i];
        std::vector<std::tuple<double, QDateTime, double>> needed;
        try {
            w.pressure = isaPressure(q.level);
            const LevelBracket levels = levelBracket(file, q.level, w.pressure);
            w.time = timeBracket(file, q.moment);
            needed = combinations(levels, w.time);
        } catch (const Error& e) {
            // Rethrown with the same number, so callers can still tell the kind of error; only the
            // text gains the label.
            throw Error(e.number(), q.label.isEmpty()
                                        ? e.description()
                                        : q.label + QStringLiteral(": ") + e.description());
        }
        const std::vector<GeoPoint> points = legSamplePoints(q.from, q.to);
        const double share = 1.0 / double(points.size());
        for (const auto& [level, time, weight] : needed) {
            // One missing temperature message drops the temperature of the whole leg, as a partial
            // sum would be too low. Wind components have no such test: a missing one makes sample
            // throw.
            temperature[i] = temperature[i] && file.has(ForecastField::Temperature, level, time);
        }
        for (ForecastField field :
             {ForecastField::U, ForecastField::V, ForecastField::Temperature}) {
            if (field == ForecastField::Temperature && !temperature[i]) {
                continue;
            }
            for (const auto& [level, time, weight] : needed) {
                MessageSamples& m = requests[MessageKey{field, level, time}];
                for (const GeoPoint& p : points) {
                    m.points.push_back(p);
                    // Stays in step with points, entry for entry, because the values come back in
                    // the order of the points.
                    m.legAndWeight.emplace_back(i, weight * share);
                }
            }
        }
    }
    // Each message is read once, for every leg that needs it.
    std::vector<double> t(legs.size(), 0.0);
    for (const auto& [key, m] : requests) {
        const std::vector<double> values = file.sample(key.field, key.level, key.time, m.points);
        for (size_t k = 0; k < values.size(); ++k) {
            const auto [leg, weight] = m.legAndWeight[k];
            double& sum = key.field == ForecastField::U   ? winds[leg].u
                          : key.field == ForecastField::V ? winds[leg].v
                                                          : t[leg];
            sum += weight * values[k];
        }
    }
    for (size_t i = 0; i < legs.size(); ++i) {
        // The direction is taken from the averaged components, not averaged itself: equal winds
        // from 350 and 010 give 360, where the mean of the angles would be 180.
        winds[i].wind = windOfComponents(winds[i].u, winds[i].v);
        if (temperature[i]) {
            winds[i].temperature = t[i] - 273.15;
        }
    }
    return winds;
}

LegWind legWind(const ForecastFile& file, const GeoPoint& from, const GeoPoint& to, double level,
                const QDateTime& moment)
{
    return legWinds(file, {LegQuery{from, to, level, moment, {}}}).front();
}

} // namespace corvane
