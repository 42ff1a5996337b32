// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An OurAirports file opened for reading: which of the two it is, told by its header, and where
// the columns the import reads lie.

#include "base/error.h"
#include "exchange/csvreader.h"
#include "exchange/ourairports.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <memory>
#include <vector>

namespace corvane::ourairports {

// The columns read from the rows, looked up once per file.
enum Column {
    Ident,
    Type,
    Name,
    Latitude,
    Longitude,
    Elevation,
    Country,
    GpsCode,
    Frequency,
    Variation,
    ColumnCount
};
const char* const ColumnNames[ColumnCount] = {
    "ident",        "type",        "name",     "latitude_deg",  "longitude_deg",
    "elevation_ft", "iso_country", "gps_code", "frequency_khz", "magnetic_variation_deg"};

// One open file with its header read.
class SourceFile {
public:
    // Throws Error naming the file when it cannot be read or is neither kind.
    explicit SourceFile(const QString& path);

    QString fileName() const { return QFileInfo(m_file.fileName()).fileName(); }
    OurAirportsKind kind() const { return m_kind; }
    qint64 size() const { return m_file.size(); }
    qint64 position() const { return m_reader->position(); }
    int width() const { return static_cast<int>(m_width); }
    int column(const char* name) const { return m_header.column(QString::fromLatin1(name)); }
    int column(Column c) const { return m_columns[c]; }

    template <typename Fields> bool next(Fields& fields)
    {
        try {
            return m_reader->next(fields);
        } catch (const Error& e) {
            throw Error(e.number(), fileName() + QStringLiteral(": ") + e.description());
        }
    }

private:
    QFile m_file;
    std::unique_ptr<CsvReader> m_reader;
    CsvHeader m_header;
    qsizetype m_width = 0;
    int m_columns[ColumnCount] = {};
    OurAirportsKind m_kind = OurAirportsKind::Airports;
};

// The files given, each of its own kind, navaids first: of an aerodrome and a navaid with one
// identifier, the navaid is kept. Throws as ourAirportsCountries() says.
std::vector<std::unique_ptr<SourceFile>> openFiles(const QStringList& paths);

} // namespace corvane::ourairports
