// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/cgplot.h"

#include "base/error.h"
#include "flightlog/columnname.h"
#include "flightlog/loadingchecks.h"
#include "flightlog/printsources.h"
#include "refdata/envelopescale.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Draws an aircraft's envelope picture with its loading, either as a small preview box or as an
// enlarged chart with grid, scales and captions. Both load the picture and read the envelope's
// scale first, so a bad name, a missing file or a zero axis throws before any painting starts. A
// mapping made from that scale and a target rectangle turns centre of gravity and weight into
// positions, and shared routines use it at either size. The order of the drawing calls is the
// layering: picture, grid, loading, red lines.
const QColor EnvelopeColour(0, 70, 200);
const QColor BurnOffColour(230, 120, 0);
const QColor PartRed(255, 0, 0);

QImage envelopePicture(const QString& workDir, const QString& registration)
{
    // The registration names a file in the working folder and nothing else.
    if (registration.isEmpty() || registration.contains(QLatin1Char('/')) ||
        registration.contains(QLatin1Char('\\')) || registration.startsWith(QLatin1Char('.'))) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("%1 is not a plain file name").arg(registration));
    }
    const QDir dir(workDir);
    QImage picture;
    // Both spellings are tried because file names are case-sensitive on some systems. A failed
    // load leaves the image null, which the test after the loop relies on.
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
    return picture;
}

EnvelopeScale scaleOf(const Row& ac)
{
    const EnvelopeScale scale{.xOrigo = floatOf(ac, col("cg_Xorigo")),
                              .yOrigo = floatOf(ac, col("cg_Yorigo")),
                              .xAxis = floatOf(ac, col("cg_Xaxis")),
                              .yAxis = floatOf(ac, col("cg_Yaxis"))};
    // Only an exact zero is refused. A negative axis passes, and drawGrid copes with it by sorting
    // the two ends of the range; tickStep takes the logarithm of the axis length and so depends on
    // this check.
    if (scale.xAxis == 0.0 || scale.yAxis == 0.0) {
        throw Error(ErrorNumber::DivisionByZero,
                    QStringLiteral("The envelope of %1 has an axis of zero")
                        .arg(ac.text(col("registration"))));
    }
    return scale;
}

// Envelope units to positions in `area`; far-off points only need to stay far off.
struct Mapping {
    EnvelopeScale scale;
    QRectF area;

    QPointF operator()(double cg, double weight) const
    {
        // The scale gives a position relative to the size of the area, and adding the area's
        // corner moves it into place. That lets one mapping serve the preview, whose area starts
        // at (0, 0), and the chart, whose area starts at (250, 90).
        const QPointF p = scale.toPicture({cg, weight}, area.size());
        // The limit also keeps the values within the range of int, which drawPartLines needs when
        // it rounds them to whole pixels.
        return {area.left() + std::clamp(p.x(), -1e6, 1e6),
                area.top() + std::clamp(p.y(), -1e6, 1e6)};
    }
};

