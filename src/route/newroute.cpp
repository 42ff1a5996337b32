// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/newroute.h"

#include "base/preferences.h"

namespace corvane {

// Builds the default header of a route being edited and resets the stored editor route to it. The
// row is a plain list of column names and values, which resetEditorRoute inserts into route_info
// after removing the previous editor row. The name "editor" ties the two together: the reset
// deletes by that name and the new row carries it, so a change to one needs the same change to the
// other.
Record newEditorRow(const Preferences& p)
{
    auto s = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
    const QVariant empty = QString();
    return {
        {QStringLiteral("route_name"), s("editor")},
        {QStringLiteral("departure_fir"), empty},
        {QStringLiteral("departure_AD"), empty},
        {QStringLiteral("departure_QNH"), 1013},
        {QStringLiteral("destination_fir"), empty},
        {QStringLiteral("destination_AD"), empty},
        {QStringLiteral("destination_QNH"), 1013},
        {QStringLiteral("ac"), p.defAC},
        {QStringLiteral("cruise_level"), p.defFL},
        {QStringLiteral("cruise_setting"), p.defCruise},
        {QStringLiteral("route_reserve"), 10},
        {QStringLiteral("holding"), 10},
        {QStringLiteral("final_res"), 45},
        {QStringLiteral("row1"), 0},
        {QStringLiteral("row2"), 0},
        {QStringLiteral("row3"), 0},
        {QStringLiteral("row4"), 0},
        {QStringLiteral("row5"), 0},
        {QStringLiteral("extra_fuel"), 0},
        {QStringLiteral("baggage1"), 0},
        {QStringLiteral("baggage2"), 0},
        {QStringLiteral("baggage3"), 0},
        {QStringLiteral("baggage4"), 0},
        {QStringLiteral("SID_name"), s("Omnidirectional")},
        {QStringLiteral("SID_Length"), 0},
        {QStringLiteral("SID_Add"), true},
        {QStringLiteral("STAR_name"), s("N/A")},
        {QStringLiteral("STAR_length"), 0},
        {QStringLiteral("STAR_add"), true},
        {QStringLiteral("ALT_fir"), empty},
        {QStringLiteral("ALT_name"), empty},
        {QStringLiteral("ALT_fl"), p.defFL},
        {QStringLiteral("ALT_dist"), 0},
        {QStringLiteral("ALT_wd"), 0},
        {QStringLiteral("ALT_ws"), 0},
        {QStringLiteral("ALT2_fir"), s("None")},
        {QStringLiteral("ALT2_name"), s("None")},
        {QStringLiteral("ALT2_fl"), 0},
        {QStringLiteral("ALT2_dist"), 0},
        {QStringLiteral("ALT2_wd"), 0},
        {QStringLiteral("ALT2_ws"), 0},
    };
}

void resetEditorRoute(NavDatabase& db, const Preferences& preferences)
{
    // Spans both tables, so the legs and the header are replaced together; all four statements
    // must stay between this line and the commit.
    Transaction tx(db);
    db.execute(QStringLiteral("DELETE FROM route_editor"));
    db.insert(QStringLiteral("route_editor"), {{QStringLiteral("Line"), 10}});
    // Only the editor's header goes; rows under other route names stay. Deleting before the insert
    // keeps a second editor row from appearing.
    db.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    db.insert(QStringLiteral("route_info"), newEditorRow(preferences));
    tx.commit();
}

} // namespace corvane
