// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// Reads a password for corvane-setup without it ever standing in the arguments, where every user
// of the machine could read it. On a terminal it asks with echo turned off (twice when `confirm`
// and the answers must agree); otherwise it reads one line of standard input. Throws Error when
// nothing is given or the two answers differ.
QString readPassword(const QString& prompt, bool confirm);

} // namespace corvane
