#include "exchange/csvreader.h"

#include "base/error.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

constexpr qint64 ChunkSize = 1 << 20;
constexpr int EndOfFile = -1;

bool endsField(int c)
{
    return c == ',' || c == '\r' || c == '\n' || c == EndOfFile;
}

} // namespace

CsvReader::CsvReader(QIODevice& device) : m_device(device) {}

int CsvReader::refill()
{
    if (m_pos == m_size) {
        m_consumed += m_size;
        // One buffer for the whole file: a fresh megabyte per chunk costs more than the parsing.
        if (m_buffer.size() != ChunkSize) {
            m_buffer.resize(ChunkSize);
        }
        const qint64 got = m_device.read(m_buffer.data(), ChunkSize);
        m_data = m_buffer.constData();
        m_size = std::max<qint64>(got, 0);
        m_pos = 0;
        if (!m_started) {
            m_started = true;
            if (QByteArrayView(m_data, m_size).startsWith("\xEF\xBB\xBF")) {
                m_pos = 3;
            }
        }
        if (m_pos == m_size) {
            return EndOfFile;
        }
    }
    return static_cast<unsigned char>(m_data[m_pos++]);
}

void CsvReader::malformed(const QString& what) const
{
    throw Error(ErrorNumber::FileError,
                QStringLiteral("The file is not valid CSV at line %1: %2").arg(m_line).arg(what));
}

bool CsvReader::next(QStringList& fields)
{
    fields.clear();
    if (!next(m_record)) {
        return false;
    }
    fields.reserve(m_record.size());
    for (int i = 0; i < m_record.size(); ++i) {
        fields << m_record.text(i);
    }
    return true;
}

bool CsvReader::next(CsvRecord& record)
{
    record.clear();
    std::string& field = record.m_bytes;
    int c = get();
    // Blank lines carry no record.
    while (c == '\r' || c == '\n') {
        if (c == '\r') {
            const int d = get();
            if (d != '\n' && d != EndOfFile) {
                unget();
            }
        }
        ++m_line;
        c = get();
    }
    if (c == EndOfFile) {
        return false;
    }
    m_recordLine = m_line;
    for (;;) {
        if (c == '"') {
            for (;;) {
                // Plain bytes up to the next quote or line feed are taken at once.
                const char* from = m_data + m_pos;
                const char* end = m_data + m_size;
                const auto* quote = static_cast<const char*>(std::memchr(from, '"', end - from));
                const char* stop = quote ? quote : end;
                if (const auto* feed =
                        static_cast<const char*>(std::memchr(from, '\n', stop - from))) {
                    stop = feed;
                }
                field.append(from, std::size_t(stop - from));
                m_pos += stop - from;
                c = get();
                if (c == EndOfFile) {
                    malformed(QStringLiteral("a quoted field from line %1 is never closed")
                                  .arg(m_recordLine));
                }
                if (c == '"') {
                    c = get();
                    if (c != '"') {
                        break;
                    }
                } else if (c == '\n') {
                    ++m_line;
                }
                field.push_back(static_cast<char>(c));
            }
            if (!endsField(c)) {
                malformed(QStringLiteral("a closing quote must be followed by a comma or the "
                                         "line's end"));
            }
        } else {
            // A quote inside a field that does not start with one is an ordinary character.
            while (!endsField(c)) {
                field.push_back(static_cast<char>(c));
                const qsizetype from = m_pos;
                while (m_pos < m_size && !endsField(static_cast<unsigned char>(m_data[m_pos]))) {
                    ++m_pos;
                }
                field.append(m_data + from, std::size_t(m_pos - from));
                c = get();
            }
        }
        record.m_ends.push_back(field.size());
        if (c != ',') {
            break;
        }
        c = get();
    }
    if (c == '\r') {
        const int d = get();
        if (d != '\n' && d != EndOfFile) {
            unget();
        }
    }
    if (c != EndOfFile) {
        ++m_line;
    }
    return true;
}

CsvHeader::CsvHeader(const QStringList& names)
{
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names.at(i).trimmed().toLower();
        if (!m_index.contains(key)) {
            m_index.insert(key, i);
        }
    }
}

QStringList CsvHeader::missing(const QStringList& required) const
{
    QStringList out;
    for (const QString& name : required) {
        if (column(name) < 0) {
            out << name;
        }
    }
    return out;
}

} // namespace corvane
