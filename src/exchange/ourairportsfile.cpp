// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ourairportsfile.h"

#include "base/error.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace corvane {

namespace ourairports {

namespace {

// Columns only one of the two files has, to tell them apart.
const QStringList AirportMarks{QStringLiteral("gps_code"),     QStringLiteral("iata_code"),
                               QStringLiteral("continent"),    QStringLiteral("iso_region"),
                               QStringLiteral("municipality"), QStringLiteral("local_code")};
// These include columns that requiredColumns() does not ask for, so a navaids file lacking a
// required one can still be recognised and the error can name what is missing.
const QStringList NavaidMarks{
    QStringLiteral("frequency_khz"), QStringLiteral("magnetic_variation_deg"),
    QStringLiteral("dme_channel"),   QStringLiteral("dme_frequency_khz"),
    QStringLiteral("usagetype"),     QStringLiteral("associated_airport")};

QStringList requiredColumns(OurAirportsKind kind)
{
    QStringList common{QStringLiteral("ident"),         QStringLiteral("type"),
                       QStringLiteral("name"),          QStringLiteral("latitude_deg"),
                       QStringLiteral("longitude_deg"), QStringLiteral("elevation_ft"),
                       QStringLiteral("iso_country")};
    if (kind == OurAirportsKind::Airports) {
        return common << QStringLiteral("gps_code");
    }
    return common << QStringLiteral("frequency_khz") << QStringLiteral("magnetic_variation_deg");
}

QString kindName(OurAirportsKind kind)
{
    return kind == OurAirportsKind::Airports ? QStringLiteral("airports")
                                             : QStringLiteral("navaids");
}

} // namespace

// The checks build on each other: the kind decides which columns are required, so it must be
// settled before the missing ones are looked for. Once constructed, the object has a kind, the
// columns that kind requires and no repeated name among those it reads.
SourceFile::SourceFile(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("The file %1 cannot be read: %2")
                        .arg(QFileInfo(path).absoluteFilePath(), m_file.errorString()));
    }
    m_reader = std::make_unique<CsvReader>(m_file);
    QStringList names;
    try {
        // This takes the header row, so the first call to next() from outside gives the first row
        // after it.
        m_reader->next(names);
    } catch (const Error& e) {
        // The error number is kept and only the text gains the file name, since with two files
        // open the reader's message alone would not tell which one failed.
        throw Error(e.number(), fileName() + QStringLiteral(": ") + e.description());
    }
    m_header = CsvHeader(names);
    m_width = names.size();
    // The values of Column index ColumnNames, so both must stay in the same order: Frequency is 8
    // and has to meet "frequency_khz". Columns the file's kind does not need are looked up too.
    for (int i = 0; i < ColumnCount; ++i) {
        m_columns[i] = m_header.column(QString::fromLatin1(ColumnNames[i]));
    }
    const auto marks = [&names](const QStringList& wanted) {
        int n = 0;
        for (const QString& w : wanted) {
            n += names.contains(w, Qt::CaseInsensitive) ? 1 : 0;
        }
        return n;
    };
    // A tie goes to airports, even at none against none. A file of neither kind is therefore
    // tested as an airports file and refused below if it lacks those columns. A header with
    // "frequency_khz" and "dme_channel" but no airport mark counts 2 to 0 and is taken as navaids.
    m_kind = marks(NavaidMarks) > marks(AirportMarks) ? OurAirportsKind::Navaids
                                                      : OurAirportsKind::Airports;
    const QStringList missing = m_header.missing(requiredColumns(m_kind));
    if (!missing.isEmpty()) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("The file %1 cannot be read as the OurAirports %2 file: "
                                   "it has no column %3.")
                        .arg(fileName(), kindName(m_kind), missing.join(QStringLiteral(", "))));
    }
    // All the names in ColumnNames are checked, required or not, because a repeated one would
    // leave it unclear which column to read. Repeats among other columns do not matter here.
    QStringList read;
    for (const char* name : ColumnNames) {
        read << QString::fromLatin1(name);
    }
    const QStringList repeated = m_header.repeated(read);
    if (!repeated.isEmpty()) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("The file %1 cannot be read as the OurAirports %2 file: "
                                   "its header names the column %3 more than once.")
                        .arg(fileName(), kindName(m_kind), repeated.join(QStringLiteral(", "))));
    }
}

std::vector<std::unique_ptr<SourceFile>> openFiles(const QStringList& paths)
{
    std::vector<std::unique_ptr<SourceFile>> files;
    // One flag for each kind, airports first. As a second file of a kind throws, at most two files
    // get through; those opened before the throw are closed as the vector goes.
    bool seen[2] = {false, false};
    for (const QString& path : paths) {
        auto f = std::make_unique<SourceFile>(path);
        bool& s = seen[f->kind() == OurAirportsKind::Airports ? 0 : 1];
        if (s) {
            throw Error(ErrorNumber::FileError,
                        QStringLiteral("Two %1 files were given; give one airports file, one "
                                       "navaids file or one of each.")
                            .arg(kindName(f->kind())));
        }
        s = true;
        files.push_back(std::move(f));
    }
    // The order of `paths` does not matter to callers: whichever file was named first, navaids
    // come out ahead.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a->kind() == OurAirportsKind::Navaids && b->kind() != OurAirportsKind::Navaids;
    });
    return files;
}

} // namespace ourairports

// Each file is read to its end, so an error in a late row throws and no partial list is returned.
// No paths give an empty list.
QStringList ourAirportsCountries(const QStringList& paths)
{
    QSet<QString> countries;
    for (const auto& f : ourairports::openFiles(paths)) {
        const int column = f->column(ourairports::Country);
        CsvRecord row;
        while (f->next(row)) {
            // A row may hold fewer fields than the header, and such a row is passed over if it
            // ends before the country.
            if (column < row.size()) {
                // Trimming comes before the set, so "FR" and " FR" count as one country; "fr"
                // would remain a separate entry.
                const QString c = row.text(column).trimmed();
                if (!c.isEmpty()) {
                    countries.insert(c);
                }
            }
        }
    }
    QStringList sorted(countries.begin(), countries.end());
    // QSet keeps no fixed order, so without sorting the list could differ from run to run.
    sorted.sort();
    return sorted;
}

} // namespace corvane
