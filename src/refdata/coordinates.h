// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace corvane {

class Prompter;

// Waypoint positions and variation as the pilot reads and types them. A latitude or longitude is
// stored packed, sign x (whole degrees x 100 + minutes): "N60 25.25" is 6025.25, "W118 24.00" is
// -11824. Variation is whole degrees, East positive: "E007" is 7. The texts always use "." as the
// decimal mark, whatever the regional settings say.

// What the parse functions return for a text they reject; never written to the database.
constexpr float InvalidCoordinate = -99999.0f;

// "N60 25.25": hemisphere letter, degrees and minutes rounded to two decimals (halves away from
// zero, never carried into the degrees: 6059.996 shows N60 60.00). A value beyond the valid range
// keeps all its digits.
QString FormatLatitude(float value);
// "E025 10.10", as FormatLatitude with three digits of degrees.
QString FormatLongitude(float value);
// "E007" / "W012".
QString FormatVariation(qint16 value);

// Text from the masked fields to the stored number. A text that does not start with the
// hemisphere letter, or whose magnitude is beyond 9000 / 18000 / 180, is rejected with a message
// through the prompter and gives InvalidCoordinate. Minutes are not checked against 60.
float ParseLatitude(const QString& text, Prompter& prompter);
float ParseLongitude(const QString& text, Prompter& prompter);
float ParseVariation(const QString& text, Prompter& prompter);

// Appends blanks to the text until it is width characters long (never cuts it) and returns it.
QString PadRight(QString& text, qint16 width);

} // namespace corvane
