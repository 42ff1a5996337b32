// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QSize>

namespace corvane {

// The envelope picture box is 4300 by 3200 twips; at 15 twips to a pixel its bitmap is this size.
constexpr int EnvelopePictureTwipsWidth = 4300;
constexpr int EnvelopePictureTwipsHeight = 3200;
constexpr int TwipsPerPixel = 15;
inline QSize envelopePicturePixels()
{
    return {(EnvelopePictureTwipsWidth + TwipsPerPixel / 2) / TwipsPerPixel,
            (EnvelopePictureTwipsHeight + TwipsPerPixel / 2) / TwipsPerPixel};
}

// Which envelope values the picture's edges stand for: the left edge is xOrigo, the width xAxis,
// the bottom edge yOrigo and the height yAxis, so y grows upwards.
struct EnvelopeScale {
    double xOrigo = 0;
    double yOrigo = 0;
    double xAxis = 1;
    double yAxis = 1;

    bool operator==(const EnvelopeScale&) const = default;

    // A point in envelope units as a position in a picture of the given size (pixels from the
    // top left corner); outside points fall outside the picture.
    QPointF toPicture(QPointF envelopePoint, QSizeF pictureSize) const
    {
        return {(envelopePoint.x() - xOrigo) / xAxis * pictureSize.width(),
                (yOrigo + yAxis - envelopePoint.y()) / yAxis * pictureSize.height()};
    }
};

} // namespace corvane
