// SPDX-License-Identifier: GPL-3.0-or-later
// Which lists of points make a numeric CG envelope, and the message that names the fault of the
// others.
#include "refdata/aircraftenvelope.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace corvane;

using Points = QList<EnvelopePoint>;
// Checks which point lists are accepted as a CG envelope and which message names the fault in the
// others, then how typed texts become such a list. An empty message means no fault. The points
// form a closed outline, so the last one joins back to the first, and messages count points from
// 1. The list type is registered here so that it can be a column of the test table.
Q_DECLARE_METATYPE(Points)

class tst_AircraftEnvelope : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests and fixes the default locale, so that numbers in the messages and
    // texts read without a locale do not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void problem_data();
    void problem();
    void fromTexts();
};

void tst_AircraftEnvelope::problem_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("none: no numeric envelope") << Points{} << QString();
    // A typical envelope with a notch in its aft limit, and a vertex in the middle of an edge.
    QTest::newRow("concave") << Points{{2.0, 600},  {2.0, 850}, {2.15, 1157},
                                       {2.4, 1157}, {2.3, 900}, {2.4, 600}}
                             << QString();
    // Edges 1-2 and 2-3 lie on one line but carry on in the same direction, so they do not
    // overlap.
    QTest::newRow("vertex on a straight edge")
        << Points{{0, 0}, {1, 0}, {2, 0}, {2, 2}} << QString();
    QTest::newRow("clockwise") << Points{{0, 0}, {0, 2}, {2, 2}, {2, 0}} << QString();

    QTest::newRow("one point") << Points{{2.0, 600}}
                               << "The numeric CG envelope needs at least three points; it has 1.";
    QTest::newRow("two points") << Points{{2.0, 600}, {2.4, 1100}}
                                << "The numeric CG envelope needs at least three points; it has 2.";
    QTest::newRow("not a number") << Points{{2.0, 600}, {2.4, nan}, {2.4, 600}}
                                  << "Point 2 of the numeric CG envelope is not a number.";
    // Edges 1-2 and 3-4 also meet at (2; 600), but the repeated point is what gets reported.
    QTest::newRow("repeated point")
        << Points{{2.0, 600}, {2.0, 900}, {2.4, 900}, {2.0, 600}, {2.4, 600}}
        << "Points 1 and 4 of the numeric CG envelope are the same point (2; 600).";
    QTest::newRow("bow tie")
        << Points{{0, 0}, {1, 1}, {1, 0}, {0, 1}}
        << "The edges of the numeric CG envelope from point 1 to 2 and from point 3 to 4 cross.";
    // Edge 3-4 goes below the first edge at x = 2.4 and edge 4-5 comes back at x = 1.6; the
    // message names the first pair.
    QTest::newRow("edge dips below the first")
        << Points{{0, 0}, {4, 0}, {4, 4}, {2, -1}, {0, 4}}
        << "The edges of the numeric CG envelope from point 1 to 2 and from point 3 to 4 cross.";
    // Point 4 lies on the first edge without passing it, and touching counts as crossing.
    QTest::newRow("vertex touches another edge")
        << Points{{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}
        << "The edges of the numeric CG envelope from point 1 to 2 and from point 3 to 4 cross.";
    QTest::newRow("edge runs back over the previous")
        << Points{{0, 0}, {4, 0}, {4, 2}, {4, 1}}
        << "The edges of the numeric CG envelope from point 2 to 3 and from point 3 to 4 overlap.";
    // The overlap is with the closing edge, from point 3 back to point 1.
    QTest::newRow("all in a line")
        << Points{{0, 0}, {1, 0}, {2, 0}}
        << "The edges of the numeric CG envelope from point 2 to 3 and from point 3 to 1 overlap.";
    QTest::newRow("last edge crosses the second")
        << Points{{0, 0}, {2, 0}, {2, 2}, {3, 1}, {1, 1}}
        << "The edges of the numeric CG envelope from point 2 to 3 and from point 4 to 5 cross.";
}

void tst_AircraftEnvelope::problem()
{
    QFETCH(Points, points);
    QFETCH(QString, expected);
    QCOMPARE(envelopeProblem(points), expected);
    // The fault does not depend on where the list starts.
    if (expected.isEmpty() && !points.isEmpty()) {
        // Moving the first point to the end turns the closing edge into an ordinary one. Only good
        // lists are turned, as the point numbers in a message would change.
        Points turned = points;
        turned.append(turned.takeFirst());
        QCOMPARE(envelopeProblem(turned), QString());
    }
}

void tst_AircraftEnvelope::fromTexts()
{
    // Shared by all the calls below, so each message is checked before the next call can replace
    // it.
    QString problem;
    const QLocale german(QLocale::German, QLocale::Germany);
    // Each pair is CG, then weight. The comma is the German decimal mark, and spaces around a
    // number are ignored.
    QCOMPARE(envelopeFromTexts({{"2,05", "700"}, {" 2,18 ", "1157"}}, problem, german),
             (std::optional<Points>(Points{{2.05, 700}, {2.18, 1157}})));
    QCOMPARE(problem, QString());
    // No points is a valid, empty list, distinct from the empty optional that signals a fault.
    QCOMPARE(envelopeFromTexts({}, problem), std::optional<Points>(Points{}));

    QVERIFY(!envelopeFromTexts({{"2.05", "700"}, {"2.18", ""}}, problem));
    QCOMPARE(problem, QStringLiteral("Point 2 of the numeric CG envelope has no weight."));
    // With both texts blank the CG is reported, not the weight.
    QVERIFY(!envelopeFromTexts({{"", ""}}, problem));
    QCOMPARE(problem, QStringLiteral("Point 1 of the numeric CG envelope has no CG."));
    // A point as decimal mark where the pilot's format has a comma is no number, not 205.
    QVERIFY(!envelopeFromTexts({{"2.05", "700"}}, problem, german));
    QCOMPARE(problem, QStringLiteral("Point 1 of the numeric CG envelope: '2.05' is not a number "
                                     "for its CG."));
    // A double could hold infinity, but it is refused as a weight.
    QVERIFY(!envelopeFromTexts({{"2", "inf"}}, problem));
    QCOMPARE(problem, QStringLiteral("Point 1 of the numeric CG envelope: 'inf' is not a number "
                                     "for its weight."));
}

// Needs no windows, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_AircraftEnvelope)
#include "tst_aircraftenvelope.moc"
