// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/routegrid.h"

#include "base/twips.h"
#include "base/ui/uppercase.h"
#include "route/routelegs.h"
#include "route/ui/routegridmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kDefaultColumnTwips = 650;
constexpr int kFirColumn = 2;
constexpr int kCheckPointColumn = 3;
constexpr int kFirTwips = 900;
constexpr int kCheckPointTwips = 1450;

// A value of the width each column should show whole, in the grid's font.
const char* const kTypicalValues[RouteLegs::ColumnCount] = {
    "9999", "UM999", "WWWW", "WWWWW", "360", "999", "360", "360", "9999", "999", "999",
};

// The model stores (or refuses) a typed cell when its editor closes.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(const RouteGridModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (const int size = m_model->textSize(index.column()); size > 0) {
            edit->setMaxLength(size);
        }
        typeInUpperCase(edit);
        return edit;
    }

    // Also called for an open editor whenever the model's rows are read again (after the
    // recalculation that follows each store). Setting the same text again would drop the
    // selection that makes a typed key replace the cell and leave the caret after the old text,
    // so that "25" typed into a wind speed of 20 became 2025.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (edit->text() == text) {
            return;
        }
        const bool whole = edit->text().isEmpty() || edit->selectedText() == edit->text();
        edit->setText(text);
        if (whole) {
            edit->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }

private:
    const RouteGridModel* m_model;
};

} // namespace

RouteGrid::RouteGrid(RouteGridModel* model, Handlers handlers, QWidget* parent)
    : QTableView(parent), m_model(model), m_on(std::move(handlers))
{
    setObjectName(QStringLiteral("dbGridREditor"));
    setModel(m_model);
    setItemDelegate(new CellDelegate(m_model, this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    horizontalHeader()->setDefaultSectionSize(twipsToPixels(kDefaultColumnTwips, logicalDpiX()));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("**")) + 8);
}

void RouteGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        event->accept();
        m_on.onInsert();
        return;
    }
    if (event->key() == Qt::Key_Delete && state() != EditingState &&
        selectionModel()->hasSelection()) {
        event->accept();
        m_on.onDelete();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool RouteGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QTableView::edit(index, trigger, event)) {
        return false;
    }
    // A cell opened by a typed key or reached by Tab has its text selected, so the key replaces
    // it; F2 and a double click edit the old text, the caret after it.
    if (trigger == EditKeyPressed || trigger == DoubleClicked) {
        if (auto* edit = qobject_cast<QLineEdit*>(indexWidget(index))) {
            edit->deselect();
            edit->end(false);
        }
    }
    return true;
}

void RouteGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    m_on.onFocus();
}

void RouteGrid::setColumnWidths()
{
    if (m_model->columnCount() < RouteLegs::ColumnCount) {
        return;
    }
    QHeaderView* columns = horizontalHeader();
    const QFontMetrics cells(font());
    // The item's text margin on either side, as the style draws it, and the grid line.
    const int margins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
    for (int c = 0; c < RouteLegs::ColumnCount; ++c) {
        const int readable =
            std::max(columns->sectionSizeHint(c),
                     cells.horizontalAdvance(QString::fromLatin1(kTypicalValues[c])) + margins);
        if (c == kFirColumn || c == kCheckPointColumn) {
            const int given =
                twipsToPixels(c == kFirColumn ? kFirTwips : kCheckPointTwips, logicalDpiX());
            columns->resizeSection(c, std::max(given, readable));
        } else if (columns->sectionSize(c) < readable) {
            columns->resizeSection(c, readable);
        }
    }
}

void RouteGrid::reread(const std::function<void()>& reread, std::optional<int> follow)
{
    QHeaderView* columns = horizontalHeader();
    QList<int> widths;
    for (int c = 0; c < columns->count(); ++c) {
        widths << columns->sectionSize(c);
    }
    const QModelIndex current = currentIndex();
    const std::optional<int> line = follow ? follow : m_model->lineOf(current.row());

    reread();

    if (columns->count() == widths.size()) {
        for (int c = 0; c < widths.size(); ++c) {
            columns->resizeSection(c, widths.at(c));
        }
    }
    if (current.isValid()) {
        const QModelIndex next = m_model->index(m_model->rowOfLine(line), current.column());
        if (next != currentIndex()) {
            setCurrentIndex(next);
        }
    }
}

int RouteGrid::widthForAllColumns() const
{
    int width = verticalHeader()->sizeHint().width() + 2 * frameWidth() +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        width += horizontalHeader()->sectionSize(c);
    }
    return width;
}

} // namespace corvane
