// SPDX-License-Identifier: GPL-3.0-or-later
// The route map as drawn: lines where the projection puts them, dashed alternates, labels apart
// with the machine's own fonts, and the coastline files the pilot may pick.
#include "flightlog/mapbackground.h"
#include "flightlog/mappainter.h"

#include "support/thrown.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <shapefil.h>

using namespace corvane;
using namespace corvane::test;

class TestRouteMapDrawing : public QObject {
    Q_OBJECT

private slots:
    void legRunsWhereTheProjectionPutsIt();
    void alternateLegsAreDashed();
    void labelsApartWithRealFonts();
    void selectedLegIsMarked();
    void redrawOfALongRoute();
    void redrawOverCoastlines();
    void backgroundIsRead();
    void damagedBackgroundIsRefused_data();
    void damagedBackgroundIsRefused();

private:
    QTemporaryDir m_dir;
};

namespace {

MapPoint point(const char* ident, double lat, double lon,
               MapPointKind kind = MapPointKind::Reporting)
{
    return {QString::fromLatin1(ident), lat, lon, kind, std::nullopt};
}

struct Drawn {
    QImage image;
    MapLayout layout;
};

Drawn draw(const RouteMap& map, QSize size = {900, 700}, std::optional<int> selected = {},
           const MapBackground* background = nullptr)
{
    Drawn d{QImage(size, QImage::Format_ARGB32_Premultiplied), {}};
    d.image.fill(Qt::white);
    QPainter painter(&d.image);
    const MapProjection projection = routeProjection(map);
    const MapViewport view =
        wholeRouteView(map, projection, QRectF(QPointF(0, 0), QSizeF(size)), 80);
    d.layout =
        paintRouteMap(painter, map, projection, view,
                      {.selectedLine = selected, .background = background, .fillWhite = true});
    return d;
}

// Whether a pixel near `p` (within one pixel) has the colour, give or take antialiasing.
bool near(const QImage& image, QPointF p, const QColor& colour)
{
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(qRound(p.x()) + dx, qRound(p.y()) + dy);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                90) {
                return true;
            }
        }
    }
    return false;
}

// Writes a shapefile of the type with the given parts of (longitude, latitude) vertices.
void writeShapefile(const QString& path, int type, const QList<QList<QPointF>>& shapes)
{
    SHPHandle shp = SHPCreate(QFile::encodeName(path).constData(), type);
    QVERIFY(shp);
    for (const QList<QPointF>& s : shapes) {
        std::vector<double> x;
        std::vector<double> y;
        for (const QPointF& p : s) {
            x.push_back(p.x());
            y.push_back(p.y());
        }
        SHPObject* o =
            SHPCreateSimpleObject(type, static_cast<int>(x.size()), x.data(), y.data(), nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
    }
    SHPClose(shp);
}

} // namespace

void TestRouteMapDrawing::legRunsWhereTheProjectionPutsIt()
{
    RouteMap map;
    map.points = {point("AAAA", 60.3, 24.9, MapPointKind::Aerodrome), point("BBB", 61.4, 23.6)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 322, 77, {}, 10}};
    const Drawn d = draw(map);
    // The ends where the projection and the view put them, worked out here on their own.
    const MapProjection projection = routeProjection(map);
    const MapViewport view =
        wholeRouteView(map, projection, QRectF(0, 0, d.image.width(), d.image.height()), 80);
    const QPointF a = view.toDevice(*projection.project(60.3, 24.9));
    const QPointF b = view.toDevice(*projection.project(61.4, 23.6));
    QCOMPARE(*d.layout.points[0], a);
    QVERIFY(b.x() < a.x() && b.y() < a.y()); // north-west, up and to the left
    int black = 0;
    for (int step = 2; step <= 18; ++step) {
        black += near(d.image, a + step * 0.05 * (b - a), Qt::black) ? 1 : 0;
    }
    // Every sample on the line is black, but where a label may sit over the leg.
    QVERIFY2(black >= 15, qPrintable(QString::number(black)));
    // Well off the line, beside its middle, nothing of the route is drawn.
    const QPointF middle = (a + b) / 2;
    const QPointF across(b.y() - a.y(), a.x() - b.x());
    QVERIFY(!near(d.image, middle + across / std::hypot(across.x(), across.y()) * 60, Qt::black));
}

