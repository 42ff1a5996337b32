// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace corvane {

// The longest record either import reads. A file without line ends would otherwise be held whole
// in memory; no record of an exchange or OurAirports file comes near it.
constexpr qsizetype MaxRecordBytes = 1 << 20;

// One record's fields as the file's bytes, unquoted. Reused from record to record so that a
// large file is read without allocating per row; a field is valid until the next read. Most
// fields are views of the reader's buffer; only those with doubled quotes are copied, undone.
class CsvRecord {
public:
    int size() const { return static_cast<int>(m_count); }
    std::string_view at(int i) const
    {
        const Field& f = m_fields[std::size_t(i)];
        return std::string_view((f.copied ? m_copies.data() : m_base) + f.begin, f.size);
    }
    QString text(int i) const
    {
        const std::string_view v = at(i);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }

private:
    friend class CsvReader;
    struct Field {
        std::size_t begin;
        std::size_t size;
        bool copied;
    };
    void clear(const char* base)
    {
        m_base = base;
        m_copies.clear();
        m_count = 0;
    }
    // The slots are kept from record to record: this runs for every field of the file.
    void add(std::size_t begin, std::size_t size, bool copied)
    {
        if (m_count == m_fields.size()) {
            m_fields.resize(m_fields.size() * 2 + 32);
        }
        m_fields[m_count++] = {begin, size, copied};
    }
    // A quoted field's bytes between its quotes, copied with each doubled quote made one.
    void addUndoubled(const char* begin, const char* close);
    const char* m_base = nullptr;
    std::string m_copies;
    std::vector<Field> m_fields;
    std::size_t m_count = 0;
};

// Reads comma-separated records as the common CSV definition has them: fields in double quotes
// may hold commas, line breaks and doubled quotes; lines end with CR LF or LF; a UTF-8 byte order
// mark at the start is dropped. Blank lines are passed over. Reads the device in chunks, so a
// large file is never held whole: the buffer holds the record being read and what follows it.
class CsvReader {
public:
    explicit CsvReader(QIODevice& device);

    // The next record; false at the end of the file. Throws Error(FileError) naming the line for
    // a quoted field that is never closed or is followed by something other than a comma or the
    // line's end, and for a record longer than MaxRecordBytes.
    bool next(QStringList& fields);
    // The same, without turning the fields into text.
    bool next(CsvRecord& record);
    // Bytes of the device read so far, for a progress bar.
    qint64 position() const { return m_consumed + m_pos; }

private:
    enum class Parsed { Record, End, NeedMore };
    // One record from the buffered bytes; NeedMore when they end before the record does and the
    // device may hold the rest. Nothing is taken from the buffer until a record is whole.
    Parsed parse(CsvRecord& record);
    // Moves the unread bytes to the front of the buffer and reads until it is full, growing it
    // when a single record fills it; false when the device has nothing more.
    bool fill();
    [[noreturn]] void malformed(int line, const QString& what) const;
    // Passes over blank lines; End or NeedMore when no record starts in the buffered bytes.
    std::optional<Parsed> skipBlankLines();
    // The quoted field whose opening quote `p` is on, added to the record; `p` is left past its
    // closing quote and `line` counts the line breaks inside it. False when the buffered bytes end
    // before the closing quote and the device may hold the rest.
    bool readQuotedField(CsvRecord& record, const char*& p, int& line, int recordLine) const;

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_size = 0;  // bytes in the buffer
    qsizetype m_pos = 0;   // the first byte not yet read as part of a record
    qint64 m_consumed = 0; // bytes of the device before the buffer's first byte
    int m_records = 0;     // records read, the header among them
    bool m_atEnd = false;
    bool m_started = false;
    int m_line = 1;
    CsvRecord m_record; // reused by next(QStringList&)
};

// The columns of a file by their header names (without regard to case or surrounding blanks), so
// that added or reordered columns change nothing.
class CsvHeader {
public:
    CsvHeader() = default;
    explicit CsvHeader(const QStringList& names);

    // The column's position, or -1.
    int column(const QString& name) const { return m_index.value(name.toLower(), -1); }
    // The names of `required` that the header lacks, in the order given.
    QStringList missing(const QStringList& required) const;
    // The names of `read` that the header gives more than once, in the order given: which of
    // the columns holds the values cannot be told.
    QStringList repeated(const QStringList& read) const;

private:
    QHash<QString, int> m_index;
    QSet<QString> m_repeated;
};

} // namespace corvane
