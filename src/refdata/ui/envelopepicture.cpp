#include "refdata/ui/envelopepicture.h"

#include "refdata/envelopeinput.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

namespace corvane {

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
}

} // namespace corvane
