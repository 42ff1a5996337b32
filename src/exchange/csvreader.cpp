// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csvreader.h"

#include "base/error.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

// Turns the bytes of a device into CSV records and maps header names to column positions. next()
// alternates between parse(), which tries to read one record from the buffer, and fill(), which
// brings in more bytes when the record is cut off. A cut-off attempt is dropped and the record
// parsed again from its first byte, so m_pos and m_line move past a record only once it is whole.
// Fields are kept as offsets, either into the buffer or into the record's own copies. CsvHeader
// works apart from the reader, on the names of a header record.
constexpr qsizetype ChunkSize = MaxRecordBytes;

bool endsField(char c)
{
    return c == ',' || c == '\r' || c == '\n';
}

} // namespace

CsvReader::CsvReader(QIODevice& device) : m_device(device) {}

bool CsvReader::fill()
{
    // This move overwrites the bytes that earlier field views point to, which is why a field lasts
    // only until the next read. m_consumed gains what m_pos loses, so position() gives the same
    // value before and after.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, std::size_t(m_size - m_pos));
        m_consumed += m_pos;
        m_size -= m_pos;
        m_pos = 0;
    }
    // The buffer takes its full size on the first call and keeps it. A buffer still full after the
    // move above therefore holds a record that began at byte 0 and has no end within the limit.
    if (m_buffer.size() < ChunkSize) {
        m_buffer.resize(ChunkSize);
    } else if (m_size == m_buffer.size()) {
        // What is left is one unfinished record that fills the whole buffer.
        malformed(m_line, QStringLiteral("record %1 is longer than 1 MB (%2 bytes)")
                              .arg(m_records + 1)
                              .arg(MaxRecordBytes));
    }
    const qsizetype before = m_size;
    // A device may return fewer bytes than asked for, so one read is not enough to fill the
    // buffer. An error (-1) ends the loop just as 0 does.
    while (m_size < m_buffer.size()) {
        const qint64 got = m_device.read(m_buffer.data() + m_size, m_buffer.size() - m_size);
        if (got <= 0) {
            break;
        }
        m_size += got;
    }
    if (!m_started && m_size > 0) {
        m_started = true;
        if (QByteArrayView(m_buffer.constData(), m_size).startsWith("\xEF\xBB\xBF")) {
            m_pos = 3;
        }
    }
    return m_size > before;
}

