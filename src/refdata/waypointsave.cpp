// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/waypointsave.h"

#include "base/error.h"
#include "base/preferences.h"
#include "base/prompter.h"
#include "base/typednumber.h"
#include "db/navdatabase.h"
#include "nav/rounding.h"
#include "refdata/coordinates.h"

#include <QLocale>

namespace corvane {

namespace {

const QString kTable = QStringLiteral("wpdata");

QString proposedType(WaypointFilter filter)
{
    switch (filter) {
    case WaypointFilter::AD:
        return QStringLiteral("AD");
    case WaypointFilter::Nav:
        return QStringLiteral("Nav");
    case WaypointFilter::All:
    case WaypointFilter::Rep:
        break;
    }
    return QStringLiteral("Rep");
}

// Notes are kept with CR LF line breaks, as a multi-line text box gives them; the exchange file
// turns each CR into a blank, so the words of two lines stay apart there.
QString storedNotes(const QString& typed)
{
    QString text = typed;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString shownNotes(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Plain digits with "." and no exponent: the typed-number reading stops at a comma or an "e", so
// any other form would store a different figure when the pilot saves the window unchanged.
QString numberText(const Row& row, const char* column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (value.isNull()) {
        return QString();
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? QString::number(d, 'f', QLocale::FloatingPointShortest) : value.toString();
}

void reportRefusedValues(Prompter& prompter, const QString& description)
{
    prompter.message(QStringLiteral("Following error occured while trying to save data: ") +
                         description + QStringLiteral("\r\n") +
                         QStringLiteral("Some of the data you tried to save is invalid, please "
                                        "check everything and retry"),
                     MessageIcon::Exclamation, MessageButtons::Ok,
                     QStringLiteral("Error Entering Values"));
}

} // namespace

WaypointFields newWaypointFields(const Preferences& preferences, WaypointFilter filter)
{
    const QString none = QStringLiteral("N/A");
    WaypointFields f;
    f.name = none;
    f.fir = preferences.defFIR;
    f.ident = none;
    f.type = proposedType(filter);
    f.latitude = FormatLatitude(0.0f);
    f.longitude = FormatLongitude(0.0f);
    f.elevation = QStringLiteral("0");
    f.variation = QStringLiteral("E000");
    f.navAidIdent = none;
    f.freq = none;
    f.tranAlt = QStringLiteral("0");
    f.msa = none;
    f.taxiOut = preferences.defTaxi;
    f.other = none;
    return f;
}

WaypointFields readWaypoint(NavDatabase& db, const WaypointKey& key)
{
    const RowSet rows =
        db.query(QStringLiteral("SELECT * FROM wpdata WHERE wp_fir=? AND icao_name=?"),
                 {key.fir, key.ident});
    const Row& row = rows.first();
    auto text = [&row](const char* column) { return row.text(QString::fromLatin1(column)); };
    auto number = [&row](const char* column) {
        return row.value(QString::fromLatin1(column)).toDouble();
    };
    WaypointFields f;
    f.name = text("wp_name");
    f.fir = text("wp_fir");
    f.ident = text("icao_name");
    f.type = text("Type");
    f.latitude = FormatLatitude(static_cast<float>(number("latitude")));
    f.longitude = FormatLongitude(static_cast<float>(number("longitude")));
    f.elevation = numberText(row, "elevation");
    f.variation = FormatVariation(toInt16(number("Var")));
    f.navAidIdent = text("nav_aid_ident");
    f.freq = text("freq");
    f.tranAlt = numberText(row, "tran_alt");
    f.msa = text("MSA");
    f.taxiOut = numberText(row, "taxi_out");
    f.other = shownNotes(text("other_info"));
    return f;
}

bool SaveWaypoint(NavDatabase& db, Prompter& prompter, WaypointSaveMode mode,
                  const WaypointFields& fields)
{
    try {
        const RowSet found =
            db.query(QStringLiteral("SELECT wp_fir FROM wpdata WHERE icao_name=? AND wp_fir=?"),
                     {fields.ident, fields.fir});
        if (mode == WaypointSaveMode::Add && !found.isEmpty()) {
            prompter.message(QStringLiteral("You tried to add a waypoint that already exists. "
                                            "Please check the values and try again"),
                             MessageIcon::Exclamation, MessageButtons::Ok,
                             QStringLiteral("Waypoint already exists"));
            return false;
        }
        if (mode == WaypointSaveMode::Modify && found.isEmpty()) {
            // Deleted since the window was filled: nothing to modify, and saying so beats
            // reporting a save that wrote nothing.
            reportRefusedValues(prompter, QStringLiteral("No current record."));
            return false;
        }

        // All three, so the pilot sees every faulty coordinate at once.
        const float latitude = ParseLatitude(fields.latitude, prompter);
        const float longitude = ParseLongitude(fields.longitude, prompter);
        const float variation = ParseVariation(fields.variation, prompter);
        if (latitude == InvalidCoordinate || longitude == InvalidCoordinate ||
            variation == InvalidCoordinate) {
            return false;
        }

        // One statement: a value its column refuses leaves the table as it was.
        const Record record{
            {QStringLiteral("wp_name"), fields.name},
            {QStringLiteral("wp_fir"), fields.fir},
            {QStringLiteral("icao_name"), fields.ident},
            {QStringLiteral("Type"), fields.type},
            {QStringLiteral("latitude"), double(latitude)},
            {QStringLiteral("longitude"), double(longitude)},
            {QStringLiteral("elevation"), readTypedNumber(fields.elevation)},
            {QStringLiteral("Var"), double(variation)},
            {QStringLiteral("nav_aid_ident"), fields.navAidIdent},
            {QStringLiteral("freq"), fields.freq},
            {QStringLiteral("tran_alt"), readTypedNumber(fields.tranAlt)},
            {QStringLiteral("MSA"), fields.msa},
            {QStringLiteral("taxi_out"), readTypedNumber(fields.taxiOut)},
            {QStringLiteral("other_info"), storedNotes(fields.other)},
        };
        if (mode == WaypointSaveMode::Add) {
            db.insert(kTable, record);
        } else {
            db.update(kTable, record, QStringLiteral("wp_fir=? AND icao_name=?"),
                      {fields.fir, fields.ident},
                      {QStringLiteral("wp_fir"), QStringLiteral("icao_name")});
        }
        return true;
    } catch (const Error& e) {
        reportRefusedValues(prompter, e.description());
        return false;
    }
}

} // namespace corvane
