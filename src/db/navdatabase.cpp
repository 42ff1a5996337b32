#include "db/navdatabase.h"

#include "base/error.h"
#include "base/writeguard.h"
#include "db/columnconversion.h"
#include "db/lockholder.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace corvane {

namespace {

constexpr int kCacheKiB = 64 * 1024;

// One counter for every connection of the program, so that no two give the same change count.
quint64 nextChange()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// The engine's authorizer, asked for every table a statement touches while it is prepared: notes
// the tables the statement writes, and a rollback as a change of everything. Never refuses.
int noteWrites(void* arg, int action, const char* first, const char* second, const char*,
               const char*)
{
    auto* work = static_cast<detail::OpenWork*>(arg);
    if (!work->preparing) {
        return SQLITE_OK;
    }
    const char* table = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        table = first;
        break;
    case SQLITE_ALTER_TABLE:
        table = second;
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        if (first && qstrcmp(first, "ROLLBACK") == 0) {
            work->preparing->push_back(&work->everything);
        }
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
    if (table) {
        quint64* slot = &work->lastWrite[QString::fromUtf8(table).toLower()];
        if (std::find(work->preparing->begin(), work->preparing->end(), slot) ==
            work->preparing->end()) {
            work->preparing->push_back(slot);
        }
    }
    return SQLITE_OK;
}

// A rollback the engine makes on its own (a full disk, for one) may undo any table's writes.
void noteRollback(void* arg)
{
    static_cast<detail::OpenWork*>(arg)->everything = nextChange();
}

QString databaseFile(sqlite3* db)
{
    const char* name = sqlite3_db_filename(db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// The engine's own description of its last failure, as an Error. The two failures that come
// from outside the program are said as what they are, for the engine's words ("database or disk
// is full", "database is locked") leave the pilot guessing.
[[noreturn]] void throwEngineError(sqlite3* db, int code, const QString& context = {})
{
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

// One prepared statement with its values bound; throws when the text or the values are refused.
class Statement {
public:
    Statement(sqlite3* db, detail::OpenWork* work, const QString& sql, const QVariantList& params)
        : Statement(db, work, sql)
    {
        bind(params);
    }
    // Prepared only; bind() gives it its values.
    Statement(sqlite3* db, detail::OpenWork* work, const QString& sql) : m_db(db), m_work(work)
    {
        // A statement refused after it was prepared is finalized here: the destructor does not
        // run for a half-built object, and a statement left open keeps the file and memory held
        // until the connection closes, which then cannot.
        try {
            prepare(sql);
        } catch (...) {
            sqlite3_finalize(m_stmt);
            throw;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }

    // Binds a full set of values, replacing those of an earlier run.
    void bind(const QVariantList& params)
    {
        sqlite3_reset(m_stmt);
        // Nothing may point into the texts of the earlier run once they are let go.
        sqlite3_clear_bindings(m_stmt);
        m_texts.clear();
        if (sqlite3_bind_parameter_count(m_stmt) != params.size()) {
            throw Error(SQLITE_RANGE,
                        QStringLiteral("The statement's parameters do not match the values given"));
        }
        m_texts.reserve(params.size());
        for (int i = 0; i < params.size(); ++i) {
            if (const int bound = bindOne(i + 1, params.at(i)); bound != SQLITE_OK) {
                throwEngineError(m_db, bound);
            }
        }
    }

    // True while the statement gives a row. A failed statement is reset before the error is
    // thrown: one left running would keep every later commit of the connection from its end
    // ("SQL statements in progress").
    bool step()
    {
        if (undone()) {
            throw *m_work->undoneBy;
        }
        for (quint64* written : m_writes) {
            *written = nextChange();
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            try {
                throwEngineError(m_db, rc);
            } catch (const Error& e) {
                sqlite3_reset(m_stmt);
                if (m_work && m_work->depth > 0 && sqlite3_get_autocommit(m_db) &&
                    !m_work->undoneBy) {
                    m_work->undoneBy = e;
                }
                throw;
            }
        }
        return rc == SQLITE_ROW;
    }

private:
    // The open work was undone by the engine: a statement run now would be kept on its own.
    bool undone() const
    {
        return m_work && m_work->depth > 0 && m_work->undoneBy && sqlite3_get_autocommit(m_db);
    }

    void prepare(const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (m_work) {
            m_work->preparing = &m_writes;
        }
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()),
                                          &m_stmt, &tail);
        if (m_work) {
            m_work->preparing = nullptr;
            // A write the engine named no table for (VACUUM renumbers rows) may change any.
            if (m_stmt && m_writes.empty() && !sqlite3_stmt_readonly(m_stmt)) {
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

    int bindOne(int pos, const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            return sqlite3_bind_null(m_stmt, pos);
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            return sqlite3_bind_int64(m_stmt, pos, v.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
            return sqlite3_bind_int64(m_stmt, pos, v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(m_stmt, pos, v.toDouble());
        case QMetaType::QByteArray:
            return bindBytes(pos, v.toByteArray(), false);
        case QMetaType::QString:
            return bindBytes(pos, static_cast<const QString*>(v.constData())->toUtf8(), true);
        default:
            return bindBytes(pos, v.toString().toUtf8(), true);
        }
    }

    // Texts and blobs are bound where they lie, kept here until the next run or the end of the
    // statement: the engine's own copy of each would cost an allocation it also wipes on release.
    int bindBytes(int pos, QByteArray bytes, bool text)
    {
        m_texts << std::move(bytes);
        const QByteArray& b = m_texts.constLast();
        const int size = static_cast<int>(b.size());
        return text ? sqlite3_bind_text(m_stmt, pos, b.constData(), size, SQLITE_STATIC)
                    : sqlite3_bind_blob(m_stmt, pos, b.constData(), size, SQLITE_STATIC);
    }

    sqlite3* m_db;
    detail::OpenWork* m_work;
    sqlite3_stmt* m_stmt = nullptr;
    QList<QByteArray> m_texts;
    std::vector<quint64*> m_writes; // the change counts each run renews
};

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

bool changesSchema(const QString& sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    // A rollback may undo a change of the schema as well.
    return head == QLatin1String("CREATE") || head.startsWith(QLatin1String("ALTER")) ||
           head.startsWith(QLatin1String("DROP")) || head == QLatin1String("ROLLBA");
}

QString tableKey(const QString& table)
{
    return table.toLower();
}

} // namespace

// --- Row and RowSet --------------------------------------------------------------------------

QVariant Row::value(const QString& column) const
{
    const auto it = m_columns->index.constFind(column.toLower());
    if (it == m_columns->index.constEnd()) {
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

const Row& RowSet::first() const
{
    if (m_rows.empty()) {
        throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    }
    return m_rows.front();
}

// --- NavDatabase -----------------------------------------------------------------------------

NavDatabase::NavDatabase(sqlite3* handle, QString path) : m_db(handle), m_path(std::move(path)) {}

NavDatabase::~NavDatabase()
{
    sqlite3_close_v2(m_db);
}

std::unique_ptr<NavDatabase> NavDatabase::openKeyed(const QString& path, const QString& password,
                                                    int flags,
                                                    std::chrono::milliseconds busyTimeout)
{
    // Before the engine makes the file or its journal: no writer of the program may replace
    // them from now on.
    protectDatabaseFile(path);
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    std::unique_ptr<NavDatabase> db(new NavDatabase(handle, path));
    if (rc != SQLITE_OK) {
        if (!handle) {
            throw Error(SQLITE_NOMEM, QStringLiteral("Out of memory opening the database"));
        }
        throwEngineError(handle, rc, path);
    }
    sqlite3_extended_result_codes(handle, 0);
    db->m_work.everything = nextChange();
    sqlite3_set_authorizer(handle, noteWrites, &db->m_work);
    sqlite3_rollback_hook(handle, noteRollback, &db->m_work);
    // An empty key would leave the file unencrypted; the engine's own answer would be "not an
    // error".
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(handle, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) {
        throwEngineError(handle, sqlite3_errcode(handle));
    }
    db->setBusyTimeout(busyTimeout);
    // The key is only tried on the first read: read the schema now so that a wrong password is
    // reported here rather than at some later statement.
    db->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    db->query(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db->execute(QStringLiteral("PRAGMA synchronous=FULL"));
    // The default 2 MB page cache holds a few thousand waypoints; past that every list decrypts
    // the whole table again. 64 MB holds a large country's points; pages are only taken as read.
    db->execute(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKiB));
    db->m_opened = true;
    return db;
}

void NavDatabase::checkFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        throw Error(SQLITE_CANTOPEN,
                    QStringLiteral("Could not find file '%1'.").arg(info.absoluteFilePath()));
    }
    // The engine would take an empty file for a new database and fail later on a missing table.
    if (info.size() == 0) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("The database file '%1' is empty (0 bytes): it holds no data. "
                                   "Restore it from a backup, or remove it and install a new one "
                                   "with corvane-setup.")
                        .arg(info.absoluteFilePath()));
    }
    if (!info.isReadable() || !info.isWritable()) {
        throw Error(SQLITE_READONLY,
                    QStringLiteral("The database file '%1' cannot be read and written; check its "
                                   "permissions.")
                        .arg(info.absoluteFilePath()));
    }
    // Every write puts its journal beside the file first; without a writable folder the database
    // opens but every save fails.
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.corvane-probe-XXXXXX"));
    if (!probe.open()) {
        throw Error(SQLITE_READONLY,
                    QStringLiteral("The working folder '%1' cannot be written; Corvane needs to "
                                   "write the database's journal beside corvane.mdb. Check the "
                                   "folder's permissions.")
                        .arg(info.absolutePath()));
    }
}

std::unique_ptr<NavDatabase> NavDatabase::open(const QString& path, const QString& password,
                                               std::chrono::milliseconds busyTimeout)
{
    checkFile(path);
    auto db = openKeyed(path, password, SQLITE_OPEN_READWRITE, busyTimeout);
    // Only the owner may read the navigation database.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFile::permissions(path) & others) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return db;
}

std::unique_ptr<NavDatabase> NavDatabase::create(const QString& path, const QString& password)
{
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw Error(ErrorNumber::FileError,
                    QFileInfo::exists(path)
                        ? QStringLiteral("The file '%1' exists already; it is not overwritten.")
                              .arg(QFileInfo(path).absoluteFilePath())
                        : QStringLiteral("Cannot create '%1': %2").arg(path, file.errorString()));
    }
    file.close();
    return openKeyed(path, password, SQLITE_OPEN_READWRITE);
}

void NavDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(m_db, static_cast<int>(timeout.count()));
}

bool NavDatabase::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void NavDatabase::rekey(const QString& password)
{
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
    if (m_keyLost) {
        throw Error(ErrorNumber::DatabaseKeyLost, keyLostText());
    }
    const QByteArray key = password.toUtf8();
    if (const int rc = sqlite3_rekey(m_db, key.constData(), static_cast<int>(key.size()));
        rc != SQLITE_OK) {
        throwEngineError(m_db, rc);
    }
    // Every page is now written with the new key; read the schema again to be sure.
    query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

QString NavDatabase::keyLostText()
{
    return QStringLiteral("Corvane can no longer read the database: another program changed its "
                          "password while Corvane had it open. Nothing more is read from it or "
                          "written to it. Start Corvane again to open it with the password now "
                          "in the keychain.");
}

template <typename Work> auto NavDatabase::keyed(Work&& work) -> decltype(work())
{
    if (m_keyLost) {
        throw Error(ErrorNumber::DatabaseKeyLost, keyLostText());
    }
    try {
        return work();
    } catch (const Error& e) {
        if (m_opened && e.number() == SQLITE_NOTADB) {
            loseKey();
        }
        throw;
    }
}

void NavDatabase::loseKey()
{
    m_keyLost = true;
    // Nothing of ours is half-written: the other program re-encrypted the file under an exclusive
    // lock, so no transaction of this connection was open. A statement still held elsewhere (a
    // long import's) keeps the connection until it goes; the destructor closes it then.
    if (!sqlite3_next_stmt(m_db, nullptr)) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    if (m_onKeyLost) {
        m_onKeyLost();
    }
    throw Error(ErrorNumber::DatabaseKeyLost, keyLostText());
}

RowSet NavDatabase::query(const QString& sql, const QVariantList& params)
{
    return keyed([&] { return queryKeyed(sql, params); });
}

RowSet NavDatabase::queryKeyed(const QString& sql, const QVariantList& params)
{
    Statement st(m_db, &m_work, sql, params);
    auto columns = std::make_shared<Row::Columns>();
    const int n = sqlite3_column_count(st.get());
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
        columns->names << name;
        if (!columns->index.contains(name.toLower())) {
            columns->index.insert(name.toLower(), i);
        }
    }
    std::vector<Row> rows;
    while (st.step()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) {
            values << columnValue(st.get(), i);
        }
        rows.emplace_back(columns, std::move(values));
    }
    return RowSet(columns->names, std::move(rows));
}

int NavDatabase::execute(const QString& sql, const QVariantList& params)
{
    return keyed([&] {
        if (changesSchema(sql)) {
            forgetColumns();
        }
        Statement st(m_db, &m_work, sql, params);
        while (st.step()) {
        }
        return sqlite3_changes(m_db);
    });
}

const QList<ColumnInfo>& NavDatabase::columnCache(const QString& table)
{
    const QString key = tableKey(table);
    auto it = m_columns.find(key);
    if (it == m_columns.end()) {
        QList<ColumnInfo> list;
        for (const Row& r :
             query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)))) {
            list.append({r.text(QStringLiteral("name")), r.text(QStringLiteral("type"))});
        }
        if (list.isEmpty()) {
            throw Error(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
        }
        it = m_columns.emplace(key, std::move(list)).first;
    }
    return it->second;
}

