#pragma once

#include <QStringView>

namespace corvane {

// Reads a typed number the way every field of the planner does: blanks are skipped wherever they
// stand, an optional sign, "." as the decimal point whatever the regional settings, and reading
// stops at the first character that cannot continue the number (a prompt "_", a letter, a comma).
// A text without leading digits reads as 0. Throws Error(Overflow) for a number beyond double.
double readTypedNumber(QStringView text);

} // namespace corvane
