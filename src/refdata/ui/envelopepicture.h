// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "refdata/aircraftenvelope.h"
#include "refdata/envelopescale.h"

#include <QImage>
#include <QWidget>

namespace corvane {

// The envelope picture box: a bitmap of the picture's size that lines are drawn into, so that
// every line drawn is part of what is written to the file, and the scale that maps envelope
// units onto it.
class EnvelopePicture : public QWidget {
    Q_OBJECT

public:
    explicit EnvelopePicture(QWidget* parent = nullptr);

    // The empty picture box: the window background, coordinates 0 to 1 from the top left.
    void reset();
    // Replaces the image by the bitmap file's; false (and nothing changed) when it cannot be read.
    bool load(const QString& path);

    const EnvelopeScale& scale() const { return m_scale; }
    void setScale(const EnvelopeScale& scale)
    {
        m_scale = scale;
        update();
    }

    // The numeric envelope drawn over the picture in a colour of its own, with the picture's
    // scale; shown only, never part of the bitmap that is saved.
    void setOverlay(const QList<EnvelopePoint>& points)
    {
        m_overlay = points;
        update();
    }
    static QColor overlayColour() { return QColor(0xd0, 0x20, 0x90); }

    // A straight black line between two points in envelope units; outside parts are clipped.
    void drawLine(QPointF from, QPointF to);

    const QImage& image() const { return m_image; }
    // The image as a BMP file's bytes.
    QByteArray bmpBytes() const;

    QSize sizeHint() const override { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    EnvelopeScale m_scale;
    QList<EnvelopePoint> m_overlay;
};

} // namespace corvane
