// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchangeformat.h"

#include "base/error.h"
#include "base/typednumber.h"
#include "exchange/csvreader.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace corvane {

const QList<ExchangeTable>& exchangeTables()
{
    static const QList<ExchangeTable> tables{
        {ExchangeDatabase::Waypoints, QStringLiteral("Waypoint Database"),
         QStringLiteral("waypoints"), QStringLiteral("wpdata"), 1, 2},
        {ExchangeDatabase::Aircraft, QStringLiteral("Aircraft Database"),
         QStringLiteral("aircraft"), QStringLiteral("acdata"), 0, 1},
        {ExchangeDatabase::SIDs, QStringLiteral("SID Database"), QStringLiteral("sids"),
         QStringLiteral("SID"), 0, 1},
        {ExchangeDatabase::STARs, QStringLiteral("STAR Database"), QStringLiteral("stars"),
         QStringLiteral("STAR"), 0, 1},
    };
    return tables;
}

const QList<Schema::AircraftTable>& dependentTables(ExchangeDatabase database)
{
    static const QList<Schema::AircraftTable> none;
    return database == ExchangeDatabase::Aircraft ? Schema::aircraftTables() : none;
}

const ExchangeTable& exchangeTable(ExchangeDatabase database)
{
    for (const ExchangeTable& t : exchangeTables()) {
        if (t.database == database) {
            return t;
        }
    }
    throw Error(ErrorNumber::InvalidArgument, QStringLiteral("Unknown database"));
}

std::optional<ExchangeDatabase> databaseByCommandName(const QString& name)
{
    for (const ExchangeTable& t : exchangeTables()) {
        if (t.commandName == name) {
            return t.database;
        }
    }
    return std::nullopt;
}

namespace ExchangeFile {

QString separatorLine(const QString& decimalSeparator)
{
    return QStringLiteral("# This file uses a '") + decimalSeparator +
           QStringLiteral("' as decimal separator");
}

std::optional<QString> separatorOfLine(const QString& line)
{
    static const QRegularExpression form(
        QStringLiteral("^#\\s*This file uses a '([^;0-9]{1,3})' as decimal separator\\s*$"));
    const auto m = form.match(line);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(1);
}

} // namespace ExchangeFile

QString decodeWindows1252(QByteArrayView bytes)
{
    // 0x80..0x9F; the five bytes the code page leaves unassigned keep their Latin-1 meaning.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

namespace {

// The form the export writes, such as "-1230.75", read without the cost of a locale: digits, an
// optional minus before them and a separator between them. Anything else is left to the locale.
std::optional<double> plainNumber(QStringView text, const QString& separator)
{
    char buffer[64] = {};
    if (separator.size() != 1 || text.isEmpty() || text.size() >= qsizetype(sizeof buffer)) {
        return std::nullopt;
    }
    qsizetype n = 0;
    bool digits = false;
    bool point = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buffer[n++] = static_cast<char>(c);
            digits = true;
        } else if (c == u'-' && i == 0) {
            buffer[n++] = '-';
        } else if (c == separator.front().unicode() && digits && !point) {
            buffer[n++] = '.';
            point = true;
            digits = false;
        } else {
            return std::nullopt;
        }
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + n, d);
    if (!digits || ec != std::errc() || end != buffer + n) {
        return std::nullopt;
    }
    return d;
}

} // namespace

namespace ExchangeFile {

bool LineReader::next(QByteArrayView& line)
{
    qsizetype end = -1;
    for (;;) {
        end = m_buffer.indexOf('\n', m_scanFrom);
        if (end >= 0 || m_atEnd) {
            break;
        }
        // A file without line ends would otherwise be read whole into memory.
        if (m_buffer.size() - m_start > MaxRecordBytes) {
            throw Error(ErrorNumber::FileError,
                        QStringLiteral("Line %1 of the file is longer than 1 MB (%2 bytes); "
                                       "no exchange file record is that long.")
                            .arg(m_line + 1)
                            .arg(MaxRecordBytes));
        }
        // Keep the unfinished line and read on; what was searched is not searched again, so
        // a line of many megabytes costs no more than as many short ones.
        m_buffer.remove(0, m_start);
        m_scanFrom = m_buffer.size();
        m_start = 0;
        m_buffer.resize(m_scanFrom + BlockSize);
        const qint64 n = m_file.read(m_buffer.data() + m_scanFrom, BlockSize);
        m_buffer.resize(m_scanFrom + std::max<qint64>(n, 0));
        m_atEnd = n <= 0;
    }
    const QByteArrayView all(m_buffer);
    if (end >= 0) {
        line = all.sliced(m_start, end - m_start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        m_start = end + 1;
    } else if (m_start < m_buffer.size()) {
        line = all.sliced(m_start); // the last line has no line end
        m_start = m_buffer.size();
    } else {
        return false;
    }
    m_scanFrom = m_start;
    ++m_line;
    if (m_first) {
        m_first = false;
        if (line.startsWith("\xEF\xBB\xBF")) {
            line = line.sliced(3);
        }
    }
    return true;
}

// The fields of a record, as views into its text.
void splitFields(QStringView text, QList<QStringView>& fields)
{
    fields.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char(ExchangeFile::FieldSeparator), start);
        if (end < 0) {
            fields << text.sliced(start);
            return;
        }
        fields << text.sliced(start, end - start);
        start = end + 1;
    }
}

bool isComment(QByteArrayView line)
{
    return line.contains(ExchangeFile::CommentMark);
}

bool isDependentLine(QByteArrayView line)
{
    return line.startsWith(ExchangeFile::DependentMark);
}

// A whole number as the export writes it: digits with an optional minus.
std::optional<qlonglong> plainInteger(QStringView text)
{
    const QStringView digits = text.startsWith(QLatin1Char('-')) ? text.sliced(1) : text;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return n;
}

// A number field read with the separator the file names: nothing else counts as a decimal
// separator, and no thousands separator is taken.
double fileNumber(const QString& column, QStringView field, const QString& separator)
{
    if (const std::optional<double> d = plainNumber(field, separator)) {
        return *d;
    }
    const QString text = field.toString();
    QString plain = text.trimmed();
    bool ok = separator == QLatin1String(".") || !plain.contains(QLatin1Char('.'));
    if (ok) {
        plain.replace(separator, QStringLiteral("."));
        static const QLocale c = withoutGroups(QLocale::c());
        if (const std::optional<double> d = readNumberIn(plain, c)) {
            return *d;
        }
    }
    throw Error(ErrorNumber::TypeConversion,
                QStringLiteral("Data type conversion error: '%1' is not a number with the "
                               "decimal separator '%2', as the field '%3' needs")
                    .arg(text.left(40), separator, column));
}

} // namespace ExchangeFile

} // namespace corvane
