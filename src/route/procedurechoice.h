// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/procedures.h"

#include <QString>
#include <QStringList>

namespace corvane {

class NavDatabase;
class Prompter;

// The generic procedure offered before the published ones: "Omnidirectional" for a departure,
// "N/A" for an arrival. Its length is the pilot's, and so is its add flag.
QString genericProcedure(ProcedureType type);

// A route's SID or STAR as the editor row holds it and the choice dialogs show it.
struct ProcedureChoice {
    QString name;
    QString length; // as the dialog's length box shows it
    bool add = true;

    bool operator==(const ProcedureChoice&) const = default;
};

// The editor row's choice for one side; Error(NoCurrentRecord) without an editor row.
ProcedureChoice readProcedureChoice(NavDatabase& db, ProcedureType type);

// The aerodrome whose procedures a route can take: its departure for a SID, its destination for
// a STAR.
QString choiceAerodrome(NavDatabase& db, ProcedureType type);

// The generic procedure first, then the aerodrome's procedures in the database's order.
QStringList procedureChoices(NavDatabase& db, ProcedureType type, const QString& aerodrome);

// Stores the choice in the editor row and, for a SID, its length as the first leg's distance
// until the next recalculation; all of it or nothing. A length that is not a number from 0 to
// 32767 is refused with a message naming the field. Returns whether it stored.
bool saveProcedureChoice(NavDatabase& db, Prompter& prompter, ProcedureType type,
                         const ProcedureChoice& choice);

} // namespace corvane
