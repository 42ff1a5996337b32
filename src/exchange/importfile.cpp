// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/importfile.h"

#include "base/error.h"
#include "base/progress.h"
#include "base/prompter.h"
#include "base/typednumber.h"
#include "db/navdatabase.h"
#include "exchange/csvreader.h"
#include "refdata/aircraftenvelope.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <sqlite3.h>

namespace corvane {

namespace {

// The bar of the first pass counts lines up to this.
constexpr int CheckRange = 100;

// A row of a dependent table, its values converted for its columns.
struct DependentRow {
    qsizetype table; // in dependentTables()
    QVariantList values;
    int line = 0; // in the file
};

// What the first pass learns about the file.
struct FileCheck {
    int dataLines = 0;
    int commentLines = 0;
    int corruptAt = 0; // the first data line of a wrong field count, or 0
    // The first dependent row's line that cannot be imported: its number in the file and why.
    int corruptLine = 0;
    QString corruptReason;
    bool utf8 = true;
    std::optional<QString> decimalSeparator;
    // The dependent rows of each record, by the record's first key.
    QHash<QString, QList<DependentRow>> dependents;
};

bool isTextColumn(const ColumnInfo& c)
{
    return c.declaredType.trimmed().startsWith(QLatin1String("TEXT"), Qt::CaseInsensitive);
}

// The values of a dependent row by its columns' types, or what keeps one from being read.
QString dependentValues(const QList<QStringView>& fields, const QList<ColumnInfo>& columns,
                        const QString& name, const QString& separator, QVariantList& values)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ColumnInfo& c = columns.at(i);
        const QStringView field = fields.at(i);
        const QString type = c.declaredType.trimmed().toUpper();
        if (type == QLatin1String("INTEGER")) {
            const std::optional<qlonglong> n = ExchangeFile::plainInteger(field);
            if (!n) {
                return QStringLiteral("'%1' is not a whole number, as the column '%2' of %3 needs")
                    .arg(field.left(40).toString(), c.name, name);
            }
            values << *n;
        } else if (type == QLatin1String("REAL")) {
            try {
                values << ExchangeFile::fileNumber(c.name, field, separator);
            } catch (const Error&) {
                return QStringLiteral("'%1' is not a number with the decimal separator '%2', as "
                                      "the column '%3' of %4 needs")
                    .arg(field.left(40).toString(), separator, c.name, name);
            }
        } else {
            values << field.toString();
        }
    }
    return {};
}

class Importer {
public:
    Importer(NavDatabase& db, Prompter& prompter, ImportHooks& hooks, const QString& path,
             ExchangeDatabase database, const ImportOptions& options)
        : m_db(db), m_prompter(prompter), m_hooks(hooks), m_options(options), m_file(path),
          m_table(exchangeTable(database)), m_columns(db.columns(m_table.table)),
          m_dependents(dependentTables(database))
    {
        for (const ColumnInfo& c : m_columns) {
            m_text << isTextColumn(c);
        }
        for (const Schema::AircraftTable& d : m_dependents) {
            m_dependentColumns << db.columns(d.name);
        }
    }

    bool run();

private:
    std::optional<FileCheck> check(EventPacer& pacer);
    bool import(const FileCheck& check, EventPacer& pacer);
    struct RecordStatements {
        PreparedStatement find; // whether a record with these keys is stored
        PreparedStatement insert;
        PreparedStatement update; // by the two keys
    };
    RecordStatements prepareStatements();
    // Writes the record of one line, or leaves it when the pilot keeps the stored one (false).
    // `fields` are left as views into `text`.
    bool writeRecord(const QString& text, QList<QStringView>& fields, const FileCheck& check,
                     RecordStatements& statements);
    // Keeps what the batch can keep and says why the import stopped.
    void failed(const Error& e);
    void succeeded();
    QVariantList values(const QList<QStringView>& fields, const FileCheck& check) const;
    struct PendingLine {
        int number;
        QByteArray bytes;
    };
    void checkDependents(FileCheck& result, const QList<PendingLine>& lines,
                         const QSet<QByteArray>& owners) const;
    QString dependentProblem(const QString& text, const FileCheck& check,
                             const QSet<QString>& owners, QSet<QString>& keys,
                             DependentRow& row) const;
    void writeDependents(const QString& owner, const FileCheck& check);
    ReplaceChoice ask(const QString& first, const QString& second);
    void fatal();
    void stopped(const Error& cause);

