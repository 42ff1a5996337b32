// SPDX-License-Identifier: GPL-3.0-or-later
#include "nav/rounding.h"

#include "base/error.h"

#include <cmath>

namespace corvane {

double roundHalfEven(double value)
{
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff < 0.5) {
        return lower;
    }
    if (diff > 0.5) {
        return lower + 1.0;
    }
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

qint16 toInt16(double value)
{
    if (!std::isfinite(value)) {
        throw Error(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    }
    const double r = roundHalfEven(value);
    if (r < -32768.0 || r > 32767.0) {
        throw Error(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    }
    return static_cast<qint16>(r);
}

} // namespace corvane
