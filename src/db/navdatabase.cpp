// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/navdatabase.h"

#include "base/error.h"
#include "base/writeguard.h"
#include "db/columnconversion.h"
#include "db/engine.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <sqlite3.h>

namespace corvane {

using detail::columnValue;
using detail::databaseFile;
using detail::Statement;
using detail::throwEngineError;

namespace {

// Wraps one encrypted SQLite connection: opens and keys it, runs statements, converts values to
// their columns' types, and groups writes into nested transactions. Queries, executions and
// preparations pass through keyed(), which stops work once the file no longer decrypts with the
// connection's key. An authorizer and a rollback hook feed the OpenWork record, from which
// changeCount tells whether a table may have changed. Column lists are cached per table and
// dropped before a statement that changes the schema. Transactions are savepoints sharing one
// depth count, and TimedBatch strings them one after another.
constexpr int kCacheKiB = 64 * 1024;

// The engine's authorizer, asked for every table a statement touches while it is prepared: notes
// the tables the statement writes, and a rollback as a change of everything. Never refuses.
int noteWrites(void* arg, int action, const char* first, const char* second, const char*,
               const char*)
{
    auto* work = static_cast<detail::OpenWork*>(arg);
    // Without a list to fill, no statement is waiting to learn its tables, so there is nothing to
    // note.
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
        // For ALTER TABLE, SQLite passes the database's name first and the table's second, unlike
        // the actions above.
        table = second;
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // Also catches ROLLBACK TO, which undoes work without ending the transaction and so does
        // not reach the rollback hook. The engine names no tables here, hence the count for
        // everything.
        if (first && qstrcmp(first, "ROLLBACK") == 0) {
            work->preparing->push_back(&work->everything);
        }
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
    if (table) {
        // The list keeps the address of the map's value, so entries must stay where they are while
        // a statement may still renew them. The lower-case key has to match tableKey, by which
        // changeCount looks it up.
        quint64* slot = &work->lastWrite[QString::fromUtf8(table).toLower()];
        // The engine asks once for each column an UPDATE sets, so the same table comes up
        // repeatedly; one slot is enough.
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
    static_cast<detail::OpenWork*>(arg)->everything = detail::nextChange();
}

bool changesSchema(const QString& sql)
{
    // Six characters hold all of CREATE, cut ROLLBACK to "ROLLBA", and leave something after the
    // shorter ALTER and DROP, which is why those two are compared by their start.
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

// --- NavDatabase -----------------------------------------------------------------------------

NavDatabase::NavDatabase(sqlite3* handle, QString path) : m_db(handle), m_path(std::move(path)) {}

NavDatabase::~NavDatabase()
{
    // Accepts the null handle that loseKey may leave. With statements still alive, SQLite puts the
    // real closing off until the last of them is finalized.
    sqlite3_close_v2(m_db);
}

std::unique_ptr<NavDatabase> NavDatabase::openKeyed(const QString& path, const QString& password,
                                                    int flags,
                                                    std::chrono::milliseconds busyTimeout)
{
    // Before the engine makes the file or its journal: no writer of the program may replace
    // them from now on.
    protectDatabaseFile(path);
    // SQLite usually hands out a handle even when opening fails. The object takes it before the
    // result is checked, so each throw below closes it through the destructor.
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    std::unique_ptr<NavDatabase> db(new NavDatabase(handle, path));
    if (rc != SQLITE_OK) {
        if (!handle) {
            throw Error(SQLITE_NOMEM, QStringLiteral("Out of memory opening the database"));
        }
        throwEngineError(handle, rc, path);
    }
    // Keeps result codes to the primary ones, so that comparisons such as the one with
    // SQLITE_NOTADB in keyed() match.
    sqlite3_extended_result_codes(handle, 0);
    // A fresh number from the program-wide counter: a count remembered from an earlier connection
    // cannot equal one of this connection and pass for "unchanged".
    db->m_work.everything = detail::nextChange();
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
    // Set before the first read, so that a file locked for a moment is waited for and does not
    // fail the opening.
    db->setBusyTimeout(busyTimeout);
    // The key is only tried on the first read: read the schema now so that a wrong password is
    // reported here rather than at some later statement.
    db->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    db->query(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db->execute(QStringLiteral("PRAGMA synchronous=FULL"));
    // The default 2 MB page cache holds a few thousand waypoints; past that every list decrypts
    // the whole table again. 64 MB holds a large country's points; pages are only taken as read.
    db->execute(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKiB));
    // Set last on purpose. Until here SQLITE_NOTADB means a wrong password and reaches the caller
    // as it is; from here on keyed() takes it for a key changed underneath.
    db->m_opened = true;
    return db;
}

// Goes from the plainest cause to the least obvious, so that the message names what the user can
// mend. The database file itself is not opened, only looked at.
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
    // Making a real file also finds what permission bits do not show, such as a file system
    // mounted read-only. QTemporaryFile removes it when the function ends.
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
    // Opened without SQLITE_OPEN_CREATE: if the file vanishes after the check, this fails and does
    // not make a new, empty database.
    auto db = openKeyed(path, password, SQLITE_OPEN_READWRITE, busyTimeout);
    // Only the owner may read the navigation database.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A file with mode 0644 has read bits for group and others and is set to 0600; one already at
    // 0600 is left alone.
    if (QFile::permissions(path) & others) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return db;
}

std::unique_ptr<NavDatabase> NavDatabase::create(const QString& path, const QString& password)
{
    // Checked before the file is made, since openKeyed's own check would come too late and leave
    // an empty file behind.
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
    QFile file(path);
    // NewOnly makes "must not exist" and the creation one step, so a file that appears in between
    // is not overwritten. The permissions hold from the first moment.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // This later look at the path only picks the wording; the refusal itself came from the
        // open above.
        throw Error(ErrorNumber::FileError,
                    QFileInfo::exists(path)
                        ? QStringLiteral("The file '%1' exists already; it is not overwritten.")
                              .arg(QFileInfo(path).absoluteFilePath())
                        : QStringLiteral("Cannot create '%1': %2").arg(path, file.errorString()));
    }
    file.close();
    // The file is still empty, which checkFile would refuse; hence openKeyed directly and not
    // open().
    return openKeyed(path, password, SQLITE_OPEN_READWRITE);
}

void NavDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(m_db, static_cast<int>(timeout.count()));
}

bool NavDatabase::inTransaction() const
{
    // SQLite leaves autocommit at the first savepoint and returns to it when the outermost one
    // ends, or when it rolls back by itself after a failure. The Transaction code uses this to
    // notice the second case.
    return sqlite3_get_autocommit(m_db) == 0;
}

void NavDatabase::rekey(const QString& password)
{
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
    // The rekey call does not run inside keyed(), so the lost key must be tested here, before
    // m_db, which may be null by then, is used.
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

// Runs the work and hands on its result. The flag is tested first because loseKey may have set
// m_db to null, which the work would otherwise pass to the engine.
template <typename Work> auto NavDatabase::keyed(Work&& work) -> decltype(work())
{
    if (m_keyLost) {
        throw Error(ErrorNumber::DatabaseKeyLost, keyLostText());
    }
    try {
        return work();
    } catch (const Error& e) {
        // After a successful opening, this code means that the pages no longer decrypt with the
        // key in use. loseKey throws its own error, so the rethrow below serves the other
        // failures.
        if (m_opened && e.number() == SQLITE_NOTADB) {
            loseKey();
        }
        throw;
    }
}

void NavDatabase::loseKey()
{
    // Set before the callback runs, so that a callback which comes back to the database gets
    // DatabaseKeyLost at once and does not start a second loss.
    m_keyLost = true;
    // Nothing of ours is half-written: the other program re-encrypted the file under an exclusive
    // lock, so no transaction of this connection was open. A statement still held elsewhere (a
    // long import's) keeps the connection until it goes; the destructor closes it then.
    if (!sqlite3_next_stmt(m_db, nullptr)) {
        // The statement that failed was destroyed while its error left the work, so it does not
        // count among those still open. A plain close succeeds only when none is left.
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
    // Reads the whole result into memory. The statement is gone on return, so the caller can write
    // to the same table while going through the rows.
    Statement st(m_db, &m_work, sql, params);
    // One object shared by the rows of the result, so that the names are not stored again for each
    // of them.
    auto columns = std::make_shared<Row::Columns>();
    const int n = sqlite3_column_count(st.get());
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
        columns->names << name;
        // With repeated names the first column wins: for "SELECT a.id, b.id" both named id, a
        // lookup by name finds place 0 and the second is reached by its place.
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
        // Forgotten before the statement runs, so a list cannot outlive the schema it describes;
        // if the statement fails, the next use simply reads it again.
        if (changesSchema(sql)) {
            forgetColumns();
        }
        Statement st(m_db, &m_work, sql, params);
        while (st.step()) {
        }
        // SQLite keeps the count of the last INSERT, UPDATE or DELETE. After another kind of
        // statement, such as SAVEPOINT, the number is an old one and says nothing.
        return sqlite3_changes(m_db);
    });
}

// The reference points into the cache and lasts until forgetColumns, so finish with it, or copy
// the list, before running a statement that changes the schema or rolls back.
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

// Compares names without regard to case and returns the column as the table spells it. The
// reference has the same lifetime as columnCache's.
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
        // An unknown field throws here, and a value its column refuses throws just below, both
        // before anything is written.
        const ColumnInfo& c = column(table, name);
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
        params << convertToColumnType(c.name, c.declaredType, value);
    }
    // "() VALUES ()" is not valid SQL in SQLite, so a record without fields needs a form of its
    // own.
    const QString sql =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteIdentifier(table), names.join(QLatin1Char(',')),
                       marks.join(QLatin1Char(',')));
    execute(sql, params);
}

