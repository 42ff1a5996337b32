#include "refdata/waypointlist.h"

#include "base/prompter.h"
#include "db/navdatabase.h"
#include "refdata/coordinates.h"

#include <QStringBuilder>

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
