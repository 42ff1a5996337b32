// SPDX-License-Identifier: GPL-3.0-or-later
// The whole-route recalculation against the sample route of routefixture.h, whose figures are
// worked out by hand in the comments. With 5000 ft to climb at 500 ft/min the climb lasts 10
// minutes (1/6 h) and covers 10 NM at the climb speed of 60 kt; the descent from level 50 lasts 10
// minutes and covers 16.7 NM at 100 kt.
#include "base/preferences.h"
#include "db/navdatabase.h"
#include "route/newroute.h"
#include "route/recalculate.h"
#include "support/routefixture.h"
#include "support/testenv.h"

#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

using Change = std::function<void(NavDatabase&)>;
Q_DECLARE_METATYPE(Change)
using Legs = QList<QList<int>>;

namespace {

// What the window held before: recognisable texts, so that a kept value shows.
RouteWindowState previousState()
{
    RouteWindowState s;
    s.results = {QStringLiteral("old-stardist"),
                 QStringLiteral("old-startime"),
                 QStringLiteral("old-altdct"),
                 QStringLiteral("old-alt"),
                 QStringLiteral("old-alttime"),
                 QStringLiteral("old-altburn"),
                 QStringLiteral("old-totdist"),
                 QStringLiteral("old-tottime"),
                 QStringLiteral("old-totitime"),
                 17,
                 5};
    s.sidLength = QStringLiteral("old-length");
    return s;
}

Preferences preferences()
{
    Preferences p;
    p.defAC = QStringLiteral("TEST1");
    return p;
}

Change editor(const char* column, const QVariant& value)
{
    return [=](NavDatabase& db) { setEditorValue(db, QString::fromLatin1(column), value); };
}

Change leg(int line, const char* column, const QVariant& value)
{
    return [=](NavDatabase& db) { setLegValue(db, line, QString::fromLatin1(column), value); };
}

Change both(const Change& a, const Change& b)
{
    return [=](NavDatabase& db) {
        a(db);
        b(db);
    };
}

const QList<int> Stale = StaleLeg;

// The sample route as it comes out: leg 10 is the SID distance of 60 NM, 10 minutes of climb and
// 50 NM of cruise (35 minutes); leg 20 is flown at cruise (30). Legs 30 and 40 would take 4 and 5
// minutes at cruise, but lie in the descent: leg 40 wholly (10 NM at 100 kt, 6 minutes), leg 30
// for its last 6.7 NM (4 minutes of descent left: 1.3 NM at 120 kt + 4 minutes = 4.7, so 5).
// With 6 + 5 = 11 minutes the 10-minute descent is covered and leg 20 keeps its cruise time.
const Legs SampleLegs{{360, 360, 60, 120, 35},
                      {360, 360, 60, 120, 30},
                      {360, 360, 8, 120, 5},
                      {360, 360, 10, 120, 6}};

} // namespace

class TestRecalculate : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sampleRoute();
    void twoRowRoute();
    void firstLegs_data();
    void firstLegs();
    void headingWrap_data();
    void headingWrap();
    void starAndTotals_data();
    void starAndTotals();
    void alternates_data();
    void alternates();
    void descent_data();
    void descent();
    void newRouteIsNotPrintable();
    void incompletePreliminaries_data();
    void incompletePreliminaries();
    void legPassStops_data();
    void legPassStops();
    void windTooStrongInFirstLeg();
    void arrivalFailureStopsPrinting();
    void writesInsideTheCallersTransaction();
    void deliveredSampleRoute();

private:
    std::unique_ptr<TestEnvironment> m_env;
    NavDatabase& db() { return m_env->db(); }
    Recalculation recalculate() { return RecalculateRoute(db(), preferences(), previousState()); }
};

void TestRecalculate::init()
{
    m_env = std::make_unique<TestEnvironment>();
    createSampleRoute(db());
}

