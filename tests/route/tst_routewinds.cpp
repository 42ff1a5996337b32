// The winds of the edited route from a forecast file: the moment of each leg, the alternates,
// the write with its recalculation, and every refusal leaving the database as it was.
#include "base/error.h"
#include "route/forecastfile.h"
#include "route/routewinds.h"
#include "support/databasedump.h"
#include "support/gribfixture.h"
#include "support/routefixture.h"
#include "support/testenv.h"

#include <QTest>
#include <QTimeZone>

using namespace corvane;
using namespace corvane::test;

namespace {

// 06:00 is both the first time in the file and the ETD that fill uses by default. Together with
// T1, 09:00, it bounds the moments the file can answer for.
const QDateTime T0(QDate(2026, 12, 18), QTime(6, 0), QTimeZone::utc());
const QDateTime T1 = T0.addSecs(qint64{3} * 3600);

// The sample route lies on the meridian E000 between N00 and N03 50.
const GribGrid RouteGrid{3, 7, 5, -1, -1, 1, false};

// u and v at each level, the same at both times unless u is given as a function of the time.
std::vector<GribField> field(const QString& name, const QList<long>& levels,
                             const std::function<double(const QDateTime&)>& value,
                             const QList<QDateTime>& times = {T0, T1})
{
    std::vector<GribField> out;
    for (const QDateTime& t : times) {
        for (long level : levels) {
            out.push_back({name, level, t, constant(value(t))});
        }
    }
    return out;
}

// The default levels enclose the sample route: level 50 is 843.1 hPa, between 850 and 700, and the
// alternate's level 30, about 908 hPa, lies between 1000 and 850. Tests of the level refusals pass
// other levels.
std::vector<GribField> windField(double u, double v, const QList<long>& levels = {1000, 850, 700})
{
    std::vector<GribField> a = field(QStringLiteral("u"), levels, [u](auto) { return u; });
    const std::vector<GribField> b = field(QStringLiteral("v"), levels, [v](auto) { return v; });
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QList<QVariantList> legWinds(NavDatabase& db)
{
    QList<QVariantList> out;
    for (const Row& r : db.query(QStringLiteral("SELECT WD, WS FROM route_editor ORDER BY Line"))) {
        out << QVariantList{r.value(0).toInt(), r.value(1).toInt()};
    }
    return out;
}

// The column list goes into the SQL text as it stands, so pass literal column names. The values
// come back in that order, and the 'editor' row must exist, since first() is taken without a
// check.
QVariantList editorValues(NavDatabase& db, const QString& columns)
{
    return db
        .query(QStringLiteral("SELECT %1 FROM route_info WHERE route_name='editor'").arg(columns))
        .first()
        .values();
}

} // namespace

class TestRouteWinds : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<TestEnvironment> m_env;

    // Usable from init to cleanup; outside them m_env is null.
    NavDatabase& db() { return m_env->db(); }

    // Each call writes to the same m_path, so a path returned earlier then leads to the newer
    // file. refusalsChangeNothing relies on this.
    QString gribFile(const std::vector<GribField>& fields, const GribGrid& grid = RouteGrid,
                     const GribVariant& variant = {})
    {
        writeGribFile(m_path, grid, fields, variant);
        return m_path;
    }

    // As the dialog and corvane-plan run it: read, work out, write.
    Recalculation fill(const QString& path, const QDateTime& etd = T0)
    {
        // The write comes last, so an Error from reading or planning leaves before applyRouteWinds
        // is reached. Errors are not caught here; the caller sees them.
        const ForecastFile file(path);
        const RouteWindPlan plan = planRouteWinds(db(), m_env->preferences, file, etd);
        return applyRouteWinds(db(), m_env->preferences, plan, RouteWindowState{});
    }

private slots:
    void init();
    void cleanup();
    void headwindOnEveryLegAndAlternate();
    void momentOfEachLeg();
    void secondAlternateAndTemperature();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
};

void TestRouteWinds::init()
{
    // QtTest calls init before each test function and each data row, so no test meets winds
    // written by another. The environment comes first, as the path and the database are taken from
    // it.
    m_env = std::make_unique<TestEnvironment>();
    m_path = m_env->path(QStringLiteral("forecast.grib2"));
    createSampleRoute(db());
}

void TestRouteWinds::cleanup()
{
    // Without this reset, the assignment in init would build the next environment while the old
    // one still existed.
    m_env.reset();
}

