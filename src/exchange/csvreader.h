#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace corvane {

// One record's fields as the file's bytes, unquoted. Reused from record to record so that a
// large file is read without allocating per row; a field is valid until the next read.
class CsvRecord {
public:
    int size() const { return static_cast<int>(m_ends.size()); }
    std::string_view at(int i) const
    {
        const std::size_t begin = i == 0 ? 0 : m_ends[std::size_t(i) - 1];
        return std::string_view(m_bytes).substr(begin, m_ends[std::size_t(i)] - begin);
    }
    QString text(int i) const
    {
        const std::string_view v = at(i);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }

private:
    friend class CsvReader;
    void clear()
    {
        m_bytes.clear();
        m_ends.clear();
    }
    std::string m_bytes;
    std::vector<std::size_t> m_ends;
};

// Reads comma-separated records as the common CSV definition has them: fields in double quotes
// may hold commas, line breaks and doubled quotes; lines end with CR LF or LF; a UTF-8 byte order
// mark at the start is dropped. Blank lines are passed over. Reads the device in chunks, so a
// large file is never held whole.
class CsvReader {
public:
    explicit CsvReader(QIODevice& device);

    // The next record; false at the end of the file. Throws Error(FileError) naming the line for
    // a quoted field that is never closed or is followed by something other than a comma or the
    // line's end.
    bool next(QStringList& fields);
    // The same, without turning the fields into text.
    bool next(CsvRecord& record);
    // The line (from 1) on which the last record read starts.
    int line() const { return m_recordLine; }
    // Bytes of the device read so far, for a progress bar.
    qint64 position() const { return m_consumed + m_pos; }

private:
    int get()
    {
        if (m_pos < m_size) {
            return static_cast<unsigned char>(m_data[m_pos++]);
        }
        return refill();
    }
    int refill();
    void unget() { --m_pos; }
    [[noreturn]] void malformed(const QString& what) const;

    QIODevice& m_device;
    QByteArray m_buffer;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    int m_line = 1;
    int m_recordLine = 0;
    CsvRecord m_record; // reused by next(QStringList&)
    bool m_started = false;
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

private:
    QHash<QString, int> m_index;
};

} // namespace corvane
