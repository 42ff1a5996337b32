// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/envelopeinput.h"
#include "base/typednumber.h"

#include <cmath>

namespace corvane {

namespace {

std::optional<double> number(const QString& text, const QLocale& locale)
{
    return readNumberIn(text, locale);
}

} // namespace

std::optional<QPointF> parseEnvelopePoint(const QString& text, const QLocale& locale)
{
    const qsizetype split = text.indexOf(QLatin1Char(';'));
    if (split < 0) {
        return std::nullopt;
    }
    const auto x = number(text.left(split), locale);
    const auto y = number(text.mid(split + 1, 10), locale);
    if (!x || !y) {
        return std::nullopt;
    }
    return QPointF(*x, *y);
}

std::optional<EnvelopeScale> envelopeScaleFromTexts(const QString& xOrigo, const QString& yOrigo,
                                                    const QString& xAxis, const QString& yAxis,
                                                    const QLocale& locale)
{
    const auto xo = number(xOrigo, locale);
    const auto yo = number(yOrigo, locale);
    const auto xa = number(xAxis, locale);
    const auto ya = number(yAxis, locale);
    if (!xo || !yo || !xa || !ya || *xa == 0 || *ya == 0) {
        return std::nullopt;
    }
    return EnvelopeScale{*xo, *yo, *xa, *ya};
}

} // namespace corvane
