// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "db/schema.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

class QFile;

namespace corvane {

// The four reference tables an exchange file can hold, in the order of the window's pick list.
enum class ExchangeDatabase { Waypoints, Aircraft, SIDs, STARs };

struct ExchangeTable {
    ExchangeDatabase database;
    QString pickName;    // "Waypoint Database", as the window's pick list and messages name it
    QString commandName; // "waypoints", as the command line names it
    QString table;       // "wpdata"
    int firstKey;        // the key fields of a record, counted from 0
    int secondKey;
};

const QList<ExchangeTable>& exchangeTables();
// The tables whose rows travel with each record of `database`, linked to it by the record's first
// key: for aircraft, the numeric envelope and the flight plan fields. None for the others.
const QList<Schema::AircraftTable>& dependentTables(ExchangeDatabase database);
const ExchangeTable& exchangeTable(ExchangeDatabase database);
std::optional<ExchangeDatabase> databaseByCommandName(const QString& name);

// What the exchange file is made of.
namespace ExchangeFile {
inline constexpr char FieldSeparator = ';';
inline constexpr char CommentMark = '#';
inline const QString Extension = QStringLiteral(".crv");
// A row of a dependent table starts its line with this and the table's name, then its columns in
// the table's order, each after a field separator: "#+acenvelope;XXABC;0;2.05;600". Written right
// after its record; as a comment line, it is passed over by readers that do not know it.
inline constexpr char DependentMark[] = "#+";
// A control character no value may hold: the C0 controls and DEL, but for the tab and the line
// ends, which the writer turns to blanks or drops. A NUL ends a text for many readers (a GPS
// receiver, an XML parser) and makes a backup unreadable.
constexpr bool isControlCharacter(char32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
}
// Line 6 of an exported file, with the writer's decimal separator.
QString separatorLine(const QString& decimalSeparator);
// The decimal separator a line of that form names, if the line is one.
std::optional<QString> separatorOfLine(const QString& line);
// Lines of a file without their CR LF (or LF), read in large blocks: a country's waypoints are
// read twice, and a line of its own allocation each would cost more than the rest of a pass. A
// byte-order mark before the first line is dropped.
class LineReader {
public:
    explicit LineReader(QFile& file) : m_file(file) {}

    // The next line; it stays valid until the next call. A line longer than a record can be is
    // refused (a file without line ends would otherwise be read whole into memory).
    bool next(QByteArrayView& line);

private:
    static constexpr qint64 BlockSize = 1 << 16;
    QFile& m_file;
    QByteArray m_buffer;
    qsizetype m_start = 0;    // where the next line starts in the buffer
    qsizetype m_scanFrom = 0; // where the search for its end goes on
    bool m_atEnd = false;
    bool m_first = true;
    int m_line = 0; // lines returned so far
};
// The fields of a record, as views into its text.
void splitFields(QStringView text, QList<QStringView>& fields);
bool isComment(QByteArrayView line);
bool isDependentLine(QByteArrayView line);
// A whole number as the export writes it: digits with an optional minus.
std::optional<qlonglong> plainInteger(QStringView text);
// A number field read with the separator the file names: nothing else counts as a decimal
// separator, and no thousands separator is taken. `column` names the field in the refusal.
double fileNumber(const QString& column, QStringView field, const QString& separator);
} // namespace ExchangeFile

// A line's text: UTF-8 when the whole file is valid UTF-8, Windows-1252 otherwise (the 8-bit
// character set of files from older writers).
QString decodeWindows1252(QByteArrayView bytes);

} // namespace corvane
