// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/preliminaries.h"

#include "base/error.h"
#include "base/prompter.h"
#include "db/columnconversion.h"
#include "db/navdatabase.h"

namespace corvane {

namespace {

// Moves the aerodromes, QNH and alternates of the route being edited between the pilot's boxes and
// the editor row of route_info. The read functions turn stored columns into texts, joining FIR and
// name into one list entry. The save functions go the other way: they check that an entry was
// chosen, split it, convert the typed numbers and write everything in a single update. A failed
// check shows a message and returns false before that update, so the row is stored whole or left
// as it was.
const QString kTable = QStringLiteral("route_info");
const QString kEditorRow = QStringLiteral("route_name='editor'");
constexpr int kStoredNameLength = 10;

// Takes the first row found, so the editor row must exist before a read; resetEditorRoute creates
// it.
Row editorRow(NavDatabase& db)
{
    return db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'")).first();
}

struct NumberField {
    QString column;
    QString label; // as the pilot knows the box
    QString text;
    int most = 0; // when above 0, what a pilot can mean is 0 to this (a level, a wind)
};

// Each typed number converted as its column will store it; the first that does not fit is named
// to the pilot and nothing is stored.
bool convertNumbers(NavDatabase& db, Prompter& prompter, const QList<NumberField>& fields,
                    Record& record)
{
    // The declared types come from the table itself, so a typed number is judged by the column
    // that will hold it. Values are appended to record as they pass, so after a false return it
    // may be partly filled and must not be stored.
    const QList<ColumnInfo> columns = db.columns(kTable);
    for (const NumberField& f : fields) {
        QString type;
        for (const ColumnInfo& c : columns) {
            // Column names are compared without regard to case, as SQL does; a name not found
            // leaves the type empty.
            if (c.name.compare(f.column, Qt::CaseInsensitive) == 0) {
                type = c.declaredType;
            }
        }
        try {
            const QVariant value = convertToColumnType(f.column, type, f.text);
            // The range is tested on the converted value, and both ends are allowed: with a limit
            // of 360 a wind direction of 360 passes and 361 is refused. A limit of 0 leaves just
            // the column's own range.
            if (f.most > 0 && (value.toInt() < 0 || value.toInt() > f.most)) {
                prompter.message(QStringLiteral("The %1 \"%2\" cannot be stored: give a whole "
                                                "number from 0 to %3. Nothing has been changed.")
                                     .arg(f.label, f.text)
                                     .arg(f.most),
                                 MessageIcon::Exclamation);
                return false;
            }
            record.append({f.column, value});
        } catch (const Error&) {
            prompter.message(QStringLiteral("The %1 \"%2\" cannot be stored: give a whole number "
                                            "from %3. Nothing has been changed.")
                                 .arg(f.label, f.text,
                                      f.most > 0 ? QStringLiteral("0 to %1").arg(f.most)
                                                 : QStringLiteral("-32768 to 32767")),
                             MessageIcon::Exclamation);
            return false;
        }
    }
    return true;
}

// True means refused, the reverse of convertNumbers, so callers stop on true here and on false
// there.
bool refuseWithoutEntry(Prompter& prompter, const QString& entry, const QString& what)
{
    if (!entry.isEmpty()) {
        return false;
    }
    prompter.message(
        QStringLiteral("Select the %1 from the list first. Nothing has been changed.").arg(what),
        MessageIcon::Exclamation);
    return true;
}

// A null column shows as an empty box, which keeps it apart from a stored 0.
QString numberText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QStringList FillAerodromeList(NavDatabase& db, bool withNone)
{
    QStringList entries;
    if (withNone) {
        // Goes in ahead of the query's rows, so it heads the list whatever the sorting.
        entries << NoneEntry;
    }
    // Read field by field, each entry built in one piece: a whole world's aerodromes are tens of
    // thousands of entries. Both columns have text affinity: every value is text or empty. One
    // pass over the table, sorted after: walking the (wp_fir, icao_name) index instead looks up
    // every row for its type, half of them reporting points.
    Cursor rows = db.cursor(QStringLiteral("SELECT wp_fir, icao_name FROM wpdata NOT INDEXED "
                                           "WHERE Type='AD' ORDER BY wp_fir,icao_name"));
    while (rows.next()) {
        const QByteArrayView fir = rows.utf8(0);
        const QByteArrayView name = rows.utf8(1);
        QByteArray entry;
        // Sized for both parts and the blank between them, so each entry needs one allocation even
        // in a very long list.
        entry.reserve(fir.size() + 1 + name.size());
        entry.append(fir).append(' ').append(name);
        entries << QString::fromUtf8(entry);
    }
    return entries;
}

// Must build the same text as FillAerodromeList, so that a stored aerodrome matches its entry in
// the list, and SplitAerodromeEntry must be able to take it apart.
QString aerodromeEntry(const QString& fir, const QString& name)
{
    return fir + QLatin1Char(' ') + name;
}

AerodromeEntryParts SplitAerodromeEntry(const QString& entry)
{
    // Splits at the first blank only, so a name may hold blanks itself: "AAAA NEW FIELD" gives
    // "AAAA" and "NEW FIELD".
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        // Without a blank the whole text counts as the FIR and the name stays empty.
        return {entry, QString()};
    }
    // The name is cut to the stored length: "AAAA WESTERNFIELD" gives "WESTERNFIE".
    return {entry.left(blank), entry.mid(blank + 1).left(kStoredNameLength)};
}

RouteEndFields readRouteEnd(NavDatabase& db, RouteEnd end)
{
    const Row row = editorRow(db);
    const QString prefix =
        end == RouteEnd::Departure ? QStringLiteral("departure_") : QStringLiteral("destination_");
    const QString fir = row.text(prefix + QStringLiteral("fir"));
    const QString name = row.text(prefix + QStringLiteral("AD"));
    const QVariant qnh = row.value(prefix + QStringLiteral("QNH"));
    // With both parts empty the entry is empty too, not a lone blank, which refuseWithoutEntry
    // would take for a choice. A missing QNH shows the 1013 a new route starts with.
    return {name.isEmpty() && fir.isEmpty() ? QString() : aerodromeEntry(fir, name),
            qnh.isNull() ? QStringLiteral("1013") : qnh.toString()};
}

AlternateFields readAlternate(NavDatabase& db, Alternate which)
{
    const Row row = editorRow(db);
    const QString p = which == Alternate::First ? QStringLiteral("ALT_") : QStringLiteral("ALT2_");
    const QString fir = row.text(p + QStringLiteral("fir"));
    const QString name = row.text(p + QStringLiteral("name"));
    QString entry;
    // The marker is stored in both columns, so joining them would give it twice and match no entry
    // of the list.
    if (which == Alternate::Second && fir == NoneEntry) {
        entry = NoneEntry;
    } else if (!fir.isEmpty() || !name.isEmpty()) {
        entry = aerodromeEntry(fir, name);
    }
    return {entry, numberText(row.value(p + QStringLiteral("fl"))),
            numberText(row.value(p + QStringLiteral("dist"))),
            numberText(row.value(p + QStringLiteral("wd"))),
            numberText(row.value(p + QStringLiteral("ws")))};
}

bool saveRouteEnd(NavDatabase& db, Prompter& prompter, RouteEnd end, const RouteEndFields& typed)
{
    const bool departure = end == RouteEnd::Departure;
    if (refuseWithoutEntry(prompter, typed.entry,
                           departure ? QStringLiteral("departure aerodrome")
                                     : QStringLiteral("arrival aerodrome"))) {
        return false;
    }
    const QString prefix =
        departure ? QStringLiteral("departure_") : QStringLiteral("destination_");
    const AerodromeEntryParts parts = SplitAerodromeEntry(typed.entry);
    Record record{{prefix + QStringLiteral("fir"), parts.fir},
                  {prefix + QStringLiteral("AD"), parts.name}};
    // No upper limit is given for the QNH, so the column's type alone decides what fits.
    if (!convertNumbers(db, prompter,
                        {{prefix + QStringLiteral("QNH"), QStringLiteral("QNH"), typed.qnh}},
                        record)) {
        return false;
    }
    db.update(kTable, record, kEditorRow);
    return true;
}

bool saveAlternate(NavDatabase& db, Prompter& prompter, Alternate which,
                   const AlternateFields& typed)
{
    const bool first = which == Alternate::First;
    if (refuseWithoutEntry(prompter, typed.entry,
                           first ? QStringLiteral("alternate aerodrome")
                                 : QStringLiteral("second alternate aerodrome or \"None\""))) {
        return false;
    }
    const QString p = first ? QStringLiteral("ALT_") : QStringLiteral("ALT2_");
    Record record;
    // Only the second alternate can be none. The typed numbers are then ignored and zeros stored,
    // so nothing of an earlier alternate is left in the row.
    if (!first && typed.entry == NoneEntry) {
        record = {{p + QStringLiteral("fir"), NoneEntry}, {p + QStringLiteral("name"), NoneEntry},
                  {p + QStringLiteral("fl"), 0},          {p + QStringLiteral("dist"), 0},
                  {p + QStringLiteral("wd"), 0},          {p + QStringLiteral("ws"), 0}};
    } else {
        const AerodromeEntryParts parts = SplitAerodromeEntry(typed.entry);
        record = {{p + QStringLiteral("fir"), parts.fir}, {p + QStringLiteral("name"), parts.name}};
        const QString to = first ? QStringLiteral("ALT") : QStringLiteral("ALT2");
        // Level, wind direction and wind speed have limits of 600, 360 and 250; the distance has
        // none beyond its column. The fields are checked in this order, so the pilot hears of the
        // first one that fails.
        if (!convertNumbers(
                db, prompter,
                {{p + QStringLiteral("fl"), QStringLiteral("flight level to ") + to, typed.fl, 600},
                 {p + QStringLiteral("dist"), QStringLiteral("extra distance to ") + to,
                  typed.dist},
                 {p + QStringLiteral("wd"), QStringLiteral("wind direction to ") + to, typed.wd,
                  360},
                 {p + QStringLiteral("ws"), QStringLiteral("wind speed to ") + to, typed.ws, 250}},
                record)) {
            return false;
        }
    }
    db.update(kTable, record, kEditorRow);
    return true;
}

} // namespace corvane
