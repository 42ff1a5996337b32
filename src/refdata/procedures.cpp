// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/procedures.h"

#include "base/error.h"
#include "base/prompter.h"
#include "db/navdatabase.h"
#include "refdata/coordinates.h"

#include <QLocale>
#include <cmath>

namespace corvane {

namespace {

// Lists, reads, saves and deletes the departure and arrival procedures of an aerodrome. Each
// statement gets its table from procedureTypeName() and its aerodrome and name as bound values, so
// one set of functions serves both tables. Stored lengths go through procedureLengthText() before
// they are shown, and typed ones are checked by saveProcedure() before the database is touched.
// The widths below lay out one line of the list.
constexpr int kTypeWidth = 7;
constexpr int kNameWidth = 15;
constexpr int kGap = 16;
constexpr int kLengthWidth = 5;

// The longest procedure a leg distance (a 16-bit whole number) can take.
constexpr int kMaxLength = 32767;

// ListProcedures() walks this array, so its order is the order of the list.
const ProcedureType kTypes[] = {ProcedureType::SID, ProcedureType::STAR};

} // namespace

QString procedureTypeName(ProcedureType type)
{
    // The words go straight into the SQL text, since a table name cannot be bound as a value. They
    // must therefore stay the exact names of the tables, not just labels.
    return type == ProcedureType::SID ? QStringLiteral("SID") : QStringLiteral("STAR");
}

QString procedureListHeader()
{
    return QStringLiteral("Type    Name                         Length NM");
}

QString procedureListLine(const QString& type, const QString& name, const QString& length)
{
    // PadRight() changes the string it is given, hence the copies. For "SID", "ABC" and "12" the
    // line is SID and 4 blanks, ABC and 12 blanks, the gap of 16, then 3 blanks and 12.
    QString typeText = type;
    QString nameText = name;
    PadRight(typeText, kTypeWidth);
    PadRight(nameText, kNameWidth);
    return typeText + nameText + QString(kGap, QLatin1Char(' ')) +
           length.rightJustified(kLengthWidth, QLatin1Char(' '));
}

QString procedureLengthText(const QVariant& stored)
{
    // Tested before the conversion, so that a missing length stays blank and is not taken for 0,
    // which is a valid length.
    if (stored.isNull()) {
        return QString();
    }
    bool ok = false;
    const double d = stored.toDouble(&ok);
    if (!ok) {
        return stored.toString();
    }
    // The bound keeps the cast within qlonglong and in the range where a double holds whole
    // numbers exactly. So 12.0 gives "12", while 12.5 falls through to the line below. Infinity
    // equals its own trunc(), so it needs the separate test.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
        return QString::number(static_cast<qlonglong>(d));
    }
    // An imported length with decimals is shown as it is, with "." whatever the settings.
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

QStringList listAerodromes(NavDatabase& db)
{
    QStringList names;
    for (const Row& row :
         db.query(QStringLiteral("SELECT * FROM wpdata WHERE type='AD' ORDER BY icao_name"))) {
        names << row.text(QStringLiteral("icao_name"));
    }
    return names;
}

std::vector<ProcedureListEntry> ListProcedures(NavDatabase& db, const QString& aerodrome)
{
    std::vector<ProcedureListEntry> entries;
    for (const ProcedureType type : kTypes) {
        const QString typeName = procedureTypeName(type);
        // The table name is one of two fixed words; the aerodrome is bound as a value.
        const RowSet rows =
            db.query(QStringLiteral("SELECT * FROM %1 WHERE AD=?").arg(typeName), {aerodrome});
        for (const Row& row : rows) {
            ProcedureListEntry e;
            e.type = type;
            e.name = row.text(QStringLiteral("name"));
            e.length = procedureLengthText(row.value(QStringLiteral("length")));
            e.line = procedureListLine(typeName, e.name, e.length);
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

QStringList procedureNames(NavDatabase& db, ProcedureType type, const QString& aerodrome)
{
    QStringList names;
    const RowSet rows = db.query(
        QStringLiteral("SELECT * FROM %1 WHERE AD=?").arg(procedureTypeName(type)), {aerodrome});
    for (const Row& row : rows) {
        names << row.text(QStringLiteral("name"));
    }
    return names;
}

QString procedureLength(NavDatabase& db, const ProcedureKey& key)
{
    const RowSet rows = db.query(
        QStringLiteral("SELECT * FROM %1 WHERE AD=? AND name=?").arg(procedureTypeName(key.type)),
        {key.aerodrome, key.name});
    // Empty text can also come from a row whose length is null, so it does not prove that the
    // procedure is missing.
    return rows.isEmpty() ? QString()
                          : procedureLengthText(rows.first().value(QStringLiteral("length")));
}

bool saveProcedure(NavDatabase& db, Prompter& prompter, const ProcedureKey& key,
                   const QString& lengthText)
{
    // Digits only, as the length field lets through; a length no leg distance can hold would
    // only fail later, when the procedure is chosen for a route.
    const QString digits = lengthText.trimmed();
    bool ok = !digits.isEmpty();
    for (const QChar c : digits) {
        // Compared with 0 to 9 directly because QChar::isDigit() also takes the digits of other
        // scripts. A sign, a decimal point or a blank between digits is refused here.
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    // toInt() clears ok when the number overflows an int, so a very long row of digits is refused
    // too. "0120" is stored as 120; "40000" converts but fails the limit below.
    const int length = ok ? digits.toInt(&ok) : -1;
    if (!ok || length < 0 || length > kMaxLength) {
        prompter.message(QStringLiteral("Length of Procedure must be a whole number of NM from 0 "
                                        "to %1. Nothing has been saved.")
                             .arg(kMaxLength),
                         MessageIcon::Exclamation);
        return false;
    }

    const QString table = procedureTypeName(key.type);
    try {
        // Declared inside the try block so that it is destroyed before the handler runs. When the
        // insert fails, the delete is already undone by the time the message says that nothing has
        // changed.
        Transaction tx(db);
        db.execute(QStringLiteral("DELETE FROM %1 WHERE AD=? AND name=?").arg(table),
                   {key.aerodrome, key.name});
        db.insert(table, {{QStringLiteral("AD"), key.aerodrome},
                          {QStringLiteral("name"), key.name},
                          {QStringLiteral("length"), length}});
        tx.commit();
        return true;
    } catch (const Error& e) {
        prompter.message(QStringLiteral("The procedure could not be saved: ") + e.description() +
                             QStringLiteral("\r\nNothing has been changed."),
                         MessageIcon::Exclamation);
        return false;
    }
}

bool confirmAndDeleteProcedure(NavDatabase& db, Prompter& prompter, const ProcedureKey& key)
{
    const Answer answer = prompter.message(QStringLiteral("Delete procedure ") + key.name +
                                               QStringLiteral(", are you sure"),
                                           MessageIcon::Question, MessageButtons::OkCancel);
    if (answer != Answer::Ok) {
        return false;
    }
    db.execute(
        QStringLiteral("DELETE FROM %1 WHERE AD=? AND name=?").arg(procedureTypeName(key.type)),
        {key.aerodrome, key.name});
    // The number of rows deleted is not looked at: a key that matches no row also gives true.
    return true;
}

} // namespace corvane
