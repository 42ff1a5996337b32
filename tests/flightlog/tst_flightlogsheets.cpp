#include "flightlog/printcommand.h"

#include "flightlogfixture.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Whole sheets against texts worked out by hand from the fixture's figures (see the fixture's
// note): trip 45, reserves 47, ramp 107, TOW 977.
class TestFlightLogSheets : public QObject {
    Q_OBJECT

private slots:
    void threeLegs();
};

void TestFlightLogSheets::threeLegs()
{
    FlightLogFixture f;
    const FlightLog log = f.build();
    QCOMPARE(log.navigationLog, FlightLogFixture::expected(QStringLiteral("navlog_threelegs.txt")));
    QCOMPARE(log.weightBalance, FlightLogFixture::expected(QStringLiteral("wb_base.txt")));
    QVERIFY(!log.insufficientCapacity);
}

QTEST_GUILESS_MAIN(TestFlightLogSheets)
#include "tst_flightlogsheets.moc"
