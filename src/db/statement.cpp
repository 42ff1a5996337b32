// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/statement.h"

#include "base/error.h"
#include "db/columnconversion.h"
#include "db/engine.h"
#include "db/lockholder.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <sqlite3.h>

namespace corvane {

namespace detail {

// Atomic, so connections on different threads draw distinct, rising numbers. The first is 1, which
// leaves 0 to mean that nothing has been written yet.
quint64 nextChange()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

QString databaseFile(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Every path throws, so callers need no handling after the call. Call it straight after the
// failure, before another call on the connection changes the engine's message.
void throwEngineError(sqlite3* db, int code, const QString& context)
{
    // Extended result codes carry the primary one in their low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xff gives 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    const QString file = QDir::toNativeSeparators(databaseFile(db));
    if (primary == SQLITE_FULL) {
        throw Error(primary,
                    QStringLiteral("The disk is full; the database %1 could not be written. Make "
                                   "room on that disk and try again.")
                        .arg(file));
    }
    // The engine also says "busy" for a commit that its own running statements hold up.
    if (primary == SQLITE_BUSY && qstrcmp(sqlite3_errmsg(db), "database is locked") == 0) {
        // Only the plain lock message is put down to another program; other busy errors keep the
        // engine's own words below. Without a known holder the brackets are left out.
        const QString holder = databaseLockHolder(databaseFile(db));
        throw Error(
            primary,
            QStringLiteral("The database %1 is busy with another program%2. Try again "
                           "when it has finished.")
                .arg(file, holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder)));
    }
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (!context.isEmpty()) {
        text += QStringLiteral(" (") + context + QLatin1Char(')');
    }
    throw Error(primary, text);
}

// Goes by the kind stored in this row, not by the column's declared type, so one column can give
// different types from row to row. Texts and blobs are copied and outlive the next step.
QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                              sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default:
        return QVariant();
    }
}

// --- Statement -------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, OpenWork* work, const QString& sql, const QVariantList& params)
    : Statement(db, work, sql)
{
    // The delegated constructor has finished, so the object counts as built: if bind() throws, the
    // destructor runs and finalizes the statement.
    bind(params);
}

