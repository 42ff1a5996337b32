// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// A column of a stored row, as the flight log's code names it: the database's own ASCII names.
inline QString col(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace corvane
