// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace corvane {

// Nearest whole number, halves to the even neighbour (12.5 -> 12, 13.5 -> 14, -0.5 -> 0).
double roundHalfEven(double value);

// The one conversion of a computed value to a 16-bit whole number: rounds half to even and throws
// Error(Overflow) outside -32768..32767, and for an infinite or undefined value, so that nothing
// wrapped or meaningless can reach a stored leg or a printed sheet.
qint16 toInt16(double value);

} // namespace corvane
