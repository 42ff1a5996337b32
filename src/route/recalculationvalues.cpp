// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/recalculationvalues.h"

#include "base/error.h"
#include "base/typednumber.h"
#include "db/navdatabase.h"
#include "nav/rounding.h"

#include <QLocale>
#include <cstdlib>

namespace corvane::recalculation {

[[noreturn]] void throwNull(const char* what)
{
    throw Error(ErrorNumber::TypeConversion,
                QStringLiteral("Invalid use of Null: %1 has no value").arg(QLatin1String(what)));
}

double numberOf(const QVariant& value, const char* what)
{
    if (value.isNull()) {
        throwNull(what);
    }
    if (value.typeId() == QMetaType::QString) {
        const std::optional<double> d = readNumberIn(value.toString(), QLocale::c());
        if (!d) {
            throw Error(
                ErrorNumber::TypeConversion,
                QStringLiteral("Type mismatch: %1 is not a number").arg(QLatin1String(what)));
        }
        return *d;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        throw Error(ErrorNumber::TypeConversion,
                    QStringLiteral("Type mismatch: %1 is not a number").arg(QLatin1String(what)));
    }
    return d;
}

qint16 whole(const QVariant& value, const char* what)
{
    return toInt16(numberOf(value, what));
}

qint16 whole(const Row& row, const char* column)
{
    return whole(row.value(QString::fromLatin1(column)), column);
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

double numberOfText(const QString& text, const char* what)
{
    return numberOf(QVariant(text), what);
}

QString hoursAndMinutes(int minutes)
{
    const QString sign = minutes < 0 ? QStringLiteral("-") : QString();
    const int m = std::abs(minutes);
    return sign + QStringLiteral("%1:%2").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

} // namespace corvane::recalculation
