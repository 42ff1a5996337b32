// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScreen>
#include <QWidget>

namespace corvane {

// Places a window, already at its final size, in the middle of its screen.
inline void centreOnScreen(QWidget* window)
{
    if (const QScreen* s = window->screen()) {
        window->move(s->availableGeometry().center() - window->rect().center());
    }
}

} // namespace corvane
