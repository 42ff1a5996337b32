// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the connection and its statements share below the public interface: the engine's errors
// and one prepared statement. Only the database layer's own files include this.

#include "db/statement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane::detail {

// The next number of the program's one change counter: no two connections give the same.
quint64 nextChange();

// The file a connection has open.
QString databaseFile(sqlite3* db);

// The engine's own description of its last failure, as an Error. The two failures that come
// from outside the program are said as what they are, for the engine's words ("database or disk
// is full", "database is locked") leave the pilot guessing.
[[noreturn]] void throwEngineError(sqlite3* db, int code, const QString& context = {});

// A field of the statement's current row, as Row gives it.
QVariant columnValue(sqlite3_stmt* stmt, int i);

// One prepared statement with its values bound; throws when the text or the values are refused.
class Statement {
public:
    Statement(sqlite3* db, OpenWork* work, const QString& sql, const QVariantList& params);
    // Prepared only; bind() gives it its values.
    Statement(sqlite3* db, OpenWork* work, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }

    // Binds a full set of values, replacing those of an earlier run.
    void bind(const QVariantList& params);
    // The same one value at a time, for a caller that makes each value as it goes: begin with
    // the number of values, bind each at its place (from 1), then end.
    void beginBinding(qsizetype count);
    void bindValue(int pos, const QVariant& v);
    void bindNull(int pos);
    void bindInteger(int pos, qint64 value);
    void bindReal(int pos, double value);
    void bindText(int pos, const QString& text);
    void endBinding();
    // True while the statement gives a row. A failed statement is reset before the error is
    // thrown: one left running would keep every later commit of the connection from its end
    // ("SQL statements in progress").
    bool step();
    // Ends a run at once, so that a finished statement holds no lock on the table.
    void reset();

private:
    // The open work was undone by the engine: a statement run now would be kept on its own.
    bool undone() const;
    void prepare(const QString& sql);
    void bindBytes(int pos, QByteArrayView bytes, bool text);
    void check(int bound) const;

    sqlite3* m_db;
    OpenWork* m_work;
    sqlite3_stmt* m_stmt = nullptr;
    // The texts and blobs of the run, end to end, bound once all are here (the buffer may move
    // while it grows); kept from run to run so that a run for every record of a file allocates
    // nothing.
    struct Bytes {
        int pos;
        std::size_t begin;
        std::size_t size;
        bool text;
    };
    std::string m_bytes;
    std::vector<Bytes> m_pending;
    std::vector<quint64*> m_writes; // the change counts each run renews
};

} // namespace corvane::detail
