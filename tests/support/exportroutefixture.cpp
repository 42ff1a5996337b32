// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/exportroutefixture.h"

#include "base/preferences.h"
#include "route/newroute.h"
#include "support/testenv.h"

namespace corvane::test {

namespace {

void set(Record& record, const QString& column, const QVariant& value)
{
    for (auto& [name, v] : record) {
        if (name == column) {
            v = value;
            return;
        }
    }
    qFatal("no column %s", qPrintable(column));
}

} // namespace

const QList<FixturePoint>& channelRoutePoints()
{
    static const QList<FixturePoint> points{
        {"EGLL", "AIRPORT", "EG", 51.47750, -0.46133, "EGLL name"},
        {"MID", "VOR", "EG", 51.05383, -0.62500, "MID name"},
        {"ORTAC", "USER WAYPOINT", "", 50.00000, -2.00000, "ORTAC name"},
        {"LAY", "NDB", "EG", 49.42000, -2.60000, "LAY name"},
        {"EGJJ", "AIRPORT", "EG", 49.20800, -2.19550, "EGJJ name"},
    };
    return points;
}

void insertWaypoint(NavDatabase& db, const QString& fir, const QString& ident, const QString& type,
                    double latitude, double longitude, const QString& freq)
{
    Record r = waypointRecord(fir, ident, type, latitude, longitude);
    set(r, QStringLiteral("freq"), freq);
    db.insert(QStringLiteral("wpdata"), r);
}

void setCheckpoints(NavDatabase& db, const QStringList& checkpoints, const QString& fir)
{
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    PreparedStatement insert = db.prepare(
        QStringLiteral("INSERT INTO route_editor (Line, FIR, CheckPoint) VALUES (?, ?, ?)"));
    int line = 10;
    for (const QString& cp : checkpoints) {
        insert.execute({line, fir, cp});
        line += 10;
    }
    tx.commit();
}

void createChannelRoute(NavDatabase& db)
{
    Transaction tx(db);
    const QString fir = QStringLiteral("EGTT");
    insertWaypoint(db, fir, QStringLiteral("EGLL"), QStringLiteral("AD"), 5128.65, -27.68);
    insertWaypoint(db, fir, QStringLiteral("MID"), QStringLiteral("Nav"), 5103.23, -37.50,
                   QStringLiteral("114.00"));
    insertWaypoint(db, fir, QStringLiteral("ORTAC"), QStringLiteral("Rep"), 5000.00, -200.00);
    insertWaypoint(db, fir, QStringLiteral("LAY"), QStringLiteral("Nav"), 4925.20, -236.00,
                   QStringLiteral("335"));
    insertWaypoint(db, fir, QStringLiteral("EGJJ"), QStringLiteral("AD"), 4912.48, -211.73);

    Record editor = newEditorRow(Preferences{});
    set(editor, QStringLiteral("departure_fir"), fir);
    set(editor, QStringLiteral("departure_AD"), QStringLiteral("EGLL"));
    set(editor, QStringLiteral("destination_fir"), fir);
    set(editor, QStringLiteral("destination_AD"), QStringLiteral("EGJJ"));
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    db.insert(QStringLiteral("route_info"), editor);
    setCheckpoints(db, {QStringLiteral("MID"), QStringLiteral("ORTAC"), QStringLiteral("LAY")});
    tx.commit();
}

} // namespace corvane::test
