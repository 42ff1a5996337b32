// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;
class QWidget;

namespace corvane {

// Moves and, where it must, shrinks a window so that it lies inside the available area of its
// screen (the desktop less panels). A window never grows here, and never below its minimum size.
void fitOnScreen(QWidget* window);

// Fits every window of the program as it is shown, so that no window opens partly beyond the
// screen, whatever size its contents asked for.
void keepWindowsOnScreen(QApplication& app);

} // namespace corvane
