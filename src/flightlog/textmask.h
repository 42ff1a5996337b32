// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The one formatter for every field of the printed sheets, so the navigation log and the weight
// and balance sheet line up the same way everywhere.

// '@' masks: one place per '@'; the text fills the places from the right, or from the left when
// the mask begins with '!'. Other characters are copied where they stand. A text longer than its
// places is never cut: the surplus stands before the first place (right-aligned) or after the
// last (left-aligned), and what follows moves right.
QString applyMask(const QString& text, const QString& mask);
QString applyMask(long long number, const QString& mask);

// A number as plain text: no thousands separator, a decimal point only when there is a fraction.
QString plainNumber(double value);

// "000": at least three digits, zero-padded.
QString zeroPadded(long long number, int digits);
// "00:00": at least four digits with ':' before the last two (10 gives 00:10).
QString clockDigits(long long number);
// "0:00": at least three digits with ':' before the last two (10 gives 0:10).
QString shortClockDigits(long long number);

// Minutes shown as a time of day, "h:mm" or "hh:mm": rounded to whole seconds, seconds dropped,
// a day or more wrapping round.
QString timeOfDay(double minutes, bool twoDigitHours);

// "######.###": up to three decimals, no trailing zeros, the decimal point always present.
QString threeDecimals(double value);

} // namespace corvane
