// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/typednumber.h"

#include "base/error.h"

#include <charconv>
#include <cmath>
#include <string>

namespace corvane {

double readTypedNumber(QStringView text)
{
    // Gather the characters of the number without its blanks, then convert them with the C
    // library's locale-independent reader.
    std::string number;
    bool signSeen = false;
    bool pointSeen = false;
    bool digitSeen = false;
    bool wholePartNonZero = false; // tells an overflow from a fraction too small for a double
    for (const QChar c : text) {
        if (c == u' ') {
            continue;
        }
        if ((c == u'+' || c == u'-') && !signSeen && !digitSeen && !pointSeen) {
            signSeen = true;
            if (c == u'-') {
                number += '-';
            }
            continue;
        }
        if (c == u'.' && !pointSeen) {
            pointSeen = true;
            number += '.';
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            digitSeen = true;
            wholePartNonZero = wholePartNonZero || (!pointSeen && c != u'0');
            number += static_cast<char>(c.unicode());
            continue;
        }
        break;
    }
    if (!digitSeen) {
        return 0.0;
    }

    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (wholePartNonZero) {
            throw Error(ErrorNumber::Overflow, QStringLiteral("Overflow"));
        }
        return 0.0;
    }
    return value;
}

std::optional<double> readNumberIn(const QString& text, const QLocale& format)
{
    bool ok = false;
    const double d = format.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(d)) {
        return std::nullopt;
    }
    return d;
}

std::optional<double> readPilotNumber(const QString& text)
{
    if (const std::optional<double> d = readNumberIn(text, QLocale())) {
        return d;
    }
    return readNumberIn(text, QLocale::c());
}

std::optional<double> readStoredNumber(const QString& text)
{
    if (const std::optional<double> d = readNumberIn(text, QLocale::c())) {
        return d;
    }
    return readNumberIn(text, QLocale());
}

QLocale withoutGroups(QLocale format)
{
    format.setNumberOptions(format.numberOptions() | QLocale::RejectGroupSeparator);
    return format;
}

} // namespace corvane