void TestRouteWinds::headwindOnEveryLegAndAlternate()
{
    // v = -20 m/s: 360/39 everywhere. Every leg tracks 360, so the cruise ground speed is
    // 120 - 39 = 81 kt.
    const Recalculation r = fill(gribFile(windField(0, -20)));
    QVERIFY(r.printable);
    // A negative v blows towards the south, so the wind comes from the north, written 360 and not
    // 0. 20 m/s x 1.944 = 38.9, rounded to 39 kt. The list repeats the pair for the four legs.
    QCOMPARE(legWinds(db()), (QList<QVariantList>(4, {360, 39})));
    for (const QList<int>& leg : computedLegs(db())) {
        QCOMPARE(leg.at(3), 81);
    }
    QCOMPARE(editorValues(db(), QStringLiteral("ALT_wd, ALT_ws")), (QVariantList{360, 39}));
    // No second alternate: its wind stays as it was.
    QCOMPARE(editorValues(db(), QStringLiteral("ALT2_wd, ALT2_ws")), (QVariantList{0, 0}));
    // The window's figures are those of a recalculation of what was written.
    const QList<QList<int>> written = computedLegs(db());
    // This recalculation starts from the database alone. Equal results show that the returned
    // state rests on what was saved, and the unchanged legs below show that recalculating again
    // moves nothing.
    QCOMPARE(RecalculateRoute(db(), m_env->preferences, {}).state.results, r.state.results);
    QCOMPARE(computedLegs(db()), written);
}

void TestRouteWinds::momentOfEachLeg()
{
    // u grows from 10 m/s at 06:00 to 40 at 09:00, 1 m/s each 6 minutes: the wind of a leg tells
    // the moment it was taken at. ETD 06:00, taxi-out 12 minutes.
    db().execute(QStringLiteral("UPDATE wpdata SET taxi_out=12 WHERE icao_name='DEP'"));
    // The file holds just the two end values; anything between must be interpolated in time. 30
    // m/s over 180 minutes gives u = 10 + minutes / 6, so 30 minutes after T0 means 15 m/s.
    const auto u = [](const QDateTime& t) { return t == T0 ? 10.0 : 40.0; };
    std::vector<GribField> fields = field(QStringLiteral("u"), {1000, 850, 700}, u);
    const std::vector<GribField> v =
        field(QStringLiteral("v"), {1000, 850, 700}, [](auto) { return 0.0; });
    fields.insert(fields.end(), v.begin(), v.end());
    const ForecastFile file(gribFile(fields));

    // Must follow the taxi-out update and precede the plan: it stores the leg times read below,
    // from which the expected moments are built.
    const Recalculation before = RecalculateRoute(db(), m_env->preferences, {});
    QList<double> ete;
    for (const QList<int>& leg : computedLegs(db())) {
        ete << leg.at(4);
    }
    const QList<QList<int>> computed = computedLegs(db());
    const RouteWindPlan plan = planRouteWinds(db(), m_env->preferences, file, T0);
    // Planning must leave the computed legs as they were; writing belongs to applyRouteWinds.
    QCOMPARE(computedLegs(db()), computed);
    // Four legs and the first alternate. The sample route has no second one, which would add a
    // sixth entry.
    QCOMPARE(plan.winds.size(), 5);
    // Minutes since off blocks. The ETD is the off-blocks time, so the first leg begins after the
    // 12 minutes of taxi-out.
    double elapsed = 12;
    for (int k = 0; k < 4; ++k) {
        // A leg's wind is taken halfway through its time. If the first leg took 10 minutes, its
        // middle would be 12 + 5 = 17, so 06:17 and u = 10 + 17 / 6 = 12.83 m/s.
        const double middle = elapsed + ete.at(k) / 2;
        const RouteWind& w = plan.winds.at(k);
        // Leg times are whole minutes, so a middle is a whole or a half minute, and the cast to
        // milliseconds cuts nothing off.
        QCOMPARE(w.moment, T0.addMSecs(qint64(middle * 60000)));
        QVERIFY(std::abs(w.figures.u - (10 + middle / 6)) < 1e-6);
        QCOMPARE(w.figures.wind, windOfComponents(10 + middle / 6, 0));
        QCOMPARE(w.level, 50);
        elapsed += ete.at(k);
    }
    // The alternate at the arrival: off blocks + the route's total time, STAR included.
    const double arrival = 12 + before.state.results.txtTotITime.toDouble() * 60;
    const RouteWind& alt = plan.winds.at(4);
    QCOMPARE(alt.kind, RouteWind::Kind::Alternate);
    QCOMPARE(alt.level, 30);
    // The total time is a text in hours, so its minutes may carry a binary fraction; rounding
    // avoids losing a millisecond, as a cast could.
    QCOMPARE(alt.moment, T0.addMSecs(std::llround(arrival * 60000)));
    QVERIFY(std::abs(alt.figures.u - (10 + arrival / 6)) < 1e-6);
}

