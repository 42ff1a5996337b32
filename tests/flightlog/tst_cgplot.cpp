#include "flightlog/printcommand.h"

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

QTEST_GUILESS_MAIN(TestCgPlot)
#include "tst_cgplot.moc"
