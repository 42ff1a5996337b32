// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/ui/envelopepicture.h"

#include "refdata/envelopeinput.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>

namespace corvane {

// Keeps a bitmap of the box's size, draws loaded files and lines into it, and paints it on the
// widget with the numeric outline on top. A drawn line is fixed in pixels by the scale in force at
// that moment, so a later setScale() does not move it. The outline is worked out again at each
// paint and does follow the scale.
EnvelopePicture::EnvelopePicture(QWidget* parent)
    : QWidget(parent), m_image(envelopePicturePixels(), QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(m_image.size());
    reset();
}

void EnvelopePicture::reset()
{
    m_image.fill(palette().color(QPalette::Window));
    m_scale = UnitPictureScale;
    update();
}

bool EnvelopePicture::load(const QString& path)
{
    QImageReader reader(path);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        return false;
    }
    // The file fills the box from its top left corner, as large as the box is.
    m_image.fill(palette().color(QPalette::Window));
    // A smaller picture leaves the background showing to its right and below; a larger one is cut
    // there. The scale is left as it was.
    QPainter p(&m_image);
    p.drawImage(0, 0, loaded);
    p.end();
    update();
    return true;
}

void EnvelopePicture::drawLine(QPointF from, QPointF to)
{
    const QSizeF size(m_image.size());
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 0));
    // With UnitPictureScale a line from (0, 0) to (1, 1) runs from the top left corner to (287,
    // 213), the size of the bitmap.
    p.drawLine(m_scale.toPicture(from, size), m_scale.toPicture(to, size));
    p.end();
    update();
}

QByteArray EnvelopePicture::bmpBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "BMP");
    return bytes;
}

void EnvelopePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
    if (m_overlay.isEmpty()) {
        return;
    }
    const QSizeF size(m_image.size());
    QPolygonF outline;
    for (const EnvelopePoint& point : m_overlay) {
        outline << m_scale.toPicture({point.cg, point.weight}, size);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(overlayColour(), 2));
    // A polygon is closed from the last point back to the first. Two points give a single line,
    // and one point shows only its marker.
    if (outline.size() >= 3) {
        p.drawPolygon(outline);
    } else {
        p.drawPolyline(outline);
    }
    // Each vertex marked and numbered as in the table.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    p.setFont(small);
    // Set only after the outline is drawn, since drawPolygon() would fill the envelope with it.
    p.setBrush(overlayColour());
    for (qsizetype i = 0; i < outline.size(); ++i) {
        p.drawRect(QRectF(outline[i] - QPointF(2.5, 2.5), QSizeF(5, 5)));
        p.drawText(outline[i] + QPointF(4, -4), QString::number(i + 1));
    }
}

} // namespace corvane