Statement::Statement(sqlite3* db, OpenWork* work, const QString& sql) : m_db(db), m_work(work)
{
    // A statement refused after it was prepared is finalized here: the destructor does not run
    // for a half-built object, and a statement left open keeps the file and memory held until the
    // connection closes, which then cannot.
    try {
        prepare(sql);
    } catch (...) {
        sqlite3_finalize(m_stmt);
        throw;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const QVariantList& params)
{
    beginBinding(params.size());
    for (int i = 0; i < params.size(); ++i) {
        // The engine counts parameters from 1, the list from 0.
        bindValue(i + 1, params.at(i));
    }
    endBinding();
}

// Starts every new set of values. The reset comes first because the engine refuses to bind while a
// run is under way. The count must match exactly: a parameter left unbound would silently run as
// NULL, so three placeholders with two values are refused.
void Statement::beginBinding(qsizetype count)
{
    sqlite3_reset(m_stmt);
    // Nothing may point into the texts of the earlier run once they are let go.
    sqlite3_clear_bindings(m_stmt);
    m_bytes.clear();
    m_pending.clear();
    if (sqlite3_bind_parameter_count(m_stmt) != count) {
        throw Error(SQLITE_RANGE,
                    QStringLiteral("The statement's parameters do not match the values given"));
    }
}

// Pointers are taken only here because m_bytes may move while it grows; until then each piece is
// an offset and a size. "AB" followed by "CDE" is kept as (0, 2) and (2, 3) in "ABCDE". Nothing
// may be added to m_bytes after this until the next beginBinding().
void Statement::endBinding()
{
    // Texts and blobs are bound where they lie, kept until the next run or the end of the
    // statement: the engine's own copy of each would cost an allocation it also wipes on release.
    for (const Bytes& b : m_pending) {
        const char* data = m_bytes.data() + b.begin;
        const int size = static_cast<int>(b.size);
        check(b.text ? sqlite3_bind_text(m_stmt, b.pos, data, size, SQLITE_STATIC)
                     : sqlite3_bind_blob(m_stmt, b.pos, data, size, SQLITE_STATIC));
    }
}

void Statement::check(int bound) const
{
    if (bound != SQLITE_OK) {
        throwEngineError(m_db, bound);
    }
}

// True when the statement stands on a row, false when it has finished. Once the engine has undone
// the open unit of work, the failure that caused it is thrown again and the statement does not
// run.
bool Statement::step()
{
    if (undone()) {
        throw *m_work->undoneBy;
    }
    // Taken before the run, so a run that fails midway still counts as a write. At worst an
    // unchanged table looks changed.
    for (quint64* written : m_writes) {
        *written = nextChange();
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The error is built before the reset, while the engine's message still belongs to this
        // failure.
        try {
            throwEngineError(m_db, rc);
        } catch (const Error& e) {
            sqlite3_reset(m_stmt);
            // Autocommit is on when no transaction is open. If a unit of work is still counted as
            // open, the engine has rolled it back by itself. The first such failure is kept, as
            // later ones only follow from it.
            if (m_work && m_work->depth > 0 && sqlite3_get_autocommit(m_db) && !m_work->undoneBy) {
                m_work->undoneBy = e;
            }
            throw;
        }
    }
    return rc == SQLITE_ROW;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

// Autocommit is part of the test because only without a transaction would each further statement
// be kept on its own. A statement without an OpenWork is never held back.
bool Statement::undone() const
{
    return m_work && m_work->depth > 0 && m_work->undoneBy && sqlite3_get_autocommit(m_db);
}

void Statement::prepare(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (m_work) {
        // Points at this statement's own list for the time of the prepare call only. It is cleared
        // before the result is looked at, so that a throw cannot leave it pointing into a
        // destroyed statement.
        m_work->preparing = &m_writes;
    }
    const int rc =
        sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &m_stmt, &tail);
    if (m_work) {
        m_work->preparing = nullptr;
        // A write the engine named no table for (VACUUM renumbers rows) may change any.
        if (m_stmt && m_writes.empty() && !sqlite3_stmt_readonly(m_stmt)) {
            // Each step then renews `everything` in place of a single table's number. A SELECT is
            // read-only and keeps the list empty, so its steps take no number.
            m_writes.push_back(&m_work->everything);
        }
    }
    if (rc != SQLITE_OK) {
        throwEngineError(m_db, rc);
    }
    // Anything after the first statement other than blanks and a ';' is refused, so a
    // statement's text can never grow a second one.
    const QByteArray rest = QByteArray(tail).trimmed();
    if (!rest.isEmpty() && rest != ";") {
        throw Error(SQLITE_MISUSE, QStringLiteral("Only one statement may be run at a time"));
    }
}

void Statement::bindNull(int pos)
{
    check(sqlite3_bind_null(m_stmt, pos));
}

void Statement::bindInteger(int pos, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, pos, value));
}

void Statement::bindReal(int pos, double value)
{
    check(sqlite3_bind_double(m_stmt, pos, value));
}