QList<ColumnInfo> NavDatabase::columns(const QString& table)
{
    return columnCache(table);
}

const ColumnInfo& NavDatabase::column(const QString& table, const QString& name)
{
    for (const ColumnInfo& c : columnCache(table)) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    throw Error(
        ErrorNumber::UnknownField,
        QStringLiteral("Item not found in this collection: the table '%1' has no field '%2'")
            .arg(table, name));
}

bool NavDatabase::tableExists(const QString& table)
{
    return !query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                 "lower(name)=lower(?)"),
                  {table})
                .isEmpty();
}

void NavDatabase::insert(const QString& table, const Record& values)
{
    QStringList names;
    QStringList marks;
    QVariantList params;
    for (const auto& [name, value] : values) {
        const ColumnInfo& c = column(table, name);
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
        params << convertToColumnType(c.name, c.declaredType, value);
    }
    const QString sql =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(table), names.join(QLatin1Char(',')),
                       marks.join(QLatin1Char(',')));
    execute(sql, params);
}

int NavDatabase::update(const QString& table, const Record& values, const QString& where,
                        const QVariantList& whereParams, const QStringList& keyColumns)
{
    if (values.isEmpty()) {
        return 0;
    }
    QStringList sets;
    QVariantList params;
    for (const auto& [name, value] : values) {
        const ColumnInfo& c = column(table, name);
        // Converted even when not written: a value its column refuses is refused as before.
        QVariant converted = convertToColumnType(c.name, c.declaredType, value);
        if (keyColumns.contains(c.name, Qt::CaseInsensitive) && matchKeepsValue(table, c.name)) {
            continue;
        }
        sets << quoteIdentifier(c.name) + QStringLiteral("=?");
        params << std::move(converted);
    }
    if (sets.isEmpty()) {
        // Only keys given: nothing of the row changes.
        sets << quoteIdentifier(values.first().first) + QStringLiteral("=") +
                    quoteIdentifier(values.first().first);
    }
    QString sql =
        QStringLiteral("UPDATE %1 SET %2").arg(quoteIdentifier(table), sets.join(QLatin1Char(',')));
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    return execute(sql, params + whereParams);
}

