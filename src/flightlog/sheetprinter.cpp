#include "flightlog/sheetprinter.h"

#include "base/error.h"
#include "base/safefile.h"
#include "base/twips.h"
#include "base/writeguard.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace corvane {

namespace {

QFont sheetFont(const QPaintDevice& device)
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    font.setPointSizeF(12);
    // Shrink until the longest line fits across the printable area: a cut figure is worse than
    // small type.
    const QString longest(LongestLine, QLatin1Char('M'));
    while (font.pointSizeF() > 4 &&
           QFontMetricsF(font, &device).horizontalAdvance(longest) > device.width()) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    return font;
}

QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the CR LF that ends the last line
    }
    return lines;
}

// The plot stands 500 twips from the left, at 8000 twips from the top or below the text when the
// text reaches further down, on a page of its own when it no longer fits under the text; it is
// drawn at 15 twips to its pixel.
void drawPlot(QPainter& painter, QPagedPaintDevice& device, const PrintedSheet& sheet,
              double textBottom)
{
    const QImage& plot = sheet.plot;
    const double twips = sheet.plotTwipsPerPixel;
    const double left = twipsToDots(PlotLeftTwips, device.logicalDpiX());
    QRectF size(0, 0, twipsToDots(plot.width() * twips, device.logicalDpiX()),
                twipsToDots(plot.height() * twips, device.logicalDpiY()));
    // A plot wider than the paper is made smaller, never cut.
    if (left + size.width() > device.width()) {
        size.setSize(size.size() * ((device.width() - left) / size.width()));
    }
    const double gap = twipsToDots(240, device.logicalDpiY());
    double top = std::max(twipsToDots(PlotTopTwips, device.logicalDpiY()), textBottom + gap);
    if (top + size.height() > device.height()) {
        if (!device.newPage()) {
            throw Error(ErrorNumber::FileError, QStringLiteral("A new page could not be started"));
        }
        top = 0;
    }
    // Enlarged pixel by pixel first: a screen-sized picture stretched by the printer or the PDF
    // reader comes out blurred, and the red lines pale.
    const int factor = twips >= 15 ? std::clamp(device.logicalDpiX() / 96, 1, 8) : 1;
    const QImage sharp =
        plot.scaled(plot.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(size.translated(left, top), sharp);
}

} // namespace

void printSheets(QPagedPaintDevice& device, const QList<PrintedSheet>& sheets)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        throw Error(ErrorNumber::FileError, QStringLiteral("The printer could not be started"));
    }
    const QFont font = sheetFont(device);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &device);
    const double bottom = device.height();

    bool firstPage = true;
    for (const PrintedSheet& sheet : sheets) {
        if (!firstPage && !device.newPage()) {
            throw Error(ErrorNumber::FileError, QStringLiteral("A new page could not be started"));
        }
        firstPage = false;
        double baseline = metrics.ascent();
        for (const QString& line : linesOf(sheet.text)) {
            if (baseline + metrics.descent() > bottom) {
                if (!device.newPage()) {
                    throw Error(ErrorNumber::FileError,
                                QStringLiteral("A new page could not be started"));
                }
                baseline = metrics.ascent();
            }
            painter.drawText(QPointF(0, baseline), line);
            baseline += metrics.lineSpacing();
        }
        if (!sheet.plot.isNull()) {
            drawPlot(painter, device, sheet, baseline - metrics.ascent());
        }
    }
    if (!painter.end()) {
        throw Error(ErrorNumber::FileError, QStringLiteral("The document could not be finished"));
    }
}

void writeA4Pdf(const QString& path, const std::function<void(QPdfWriter&)>& draw)
{
    checkWriteTarget(path);
    QByteArray document;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setCreator(QStringLiteral("Corvane"));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12.7, 12.7, 12.7, 12.7),
                                         QPageLayout::Millimeter));
        draw(writer);
    }
    writeFileSafely(path, document);
}

void writeSheetsPdf(const QString& path, const QList<PrintedSheet>& sheets)
{
    writeA4Pdf(path, [&](QPdfWriter& writer) { printSheets(writer, sheets); });
}

} // namespace corvane
