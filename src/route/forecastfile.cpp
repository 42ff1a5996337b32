// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/forecastfile.h"

#include "base/error.h"
#include "route/forecastrefusal.h"

#include <QFile>
#include <QTimeZone>

#include <eccodes.h>

#include <cmath>
#include <cstdio>

namespace corvane {

// An ecCodes message handle, freed with the message that holds it.
struct ForecastHandleDeleter {
    void operator()(codes_handle* h) const { codes_handle_delete(h); }
};
using Handle = std::unique_ptr<codes_handle, ForecastHandleDeleter>;

using forecast::refuse;
using forecast::timeText;

namespace {

// Degrees within which a point on a grid's edge counts as on it.
constexpr double kEdge = 1e-6;

std::optional<long> longKey(codes_handle* h, const char* key)
{
    long v = 0;
    if (codes_get_long(h, key, &v) != 0) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> doubleKey(codes_handle* h, const char* key)
{
    double v = 0;
    if (codes_get_double(h, key, &v) != 0) {
        return std::nullopt;
    }
    return v;
}

QString stringKey(codes_handle* h, const char* key)
{
    char text[256] = {};
    size_t length = sizeof text;
    if (codes_get_string(h, key, text, &length) != 0) {
        return {};
    }
    return QString::fromLatin1(text);
}

QString eccodesMessage(int error)
{
    return QString::fromLatin1(codes_get_error_message(error));
}

std::optional<ForecastField> fieldOf(const QString& shortName)
{
    if (shortName == u"u") {
        return ForecastField::U;
    }
    if (shortName == u"v") {
        return ForecastField::V;
    }
    if (shortName == u"t") {
        return ForecastField::Temperature;
    }
    return std::nullopt;
}

// The isobaric level of a message in hPa; nothing for any other kind of level.
std::optional<double> isobaricLevel(codes_handle* h)
{
    const QString type = stringKey(h, "typeOfLevel");
    const std::optional<double> level = doubleKey(h, "level");
    if (!level) {
        return std::nullopt;
    }
    if (type == u"isobaricInhPa") {
        return *level;
    }
    if (type == u"isobaricInPa") {
        return *level / 100.0;
    }
    return std::nullopt;
}

std::optional<QDateTime> validityOf(codes_handle* h)
{
    const std::optional<long> date = longKey(h, "validityDate");
    const std::optional<long> time = longKey(h, "validityTime");
    if (!date || !time) {
        return std::nullopt;
    }
    const QDate d(int(*date / 10000), int(*date / 100 % 100), int(*date % 100));
    const QTime t(int(*time / 100), int(*time % 100));
    if (!d.isValid() || !t.isValid()) {
        return std::nullopt;
    }
    return QDateTime(d, t, QTimeZone::utc());
}

double positiveDegrees(double d)
{
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

std::optional<ForecastGrid> gridOf(codes_handle* h)
{
    const auto ni = longKey(h, "Ni");
    const auto nj = longKey(h, "Nj");
    const auto lat1 = doubleKey(h, "latitudeOfFirstGridPointInDegrees");
    const auto lon1 = doubleKey(h, "longitudeOfFirstGridPointInDegrees");
    const auto lat2 = doubleKey(h, "latitudeOfLastGridPointInDegrees");
    const auto lon2 = doubleKey(h, "longitudeOfLastGridPointInDegrees");
    if (!ni || !nj || !lat1 || !lon1 || !lat2 || !lon2 || *ni < 1 || *nj < 1) {
        return std::nullopt;
    }
    ForecastGrid g;
    g.ni = *ni;
    g.nj = *nj;
    g.iNegative = longKey(h, "iScansNegatively").value_or(0) != 0;
    g.jPositive = *lat1 <= *lat2;
    g.jConsecutive = longKey(h, "jPointsAreConsecutive").value_or(0) != 0;
    g.west = g.iNegative ? *lon2 : *lon1;
    const double span = g.ni > 1 ? positiveDegrees((g.iNegative ? *lon1 : *lon2) - g.west) : 0.0;
    g.dLon = g.ni > 1 ? span / double(g.ni - 1) : 0.0;
    g.wraps = g.ni > 1 && std::abs(double(g.ni) * g.dLon - 360.0) < g.dLon * 0.01;
    g.south = std::min(*lat1, *lat2);
    g.dLat = g.nj > 1 ? std::abs(*lat2 - *lat1) / double(g.nj - 1) : 0.0;
    return g;
}

QString levelText(double level)
{
    return QString::number(level, 'g', 6) + QStringLiteral(" hPa");
}

QString pointText(const GeoPoint& p)
{
    return QStringLiteral("%1%2 %3%4")
        .arg(p.latitude < 0 ? u'S' : u'N')
        .arg(std::abs(p.latitude), 0, 'f', 3)
        .arg(p.longitude < 0 ? u'W' : u'E')
        .arg(std::abs(p.longitude), 0, 'f', 3);
}

// The grid of a wind or temperature message, refused unless it is one this reader handles:
// a regular latitude/longitude grid, winds relative to north and east, rows all scanned alike.
ForecastGrid checkedGrid(codes_handle* h, const QString& what, ForecastField field)
{
    const QString gridType = stringKey(h, "gridType");
    if (gridType != u"regular_ll") {
        refuse(QStringLiteral("%1 is on a %2 grid; only regular latitude/longitude grids "
                              "are read.")
                   .arg(what, gridType.isEmpty() ? QStringLiteral("unknown") : gridType));
    }
    if (field != ForecastField::Temperature && longKey(h, "uvRelativeToGrid").value_or(0) != 0) {
        refuse(QStringLiteral("%1 holds winds relative to the grid (uvRelativeToGrid = 1); "
                              "only winds relative to north and east are read.")
                   .arg(what));
    }
    if (longKey(h, "alternativeRowScanning").value_or(0) != 0) {
        refuse(QStringLiteral("%1 scans alternate rows in opposite directions, which is not "
                              "read.")
                   .arg(what));
    }
    const std::optional<ForecastGrid> grid = gridOf(h);
    if (!grid) {
        refuse(QStringLiteral("%1 does not describe its grid.").arg(what));
    }
    return *grid;
}

} // namespace

QString forecastFieldName(ForecastField field)
{
    switch (field) {
    case ForecastField::U:
        return QStringLiteral("u");
    case ForecastField::V:
        return QStringLiteral("v");
    case ForecastField::Temperature:
        return QStringLiteral("t");
    }
    return {};
}

// --- The grid ---------------------------------------------------------------------------------

std::optional<std::pair<double, double>> ForecastGrid::position(const GeoPoint& p) const
{
    const double north = south + dLat * double(nj - 1);
    if (p.latitude < south - kEdge || p.latitude > north + kEdge) {
        return std::nullopt;
    }
    const double row = dLat > 0 ? std::clamp((p.latitude - south) / dLat, 0.0, double(nj - 1)) : 0;
    double east = positiveDegrees(p.longitude - west);
    if (east > 360.0 - kEdge) {
        east = 0; // just west of the first column, within the edge
    }
    double column = 0;
    if (ni > 1) {
        column = east / dLon;
        const double last = wraps ? double(ni) : double(ni - 1);
        if (column > last + kEdge / dLon) {
            return std::nullopt;
        }
        column = std::min(column, wraps ? std::nextafter(double(ni), 0.0) : double(ni - 1));
    } else if (east > kEdge) {
        return std::nullopt;
    }
    return std::make_pair(column, row);
}

long ForecastGrid::index(long column, long row) const
{
    const long i = iNegative ? ni - 1 - column : column;
    const long j = jPositive ? row : nj - 1 - row;
    return jConsecutive ? i * nj + j : j * ni + i;
}

QString ForecastGrid::describe() const
{
    const double east = west + dLon * double(ni - 1);
    const double north = south + dLat * double(nj - 1);
    return QStringLiteral("latitudes %1 to %2, longitudes %3 to %4")
        .arg(south, 0, 'f', 3)
        .arg(north, 0, 'f', 3)
        .arg(west, 0, 'f', 3)
        .arg(east, 0, 'f', 3);
}

// --- The file ---------------------------------------------------------------------------------

struct ForecastFile::Message {
    long offset = 0;
    Handle handle;
    std::optional<double> missing; // the value standing for "none" when a bitmap is present
};

void ForecastFile::FileCloser::operator()(FILE* f) const
{
    std::fclose(f);
}

ForecastFile::ForecastFile(const QString& path) : m_path(path)
{
    m_file.reset(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!m_file) {
        refuse(QStringLiteral("The forecast file %1 cannot be opened.").arg(path));
    }
    scan();
}

ForecastFile::~ForecastFile() = default;

void ForecastFile::scan()
{
    int count = 0;
    bool haveGrid = false;
    for (;;) {
        const long offset = std::ftell(m_file.get());
        int error = 0;
        Handle h(codes_handle_new_from_file(nullptr, m_file.get(), PRODUCT_GRIB, &error));
        if (!h) {
            if (error != 0 && error != CODES_END_OF_FILE) {
                refuse(count == 0 ? QStringLiteral("%1 is not a GRIB file (%2).")
                                        .arg(m_path, eccodesMessage(error))
                                  : QStringLiteral("%1 is damaged after message %2 (%3).")
                                        .arg(m_path)
                                        .arg(count)
                                        .arg(eccodesMessage(error)));
            }
            break;
        }
        ++count;
        const long edition = longKey(h.get(), "editionNumber").value_or(0);
        if (edition != 2) {
            refuse(QStringLiteral("Message %1 of %2 is GRIB edition %3; only edition 2 is read.")
                       .arg(count)
                       .arg(m_path)
                       .arg(edition));
        }
        const std::optional<ForecastField> field = fieldOf(stringKey(h.get(), "shortName"));
        const std::optional<double> level = isobaricLevel(h.get());
        if (!field || !level) {
            continue; // another parameter or kind of level: not needed
        }
        const QString what = QStringLiteral("Message %1 of %2 (%3 at %4)")
                                 .arg(count)
                                 .arg(m_path, forecastFieldName(*field), levelText(*level));
        const ForecastGrid grid = checkedGrid(h.get(), what, *field);
        if (!haveGrid) {
            m_grid = grid;
            haveGrid = true;
        } else if (!(grid == m_grid)) {
            refuse(QStringLiteral("%1 is on another grid than the file's first wind or "
                                  "temperature (%2, not %3).")
                       .arg(what, grid.describe(), m_grid.describe()));
        }
        const std::optional<QDateTime> time = validityOf(h.get());
        if (!time) {
            refuse(QStringLiteral("%1 has no valid forecast time.").arg(what));
        }
        auto message = std::make_unique<Message>();
        message->offset = offset;
        // The first message of a field, level and time counts; a repeat is not read.
        m_messages.emplace(Key{*field, *level, time->toMSecsSinceEpoch()}, std::move(message));
    }
    if (count == 0) {
        refuse(QStringLiteral("%1 is not a GRIB file.").arg(m_path));
    }
    indexWinds();
}

// The times and levels at which the file holds both wind components; refused when none.
void ForecastFile::indexWinds()
{
    for (const auto& [key, message] : m_messages) {
        if (key.field != ForecastField::U ||
            !m_messages.count(Key{ForecastField::V, key.level, key.time})) {
            continue;
        }
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(key.time, QTimeZone::utc());
        if (!m_times.contains(t)) {
            m_times << t;
        }
        if (!m_levels.contains(key.level)) {
            m_levels << key.level;
        }
    }
    if (m_levels.isEmpty()) {
        refuse(
            QStringLiteral("%1 holds no wind components u and v on isobaric levels.").arg(m_path));
    }
    std::sort(m_times.begin(), m_times.end());
    std::sort(m_levels.begin(), m_levels.end());
}

bool ForecastFile::has(ForecastField field, double level, const QDateTime& time) const
{
    return m_messages.count(Key{field, level, time.toMSecsSinceEpoch()}) > 0;
}

ForecastFile::Message& ForecastFile::loaded(const Key& key) const
{
    const auto it = m_messages.find(key);
    if (it == m_messages.end()) {
        refuse(QStringLiteral("%1 holds no %2 at %3 for %4.")
                   .arg(m_path, forecastFieldName(key.field), levelText(key.level),
                        timeText(QDateTime::fromMSecsSinceEpoch(key.time, QTimeZone::utc()))));
    }
    Message& m = *it->second;
    if (m.handle) {
        return m;
    }
    int error = 0;
    if (std::fseek(m_file.get(), m.offset, SEEK_SET) == 0) {
        m.handle.reset(codes_handle_new_from_file(nullptr, m_file.get(), PRODUCT_GRIB, &error));
    }
    if (!m.handle) {
        refuse(
            QStringLiteral("%1 could not be read again (%2).").arg(m_path, eccodesMessage(error)));
    }
    if (longKey(m.handle.get(), "bitmapPresent").value_or(0) != 0) {
        m.missing = doubleKey(m.handle.get(), "missingValue");
    }
    const long count = longKey(m.handle.get(), "numberOfValues").value_or(0);
    if (count != m_grid.ni * m_grid.nj) {
        refuse(QStringLiteral("%1: a message holds %2 values for a grid of %3.")
                   .arg(m_path)
                   .arg(count)
                   .arg(m_grid.ni * m_grid.nj));
    }
    return m;
}

std::vector<double> ForecastFile::valuesAt(Message& m, const std::vector<int>& indices) const
{
    // The whole field at once: ecCodes decodes a whole field even for single values, so one
    // decoding serves every point asked for.
    size_t size = size_t(m_grid.ni * m_grid.nj);
    std::vector<double> all(size);
    const int error = codes_get_double_array(m.handle.get(), "values", all.data(), &size);
    if (error != 0) {
        refuse(QStringLiteral("The values of %1 cannot be decoded (%2).")
                   .arg(m_path, eccodesMessage(error)));
    }
    std::vector<double> out(indices.size());
    for (size_t k = 0; k < indices.size(); ++k) {
        out[k] = all[size_t(indices[k])];
    }
    return out;
}

std::vector<double> ForecastFile::sample(ForecastField field, double level, const QDateTime& time,
                                         const std::vector<GeoPoint>& points) const
{
    const Key key{field, level, time.toMSecsSinceEpoch()};
    Message& m = loaded(key);
    // The four grid points around each point, and their weights.
    std::vector<int> indices;
    std::vector<double> weights;
    indices.reserve(points.size() * 4);
    weights.reserve(points.size() * 4);
    for (const GeoPoint& p : points) {
        const auto at = m_grid.position(p);
        if (!at) {
            refuse(QStringLiteral("The point %1 is outside the grid of %2 (%3).")
                       .arg(pointText(p), m_path, m_grid.describe()));
        }
        const auto [x, y] = *at;
        const long c0 = long(std::floor(x));
        const long r0 = long(std::floor(y));
        const long c1 = c0 + 1 < m_grid.ni ? c0 + 1 : (m_grid.wraps ? 0 : c0);
        const long r1 = std::min(r0 + 1, m_grid.nj - 1);
        const double fx = x - double(c0);
        const double fy = y - double(r0);
        const std::pair<long, long> corners[] = {{c0, r0}, {c1, r0}, {c0, r1}, {c1, r1}};
        const double w[] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        for (int k = 0; k < 4; ++k) {
            indices.push_back(int(m_grid.index(corners[k].first, corners[k].second)));
            weights.push_back(w[k]);
        }
    }
    const std::vector<double> values = valuesAt(m, indices);
    // Callers ask for each message once (legWinds gathers every leg's points): its bytes are not
    // kept, so a whole-world file never sits in memory.
    const std::optional<double> missing = m.missing;
    m.handle.reset();
    std::vector<double> out(points.size(), 0.0);
    for (size_t k = 0; k < values.size(); ++k) {
        if (weights[k] == 0) {
            continue;
        }
        if (missing && values[k] == *missing) {
            refuse(QStringLiteral("%1 holds no %2 at %3 for %4 near %5.")
                       .arg(m_path, forecastFieldName(field), levelText(level), timeText(time),
                            pointText(points[k / 4])));
        }
        out[k / 4] += weights[k] * values[k];
    }
    return out;
}

} // namespace corvane