void TestRouteMapDrawing::alternateLegsAreDashed()
{
    RouteMap map;
    map.points = {point("DEP", 60, 24, MapPointKind::Aerodrome),
                  point("DST", 60, 26, MapPointKind::Aerodrome),
                  point("ALT", 61, 26, MapPointKind::Aerodrome)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 90, 60, {}, 10},
                {1, 2, MapLegKind::Alternate, 0, 60, {}, std::nullopt}};
    const Drawn d = draw(map);
    auto gaps = [&](const MapLeg& leg, const QColor& colour, bool exact) {
        const QPointF a = *d.layout.points[leg.from];
        const QPointF b = *d.layout.points[leg.to];
        int changes = 0;
        bool last = true;
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // The middle stretch, clear of the symbols.
        for (int s = 20; s < length - 20; ++s) {
            const QPointF p = a + (b - a) * (s / length);
            const QColor c = d.image.pixelColor(p.toPoint());
            const bool inked = exact ? std::abs(c.red() - colour.red()) +
                                               std::abs(c.green() - colour.green()) +
                                               std::abs(c.blue() - colour.blue()) <
                                           120
                                     : near(d.image, p, colour);
            changes += inked != last ? 1 : 0;
            last = inked;
        }
        return changes;
    };
    // Sampled pixel by pixel down the vertical alternate leg: ink and paper take turns.
    QVERIFY2(gaps(map.legs[1], QColor(150, 0, 120), true) >= 10,
             qPrintable(QString::number(gaps(map.legs[1], QColor(150, 0, 120), true))));
    // The en-route leg is one unbroken line, but where its figures stand beside it.
    QVERIFY(gaps(map.legs[0], Qt::black, false) <= 2);
}

// With the machine's fonts, whatever they are, the placed labels keep apart.
void TestRouteMapDrawing::labelsApartWithRealFonts()
{
    RouteMap map;
    for (int i = 0; i < 24; ++i) {
        map.points.append(point(qPrintable(QStringLiteral("WP%1").arg(i)),
                                60 + 0.2 * std::sin(i * 0.9), 24 + i * 0.1,
                                i % 3 == 0 ? MapPointKind::Vor : MapPointKind::Reporting));
        if (i > 0) {
            map.legs.append({i - 1, i, MapLegKind::EnRoute, 90, 6, {}, i * 10});
        }
    }
    const Drawn d = draw(map);
    const QList<MapLabel>& labels = d.layout.labels;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        for (qsizetype j = i + 1; j < labels.size(); ++j) {
            QVERIFY2(!labels[i].box.overlaps(labels[j].box),
                     qPrintable(labels[i].text + QStringLiteral(" over ") + labels[j].text));
        }
    }
}

void TestRouteMapDrawing::selectedLegIsMarked()
{
    RouteMap map;
    map.points = {point("AAA", 60, 24), point("BBB", 60, 25), point("CCC", 60, 26)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 90, 30, {}, 10},
                {1, 2, MapLegKind::EnRoute, 90, 30, {}, 20}};
    const Drawn plain = draw(map);
    const Drawn marked = draw(map, {900, 700}, 20);
    // The mark widens the line of row 20 only: just beside it the colour changes.
    auto beside = [](const Drawn& d, int leg) {
        const QPointF a = *d.layout.points[leg];
        const QPointF b = *d.layout.points[leg + 1];
        return d.image.pixelColor((a + (b - a) * 0.2 + QPointF(0, 3)).toPoint());
    };
    QCOMPARE(beside(marked, 0), beside(plain, 0));
    QVERIFY(beside(marked, 1) != beside(plain, 1));
}

// The editor redraws the map after every recalculation: a 200-leg route must not slow it.
void TestRouteMapDrawing::redrawOfALongRoute()
{
    RouteMap map;
    for (int i = 0; i <= 200; ++i) {
        map.points.append(point(qPrintable(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))),
                                55 + 8 * std::sin(i * 0.05), 10 + i * 0.12,
                                static_cast<MapPointKind>(i % 5)));
        if (i > 0) {
            map.legs.append({i - 1, i, MapLegKind::EnRoute, 90, 20, {}, i * 10});
        }
    }
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    const MapProjection projection = routeProjection(map);
    const MapViewport view = wholeRouteView(map, projection, QRectF(0, 0, 1200, 800), 40);
    QElapsedTimer timer;
    // The first drawing loads the fonts; the redraws after a recalculation are the ones after it.
    QList<qint64> runs;
    for (int run = 0; run < 6; ++run) {
        timer.start();
        QPainter painter(&image);
        paintRouteMap(painter, map, projection, view);
        painter.end();
        runs.append(timer.elapsed());
    }
    const qint64 first = runs.takeFirst();
    std::sort(runs.begin(), runs.end());
    timer.start();
    layoutRouteMap(map, projection, view, mapMetrics(image));
    qInfo("200 legs: first drawing %lld ms, redraws %lld ms (median of 5, %lld ms at the "
          "slowest), %lld ms of it to place the labels",
          first, runs[2], runs.last(), timer.elapsed());
    // A generous bound, so that a shared machine does not fail it; the aim is 50 ms.
    QVERIFY2(runs[2] < 1000, qPrintable(QString::number(runs[2])));
}

