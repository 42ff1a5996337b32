#include "exchange/importfile.h"

#include "base/error.h"
#include "base/prompter.h"
#include "db/navdatabase.h"
#include "exchange/exchangeprogress.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <optional>

namespace corvane {

namespace {

// The bar of the first pass counts lines up to this.
constexpr int CheckRange = 100;

// Lines of the file without their CR LF (or LF).
class LineReader {
public:
    explicit LineReader(QFile& file) : m_file(file) {}

    bool next(QByteArray& line)
    {
        if (m_file.atEnd()) {
            return false;
        }
        line = m_file.readLine();
        if (line.endsWith('\n')) {
            line.chop(1);
            if (line.endsWith('\r')) {
                line.chop(1);
            }
        }
        if (m_first) {
            m_first = false;
            if (line.startsWith("\xEF\xBB\xBF")) {
                line.remove(0, 3);
            }
        }
        return true;
    }

private:
    QFile& m_file;
    bool m_first = true;
};

bool isComment(QByteArrayView line)
{
    return line.contains(ExchangeFile::CommentMark);
}

// What the first pass learns about the file.
struct FileCheck {
    int dataLines = 0;
    int commentLines = 0;
    int corruptAt = 0; // the first data line of a wrong field count, or 0
    bool utf8 = true;
    std::optional<QString> decimalSeparator;
};

// A number field read with the separator the file names: nothing else counts as a decimal
// separator, and no thousands separator is taken.
double fileNumber(const QString& column, const QString& text, const QString& separator)
{
    QString plain = text.trimmed();
    bool ok = separator == QLatin1String(".") || !plain.contains(QLatin1Char('.'));
    if (ok) {
        plain.replace(separator, QStringLiteral("."));
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        const double d = c.toDouble(plain, &ok);
        if (ok) {
            return d;
        }
    }
    throw Error(ErrorNumber::TypeConversion,
                QStringLiteral("Data type conversion error: '%1' is not a number with the "
                               "decimal separator '%2', as the field '%3' needs")
                    .arg(text.left(40), separator, column));
}

bool isTextColumn(const ColumnInfo& c)
{
    return c.declaredType.trimmed().startsWith(QLatin1String("TEXT"), Qt::CaseInsensitive);
}

class Importer {
public:
    Importer(NavDatabase& db, Prompter& prompter, ImportHooks& hooks, const QString& path,
             ExchangeDatabase database, const ImportOptions& options)
        : m_db(db), m_prompter(prompter), m_hooks(hooks), m_options(options), m_file(path),
          m_table(exchangeTable(database)), m_columns(db.columns(m_table.table))
    {
    }

    bool run();

private:
    enum class Mode { Ask, KeepThis, KeepAll, ReplaceThis, ReplaceAll };

    std::optional<FileCheck> check(EventPacer& pacer);
    bool import(const FileCheck& check, EventPacer& pacer);
    QVariantList values(const QStringList& fields, const FileCheck& check) const;
    Mode ask(const QString& first, const QString& second);
    void begin() { m_db.execute(QStringLiteral("SAVEPOINT exchange_batch")); }
    void commit() { m_db.execute(QStringLiteral("RELEASE exchange_batch")); }
    void rollbackOpenWork();
    void fatal();