    NavDatabase& m_db;
    Prompter& m_prompter;
    ImportHooks& m_hooks;
    const ImportOptions m_options;
    QFile m_file;
    const ExchangeTable& m_table;
    const QList<ColumnInfo> m_columns;
    QList<bool> m_text; // by column: a text column, which takes a field as it stands
    const QList<Schema::AircraftTable>& m_dependents;
    QList<QList<ColumnInfo>> m_dependentColumns;
    std::vector<PreparedStatement> m_dependentDelete;
    std::vector<PreparedStatement> m_dependentInsert;
    int m_record = 1;
    int m_kept = 0; // records added or replaced and committed
    ReplaceAnswers m_answers;
    std::optional<TimedBatch> m_batch;
};

// A record the database refused for what it holds, as against a failure of the file or the
// disk, which no record causes.
bool isRecordRefusal(const Error& e)
{
    switch (e.number()) {
    case ErrorNumber::TypeConversion:
    case ErrorNumber::FieldTooSmall:
    case ErrorNumber::NumericOverflow:
    case SQLITE_TOOBIG:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

bool Importer::run()
{
    const QString fileName = QFileInfo(m_file.fileName()).fileName();
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_prompter.message(
            QStringLiteral("The file %1 cannot be read: %2")
                .arg(QFileInfo(m_file.fileName()).absoluteFilePath(), m_file.errorString()),
            MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    Progress& progress = m_hooks.progress;
    progress.open(QStringLiteral("Importing ") + fileName + QStringLiteral(" to ") +
                  m_table.pickName);
    EventPacer pacer(progress);
    const std::optional<FileCheck> checked = check(pacer);
    if (!checked) {
        progress.close();
        return false;
    }
    if (checked->corruptAt > 0) {
        progress.close();
        m_prompter.message(QStringLiteral("The Import file is corrupt at record number  %1. "
                                          "Make sure you specified the correct database for "
                                          "import")
                               .arg(checked->corruptAt),
                           MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    if (checked->corruptLine > 0) {
        progress.close();
        m_prompter.message(QStringLiteral("The Import file is corrupt at line %1: %2. Nothing was "
                                          "imported.")
                               .arg(checked->corruptLine)
                               .arg(checked->corruptReason),
                           MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    return import(*checked, pacer);
}

std::optional<FileCheck> Importer::check(EventPacer& pacer)
{
    Progress& progress = m_hooks.progress;
    progress.setText(QStringLiteral("Checking integrity of import data"));
    progress.setRange(CheckRange);
    FileCheck result;
    ExchangeFile::LineReader lines(m_file);
    QByteArrayView line;
    // Dependent rows are read once the whole file is known: its character set, and the records
    // they belong to.
    QList<PendingLine> dependentLines;
    QSet<QByteArray> owners;
    int lineNumber = 0;
    while (lines.next(line)) {
        ++lineNumber;
        if (result.utf8) {
            result.utf8 = line.isValidUtf8();
        }
        if (ExchangeFile::isComment(line)) {
            ++result.commentLines;
            if (ExchangeFile::isDependentLine(line)) {
                dependentLines.append({lineNumber, line.toByteArray()});
            }
            if (!result.decimalSeparator) {
                result.decimalSeparator =
                    ExchangeFile::separatorOfLine(QString::fromLatin1(line).trimmed());
            }
        } else {
            ++result.dataLines;
            // A control character belongs to no value (the export never writes one) and a
            // NUL ends a text for many readers: the file is not an exchange file.
            if (line.count(ExchangeFile::FieldSeparator) + 1 != m_columns.size() ||
                std::any_of(line.begin(), line.end(), [](char c) {
                    return ExchangeFile::isControlCharacter(static_cast<unsigned char>(c));
                })) {
                result.corruptAt = result.dataLines;
                return result;
            }
            if (!m_dependents.isEmpty()) {
                qsizetype start = 0;
                for (int i = 0; i < m_table.firstKey; ++i) {
                    start = line.indexOf(ExchangeFile::FieldSeparator, start) + 1;
                }
                const qsizetype end = line.indexOf(ExchangeFile::FieldSeparator, start);
                owners.insert(
                    line.sliced(start, (end < 0 ? line.size() : end) - start).toByteArray());
            }
            if (result.dataLines < CheckRange) {
                progress.setValue(result.dataLines);
            }
        }
        if (pacer.tick()) {
            return std::nullopt;
        }
    }
    if (m_file.error() != QFileDevice::NoError) {
        throw Error(ErrorNumber::FileError, m_file.errorString());
    }
    checkDependents(result, dependentLines, owners);
    return result;
}

void Importer::checkDependents(FileCheck& result, const QList<PendingLine>& lines,
                               const QSet<QByteArray>& owners) const
{
    if (lines.isEmpty()) {
        return;
    }
    auto decode = [&](const QByteArray& bytes) {
        return result.utf8 ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
    };
    QSet<QString> ownerTexts;
    for (const QByteArray& o : owners) {
        ownerTexts.insert(decode(o));
    }
    QSet<QString> keys;
    for (const PendingLine& line : lines) {
        DependentRow row;
        const QString problem = dependentProblem(decode(line.bytes), result, ownerTexts, keys, row);
        if (!problem.isEmpty()) {
            result.corruptLine = line.number;
            result.corruptReason = problem;
            result.dependents.clear();
            return;
        }
        row.line = line.number;
        const QString owner = row.values.at(0).toString();
        result.dependents[owner].append(std::move(row));
    }
    // An envelope the aircraft window would refuse is refused here too: the loading checks
    // would otherwise take a crossed outline for the aircraft's limits.
    for (auto it = result.dependents.cbegin(); it != result.dependents.cend(); ++it) {
        std::map<qlonglong, EnvelopePoint> bySeq;
        int firstLine = 0;
        for (const DependentRow& row : it.value()) {
            if (m_dependents.at(row.table).name != QLatin1String("acenvelope")) {
                continue;
            }
            // registration, seq, cg, weight
            bySeq[row.values.at(1).toLongLong()] = {row.values.at(2).toDouble(),
                                                    row.values.at(3).toDouble()};
            firstLine = firstLine == 0 ? row.line : std::min(firstLine, row.line);
        }
        QList<EnvelopePoint> points;
        for (const auto& [seq, point] : bySeq) {
            points.append(point);
        }
        const QString problem = envelopeProblem(points);
        if (!problem.isEmpty() && (result.corruptLine == 0 || firstLine < result.corruptLine)) {
            result.corruptLine = firstLine;
            result.corruptReason =
                QStringLiteral("the rows of acenvelope for '%1' make no envelope "
                               "(%2)")
                    .arg(it.key().left(40), problem.chopped(1));
        }
    }
    if (result.corruptLine > 0) {
        result.dependents.clear();
    }
}

// Why a dependent row's line cannot be imported, or nothing when `row` now holds it.
QString Importer::dependentProblem(const QString& text, const FileCheck& check,
                                   const QSet<QString>& owners, QSet<QString>& keys,
                                   DependentRow& row) const
{
    QList<QStringView> fields;
    ExchangeFile::splitFields(QStringView(text).sliced(qstrlen(ExchangeFile::DependentMark)),
                              fields);
    const QString name = fields.takeFirst().toString();
    const auto table = std::find_if(m_dependents.begin(), m_dependents.end(),
                                    [&](const Schema::AircraftTable& d) { return d.name == name; });
    if (table == m_dependents.end()) {
        return QStringLiteral("the table '%1' is not one the %2 carries")
            .arg(name.left(40), m_table.pickName);
    }
    row.table = table - m_dependents.begin();
    const QList<ColumnInfo>& columns = m_dependentColumns.at(row.table);
    if (fields.size() != columns.size()) {
        return QStringLiteral("it holds %1 values where a row of %2 has %3")
            .arg(fields.size())
            .arg(name)
            .arg(columns.size());
    }
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return ExchangeFile::isControlCharacter(c.unicode()); })) {
        return QStringLiteral("it holds a control character");
    }
    const QString separator =
        check.decimalSeparator ? *check.decimalSeparator : QString(QLocale().decimalPoint());
    if (QString problem = dependentValues(fields, columns, name, separator, row.values);
        !problem.isEmpty()) {
        return problem;
    }
    // Every dependent table starts with the registration of the aircraft it belongs to.
    const QString owner = row.values.at(0).toString();
    if (!owners.contains(owner)) {
        return QStringLiteral(
                   "its row of %1 belongs to the aircraft '%2', which is not in the file")
            .arg(name, owner.left(40));
    }
    QStringList key{name};
    for (const QString& k : table->key) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).name == k) {
                key << row.values.at(i).toString();
            }
        }
    }
    const QString joined = key.join(QChar(0x1F));
    if (keys.contains(joined)) {
        return QStringLiteral("its row of %1 repeats one given before for '%2' (the same %3)")
            .arg(name, owner.left(40), table->key.join(QStringLiteral(" and ")));
    }
    keys.insert(joined);
    return {};
}

