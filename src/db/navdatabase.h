// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/error.h"
#include "db/statement.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

struct sqlite3;

namespace corvane {

// The one connection to the encrypted navigation database. Every failure throws corvane::Error
// with a number and a description. Values are always bound as parameters; only a table name
// that must stand in SQL text is quoted with quoteIdentifier().
class NavDatabase {
public:
    // How long an open or a statement waits for another program's lock before it gives up.
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{2000};

    // Opens an existing database file, keyed with the password. Does not create a missing file;
    // a wrong password, a missing, read-only or locked file fail here with a clear description.
    static std::unique_ptr<NavDatabase>
    open(const QString& path, const QString& password,
         std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);
    // The checks open() makes before it touches the file: it exists, is not empty, can be read
    // and written, and its folder takes the journal.
    static void checkFile(const QString& path);
    // Creates a new, empty database file readable by its owner only; refuses an existing file.
    static std::unique_ptr<NavDatabase> create(const QString& path, const QString& password);

    ~NavDatabase();
    NavDatabase(const NavDatabase&) = delete;
    NavDatabase& operator=(const NavDatabase&) = delete;

    const QString& path() const { return m_path; }

    void setBusyTimeout(std::chrono::milliseconds timeout);
    // True while a transaction is open. After a failed write the engine may have undone the whole
    // transaction on its own (a full disk, for one): this tells whether it did.
    bool inTransaction() const;

    // Re-encrypts the whole file with a new (non-empty) password, in one engine transaction: on
    // failure the file keeps the old one.
    void rekey(const QString& password);

    // When another program changes the file's password while this connection is open, the next
    // read fails ("file is encrypted or is not a database"). The connection then closes: that
    // call and every later one throw Error(DatabaseKeyLost) with keyLostText() without touching
    // the file, and `handler` (if any) is called once, before the first of them is thrown.
    void setKeyLostHandler(std::function<void()> handler) { m_onKeyLost = std::move(handler); }
    bool keyLost() const { return m_keyLost; }
    static QString keyLostText();

    // One statement with bound parameters; returns the rows it gives.
    RowSet query(const QString& sql, const QVariantList& params = {});
    // One statement with bound parameters; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});

    // Writes one row with one statement, each value converted to its column's declared type
    // first; a value that does not fit throws and leaves the table as it was.
    void insert(const QString& table, const Record& values);
    // Likewise for the rows matching `where` (SQL with ? placeholders for whereParams).
    // `keyColumns` name columns of `values` that `where` matches by equality: their values are
    // checked as any written value is, but a key the match leaves unchanged is not rewritten
    // (rewriting an indexed column costs its index update, even for the same value).
    int update(const QString& table, const Record& values, const QString& where,
               const QVariantList& whereParams = {}, const QStringList& keyColumns = {});

    // "SELECT * INTO newTable FROM source [WHERE ...]": a new table with the source's columns and
    // declared types, holding a copy of its (matching) rows.
    void selectInto(const QString& newTable, const QString& source, const QString& where = {},
                    const QVariantList& whereParams = {});

    // For many records of one kind: the statement is prepared once and each run only binds and
    // steps it. The first convertTo.size() values of each run are converted to those columns'
    // declared types, as insert() converts them; further values are bound as they are.
    PreparedStatement prepare(const QString& sql, const QList<ColumnInfo>& convertTo = {});
    // "INSERT INTO table (every column) VALUES (...)", the values in the table's column order.
    PreparedStatement prepareInsert(const QString& table);
    // The same as "INSERT OR IGNORE": a row that a key or another constraint refuses is left out,
    // and the run says it changed no row.
    PreparedStatement prepareInsertOrIgnore(const QString& table);
    // "UPDATE table SET every other column WHERE k1=? AND k2=? ...": each run gives the table's
    // columns in order, then the key values. Every column's value is converted and checked as
    // prepareInsert() does; a key column whose match leaves it as it is is not written again.
    PreparedStatement prepareUpdate(const QString& table, const QStringList& keyColumns);
    // The rows of a query one at a time, so a whole table is never held in memory.
    Cursor cursor(const QString& sql, const QVariantList& params = {});

