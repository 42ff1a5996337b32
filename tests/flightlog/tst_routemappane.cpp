// SPDX-License-Identifier: GPL-3.0-or-later
// The route map beside the editor's grid, and its coastlines chosen in the preferences.
#include "flightlog/mapbackground.h"
#include "flightlog/ui/routemappane.h"
#include "route/ui/frmrouteeditor.h"

#include "support/routefixture.h"
#include "support/testenv.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

using namespace corvane;
using namespace corvane::test;

// Tests the route map pane inside a real route editor: what it draws after a recalculation, how it
// and the grid follow each other's selection, and how the mouse changes the view. Each test builds
// an Editor, which fills a database with the sample route, opens the window and paints the pane
// once. Positions are read back with drawnPoint(), so a test that changes the view repaints before
// it reads them again.
class TestRouteMapPane : public QObject {
    Q_OBJECT

private slots:
    void showsTheEditedRoute();
    void redrawsAfterEveryRecalculation();
    void marksTheCurrentRowsLeg();
    void clickingACheckpointSelectsItsRow();
    void wheelZoomsDragMovesDoubleClickShowsAll();
    void damagedBackgroundIsANote();
};

namespace {

// A shown editor with its map pane. The environment is declared before the window, so it is
// destroyed after it and the window never outlives the context it was given.
struct Editor {
    TestEnvironment env;
    std::unique_ptr<frmRouteEditor> window;
    RouteMapPane* pane = nullptr;

