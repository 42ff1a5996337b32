// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/mapfile.h"

#include "base/error.h"
#include "base/safefile.h"
#include "base/writeguard.h"
#include "flightlog/mappainter.h"
#include "flightlog/routemap.h"
#include "flightlog/sheetprinter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace corvane {

namespace {

QByteArray pngOf(const RouteMap& map, QSize size, const MapBackground* background)
{
    const QImage image = renderRouteMap(map, size, background);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        throw Error(ErrorNumber::FileError, QStringLiteral("The picture could not be made"));
    }
    return bytes;
}

// The path serves only for the title inside the picture; nothing is written to it here.
QByteArray svgOf(const QString& path, const RouteMap& map, QSize size,
                 const MapBackground* background)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // With the view box equal to the size, one drawing unit is one pixel of the nominal size.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setResolution(144);
    svg.setTitle(QFileInfo(path).completeBaseName());
    svg.setDescription(QStringLiteral("Route map made by Corvane"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        throw Error(ErrorNumber::FileError, QStringLiteral("The picture could not be made"));
    }
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const MapProjection projection = routeProjection(map);
    // The area is drawn in by one unit on each side, so 1600 by 1200 leaves 1598 by 1198 starting
    // at (1, 1).
    const MapViewport view = wholeRouteView(map, projection, area.adjusted(1, 1, -1, -1), 80);
    paintRouteMap(
        painter, map, projection, view,
        MapPaintOptions{.selectedLine = std::nullopt, .background = background, .fillWhite = true});
    // Ending the painter completes the SVG text in the buffer. It has to happen before the return,
    // or the bytes would be handed over unfinished.
    painter.end();
    return bytes;
}

} // namespace

// PNG and SVG are built whole as byte arrays before writeFileSafely is called, so a drawing error
// leaves the target untouched. The PDF is drawn through a callback instead, with its page size
// taken from the writer.
void writeRouteMapFile(const QString& path, MapFileFormat format, const RouteMap& map, QSize size,
                       const MapBackground* background)
{
    checkWriteTarget(path);
    switch (format) {
    case MapFileFormat::Png:
        writeFileSafely(path, pngOf(map, size, background));
        return;
    case MapFileFormat::Svg:
        writeFileSafely(path, svgOf(path, map, size, background));
        return;
    case MapFileFormat::Pdf:
        // The callback captures by reference, so it is valid only while this function runs.
        writeA4Pdf(path, [&](QPdfWriter& writer) {
            QPainter painter;
            if (!painter.begin(&writer)) {
                throw Error(ErrorNumber::FileError,
                            QStringLiteral("The document could not be started"));
            }
            paintRouteMapPage(painter, QRectF(0, 0, writer.width(), writer.height()), map,
                              background);
            painter.end();
        });
        return;
    }
}

// Nothing is drawn yet: the sheet carries a function to be run later, when the caller's route may
// be gone. That is why both captures are by value; references could dangle.
PrintedSheet routeMapSheet(const RouteMap& map,
                           const std::shared_ptr<const MapBackground>& background)
{
    PrintedSheet sheet;
    sheet.drawPage = [map, background](QPainter& painter, const QRectF& page) {
        // An empty shared pointer arrives here as a null background.
        paintRouteMapPage(painter, page, map, background.get());
    };
    return sheet;
}

} // namespace corvane
