// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The program's version and title, made from the one version number of the build, so the main
// window's caption, the About box and the files that carry the caption can never disagree. They
// are defined in a file the build writes, so a new version recompiles that file alone.

// "major.minor.patch", as the About box shows it.
QString programVersion();

// The main window's caption, "Corvane v" + major.minor; exchange files name their maker with it.
QString programTitle();

} // namespace corvane