    NavDatabase& m_db;
    Prompter& m_prompter;
    ImportHooks& m_hooks;
    const ImportOptions m_options;
    QFile m_file;
    const ExchangeTable& m_table;
    const QList<ColumnInfo> m_columns;
    int m_record = 1;
    Mode m_mode = Mode::Ask;
};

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
    ExchangeProgress& progress = m_hooks.progress;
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
    return import(*checked, pacer);
}

std::optional<FileCheck> Importer::check(EventPacer& pacer)
{
    ExchangeProgress& progress = m_hooks.progress;
    progress.setText(QStringLiteral("Checking integrity of import data"));
    progress.setRange(CheckRange);
    FileCheck result;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    LineReader lines(m_file);
    QByteArray line;
    while (lines.next(line)) {
        if (result.utf8) {
            const QString decoded = utf8(line);
            result.utf8 = !utf8.hasError();
        }
        if (isComment(line)) {
            ++result.commentLines;
            if (!result.decimalSeparator) {
                result.decimalSeparator =
                    ExchangeFile::separatorOfLine(QString::fromLatin1(line).trimmed());
            }
        } else {
            ++result.dataLines;
            // A NUL byte belongs to no text: the file is not an exchange file.
            if (line.count(ExchangeFile::FieldSeparator) + 1 != m_columns.size() ||
                line.contains('\0')) {
                result.corruptAt = result.dataLines;
                return result;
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
    return result;
}

QVariantList Importer::values(const QStringList& fields, const FileCheck& check) const
{
    QVariantList out;
    out.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ColumnInfo& c = m_columns.at(i);
        const QString& field = fields.at(i);
        if (isTextColumn(c)) {
            out << field;
        } else if (field.isEmpty()) {
            // The export writes an empty value as nothing: nothing reads back as empty.
            out << QVariant();
        } else if (check.decimalSeparator) {
            out << fileNumber(c.name, field, *check.decimalSeparator);
        } else {
            // No separator line: the reader's regional settings, as the adapter reads a text.
            out << field;
        }
    }
    return out;
}

Importer::Mode Importer::ask(const QString& first, const QString& second)
{
    // Nothing waits uncommitted while the pilot thinks.
    commit();
    const ReplaceChoice choice = m_hooks.askReplace(first, second, m_record);
    begin();
    switch (choice) {
    case ReplaceChoice::KeepAll:
        return Mode::KeepAll;
    case ReplaceChoice::Replace:
        return Mode::ReplaceThis;
    case ReplaceChoice::ReplaceAll:
        return Mode::ReplaceAll;
    case ReplaceChoice::KeepThis:
        break;
    }
    return Mode::KeepThis;
}

void Importer::rollbackOpenWork()
{
    try {
        m_db.execute(QStringLiteral("ROLLBACK TO exchange_record"));
        m_db.execute(QStringLiteral("RELEASE exchange_record"));
    } catch (const Error&) {
        // No record was open.
    }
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

bool Importer::import(const FileCheck& check, EventPacer& pacer)
{
    ExchangeProgress& progress = m_hooks.progress;
    progress.setRange(check.dataLines + 1);
    progress.setText(QStringLiteral("Searching for data to import"));
    if (!m_file.seek(0)) {
        throw Error(ErrorNumber::FileError, m_file.errorString());
    }

    const QString firstKey = NavDatabase::quoteIdentifier(m_columns.at(m_table.firstKey).name);
    const QString secondKey = NavDatabase::quoteIdentifier(m_columns.at(m_table.secondKey).name);
    const QString byKeys = firstKey + QStringLiteral("=? AND ") + secondKey + QStringLiteral("=?");
    PreparedStatement find =
        m_db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                         .arg(NavDatabase::quoteIdentifier(m_table.table), byKeys));
    PreparedStatement insert = m_db.prepareInsert(m_table.table);
    PreparedStatement update = m_db.prepareUpdate(m_table.table, byKeys);
    PreparedStatement recordBegin = m_db.prepare(QStringLiteral("SAVEPOINT exchange_record"));
    PreparedStatement recordEnd = m_db.prepare(QStringLiteral("RELEASE exchange_record"));

    begin();
    QElapsedTimer batch;
    batch.start();
    LineReader lines(m_file);
    QByteArray line;
    int linesRead = 0;
    const int columnCount = static_cast<int>(m_columns.size());
    try {
        while (lines.next(line)) {
            ++linesRead;
            if (linesRead - check.commentLines > 0) {
                progress.setValue(linesRead - check.commentLines);
            }
            if (!isComment(line)) {
                const QString text = check.utf8 ? QString::fromUtf8(line) : decodeWindows1252(line);
                const QStringList fields = text.split(QLatin1Char(ExchangeFile::FieldSeparator));
                if (fields.size() != columnCount) {
                    // The file changed since it was checked.
                    throw Error(ErrorNumber::FileError,
                                QStringLiteral("The file changed during the import"));
                }
                const QString& first = fields.at(m_table.firstKey);
                const QString& second = fields.at(m_table.secondKey);
                bool write = true;
                bool replace = false;
                if (find.exists({first, second})) {
                    if (m_mode == Mode::Ask || m_mode == Mode::KeepThis ||
                        m_mode == Mode::ReplaceThis) {
                        m_mode = ask(first, second);
                    }
                    replace = m_mode == Mode::ReplaceThis || m_mode == Mode::ReplaceAll;
                    write = replace;
                }
                if (write) {
                    QVariantList row = values(fields, check);
                    recordBegin.execute();
                    if (replace) {
                        row << first << second;
                        update.execute(row);
                    } else {
                        insert.execute(row);
                    }
                    recordEnd.execute();
                    ++m_record;
                    progress.setText(QStringLiteral("Importing data ") + first + QLatin1Char(' ') +
                                     second);
                }
            }
            // A batch is also committed before every question and at any end.
            if (batch.elapsed() >= m_options.batchMs) {
                commit();
                begin();
                batch.restart();
            }
            if (pacer.tick()) {
                // The program is ending: keep what is done, say nothing more.
                commit();
                progress.close();
                return false;
            }
        }
        if (m_file.error() != QFileDevice::NoError) {
            throw Error(ErrorNumber::FileError, m_file.errorString());
        }
        commit();
    } catch (const Error&) {
        rollbackOpenWork();
        commit();
        m_file.close();
        progress.close();
        fatal();
        return false;
    }
    m_file.close();
    progress.close();
    m_prompter.message(QStringLiteral("Imported %1 records successfully.").arg(m_record - 1),
                       MessageIcon::Information, MessageButtons::Ok);
    return true;
}

} // namespace

bool ImportFile(NavDatabase& db, Prompter& prompter, ImportHooks& hooks, const QString& path,
                ExchangeDatabase database, const ImportOptions& options)
{
    try {
        Importer importer(db, prompter, hooks, path, database, options);
        return importer.run();
    } catch (const Error& e) {
        // A batch left open by a failed commit would hold every later write of the program.
        for (const char* sql : {"ROLLBACK TO exchange_batch", "RELEASE exchange_batch"}) {
            try {
                db.execute(QString::fromLatin1(sql));
            } catch (const Error&) {
                // None was open.
            }
        }
        hooks.progress.close();
        prompter.message(QStringLiteral("The import stopped: ") + e.description(),
                         MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
}

} // namespace corvane