bool NavDatabase::matchKeepsValue(const QString& table, const QString& column)
{
    return keyed([&] {
        const char* declared = nullptr;
        const char* collation = nullptr;
        const int rc = sqlite3_table_column_metadata(m_db, nullptr, table.toUtf8().constData(),
                                                     column.toUtf8().constData(), &declared,
                                                     &collation, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            throw Error(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        if (!collation || qstricmp(collation, "BINARY") != 0) {
            return false;
        }
        // The engine's rule for a column's affinity: INT first, then the text words.
        const QByteArray type = QByteArray(declared ? declared : "").toUpper();
        return !type.contains("INT") &&
               (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
    });
}

void NavDatabase::selectInto(const QString& newTable, const QString& source, const QString& where,
                             const QVariantList& whereParams)
{
    QStringList defs;
    for (const ColumnInfo& c : columnCache(source)) {
        defs << quoteIdentifier(c.name) + QLatin1Char(' ') + c.declaredType;
    }
    Transaction tx(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(quoteIdentifier(newTable), defs.join(QLatin1Char(','))));
    QString copy = QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                       .arg(quoteIdentifier(newTable), quoteIdentifier(source));
    if (!where.isEmpty()) {
        copy += QStringLiteral(" WHERE ") + where;
    }
    execute(copy, whereParams);
    tx.commit();
}

QString NavDatabase::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

quint64 NavDatabase::changeCount(const QString& table)
{
    const qint64 version =
        query(QStringLiteral("PRAGMA data_version")).first().value(0).toLongLong();
    if (version != m_dataVersion) {
        // Another program committed: any table may have changed.
        if (m_dataVersion >= 0) {
            m_work.everything = nextChange();
        }
        m_dataVersion = version;
    }
    const auto written = m_work.lastWrite.find(tableKey(table));
    return std::max(m_work.everything,
                    written == m_work.lastWrite.end() ? quint64(0) : written->second);
}

// --- Transaction -----------------------------------------------------------------------------

void NavDatabase::enterWork()
{
    if (m_work.depth++ == 0) {
        m_work.undoneBy.reset();
    }
}

void NavDatabase::leaveWork()
{
    --m_work.depth;
}

void NavDatabase::checkWorkNotUndone() const
{
    if (!inTransaction()) {
        throw m_work.undoneBy.value_or(
            Error(SQLITE_ABORT, QStringLiteral("The changes were undone after an earlier "
                                               "failure")));
    }
}

Transaction::Transaction(NavDatabase& db) : m_db(db)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("corvane_%1").arg(counter.fetchAndAddRelaxed(1));
    m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
    m_db.enterWork();
}

Transaction::~Transaction()
{
    if (m_done) {
        return;
    }
    m_db.leaveWork();
    // The engine may have undone the work already, with the failure that ends it here.
    if (!m_db.inTransaction()) {
        return;
    }
    try {
        m_db.execute(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.execute(QStringLiteral("RELEASE ") + m_name);
    } catch (const Error&) {
        // Undone with the outermost transaction when that ends; the outermost itself ends the
        // engine's transaction, which would otherwise hold every later write.
        if (m_db.m_work.depth == 0) {
            try {
                m_db.execute(QStringLiteral("ROLLBACK"));
            } catch (const Error&) {
                // The engine undoes an unfinished transaction when the connection closes.
            }
        }
    }
}

void Transaction::commit()
{
    m_db.checkWorkNotUndone();
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
    m_db.leaveWork();
}

// --- TimedBatch ------------------------------------------------------------------------------

TimedBatch::TimedBatch(NavDatabase& db, qint64 intervalMs, std::function<void()> committed)
    : m_db(db), m_intervalMs(intervalMs), m_committed(std::move(committed))
{
    begin();
}

void TimedBatch::begin()
{
    m_open.emplace(m_db);
    m_age.start();
}

// Commits the open batch; on failure undoes it, ends it and throws.
void TimedBatch::release()
{
    try {
        m_open->commit();
    } catch (const Error&) {
        m_open.reset();
        throw;
    }
    m_open.reset();
    if (m_committed) {
        m_committed();
    }
}

void TimedBatch::tick()
{
    if (m_age.elapsed() >= m_intervalMs) {
        commit();
    }
}

void TimedBatch::commit()
{
    release();
    begin();
}

void TimedBatch::finish()
{
    if (m_open) {
        release();
    }
}

std::optional<Error> TimedBatch::keep() noexcept
{
    if (!m_open || !m_db.inTransaction()) {
        m_open.reset();
        return std::nullopt;
    }
    try {
        release();
    } catch (const Error& e) {
        return e;
    } catch (const std::exception& e) {
        return Error(ErrorNumber::FileError, QString::fromLocal8Bit(e.what()));
    }
    return std::nullopt;
}

} // namespace corvane

// --- PreparedStatement and Cursor ------------------------------------------------------------

namespace corvane {

struct PreparedStatement::Impl {
    Impl(sqlite3* db, detail::OpenWork* work, const QString& sql, QList<ColumnInfo> types)
        : statement(db, work, sql), convertTo(std::move(types))
    {
        // Read once: a statement run for every record of a file converts the same columns.
        for (const ColumnInfo& c : convertTo) {
            columnTypes << parseColumnType(c.declaredType);
        }
    }
    Statement statement;
    QList<ColumnInfo> convertTo;
    QList<ColumnType> columnTypes;
    // Per converted value, whether it is bound: a key an update matches on is checked, not bound.
    // Empty: all are.
    QList<bool> written;
};

PreparedStatement::PreparedStatement(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PreparedStatement::~PreparedStatement() = default;
PreparedStatement::PreparedStatement(PreparedStatement&& other) noexcept = default;

void PreparedStatement::bind(const QVariantList& values)
{
    if (m_impl->convertTo.isEmpty()) {
        m_impl->statement.bind(values);
        return;
    }
    // Built afresh rather than copied and overwritten, which would copy every value twice.
    QVariantList converted;
    converted.reserve(values.size());
    const qsizetype n = std::min(values.size(), m_impl->convertTo.size());
    const QList<bool>& written = m_impl->written;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i >= n) {
            converted << values.at(i);
            continue;
        }
        QVariant value = convertToColumnType(m_impl->convertTo.at(i).name,
                                             m_impl->columnTypes.at(i), values.at(i));
        if (written.isEmpty() || written.at(i)) {
            converted << std::move(value);
        }
    }
    m_impl->statement.bind(converted);
}

int PreparedStatement::execute(const QVariantList& values)
{
    bind(values);
    Statement& st = m_impl->statement;
    while (st.step()) {
    }
    // Reset at once so a finished statement holds no lock on the table.
    sqlite3_reset(st.get());
    return sqlite3_changes(sqlite3_db_handle(st.get()));
}

bool PreparedStatement::exists(const QVariantList& values)
{
    bind(values);
    const bool found = m_impl->statement.step();
    sqlite3_reset(m_impl->statement.get());
    return found;
}

struct Cursor::Impl {
    Impl(sqlite3* db, detail::OpenWork* work, const QString& sql, const QVariantList& params)
        : statement(db, work, sql, params)
    {
        const int n = sqlite3_column_count(statement.get());
        for (int i = 0; i < n; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(statement.get(), i));
        }
    }
    sqlite3_stmt* get() const { return statement.get(); }
    void check(int position) const
    {
        if (!onRow || position < 0 || position >= names.size()) {
            throw Error(
                ErrorNumber::UnknownField,
                QStringLiteral("Item not found in this collection: no field %1").arg(position));
        }
    }

    Statement statement;
    QStringList names;
    bool onRow = false;
};

Cursor::Cursor(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&& other) noexcept = default;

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
    return columnValue(m_impl->get(), position);
}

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
    const auto* text = sqlite3_column_text(m_impl->get(), position);
    return QByteArrayView(reinterpret_cast<const char*>(text),
                          sqlite3_column_bytes(m_impl->get(), position));
}