// keyColumns names columns that the condition compares with the very values given here; listing
// one it does not pin would silently drop that column's new value. An empty condition updates
// every row. Returns the number of rows matched.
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
        // The matched row already holds this exact value, so the column can stay out of SET.
        if (keyColumns.contains(c.name, Qt::CaseInsensitive) && matchKeepsValue(table, c.name)) {
            continue;
        }
        sets << quoteIdentifier(c.name) + QStringLiteral("=?");
        params << std::move(converted);
    }
    // SET needs at least one assignment. Setting a column to itself still runs the UPDATE, so the
    // caller gets the number of matching rows and can tell whether the record exists.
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
    // The SET marks stand before those of the condition in the text, so the values must be joined
    // in the same order.
    return execute(sql, params + whereParams);
}

// Tells whether "column = value" holds only when the stored value is that very text, so that
// writing it again would change nothing. False just means the column has to be written.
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
        // Under NOCASE, for one, "abc" also matches a stored "ABC", and writing the key would then
        // change the row.
        if (!collation || qstricmp(collation, "BINARY") != 0) {
            return false;
        }
        // The engine's rule for a column's affinity: INT first, then the text words.
        const QByteArray type = QByteArray(declared ? declared : "").toUpper();
        // TEXT(20) and VARCHAR pass. A type containing INT has integer affinity, whatever other
        // words it holds. With a numeric column, equal values can differ in form, as 1 and 1.0 do,
        // so those are written.
        return !type.contains("INT") &&
               (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
    });
}