// The record's dependent rows become those of the file: none there, none kept.
void Importer::writeDependents(const QString& owner, const FileCheck& check)
{
    for (PreparedStatement& remove : m_dependentDelete) {
        remove.execute({owner});
    }
    for (const DependentRow& row : check.dependents.value(owner)) {
        m_dependentInsert.at(static_cast<std::size_t>(row.table)).execute(row.values);
    }
}

QVariantList Importer::values(const QList<QStringView>& fields, const FileCheck& check) const
{
    QVariantList out;
    out.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ColumnInfo& c = m_columns.at(i);
        const QStringView field = fields.at(i);
        // A text column keeps its text; so does a number when the file names no separator: the
        // reader's regional settings then apply, as the adapter reads a text. The export writes
        // an empty value as nothing: nothing reads back as empty.
        if (m_text.at(i) || (!field.isEmpty() && !check.decimalSeparator)) {
            out << field.toString();
        } else if (field.isEmpty()) {
            out << QVariant();
        } else {
            out << ExchangeFile::fileNumber(c.name, field, *check.decimalSeparator);
        }
    }
    return out;
}

ReplaceChoice Importer::ask(const QString& first, const QString& second)
{
    // Nothing waits uncommitted while the pilot thinks.
    m_batch->commit();
    return m_hooks.askReplace(first, second, m_record);
}

