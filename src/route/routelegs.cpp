// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/routelegs.h"

#include "base/error.h"
#include "db/columnconversion.h"
#include "db/schema.h"

#include <algorithm>

namespace corvane {

namespace RouteLegs {

namespace {
const QString kTable = QStringLiteral("route_editor");

bool lineTaken(NavDatabase& db, int line)
{
    return db.query(QStringLiteral("SELECT COUNT(*) FROM route_editor WHERE Line=?"), {line})
               .first()
               .value(0)
               .toInt() > 0;
}
struct WindLimit {
    int column;
    int most;
    const char* what;
    const char* unit;
};

constexpr WindLimit kWindLimits[] = {
    {4, 360, "wind direction", "degrees"},
    {5, 250, "wind speed", "kt"},
};

const WindLimit* windLimit(int column)
{
    for (const WindLimit& l : kWindLimits) {
        if (l.column == column) {
            return &l;
        }
    }
    return nullptr;
}
} // namespace

RowSet read(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT * FROM route_editor ORDER BY Line"));
}

int proposedLine(const QList<int>& lines)
{
    if (lines.isEmpty()) {
        return 10;
    }
    return *std::max_element(lines.begin(), lines.end()) + 10;
}

int proposedLine(NavDatabase& db)
{
    QList<int> lines;
    for (const Row& leg : db.query(QStringLiteral("SELECT Line FROM route_editor"))) {
        lines << leg.value(0).toInt();
    }
    return proposedLine(lines);
}

int store(NavDatabase& db, std::optional<int> line, int column, const QVariant& typed, int newLine)
{
    const QList<Schema::Column>& columns = Schema::routeEditor();
    if (column < 0 || column >= columns.size()) {
        throw Error(ErrorNumber::UnknownField,
                    QStringLiteral("The route has no column %1").arg(column));
    }
    const Schema::Column& target = columns.at(column);
    if (column > LastEnteredColumn) {
        throw Error(
            ErrorNumber::InvalidArgument,
            QStringLiteral("%1 is worked out by Corvane and cannot be typed in").arg(target.name));
    }
    const QVariant value = convertToColumnType(target.name, target.type, typed);

    int written = line.value_or(newLine);
    if (column == LineColumn) {
        if (value.isNull()) {
            throw Error(ErrorNumber::TypeConversion,
                        QStringLiteral("Every leg needs a line number"));
        }
        written = value.toInt();
    }
    // A wind the pilot cannot mean (a mistyped or run-together figure) would be flown as
    // computed; the field only takes what a forecast can give.
    if (const WindLimit* limit = windLimit(column); limit && !value.isNull()) {
        const int v = value.toInt();
        if (v < 0 || v > limit->most) {
            throw Error(
                ErrorNumber::InvalidArgument,
                QStringLiteral("%1 is not a %2: the field '%3' of Line %4 takes 0 to %5 %6")
                    .arg(typed.toString().trimmed(), QLatin1String(limit->what), target.name)
                    .arg(written)
                    .arg(limit->most)
                    .arg(QLatin1String(limit->unit)));
        }
    }

    Transaction tx(db);
    if (written != line && lineTaken(db, written)) {
        throw Error(ErrorNumber::InvalidArgument,
                    QStringLiteral("There is already a leg with Line %1. Each leg needs a line "
                                   "number of its own: type a number that no other leg has.")
                        .arg(written));
    }
    if (line) {
        const int changed =
            db.update(kTable, {{target.name, value}}, QStringLiteral("Line=?"), {*line});
        if (changed == 0) {
            throw Error(
                ErrorNumber::NoCurrentRecord,
                QStringLiteral("The leg with Line %1 is no longer in the route").arg(*line));
        }
    } else if (column == LineColumn) {
        db.insert(kTable, {{target.name, value}});
    } else {
        db.insert(kTable, {{columns.at(LineColumn).name, written}, {target.name, value}});
    }
    tx.commit();
    return written;
}

void remove(NavDatabase& db, const QList<int>& lines)
{
    Transaction tx(db);
    for (int line : lines) {
        db.execute(QStringLiteral("DELETE FROM route_editor WHERE Line=?"), {line});
    }
    tx.commit();
}

} // namespace RouteLegs

std::optional<EditorHeader> readEditorHeader(NavDatabase& db)
{
    try {
        const RowSet rows =
            db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name=?"), {"editor"});
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        const Row& row = rows.first();
        return EditorHeader{row.text(QStringLiteral("departure_AD")),
                            row.text(QStringLiteral("destination_AD")),
                            row.text(QStringLiteral("ac"))};
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace corvane
