// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/aircraftloading.h"

#include "base/error.h"
#include "base/prompter.h"
#include "base/typednumber.h"
#include "db/navdatabase.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace corvane {

namespace {

// Moves the aircraft and loading dialog's values between its text fields and one stored route row.
// Opening reads the registrations first, then the row, and turns its columns into text one by one;
// a null or empty column ends the filling, so the fields after it keep their defaults. Storing
// runs its checks in sequence, shows a message for the first that fails, and only then issues the
// update. Reading and writing select the row by this one condition, so a change here moves both
// together.
const QString kEditorWhere = QStringLiteral("route_name='editor'");

// A stored value as its field shows it; nothing for an empty value, which stops the filling.
std::optional<QString> shown(const Row& row, const char* column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (value.isNull()) {
        return std::nullopt;
    }
    QString text;
    // Doubles are written in the default locale, so 1234.5 appears as "1234.5" or "1234,5".
    // Leaving out the group separator avoids "1,234.5", and the shortest precision shows 15.0 as
    // "15".
    if (value.typeId() == QMetaType::Double) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        text = locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    } else {
        text = value.toString();
    }
    // An empty string counts the same as a null, so callers have a single test for "nothing to
    // show".
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

QString aircraftUnitsLine(NavDatabase& db, const QString& registration)
{
    const RowSet rows = db.query(QStringLiteral("SELECT unit_weights, unit_fuel, unit_moments "
                                                "FROM acdata WHERE registration=?"),
                                 {registration});
    if (rows.isEmpty()) {
        return {};
    }
    const Row& row = rows.first();
    return QStringLiteral("Units for this AC are ") + row.text(QStringLiteral("unit_weights")) +
           QStringLiteral("(weight), ") + row.text(QStringLiteral("unit_fuel")) +
           QStringLiteral("(fuel) and ") + row.text(QStringLiteral("unit_moments")) +
           QStringLiteral("(moments)");
}

namespace {

// The editor route's choices in the dialog's order, stopping at the first empty one (false).
bool fillFromRoute(const Row& row, LoadingOpening& opening)
{
    LoadingFields& f = opening.fields;

    const auto ac = shown(row, "ac");
    if (!ac) {
        return false;
    }
    // The registrations must be loaded before this runs, or each aircraft would count as missing.
    // When it is missing, `f.ac` stays empty and the filling goes on.
    if (opening.registrations.contains(*ac)) {
        f.ac = *ac;
    } else {
        opening.missingAircraft = *ac;
    }
    const auto level = shown(row, "cruise_level");
    if (!level) {
        return false;
    }
    f.cruiseLevel = *level;
    const auto power = shown(row, "cruise_setting");
    // The stored power must match a list entry exactly. Otherwise the filling ends here: the
    // aircraft and level already taken over stay, while reserves and loads keep their defaults.
    if (!power || !CruisePowerEntries.contains(*power)) {
        return false;
    }
    f.cruiseSetting = *power;
    // The rest in the dialog's order, each stopping the filling when it is empty.
    const std::pair<const char*, QString LoadingFields::*> rest[] = {
        {"route_reserve", &LoadingFields::routeReserve},
        {"holding", &LoadingFields::holding},
        {"final_res", &LoadingFields::finalRes},
        {"row1", &LoadingFields::row1},
        {"row2", &LoadingFields::row2},
        {"row3", &LoadingFields::row3},
        {"row4", &LoadingFields::row4},
        {"row5", &LoadingFields::row5},
        {"extra_fuel", &LoadingFields::extraFuel},
        {"baggage1", &LoadingFields::baggage1},
        {"baggage2", &LoadingFields::baggage2},
        {"baggage3", &LoadingFields::baggage3},
        {"baggage4", &LoadingFields::baggage4},
    };
    for (const auto& [column, member] : rest) {
        const auto value = shown(row, column);
        if (!value) {
            return false;
        }
        f.*member = *value;
    }
    return true;
}

} // namespace

LoadingOpening openAircraftLoading(NavDatabase& db)
{
    // Declared outside the try block, so whatever was read before a failure is still returned.
    LoadingOpening opening;
    try {
        for (const Row& row :
             db.query(QStringLiteral("SELECT registration FROM acdata ORDER BY registration"))) {
            opening.registrations << row.text(QStringLiteral("registration"));
        }
        // With no aircraft on file the route row is not read at all: the fields stay at their
        // defaults and no missing aircraft is named.
        if (opening.registrations.isEmpty()) {
            return opening;
        }
        const RowSet editor =
            db.query(QStringLiteral("SELECT * FROM route_info WHERE ") + kEditorWhere);
        if (editor.isEmpty()) {
            return opening;
        }
        if (!fillFromRoute(editor.first(), opening)) {
            return opening;
        }
        const LoadingFields& f = opening.fields;
        // An empty `ac` at this point means that the route's aircraft was not in the list, because
        // an empty column would already have ended the filling. There are then no units to look
        // up.
        if (!f.ac.isEmpty()) {
            opening.unitsLine = aircraftUnitsLine(db, f.ac);
        }
    } catch (const Error&) {
        // A failing read stops the filling like an empty value: the dialog opens all the same.
    }
    return opening;
}

QString missingAircraftMessage(const QString& registration)
{
    return QStringLiteral("The aircraft %1 of this route is no longer in the aircraft database. "
                          "Select the aircraft for the route; its loads and reserves are kept.")
        .arg(registration);
}

namespace {

// The first field holding a negative number, by its caption in the dialog.
std::optional<QString> negativeField(const LoadingFields& f)
{
    // The table holds pointers into `f`, not copies, and its order decides which field is named:
    // with "-5" in row 2 and "-1" in holding, the pilot is told about "Row 2".
    const std::pair<const char*, const QString*> fields[] = {
        {"Pilot", &f.row1},
        {"Row 2", &f.row2},
        {"Row 3", &f.row3},
        {"Row 4", &f.row4},
        {"Row 5", &f.row5},
        {"Extra fuel", &f.extraFuel},
        {"Cargo # 1", &f.baggage1},
        {"Cargo # 2", &f.baggage2},
        {"Cargo # 3", &f.baggage3},
        {"Cargo # 4", &f.baggage4},
        {"Route reserves", &f.routeReserve},
        {"Holding reserves", &f.holding},
        {"Final reserves", &f.finalRes},
    };
    for (const auto& [caption, text] : fields) {
        // Text that does not read as a number is not reported here; it goes on to the update. Zero
        // passes, since only values below it count.
        const std::optional<double> v = readPilotNumber(*text);
        if (v && *v < 0) {
            return QString::fromLatin1(caption);
        }
    }
    return std::nullopt;
}

} // namespace

bool isValidCruiseLevel(const QString& text)
{
    // The optional is tested before it is read, so unreadable text gives false. "600" passes and
    // "601" does not; "0", the field's default, fails as well, so a level has to be entered before
    // anything can be stored.
    const std::optional<double> level = readPilotNumber(text);
    // Above 600 is no flight level a pilot means, most likely an altitude typed in feet.
    return level && *level > 0 && *level <= 600;
}

bool storeAircraftLoading(NavDatabase& db, Prompter& prompter, const LoadingFields& f)
{
    if (!isValidCruiseLevel(f.cruiseLevel)) {
        prompter.message(QStringLiteral("You must enter a valid value for cruise level"),
                         MessageIcon::Error, MessageButtons::Ok, QStringLiteral("Check Entry"));
        return false;
    }
    if (f.cruiseSetting.isEmpty()) {
        prompter.message(QStringLiteral("You must select a cruise power"), MessageIcon::Error,
                         MessageButtons::Ok, QStringLiteral("Check Entry"));
        return false;
    }
    if (const std::optional<QString> field = negativeField(f)) {
        prompter.message(
            QStringLiteral("%1 cannot be negative. Enter 0 for items that don't apply").arg(*field),
            MessageIcon::Error, MessageButtons::Ok, QStringLiteral("Check Entry"));
        return false;
    }
    // Each value is handed over as the text in its field, without being parsed or converted here.
    auto s = [](const char* column, const QString& text) {
        return QPair<QString, QVariant>(QString::fromLatin1(column), text);
    };
    try {
        // One statement: a value its column refuses leaves the whole row as it was.
        const int stored = db.update(
            QStringLiteral("route_info"),
            {s("ac", f.ac), s("cruise_level", f.cruiseLevel), s("cruise_setting", f.cruiseSetting),
             s("route_reserve", f.routeReserve), s("holding", f.holding),
             s("final_res", f.finalRes), s("row1", f.row1), s("row2", f.row2), s("row3", f.row3),
             s("row4", f.row4), s("row5", f.row5), s("baggage1", f.baggage1),
             s("baggage2", f.baggage2), s("baggage3", f.baggage3), s("baggage4", f.baggage4),
             s("extra_fuel", f.extraFuel)},
            kEditorWhere);
        // Any result other than 1 falls through to the message below, just as a thrown Error does,
        // so the caller gets false in both cases.
        if (stored == 1) {
            return true;
        }
    } catch (const Error&) {
    }
    prompter.message(QStringLiteral("You didn't specify all required information. Enter 0 for "
                                    "items that don't apply"),
                     MessageIcon::Exclamation);
    return false;
}

} // namespace corvane
