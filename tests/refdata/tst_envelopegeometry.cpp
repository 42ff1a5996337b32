// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/envelopegeometry.h"

#include <QTest>

using namespace corvane;

Q_DECLARE_METATYPE(EnvelopePoint)

namespace {

using Polygon = QList<EnvelopePoint>;

// A plain envelope: forward limit sloping from 2.0 at 600 to 2.2 at 1000, aft limit 2.5.
Polygon plain()
{
    return {{2.0, 600}, {2.5, 600}, {2.5, 1000}, {2.2, 1000}};
}

// The same with a notch cut into the top between cg 2.3 and 2.4 down to 800.
Polygon notched()
{
    return {{2.0, 600},  {2.5, 600},  {2.5, 1000}, {2.4, 1000},
            {2.35, 800}, {2.3, 1000}, {2.2, 1000}};
}

} // namespace

class TestEnvelopeGeometry : public QObject {
    Q_OBJECT

private slots:
    void pointInside_data();
    void pointInside();
    void segments_data();
    void segments();
    void segmentInside_data();
    void segmentInside();
};

void TestEnvelopeGeometry::pointInside_data()
{
    QTest::addColumn<Polygon>("polygon");
    QTest::addColumn<EnvelopePoint>("point");
    QTest::addColumn<bool>("inside");

    QTest::newRow("well inside") << plain() << EnvelopePoint{2.3, 800} << true;
    QTest::newRow("aft of the aft limit") << plain() << EnvelopePoint{2.51, 800} << false;
    QTest::newRow("on the aft limit") << plain() << EnvelopePoint{2.5, 800} << true;
    QTest::newRow("on the sloping forward limit") << plain() << EnvelopePoint{2.1, 800} << true;
    QTest::newRow("just forward of the sloping limit")
        << plain() << EnvelopePoint{2.0999, 800} << false;
    QTest::newRow("on a vertex") << plain() << EnvelopePoint{2.2, 1000} << true;
    QTest::newRow("on the bottom vertex") << plain() << EnvelopePoint{2.0, 600} << true;
    QTest::newRow("level with a vertex, outside") << plain() << EnvelopePoint{1.9, 1000} << false;
    QTest::newRow("level with a vertex, inside") << plain() << EnvelopePoint{2.3, 1000} << true;
    QTest::newRow("above the top") << plain() << EnvelopePoint{2.3, 1000.5} << false;
    QTest::newRow("in the notch") << notched() << EnvelopePoint{2.35, 900} << false;
    QTest::newRow("bottom of the notch") << notched() << EnvelopePoint{2.35, 800} << true;
    QTest::newRow("beside the notch") << notched() << EnvelopePoint{2.25, 900} << true;
    QTest::newRow("below the notch") << notched() << EnvelopePoint{2.35, 700} << true;
    QTest::newRow("vertex listed clockwise")
        << Polygon{{2.2, 1000}, {2.5, 1000}, {2.5, 600}, {2.0, 600}} << EnvelopePoint{2.3, 800}
        << true;
    QTest::newRow("two points contain nothing")
        << Polygon{{2.0, 600}, {2.5, 1000}} << EnvelopePoint{2.25, 800} << false;
    QTest::newRow("no envelope") << Polygon{} << EnvelopePoint{2.3, 800} << false;
}

void TestEnvelopeGeometry::pointInside()
{
    QFETCH(Polygon, polygon);
    QFETCH(EnvelopePoint, point);
    QFETCH(bool, inside);
    QCOMPARE(pointInEnvelope(polygon, point), inside);
}