void CsvReader::malformed(int line, const QString& what) const
{
    throw Error(ErrorNumber::FileError,
                QStringLiteral("The file is not valid CSV at line %1: %2").arg(line).arg(what));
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

// Once m_atEnd is set, parse() no longer answers NeedMore, so the loop ends. For a file holding
// just "a,b", the first fill() gets three bytes, the second gets none, and the parse after that
// returns the record.
bool CsvReader::next(CsvRecord& record)
{
    for (;;) {
        switch (parse(record)) {
        case Parsed::Record:
            ++m_records;
            return true;
        case Parsed::End:
            return false;
        case Parsed::NeedMore:
            if (!fill()) {
                m_atEnd = true;
            }
            break;
        }
    }
}

CsvReader::Parsed CsvReader::parse(CsvRecord& record)
{
    const char* const data = m_buffer.constData();
    const char* const end = data + m_size;
    record.clear(data);
    const bool last = m_atEnd; // the buffer's end is the file's
    if (const std::optional<Parsed> blank = skipBlankLines()) {
        return *blank;
    }
    const char* p = data + m_pos;
    // Counted in a local, because an attempt that ends in NeedMore is repeated and would otherwise
    // count its line breaks twice.
    int line = m_line;
    const int recordLine = line;
    for (;;) {
        if (p < end && *p == '"') {
            if (!readQuotedField(record, p, line, recordLine)) {
                return Parsed::NeedMore;
            }
        } else {
            // A quote inside a field that does not start with one is an ordinary character.
            const char* q = p;
            while (q < end && !endsField(*q)) {
                ++q;
            }
            // Empty fields are added too: "a,,b," gives four fields, the second and the last of
            // them empty.
            record.add(std::size_t(p - data), std::size_t(q - p), false);
            p = q;
        }
        if (p == end) {
            if (!last) {
                return Parsed::NeedMore;
            }
            break; // the file's last line has no line end
        }
        if (*p == ',') {
            ++p;
            continue;
        }
        if (*p == '\r') {
            // The byte after this CR may be an LF not yet read. Ending the record here would leave
            // that LF to be counted as a blank line of its own.
            if (p + 1 == end && !last) {
                return Parsed::NeedMore;
            }
            ++p;
            if (p < end && *p == '\n') {
                ++p;
            }
        } else {
            ++p;
        }
        ++line;
        break;
    }
    m_pos = p - data;
    m_line = line;
    return Parsed::Record;
}

// Unlike a record, blank lines are taken for good at once, even when the answer is NeedMore.
// parse() must therefore read m_pos and m_line after this call.
std::optional<CsvReader::Parsed> CsvReader::skipBlankLines()
{
    const char* const data = m_buffer.constData();
    const char* const end = data + m_size;
    const bool last = m_atEnd;
    const char* p = data + m_pos;
    // Blank lines carry no record. A CR at the buffer's end waits for the byte after it.
    while (p < end && (*p == '\r' || *p == '\n')) {
        if (*p == '\r' && p + 1 == end && !last) {
            break;
        }
        p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
        ++m_line;
    }
    m_pos = p - data;
    if (p == end || (*p == '\r' && !last)) {
        return last && p == end ? Parsed::End : Parsed::NeedMore;
    }
    return std::nullopt;
}

bool CsvReader::readQuotedField(CsvRecord& record, const char*& p, int& line, int recordLine) const
{
    const char* const data = m_buffer.constData();
    const char* const end = data + m_size;
    ++p;
    const char* const begin = p;
    bool doubled = false;
    for (;;) {
        // The closing quote first, then the lines it spans: two scans the library does a word at a
        // time, where most fields are short names.
        const void* quote = std::memchr(p, '"', std::size_t(end - p));
        const char* q = quote ? static_cast<const char*>(quote) : end;
        line += static_cast<int>(std::count(p, q, '\n'));
        if (q == end) {
            if (m_atEnd) {
                malformed(
                    line,
                    QStringLiteral("a quoted field from line %1 is never closed").arg(recordLine));
            }
            return false;
        }
        p = q + 1;
        // When the quote is the last buffered byte it is taken as the closing one for now. parse()
        // then finds itself at the buffer's end and asks for more, so a doubled quote split
        // between two reads is still seen as a pair.
        if (p < end && *p == '"') {
            doubled = true;
            ++p;
            continue;
        }
        break;
    }
    const char* const close = p - 1;
    if (doubled) {
        record.addUndoubled(begin, close);
    } else {
        record.add(std::size_t(begin - data), std::size_t(close - begin), false);
    }
    if (p < end && !endsField(*p)) {
        malformed(line, QStringLiteral("a closing quote must be followed by a comma or "
                                       "the line's end"));
    }
    return true;
}

void CsvRecord::addUndoubled(const char* begin, const char* close)
{
    // Rare: the field is copied with each doubled quote made one.
    const std::size_t at = m_copies.size();
    // For a""b the first round copies a" and skips the second quote, and the next copies b, giving
    // a"b.
    for (const char* c = begin; c < close;) {
        const auto* quote = static_cast<const char*>(std::memchr(c, '"', std::size_t(close - c)));
        const char* const stop = quote ? quote + 1 : close; // one of the pair
        m_copies.append(c, std::size_t(stop - c));
        c = quote ? quote + 2 : close;
    }
    add(at, m_copies.size() - at, true);
}

CsvHeader::CsvHeader(const QStringList& names)
{
    // The first column of a name keeps the position. The names "ID", " id " and "Name" give id at
    // 0 and name at 2, with id marked as repeated.
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names.at(i).trimmed().toLower();
        if (m_index.contains(key)) {
            m_repeated.insert(key);
        } else {
            m_index.insert(key, i);
        }
    }
}

// column() lowers the case but does not trim, so the required names must come without surrounding
// blanks.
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

QStringList CsvHeader::repeated(const QStringList& read) const
{
    QStringList out;
    for (const QString& name : read) {
        if (m_repeated.contains(name.trimmed().toLower())) {
            out << name;
        }
    }
    return out;
}

} // namespace corvane
