// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/envelopepoints.h"

#include "base/typednumber.h"
#include "base/ui/controls.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace corvane {

namespace {

// Edits the points of an envelope as text in a table of two columns, one row per point.
// setPoints() fills the table, texts() gives the cells as typed, and readablePoints() turns what
// it can back into numbers. A cell edited by hand reports through itemChanged; code that alters
// several cells silences the table meanwhile and emits changed() once itself, so listeners do not
// see a half-built row.
QString numberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest text that still reads back as the same double, so showing a value does not
    // round it.
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

EnvelopePointsEditor::EnvelopePointsEditor(QWidget* parent)
    : QWidget(parent), m_table(named(new QTableWidget(0, 2, this), "grdEnvelope"))
{
    m_table->setHorizontalHeaderLabels({QStringLiteral("CG"), QStringLiteral("Weight")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(
        m_table->verticalHeader()->minimumSectionSize());
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumWidth(m_table->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);
    m_table->setFixedHeight(220);

    QPushButton* add = button("btnPointAdd", "Add poin&t", this);
    QPushButton* insert = button("btnPointInsert", "In&sert", this);
    QPushButton* remove = button("btnPointDelete", "Remo&ve", this);
    QPushButton* up = button("btnPointUp", "Move &up", this);
    QPushButton* down = button("btnPointDown", "Move down", this);
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(insert, 0, 1);
    buttons->addWidget(remove, 0, 2);
    buttons->addWidget(up, 1, 0);
    buttons->addWidget(down, 1, 1);
    for (QPushButton* b : {add, insert, remove, up, down}) {
        // Inside a dialog a push button is otherwise an auto-default one, and Enter pressed while
        // typing points could click it.
        b->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    connect(m_table, &QTableWidget::itemChanged, this, &EnvelopePointsEditor::changed);
    connect(add, &QPushButton::clicked, this, [this] { insertRow(m_table->rowCount()); });
    connect(insert, &QPushButton::clicked, this,
            [this] { insertRow(std::max(m_table->currentRow(), 0)); });
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        if (row >= 0) {
            m_table->removeRow(row);
            // Removing a row does not send itemChanged, so the change is reported by hand.
            emit changed();
        }
    });
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
}

void EnvelopePointsEditor::setPoints(const QList<EnvelopePoint>& points)
{
    {
        const QSignalBlocker quiet(m_table);
        // Emptying the table first deletes the old items and drops the current cell, so nothing of
        // the previous list remains.
        m_table->setRowCount(0);
        m_table->setRowCount(static_cast<int>(points.size()));
        for (int i = 0; i < points.size(); ++i) {
            m_table->setItem(i, 0, new QTableWidgetItem(numberText(points[i].cg)));
            m_table->setItem(i, 1, new QTableWidgetItem(numberText(points[i].weight)));
        }
    }
    emit changed();
}

QList<QPair<QString, QString>> EnvelopePointsEditor::texts() const
{
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < m_table->rowCount(); ++i) {
        auto text = [&](int column) {
            const QTableWidgetItem* item = m_table->item(i, column);
            // A cell without an item counts as empty text. Each row thus keeps its entry, and an
            // index in the result is the row number.
            return item ? item->text() : QString();
        };
        rows.append({text(0), text(1)});
    }
    return rows;
}

QList<EnvelopePoint> EnvelopePointsEditor::readablePoints() const
{
    QList<EnvelopePoint> points;
    const QLocale locale = withoutGroups(QLocale());
    for (const auto& [cg, weight] : texts()) {
        const std::optional<double> x = readNumberIn(cg, locale);
        const std::optional<double> y = readNumberIn(weight, locale);
        // A row with an empty or unreadable cell is left out, so positions here can differ from
        // table rows: if the second of three rows is half typed, the third row's point comes
        // second.
        if (x && y) {
            points.append(EnvelopePoint{*x, *y});
        }
    }
    return points;
}

void EnvelopePointsEditor::insertRow(int row)
{
    {
        // Setting the new items would otherwise send itemChanged for each of them while the row is
        // being built.
        const QSignalBlocker quiet(m_table);
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem);
        m_table->setItem(row, 1, new QTableWidgetItem);
    }
    m_table->setCurrentCell(row, 0);
    // Opens the CG cell for typing at once. editItem() needs an existing item, which is why empty
    // ones were set above.
    m_table->editItem(m_table->item(row, 0));
    emit changed();
}

void EnvelopePointsEditor::moveCurrent(int by)
{
    const int row = m_table->currentRow();
    const int target = row + by;
    // The row is tested as well as the target: with no current cell, moving down gives -1 + 1 = 0,
    // which looks like a valid target.
    if (row < 0 || target < 0 || target >= m_table->rowCount()) {
        return;
    }
    {
        const QSignalBlocker quiet(m_table);
        for (int column = 0; column < 2; ++column) {
            // Both items are taken out before either is put back. takeItem() hands over ownership,
            // whereas setItem() on an occupied cell would delete the item there.
            QTableWidgetItem* a = m_table->takeItem(row, column);
            QTableWidgetItem* b = m_table->takeItem(target, column);
            m_table->setItem(row, column, b);
            m_table->setItem(target, column, a);
        }
    }
    // The current cell follows the moved point, so pressing the button again moves the same point
    // further.
    m_table->setCurrentCell(target, m_table->currentColumn());
    emit changed();
}

} // namespace corvane
