// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exportdatabase.h"

#include "base/error.h"
#include "base/progress.h"
#include "base/prompter.h"
#include "base/safefile.h"
#include "base/version.h"
#include "db/navdatabase.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <optional>

namespace corvane {

namespace {

constexpr int FloatDigits = 7;
constexpr int DoubleDigits = 15;
// How many records the question about unwritable values names.
constexpr int NamedUnwritable = 5;

QByteArray crlf(const QString& line)
{
    return line.toUtf8() + "\r\n";
}

// The rows to export: the whole table, or those of the FIR criterion. Procedures belong to a FIR
// through their aerodrome's waypoint.
struct RowQuery {
    QString sql;
    QVariantList params;
};

RowQuery rowQuery(const ExchangeTable& t, const QString& criterion)
{
    const QString table = NavDatabase::quoteIdentifier(t.table);
    if (criterion.isEmpty()) {
        return {QStringLiteral("SELECT * FROM %1").arg(table), {}};
    }
    // In the table's own order, as without a criterion, whichever index finds the rows.
    if (t.database == ExchangeDatabase::Waypoints) {
        return {QStringLiteral("SELECT * FROM wpdata WHERE wp_fir=? ORDER BY rowid"), {criterion}};
    }
    return {QStringLiteral("SELECT p.AD AS AD, p.name AS name, p.length AS length FROM %1 AS p "
                           "INNER JOIN wpdata AS w ON w.icao_name = p.AD WHERE w.wp_fir=? "
                           "ORDER BY p.rowid")
                .arg(table),
            {criterion}};
}

struct Unwritable {
    int count = 0;
    QStringList named;
};

bool unwritableByte(char c)
{
    return c == ExchangeFile::FieldSeparator || c == ExchangeFile::CommentMark ||
           ExchangeFile::isControlCharacter(static_cast<unsigned char>(c));
}

// True when a text of the current row holds the field separator, the comment mark or a control
// character.
bool holdsUnwritable(const Cursor& row)
{
    for (int i = 0; i < row.columnCount(); ++i) {
        const Cursor::Kind kind = row.kind(i);
        if (kind == Cursor::Kind::Text || kind == Cursor::Kind::Blob) {
            const QByteArrayView text = row.utf8(i);
            if (std::any_of(text.begin(), text.end(), unwritableByte)) {
                return true;
            }
        }
    }
    return false;
}

// A dependent row's line is a comment already, so only the field separator and control
// characters cannot stand in it.
bool unwritableInDependent(char c)
{
    return c == ExchangeFile::FieldSeparator ||
           ExchangeFile::isControlCharacter(static_cast<unsigned char>(c));
}

// The records whose dependent rows hold a value no line can carry: such a record is not written
// at all, since importing it without them would drop them from the pilot's other database.
QSet<QString> ownersOfUnwritable(NavDatabase& db, const ExchangeTable& t)
{
    QSet<QString> owners;
    for (const Schema::AircraftTable& d : dependentTables(t.database)) {
        Cursor cursor =
            db.cursor(QStringLiteral("SELECT * FROM %1").arg(NavDatabase::quoteIdentifier(d.name)));
        while (cursor.next()) {
            for (int i = 0; i < cursor.columnCount(); ++i) {
                const Cursor::Kind kind = cursor.kind(i);
                if (kind != Cursor::Kind::Text && kind != Cursor::Kind::Blob) {
                    continue;
                }
                const QByteArrayView text = cursor.utf8(i);
                if (std::any_of(text.begin(), text.end(), unwritableInDependent)) {
                    // Every dependent table starts with its registration.
                    owners.insert(cursor.value(0).toString());
                    break;
                }
            }
        }
    }
    return owners;
}

QString ownerOf(const Cursor& row, const ExchangeTable& t)
{
    return row.value(t.firstKey).toString();
}

// The format has no escape: a value holding the field separator would split its record and one
// holding the comment mark would hide it; the import refuses control characters. Such records are
// found before anything is written, by a pass over the rows that the export then reads again from
// the engine's cache.
Unwritable findUnwritable(NavDatabase& db, const ExchangeTable& t, const RowQuery& rows,
                          const QSet<QString>& badOwners)
{
    Unwritable found;
    Cursor cursor = db.cursor(rows.sql, rows.params);
    while (cursor.next()) {
        if (holdsUnwritable(cursor) || badOwners.contains(ownerOf(cursor, t))) {
            if (found.count < NamedUnwritable) {
                found.named << cursor.value(t.firstKey).toString() + QLatin1Char(' ') +
                                   cursor.value(t.secondKey).toString();
            }
            ++found.count;
        }
    }
    return found;
}

QString unwritableQuestion(const Unwritable& u)
{
    QString names = u.named.join(QStringLiteral(", "));
    if (u.count > u.named.size()) {
        names += QStringLiteral(", ...");
    }
    const QString which = u.count == 1 ? QStringLiteral("1 record holds")
                                       : QStringLiteral("%1 records hold").arg(u.count);
    return which +
           QStringLiteral(" a ';', a '#' or a control character in a value, which an exchange "
                          "file cannot carry: ") +
           names + QStringLiteral(".\r\nDo you want to export the other records?");
}

// Appends a text field, CR as a blank and LF dropped; false when it holds ';', '#' or a control
// character (only ';' or a control character in a dependent row's line).
bool appendTextField(QByteArray& out, QByteArrayView text, bool dependent = false)
{
    for (const char c : text) {
        if (c == '\r') {
            out += ' ';
        } else if (c == '\n') {
            continue;
        } else if (dependent ? unwritableInDependent(c) : unwritableByte(c)) {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// Appends the current row's values, separated; false when a value cannot be written.
bool appendValues(QByteArray& out, const Cursor& row, const QList<int>& digits,
                  const QByteArray& separator, bool dependent)
{
    const int n = row.columnCount();
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            out += ExchangeFile::FieldSeparator;
        }
        switch (row.kind(i)) {
        case Cursor::Kind::Null:
            break;
        case Cursor::Kind::Integer:
            out += QByteArray::number(row.integer(i));
            break;
        case Cursor::Kind::Real:
            appendNumberField(out, row.real(i), digits.at(i), separator);
            break;
        case Cursor::Kind::Text:
        case Cursor::Kind::Blob:
            if (!appendTextField(out, row.utf8(i), dependent)) {
                return false;
            }
            break;
        }
    }
    out += "\r\n";
    return true;
}

// Appends the current row as one record line; false when a value cannot be written.
bool appendRecord(QByteArray& out, const Cursor& row, const QList<int>& digits,
                  const QByteArray& separator)
{
    return appendValues(out, row, digits, separator, false);
}

QList<int> significantDigits(NavDatabase& db, const QString& table)
{
    QList<int> digits;
    for (const ColumnInfo& c : db.columns(table)) {
        digits << (c.declaredType.compare(QLatin1String("FLOAT"), Qt::CaseInsensitive) == 0
                       ? FloatDigits
                       : DoubleDigits);
    }
    return digits;
}

// Writes a record's rows of its dependent tables, each table's in the order of its key.
class DependentLines {
public:
    DependentLines(NavDatabase& db, ExchangeDatabase database, const QByteArray& separator)
        : m_db(db), m_separator(separator)
    {
        for (const Schema::AircraftTable& d : dependentTables(database)) {
            QStringList key;
            for (const QString& k : d.key) {
                key << NavDatabase::quoteIdentifier(k);
            }
            m_tables.append({QByteArray(ExchangeFile::DependentMark) + d.name.toUtf8() +
                                 ExchangeFile::FieldSeparator,
                             QStringLiteral("SELECT * FROM %1 WHERE registration=? ORDER BY %2")
                                 .arg(NavDatabase::quoteIdentifier(d.name), key.join(u',')),
                             significantDigits(db, d.name)});
        }
    }

    // False when a value cannot be written (the caller found such owners before).
    bool append(QByteArray& out, const QString& owner)
    {
        for (const Table& t : m_tables) {
            Cursor cursor = m_db.cursor(t.select, {owner});
            while (cursor.next()) {
                out += t.start;
                if (!appendValues(out, cursor, t.digits, m_separator, true)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    struct Table {
        QByteArray start; // "#+name;"
        QString select;
        QList<int> digits;
    };
    NavDatabase& m_db;
    const QByteArray m_separator;
    QList<Table> m_tables;
};

void tell(Prompter& prompter, const QString& text, MessageIcon icon)
{
    prompter.message(text, icon, MessageButtons::Ok);
}

// Writes the file; the counts come from the caller's reading of the table. A failure to open or
// commit is told here, a failed write by the caller once its progress is closed; each with the
// file system's cause.
class ExportWriter {
public:
    ExportWriter(Prompter& prompter, const QString& path) : m_prompter(prompter), m_file(path) {}

    bool open()
    {
        try {
            m_file.open();
            return true;
        } catch (const Error& e) {
            tell(m_prompter, e.description(), MessageIcon::Exclamation);
            return false;
        }
    }

    // Throws FileFailed, for the caller to tell once its progress is closed.
    void write(const QByteArray& bytes)
    {
        try {
            m_file.write(bytes);
        } catch (const Error& e) {
            throw FileFailed{e.description()};
        }
    }

    bool commit()
    {
        try {
            m_file.commit();
            return true;
        } catch (const Error& e) {
            tell(m_prompter, e.description(), MessageIcon::Exclamation);
            return false;
        }
    }

    void discard() { m_file.discard(); }

    struct FileFailed {
        QString description;
    };

private:
    Prompter& m_prompter;
    SafeFile m_file;
};

} // namespace

ExportOptions currentExportOptions()
{
    return {programTitle(), QDate::currentDate(), QLocale()};
}

void appendNumberField(QByteArray& out, double value, int digits, const QByteArray& separator)
{
    char buffer[64];
    // A negative zero is written as the zero it means.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0,
                                         std::chars_format::general, digits);
    if (ec != std::errc()) {
        throw Error(ErrorNumber::Overflow, QStringLiteral("A number cannot be written"));
    }
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.') {
            out += separator;
        } else {
            out += *p;
        }
    }
}

namespace {

// How many records the file will hold once the FIR criterion and the pilot's answer about values
// the format cannot carry are applied; or the end of the export, told to the pilot already.
struct RecordCount {
    int toWrite = 0;
    std::optional<ExportResult> end;
};

RecordCount countRecords(NavDatabase& db, Prompter& prompter, const ExchangeTable& t,
                         const RowQuery& rows, const QString& criterion, int total)
{
    RecordCount count{total, std::nullopt};
    if (total == 0) {
        return count;
    }
    if (!criterion.isEmpty()) {
        count.toWrite =
            db.query(QStringLiteral("SELECT Count(*) FROM (%1)").arg(rows.sql), rows.params)
                .first()
                .value(0)
                .toInt();
        if (count.toWrite == 0) {
            tell(prompter,
                 QStringLiteral("There are no records of the FIR %1 in the %2; nothing "
                                "was exported")
                     .arg(criterion, t.pickName),
                 MessageIcon::Information);
            count.end = ExportResult::NothingMatched;
            return count;
        }
    }
    const Unwritable unwritable = findUnwritable(db, t, rows, ownersOfUnwritable(db, t));
    if (unwritable.count > 0) {
        if (prompter.message(unwritableQuestion(unwritable), MessageIcon::Question,
                             MessageButtons::YesNo) != Answer::Yes) {
            count.end = ExportResult::Declined;
            return count;
        }
        count.toWrite -= unwritable.count;
    }
    return count;
}

// The lines above the records.
QByteArray headerLines(const ExchangeTable& t, const QString& criterion,
                       const ExportOptions& options, const QString& separator, int toWrite)
{
    QByteArray header;
    header += crlf(QStringLiteral("# CORVANE DATABASE EXPORT FILE"));
    header += crlf(QStringLiteral("# CREATED BY ") + options.caption + QLatin1Char(' ') +
                   options.regional.toString(options.today, QStringLiteral("dd-MMM-yy")));
    header += crlf(QStringLiteral("# One record a line, its fields in the table's column "
                                  "order, separated by ';'"));
    QString dumped = QStringLiteral("# Database dumped:") + t.pickName;
    if (!criterion.isEmpty()) {
        dumped += QStringLiteral(" with FIR=") + criterion + QStringLiteral(" criteria applied");
    }
    header += crlf(dumped);
    header += crlf(criterion.isEmpty()
                       ? QStringLiteral("# Total number of records in this file %1").arg(toWrite)
                       : QStringLiteral("# See bottom of file for number of records"));
    header += crlf(ExchangeFile::separatorLine(separator));
    header += crlf(QStringLiteral("#"));
    header += crlf(QStringLiteral("# Start of data, do not mofidy any lines below"));
    header += crlf(QStringLiteral("#"));
    return header;
}

// The records that can be written, each with its dependent rows, and the closing lines; the
// number written, or nothing when the program is ending. Throws ExportWriter::FileFailed or Error.
std::optional<int> writeRecords(NavDatabase& db, ExchangeDatabase database, const RowQuery& rows,
                                const QString& criterion, const QByteArray& sep, ExportWriter& file,
                                Progress& progress)
{
    const ExchangeTable& t = exchangeTable(database);
    const QList<int> digits = significantDigits(db, t.table);
    DependentLines dependents(db, database, sep);
    EventPacer pacer(progress);
    Cursor cursor = db.cursor(rows.sql, rows.params);
    QByteArray buffer;
    int written = 0;
    while (cursor.next()) {
        const qsizetype start = buffer.size();
        if (appendRecord(buffer, cursor, digits, sep) &&
            dependents.append(buffer, ownerOf(cursor, t))) {
            ++written;
        } else {
            buffer.truncate(start);
        }
        if (buffer.size() > 1 << 16) {
            file.write(buffer);
            buffer.clear();
        }
        progress.setValue(written);
        if (pacer.tick()) {
            return std::nullopt;
        }
    }
    buffer += crlf(QStringLiteral("#"));
    buffer += crlf(QStringLiteral("# End of data"));
    if (!criterion.isEmpty()) {
        buffer += crlf(QStringLiteral("# Number of records in file  %1").arg(written));
    }
    file.write(buffer);
    return written;
}

// The records in the table, whatever the criterion.
int rowCount(NavDatabase& db, const ExchangeTable& t)
{
    return db
        .query(QStringLiteral("SELECT Count(*) AS Total FROM %1")
                   .arg(NavDatabase::quoteIdentifier(t.table)))
        .first()
        .value(QStringLiteral("Total"))
        .toInt();
}

} // namespace

ExportResult ExportDatabase(NavDatabase& db, Prompter& prompter, Progress& progress,
                            ExchangeDatabase database, const QString& path,
                            const QString& criterion, const ExportOptions& options)
{
    const ExchangeTable& t = exchangeTable(database);
    ExportWriter file(prompter, path);
    if (!file.open()) {
        return ExportResult::Failed;
    }
    bool progressOpen = false;
    try {
        const QString separator = options.regional.decimalPoint();
        const RowQuery rows = rowQuery(t, criterion);
        const int total = rowCount(db, t);
        const RecordCount count = countRecords(db, prompter, t, rows, criterion, total);
        if (count.end) {
            file.discard();
            return *count.end;
        }
        file.write(headerLines(t, criterion, options, separator, count.toWrite));
        if (total == 0) {
            if (!file.commit()) {
                return ExportResult::Failed;
            }
            tell(prompter, QStringLiteral("There are no records to export, the database is empty"),
                 MessageIcon::Information);
            return ExportResult::EmptyTable;
        }

        progress.open(QStringLiteral("Exporting ") + t.pickName);
        progressOpen = true;
        progress.setRange(total + 1);
        if (!writeRecords(db, database, rows, criterion, separator.toUtf8(), file, progress)) {
            file.discard();
            progress.close();
            return ExportResult::Stopped;
        }
        progress.close();
        progressOpen = false;
        if (!file.commit()) {
            return ExportResult::Failed;
        }
        tell(prompter, t.pickName + QStringLiteral(" Exported Successfully"),
             MessageIcon::Information);
        return ExportResult::Written;
    } catch (const ExportWriter::FileFailed& failed) {
        if (progressOpen) {
            progress.close();
        }
        tell(prompter, failed.description, MessageIcon::Exclamation);
        return ExportResult::Failed;
    } catch (const Error& e) {
        file.discard();
        if (progressOpen) {
            progress.close();
        }
        tell(prompter, QStringLiteral("The export stopped: ") + e.description(),
             MessageIcon::Exclamation);
        return ExportResult::Failed;
    }
}

} // namespace corvane