void TestEnvelopeGeometry::segments_data()
{
    QTest::addColumn<EnvelopePoint>("a1");
    QTest::addColumn<EnvelopePoint>("a2");
    QTest::addColumn<EnvelopePoint>("b1");
    QTest::addColumn<EnvelopePoint>("b2");
    QTest::addColumn<bool>("meet");

    QTest::newRow("crossing") << EnvelopePoint{0, 0} << EnvelopePoint{2, 2} << EnvelopePoint{0, 2}
                              << EnvelopePoint{2, 0} << true;
    QTest::newRow("apart") << EnvelopePoint{0, 0} << EnvelopePoint{1, 1} << EnvelopePoint{0, 2}
                           << EnvelopePoint{2, 3} << false;
    QTest::newRow("would cross if longer") << EnvelopePoint{0, 0} << EnvelopePoint{0.9, 0.9}
                                           << EnvelopePoint{0, 2} << EnvelopePoint{2, 0} << false;
    QTest::newRow("end touching the other's middle")
        << EnvelopePoint{1, 1} << EnvelopePoint{1, 5} << EnvelopePoint{0, 1} << EnvelopePoint{2, 1}
        << true;
    QTest::newRow("sharing an end") << EnvelopePoint{0, 0} << EnvelopePoint{1, 1}
                                    << EnvelopePoint{1, 1} << EnvelopePoint{2, 0} << true;
    QTest::newRow("collinear overlap") << EnvelopePoint{0, 0} << EnvelopePoint{2, 2}
                                       << EnvelopePoint{1, 1} << EnvelopePoint{3, 3} << true;
    QTest::newRow("one inside the other, collinear")
        << EnvelopePoint{0, 0} << EnvelopePoint{4, 0} << EnvelopePoint{1, 0} << EnvelopePoint{2, 0}
        << true;
    QTest::newRow("collinear with a gap") << EnvelopePoint{0, 0} << EnvelopePoint{1, 1}
                                          << EnvelopePoint{2, 2} << EnvelopePoint{3, 3} << false;
    QTest::newRow("parallel") << EnvelopePoint{0, 0} << EnvelopePoint{2, 0} << EnvelopePoint{0, 1}
                              << EnvelopePoint{2, 1} << false;
    QTest::newRow("envelope units") << EnvelopePoint{2.0, 600} << EnvelopePoint{2.5, 1000}
                                    << EnvelopePoint{2.5, 600} << EnvelopePoint{2.0, 1000} << true;
}

void TestEnvelopeGeometry::segments()
{
    QFETCH(EnvelopePoint, a1);
    QFETCH(EnvelopePoint, a2);
    QFETCH(EnvelopePoint, b1);
    QFETCH(EnvelopePoint, b2);
    QFETCH(bool, meet);
    QCOMPARE(segmentsIntersect(a1, a2, b1, b2), meet);
    QCOMPARE(segmentsIntersect(b1, b2, a1, a2), meet);
    QCOMPARE(segmentsIntersect(a2, a1, b2, b1), meet);
}

void TestEnvelopeGeometry::segmentInside_data()
{
    QTest::addColumn<Polygon>("polygon");
    QTest::addColumn<EnvelopePoint>("a");
    QTest::addColumn<EnvelopePoint>("b");
    QTest::addColumn<bool>("inside");

    QTest::newRow("inside a plain envelope")
        << plain() << EnvelopePoint{2.3, 950} << EnvelopePoint{2.25, 700} << true;
    QTest::newRow("one end outside")
        << plain() << EnvelopePoint{2.3, 950} << EnvelopePoint{2.6, 700} << false;
    QTest::newRow("across the notch, both ends inside")
        << notched() << EnvelopePoint{2.25, 950} << EnvelopePoint{2.45, 950} << false;
    QTest::newRow("under the notch")
        << notched() << EnvelopePoint{2.25, 750} << EnvelopePoint{2.45, 750} << true;
    QTest::newRow("touching the notch's bottom")
        << notched() << EnvelopePoint{2.25, 800} << EnvelopePoint{2.45, 800} << true;
    QTest::newRow("along an edge")
        << plain() << EnvelopePoint{2.5, 700} << EnvelopePoint{2.5, 900} << true;
    QTest::newRow("along the top, across the notch's mouth")
        << notched() << EnvelopePoint{2.2, 1000} << EnvelopePoint{2.5, 1000} << false;
    QTest::newRow("a single point")
        << plain() << EnvelopePoint{2.3, 800} << EnvelopePoint{2.3, 800} << true;
    QTest::newRow("no envelope") << Polygon{} << EnvelopePoint{2.3, 800} << EnvelopePoint{2.3, 700}
                                 << false;
}

void TestEnvelopeGeometry::segmentInside()
{
    QFETCH(Polygon, polygon);
    QFETCH(EnvelopePoint, a);
    QFETCH(EnvelopePoint, b);
    QFETCH(bool, inside);
    QCOMPARE(segmentInEnvelope(polygon, a, b), inside);
    QCOMPARE(segmentInEnvelope(polygon, b, a), inside);
}

QTEST_GUILESS_MAIN(TestEnvelopeGeometry)
#include "tst_envelopegeometry.moc"