// About as many points as the 1:10m coastlines, half of them around the whole world, which is
// skipped without being projected, and half crowded into the view, the worst a coast can be.
void TestRouteMapDrawing::redrawOverCoastlines()
{
    QList<QList<QPointF>> lines;
    for (int l = 0; l < 1000; ++l) {
        QList<QPointF> line;
        const bool near = l % 2 == 0;
        const double lat0 = near ? 59 + (l % 40) * 0.1 : -80 + (l % 40) * 4;
        const int column = l / 40;
        const double lon0 = near ? 20 + column * 0.25 : -180 + column * 14.4;
        for (int i = 0; i < 400; ++i) {
            line.append({lon0 + i * (near ? 0.02 : 0.03), lat0 + std::sin(i * 0.1)});
        }
        lines.append(line);
    }
    const QString path = m_dir.filePath(QStringLiteral("world.shp"));
    writeShapefile(path, SHPT_ARC, lines);
    QElapsedTimer timer;
    timer.start();
    const auto background = cachedMapBackground(path);
    const qint64 read = timer.elapsed();
    RouteMap map;
    map.points = {point("AAA", 60, 22), point("BBB", 62, 26)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 40, 150, {}, 10}};
    QList<qint64> runs;
    for (int run = 0; run < 4; ++run) {
        timer.start();
        draw(map, {900, 700}, {}, background.get());
        runs.append(timer.elapsed());
    }
    qInfo("400000 coastline points: read in %lld ms, drawn first in %lld ms, then in %lld ms", read,
          runs.first(), *std::min_element(runs.begin() + 1, runs.end()));
    QVERIFY(*std::min_element(runs.begin() + 1, runs.end()) < 2000);
}

void TestRouteMapDrawing::backgroundIsRead()
{
    const QString path = m_dir.filePath(QStringLiteral("coast.shp"));
    writeShapefile(path, SHPT_ARC, {{{24, 60}, {25, 60.2}, {26, 60.1}}, {{23, 59}, {23.5, 59.5}}});
    const MapBackground background = readMapBackground(path);
    QCOMPARE(background.lines.size(), 2);
    QCOMPARE(background.lines[0].points.size(), 3);
    QCOMPARE(background.lines[0].points[1].latitude, 60.2);
    QCOMPARE(background.lines[0].points[1].longitude, 25.0);
    // Drawn in grey behind the route, and read only once while the file stays the same.
    RouteMap map;
    map.points = {point("AAA", 60.5, 24), point("BBB", 60.5, 26)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 90, 60, {}, 10}};
    const Drawn d = draw(map, {900, 700}, {}, &background);
    const MapProjection projection = routeProjection(map);
    const MapViewport view = wholeRouteView(map, projection, QRectF(0, 0, 900, 700), 80);
    QVERIFY(near(d.image, view.toDevice(*projection.project(60.1, 24.5)), QColor(165, 165, 165)) ||
            near(d.image, view.toDevice(*projection.project(60.1, 24.5)), QColor(190, 190, 190)));
    QCOMPARE(cachedMapBackground(path).get(), cachedMapBackground(path).get());
}

void TestRouteMapDrawing::damagedBackgroundIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "missing"
                             << "the file is not there";
    QTest::newRow("not a shapefile") << "text"
                                     << "not a shapefile";
    QTest::newRow("index missing") << "no shx"
                                   << "not a shapefile";
    QTest::newRow("cut short") << "cut"
                               << "cannot be read";
    QTest::newRow("points") << "points"
                            << "holds no lines";
    QTest::newRow("projected metres") << "metres"
                                      << "not longitudes and latitudes";
}

void TestRouteMapDrawing::damagedBackgroundIsRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, cause);
    const QString path = m_dir.filePath(damage + QStringLiteral(".shp"));
    const QString index = m_dir.filePath(damage + QStringLiteral(".shx"));
    if (damage == u"text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(400, 'x'));
        f.close();
        QFile::copy(path, index);
    } else if (damage == u"points") {
        writeShapefile(path, SHPT_POINT, {{{24, 60}}});
    } else if (damage == u"metres") {
        writeShapefile(path, SHPT_ARC, {{{385000, 6672000}, {390000, 6680000}}});
    } else if (damage != u"missing") {
        writeShapefile(path, SHPT_ARC, {{{24, 60}, {25, 60.2}, {26, 60.1}}, {{23, 59}, {24, 59}}});
        if (damage == u"no shx") {
            QVERIFY(QFile::remove(index));
        } else {
            QFile f(path);
            QVERIFY(f.resize(f.size() - 40));
        }
    }
    const Error e = thrown([&] { readMapBackground(path); });
    QCOMPARE(e.number(), ErrorNumber::FileError);
    QVERIFY2(e.description().contains(cause) && e.description().contains(path),
             qPrintable(e.description()));
}

QTEST_MAIN(TestRouteMapDrawing)
#include "tst_routemapdrawing.moc"
