// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/coordinates.h"

#include "base/prompter.h"
#include "base/typednumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace corvane {

namespace {

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude in hundredths as a digit string, at least minDigits long. The rounding works on
// the shortest decimal text of the float, the figure the pilot typed or imported, so that a
// stored 6025.125 shows 25.13 and a third decimal of 5 always rounds up.
std::string hundredthsDigits(float magnitude, std::size_t minDigits)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    const std::string text(buffer, result.ptr);

    const auto point = text.find('.');
    std::string digits = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');

    digits += fraction.substr(0, 2);
    if (fraction[2] >= '5') {
        incrementDigits(digits);
    }
    if (digits.size() < minDigits) {
        digits.insert(0, minDigits - digits.size(), '0');
    }
    return digits;
}

// Letter, degrees (at least degreeDigits of them), a blank, minutes, ".", two decimals.
QString formatPacked(float value, char positive, char negative, std::size_t degreeDigits)
{
    const QChar letter = QLatin1Char(value >= 0.0f ? positive : negative);
    if (!std::isfinite(value)) {
        return letter + QString::number(double(value));
    }

    const std::string digits = hundredthsDigits(std::abs(value), degreeDigits + 4);
    const std::size_t n = digits.size();
    const std::string text =
        digits.substr(0, n - 4) + ' ' + digits.substr(n - 4, 2) + '.' + digits.substr(n - 2);
    return letter + QString::fromLatin1(text.data(), qsizetype(text.size()));
}

float parseSigned(const QString& text, QChar positive, QChar negative, double limit,
                  const QString& message, Prompter& prompter)
{
    double result = InvalidCoordinate;
    if (!text.isEmpty()) {
        // The letter is followed by at most ten characters of number.
        const QString number = text.mid(1, 10);
        if (text.front() == positive) {
            result = readTypedNumber(number);
        } else if (text.front() == negative) {
            result = -readTypedNumber(number);
        }
    }
    // Tested before narrowing to float, so that a text just beyond the limit cannot round into it.
    if (std::abs(result) > limit) {
        prompter.message(message, MessageIcon::None, MessageButtons::Ok);
        return InvalidCoordinate;
    }
    return static_cast<float>(result);
}

} // namespace

QString FormatLatitude(float value)
{
    return formatPacked(value, 'N', 'S', 2);
}

QString FormatLongitude(float value)
{
    return formatPacked(value, 'E', 'W', 3);
}

QString FormatVariation(qint16 value)
{
    const int magnitude = std::abs(int(value));
    return QLatin1Char(value >= 0 ? 'E' : 'W') + QString::number(magnitude).rightJustified(3, u'0');
}

float ParseLatitude(const QString& text, Prompter& prompter)
{
    return parseSigned(text, u'N', u'S', 9000.0, QStringLiteral("Check Format for latitude"),
                       prompter);
}

float ParseLongitude(const QString& text, Prompter& prompter)
{
    return parseSigned(text, u'E', u'W', 18000.0, QStringLiteral("Check format for Longitude"),
                       prompter);
}

float ParseVariation(const QString& text, Prompter& prompter)
{
    return parseSigned(text, u'E', u'W', 180.0, QStringLiteral("Check format for Variation"),
                       prompter);
}

QString PadRight(QString& text, qint16 width)
{
    if (text.size() < width) {
        text.append(QString(width - text.size(), u' '));
    }
    return text;
}

} // namespace corvane
