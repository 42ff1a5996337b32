// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace corvane {

// How the planner reads a number from text. Who wrote the text decides the rule, and each rule
// has one reader here:
// - the route's typed fields, read as they always were: readTypedNumber ("." whatever the regional
//   settings, reading stops at the first character that cannot continue the number);
// - a text in one known format: readNumberIn with that format (a value stored in the C form, an
//   exchange file in the decimal separator it states, the envelope table in the pilot's format
//   with group separators refused, so that "2.050" never becomes 2050);
// - a field the pilot types in a form, in the pilot's regional format or with ".":
//   readPilotNumber (the pilot's format first: "1,500" in English is 1500);
// - a text the program writes in the C form that the pilot may also have typed: readStoredNumber
//   (the C form first: "1.500" written by the program is 1.5 in any regional format).
// Surrounding blanks are skipped, and none of the last three takes what is not a finite number.

// Reads a typed number the way every field of the planner does: blanks are skipped wherever they
// stand, an optional sign, "." as the decimal point whatever the regional settings, and reading
// stops at the first character that cannot continue the number (a prompt "_", a letter, a comma).
// A text without leading digits reads as 0. Throws Error(Overflow) for a number beyond double.
double readTypedNumber(QStringView text);

std::optional<double> readNumberIn(const QString& text, const QLocale& format);
std::optional<double> readPilotNumber(const QString& text);
std::optional<double> readStoredNumber(const QString& text);
// The format with its group separator refused.
QLocale withoutGroups(QLocale format);

} // namespace corvane