void Importer::fatal()
{
    const Answer a = m_prompter.message(
        QStringLiteral("Record number %1 was corrupt, Aborting import. Please check the import "
                       "file for errors")
            .arg(m_record),
        MessageIcon::Error, MessageButtons::OkHelp, QStringLiteral("Fatal error importing files"));
    if (a == Answer::Help && m_hooks.showHelp) {
        m_hooks.showHelp(ImportHelpTopic);
    }
}

void Importer::stopped(const Error& cause)
{
    m_prompter.message(QStringLiteral("The import stopped: %1\n\nRecords imported and kept before "
                                      "it stopped: %2")
                           .arg(cause.description())
                           .arg(m_kept),
                       MessageIcon::Exclamation, MessageButtons::Ok);
}

bool Importer::import(const FileCheck& check, EventPacer& pacer)
{
    Progress& progress = m_hooks.progress;
    progress.setRange(check.dataLines + 1);
    progress.setText(QStringLiteral("Searching for data to import"));
    if (!m_file.seek(0)) {
        throw Error(ErrorNumber::FileError, m_file.errorString());
    }

    RecordStatements statements = prepareStatements();
    m_batch.emplace(m_db, m_options.batchMs, [this] { m_kept = m_record - 1; });
    ExchangeFile::LineReader lines(m_file);
    QByteArrayView line;
    // Views into the line, kept from record to record: a number field is read without a text
    // of its own.
    QList<QStringView> fields;
    QString text;
    int linesRead = 0;
    // The latest record's keys, shown when the window next repaints.
    QString shownFirst;
    QString shownSecond;
    bool textPending = false;
    try {
        while (lines.next(line)) {
            ++linesRead;
            if (linesRead - check.commentLines > 0) {
                progress.setValue(linesRead - check.commentLines);
            }
            if (!ExchangeFile::isComment(line)) {
                text = check.utf8 ? QString::fromUtf8(line) : decodeWindows1252(line);
                if (writeRecord(text, fields, check, statements)) {
                    shownFirst = fields.at(m_table.firstKey).toString();
                    shownSecond = fields.at(m_table.secondKey).toString();
                    textPending = true;
                }
            }
            // A batch is also committed before every question and at any end.
            m_batch->tick();
            if (textPending && pacer.due()) {
                progress.setText(QStringLiteral("Importing data ") + shownFirst + QLatin1Char(' ') +
                                 shownSecond);
                textPending = false;
            }
            if (pacer.tick()) {
                // The program is ending: keep what is done, say nothing more.
                m_batch->keep();
                progress.close();
                return false;
            }
        }
        if (m_file.error() != QFileDevice::NoError) {
            throw Error(ErrorNumber::FileError, m_file.errorString());
        }
        m_batch->finish();
    } catch (const Error& e) {
        failed(e);
        return false;
    }
    succeeded();
    return true;
}

