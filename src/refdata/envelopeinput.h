// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/envelopescale.h"

#include <QLocale>
#include <QPointF>
#include <QString>
#include <optional>

namespace corvane {

// One corner typed as "x;y" in the user's number format: x before the first ";", y in the (at
// most ten) characters after it. Nothing when the ";" is missing or either part is no number.
std::optional<QPointF> parseEnvelopePoint(const QString& text, const QLocale& locale = QLocale());

// The scale the four coordinate fields give, in the user's number format; nothing when one of
// them is no number or an axis is zero (the picture would have no size).
std::optional<EnvelopeScale> envelopeScaleFromTexts(const QString& xOrigo, const QString& yOrigo,
                                                    const QString& xAxis, const QString& yAxis,
                                                    const QLocale& locale = QLocale());

// Before any scale is applied, the picture's coordinates run from 0 to 1 from its top left
// corner: y grows downwards.
inline constexpr EnvelopeScale UnitPictureScale{0, 1, 1, -1};

} // namespace corvane
