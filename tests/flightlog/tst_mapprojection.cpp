// SPDX-License-Identifier: GPL-3.0-or-later
// The route map's projection and the placement of its labels, without painting.
#include "flightlog/maplayout.h"
#include "flightlog/mapprojection.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace corvane;

// The earlier tests put MapProjection itself against known geometry. The later ones take a small
// RouteMap through routeProjection, wholeRouteView and layoutRouteMap, each step using the results
// before it, and inspect the labels that come out.
class TestMapProjection : public QObject {
    Q_OBJECT

private slots:
    void handWorkedPoints_data();
    void handWorkedPoints();
    void centreOfTheRoute_data();
    void centreOfTheRoute();
    void anglesAreKept_data();
    void anglesAreKept();
    void backFromThePlane();
    void crowdedRouteLabelsDoNotOverlap();
    void labelsStayOffTheirLines();
    void graticuleLabels();
};

namespace {

// 1 degree of arc from the centre lies 2 R tan(0.5 degree) away on the plane.
constexpr double OneDegree = 60.04198489323327;

// QString::fromLatin1 copies the characters, so the pointer need only last for the call, as one
// from qPrintable does.
MapPoint point(const char* ident, double lat, double lon)
{
    return {QString::fromLatin1(ident), lat, lon, MapPointKind::Reporting, std::nullopt};
}

// Every character 8 units wide and 14 high, whatever fonts the machine has.
MapMetrics fixedMetrics()
{
    MapMetrics m;
    m.symbol = 5;
    m.gap = 2;
    // The sizes depend on the length of the text alone. A four-character identifier such as P10X
    // measures 8 x 4 + 4 = 36 by 14, and ten characters of small text measure 6 x 10 + 4 = 64 by
    // 11.
    m.identText = [](const QString& t) { return QSizeF(8.0 * t.size() + 4, 14); };
    m.smallText = [](const QString& t) { return QSizeF(6.0 * t.size() + 4, 11); };
    return m;
}

} // namespace

// The first two columns give the centre and the next two the point to project. In the expected
// result x grows to the east and y to the north, so y points up, unlike on a screen.
void TestMapProjection::handWorkedPoints_data()
{
    QTest::addColumn<double>("lat0");
    QTest::addColumn<double>("lon0");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("centre") << 60.0 << 25.0 << 60.0 << 25.0 << QPointF(0, 0);
    QTest::newRow("east on the equator") << 0.0 << 0.0 << 0.0 << 1.0 << QPointF(OneDegree, 0);
    QTest::newRow("north on the equator") << 0.0 << 0.0 << 1.0 << 0.0 << QPointF(0, OneDegree);
    // The same distance as on the equator is expected, because the scale depends only on the arc
    // from the centre and not on the latitude.
    QTest::newRow("up the central meridian")
        << 60.0 << 25.0 << 61.0 << 25.0 << QPointF(0, OneDegree);
    QTest::newRow("down the central meridian")
        << 60.0 << 25.0 << 59.0 << 25.0 << QPointF(0, -OneDegree);
    QTest::newRow("west of the 180th meridian")
        << 0.0 << 180.0 << 0.0 << 179.0 << QPointF(-OneDegree, 0);
    // The longitudes differ by 359 as numbers but by 1 degree on the ground, so the point must
    // land just east of the centre.
    QTest::newRow("east of the 180th meridian")
        << 0.0 << 180.0 << 0.0 << -179.0 << QPointF(OneDegree, 0);
    QTest::newRow("centre given as -180")
        << 0.0 << -180.0 << 0.0 << 179.0 << QPointF(-OneDegree, 0);
    // Over the North Pole the central meridian runs down the map from it.
    QTest::newRow("pole, own meridian") << 90.0 << 0.0 << 89.0 << 0.0 << QPointF(0, -OneDegree);
    QTest::newRow("pole, 90 East") << 90.0 << 0.0 << 89.0 << 90.0 << QPointF(OneDegree, 0);
    QTest::newRow("pole, far meridian") << 90.0 << 0.0 << 89.0 << 180.0 << QPointF(0, OneDegree);
    QTest::newRow("south pole") << -90.0 << 0.0 << -89.0 << 0.0 << QPointF(0, OneDegree);
}

void TestMapProjection::handWorkedPoints()
{
    QFETCH(double, lat0);
    QFETCH(double, lon0);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QPointF, expected);
    const auto p = MapProjection(lat0, lon0).project(lat, lon);
    // A point that cannot be placed comes back without a value, so this has to precede the
    // dereferencing below.
    QVERIFY(p);
    // The tolerance is absolute because many of the expected coordinates are 0, where a relative
    // comparison is useless.
    QVERIFY2(std::abs(p->x() - expected.x()) < 1e-6 && std::abs(p->y() - expected.y()) < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(p->x(), 0, 'f', 6).arg(p->y(), 0, 'f', 6)));
}