void NavDatabase::selectInto(const QString& newTable, const QString& source, const QString& where,
                             const QVariantList& whereParams)
{
    // Takes over names and declared types only; keys, defaults and indexes of the source are not
    // copied. The order is the table's own, which SELECT * below depends on.
    QStringList defs;
    for (const ColumnInfo& c : columnCache(source)) {
        defs << quoteIdentifier(c.name) + QLatin1Char(' ') + c.declaredType;
    }
    // Creation and copy stand or fall together: if the copy throws, the destructor takes the new
    // table away again.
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
    // Names cannot be bound as values, so they go into the text in quotes, with inner quotes
    // doubled: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The number has meaning only when compared with an earlier one for the same table: equal means no
// change was noticed, different means there may have been one.
quint64 NavDatabase::changeCount(const QString& table)
{
    // data_version moves when another connection commits, not for this connection's own writes;
    // those arrive through lastWrite and everything.
    const qint64 version =
        query(QStringLiteral("PRAGMA data_version")).first().value(0).toLongLong();
    if (version != m_dataVersion) {
        // Another program committed: any table may have changed.
        if (m_dataVersion >= 0) {
            m_work.everything = detail::nextChange();
        }
        // The first call only stores the version: a negative value means there was none to compare
        // with.
        m_dataVersion = version;
    }
    const auto written = m_work.lastWrite.find(tableKey(table));
    // The later event counts. With the table written at 12 and everything at 9 the answer is 12; a
    // rollback numbered 15 then makes it 15. A table without an entry counts as 0, so everything
    // decides.
    return std::max(m_work.everything,
                    written == m_work.lastWrite.end() ? quint64(0) : written->second);
}

// --- Transaction -----------------------------------------------------------------------------

void NavDatabase::enterWork()
{
    // Only the outermost work forgets an earlier failure. Nested work must not, or the outer
    // commit would lose the reason its changes were undone.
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
    // Work is open but the engine has no transaction, so it rolled back by itself. The failure
    // recorded then is thrown again where there is one, as it says more than the general text.
    if (!inTransaction()) {
        throw m_work.undoneBy.value_or(
            Error(SQLITE_ABORT, QStringLiteral("The changes were undone after an earlier "
                                               "failure")));
    }
}

Transaction::Transaction(NavDatabase& db) : m_db(db)
{
    // Each savepoint gets its own name, because ROLLBACK TO and RELEASE act on the newest
    // savepoint of the name given.
    static QAtomicInt counter;
    m_name = QStringLiteral("corvane_%1").arg(counter.fetchAndAddRelaxed(1));
    // Has to come before enterWork: if it throws, the destructor does not run and a depth already
    // raised would never be lowered.
    m_db.execute(QStringLiteral("SAVEPOINT ") + m_name);
    m_db.enterWork();
}

Transaction::~Transaction()
{
    if (m_done) {
        return;
    }
    // Lowered before the rollback, so that a depth of 0 in the handler below means this was the
    // outermost transaction.
    m_db.leaveWork();
    // The engine may have undone the work already, with the failure that ends it here.
    if (!m_db.inTransaction()) {
        return;
    }
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then removes
        // it and, for the outermost, ends the transaction. Errors stay inside, since a destructor
        // must not throw.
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
    // Without this check RELEASE would fail with a complaint about a missing savepoint and hide
    // the failure that undid the work.
    m_db.checkWorkNotUndone();
    m_db.execute(QStringLiteral("RELEASE ") + m_name);
    // Set only after RELEASE succeeded: if it throws, on a busy database for one, the destructor
    // still rolls back. A nested RELEASE merely hands its changes to the enclosing transaction;
    // the outermost one writes them for good.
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
    // The previous transaction must have ended by now, which release() sees to by emptying m_open.
    m_open.emplace(m_db);
    m_age.start();
}

// Commits the open batch; on failure undoes it, ends it and throws.
void TimedBatch::release()
{
    try {
        m_open->commit();
    } catch (const Error&) {
        // Destroying the uncommitted Transaction is what rolls the batch back. m_open stays empty,
        // so a later finish() or keep() finds nothing to do.
        m_open.reset();
        throw;
    }
    m_open.reset();
    // Called after the commit, with no batch open, so progress recorded here does not run ahead of
    // the data.
    if (m_committed) {
        m_committed();
    }
}

void TimedBatch::tick()
{
    // Nothing happens between calls: with an interval of 500 ms, ticks at 200 and 499 leave the
    // batch open and one at 510 commits it and starts the next.
    if (m_age.elapsed() >= m_intervalMs) {
        commit();
    }
}

void TimedBatch::commit()
{
    // If this throws, no new batch is begun.
    release();
    begin();
}

void TimedBatch::finish()
{
    // Makes a second call, or one after a failed commit, do nothing.
    if (m_open) {
        release();
    }
}

// Commits what the open batch holds when the work stops early, and returns a failure instead of
// throwing it.
std::optional<Error> TimedBatch::keep() noexcept
{
    // Where the engine has already rolled back, the Transaction's destructor sees that and does
    // nothing more. An empty result therefore also covers the case that there was nothing left to
    // keep.
    if (!m_open || !m_db.inTransaction()) {
        m_open.reset();
        return std::nullopt;
    }
    try {
        release();
    } catch (const Error& e) {
        return e;
    } catch (const std::exception& e) {
        // Also takes in what the committed callback may throw; an exception leaving a noexcept
        // function would end the program.
        return Error(ErrorNumber::FileError, QString::fromLocal8Bit(e.what()));
    }
    return std::nullopt;
}

// --- Statements ----------------------------------------------------------------------------

PreparedStatement NavDatabase::prepare(const QString& sql, const QList<ColumnInfo>& convertTo)
{
    return prepare(sql, convertTo, {});
}

PreparedStatement NavDatabase::prepare(const QString& sql, const QList<ColumnInfo>& convertTo,
                                       QList<bool> written)
{
    return keyed([&] {
        if (changesSchema(sql)) {
            forgetColumns();
        }
        return PreparedStatement(m_db, &m_work, sql, convertTo, std::move(written));
    });
}

PreparedStatement NavDatabase::prepareInsert(const QString& table)
{
    return prepareInsertAs(QStringLiteral("INSERT"), table);
}

PreparedStatement NavDatabase::prepareInsertOrIgnore(const QString& table)
{
    return prepareInsertAs(QStringLiteral("INSERT OR IGNORE"), table);
}

PreparedStatement NavDatabase::prepareInsertAs(const QString& verb, const QString& table)
{
    // The same list makes the names and goes along as the conversions, so the caller gives one
    // value per column in the table's own order.
    const QList<ColumnInfo> cols = columnCache(table);
    QStringList names;
    QStringList marks;
    for (const ColumnInfo& c : cols) {
        names << quoteIdentifier(c.name);
        marks << QStringLiteral("?");
    }
    return prepare(QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                       .arg(verb, quoteIdentifier(table), names.join(QLatin1Char(',')),
                            marks.join(QLatin1Char(','))),
                   cols);
}

PreparedStatement NavDatabase::prepareUpdate(const QString& table, const QStringList& keyColumns)
{
    // For a table of Ident TEXT, Name and Lat with the key Ident in plain binary order, this gives
    // "SET Name=?, Lat=? WHERE Ident=?" and written as false, true, true. The list of flags must
    // keep one entry per column of cols, in the same order.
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
    // The flags and the marks in SET have to agree, so both are switched back to all columns
    // together.
    if (sets.isEmpty()) {
        // Only key columns: write them as given, which changes nothing.
        written.fill(true);
        for (const ColumnInfo& c : cols) {
            sets << quoteIdentifier(c.name) + QStringLiteral("=?");
        }
    }
    // Needs at least one key column; with none, the text would end after WHERE and be refused. The
    // marks follow the order of keyColumns, not the table's.
    QStringList where;
    for (const QString& k : keyColumns) {
        where << quoteIdentifier(k) + QStringLiteral("=?");
    }
    return prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(quoteIdentifier(table), sets.join(QLatin1Char(',')),
                            where.join(QStringLiteral(" AND "))),
                   cols, std::move(written));
}

Cursor NavDatabase::cursor(const QString& sql, const QVariantList& params)
{
    // Only the making of the cursor runs inside keyed() here; the call has returned before the
    // caller reads a row.
    return keyed([&] { return Cursor(m_db, &m_work, sql, params); });
}

} // namespace corvane
