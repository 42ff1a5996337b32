// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace corvane {

class NavDatabase;
class Prompter;

// Departures and arrivals are kept in two tables of the same shape; the type names the table.
enum class ProcedureType { SID, STAR };

// "SID" or "STAR": the table's name and the type as the lists show it.
QString procedureTypeName(ProcedureType type);

// A procedure is identified by its type, its aerodrome's identifier and its name. Aerodromes of
// the same identifier in different FIRs share their procedures.
struct ProcedureKey {
    ProcedureType type = ProcedureType::SID;
    QString aerodrome;
    QString name;

    bool operator==(const ProcedureKey&) const = default;
};

// "Type    Name                         Length NM", over the lines below in a fixed-pitch font.
QString procedureListHeader();

// The type in 7 characters, the name padded to 15 (never cut), 16 blanks, the length
// right-aligned in 5: 43 characters for a name of up to 15.
QString procedureListLine(const QString& type, const QString& name, const QString& length);

// A stored length as the list and the edit window show it: a whole number without decimals.
QString procedureLengthText(const QVariant& stored);

// One line of the procedure list with the procedure it shows, so that the line picked is the row
// edited or deleted even when the text of the line could not tell it (blanks around a name).
struct ProcedureListEntry {
    QString line;
    ProcedureType type = ProcedureType::SID;
    QString name;
    QString length;
};

// The identifiers of every aerodrome (waypoints of type AD), in identifier order.
QStringList listAerodromes(NavDatabase& db);

// The aerodrome's SIDs, then its STARs, each in the order the database gives them.
std::vector<ProcedureListEntry> ListProcedures(NavDatabase& db, const QString& aerodrome);

// The names of the aerodrome's procedures of one type, in the order the database gives them.
QStringList procedureNames(NavDatabase& db, ProcedureType type, const QString& aerodrome);

// The stored length of one procedure as text; empty when there is no such procedure.
QString procedureLength(NavDatabase& db, const ProcedureKey& key);

// Stores the procedure with the typed length, replacing the one of the same type, aerodrome and
// name. The old row goes and the new one comes in one transaction, so a refused write keeps the
// old procedure. A length that is not a whole number from 0 to 32767 (what a leg distance can
// hold) is refused with a message before anything is written. Returns whether it stored.
bool saveProcedure(NavDatabase& db, Prompter& prompter, const ProcedureKey& key,
                   const QString& lengthText);

// Asks whether to delete the procedure and deletes it on OK. Returns false when the pilot
// cancelled.
bool confirmAndDeleteProcedure(NavDatabase& db, Prompter& prompter, const ProcedureKey& key);

} // namespace corvane
