// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/printcommand.h"

#include "flightlog/cgplot.h"
#include "refdata/aircraftenvelope.h"

#include "flightlogfixture.h"
#include "support/thrown.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

// The fixture's loading puts the centre of gravity at 2433 / 977 = 2.4903 and the take-off
// weight at 977, on a white 287 x 213 picture in a grey box.
class TestCgPlot : public QObject {
    Q_OBJECT

private slots:
    void linesFromZeroOrigins();
    void linesFromOtherOrigins();
    void pictureAtItsOwnSize();
    void loadingUnderTheRedLines();
    void chartForPrinting();
    void failures();
};

namespace {

const QRgb Red = qRgb(255, 0, 0);

bool red(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == Red;
}

} // namespace

void TestCgPlot::linesFromZeroOrigins()
{
    // x = cg / 2.87 x 287 = 249.03 -> 249; y = (2130 - 977) / 2130 x 213 = 115.3 -> 115.
    FlightLogFixture f;
    f.setAircraft("cg_Xaxis", 2.87);
    const QImage plot = f.build().cgPlot;
    QCOMPARE(plot.size(), QSize(287, 213));

    QVERIFY(red(plot, 249, 115));
    QVERIFY(red(plot, 249, 60));
    QVERIFY(red(plot, 249, 0));   // up to the top edge
    QVERIFY(red(plot, 286, 115)); // and to the right edge
    QVERIFY(!red(plot, 200, 115));
    QVERIFY(!red(plot, 249, 116));
    QVERIFY(!red(plot, 248, 115));
    QCOMPARE(plot.pixel(10, 200), qRgb(255, 255, 255));
}

void TestCgPlot::linesFromOtherOrigins()
{
    // x = (2.4903 - 2) / 1 x 287 = 140.7 -> 141; y = (500 + 1065 - 977) / 1065 x 213 = 117.6 ->
    // 118. The vertical line ends at y 1065: (1565 - 1065) / 1065 x 213 = 100; the horizontal at
    // x 1, left of the picture, so it runs to the left edge.
    FlightLogFixture f;
    f.setAircraft("cg_Xorigo", 2.0);
    f.setAircraft("cg_Xaxis", 1.0);
    f.setAircraft("cg_Yorigo", 500.0);
    f.setAircraft("cg_Yaxis", 1065.0);
    const QImage plot = f.build().cgPlot;

    QVERIFY(red(plot, 141, 118));
    QVERIFY(red(plot, 141, 100));
    QVERIFY(!red(plot, 141, 99));
    QVERIFY(!red(plot, 141, 119));
    QVERIFY(red(plot, 0, 118));
    QVERIFY(red(plot, 70, 118));
    QVERIFY(!red(plot, 142, 118));
}

void TestCgPlot::pictureAtItsOwnSize()
{
    // A smaller picture stands at the top left; the rest of the box keeps its background, and
    // the lines are placed by the box's size. The lower-case extension is found too.
    FlightLogFixture f;
    QFile::remove(f.env.path(QStringLiteral("LNABC.BMP")));
    f.writePicture(QStringLiteral("LNABC.bmp"), Qt::blue, QSize(100, 100));
    f.setAircraft("cg_Xaxis", 2.87);
    const QImage plot = f.build().cgPlot;
    QCOMPARE(plot.pixel(50, 50), qRgb(0, 0, 255));
    QCOMPARE(plot.pixel(200, 200), QColor(Qt::gray).rgb());
    QVERIFY(red(plot, 249, 115));
}

namespace {

// Within a few steps of each colour channel: drawing smooths the edges of what it draws.
bool near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

const QColor Envelope(0, 70, 200);
const QColor Inside(0, 140, 0);
const QColor Outside(200, 0, 160);

} // namespace

// Take-off 972 at 2419.5 / 972 = 2.4892, under the red lines' crossing at (249, 115); the
// numeric envelope's forward edge at cg 2.0 is x 200.
void TestCgPlot::loadingUnderTheRedLines()
{
    FlightLogFixture f;
    f.setAircraft("cg_Xaxis", 2.87);
    writeEnvelope(f.env.db(), QStringLiteral("LNABC"),
                  {{2.0, 600}, {2.6, 600}, {2.6, 1100}, {2.0, 1100}});
    const QImage plot = f.build().cgPlot;
    QCOMPARE(plot.size(), QSize(287, 213));
    QVERIFY(red(plot, 249, 115)); // the red lines stay on top
    QVERIFY(red(plot, 249, 0));
    // The thin edge is smoothed over two pixel columns; one of them is clearly blue.
    auto blue = [&](int x) {
        const QRgb p = plot.pixel(x, 128);
        return qBlue(p) > 150 && qRed(p) < 130 && qGreen(p) < 160;
    };
    QVERIFY(blue(199) || blue(200));
    QVERIFY(!blue(190));
    // The take-off marker round (249, 116), its fill showing between the lines.
    int fill = 0;
    for (int y = 112; y <= 120; ++y) {
        for (int x = 245; x <= 253; ++x) {
            fill += near(plot.pixel(x, y), Inside) ? 1 : 0;
        }
    }
    QVERIFY(fill >= 4);
}

// The printed chart: the preview's box six times over, framed by scales. The take-off point
// (2.4892, 972) is at x 250 + 2.4892 / 2.87 x 1722 = 1743.5, y 90 + 1158 / 2130 x 1278 = 784.8.
void TestCgPlot::chartForPrinting()
{
    FlightLogFixture f;
    f.setAircraft("cg_Xaxis", 2.87);
    writeEnvelope(f.env.db(), QStringLiteral("LNABC"),
                  {{2.0, 600}, {2.6, 600}, {2.6, 950}, {2.0, 950}});
    const FlightLog log = f.build();
    const QImage chart = log.loadingChart;
    QCOMPARE(chart.size(), QSize(2032, 1558));
    // Printed over 7 inches wide.
    QVERIFY(chart.width() * LoadingChartTwipsPerPixel / 1440 > 7);
    QCOMPARE(log.checks.takeOff.inside, std::optional<bool>(false)); // above 950
    QVERIFY(near(chart.pixel(1733, 793), Outside));
    // The forward edge at x 1450, from y 90 + 1180 / 2130 x 1278 = 798 down to 1098.
    QVERIFY(near(chart.pixel(1450, 900), Envelope));
    QVERIFY(!near(chart.pixel(1450, 700), Envelope));
    // The red lines from the sheet's point (2.4903, 977) up to the top edge, sharp.
    QCOMPARE(chart.pixel(1744, 400), qRgb(255, 0, 0));
    // The frame round the plot area, and scale text left of it and below it.
    QCOMPARE(chart.pixel(250, 500), qRgb(0, 0, 0));
    auto inked = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (qGray(chart.pixel(x, y)) < 100) {
                    return true;
                }
            }
        }
        return false;
    };
    QVERIFY(inked(QRect(100, 100, 120, 1260))); // weights
    QVERIFY(inked(QRect(260, 1390, 1700, 50))); // centres of gravity
}

void TestCgPlot::failures()
{
    FlightLogFixture f;
    QFile::remove(f.env.path(QStringLiteral("LNABC.BMP")));
    QCOMPARE(thrownErrorNumber([&] { f.build(); }), ErrorNumber::FileError);

    QFile garbage(f.env.path(QStringLiteral("LNABC.BMP")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    garbage.close();
    QCOMPARE(thrownErrorNumber([&] { f.build(); }), ErrorNumber::FileError);
}

// The flight log draws its plots with text, which needs the GUI application.
QTEST_MAIN(TestCgPlot)
#include "tst_cgplot.moc"