// The loading under the red lines. `unit` is the size of one screen pixel of the preview's
// plot in the drawing, so both sizes keep the same proportions.
void drawLoading(QPainter& painter, const Mapping& at, const LoadingChecks& c, double unit)
{
    // Clip, pen, brush, font and antialiasing are all changed below. Without the matching restore
    // the clip would stay on and cut off the chart's captions, which are drawn later and outside
    // the area.
    painter.save();
    painter.setClipRect(at.area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!c.envelope.isEmpty()) {
        QPolygonF polygon;
        for (const EnvelopePoint& p : c.envelope) {
            polygon << at(p.cg, p.weight);
        }
        painter.setPen(QPen(EnvelopeColour, 1.5 * unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(polygon);
    }
    // A line needs two points, so a burn-off of one point or none draws nothing.
    if (c.burnOff.size() > 1) {
        QPolygonF line;
        for (const LoadingPoint& p : c.burnOff) {
            line << at(p.cg, p.weight);
        }
        painter.setPen(QPen(BurnOffColour, 2 * unit, Qt::SolidLine, Qt::RoundCap));
        painter.drawPolyline(line);
    }
    QFont font;
    font.setBold(true);
    // The label is 9 pixels high in the preview and 54 in the chart, where `unit` is 6; it never
    // goes below 8.
    font.setPixelSize(std::max(8, static_cast<int>(std::lround(9 * unit))));
    painter.setFont(font);
    const struct {
        const char* label;
        const LoadingPoint& point;
    } points[] = {{"ZFW", c.zeroFuel}, {"T/O", c.takeOff}, {"LDG", c.landing}};
    for (const auto& [label, p] : points) {
        const QPointF centre = at(p.cg, p.weight);
        // The result may be absent, so its presence is tested before its value: grey stands for no
        // result, green for inside and magenta for outside.
        const QColor fill = !p.inside   ? QColor(90, 90, 90)
                            : *p.inside ? QColor(0, 140, 0)
                                        : QColor(200, 0, 160);
        painter.setPen(QPen(Qt::black, 0.75 * unit));
        painter.setBrush(fill);
        painter.drawEllipse(centre, 3 * unit, 3 * unit);
        // Take-off and landing labelled left of their points, landing a line lower, zero fuel
        // right of its point: the three stay apart when the points lie close together.
        const QString text = QString::fromLatin1(label);
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        const bool right = QLatin1String(label) == QLatin1String("ZFW");
        // Text is placed by its baseline. Half the ascent less half the descent moves the baseline
        // down so that the letters stand centred on the point's height.
        double dy = metrics.ascent() / 2 - metrics.descent() / 2;
        if (QLatin1String(label) == QLatin1String("LDG")) {
            dy += metrics.height() * 0.6;
        }
        QPointF anchor(right ? centre.x() + 5 * unit : centre.x() - 5 * unit - width,
                       centre.y() + dy);
        // A label that would cross the area's edge changes sides, since the clip would cut it off.
        // In the chart, with a point at x = 260 and a label 100 wide, the left position is 260 -
        // 30 - 100 = 130, short of the area's 250, so the label moves to 290.
        if (anchor.x() < at.area.left()) {
            anchor.setX(centre.x() + 5 * unit);
        } else if (anchor.x() + width > at.area.right()) {
            anchor.setX(centre.x() - 5 * unit - width);
        }
        painter.setPen(Qt::black);
        painter.drawText(anchor, text);
    }
    painter.restore();
}

// The lines of the weight and balance sheet's plot: from (centre of gravity, take-off weight)
// to the ends of the envelope's axes, taken as coordinates.
void drawPartLines(QPainter& painter, const Mapping& at, double cg, double tow, double width)
{
    painter.save();
    painter.setClipRect(at.area);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(PartRed, width));
    // Ends are rounded to whole pixels, and both lines start from the same rounded point, so they
    // meet exactly at the loading.
    auto pixel = [](QPointF p) {
        return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
    };
    const QPoint loaded = pixel(at(cg, tow));
    painter.drawLine(loaded, pixel(at(cg, at.scale.yAxis)));
    painter.drawLine(loaded, pixel(at(at.scale.xAxis, tow)));
    painter.restore();
}

// A tick step of 1, 2 or 5 times a power of ten giving about `count` ticks over `span`.
double tickStep(double span, int count)
{
    // The step is rounded up to the next 1, 2, 5 or 10 times the power of ten below it. A span of
    // 1200 with 8 ticks gives 150, a power of 100 and a step of 200. The sign of the span is
    // dropped, but a span of zero has no logarithm.
    const double raw = std::abs(span) / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0, 10.0}) {
        if (f * power >= raw) {
            return f * power;
        }
    }
    return 10 * power;
}

QString tickText(double value, double step)
{
    // The decimals follow from the step: 0.2 has a logarithm of about -0.7, floored to -1, giving
    // one decimal, while 200 gives none. The small addition keeps a step such as 0.001 from
    // gaining a digit when its logarithm comes out a hair below -3.
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    return QString::number(value, 'f', decimals);
}

} // namespace