    QList<ColumnInfo> columns(const QString& table);
    bool tableExists(const QString& table);

    // A number that changes whenever `table` may have changed since it was last asked: written by
    // this connection (a statement that writes it, a rollback) or by another program. The same
    // number twice means the table is as it was; two connections never give the same number. A
    // window keeps what it read from a table until this changes.
    quint64 changeCount(const QString& table);

    // A name delimited for use in SQL text, embedded quotes doubled.
    static QString quoteIdentifier(const QString& name);

private:
    friend class Transaction;
    NavDatabase(sqlite3* handle, QString path);
    // A Transaction begins or ends.
    void enterWork();
    void leaveWork();
    // Throws the failure that undid the open work, when the engine undid it.
    void checkWorkNotUndone() const;
    PreparedStatement prepare(const QString& sql, const QList<ColumnInfo>& convertTo,
                              QList<bool> written);
    PreparedStatement prepareInsertAs(const QString& verb, const QString& table);
    static std::unique_ptr<NavDatabase>
    openKeyed(const QString& path, const QString& password, int flags,
              std::chrono::milliseconds busyTimeout = DefaultBusyTimeout);
    const QList<ColumnInfo>& columnCache(const QString& table);
    const ColumnInfo& column(const QString& table, const QString& name);
    // True when "column=?" matching a row means the stored value already is the one a write of
    // the same value would store: a text column compared byte for byte. Under another collation
    // (letter case ignored) or affinity (numbers) a differing value can match, so it is written.
    bool matchKeepsValue(const QString& table, const QString& column);
    void forgetColumns() { m_columns.clear(); }
    RowSet queryKeyed(const QString& sql, const QVariantList& params);
    // Runs one call of the engine, watching for a key that stopped working.
    template <typename Work> auto keyed(Work&& work) -> decltype(work());
    [[noreturn]] void loseKey();

    sqlite3* m_db;
    QString m_path;
    bool m_opened = false; // past the first read: a failing key now means it was changed
    bool m_keyLost = false;
    std::function<void()> m_onKeyLost;
    detail::OpenWork m_work;
    std::map<QString, QList<ColumnInfo>> m_columns; // by lower-case table name
    qint64 m_dataVersion = -1; // the engine's count of other connections' commits, last read
};

// A unit of work: everything inside is kept on commit() and undone otherwise. Nests.
class Transaction {
public:
    explicit Transaction(NavDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    NavDatabase& m_db;
    QString m_name;
    bool m_done = false;
};

// The records of a long import committed together, at most `intervalMs` after the first of
// them: a commit with full synchronisation waits for the disk, and one per record would make a
// country's waypoints take minutes. Each statement stays whole or undone whatever the batch. The
// batch is the outermost unit of work, never begun inside a Transaction. `committed` runs after
// each commit that reached the file, so that a caller counts only what was kept.
class TimedBatch {
public:
    TimedBatch(NavDatabase& db, qint64 intervalMs, std::function<void()> committed = {});
    // What is not committed by then is undone.
    TimedBatch(const TimedBatch&) = delete;
    TimedBatch& operator=(const TimedBatch&) = delete;

    // Commits once the batch is old enough, then begins the next.
    void tick();
    // Commits now and begins the next: before a question, so that nothing waits uncommitted
    // while the pilot thinks. A failed commit undoes the batch, ends it and throws.
    void commit();
    // Commits what the batch holds and ends it; a failed commit undoes the batch and throws.
    void finish();
    // Ends the batch after a failure, keeping what it holds where the engine still can. Returns
    // the error of the commit when that failed (the batch is then undone: a full disk, for one);
    // nothing when the batch was kept, or when the engine had undone it with the failure itself.
    // Never throws.
    std::optional<Error> keep() noexcept;

private:
    void begin();
    void release();

    NavDatabase& m_db;
    const qint64 m_intervalMs;
    std::function<void()> m_committed;
    std::optional<Transaction> m_open;
    QElapsedTimer m_age;
};

} // namespace corvane
