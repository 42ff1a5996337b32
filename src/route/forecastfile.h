// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace corvane {

// A point in decimal degrees, North and East positive; any longitude, it is brought into the grid.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

// A regular latitude/longitude grid as a forecast file lays it out: columns west to east from
// `west`, rows south to north from `south`, and how the file stores them.
struct ForecastGrid {
    long ni = 0; // points along a parallel
    long nj = 0; // points along a meridian
    double west = 0;
    double south = 0;
    double dLon = 0; // degrees between columns (0 with a single column)
    double dLat = 0;
    bool iNegative = false;    // stored east to west
    bool jPositive = false;    // stored south to north
    bool jConsecutive = false; // stored column by column
    bool wraps = false;        // the columns go round the whole parallel

    bool operator==(const ForecastGrid&) const = default;

    // Column and row, fractional, of a point; nothing when the point is outside the grid.
    std::optional<std::pair<double, double>> position(const GeoPoint& p) const;
    // The stored index of the value at a column and row.
    long index(long column, long row) const;
    QString describe() const;
};

// The fields read from forecast files.
enum class ForecastField { U, V, Temperature };

// A GRIB edition 2 forecast file read with ecCodes: wind components and temperature on isobaric
// levels, on one regular latitude/longitude grid, at one or more forecast times. Opening reads
// only the messages' headers; a message's values are read when sampled. Every refusal throws
// Error(FileError) with a sentence naming the cause.
class ForecastFile {
public:
    explicit ForecastFile(const QString& path);
    ~ForecastFile();
    ForecastFile(const ForecastFile&) = delete;
    ForecastFile& operator=(const ForecastFile&) = delete;

    const QString& path() const { return m_path; }
    const ForecastGrid& grid() const { return m_grid; }
    // The forecast times (UTC) and isobaric levels (hPa) with both wind components, ascending.
    const QList<QDateTime>& times() const { return m_times; }
    const QList<double>& levels() const { return m_levels; }
    bool has(ForecastField field, double level, const QDateTime& time) const;

    // Values of a field at points, bilinear between the four grid points around each. Throws
    // when the field is not in the file, a point is outside the grid, or a grid point around one
    // holds no value.
    std::vector<double> sample(ForecastField field, double level, const QDateTime& time,
                               const std::vector<GeoPoint>& points) const;

private:
    struct Message;
    struct Key {
        ForecastField field;
        double level;
        qint64 time; // ms since the epoch, UTC

        bool operator<(const Key& o) const
        {
            return std::tie(field, level, time) < std::tie(o.field, o.level, o.time);
        }
    };
    void scan();
    void indexWinds();
    Message& loaded(const Key& key) const;
    std::vector<double> valuesAt(Message& m, const std::vector<int>& indices) const;

    QString m_path;
    struct FileCloser {
        void operator()(FILE* f) const;
    };
    std::unique_ptr<FILE, FileCloser> m_file;
    ForecastGrid m_grid;
    QList<QDateTime> m_times;
    QList<double> m_levels;
    mutable std::map<Key, std::unique_ptr<Message>> m_messages;
};

QString forecastFieldName(ForecastField field);

} // namespace corvane
