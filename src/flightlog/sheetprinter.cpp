// SPDX-License-Identifier: GPL-3.0-or-later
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

// The plot stands 500 twips from the left, drawn at 15 twips to its pixel; its area here is
// placed at the top of the page.
QRectF plotArea(const QPagedPaintDevice& device, const PrintedSheet& sheet)
{
    const QImage& plot = sheet.plot;
    const double twips = sheet.plotTwipsPerPixel;
    const double left = twipsToDots(PlotLeftTwips, device.logicalDpiX());
    QRectF area(left, 0, twipsToDots(plot.width() * twips, device.logicalDpiX()),
                twipsToDots(plot.height() * twips, device.logicalDpiY()));
    // A plot wider than the paper is made smaller, never cut.
    if (left + area.width() > device.width()) {
        area.setSize(area.size() * ((device.width() - left) / area.width()));
    }
    return area;
}

void drawPlot(QPainter& painter, const QPagedPaintDevice& device, const PrintedSheet& sheet,
              const QRectF& area)
{
    // Enlarged pixel by pixel first: a screen-sized picture stretched by the printer or the PDF
    // reader comes out blurred, and the red lines pale.
    const QImage& plot = sheet.plot;
    const int factor =
        sheet.plotTwipsPerPixel >= 15 ? std::clamp(device.logicalDpiX() / 96, 1, 8) : 1;
    const QImage sharp =
        plot.scaled(plot.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(area, sharp);
}

// The foot of a page with furniture: the route name on the left, "page n of m" on the right.
void drawFoot(QPainter& painter, const QPagedPaintDevice& device, const QFontMetricsF& metrics,
              const QString& routeName, int page, int pages)
{
    const QString number = QStringLiteral("page %1 of %2").arg(page).arg(pages);
    const double baseline = device.height() - metrics.descent();
    painter.drawText(QPointF(0, baseline), routeName.left(LongestLine - number.size() - 2));
    painter.drawText(QPointF(device.width() - metrics.horizontalAdvance(number), baseline), number);
}

// Lays a sheet out from the top of a page, drawing it when a painter is given, and returns the
// number of pages it takes. With furniture the foot of every page is kept for the route name
// and the page number (`pages` is the count the foot shows), and continuation pages start
// with the sheet's header. The text is never changed, only placed.
int laySheet(QPagedPaintDevice& device, const QFontMetricsF& metrics, const PrintedSheet& sheet,
             bool furniture, QPainter* painter, int pages)
{
    const double bottom = device.height() - (furniture ? 2 * metrics.lineSpacing() : 0);
    int page = 1;
    double baseline = metrics.ascent();
    auto endPage = [&] {
        if (painter && furniture) {
            drawFoot(*painter, device, metrics, sheet.routeName, page, pages);
        }
    };
    auto newPage = [&] {
        endPage();
        if (painter && !device.newPage()) {
            throw Error(ErrorNumber::FileError, QStringLiteral("A new page could not be started"));
        }
        ++page;
        baseline = metrics.ascent();
    };
    auto put = [&](const QString& line) {
        if (painter) {
            painter->drawText(QPointF(0, baseline), line);
        }
        baseline += metrics.lineSpacing();
    };

    bool pageTop = true; // nothing of the text on this page yet
    for (const QString& line : linesOf(sheet.text)) {
        if (baseline + metrics.descent() > bottom) {
            newPage();
            if (furniture) {
                for (const QString& header : sheet.continuationHeader) {
                    put(header);
                }
            }
            pageTop = true;
        }
        // A blank line that would open a continuation page only pushes the text down.
        if (furniture && pageTop && page > 1 && line.trimmed().isEmpty()) {
            continue;
        }
        pageTop = false;
        put(line);
    }
    if (!sheet.plot.isNull()) {
        // At 8000 twips from the top or below the text when the text reaches further down, on a
        // page of its own when it no longer fits under the text.
        const QRectF area = plotArea(device, sheet);
        const double gap = twipsToDots(240, device.logicalDpiY());
        double top = std::max(twipsToDots(PlotTopTwips, device.logicalDpiY()),
                              baseline - metrics.ascent() + gap);
        if (top + area.height() > bottom) {
            newPage();
            top = 0;
        }
        if (painter) {
            drawPlot(*painter, device, sheet, area.translated(0, top));
        }
    }
    endPage();
    return page;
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

    bool firstPage = true;
    for (const PrintedSheet& sheet : sheets) {
        if (!firstPage && !device.newPage()) {
            throw Error(ErrorNumber::FileError, QStringLiteral("A new page could not be started"));
        }
        firstPage = false;
        if (sheet.drawPage) {
            painter.save();
            sheet.drawPage(painter, QRectF(0, 0, device.width(), device.height()));
            painter.restore();
            continue;
        }
        // Laid out before drawing: once to see whether the text runs over a page (a plot
        // alone on the next page makes no long sheet), then with its furniture to count the
        // pages the feet show.
        PrintedSheet textOnly = sheet;
        textOnly.plot = QImage();
        const bool furniture = laySheet(device, metrics, textOnly, false, nullptr, 1) > 1;
        const int pages = furniture ? laySheet(device, metrics, sheet, true, nullptr, 0) : 1;
        laySheet(device, metrics, sheet, furniture, &painter, pages);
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
