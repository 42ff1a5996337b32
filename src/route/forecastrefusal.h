// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/error.h"

#include <QDateTime>
#include <QString>

namespace corvane::forecast {

// A forecast file or a route the winds cannot be filled for is refused as a file error naming its
// cause; the pilot reads the times in it in UTC, as the forecast gives them.
[[noreturn]] inline void refuse(const QString& text)
{
    throw Error(ErrorNumber::FileError, text);
}

inline QString timeText(const QDateTime& t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC");
}

} // namespace corvane::forecast