PreparedStatement NavDatabase::prepare(const QString& sql, const QList<ColumnInfo>& convertTo)
{
    return keyed([&] {
        if (changesSchema(sql)) {
            forgetColumns();
        }
        return PreparedStatement(
            std::make_unique<PreparedStatement::Impl>(m_db, &m_work, sql, convertTo));
    });
}

PreparedStatement NavDatabase::prepareInsert(const QString& table)
{
    const QList<ColumnInfo> cols = columnCache(table);
    QStringList names;
    QStringList marks;
    for (const ColumnInfo& c : cols) {
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    return prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(quoteIdentifier(table), names.join(QLatin1Char(',')),
                            marks.join(QLatin1Char(','))),
                   cols);
}

PreparedStatement NavDatabase::prepareUpdate(const QString& table, const QStringList& keyColumns)
{
    const QList<ColumnInfo> cols = columnCache(table);
    QStringList sets;
    QList<bool> written;
    for (const ColumnInfo& c : cols) {
        const bool unchanged =
            keyColumns.contains(c.name, Qt::CaseInsensitive) && matchKeepsValue(table, c.name);
        written << !unchanged;
        if (!unchanged) {
            sets << quoteIdentifier(c.name) + QStringLiteral("=?");
        }
    }
    if (sets.isEmpty()) {
        // Only key columns: write them as given, which changes nothing.
        written.fill(true);
        for (const ColumnInfo& c : cols) {
            sets << quoteIdentifier(c.name) + QStringLiteral("=?");
        }
    }
    QStringList where;
    for (const QString& k : keyColumns) {
        where << quoteIdentifier(k) + QStringLiteral("=?");
    }
    PreparedStatement statement =
        prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(quoteIdentifier(table), sets.join(QLatin1Char(',')),
                         where.join(QStringLiteral(" AND "))),
                cols);
    statement.m_impl->written = std::move(written);
    return statement;
}

Cursor NavDatabase::cursor(const QString& sql, const QVariantList& params)
{
    return keyed(
        [&] { return Cursor(std::make_unique<Cursor::Impl>(m_db, &m_work, sql, params)); });
}

} // namespace corvane