    Editor()
    {
        // The route has to be in the database before the editor is created, since the editor opens
        // on it.
        createSampleRoute(env.db());
        window = std::make_unique<frmRouteEditor>(env.context());
        pane = installRouteMap(*window, env.context());
        window->resize(1100, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Paints at once instead of waiting for the event loop, so that the tests can ask for
        // drawn positions straight away.
        pane->repaint();
    }

    QAbstractItemView* grid() const
    {
        return window->findChild<QAbstractItemView*>(QStringLiteral("dbGridREditor"));
    }
};

// Keeps the order of the map's points, so a comparison checks the sequence of the route as well as
// its names.
QStringList identsOf(const RouteMap& map)
{
    QStringList idents;
    for (const MapPoint& p : map.points) {
        idents << p.ident;
    }
    return idents;
}

} // namespace

void TestRouteMapPane::showsTheEditedRoute()
{
    Editor e;
    QCOMPARE(e.pane->objectName(), QStringLiteral("picRouteMap"));
    QVERIFY(e.pane->isVisible());
    QCOMPARE(identsOf(e.pane->routeMap()), (QStringList{"DEP", "A", "B", "C", "D", "DEST", "ALT"}));
    const RouteMap& map = e.pane->routeMap();
    // Seven points in a row are joined by six legs: leg 0 leaves DEP, leg 4 runs from D to DEST
    // and leg 5 on to ALT.
    QCOMPARE(map.legs.size(), 6);
    QCOMPARE(map.legs.first().kind, MapLegKind::Sid);
    QCOMPARE(map.legs[4].kind, MapLegKind::Star);
    QCOMPARE(map.legs.last().kind, MapLegKind::Alternate);
    // The legs carry the figures the recalculation stored, on the meridian: 360 and the minutes
    // of latitude; the STAR and alternate legs their own.
    QCOMPARE(map.legs[1].track, 360);
    QCOMPARE(map.legs[1].distance, 60);
    QCOMPARE(map.legs[4].distance, 20);
    QCOMPARE(map.legs[5].distance, 42);
    // The whole route on the pane, north up: DEP at the bottom, ALT at the top.
    const QPointF dep = *e.pane->drawnPoint(0);
    const QPointF alt = *e.pane->drawnPoint(6);
    QVERIFY(e.pane->rect().contains(dep.toPoint()) && e.pane->rect().contains(alt.toPoint()));
    // Device y grows downwards, so the northern point has the smaller value.
    QVERIFY(dep.y() > alt.y());
    // Both lie on one meridian, which must come out upright to within a pixel.
    QVERIFY(std::abs(dep.x() - alt.x()) < 1);
}

void TestRouteMapPane::redrawsAfterEveryRecalculation()
{
    Editor e;
    // Checkpoint E lies east of north from DEP: the first leg turns.
    setLegValue(e.env.db(), 10, QStringLiteral("CheckPoint"), QStringLiteral("E"));
    // The leg was changed directly in the database, so the editor has to recalculate before the
    // pane can show it.
    e.window->recalculate();
    QCOMPARE(e.pane->routeMap().points[1].ident, QStringLiteral("E"));
    QCOMPARE(e.pane->routeMap().legs[0].track, 1);
}

void TestRouteMapPane::marksTheCurrentRowsLeg()
{
    Editor e;
    QAbstractItemView* grid = e.grid();
    QVERIFY(grid);
    grid->setCurrentIndex(grid->model()->index(2, 3)); // Line 30
    QCOMPARE(e.pane->selectedLine(), std::optional<int>(30));
    grid->setCurrentIndex(grid->model()->index(4, 3)); // the empty new row
    QCOMPARE(e.pane->selectedLine(), std::nullopt);
}

void TestRouteMapPane::clickingACheckpointSelectsItsRow()
{
    Editor e;
    // Point 0 is the departure, so a checkpoint's row is one less than its point index: point 2 is
    // row 1.
    const QPointF b = *e.pane->drawnPoint(2); // B, Line 20
    QTest::mouseClick(e.pane, Qt::LeftButton, {}, b.toPoint());
    QCOMPARE(e.grid()->currentIndex().row(), 1);
    QCOMPARE(e.pane->selectedLine(), std::optional<int>(20));
    // A click on empty map changes nothing.
    QTest::mouseClick(e.pane, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(e.grid()->currentIndex().row(), 1);
}

void TestRouteMapPane::wheelZoomsDragMovesDoubleClickShowsAll()
{
    Editor e;
    const QPointF a = *e.pane->drawnPoint(1);
    const QPointF c = *e.pane->drawnPoint(3);
    const QPointF at = e.pane->rect().center();
    // An angle delta of 120 is one notch of an ordinary wheel, turned here over the middle of the
    // pane.
    QWheelEvent wheel(at, e.pane->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(e.pane, &wheel);
    e.pane->repaint();
    const QPointF a2 = *e.pane->drawnPoint(1);
    const QPointF c2 = *e.pane->drawnPoint(3);
    // Compares the distance between two points before and after, which does not depend on the spot
    // the zoom is centred on: 100 pixels apart become 125.
    QVERIFY2(std::abs((c2.y() - a2.y()) / (c.y() - a.y()) - 1.25) < 1e-6,
             qPrintable(QString::number((c2.y() - a2.y()) / (c.y() - a.y()))));

    QTest::mousePress(e.pane, Qt::LeftButton, {}, QPoint(100, 100));
    // The drag comes in two moves, 30 and 40 pixels first, then 20 and 20. Together they must
    // shift the map by 50 to the right and 60 down, with no step lost or counted twice.
    QTest::mouseMove(e.pane, QPoint(130, 140));
    QTest::mouseMove(e.pane, QPoint(150, 160));
    QTest::mouseRelease(e.pane, Qt::LeftButton, {}, QPoint(150, 160));
    e.pane->repaint();
    const QPointF a3 = *e.pane->drawnPoint(1);
    QVERIFY(std::abs(a3.x() - a2.x() - 50) < 1e-6 && std::abs(a3.y() - a2.y() - 60) < 1e-6);

    QTest::mouseDClick(e.pane, Qt::LeftButton, {}, QPoint(150, 160));
    e.pane->repaint();
    // One double click undoes both the zoom and the drag, bringing A back to where it was first
    // drawn.
    QCOMPARE(*e.pane->drawnPoint(1), a);
}

void TestRouteMapPane::damagedBackgroundIsANote()
{
    // An environment of its own gives the file a folder before the editor exists; it lives to the
    // end of the test, so the path stays valid.
    TestEnvironment probe;
    const QString path = probe.path(QStringLiteral("coast.shp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a shapefile at all");
    f.close();
    Editor e;
    // Set when the editor is already open: the recalculation that follows must take up the new
    // choice without a restart.
    e.env.settings.setValue(SettingKey::MapBackground, path);
    e.window->recalculate();
    e.pane->repaint();
    QVERIFY2(e.pane->note().contains(QStringLiteral("cannot be used")), qPrintable(e.pane->note()));
    QVERIFY(!e.pane->background());
    QCOMPARE(identsOf(e.pane->routeMap()).size(), 7); // the route is drawn all the same
}

QTEST_MAIN(TestRouteMapPane)
#include "tst_routemappane.moc"