// The stored kind follows the QVariant's type: true becomes the integer 1, whole numbers stay
// integers, and a type not listed is written as the text toString() makes of it.
void Statement::bindValue(int pos, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        bindNull(pos);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        bindInteger(pos, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        bindInteger(pos, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bindReal(pos, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray* bytes = static_cast<const QByteArray*>(v.constData());
        bindBytes(pos, *bytes, false);
        return;
    }
    case QMetaType::QString:
        bindText(pos, *static_cast<const QString*>(v.constData()));
        return;
    default:
        bindText(pos, v.toString());
        return;
    }
}

// Only collects: the start is noted before the bytes are appended, and endBinding() does the
// binding. The flag matters because the engine never treats a text and a blob as equal, even with
// the same bytes.
void Statement::bindBytes(int pos, QByteArrayView bytes, bool text)
{
    m_pending.push_back({pos, m_bytes.size(), std::size_t(bytes.size()), text});
    m_bytes.append(bytes.data(), std::size_t(bytes.size()));
}

// Most texts are plain ASCII, whose UTF-8 is their characters as they are.
void Statement::bindText(int pos, const QString& text)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // One character from 0x80 up sends the whole text through toUtf8(). The scan runs before
        // anything is appended, so no half-copied text is left in m_bytes.
        if (chars[i] >= 0x80) {
            bindBytes(pos, text.toUtf8(), true);
            return;
        }
    }
    // Each character is now known to take one byte, so the room for all n is made at once.
    const std::size_t begin = m_bytes.size();
    m_bytes.resize(begin + std::size_t(n));
    char* out = m_bytes.data() + begin;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = static_cast<char>(chars[i]);
    }
    m_pending.push_back({pos, begin, std::size_t(n), true});
}

} // namespace detail

// --- Row and RowSet --------------------------------------------------------------------------

Row::Row(std::shared_ptr<const Columns> columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

// The empty set is static, so the reference stays good for a row that has no columns of its own.
const Row::Columns& Row::columns() const
{
    static const Columns none;
    return m_columns ? *m_columns : none;
}

// Whoever fills Columns must use lower-case keys, as the name is lowered before the search:
// "Version" and "VERSION" both look for "version". An unknown name throws, so a null result means
// that the field itself is NULL.
QVariant Row::value(const QString& column) const
{
    const Columns& names = columns();
    const auto it = names.index.constFind(column.toLower());
    if (it == names.index.constEnd()) {
        throw Error(ErrorNumber::UnknownField,
                    QStringLiteral("Item not found in this collection: no field '%1'").arg(column));
    }
    return m_values.at(it.value());
}

QVariant Row::value(int position) const
{
    if (position < 0 || position >= m_values.size()) {
        throw Error(ErrorNumber::UnknownField,
                    QStringLiteral("Item not found in this collection: no field %1").arg(position));
    }
    return m_values.at(position);
}

// The reference is good only as long as this RowSet lives and keeps its rows.
const Row& RowSet::first() const
{
    if (m_rows.empty()) {
        throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    }
    return m_rows.front();
}

// --- PreparedStatement and Cursor ------------------------------------------------------------

struct PreparedStatement::Impl {
    Impl(sqlite3* db, detail::OpenWork* work, const QString& sql, QList<ColumnInfo> types)
        : statement(db, work, sql), convertTo(std::move(types))
    {
        // Read once: a statement run for every record of a file converts the same columns.
        for (const ColumnInfo& c : convertTo) {
            columnTypes << parseColumnType(c.declaredType);
        }
    }
    detail::Statement statement;
    QList<ColumnInfo> convertTo;
    // Runs parallel to convertTo: entry i of both describes the i-th value.
    QList<ColumnType> columnTypes;
    // Per converted value, whether it is bound: a key an update matches on is checked, not bound.
    // Empty: all are.
    QList<bool> written;
};

PreparedStatement::PreparedStatement(sqlite3* db, detail::OpenWork* work, const QString& sql,
                                     const QList<ColumnInfo>& convertTo, QList<bool> written)
    : m_impl(std::make_unique<Impl>(db, work, sql, convertTo))
{
    // Unless empty, it needs an entry for each converted value, since bind() counts and indexes it
    // without a check of its own.
    m_impl->written = std::move(written);
}
// Defaulted here and not in the header, because unique_ptr can destroy Impl only where the type is
// complete.
PreparedStatement::~PreparedStatement() = default;
PreparedStatement::PreparedStatement(PreparedStatement&& other) noexcept = default;

namespace {

// The common cases of convertToColumnType bound straight away, with the same result: a text that
// fits its text column, a plain number that fits its number column, anything for a column of no
// known type. False for the rest, and for every value convertToColumnType refuses, which then
// goes through it.
bool bindAsConverted(detail::Statement& st, int pos, const ColumnType& type, const QVariant& v)
{
    // Every return of false below comes before anything is bound, so the caller can use the same
    // position again.
    if (!v.isValid() || v.isNull()) {
        st.bindNull(pos);
        return true;
    }
    const int id = v.typeId();
    if (type.kind == ColumnType::Kind::Text) {
        if (id != QMetaType::QString) {
            return false;
        }
        const QString& text = *static_cast<const QString*>(v.constData());
        // A negative maxLength means no limit. For TEXT(50) a text of 50 UTF-16 units is bound
        // here, one of 51 goes to convertToColumnType().
        if (type.maxLength >= 0 && text.size() > type.maxLength) {
            return false;
        }
        st.bindText(pos, text);
        return true;
    }
    if (type.kind == ColumnType::Kind::Other) {
        st.bindValue(pos, v);
        return true;
    }
    // Each cast must match the type id exactly, as it reads the QVariant's storage directly. A
    // double holds every 32-bit int exactly, so the range checks lose nothing.
    double d = 0;
    switch (id) {
    case QMetaType::Int:
        d = *static_cast<const int*>(v.constData());
        break;
    case QMetaType::Double:
        d = *static_cast<const double*>(v.constData());
        break;
    case QMetaType::Float:
        d = *static_cast<const float*>(v.constData());
        break;
    default:
        return false;
    }
    switch (type.kind) {
    case ColumnType::Kind::SmallInt:
        // A whole number in range is its own rounding.
        if (id != QMetaType::Int || d < -32768.0 || d > 32767.0) {
            // So 32767 is bound here, while 32768, or a double even if it is 3.0, is left to
            // convertToColumnType().
            return false;
        }
        st.bindInteger(pos, static_cast<qint64>(d));
        return true;
    case ColumnType::Kind::Float:
        // Checked before the narrowing, since converting a double beyond float's range is
        // undefined.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
            return false;
        }
        // Narrowed and widened again so that the column holds single precision: 0.1 is stored as
        // about 0.10000000149.
        st.bindReal(pos, static_cast<double>(static_cast<float>(d)));
        return true;
    case ColumnType::Kind::Double:
        // The engine would store a NaN as NULL.
        if (!std::isfinite(d)) {
            return false;
        }
        st.bindReal(pos, d);
        return true;
    default:
        return false;
    }
}

} // namespace

