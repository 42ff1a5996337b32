#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

class QIODevice;

namespace corvane {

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
    // The line (from 1) on which the last record read starts.
    int line() const { return m_recordLine; }
    // Bytes of the device read so far, for a progress bar.
    qint64 position() const { return m_consumed + m_pos; }

private:
    int get();
    void unget() { --m_pos; }
    [[noreturn]] void malformed(const QString& what) const;

    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    int m_line = 1;
    int m_recordLine = 0;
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
