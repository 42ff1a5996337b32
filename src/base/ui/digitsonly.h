// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;

namespace corvane {

// A field for a whole number: typed keys other than the digits 0 to 9 are discarded (Backspace,
// Esc, the arrows and shortcuts keep their meaning), and a pasted or dropped text keeps only its
// digits, so no way of putting text in lets anything else through.
void typeDigitsOnly(QLineEdit* edit);

} // namespace corvane
