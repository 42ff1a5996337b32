// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace corvane {

class NavDatabase;

// The legs of route_editor for the route grid, in Line order, followed by one empty line that
// adds a leg. Each accepted edit is written to the table at once; a refused one leaves the row
// as it was and tells why through `refused`. Values are read again only when asked (reread,
// rebind), so what the grid shows is what the table held at the last event.
class RouteGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RouteGridModel(NavDatabase& db, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Re-reads the rows without rebuilding the columns. When the same legs come back only their
    // values change, so an open cell editor stays on its leg; otherwise the rows are rebuilt.
    void reread();
    // Re-reads the rows and rebuilds the columns (the grid returns to its default widths).
    void rebind();

    bool isNewLine(int row) const { return row == legCount(); }
    int legCount() const { return static_cast<int>(m_rows.size()); }
    // The Line of a leg's row; nothing for the empty last line.
    std::optional<int> lineOf(int row) const;
    // The row of the leg with that Line, or the empty last line when there is none.
    int rowOfLine(std::optional<int> line) const;
    // The Line the empty last line proposes, from the rows last read.
    int proposedLine() const;
    // Declared text size of a column, 0 for a number column.
    int textSize(int column) const;

Q_SIGNALS:
    // A leg was written: the route is to be recalculated. `line` is the leg's Line now, and
    // `before` what the edited row was (nothing for the empty last line).
    void rowStored(std::optional<int> before, int line);
    // A typed value was refused; the text says why.
    void refused(const QString& message);

private:
    bool insertOneLeg(const std::vector<QVariantList>& rows);
    void load(bool rebuildColumns);

    NavDatabase& m_db;
    QStringList m_columns;
    QList<int> m_textSizes;
    std::vector<QVariantList> m_rows;
};

} // namespace corvane
