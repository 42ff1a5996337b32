// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

class NavDatabase;
class Prompter;

// The entries of the cruise power list; "High Power" selects the aircraft's high-power data.
inline const QStringList CruisePowerEntries{QStringLiteral("High Power"),
                                            QStringLiteral("Low Power")};

// The texts of the aircraft and loading dialog's fields. An empty `ac` or `cruiseSetting` means
// nothing is selected in that list. Defaults are the dialog's own.
struct LoadingFields {
    QString ac;
    QString cruiseLevel = QStringLiteral("0");
    QString cruiseSetting;
    QString routeReserve = QStringLiteral("15");
    QString holding = QStringLiteral("15");
    QString finalRes = QStringLiteral("45");
    QString row1 = QStringLiteral("0"), row2 = QStringLiteral("0"), row3 = QStringLiteral("0"),
            row4 = QStringLiteral("0"), row5 = QStringLiteral("0");
    QString extraFuel = QStringLiteral("0");
    QString baggage1 = QStringLiteral("0"), baggage2 = QStringLiteral("0"),
            baggage3 = QStringLiteral("0"), baggage4 = QStringLiteral("0");

    bool operator==(const LoadingFields&) const = default;
};

// What the dialog shows when it opens: the registrations in order, the editor row's values
// filled in order until the first that cannot be shown (no aircraft, a power setting that is not
// in its list, an empty value), and the units line of the stored aircraft. An aircraft the route
// names that is no longer in the database is left unselected and named in `missingAircraft`;
// the row's other values are filled all the same, so that the pilot's loads are not replaced by
// the defaults while another aircraft is chosen.
struct LoadingOpening {
    QStringList registrations;
    LoadingFields fields;
    QString unitsLine;
    QString missingAircraft;
};

// The message for a route whose aircraft is no longer in the database.
QString missingAircraftMessage(const QString& registration);
LoadingOpening openAircraftLoading(NavDatabase& db);

// "Units for this AC are Kg(weight), Ltrs(fuel) and meters(moments)"; empty when the aircraft is
// not in the database.
QString aircraftUnitsLine(NavDatabase& db, const QString& registration);

// A cruise level must read as a number above 0 and at most 600 (blanks around it allowed, the
// user's decimal mark or ".").
bool isValidCruiseLevel(const QString& text);

// OK of the dialog: checks the cruise level, that a power setting is chosen and that no load,
// reserve or extra fuel is negative (naming the field), then stores every field in the editor row
// in one statement, so a refused value leaves the row exactly as it was. Shows the dialog's
// messages; returns whether it stored.
bool storeAircraftLoading(NavDatabase& db, Prompter& prompter, const LoadingFields& fields);

} // namespace corvane
