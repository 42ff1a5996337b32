// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ourairportsfields.h"

#include "base/typednumber.h"
#include "exchange/exchangeformat.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane::ourairports {

namespace {

// All six are single ASCII bytes, so none can match part of a longer UTF-8 character.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// The result is a view into the caller's bytes, so it lasts only as long as they do. Input of
// nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view v)
{
    while (!v.empty() && isBlank(v.front())) {
        v.remove_prefix(1);
    }
    while (!v.empty() && isBlank(v.back())) {
        v.remove_suffix(1);
    }
    return v;
}

bool isAscii(std::string_view v)
{
    for (const char c : v) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view raw, std::string_view b)
{
    // Lengths can be compared first only on this path: beyond ASCII, the two cases of a letter may
    // differ in their number of bytes.
    if (isAscii(raw) && isAscii(b)) {
        const std::string_view a = trimmed(raw);
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (asciiLower(a[i]) != asciiLower(b[i])) {
                return false;
            }
        }
        return true;
    }
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()))
               .trimmed()
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// A number straight from the file's bytes; what is not plain ASCII goes the long way.
std::optional<double> number(std::string_view raw)
{
    std::string_view v = trimmed(raw);
    if (!isAscii(v)) {
        return number(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    }
    // std::from_chars takes no leading plus, so "+5" is read as "5". "+-5" keeps its plus, since
    // dropping it would leave a valid -5.
    if (v.size() > 1 && v.front() == '+' && v[1] != '-' && v[1] != '+') {
        v.remove_prefix(1);
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    // Checking the end matters because std::from_chars stops at the first character it cannot use:
    // "12abc" would otherwise pass as 12.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
        // Rare forms the C locale also reads are left to it.
        return v.empty() ? std::nullopt
                         : number(QString::fromLatin1(v.data(), qsizetype(v.size())));
    }
    // std::from_chars also reads "inf" and "nan", which are no usable figures.
    if (!std::isfinite(d)) {
        return std::nullopt;
    }
    return d;
}

std::optional<double> number(const QString& text)
{
    return readNumberIn(text, QLocale::c());
}

QString frequencyText(const QString& type, const QString& khzText)
{
    const std::optional<double> khz = number(khzText);
    if (!khz || *khz <= 0.0) {
        return NotAvailable;
    }
    // Matching the start alone takes in longer types, such as "NDB-DME".
    if (type.startsWith(QLatin1String("NDB"))) {
        return QString::number(*khz, 'f', QLocale::FloatingPointShortest);
    }
    // 113700 kHz divides by ten and becomes "113.70"; 117975 leaves 5 and becomes "117.975".
    const bool tens = *khz == std::round(*khz) && std::llround(*khz) % 10 == 0;
    return QString::number(*khz / 1000.0, 'f', tens ? 2 : 3);
}

bool isControl(QChar c)
{
    return ExchangeFile::isControlCharacter(c.unicode());
}

bool icaoLike(std::string_view code)
{
    return code.size() == 4 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The view returned points into `raw` or `spare`, so use it before either changes, and before
// another call with the same `spare`.
std::string_view trimmedField(std::string_view raw, std::string& spare)
{
    if (isAscii(raw)) {
        return trimmed(raw);
    }
    spare = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed().toStdString();
    return spare;
}

int textLength(const QList<ColumnInfo>& columns, const char* name)
{
    // "TEXT(5)" gives 5 and "text ( 30 )" gives 30; a declaration of another form gives 0, as does
    // a column that is not found.
    static const QRegularExpression size(QStringLiteral("TEXT\\s*\\(\\s*(\\d+)\\s*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const ColumnInfo& c : columns) {
        if (c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            const QRegularExpressionMatch m = size.match(c.declaredType);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        }
    }
    return 0;
}

} // namespace corvane::ourairports