void TestRecalculate::sampleRoute()
{
    const Recalculation r = recalculate();
    QVERIFY(r.printable);
    QCOMPARE(computedLegs(db()), SampleLegs);
    // SID: length 0 plus the direct 60 NM from DEP to A.
    QCOMPARE(r.state.sidLength, QStringLiteral("60"));
    // STAR: the direct 20 NM from D to DEST at 120 kt, 10 minutes.
    QCOMPARE(r.state.results.txtSTARdist, QStringLiteral("20"));
    QCOMPARE(r.state.results.txtSTARtime, QStringLiteral("10"));
    // Alternate: 42 NM direct plus 10; 52 NM with a 3000 ft climb of 6 minutes covering 6 NM,
    // then 46 NM at 120 kt (23 minutes): 29 minutes. Fuel: climb and descent 0.1 h each at 30 and
    // 12, cruise 29/60 - 0.2 h at 24: 3 + 1.2 + 6.8 = 11.
    QCOMPARE(r.state.results.txtALTdct, QStringLiteral("42"));
    QCOMPARE(r.state.results.txtALT, QStringLiteral("52"));
    QCOMPARE(r.state.results.txtAltTime, QStringLiteral("29"));
    QCOMPARE(r.state.results.txtAltBurn, QStringLiteral("11"));
    // No second alternate: its distance is 0, its direct distance as it was.
    QCOMPARE(r.state.results.Alt2dist, qint16(0));
    QCOMPARE(r.state.results.Alt2dct, qint16(17));
    // 60 + 60 + 8 + 10 + 20 NM; 35 + 30 + 5 + 6 + 10 minutes.
    QCOMPARE(r.state.results.txtTotDist, QStringLiteral("158"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("1:26"));
    QCOMPARE(r.state.results.txtTotITime, QStringLiteral("1.43333333333333"));

    // A second run over its own results gives the same.
    const Recalculation again = RecalculateRoute(db(), preferences(), r.state);
    QCOMPARE(again.state.results, r.state.results);
    QCOMPARE(computedLegs(db()), SampleLegs);
}

void TestRecalculate::twoRowRoute()
{
    db().execute(QStringLiteral("DELETE FROM route_editor WHERE Line > 20"));
    const Recalculation r = recalculate();
    QVERIFY(r.printable);
    // Leg 10 is the SID distance; leg 20 the 60 NM from A to B, re-timed for the descent: 16.7 NM
    // at 100 kt (10 minutes) and 43.3 NM at 120 kt (21.7): 32. The 38 NM from B to the destination
    // have no row: they are the STAR, 19 minutes at 120 kt, and show only in the totals.
    QCOMPARE(computedLegs(db()), (Legs{{360, 360, 60, 120, 35}, {360, 360, 60, 120, 32}}));
    QCOMPARE(r.state.results.txtSTARdist, QStringLiteral("38"));
    QCOMPARE(r.state.results.txtSTARtime, QStringLiteral("19"));
    QCOMPARE(r.state.results.txtTotDist, QStringLiteral("158"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("1:26"));
}

void TestRecalculate::firstLegs_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("sidLength");
    QTest::addColumn<QList<int>>("leg10"); // dist, GS, ETE
    QTest::addColumn<QList<int>>("leg20");

    // 14 NM: 10 in the climb (10 minutes), 4 at 120 kt (2).
    QTest::newRow("SID length alone")
        << both(editor("SID_Add", false), editor("SID_Length", 14)) << QStringLiteral("14")
        << QList<int>{14, 120, 12} << QList<int>{60, 120, 30};
    // 74 NM: 10 minutes of climb, 64 NM at 120 kt (32).
    QTest::newRow("SID length plus the direct distance")
        << editor("SID_Length", 14) << QStringLiteral("74") << QList<int>{74, 120, 42}
        << QList<int>{60, 120, 30};
    // 6 NM wholly in the climb: 6 minutes at 60 kt. Leg 20 then has 4 minutes of climb left,
    // 4 NM, and 56 NM at 120 kt: 4 + 28.
    QTest::newRow("climb time carried to the next leg")
        << both(editor("SID_Add", false), editor("SID_Length", 6)) << QStringLiteral("6")
        << QList<int>{6, 120, 6} << QList<int>{60, 120, 32};
    // Low power: 100 kt. Leg 10: 10 minutes of climb, 50 NM at 100 kt (30); leg 20: 36.
    QTest::newRow("low power") << editor("cruise_setting", QStringLiteral("Low Power"))
                               << QStringLiteral("60") << QList<int>{60, 100, 40}
                               << QList<int>{60, 100, 36};
    QTest::newRow("power setting compared exactly")
        << editor("cruise_setting", QStringLiteral("high power")) << QStringLiteral("60")
        << QList<int>{60, 100, 40} << QList<int>{60, 100, 36};
    QTest::newRow("no aircraft: the default aircraft")
        << editor("ac", QString()) << QStringLiteral("60") << QList<int>{60, 120, 35}
        << QList<int>{60, 120, 30};
}

void TestRecalculate::firstLegs()
{
    QFETCH(Change, change);
    QFETCH(QString, sidLength);
    QFETCH(QList<int>, leg10);
    QFETCH(QList<int>, leg20);

    change(db());
    const Recalculation r = recalculate();
    QVERIFY(r.printable);
    QCOMPARE(r.state.sidLength, sidLength);
    const Legs legs = computedLegs(db());
    QCOMPARE(legs[0].mid(2), leg10);
    QCOMPARE(legs[1].mid(2), leg20);
}

void TestRecalculate::headingWrap_data()
{
    QTest::addColumn<QString>("checkpoint");
    QTest::addColumn<int>("wd");
    QTest::addColumn<int>("ws");
    QTest::addColumn<int>("mt");
    QTest::addColumn<int>("mh");

    QTest::newRow("360 stays 360") << QStringLiteral("A") << 0 << 0 << 360 << 360;
    // Wind from the east at 2 kt on 120 kt: arcsin(2/120) = 0.95, so steer 1 right: 361.
    QTest::newRow("361 becomes 1") << QStringLiteral("A") << 90 << 2 << 360 << 1;
    // Track 1 (1.05 minutes east over 60 north); wind from the west at 6 kt: arcsin(0.05) = 2.87,
    // steer 3 left: -2.
    QTest::newRow("-2 becomes 358") << QStringLiteral("E") << 270 << 6 << 1 << 358;
}

void TestRecalculate::headingWrap()
{
    QFETCH(QString, checkpoint);
    QFETCH(int, wd);
    QFETCH(int, ws);
    QFETCH(int, mt);
    QFETCH(int, mh);

    setLegValue(db(), 10, QStringLiteral("CheckPoint"), checkpoint);
    setLegValue(db(), 10, QStringLiteral("WD"), wd);
    setLegValue(db(), 10, QStringLiteral("WS"), ws);
    QVERIFY(recalculate().printable);
    const QList<int> first = computedLegs(db()).at(0);
    QCOMPARE(first.at(0), mt);
    QCOMPARE(first.at(1), mh);
}

void TestRecalculate::starAndTotals_data()
{
    QTest::addColumn<int>("starLength");
    QTest::addColumn<bool>("starAdd");
    QTest::addColumn<QString>("starDist");
    QTest::addColumn<QString>("starTime");
    QTest::addColumn<QString>("totDist");
    QTest::addColumn<QString>("totTime");
    QTest::addColumn<QString>("totITime");

    // The legs add up to 138 NM and 76 minutes; the STAR is flown at 120 kt.
    QTest::newRow("20 NM: 10 minutes") << 0 << true << "20"
                                       << "10"
                                       << "158"
                                       << "1:26"
                                       << "1.43333333333333";
    QTest::newRow("25 NM: 12.5 to 12") << 25 << false << "25"
                                       << "12"
                                       << "163"
                                       << "1:28"
                                       << "1.46666666666667";
    QTest::newRow("length plus direct: 5 + 20") << 5 << true << "25"
                                                << "12"
                                                << "163"
                                                << "1:28"
                                                << "1.46666666666667";
    QTest::newRow("125 minutes") << 98 << false << "98"
                                 << "49"
                                 << "236"
                                 << "2:05"
                                 << "2.08333333333333";
    QTest::newRow("past 24 hours") << 2848 << false << "2848"
                                   << "1424"
                                   << "2986"
                                   << "25:00"
                                   << "25";
}

void TestRecalculate::starAndTotals()
{
    QFETCH(int, starLength);
    QFETCH(bool, starAdd);
    QFETCH(QString, starDist);
    QFETCH(QString, starTime);
    QFETCH(QString, totDist);
    QFETCH(QString, totTime);
    QFETCH(QString, totITime);

    setEditorValue(db(), QStringLiteral("STAR_length"), starLength);
    setEditorValue(db(), QStringLiteral("STAR_add"), starAdd);
    const Recalculation r = recalculate();
    QVERIFY(r.printable);
    QCOMPARE(r.state.results.txtSTARdist, starDist);
    QCOMPARE(r.state.results.txtSTARtime, starTime);
    QCOMPARE(r.state.results.txtTotDist, totDist);
    QCOMPARE(r.state.results.txtTotTime, totTime);
    QCOMPARE(r.state.results.txtTotITime, totITime);
}

void TestRecalculate::alternates_data()
{
    QTest::addColumn<QString>("alt2Fir");
    QTest::addColumn<QString>("altTime");
    QTest::addColumn<QString>("altBurn");
    QTest::addColumn<int>("alt2dct");
    QTest::addColumn<int>("alt2dist");

    QTest::newRow("no second alternate") << "None"
                                         << "29"
                                         << "11" << 17 << 0;
    // ALT to ALT2: 30 NM direct plus 6. 36 NM: 6 minutes of climb covering 6 NM, then 30 NM at
    // 120 kt (15): 21 minutes. Fuel: 3 + 1.2 + (0.35 - 0.2) h x 24 = 7.8, so 8.
    QTest::newRow("second alternate") << "TEST"
                                      << "50"
                                      << "19" << 30 << 36;
}

void TestRecalculate::alternates()
{
    QFETCH(QString, alt2Fir);
    QFETCH(QString, altTime);
    QFETCH(QString, altBurn);
    QFETCH(int, alt2dct);
    QFETCH(int, alt2dist);

    setEditorValue(db(), QStringLiteral("ALT2_fir"), alt2Fir);
    setEditorValue(db(), QStringLiteral("ALT2_name"), QStringLiteral("ALT2"));
    setEditorValue(db(), QStringLiteral("ALT2_fl"), 30);
    setEditorValue(db(), QStringLiteral("ALT2_dist"), 6);
    const Recalculation r = recalculate();
    QVERIFY(r.printable);
    QCOMPARE(r.state.results.txtALTdct, QStringLiteral("42"));
    QCOMPARE(r.state.results.txtALT, QStringLiteral("52"));
    QCOMPARE(r.state.results.txtAltTime, altTime);
    QCOMPARE(r.state.results.txtAltBurn, altBurn);
    QCOMPARE(r.state.results.Alt2dct, qint16(alt2dct));
    QCOMPARE(r.state.results.Alt2dist, qint16(alt2dist));
}

void TestRecalculate::descent_data()
{
    QTest::addColumn<int>("elevation");
    QTest::addColumn<QList<int>>("etes");

    QTest::newRow("5000 ft at 500 ft/min: 6 + 5") << 0 << QList<int>{35, 30, 5, 6};
    // 3000 ft: 6 minutes and 10 NM of descent, exactly leg 40 (6 minutes); leg 30 keeps its
    // cruise time of 4.
    QTest::newRow("destination at 2000 ft: the last leg alone") << 2000 << QList<int>{35, 30, 4, 6};
}

void TestRecalculate::descent()
{
    QFETCH(int, elevation);
    QFETCH(QList<int>, etes);

    db().update(QStringLiteral("wpdata"), {{QStringLiteral("elevation"), elevation}},
                QStringLiteral("icao_name='DEST'"));
    QVERIFY(recalculate().printable);
    QList<int> got;
    for (const QList<int>& l : computedLegs(db())) {
        got << l.at(4);
    }
    QCOMPARE(got, etes);
}

void TestRecalculate::newRouteIsNotPrintable()
{
    resetEditorRoute(db(), preferences());
    const Recalculation r = recalculate();
    QVERIFY(!r.printable);
    QCOMPARE(computedLegs(db()), (Legs{{0, 0, 0, 0, 0}}));
    QCOMPARE(r.state.results.txtTotDist, QStringLiteral("old-totdist"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("old-tottime"));
    QCOMPARE(r.state.results.txtTotITime, QStringLiteral("old-totitime"));
}

void TestRecalculate::incompletePreliminaries_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("cause");

    QTest::newRow("no legs") << Change([](NavDatabase& db) {
        db.execute(QStringLiteral("DELETE FROM route_editor"));
    }) << "the route has no checkpoints";
    QTest::newRow("no editor row")
        << Change([](NavDatabase& db) { db.execute(QStringLiteral("DELETE FROM route_info")); })
        << "the edited route's preliminaries are not in the database";
    QTest::newRow("departure not found")
        << editor("departure_AD", QStringLiteral("NOPE"))
        << "the departure aerodrome NOPE is not in the waypoint database";
    QTest::newRow("departure in another FIR")
        << editor("departure_fir", QStringLiteral("OTHR"))
        << "the departure aerodrome DEP (FIR OTHR) is not in the waypoint database";
    QTest::newRow("destination not found")
        << editor("destination_AD", QStringLiteral("NOPE"))
        << "the destination aerodrome NOPE is not in the waypoint database";
    QTest::newRow("alternate not found")
        << editor("ALT_name", QStringLiteral("NOPE"))
        << "the first alternate NOPE (FIR TEST) is not in the waypoint database";
    QTest::newRow("aircraft not found") << editor("ac", QStringLiteral("NOPE"))
                                        << "the aircraft NOPE is not in the aircraft database";
    QTest::newRow("first checkpoint not found")
        << leg(10, "CheckPoint", QStringLiteral("NOPE"))
        << "the checkpoint NOPE of line 10 (FIR TEST) is not in the waypoint database";
    QTest::newRow("last checkpoint not found")
        << leg(40, "CheckPoint", QStringLiteral("NOPE"))
        << "the checkpoint NOPE of line 40 (FIR TEST) is not in the waypoint database";
    QTest::newRow("checkpoint compared exactly")
        << leg(10, "CheckPoint", QStringLiteral("a"))
        << "the checkpoint a of line 10 (FIR TEST) is not in the waypoint database";
    QTest::newRow("no cruise level")
        << editor("cruise_level", QVariant())
        << "a preliminary value cannot be used (Invalid use of Null: cruise_level has no value)";
    QTest::newRow("departure without transition altitude") << Change([](NavDatabase& db) {
        db.execute(QStringLiteral("UPDATE wpdata SET tran_alt=NULL WHERE icao_name='DEP'"));
    }) << "the departure aerodrome DEP (FIR TEST) has no transition altitude";
}

void TestRecalculate::incompletePreliminaries()
{
    QFETCH(Change, change);
    QFETCH(QString, cause);

    change(db());
    const Recalculation r = recalculate();
    QVERIFY(!r.printable);
    QCOMPARE(r.cause, cause);
    for (const QList<int>& l : computedLegs(db())) {
        QCOMPARE(l, Stale);
    }
    QCOMPARE(r.state.results.txtTotDist, QStringLiteral("old-totdist"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("old-tottime"));
    QCOMPARE(r.state.results.txtTotITime, QStringLiteral("old-totitime"));
    QCOMPARE(r.state.results.txtAltBurn, QStringLiteral("old-altburn"));
}

void TestRecalculate::legPassStops_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("cause");

    // Every later leg keeps stale figures and the totals shrink: neither may be printed.
    QTest::newRow("checkpoint missing in the middle")
        << leg(30, "CheckPoint", QStringLiteral("NOPE"))
        << "the checkpoint NOPE of line 30 (FIR TEST) is not in the waypoint database";
    // A head wind of 200 kt on 120 kt: no ground speed. The legs after it are stale.
    QTest::newRow("wind stronger than the airspeed in leg 30")
        << both(leg(30, "WD", 360), leg(30, "WS", 200))
        << "line 30, from B to C (WD 360, WS 200): the wind is stronger than the airspeed";
}

void TestRecalculate::legPassStops()
{
    QFETCH(Change, change);
    QFETCH(QString, cause);

    change(db());
    const Recalculation r = recalculate();
    QVERIFY(!r.printable);
    QCOMPARE(r.cause, cause);
    // Legs 30 and 40 keep their stale values but for the descent re-timing, which uses their
    // stale 7 NM: leg 40 at 100 kt, 4.2 minutes (4); leg 30, inside the 6 minutes left, 4; leg 20
    // with 2 minutes (3.3 NM) of descent left: 56.7 NM at 120 kt + 2 = 30.3, so 30.
    QCOMPARE(computedLegs(db()), (Legs{{360, 360, 60, 120, 35},
                                       {360, 360, 60, 120, 30},
                                       {111, 112, 7, 99, 4},
                                       {111, 112, 7, 99, 4}}));
    // The STAR is timed on leg 40's stale track, calm: 20 NM at 120 kt.
    QCOMPARE(r.state.results.txtSTARtime, QStringLiteral("10"));
    QCOMPARE(r.state.results.txtAltBurn, QStringLiteral("11"));
    // 60 + 60 + 7 + 7 + 20 NM; 35 + 30 + 4 + 4 + 10 minutes.
    QCOMPARE(r.state.results.txtTotDist, QStringLiteral("154"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("1:23"));
    QCOMPARE(r.state.results.txtTotITime, QStringLiteral("1.38333333333333"));
}

void TestRecalculate::windTooStrongInFirstLeg()
{
    setLegValue(db(), 10, QStringLiteral("WD"), 360);
    setLegValue(db(), 10, QStringLiteral("WS"), 200);
    const Recalculation r = recalculate();
    QVERIFY(!r.printable);
    QCOMPARE(r.cause, QStringLiteral("line 10, from the departure aerodrome to A (WD 360, WS "
                                     "200): the wind is stronger than the airspeed"));
    for (const QList<int>& l : computedLegs(db())) {
        QCOMPARE(l, Stale);
    }
    // Straight to the totals: the stale rows and the STAR distance, without a STAR time.
    QCOMPARE(r.state.results.txtTotDist, QStringLiteral("48"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("0:36"));
    QCOMPARE(r.state.results.txtALT, QStringLiteral("old-alt"));
}

void TestRecalculate::arrivalFailureStopsPrinting()
{
    // A second alternate that does not exist: the alternates' figures would be those of an
    // earlier route, so the route cannot be printed.
    setEditorValue(db(), QStringLiteral("ALT2_fir"), QStringLiteral("TEST"));
    setEditorValue(db(), QStringLiteral("ALT2_name"), QStringLiteral("NOPE"));
    const Recalculation r = recalculate();
    QVERIFY(!r.printable);
    QCOMPARE(r.cause, QStringLiteral("the arrival and alternates: the second alternate NOPE (FIR "
                                     "TEST) is not in the waypoint database"));
    // The legs keep their cruise times: the descent re-timing never ran.
    QCOMPARE(computedLegs(db()), (Legs{{360, 360, 60, 120, 35},
                                       {360, 360, 60, 120, 30},
                                       {360, 360, 8, 120, 4},
                                       {360, 360, 10, 120, 5}}));
    QCOMPARE(r.state.results.txtSTARtime, QStringLiteral("10"));
    QCOMPARE(r.state.results.txtAltBurn, QStringLiteral("old-altburn"));
    QCOMPARE(r.state.results.txtTotTime, QStringLiteral("1:24"));
}

void TestRecalculate::writesInsideTheCallersTransaction()
{
    {
        Transaction outer(db());
        QVERIFY(recalculate().printable);
        QCOMPARE(computedLegs(db()), SampleLegs);
    } // not committed: the caller's undo takes the recalculated rows with it
    for (const QList<int>& l : computedLegs(db())) {
        QCOMPARE(l, Stale);
    }
}

void TestRecalculate::deliveredSampleRoute()
{
    // The installation's saved route, opened as the route storage opens it: header and legs copied
    // into the edited route. It must be complete enough to print.
    TestEnvironment delivered(TestEnvironment::Content::Delivered);
    NavDatabase& d = delivered.db();
    const Row header = d.query(QStringLiteral("SELECT * FROM route_info WHERE "
                                              "route_name='EFHK_EFTP'"))
                           .first();
    QCOMPARE(header.text(QStringLiteral("departure_AD")), QStringLiteral("EFHK"));
    QCOMPARE(header.text(QStringLiteral("destination_AD")), QStringLiteral("EFTP"));
    QCOMPARE(header.text(QStringLiteral("ac")), QStringLiteral("XXABC"));
    QCOMPARE(header.text(QStringLiteral("ALT2_fir")), QStringLiteral("None"));
    QCOMPARE(d.columns(QStringLiteral("EFHK_EFTP")).size(), 11);
    QCOMPARE(d.query(QStringLiteral("SELECT count(*) FROM EFHK_EFTP")).first().value(0).toInt(), 2);
    // The edited route of a new installation stays a new route.
    QCOMPARE(computedLegs(d), (Legs{{0, 0, 0, 0, 0}}));
    QVERIFY(!RecalculateRoute(d, Preferences(), RouteWindowState{}).printable);

    Transaction tx(d);
    d.execute(QStringLiteral("DELETE FROM route_editor"));
    d.execute(QStringLiteral("INSERT INTO route_editor SELECT * FROM EFHK_EFTP"));
    Record editor;
    for (int i = 0; i < header.columnCount(); ++i) {
        editor.append({header.columnNames().at(i), header.value(i)});
    }
    editor[0].second = QStringLiteral("editor");
    d.execute(QStringLiteral("DELETE FROM route_info WHERE route_name='editor'"));
    d.insert(QStringLiteral("route_info"), editor);
    tx.commit();
    const Legs stored = computedLegs(d);
    const Recalculation r = RecalculateRoute(d, Preferences(), RouteWindowState{});
    QVERIFY(r.printable);
    QCOMPARE(computedLegs(d), stored); // saved as recalculated
    for (const QList<int>& l : stored) {
        QVERIFY(l.at(2) > 0 && l.at(3) > 0 && l.at(4) > 0);
    }
    QVERIFY(!r.state.results.txtAltBurn.isEmpty());
}

QTEST_GUILESS_MAIN(TestRecalculate)
#include "tst_recalculate.moc"
