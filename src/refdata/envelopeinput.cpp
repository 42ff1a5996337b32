// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/envelopeinput.h"
#include "base/typednumber.h"

#include <cmath>

namespace corvane {

// Turns typed text into picture coordinates. A corner is cut at its first ";" and each half read
// as a number of its own, while a scale is read from four separate fields. Both functions give
// nothing unless every part reads, so no half-filled result reaches the caller.
std::optional<QPointF> parseEnvelopePoint(const QString& text, const QLocale& locale)
{
    const qsizetype split = text.indexOf(QLatin1Char(';'));
    if (split < 0) {
        return std::nullopt;
    }
    const auto x = readNumberIn(text.left(split), locale);
    const auto y = readNumberIn(text.mid(split + 1, 10), locale);
    if (!x || !y) {
        return std::nullopt;
    }
    return QPointF(*x, *y);
}

std::optional<EnvelopeScale> envelopeScaleFromTexts(const QString& xOrigo, const QString& yOrigo,
                                                    const QString& xAxis, const QString& yAxis,
                                                    const QLocale& locale)
{
    const auto xo = readNumberIn(xOrigo, locale);
    const auto yo = readNumberIn(yOrigo, locale);
    const auto xa = readNumberIn(xAxis, locale);
    const auto ya = readNumberIn(yAxis, locale);
    // Zero is refused because toPicture() divides by both axes. A negative axis passes:
    // UnitPictureScale itself has a yAxis of -1.
    if (!xo || !yo || !xa || !ya || *xa == 0 || *ya == 0) {
        return std::nullopt;
    }
    return EnvelopeScale{*xo, *yo, *xa, *ya};
}

} // namespace corvane