// The middle has to be found on the sphere. Plain averages would give longitude 0 for the row
// across 180, and latitude 89 at longitude 90 for the two points facing each other over the pole.
void TestMapProjection::centreOfTheRoute_data()
{
    QTest::addColumn<QList<GeoPosition>>("points");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    // Across the 180th meridian the middle is on it, not at Greenwich.
    QTest::newRow("across 180") << QList<GeoPosition>{{0, 179}, {0, -179}} << 0.0 << 180.0;
    QTest::newRow("along the equator") << QList<GeoPosition>{{0, 10}, {0, 20}} << 0.0 << 15.0;
    QTest::newRow("over the pole") << QList<GeoPosition>{{89, 0}, {89, 180}} << 90.0 << 0.0;
    QTest::newRow("one point") << QList<GeoPosition>{{60.5, 24.9}} << 60.5 << 24.9;
}

void TestMapProjection::centreOfTheRoute()
{
    QFETCH(QList<GeoPosition>, points);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const MapProjection p = MapProjection::centredOn(points);
    QVERIFY2(std::abs(p.centreLatitude() - lat) < 1e-9,
             qPrintable(QString::number(p.centreLatitude())));
    // The difference is wrapped before it is compared, so 180 and -180 count as the same meridian.
    QVERIFY2(std::abs(normalLongitude(p.centreLongitude() - lon)) < 1e-9,
             qPrintable(QString::number(p.centreLongitude())));
}

void TestMapProjection::anglesAreKept_data()
{
    QTest::addColumn<double>("lat0");
    QTest::addColumn<double>("lon0");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::newRow("Finland") << 61.0 << 24.0 << 63.5 << 28.0;
    QTest::newRow("across 180") << -40.0 << 180.0 << -35.0 << -172.0;
    QTest::newRow("near the pole") << 85.0 << -40.0 << 80.0 << 60.0;
}

// Conformal: a small square on the ground (a step north and the same distance east) stays a
// square on the map, however far from the centre and however turned.
void TestMapProjection::anglesAreKept()
{
    QFETCH(double, lat0);
    QFETCH(double, lon0);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const MapProjection p(lat0, lon0);
    // The step is in degrees and must stay small, since the scale changes from place to place and
    // a large square would come out visibly distorted.
    const double step = 1e-4;
    const QPointF o = *p.project(lat, lon);
    const QPointF n = *p.project(lat + step, lon) - o;
    // A degree of longitude shrinks with the cosine of the latitude, so the step is divided by it
    // to cover the same ground as the step north. At 60 degrees, where the cosine is 0.5, it
    // doubles to 2e-4.
    const QPointF e = *p.project(lat, lon + step / std::cos(lat * std::numbers::pi / 180)) - o;
    const double ln = std::hypot(n.x(), n.y());
    const double le = std::hypot(e.x(), e.y());
    QVERIFY2(std::abs(ln / le - 1) < 1e-4, qPrintable(QString::number(ln / le)));
    // The dot product over both lengths is the cosine of the angle between the steps, 0 for a
    // right angle. A mirrored map would pass this and the length test, so the sign of the cross
    // product is tested too: north (0, 1) and east (1, 0) give -1.
    QVERIFY(std::abs(n.x() * e.x() + n.y() * e.y()) / (ln * le) < 1e-4);
    // East lies clockwise of north, as on the ground.
    QVERIFY(n.x() * e.y() - n.y() * e.x() < 0);
}

void TestMapProjection::backFromThePlane()
{
    const MapProjection p(-20, 178);
    // The points lie on both sides of the 180th meridian, and the last is the centre itself, where
    // the distance on the plane is 0 and gives the way back no direction.
    for (const GeoPosition g :
         {GeoPosition{-25, -175}, GeoPosition{-10, 170}, GeoPosition{-20, 178}}) {
        const GeoPosition back = p.unproject(*p.project(g));
        QVERIFY(std::abs(back.latitude - g.latitude) < 1e-9);
        QVERIFY(std::abs(normalLongitude(back.longitude - g.longitude)) < 1e-9);
    }
    // This is the point exactly opposite the centre at -20, 178. A stereographic projection sends
    // it to infinity, so no value may be returned.
    QVERIFY(!p.project(20, -2)); // the far side of the earth
}

