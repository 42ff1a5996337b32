// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a query gives and what runs one statement many times: rows, prepared statements, cursors.
// They are made by a NavDatabase (db/navdatabase.h).

#include "base/error.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace corvane {

class NavDatabase;

// One row of a result: fields by name (without regard to case) or by position. Values come back
// as the engine stored them: qlonglong, double, QString, QByteArray, or a null QVariant.
class Row {
public:
    struct Columns {
        QStringList names;
        QHash<QString, int> index; // lower-case name -> position
    };

    // A row with no fields: every field asked of it is unknown.
    Row() = default;
    Row(std::shared_ptr<const Columns> columns, QVariantList values);

    QVariant value(const QString& column) const; // throws Error(UnknownField)
    QVariant value(int position) const;          // throws Error(UnknownField)
    QString text(const QString& column) const { return value(column).toString(); }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    int columnCount() const { return static_cast<int>(m_values.size()); }
    const QStringList& columnNames() const { return columns().names; }
    const QVariantList& values() const { return m_values; }

private:
    // The names, also of a row made empty or moved from.
    const Columns& columns() const;

    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
};

class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList columnNames, std::vector<Row> rows)
        : m_columnNames(std::move(columnNames)), m_rows(std::move(rows))
    {
    }

    bool isEmpty() const { return m_rows.empty(); }
    int size() const { return static_cast<int>(m_rows.size()); }
    const Row& at(int i) const { return m_rows.at(static_cast<size_t>(i)); }
    // The first row; Error(NoCurrentRecord) when there is none, which callers use as their
    // signal that nothing was found.
    const Row& first() const;
    const QStringList& columnNames() const { return m_columnNames; }
    std::vector<Row>::const_iterator begin() const { return m_rows.begin(); }
    std::vector<Row>::const_iterator end() const { return m_rows.end(); }

private:
    QStringList m_columnNames;
    std::vector<Row> m_rows;
};

// Column values to write, in the order they are to be written.
using Record = QList<QPair<QString, QVariant>>;

struct ColumnInfo {
    QString name;
    QString declaredType; // as in the schema: "TEXT(50)", "SMALLINT", "FLOAT", "DOUBLE", "YESNO"
};

namespace detail {
// What a connection knows of its open units of work and of what it wrote, shared with its
// statements.
struct OpenWork {
    int depth = 0; // Transactions and TimedBatches open
    // The failure with which the engine undid them on its own (a full disk, for one): from then
    // on nothing more runs in them, for each statement would be kept on its own.
    std::optional<Error> undoneBy;

    // When each table was last written, as a number from one counter of the whole program: the
    // engine names the tables a statement writes while it is prepared, and each run of it takes
    // a new number for them. `everything` is the latest number of whatever may have changed any
    // table (a rollback, another program's commit, a write of unknown tables).
    std::map<QString, quint64> lastWrite; // by lower-case table name
    quint64 everything = 0;
    // While a statement is prepared: its written tables, collected.
    std::vector<quint64*>* preparing = nullptr;
};
} // namespace detail

class PreparedStatement {
public:
    ~PreparedStatement();
    PreparedStatement(PreparedStatement&& other) noexcept;
    PreparedStatement& operator=(PreparedStatement&&) = delete;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Runs with these values to its end; returns the number of rows it changed. A value its
    // column refuses throws before anything is written.
    int execute(const QVariantList& values = {});
    // Runs with these values; true when it gives at least one row.
    bool exists(const QVariantList& values = {});
    // Runs with these values; the first field of the first row as a whole number, nothing when
    // it gives no row.
    std::optional<qint64> integer(const QVariantList& values = {});
    // The row id of the row the connection last inserted.
    qint64 lastInsertRowId() const;

private:
    friend class NavDatabase;
    struct Impl;
    // `written`: per converted value, whether it is bound (a key an update matches on is checked,
    // not bound); empty when all are.
    PreparedStatement(sqlite3* db, detail::OpenWork* work, const QString& sql,
                      const QList<ColumnInfo>& convertTo, QList<bool> written);
    void bind(const QVariantList& values);
    std::unique_ptr<Impl> m_impl;
};

class Cursor {
public:
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&&) = delete;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Moves to the next row; false after the last one.
    bool next();
    int columnCount() const;
    const QStringList& columnNames() const;
    // A field of the current row, as Row gives it.
    QVariant value(int position) const;
    // The same field read without building a QVariant, for long runs of rows: its kind as
    // stored, then the matching reader. utf8() gives a text (or blob) as the engine holds it,
    // valid until next().
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind(int position) const;
    qint64 integer(int position) const;
    double real(int position) const;
    QByteArrayView utf8(int position) const;

private:
    friend class NavDatabase;
    struct Impl;
    Cursor(sqlite3* db, detail::OpenWork* work, const QString& sql, const QVariantList& params);
    std::unique_ptr<Impl> m_impl;
};

} // namespace corvane
