// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace corvane {

// A font in which every character really has the same advance, for the lists and sheets whose
// columns are made of blanks. The system's fixed-pitch font is taken when measuring bears it
// out (a font's own pitch flag is not trusted either way), else a known monospace family.
QFont monospaceFont();

// Whether every printable ASCII character of `font` has the same advance.
bool hasUniformAdvance(const QFont& font);

} // namespace corvane