QImage drawCgPlot(const QString& workDir, const PrintSources& s, float centreOfGravity, qint16 tow,
                  const QColor& background, const LoadingChecks* checks)
{
    const Row& ac = s.aircraft;
    const QImage picture = envelopePicture(workDir, ac.text(col("registration")));
    const EnvelopeScale scale = scaleOf(ac);

    // The picture stands at the box's top left at its own size; the scale spans the box.
    QImage box(envelopePicturePixels(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled. The colour remains visible
    // wherever the picture is smaller than the box.
    box.fill(background);
    QPainter painter(&box);
    painter.drawImage(0, 0, picture);
    const Mapping at{scale, QRectF(QPointF(0, 0), QSizeF(box.size()))};
    if (checks) {
        drawLoading(painter, at, *checks, 1.0);
    }
    // A pen width of 0 is Qt's cosmetic pen, one pixel wide.
    drawPartLines(painter, at, centreOfGravity, tow, 0);
    // Painting ends before the image is handed back, as no painter may still be active on it then.
    painter.end();
    return box;
}

namespace {

// Grid lines and scales over the envelope's range, in the aircraft's units, and the frame.
void drawGrid(QPainter& painter, const Mapping& at, const EnvelopeScale& scale, const QRectF& area,
              const QFontMetricsF& metrics)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double xStep = tickStep(scale.xAxis, 8);
    const double yStep = tickStep(scale.yAxis, 8);
    // The ends are sorted because an axis may be negative. The first tick is the first multiple of
    // the step within the range: an origin of 78 and an axis of 20 give a step of 5 and ticks at
    // 80, 85, 90 and 95.
    const double xLow = std::min(scale.xOrigo, scale.xOrigo + scale.xAxis);
    const double xHigh = std::max(scale.xOrigo, scale.xOrigo + scale.xAxis);
    const double yLow = std::min(scale.yOrigo, scale.yOrigo + scale.yAxis);
    const double yHigh = std::max(scale.yOrigo, scale.yOrigo + scale.yAxis);
    // The ticks step through the axis in its own units; the tolerance keeps the last one.
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (double x = std::ceil(xLow / xStep - 1e-9) * xStep; x <= xHigh + xStep * 1e-9; x += xStep) {
        const double px = at(x, scale.yOrigo).x();
        painter.setPen(QPen(QColor(190, 190, 190), 2));
        painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 16));
        const QString t = tickText(x, xStep);
        painter.drawText(
            QPointF(px - metrics.horizontalAdvance(t) / 2, area.bottom() + 22 + metrics.ascent()),
            t);
    }
    // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter)
    for (double y = std::ceil(yLow / yStep - 1e-9) * yStep; y <= yHigh + yStep * 1e-9; y += yStep) {
        const double py = at(scale.xOrigo, y).y();
        painter.setPen(QPen(QColor(190, 190, 190), 2));
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(QPointF(area.left() - 16, py), QPointF(area.left(), py));
        const QString t = tickText(y, yStep);
        painter.drawText(QPointF(area.left() - 24 - metrics.horizontalAdvance(t),
                                 py + metrics.ascent() / 2 - metrics.descent() / 2),
                         t);
    }
    // The frame comes after the grid so that it covers the ends of the grey lines.
    painter.setPen(QPen(Qt::black, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

// The axes' captions in the aircraft's units and the chart's title.
void drawCaptions(QPainter& painter, const Row& ac, const QRectF& area, int chartHeight,
                  const QFont& font)
{
    // The widths used for centring below are measured with this bold copy, because the plain font
    // of the scales would give narrower ones.
    QFont caption = font;
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(Qt::black);
    const QString xCaption =
        QStringLiteral("Centre of gravity (%1)").arg(ac.text(col("unit_moments")));
    painter.drawText(
        QPointF(area.center().x() - QFontMetricsF(caption).horizontalAdvance(xCaption) / 2,
                chartHeight - 40),
        xCaption);
    // The origin moves to the middle of the left edge and turns a quarter anticlockwise, so the
    // caption reads upwards and is centred by starting at minus half its width. The restore must
    // come before the title, which is placed in untransformed coordinates.
    painter.save();
    painter.translate(60, area.center().y());
    painter.rotate(-90);
    const QString yCaption = QStringLiteral("Weight (%1)").arg(ac.text(col("unit_weights")));
    painter.drawText(QPointF(-QFontMetricsF(caption).horizontalAdvance(yCaption) / 2, 0), yCaption);
    painter.restore();
    const QString title =
        QStringLiteral(
            "%1: zero fuel, take-off and landing points, burn-off line, numeric envelope")
            .arg(ac.text(col("registration")));
    painter.drawText(QPointF(area.left(), 60), title);
}

} // namespace

QImage drawLoadingChart(const QString& workDir, const PrintSources& s, float centreOfGravity,
                        qint16 tow, const LoadingChecks& checks)
{
    const Row& ac = s.aircraft;
    const QImage picture = envelopePicture(workDir, ac.text(col("registration")));
    const EnvelopeScale scale = scaleOf(ac);

    // The preview's box enlarged six times: 1722 x 1278 pixels, 6 by 4.4 inches when printed.
    constexpr double k = 6;
    const QSize boxSize = envelopePicturePixels();
    // The margins hold what stands outside the plot: the weight scale and its caption on the left,
    // the title above, the other scale and caption below. With a plot of 1722 x 1278 the area ends
    // at (1972, 1368) and the image is 2032 x 1558.
    const QRectF area(250, 90, boxSize.width() * k, boxSize.height() * k);
    QImage chart(static_cast<int>(area.right()) + 60, static_cast<int>(area.bottom()) + 190,
                 QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter painter(&chart);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is enlarged from its own size, not stretched to fill the area. This matches the
    // preview, so the mapped points fall on the same spots of the picture in both.
    painter.drawImage(QRectF(area.topLeft(), QSizeF(picture.size()) * k), picture);
    const Mapping at{scale, area};

    // Grid and scales: the envelope's range, in the aircraft's units.
    QFont font;
    font.setPixelSize(34);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    drawGrid(painter, at, scale, area, metrics);

    drawLoading(painter, at, checks, k);
    // The lines get a width of 4 here, as the one-pixel pen of the preview would be very thin
    // beside the enlarged drawing.
    drawPartLines(painter, at, centreOfGravity, tow, 4);

    drawCaptions(painter, ac, area, chart.height(), font);
    painter.end();
    return chart;
}

} // namespace corvane