void Importer::succeeded()
{
    m_file.close();
    m_hooks.progress.close();
    m_prompter.message(QStringLiteral("Imported %1 records successfully.").arg(m_record - 1),
                       MessageIcon::Information, MessageButtons::Ok);
}

Importer::RecordStatements Importer::prepareStatements()
{
    const QString firstKey = NavDatabase::quoteIdentifier(m_columns.at(m_table.firstKey).name);
    const QString secondKey = NavDatabase::quoteIdentifier(m_columns.at(m_table.secondKey).name);
    const QString byKeys = firstKey + QStringLiteral("=? AND ") + secondKey + QStringLiteral("=?");
    PreparedStatement find =
        m_db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                         .arg(NavDatabase::quoteIdentifier(m_table.table), byKeys));
    PreparedStatement insert = m_db.prepareInsert(m_table.table);
    PreparedStatement update = m_db.prepareUpdate(
        m_table.table, {m_columns.at(m_table.firstKey).name, m_columns.at(m_table.secondKey).name});
    for (const Schema::AircraftTable& d : m_dependents) {
        m_dependentDelete.push_back(
            m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE registration=?")
                             .arg(NavDatabase::quoteIdentifier(d.name))));
        m_dependentInsert.push_back(m_db.prepareInsert(d.name));
    }
    return RecordStatements{std::move(find), std::move(insert), std::move(update)};
}

bool Importer::writeRecord(const QString& text, QList<QStringView>& fields, const FileCheck& check,
                           RecordStatements& statements)
{
    ExchangeFile::splitFields(text, fields);
    if (fields.size() != static_cast<int>(m_columns.size())) {
        // The file changed since it was checked.
        throw Error(ErrorNumber::FileError, QStringLiteral("The file changed during the import"));
    }
    const QString first = fields.at(m_table.firstKey).toString();
    const QString second = fields.at(m_table.secondKey).toString();
    bool replace = false;
    if (statements.find.exists({first, second})) {
        replace = m_answers.replaces([&] { return ask(first, second); });
        if (!replace) {
            return false;
        }
    }
    // One statement writes the whole record: a value or row the database refuses leaves the
    // table as it was, and the batch keeps the records before it.
    QVariantList row = values(fields, check);
    // A record with dependent rows is one unit with them within the batch; a record alone is one
    // statement, whole or not at all by itself.
    std::optional<Transaction> unit;
    if (!m_dependents.isEmpty()) {
        unit.emplace(m_db);
    }
    if (replace) {
        row << first << second;
        statements.update.execute(row);
    } else {
        statements.insert.execute(row);
    }
    if (unit) {
        writeDependents(first, check);
        unit->commit();
    }
    ++m_record;
    return true;
}

void Importer::failed(const Error& e)
{
    // The records before the failure are kept where the engine can keep them.
    const std::optional<Error> lost = m_batch->keep();
    m_file.close();
    m_hooks.progress.close();
    if (!lost && isRecordRefusal(e)) {
        fatal();
    } else {
        stopped(lost ? *lost : e);
    }
}

} // namespace

bool ImportFile(NavDatabase& db, Prompter& prompter, ImportHooks& hooks, const QString& path,
                ExchangeDatabase database, const ImportOptions& options)
{
    try {
        Importer importer(db, prompter, hooks, path, database, options);
        return importer.run();
    } catch (const Error& e) {
        hooks.progress.close();
        prompter.message(QStringLiteral("The import stopped: ") + e.description(),
                         MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
}

} // namespace corvane
