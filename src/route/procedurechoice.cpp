// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/procedurechoice.h"

#include "base/error.h"
#include "base/prompter.h"
#include "db/columnconversion.h"
#include "db/navdatabase.h"
#include "route/routestorage.h"

namespace corvane {

namespace {

// Reads and stores the SID or STAR chosen for the edited route, which lives in the "editor" row of
// route_info. The procedure type picks a set of column names through columnsOf, so reading and
// saving share one path for both sides. Saving checks the typed length first, then writes the row
// and, for a SID, the first leg in a single transaction. The list of choices puts the generic
// procedure ahead of the aerodrome's own.
const QString kEditorWhere = QStringLiteral("route_name=?");

struct Columns {
    QString name;
    QString length;
    QString add;
    QString aerodrome;
    QString field; // the length box's caption, for the messages
};

Columns columnsOf(ProcedureType type)
{
    // Any type other than SID gets the STAR columns. The spelling of the two sets differs
    // (SID_Length, STAR_length).
    if (type == ProcedureType::SID) {
        return {QStringLiteral("SID_name"), QStringLiteral("SID_Length"), QStringLiteral("SID_Add"),
                QStringLiteral("departure_AD"), QStringLiteral("SID length in NM")};
    }
    return {QStringLiteral("STAR_name"), QStringLiteral("STAR_length"), QStringLiteral("STAR_add"),
            QStringLiteral("destination_AD"), QStringLiteral("STAR length in NM")};
}

RowSet editorRows(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"));
}

} // namespace

QString genericProcedure(ProcedureType type)
{
    return type == ProcedureType::SID ? QStringLiteral("Omnidirectional") : QStringLiteral("N/A");
}

ProcedureChoice readProcedureChoice(NavDatabase& db, ProcedureType type)
{
    const Columns c = columnsOf(type);
    const RowSet rows = editorRows(db);
    // The reference points into `rows`, which must therefore stay alive until the last read below.
    const Row& row = rows.first();
    ProcedureChoice choice;
    choice.name = row.text(c.name);
    choice.length = row.text(c.length);
    // Some writers store yes as 1, others as -1.
    choice.add = row.value(c.add).toDouble() != 0.0;
    return choice;
}

QString choiceAerodrome(NavDatabase& db, ProcedureType type)
{
    const RowSet rows = editorRows(db);
    return rows.first().text(columnsOf(type).aerodrome);
}

QStringList procedureChoices(NavDatabase& db, ProcedureType type, const QString& aerodrome)
{
    return QStringList{genericProcedure(type)} + procedureNames(db, type, aerodrome);
}

bool saveProcedureChoice(NavDatabase& db, Prompter& prompter, ProcedureType type,
                         const ProcedureChoice& choice)
{
    const Columns c = columnsOf(type);
    // The length becomes a 16-bit leg distance: what that cannot hold, or a negative distance,
    // is refused here, before anything is written.
    double length = -1;
    try {
        length =
            convertToColumnType(c.length, QStringLiteral("SMALLINT"), choice.length).toDouble();
    } catch (const Error&) {
        length = -1;
    }
    // A failed conversion arrives here as -1, so it is refused together with a typed "-5", while
    // "0" passes. Blank text has its own test because a null result would read as 0.
    if (choice.length.trimmed().isEmpty() || length < 0) {
        prompter.message(c.field + QStringLiteral(" must be a number from 0 to 32767. Nothing has "
                                                  "been changed."),
                         MessageIcon::Exclamation);
        return false;
    }

    Transaction tx(db);
    const int updated = db.update(QStringLiteral("route_info"),
                                  {{c.name, choice.name}, {c.length, length}, {c.add, choice.add}},
                                  kEditorWhere, {kEditorRoute});
    // No row matched, so there is no editor row. Throwing before commit() also keeps the SID
    // length out of route_editor.
    if (updated == 0) {
        throw Error(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    }
    // Only the bare length goes in: with 12 NM, SID_add set and 8 NM direct to the first
    // checkpoint, the leg shows 12 until RecalculateRoute stores 20.
    if (type == ProcedureType::SID) {
        // The first leg in Line order; a route without legs has none to write.
        db.update(QStringLiteral("route_editor"), {{QStringLiteral("dist"), length}},
                  QStringLiteral("Line=(SELECT MIN(Line) FROM route_editor)"));
    }
    tx.commit();
    return true;
}

} // namespace corvane
