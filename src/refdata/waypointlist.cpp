// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/waypointlist.h"

#include "base/prompter.h"
#include "db/navdatabase.h"
#include "refdata/coordinates.h"

#include <QStringBuilder>
#include <algorithm>

namespace corvane {

namespace {

QString listQuery(WaypointFilter filter)
{
    // Only the columns a line shows, read in one pass over the table and sorted after: walking
    // the (wp_fir, icao_name) index instead fetches every row out of order, which on an encrypted
    // file larger than the page cache is several times slower with a whole country's points.
    const QString select =
        QStringLiteral("SELECT wp_fir, icao_name, wp_name FROM wpdata NOT INDEXED ");
    const QString order = QStringLiteral("ORDER BY wp_fir,icao_name");
    switch (filter) {
    case WaypointFilter::AD:
        return select + QStringLiteral("WHERE type='AD' ") + order;
    case WaypointFilter::Nav:
        return select + QStringLiteral("WHERE type='Nav' ") + order;
    case WaypointFilter::Rep:
        return select + QStringLiteral("WHERE type='Rep' ") + order;
    case WaypointFilter::All:
        break;
    }
    return select + order;
}

QLatin1String typeOf(WaypointFilter filter)
{
    switch (filter) {
    case WaypointFilter::AD:
        return QLatin1String("AD");
    case WaypointFilter::Nav:
        return QLatin1String("Nav");
    case WaypointFilter::Rep:
        return QLatin1String("Rep");
    case WaypointFilter::All:
        break;
    }
    return {};
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The find text as QString::contains(text, Qt::CaseInsensitive) compares it, over a field read
// straight from the engine: an ASCII field with an ASCII text is compared byte by byte, which
// folds exactly as Qt does; anything else is compared as Qt's own text, so that "ä" finds "Ä".
class FindText {
public:
    explicit FindText(const QString& text) : m_text(text)
    {
        bool ascii = true;
        for (const QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
        }
        if (ascii) {
            m_asciiLower = text.toLatin1();
            std::transform(m_asciiLower.begin(), m_asciiLower.end(), m_asciiLower.begin(),
                           asciiLower);
            m_ascii = true;
        }
    }

    // The columns' text affinity stores every value as text (or NULL, read as empty).
    bool foundIn(const Cursor& row, int position) const
    {
        const QByteArrayView field = row.utf8(position);
        if (!m_ascii || !isAscii(field)) {
            return QString::fromUtf8(field).contains(m_text, Qt::CaseInsensitive);
        }
        const auto found =
            std::search(field.begin(), field.end(), m_asciiLower.begin(), m_asciiLower.end(),
                        [](char a, char b) { return asciiLower(a) == b; });
        return found != field.end() || m_asciiLower.isEmpty();
    }

private:
    QString m_text;
    QByteArray m_asciiLower;
    bool m_ascii = false;
};

} // namespace

QString waypointListHeader()
{
    return QStringLiteral("FIR   Ident            Name");
}

QString waypointListLine(const QString& fir, const QString& ident, const QString& name)
{
    QString padded = ident;
    PadRight(padded, 15);
    const QLatin1String gap("  ");
    // Built in one allocation: the list builds one line per waypoint.
    return fir % gap % padded % gap % name;
}

std::vector<WaypointListEntry> listWaypoints(NavDatabase& db, WaypointFilter filter)
{
    const RowSet rows = db.query(listQuery(filter));
    std::vector<WaypointListEntry> entries;
    entries.reserve(static_cast<std::size_t>(rows.size()));
    for (const Row& row : rows) {
        const QString fir = row.value(0).toString();
        const QString ident = row.value(1).toString();
        const QString name = row.value(2).toString();
        entries.push_back({waypointListLine(fir, ident, name), {fir, ident}, name});
    }
    return entries;
}

std::vector<qint64> waypointOrder(NavDatabase& db)
{
    // The (wp_fir, icao_name) index holds the row numbers in order: read without the table.
    std::vector<qint64> order;
    Cursor rows = db.cursor(QStringLiteral("SELECT rowid FROM wpdata ORDER BY wp_fir,icao_name"));
    while (rows.next()) {
        order.push_back(rows.integer(0));
    }
    return order;
}

std::vector<qint64> shownWaypoints(NavDatabase& db, const std::vector<qint64>& order,
                                   WaypointFilter filter, const QString& find)
{
    if (filter == WaypointFilter::All && find.isEmpty()) {
        return order;
    }
    // One pass over the table for the rows that match, then kept in the order's sequence.
    const QLatin1String type = typeOf(filter);
    QString sql = QStringLiteral("SELECT rowid, icao_name, wp_name FROM wpdata NOT INDEXED");
    QVariantList params;
    if (!type.isEmpty()) {
        sql += QStringLiteral(" WHERE type=?");
        params << QString(type);
    }
    const FindText text(find);
    std::vector<qint64> matching;
    Cursor rows = db.cursor(sql, params);
    while (rows.next()) {
        if (find.isEmpty() || text.foundIn(rows, 1) || text.foundIn(rows, 2)) {
            matching.push_back(rows.integer(0));
        }
    }
    std::vector<qint64> shown;
    shown.reserve(matching.size());
    // Row numbers are dense as the engine hands them out: one mark each; sorted otherwise.
    const auto [lowest, highest] = std::minmax_element(order.begin(), order.end());
    if (!order.empty() && *lowest >= 0 &&
        *highest <= 16 * static_cast<qint64>(order.size()) + 65536) {
        std::vector<bool> marked(static_cast<std::size_t>(*highest) + 1);
        for (const qint64 row : matching) {
            if (row >= 0 && row <= *highest) {
                marked[static_cast<std::size_t>(row)] = true;
            }
        }
        for (const qint64 row : order) {
            if (marked[static_cast<std::size_t>(row)]) {
                shown.push_back(row);
            }
        }
        return shown;
    }
    std::sort(matching.begin(), matching.end());
    for (const qint64 row : order) {
        if (std::binary_search(matching.begin(), matching.end(), row)) {
            shown.push_back(row);
        }
    }
    return shown;
}

std::vector<WaypointListEntry> waypointEntries(NavDatabase& db, const std::vector<qint64>& rows)
{
    std::vector<WaypointListEntry> entries(rows.size());
    constexpr std::size_t Chunk = 200;
    for (std::size_t from = 0; from < rows.size(); from += Chunk) {
        const std::size_t n = std::min(Chunk, rows.size() - from);
        QString sql = QStringLiteral("SELECT rowid, wp_fir, icao_name, wp_name FROM wpdata WHERE "
                                     "rowid IN (?");
        QVariantList params{rows[from]};
        for (std::size_t i = 1; i < n; ++i) {
            sql += QStringLiteral(",?");
            params << rows[from + i];
        }
        sql += QLatin1Char(')');
        for (const Row& row : db.query(sql, params)) {
            const qint64 id = row.value(0).toLongLong();
            const QString fir = row.value(1).toString();
            const QString ident = row.value(2).toString();
            const QString name = row.value(3).toString();
            for (std::size_t i = from; i < from + n; ++i) {
                if (rows[i] == id) {
                    entries[i] = {waypointListLine(fir, ident, name), {fir, ident}, name};
                }
            }
        }
    }
    return entries;
}

const std::vector<qint64>& WaypointOrderCache::order(NavDatabase& db)
{
    const quint64 now = db.changeCount(QStringLiteral("wpdata"));
    if (m_reads == 0 || now != m_changeCount) {
        m_order = waypointOrder(db);
        // As waypointListLine() builds a line: the identifier padded to 15 characters.
        m_longestLine =
            db.query(QStringLiteral("SELECT max(length(wp_fir) + max(length(icao_name), 15) + "
                                    "length(wp_name)) + 4 FROM wpdata NOT INDEXED"))
                .first()
                .value(0)
                .toInt();
        m_changeCount = now;
        ++m_reads;
    }
    return m_order;
}

bool matchesFind(const WaypointListEntry& entry, const QString& text)
{
    return entry.key.ident.contains(text, Qt::CaseInsensitive) ||
           entry.name.contains(text, Qt::CaseInsensitive);
}

QString waypointCountText(int count, bool leadingBlank)
{
    return (leadingBlank ? QStringLiteral(" ") : QString()) + QString::number(count) +
           QStringLiteral(" Items");
}

bool confirmAndDeleteWaypoint(NavDatabase& db, Prompter& prompter, const WaypointKey& key)
{
    const Answer answer =
        prompter.message(QStringLiteral("Delete ") + key.ident + QStringLiteral(" in ") + key.fir +
                             QStringLiteral(" FIR, Are you sure ?"),
                         MessageIcon::Question, MessageButtons::OkCancel);
    if (answer != Answer::Ok) {
        return false;
    }
    db.execute(QStringLiteral("DELETE FROM wpdata WHERE wp_fir=? AND icao_name=?"),
               {key.fir, key.ident});
    return true;
}

} // namespace corvane
