// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace corvane {

// Sizes of the windows and sheets are given in twips, 1440 to the inch (15 to a pixel on a
// screen of 96 dots per inch), and follow the device's logical resolution.
constexpr double TwipsPerInch = 1440.0;

// Device dots for a length in twips, exact: for drawing on a page.
constexpr double twipsToDots(double twips, double dotsPerInch)
{
    return twips * dotsPerInch / TwipsPerInch;
}

// Whole pixels for a length in twips, the nearest: for window and column sizes.
inline int twipsToPixels(int twips, int dotsPerInch)
{
    return qRound(twipsToDots(twips, dotsPerInch));
}

} // namespace corvane