// Converts, checks and binds the values ahead of a run. A refused value throws here, before the
// statement has taken a step.
void PreparedStatement::bind(const QVariantList& values)
{
    detail::Statement& st = m_impl->statement;
    if (m_impl->convertTo.isEmpty()) {
        st.bind(values);
        return;
    }
    // Each value is converted and bound in one pass, without a converted copy of the list.
    const qsizetype n = std::min(values.size(), m_impl->convertTo.size());
    const QList<bool>& written = m_impl->written;
    // Values beyond the converted ones are bound as they are. With three converted columns,
    // written = {true, false, true} and four values, n is 3 and the count 2 + 1 = 3: the first,
    // third and fourth values take positions 1, 2 and 3, and the second is only checked.
    const qsizetype count =
        (written.isEmpty() ? n : std::count(written.begin(), written.begin() + n, true)) +
        (values.size() - n);
    st.beginBinding(count);
    int pos = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i >= n) {
            st.bindValue(++pos, values.at(i));
            continue;
        }
        const bool bound = written.isEmpty() || written.at(i);
        // The position moves on only after a successful bind, so the slower way below starts from
        // the same one.
        if (bound && bindAsConverted(st, pos + 1, m_impl->columnTypes.at(i), values.at(i))) {
            ++pos;
            continue;
        }
        // Also done for a value that is not bound: its result is dropped, but a refusal still
        // throws.
        const QVariant value = convertToColumnType(m_impl->convertTo.at(i).name,
                                                   m_impl->columnTypes.at(i), values.at(i));
        if (bound) {
            st.bindValue(++pos, value);
        }
    }
    st.endBinding();
}

