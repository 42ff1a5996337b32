// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/columnconversion.h"

#include "base/error.h"
#include "base/typednumber.h"
#include "nav/rounding.h"

#include <QLocale>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>

namespace corvane {

namespace {

// Turns a value into what its column's declared type stores, or throws an Error that names the
// column. The declared type is first reduced to a kind and, for a sized text, a length; the switch
// on that kind then picks the conversion. The numeric kinds go through toNumber, which takes
// numbers as they are and parses other values as text, and then apply their own rounding and
// range. Both public overloads return null before any helper sees it.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Keeps a message readable when a long text is refused: 50 characters come out as the first 40 and
// "...".
QString shown(const QString& text)
{
    constexpr int kMax = 40;
    return text.size() > kMax ? text.left(kMax) + QStringLiteral("...") : text;
}

// A number for a number column: a number as it is, a text read in the user's number format.
double toNumber(const QString& column, const QVariant& value)
{
    // Must come before isNumberType, which accepts Bool too and would give 1 for true. With -1, a
    // flag gets the same number as the word "yes" in yesNoValue.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? -1.0 : 0.0;
    }
    if (isNumberType(value)) {
        return value.toDouble();
    }
    const QString text = value.toString().trimmed();
    const std::optional<double> d = readPilotNumber(text);
    if (!d) {
        throw Error(ErrorNumber::TypeConversion,
                    text.isEmpty()
                        ? QStringLiteral("Data type conversion error: the field '%1' needs a "
                                         "number and was given an empty text")
                              .arg(column)
                        : QStringLiteral("Data type conversion error: '%1' is not a number, as "
                                         "the field '%2' needs")
                              .arg(shown(text), column));
    }
    return *d;
}

// Does not return. The callers rely on that: the casts right after their range checks have no
// defined result for an infinity or a number too large.
void refuseRange(const QString& column, double d, const QString& range)
{
    throw Error(ErrorNumber::NumericOverflow,
                QStringLiteral("Numeric field overflow: %1 does not fit the field '%2' (%3)")
                    .arg(QLocale().toString(d, 'g', 10), column, range));
}

// A text no longer than the column takes.
QVariant textValue(const QString& column, const ColumnType& type, const QVariant& value)
{
    QString text = value.toString();
    // A longer text is refused, not cut: TEXT(5) takes "ABCDE" and throws for "ABCDEF". A
    // maxLength of -1 skips the test.
    if (type.maxLength >= 0 && text.size() > type.maxLength) {
        throw Error(ErrorNumber::FieldTooSmall,
                    QStringLiteral("The field '%1' is too small for the text '%2': it holds "
                                   "at most %3 characters")
                        .arg(column, shown(text), QString::number(type.maxLength)));
    }
    return text;
}

// Yes and no as words, or a number as its writer gave it.
QVariant yesNoValue(const QString& column, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        // Other texts fall through to toNumber, so "1" is parsed as a number and one that is no
        // number is refused there.
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("yes") || t == QLatin1String("true")) {
            return QVariant(qlonglong(-1));
        }
        if (t == QLatin1String("no") || t == QLatin1String("false")) {
            return QVariant(qlonglong(0));
        }
    }
    // A number is kept as its writer gave it (1 or -1 both mean yes).
    const double d = roundHalfEven(toNumber(column, value));
    // Tested after rounding: 32767.4 has become 32767 and passes, 32767.5 has become 32768 and is
    // refused.
    if (!std::isfinite(d) || std::fabs(d) > 32767.0) {
        refuseRange(column, d, QStringLiteral("yes or no"));
    }
    return QVariant(static_cast<qlonglong>(d));
}

} // namespace

ColumnType parseColumnType(const QString& declaredType)
{
    const QString type = declaredType.trimmed().toUpper();
    if (type.startsWith(QLatin1String("TEXT"))) {
        // The type is in capitals by now, so "text( 20 )" gives a length of 20. TEXT without a
        // length in this form gets -1, no limit.
        static const QRegularExpression size(QStringLiteral("^TEXT\\s*\\(\\s*(\\d+)\\s*\\)$"));
        const auto m = size.match(type);
        return {ColumnType::Kind::Text, m.hasMatch() ? m.captured(1).toInt() : -1};
    }
    if (type == QLatin1String("SMALLINT")) {
        return {ColumnType::Kind::SmallInt};
    }
    if (type == QLatin1String("FLOAT")) {
        return {ColumnType::Kind::Float};
    }
    if (type == QLatin1String("DOUBLE")) {
        return {ColumnType::Kind::Double};
    }
    if (type == QLatin1String("YESNO")) {
        return {ColumnType::Kind::YesNo};
    }
    // A type not named above becomes Other, whose values convertToColumnType hands back
    // unconverted.
    return {};
}

QVariant convertToColumnType(const QString& column, const QString& declaredType,
                             const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QVariant();
    }
    return convertToColumnType(column, parseColumnType(declaredType), value);
}

QVariant convertToColumnType(const QString& column, const ColumnType& type, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        return QVariant();
    }
    switch (type.kind) {
    case ColumnType::Kind::Text:
        return textValue(column, type, value);
    case ColumnType::Kind::SmallInt: {
        const double d = toNumber(column, value);
        // A NaN compares false with both limits below and would slip through them to the cast.
        if (!std::isfinite(d)) {
            refuseRange(column, d, QStringLiteral("-32768 to 32767"));
        }
        const double r = roundHalfEven(d);
        // The rounded value decides: 32767.5 rounds to 32768 and is refused, -32768.5 rounds to
        // the even -32768 and is kept. The message shows the number as given.
        if (r < -32768.0 || r > 32767.0) {
            refuseRange(column, d, QStringLiteral("-32768 to 32767"));
        }
        return QVariant(static_cast<qlonglong>(r));
    }
    case ColumnType::Kind::Float: {
        const double d = toNumber(column, value);
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) {
            refuseRange(column, d, QStringLiteral("a 32-bit number"));
        }
        // Going through float drops the digits 32 bits cannot hold, so 0.1 becomes about
        // 0.100000001. The limit has to be checked first, as narrowing a larger number is
        // undefined.
        return QVariant(static_cast<double>(static_cast<float>(d)));
    }
    case ColumnType::Kind::Double: {
        const double d = toNumber(column, value);
        if (!std::isfinite(d)) {
            refuseRange(column, d, QStringLiteral("a finite number"));
        }
        return QVariant(d);
    }
    case ColumnType::Kind::YesNo:
        return yesNoValue(column, value);
    case ColumnType::Kind::Other:
        break;
    }
    return value;
}

} // namespace corvane
