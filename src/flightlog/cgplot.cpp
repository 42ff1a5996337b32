#include "flightlog/cgplot.h"

#include "base/error.h"
#include "flightlog/printsources.h"
#include "refdata/envelopescale.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QString col(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

QImage drawCgPlot(const QString& workDir, const PrintSources& s, float centreOfGravity, qint16 tow,
                  const QColor& background)
{
    const Row& ac = s.aircraft;
    const QString registration = ac.text(col("registration"));
    // The registration names a file in the working folder and nothing else.
    if (registration.isEmpty() || registration.contains(QLatin1Char('/')) ||
        registration.contains(QLatin1Char('\\')) || registration.startsWith(QLatin1Char('.'))) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("%1 is not a plain file name").arg(registration));
    }
    const QDir dir(workDir);
    QImage picture;
    for (const char* ext : {".BMP", ".bmp"}) {
        if (picture.load(dir.filePath(registration + QLatin1String(ext)))) {
            break;
        }
    }
    if (picture.isNull()) {
        throw Error(
            ErrorNumber::FileError,
            QStringLiteral("The envelope picture %1.BMP could not be read").arg(registration));
    }

    const EnvelopeScale scale{.xOrigo = floatOf(ac, col("cg_Xorigo")),
                              .yOrigo = floatOf(ac, col("cg_Yorigo")),
                              .xAxis = floatOf(ac, col("cg_Xaxis")),
                              .yAxis = floatOf(ac, col("cg_Yaxis"))};
    if (scale.xAxis == 0.0 || scale.yAxis == 0.0) {
        throw Error(ErrorNumber::DivisionByZero,
                    QStringLiteral("The envelope of %1 has an axis of zero").arg(registration));
    }

    // The picture stands at the box's top left at its own size; the scale spans the box.
    QImage box(envelopePicturePixels(), QImage::Format_RGB32);
    box.fill(background);
    QPainter painter(&box);
    painter.drawImage(0, 0, picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(255, 0, 0), 0));
    const QSizeF size = box.size();
    auto at = [&](double x, double y) {
        // Far-off points only need to stay far off: clipping does the rest.
        const QPointF f = scale.toPicture({x, y}, size);
        auto pixel = [](double v) {
            return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
        };
        return QPoint(pixel(f.x()), pixel(f.y()));
    };
    const QPoint loaded = at(centreOfGravity, tow);
    painter.drawLine(loaded, at(centreOfGravity, scale.yAxis));
    painter.drawLine(loaded, at(scale.xAxis, tow));
    painter.end();
    return box;
}

} // namespace corvane
