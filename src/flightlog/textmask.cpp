// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/textmask.h"

#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace corvane {

// Turns numbers and text into the aligned fields of a printed sheet, with functions that keep no
// state between calls. The numeric mask goes through the text mask, and both clock formats share
// one helper that splits digits without converting them. In the zero-padded and clock formats the
// minus sign is added after padding, so it takes no digit's place.
QString applyMask(const QString& text, const QString& mask)
{
    const bool leftAligned = mask.startsWith(QLatin1Char('!'));
    QString body = leftAligned ? mask.mid(1) : mask;
    const auto places = static_cast<qsizetype>(body.count(QLatin1Char('@')));
    if (places == 0) {
        return body;
    }

    // The characters that go into the places, padded to at least one per place; the first place
    // (right-aligned) or the last (left-aligned) takes whatever does not fit.
    QString fill = text;
    if (leftAligned) {
        fill = fill.leftJustified(places, QLatin1Char(' '));
    } else {
        fill = fill.rightJustified(places, QLatin1Char(' '));
    }
    const qsizetype surplus = fill.size() - places;

    QString out;
    out.reserve(body.size() + surplus);
    qsizetype next = 0;
    qsizetype placeIndex = 0;
    for (const QChar c : body) {
        if (c != QLatin1Char('@')) {
            out += c;
            continue;
        }
        qsizetype take = 1;
        // With text 12345, "@@@" has a surplus of 2, so its first place takes 123; "!@@@" gives
        // 345 to its last.
        if ((!leftAligned && placeIndex == 0) || (leftAligned && placeIndex == places - 1)) {
            take += surplus;
        }
        out += fill.mid(next, take);
        next += take;
        ++placeIndex;
    }
    return out;
}

QString applyMask(long long number, const QString& mask)
{
    return applyMask(QString::number(number), mask);
}

QString plainNumber(double value)
{
    // Below 1e15 a whole value fits a long long and prints without an exponent; 0 and -0.0 both
    // give "0".
    if (value == std::floor(value) && std::abs(value) < 1e15) {
        return QString::number(static_cast<long long>(value));
    }
    return QLocale::c().toString(value, 'g', 15);
}

QString zeroPadded(long long number, int digits)
{
    const QString body =
        QString::number(std::llabs(number)).rightJustified(digits, QLatin1Char('0'));
    return number < 0 ? QLatin1Char('-') + body : body;
}

namespace {

QString withColon(long long number, int digits)
{
    const bool negative = number < 0;
    QString body = QString::number(std::llabs(number)).rightJustified(digits, QLatin1Char('0'));
    // Needs a digits value of at least 2, so that two characters always follow the colon: 130
    // becomes 01:30, -5 becomes -00:05.
    body.insert(body.size() - 2, QLatin1Char(':'));
    return negative ? QLatin1Char('-') + body : body;
}

} // namespace

QString clockDigits(long long number)
{
    return withColon(number, 4);
}

QString shortClockDigits(long long number)
{
    return withColon(number, 3);
}

QString timeOfDay(double minutes, bool twoDigitHours)
{
    constexpr long long SecondsPerDay = 86400;
    long long seconds = std::llround(minutes / 1440.0 * double(SecondsPerDay));
    // Rounding comes before the wrap, so 1439.999 minutes becomes 86400 seconds and shows 0:00,
    // not 24:00.
    seconds %= SecondsPerDay;
    // The remainder keeps the sign: -30 minutes is -1800 seconds, then 84600, shown as 23:30.
    if (seconds < 0) {
        seconds += SecondsPerDay;
    }
    const long long hours = seconds / 3600;
    const long long mins = seconds % 3600 / 60;
    return (twoDigitHours ? zeroPadded(hours, 2) : QString::number(hours)) + QLatin1Char(':') +
           zeroPadded(mins, 2);
}

QString threeDecimals(double value)
{
    QString text = QLocale::c().toString(value, 'f', 3);
    // Three decimals are always written, so the point stops the loop: 100.000 becomes "100.".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    // A tiny negative such as -0.0004 rounds to "-0.000" and would otherwise keep its sign.
    if (text == QLatin1String("-.") || text == QLatin1String("-0.")) {
        text = QStringLiteral("0.");
    }
    return text;
}

} // namespace corvane