// Any rows the statement gives are stepped over and dropped.
int PreparedStatement::execute(const QVariantList& values)
{
    bind(values);
    detail::Statement& st = m_impl->statement;
    while (st.step()) {
    }
    // Reset at once so a finished statement holds no lock on the table.
    st.reset();
    // The engine counts for INSERT, UPDATE and DELETE only; after another kind of statement this
    // is still the count of an earlier one.
    return sqlite3_changes(sqlite3_db_handle(st.get()));
}

bool PreparedStatement::exists(const QVariantList& values)
{
    bind(values);
    // One step answers the question, and the reset ends the run without fetching further rows.
    const bool found = m_impl->statement.step();
    m_impl->statement.reset();
    return found;
}

std::optional<qint64> PreparedStatement::integer(const QVariantList& values)
{
    bind(values);
    detail::Statement& st = m_impl->statement;
    std::optional<qint64> value;
    if (st.step()) {
        // The engine converts what it finds, and NULL becomes 0. SELECT max(x) on an empty table
        // gives one row holding NULL, so the result is 0; an empty optional means that there was
        // no row.
        value = sqlite3_column_int64(st.get(), 0);
    }
    st.reset();
    return value;
}

// The number belongs to the connection, not to this statement, so read it before anything else
// inserts.
qint64 PreparedStatement::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(sqlite3_db_handle(m_impl->statement.get()));
}

struct Cursor::Impl {
    Impl(sqlite3* db, detail::OpenWork* work, const QString& sql, const QVariantList& params)
        : statement(db, work, sql, params)
    {
        // The names are known from preparing alone, so they are there before the first next() and
        // for a result without rows.
        const int n = sqlite3_column_count(statement.get());
        for (int i = 0; i < n; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(statement.get(), i));
        }
    }
    sqlite3_stmt* get() const { return statement.get(); }
    // Guards every field reader. onRow is false before the first next() and after the last row,
    // where the engine leaves reading a column undefined.
    void check(int position) const
    {
        if (!onRow || position < 0 || position >= names.size()) {
            throw Error(
                ErrorNumber::UnknownField,
                QStringLiteral("Item not found in this collection: no field %1").arg(position));
        }
    }

    detail::Statement statement;
    QStringList names;
    bool onRow = false;
};

Cursor::Cursor(sqlite3* db, detail::OpenWork* work, const QString& sql, const QVariantList& params)
    : m_impl(std::make_unique<Impl>(db, work, sql, params))
{
}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&& other) noexcept = default;

// Stop at the first false: one more step would make the engine start the query again from its
// first row.
bool Cursor::next()
{
    m_impl->onRow = m_impl->statement.step();
    return m_impl->onRow;
}

int Cursor::columnCount() const
{
    return static_cast<int>(m_impl->names.size());
}

const QStringList& Cursor::columnNames() const
{
    return m_impl->names;
}

QVariant Cursor::value(int position) const
{
    m_impl->check(position);
    return detail::columnValue(m_impl->get(), position);
}

// Ask for the kind before using a reader of another type: once the engine has converted a field,
// the type it reports is undefined.
Cursor::Kind Cursor::kind(int position) const
{
    m_impl->check(position);
    switch (sqlite3_column_type(m_impl->get(), position)) {
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Null;
    }
}

// Does not check the kind: the engine converts, so a NULL reads as 0 and a real loses its
// fraction.
qint64 Cursor::integer(int position) const
{
    m_impl->check(position);
    return sqlite3_column_int64(m_impl->get(), position);
}

double Cursor::real(int position) const
{
    m_impl->check(position);
    return sqlite3_column_double(m_impl->get(), position);
}

QByteArrayView Cursor::utf8(int position) const
{
    m_impl->check(position);
    // The text is fetched before its size, because fetching may convert the field and the size
    // must be that of the converted form. The view points into the engine's memory, and a NULL
    // gives an empty one.
    const auto* text = sqlite3_column_text(m_impl->get(), position);
    return QByteArrayView(reinterpret_cast<const char*>(text),
                          sqlite3_column_bytes(m_impl->get(), position));
}

} // namespace corvane