void TestRouteWinds::secondAlternateAndTemperature()
{
    // Naming a second alternate is what adds the sixth entry, after the four legs and the first
    // alternate.
    db().execute(QStringLiteral("UPDATE route_info SET ALT2_fir='TEST', ALT2_name='ALT2', "
                                "ALT2_fl=40 WHERE route_name='editor'"));
    // 280 K: OAT 6.85 C, 7; ISA at level 50 is 5.09 C, so ISA + 1.76, 2.
    std::vector<GribField> fields = windField(10, 0);
    const std::vector<GribField> t =
        field(QStringLiteral("t"), {1000, 850, 700}, [](auto) { return 280.0; });
    fields.insert(fields.end(), t.begin(), t.end());
    const ForecastFile file(gribFile(fields));
    const RouteWindPlan plan = planRouteWinds(db(), m_env->preferences, file, T0);
    QCOMPARE(plan.winds.size(), 6);
    // Both figures are optional, so these comparisons also require that a value is present, which
    // the t fields supply.
    QCOMPARE(plan.winds.first().oat(), std::optional<int>(7));
    QCOMPARE(plan.winds.first().isaDeviation(), std::optional<int>(2));
    QCOMPARE(plan.winds.last().kind, RouteWind::Kind::SecondAlternate);
    QCOMPARE(plan.winds.last().leg, QStringLiteral("ALT2 ALT-ALT2"));
    applyRouteWinds(db(), m_env->preferences, plan, {});
    // A positive u blows towards the east, so the wind comes from 270; 10 m/s x 1.944 = 19.4,
    // rounded to 19 kt.
    QCOMPARE(editorValues(db(), QStringLiteral("ALT_wd, ALT_ws, ALT2_wd, ALT2_ws")),
             (QVariantList{270, 19, 270, 19}));
}

void TestRouteWinds::refusalsChangeNothing_data()
{
    // "what" selects the branch that spoils one thing, "expected" is a part of the message. A
    // value without a branch would run the good file and fail for want of a message. An empty
    // "expected" would match anything, so never leave it empty.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not GRIB") << "text"
                              << "is not a GRIB file";
    QTest::newRow("edition 1") << "edition1"
                               << "only edition 2 is read";
    QTest::newRow("another grid") << "gaussian"
                                  << "is on a regular_gg grid";
    QTest::newRow("relative to grid") << "relative"
                                      << "uvRelativeToGrid = 1";
    QTest::newRow("no u/v") << "no wind"
                            << "holds no wind components u and v";
    QTest::newRow("alternate outside the grid")
        << "outside"
        << "The first alternate ALT (3.333, 0.000) is outside the grid";
    // Pressure falls with height: 843.1 hPa is more than 700, the lowest level of this file, so
    // the leg lies beneath it. In the next row the highest level is 925, and 843.1 is less, so the
    // leg lies above it.
    QTest::newRow("level below the file's")
        << "below"
        << "10 DEP-A: Level 50 (843.1 hPa) is below the lowest level";
    QTest::newRow("level above the file's")
        << "above"
        << "10 DEP-A: Level 50 (843.1 hPa) is above the highest level";
    QTest::newRow("time before the file's") << "early"
                                            << "is outside the forecast times";
    QTest::newRow("incomplete route") << "incomplete"
                                      << "The route must be complete";
}

void TestRouteWinds::refusalsChangeNothing()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // Start from a file and an ETD that work, so that the one change made below is the cause of
    // the refusal.
    QString path = gribFile(windField(10, 0));
    QDateTime etd = T0;
    if (what == u"text") {
        QFile text(m_path);
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The text opens with the same four letters as a real GRIB message, so finding those
        // letters alone must not be enough to accept it.
        text.write("GRIB? no.\n");
    } else if (what == u"edition1") {
        gribFile(windField(10, 0), RouteGrid, {QStringLiteral("regular_ll_pl_grib1")});
    } else if (what == u"gaussian") {
        gribFile(windField(10, 0), RouteGrid, {QStringLiteral("regular_gg_pl_grib2")});
    } else if (what == u"relative") {
        gribFile(windField(10, 0), RouteGrid, {QStringLiteral("regular_ll_pl_grib2"), true});
    } else if (what == u"no wind") {
        gribFile(field(QStringLiteral("t"), {850}, [](auto) { return 280.0; }));
    } else if (what == u"outside") {
        // This grid ends at N03, short of the alternate at 3.333; RouteGrid reaches N05.
        gribFile(windField(10, 0), GribGrid{3, 5, 3, -1, -1, 1, false});
    } else if (what == u"below") {
        gribFile(windField(10, 0, {700, 500}));
    } else if (what == u"above") {
        gribFile(windField(10, 0, {1000, 925}));
    } else if (what == u"early") {
        etd = T0.addSecs(-3600);
    } else if (what == u"incomplete") {
        db().execute(QStringLiteral("UPDATE route_info SET ac='NONE' WHERE route_name='editor'"));
    }
    // Taken after the branches, since "incomplete" changes the database itself; the comparison
    // must cover just what fill does.
    const QStringList before = databaseDump(db());
    QString message;
    try {
        fill(path, etd);
    } catch (const Error& e) {
        message = e.description();
    }
    // Had nothing been thrown, the message would still be empty and this check would fail, so a
    // missing refusal cannot pass unnoticed.
    QVERIFY2(message.contains(expected), qPrintable(message));
    QCOMPARE(databaseDump(db()), before);
}

// No window is opened here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestRouteWinds)
#include "tst_routewinds.moc"
