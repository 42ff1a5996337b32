#pragma once

#include <QString>

namespace corvane {

// The program's version and title, made from the one version number of the build, so the main
// window's caption, the About box and the files that carry the caption can never disagree.

// "major.minor.patch", as the About box shows it.
inline QString programVersion()
{
    return QStringLiteral("%1.%2.%3")
        .arg(CORVANE_VERSION_MAJOR)
        .arg(CORVANE_VERSION_MINOR)
        .arg(CORVANE_VERSION_PATCH);
}

// The main window's caption, "Corvane v" + major.minor; exchange files name their maker with it.
inline QString programTitle()
{
    return QStringLiteral("Corvane v%1.%2").arg(CORVANE_VERSION_MAJOR).arg(CORVANE_VERSION_MINOR);
}

} // namespace corvane
