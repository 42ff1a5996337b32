// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/ui/routegridmodel.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "db/schema.h"
#include "route/routelegs.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvane {

RouteGridModel::RouteGridModel(NavDatabase& db, QObject* parent)
    : QAbstractTableModel(parent), m_db(db)
{
    static const QRegularExpression sized(QStringLiteral("^TEXT\\((\\d+)\\)$"));
    for (const Schema::Column& c : Schema::routeEditor()) {
        m_columns << c.name;
        const auto m = sized.match(c.type);
        m_textSizes << (m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    load(true);
}

int RouteGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : legCount() + 1;
}

int RouteGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

std::optional<int> RouteGridModel::lineOf(int row) const
{
    if (row < 0 || row >= legCount()) {
        return std::nullopt;
    }
    return m_rows[static_cast<std::size_t>(row)].at(RouteLegs::LineColumn).toInt();
}

int RouteGridModel::rowOfLine(std::optional<int> line) const
{
    for (int r = 0; line && r < legCount(); ++r) {
        if (lineOf(r) == line) {
            return r;
        }
    }
    return legCount();
}

int RouteGridModel::proposedLine() const
{
    QList<int> lines;
    for (const QVariantList& leg : m_rows) {
        lines << leg.at(RouteLegs::LineColumn).toInt();
    }
    return RouteLegs::proposedLine(lines);
}

int RouteGridModel::textSize(int column) const
{
    return m_textSizes.value(column);
}

QVariant RouteGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const bool text = textSize(index.column()) > 0;
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    if (isNewLine(index.row())) {
        // Typing a Line into the empty line starts from the number it would get anyway.
        if (role == Qt::EditRole && index.column() == RouteLegs::LineColumn) {
            return QString::number(proposedLine());
        }
        return {};
    }
    const QVariant& v = m_rows[static_cast<std::size_t>(index.row())].at(index.column());
    if (v.isNull()) {
        return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    }
    return v.toString();
}

QVariant RouteGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return m_columns.value(section);
    }
    return isNewLine(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags RouteGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // MT, MH, dist, GS and ETE are worked out by the recalculation, never typed.
    if (index.column() <= RouteLegs::LastEnteredColumn) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool RouteGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() > RouteLegs::LastEnteredColumn) {
        return false;
    }
    const int row = index.row();
    const QString typed = value.toString();
    const std::optional<int> before = lineOf(row);
    // An editor closed without a change stores nothing, so it does not recalculate either.
    if (before ? typed == data(index, Qt::EditRole).toString() : typed.trimmed().isEmpty()) {
        return false;
    }
    try {
        const int proposed = before ? 0 : RouteLegs::proposedLine(m_db);
        const int line = RouteLegs::store(m_db, before, index.column(), typed, proposed);
        if (before) {
            const RowSet stored =
                m_db.query(QStringLiteral("SELECT * FROM route_editor WHERE Line=?"), {line});
            if (!stored.isEmpty()) {
                m_rows[static_cast<std::size_t>(row)] = stored.first().values();
                Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
            }
        }
        Q_EMIT rowStored(before, line);
        return true;
    } catch (const Error& e) {
        Q_EMIT refused(e.description());
    } catch (const std::exception& e) {
        Q_EMIT refused(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void RouteGridModel::reread()
{
    load(false);
}

void RouteGridModel::rebind()
{
    load(true);
}

// A leg typed into the empty last line: that line becomes the leg, moves to its place by Line,
// and a new empty line follows. Told to the view as an insert and a move, not a reset, so the
// cell the pilot is typing into stays open on its leg and no key goes astray.
bool RouteGridModel::insertOneLeg(const std::vector<QVariantList>& rows)
{
    const std::size_t n = m_rows.size();
    if (rows.size() != n + 1) {
        return false;
    }
    std::size_t at = 0;
    while (at < n &&
           rows[at].value(RouteLegs::LineColumn) == m_rows[at].value(RouteLegs::LineColumn)) {
        ++at;
    }
    for (std::size_t r = at; r < n; ++r) {
        if (rows[r + 1].value(RouteLegs::LineColumn) != m_rows[r].value(RouteLegs::LineColumn)) {
            return false;
        }
    }
    const int last = static_cast<int>(n);
    beginInsertRows(QModelIndex(), last + 1, last + 1);
    m_rows.push_back(rows[at]);
    endInsertRows();
    if (at < n) {
        beginMoveRows(QModelIndex(), last, last, QModelIndex(), static_cast<int>(at));
        std::rotate(m_rows.begin() + static_cast<std::ptrdiff_t>(at), m_rows.end() - 1,
                    m_rows.end());
        endMoveRows();
    }
    return true;
}

void RouteGridModel::load(bool rebuildColumns)
{
    const RowSet legs = RouteLegs::read(m_db);
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<std::size_t>(legs.size()));
    for (const Row& leg : legs) {
        rows.push_back(leg.values());
    }
    bool sameLegs = !rebuildColumns && rows.size() == m_rows.size();
    for (std::size_t r = 0; sameLegs && r < rows.size(); ++r) {
        sameLegs = rows[r].value(RouteLegs::LineColumn) == m_rows[r].value(RouteLegs::LineColumn);
    }
    if (!sameLegs && !rebuildColumns && insertOneLeg(rows)) {
        sameLegs = true;
    }
    if (sameLegs) {
        m_rows = std::move(rows);
        if (!m_rows.empty()) {
            Q_EMIT dataChanged(index(0, 0), index(legCount() - 1, columnCount() - 1));
        }
        return;
    }
    // Different legs: a reset also drops any open cell editor, which otherwise would now stand
    // over another leg's value.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace corvane
