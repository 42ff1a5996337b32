// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>
#include <functional>
#include <optional>

namespace corvane {

class RouteGridModel;

// The grid of legs: typing starts editing the current cell (never a search through the rows),
// Delete removes the selected rows, Insert (also from an open cell editor, which passes the key
// on) enters a new waypoint, and gaining the focus sets the column widths. Typed cells are one
// line of text, turned into upper case and no longer than their column holds. A key typed into a
// cell reached by Tab, arrows or a click replaces its value, as in a spreadsheet; F2 or a double
// click edits the old text.
class RouteGrid : public QTableView {
public:
    struct Handlers {
        std::function<void()> onDelete;
        std::function<void()> onInsert;
        std::function<void()> onFocus;
    };

    RouteGrid(RouteGridModel* model, Handlers handlers, QWidget* parent);

    void keyboardSearch(const QString&) override {}

    // FIR and CheckPoint at their given widths, every column at least as wide as its caption
    // and a typical value; nothing while the grid has fewer than all its columns.
    void setColumnWidths();
    // Re-reads the legs (through `reread`), keeping the pilot's column widths and the current
    // cell on the leg `follow` (or, when none, on the leg it was on).
    void reread(const std::function<void()>& reread, std::optional<int> follow);
    // The width that shows every column, the row markers and the scroll bar.
    int widthForAllColumns() const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    RouteGridModel* m_model;
    Handlers m_on;
};

} // namespace corvane
