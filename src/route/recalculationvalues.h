// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace corvane {

class Row;

// Stored values as the recalculation reads them, and the texts it writes its results in.
namespace recalculation {

[[noreturn]] void throwNull(const char* what);
// A stored value as a number; a number kept as text is read as the engine would convert it.
double numberOf(const QVariant& value, const char* what);
qint16 whole(const QVariant& value, const char* what);
qint16 whole(const Row& row, const char* column);
// The route results hold their numbers as plain texts in the C locale, whatever the user's
// locale, so that the flight log reads back exactly what was written.
QString numberText(double value);
double numberOfText(const QString& text, const char* what);
// Minutes as hours and two-digit minutes. Hours go past 24 rather than wrapping round the clock:
// a 25-hour total is "25:00", never "1:00".
QString hoursAndMinutes(int minutes);

} // namespace recalculation

} // namespace corvane