// Thirty checkpoints packed into a small map, each leg long enough for its figures only now and
// then: no label may lie over another.
void TestMapProjection::crowdedRouteLabelsDoNotOverlap()
{
    RouteMap map;
    for (int i = 0; i < 30; ++i) {
        const int row = i / 10;
        const double lat = 60 + (i % 2) * 0.15 + row * 0.05;
        map.points.append(point(qPrintable(QStringLiteral("P%1X").arg(i)), lat, 24 + i * 0.05));
        if (i > 0) {
            // A leg refers to its ends by their index in map.points, so both points must be in the
            // list before the leg is used.
            map.legs.append({i - 1, i, MapLegKind::EnRoute, 90, 9, {}, i * 10});
        }
    }
    const MapProjection projection = routeProjection(map);
    const MapViewport view = wholeRouteView(map, projection, QRectF(0, 0, 1000, 700), 40);
    const MapLayout layout = layoutRouteMap(map, projection, view, fixedMetrics());
    int identifiers = 0;
    for (qsizetype i = 0; i < layout.labels.size(); ++i) {
        identifiers += layout.labels[i].role == LabelRole::Waypoint ? 1 : 0;
        // Starting at i + 1 tests each pair once and never a label against itself.
        for (qsizetype j = i + 1; j < layout.labels.size(); ++j) {
            QVERIFY2(!layout.labels[i].box.overlaps(layout.labels[j].box),
                     qPrintable(layout.labels[i].text + QStringLiteral(" over ") +
                                layout.labels[j].text));
        }
    }
    // Without this count a layout that dropped identifiers to avoid overlaps would pass. Leg
    // figures may be left out for want of room, so they are not counted.
    QCOMPARE(identifiers, 30);
}

// An identifier sits beside its symbol and off every line where there is room; a leg's figures
// lie along it, turned with it and never upside down.
void TestMapProjection::labelsStayOffTheirLines()
{
    RouteMap map;
    map.points = {point("AAA", 60, 24), point("BBB", 60.5, 25), point("CCC", 60, 26)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 45, 37, {}, 10},
                {1, 2, MapLegKind::EnRoute, 135, 37, {}, 20}};
    const MapProjection projection = routeProjection(map);
    const MapViewport view = wholeRouteView(map, projection, QRectF(0, 0, 800, 600), 60);
    const MapLayout layout = layoutRouteMap(map, projection, view, fixedMetrics());
    int legs = 0;
    for (const MapLabel& l : layout.labels) {
        for (const MapLeg& leg : map.legs) {
            // Every label is held against both legs, not just its own, and the graticule labels
            // are included. The positions in layout.points are found by the same indices as those
            // in map.points.
            QVERIFY2(!l.box.crosses(QLineF(*layout.points[leg.from], *layout.points[leg.to])),
                     qPrintable(l.text));
        }
        if (l.role == LabelRole::Leg) {
            ++legs;
            // Leaving out -90 but allowing 90 gives each slope a single readable angle, so a
            // vertical leg has one way to be turned.
            QVERIFY(l.box.angle > -90 && l.box.angle <= 90);
            QCOMPARE(l.text, legLabel(map.legs[l.index]));
        }
    }
    QCOMPARE(legs, 2);
    QCOMPARE(legLabel(map.legs[0]), QStringLiteral("045° 37 NM"));
    // The course is padded to three digits, and a SID leg puts its kind and name in front of the
    // figures, which an en-route leg does not.
    QCOMPARE(legLabel({0, 1, MapLegKind::Sid, 7, 5, QStringLiteral("HYV1A"), 10}),
             QStringLiteral("SID HYV1A 007° 5 NM"));
}

void TestMapProjection::graticuleLabels()
{
    // Latitudes have two digits for the degrees and longitudes three, and minutes appear only when
    // they are not zero. For -179.75 the fraction gives 0.75 x 60 = 45 minutes.
    QCOMPARE(latitudeLabel(60.5), QStringLiteral("N60°30'"));
    QCOMPARE(latitudeLabel(-5), QStringLiteral("S05°"));
    QCOMPARE(longitudeLabel(-179.75), QStringLiteral("W179°45'"));
    QCOMPARE(longitudeLabel(180), QStringLiteral("E180°"));
    QCOMPARE(longitudeLabel(0), QStringLiteral("E000°"));

    // A view across the 180th meridian labels the meridians on both sides of it.
    RouteMap map;
    // The ends are 3 degrees apart across the 180th meridian, so the meridians 179 East, 180 and
    // 179 West all fall between them.
    map.points = {point("WWW", -17, 178.5), point("EEE", -17.5, -178.5)};
    map.legs = {{0, 1, MapLegKind::EnRoute, 100, 175, {}, 10}};
    const MapProjection projection = routeProjection(map);
    const MapViewport view = wholeRouteView(map, projection, QRectF(0, 0, 800, 600), 60);
    const MapLayout layout = layoutRouteMap(map, projection, view, fixedMetrics());
    QStringList meridians;
    for (const MapLabel& l : layout.labels) {
        // Parallels and meridians share the Graticule role. This view lies in the southern
        // hemisphere, so the labels of its parallels start with S and the filter leaves the
        // meridians.
        if (l.role == LabelRole::Graticule && !l.text.startsWith(u'S')) {
            meridians << l.text;
        }
    }
    QVERIFY2(meridians.contains(QStringLiteral("E180°")) &&
                 meridians.contains(QStringLiteral("E179°")) &&
                 meridians.contains(QStringLiteral("W179°")),
             qPrintable(meridians.join(u' ')));
}

// No GUI application is created. This works because the layout gets its text sizes from
// fixedMetrics and needs no fonts.
QTEST_GUILESS_MAIN(TestMapProjection)
#include "tst_mapprojection.moc"
