// Reading forecast files and the wind of a leg: files made here from ecCodes' sample templates,
// figures worked out by hand.
#include "base/error.h"
#include "route/forecastfile.h"
#include "route/forecastwinds.h"
#include "support/gribfixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

// Checks the wind calculation from its smallest steps to the whole. Rounding, components, standard
// atmosphere and sample points are called directly; the other tests write a small GRIB file, open
// it as a ForecastFile and ask legWind() for one leg. Fields are functions of latitude and
// longitude, chosen so that the right answer can be worked out by hand. Table-driven tests take
// their rows from the method of the same name ending in _data, and the declarations here let
// GeoPoint and GribGrid be columns of those tables.
Q_DECLARE_METATYPE(corvane::GeoPoint)
Q_DECLARE_METATYPE(corvane::test::GribGrid)

using namespace corvane;
using namespace corvane::test;

namespace {

// The two forecast times are three hours apart, 06:00 and 09:00 UTC.
const QDateTime T0(QDate(2026, 12, 18), QTime(6, 0), QTimeZone::utc());
const QDateTime T1 = T0.addSecs(qint64{3} * 3600);

// u and v at 850 and 700 hPa at one time, each level's own constant.
std::vector<GribField> winds(double u850, double v850, double u700, double v700,
                             const QDateTime& time = T0)
{
    // Two levels are the least that let level 50, at about 843 hPa, lie between a level below it
    // and one above it.
    return {{QStringLiteral("u"), 850, time, constant(u850)},
            {QStringLiteral("v"), 850, time, constant(v850)},
            {QStringLiteral("u"), 700, time, constant(u700)},
            {QStringLiteral("v"), 700, time, constant(v700)}};
}

// Joins field lists so that one file can hold several times or parameters. The left list is taken
// by value, so the caller's own list stays as it was.
std::vector<GribField> operator+(std::vector<GribField> a, const std::vector<GribField>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Longitude in -180..180, whatever the grid's convention.
double signedLongitude(double lon)
{
    // Adding 540 keeps the fmod argument positive for the longitudes used here: 358 gives 898 mod
    // 360 = 178, less 180 = -2. 180 itself comes out as -180.
    lon = std::fmod(lon + 540.0, 360.0) - 180.0;
    return lon;
}

// Used as both ends of a leg, which leaves a single sample point, so a test sees the interpolation
// without any averaging along the leg.
const GeoPoint Centre{60, 25};

} // namespace

class TestForecastWinds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the fields to a new file and returns its path. It is not a slot, so Qt Test does not
    // run it as a test.
    QString file(const GribGrid& grid, const std::vector<GribField>& fields,
                 const GribVariant& variant = {})
    {
        // The number keeps rising through the whole run, so no file overwrites an earlier one,
        // even where a test writes two.
        static int count = 0;
        QString path = m_dir.filePath(QStringLiteral("f%1.grib2").arg(++count));
        writeGribFile(path, grid, fields, variant);
        return path;
    }

private slots:
    void rounding_data();
    void rounding();
    void components_data();
    void components();
    void isaAtmosphere();
    void samplePoints();
    void uniformWinds_data();
    void uniformWinds();
    void levelsInLogPressure();
    void timesHalfWay();
    void bilinear();
    void oppositeWindsAreCalm();
    void temperature();
    void scanningDirections_data();
    void scanningDirections();
    void acrossMeridians_data();
    void acrossMeridians();
    void refusals_data();
    void refusals();
};

// Halves go to the even number in both direction and speed. A direction that rounds to 0 is given
// as 360, because 0 with speed 0 stands for calm; a speed that rounds to 0 therefore drops the
// direction too, as 123 degrees at 0.5 kt shows.
void TestForecastWinds::rounding_data()
{
    QTest::addColumn<double>("direction");
    QTest::addColumn<double>("knots");
    QTest::addColumn<int>("wd");
    QTest::addColumn<int>("ws");
    QTest::newRow("halves to even, down") << 270.5 << 18.5 << 270 << 18;
    QTest::newRow("halves to even, up") << 271.5 << 19.5 << 272 << 20;
    QTest::newRow("north is 360") << 0.4 << 10.0 << 360 << 10;
    QTest::newRow("359.5 is 360") << 359.5 << 10.0 << 360 << 10;
    QTest::newRow("0.5 rounds to 0: 360") << 0.5 << 10.0 << 360 << 10;
    QTest::newRow("half a knot is calm") << 123.0 << 0.5 << 0 << 0;
    QTest::newRow("one and a half knots") << 123.0 << 1.5 << 123 << 2;
}

void TestForecastWinds::rounding()
{
    QFETCH(double, direction);
    QFETCH(double, knots);
    QFETCH(int, wd);
    QFETCH(int, ws);
    QCOMPARE(wholeWind(direction, knots), (WholeWind{wd, ws}));
}

// u is positive towards the east and v towards the north, while a wind is named by where it comes
// from. Hence u = 10 is 270 and v = 10 is 180.
void TestForecastWinds::components_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("wd");
    QTest::addColumn<int>("ws");
    // 10 m/s = 19.44 kt, from the west.
    QTest::newRow("u 10") << 10.0 << 0.0 << 270 << 19;
    // 20 m/s = 38.88 kt, from the north.
    QTest::newRow("v -20") << 0.0 << -20.0 << 360 << 39;
    QTest::newRow("v 10 from the south") << 0.0 << 10.0 << 180 << 19;
    QTest::newRow("u -10 from the east") << -10.0 << 0.0 << 90 << 19;
    // With both components zero there is no direction to work out, so the result has to be the
    // calm pair 0/0.
    QTest::newRow("calm") << 0.0 << 0.0 << 0 << 0;
}

void TestForecastWinds::components()
{
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(int, wd);
    QFETCH(int, ws);
    QCOMPARE(windOfComponents(u, v), (WholeWind{wd, ws}));
}

void TestForecastWinds::isaAtmosphere()
{
    QCOMPARE(isaPressure(0), 1013.25);
    QVERIFY(std::abs(isaPressure(50) - 843.0726) < 1e-3);
    QVERIFY(std::abs(isaPressure(100) - 696.8) < 0.1);
    QVERIFY(std::abs(isaTemperature(50) - 5.094) < 1e-3);
    QVERIFY(std::abs(isaTemperature(450) - -56.5) < 0.01);
}

void TestForecastWinds::samplePoints()
{
    // 60 NM along a meridian: six points at 1/12, 3/12 ... 11/12.
    const auto points = legSamplePoints({0, 0}, {1, 0});
    QCOMPARE(points.size(), size_t(6));
    // Each sample is the middle of one of six equal parts, so the first is 5 NM from the start,
    // 1/12 of a degree, and the ends themselves are not sampled.
    QCOMPARE(points.front().latitude, 1.0 / 12);
    QCOMPARE(points.back().latitude, 11.0 / 12);
    // Exactly 10 NM: one point, the middle. A point leg: one point.
    QCOMPARE(legSamplePoints({0, 0}, {1.0 / 6, 0}).size(), size_t(1));
    QCOMPARE(legSamplePoints({5, 5}, {5, 5}).size(), size_t(1));
    // Across 180 the short way: 2 degrees at the equator, 120 NM, twelve points near 180.
    const auto across = legSamplePoints({0, 179}, {0, -179});
    QCOMPARE(across.size(), size_t(12));
    // Longitudes run on past 180 instead of jumping to -180: the samples go from 179.083 to
    // 180.917. A wrapped value such as -179.083 would fail here, so whatever reads the grid has to
    // accept longitudes above 180.
    for (const GeoPoint& p : across) {
        QVERIFY2(p.longitude > 178.9 && p.longitude < 181.1,
                 qPrintable(QString::number(p.longitude)));
    }
}

void TestForecastWinds::uniformWinds_data()
{
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("wd");
    QTest::addColumn<int>("ws");
    QTest::newRow("u 10: 270/19") << 10.0 << 0.0 << 270 << 19;
    QTest::newRow("v -20: 360/39") << 0.0 << -20.0 << 360 << 39;
}

// The same wind at every point and level must come through interpolation and averaging unchanged,
// on a leg that runs diagonally over the grid.
void TestForecastWinds::uniformWinds()
{
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(int, wd);
    QFETCH(int, ws);
    const ForecastFile f(file({}, winds(u, v, u, v)));
    // Levels come back in ascending pressure although winds() writes 850 first, and the four
    // fields of one time count as one entry.
    QCOMPARE(f.levels(), (QList<double>{700, 850}));
    QCOMPARE(f.times(), QList<QDateTime>{T0});
    const LegWind w = legWind(f, {59.5, 24.5}, {60.5, 25.5}, 50, T0);
    QCOMPARE(w.wind, (WholeWind{wd, ws}));
    // The file holds no t field, so the temperature is absent rather than zero.
    QVERIFY(!w.temperature);
}

void TestForecastWinds::levelsInLogPressure()
{
    // Level 50 is 843.07 hPa: ln(850 / 843.07) / ln(850 / 700) = 0.04215 of the way to 700 hPa,
    // so u = 100 x 0.04215 = 4.215 m/s = 8.19 kt (linear in p it would be 4.62 m/s, 9 kt).
    const ForecastFile f(file({}, winds(0, 0, 100, 0)));
    const LegWind w = legWind(f, Centre, Centre, 50, T0);
    // With no wind at 850 and 100 m/s at 700, u in m/s is the interpolation weight in per cent, so
    // the tolerance bears directly on the weight.
    QVERIFY(std::abs(w.u - 4.2148) < 1e-3);
    QCOMPARE(w.wind, (WholeWind{270, 8}));
}

void TestForecastWinds::timesHalfWay()
{
    // u 10 at 06:00 and 30 at 09:00: at 07:30, 20 m/s = 38.88 kt.
    const ForecastFile f(file({}, winds(10, 0, 10, 0, T0) + winds(30, 0, 30, 0, T1)));
    QCOMPARE(f.times(), (QList<QDateTime>{T0, T1}));
    // 90 of the 180 minutes have passed, so both times weigh one half: 10 x 0.5 + 30 x 0.5 = 20.
    const LegWind w = legWind(f, Centre, Centre, 50, T0.addSecs(qint64{90} * 60));
    QCOMPARE(w.u, 20.0);
    QCOMPARE(w.wind, (WholeWind{270, 39}));
    QCOMPARE(w.time.before, T0);
    QCOMPARE(w.time.after, T1);
    // The last forecast time is itself within range and needs no later one: 30 m/s is 58.3 kt.
    QCOMPARE(legWind(f, Centre, Centre, 50, T1).wind, (WholeWind{270, 58}));
}

void TestForecastWinds::bilinear()
{
    // u is 40 at N60 E025 and 0 at every other grid point. At N59 45 E024 15 the grid cell is
    // N59-N60 E024-E025: a quarter of the way east and three quarters north, u = 40 x 0.25 x
    // 0.75 = 7.5 m/s = 14.58 kt.
    const auto peak = [](double lat, double lon) { return lat == 60 && lon == 25 ? 40.0 : 0.0; };
    // The peak must be at both levels, or the vertical interpolation would scale u as well. The
    // exact comparison in the lambda needs grid points that fall on whole degrees.
    const ForecastFile f(file({}, {{QStringLiteral("u"), 850, T0, peak},
                                   {QStringLiteral("v"), 850, T0, constant(0)},
                                   {QStringLiteral("u"), 700, T0, peak},
                                   {QStringLiteral("v"), 700, T0, constant(0)}}));
    const GeoPoint p{59.75, 24.25};
    const LegWind w = legWind(f, p, p, 50, T0);
    QCOMPARE(w.u, 7.5);
    QCOMPARE(w.wind, (WholeWind{270, 15}));
}

void TestForecastWinds::oppositeWindsAreCalm()
{
    // 18 NM along E025: two points, at N59 58.5 and N60 07.5, where u = 80 x (lat - 60.05) is
    // -6 and +6 m/s. The mean is calm, whatever the directions were.
    const auto slope = [](double lat, double) { return 80 * (lat - 60.05); };
    const ForecastFile f(file({}, {{QStringLiteral("u"), 850, T0, slope},
                                   {QStringLiteral("v"), 850, T0, constant(0)},
                                   {QStringLiteral("u"), 700, T0, slope},
                                   {QStringLiteral("v"), 700, T0, constant(0)}}));
    // Guards the premise of the test: a single sample would lie at N60.05, where u is 0, and the
    // leg would come out calm without any averaging.
    QCOMPARE(legSamplePoints({59.9, 25}, {60.2, 25}).size(), size_t(2));
    const LegWind w = legWind(f, {59.9, 25}, {60.2, 25}, 50, T0);
    // The samples blow from 90 and from 270 at 11.7 kt each. Averaging directions and speeds would
    // give 180/12; averaging components gives 0.
    QCOMPARE(w.wind, (WholeWind{0, 0}));
}

void TestForecastWinds::temperature()
{
    // 280 K at 850 hPa and 270 K at 700: at level 50, 280 - 10 x 0.04215 K = 6.43 C.
    const ForecastFile f(
        file({}, winds(10, 0, 10, 0) +
                     std::vector<GribField>{{QStringLiteral("t"), 850, T0, constant(280)},
                                            {QStringLiteral("t"), 700, T0, constant(270)}}));
    const LegWind w = legWind(f, Centre, Centre, 50, T0);
    QVERIFY(w.temperature);
    // The weight is the one used for the wind, 0.04215, and the result is turned from kelvin to
    // Celsius: 279.5785 - 273.15 = 6.4285. The QVERIFY above returns on failure, so the optional
    // holds a value when it is read here.
    QVERIFY(std::abs(*w.temperature - 6.428) < 1e-3);
}

void TestForecastWinds::scanningDirections_data()
{
    // The grid lists columns, rows, the first point's latitude and longitude, the last point's,
    // and whether rows run from east to west. The first four rows cover the same area from
    // different corners.
    QTest::addColumn<GribGrid>("grid");
    QTest::newRow("north to south, west to east") << GribGrid{3, 3, 61, 24, 59, 26, false};
    QTest::newRow("south to north, west to east") << GribGrid{3, 3, 59, 24, 61, 26, false};
    QTest::newRow("north to south, east to west") << GribGrid{3, 3, 61, 26, 59, 24, true};
    QTest::newRow("south to north, east to west") << GribGrid{3, 3, 59, 26, 61, 24, true};
    // In a 3 x 3 grid a mix-up of rows and columns can go unnoticed; 9 columns by 5 rows bring it
    // out. The steps are 0.25 and 0.5 degrees, so the point asked for falls exactly on a grid
    // point.
    QTest::newRow("finer, more columns than rows") << GribGrid{9, 5, 61, 24, 59, 26, false};
}

void TestForecastWinds::scanningDirections()
{
    QFETCH(GribGrid, grid);
    // A plane field: bilinear gives it exactly wherever the grid points are. At N59 30 E025 30,
    // u = 4 x 1.5 + 2 x 0.5 = 7 and v = -(1.5) x 2 = -3.
    const auto u = [](double lat, double lon) { return 4 * (lon - 24) + 2 * (lat - 59); };
    const auto v = [](double, double lon) { return -2 * (lon - 24); };
    const ForecastFile f(file(grid, {{QStringLiteral("u"), 850, T0, u},
                                     {QStringLiteral("v"), 850, T0, v},
                                     {QStringLiteral("u"), 700, T0, u},
                                     {QStringLiteral("v"), 700, T0, v}}));
    const GeoPoint p{59.5, 25.5};
    const LegWind w = legWind(f, p, p, 50, T0);
    // The tolerance leaves room for the limited precision with which GRIB packs its values.
    QVERIFY2(std::abs(w.u - 7) < 1e-4, qPrintable(QString::number(w.u)));
    QVERIFY2(std::abs(w.v + 3) < 1e-4, qPrintable(QString::number(w.v)));
}

void TestForecastWinds::acrossMeridians_data()
{
    QTest::addColumn<GribGrid>("grid");
    QTest::addColumn<GeoPoint>("from");
    QTest::addColumn<GeoPoint>("to");
    // u = 10 + the signed longitude east or west of the leg's middle meridian: the mean over a
    // leg symmetric about it is 10 m/s, 270/19, only when every point is found where it is.
    QTest::newRow("0 deg, grid 358..2")
        << GribGrid{5, 3, 51, 358, 49, 2, false} << GeoPoint{50, -1} << GeoPoint{50, 1};
    QTest::newRow("0 deg, grid -2..2")
        << GribGrid{5, 3, 51, -2, 49, 2, false} << GeoPoint{50, 1} << GeoPoint{50, -1};
    // Columns are 10 degrees apart and end at 350, so points just west of 0 lie between the last
    // column and the first. They are found only if the grid closes on itself.
    QTest::newRow("0 deg, whole world 0..350")
        << GribGrid{36, 3, 60, 0, 40, 350, false} << GeoPoint{50, -2} << GeoPoint{50, 2};
    QTest::newRow("180 deg, grid 178..-178")
        << GribGrid{5, 3, 11, 178, 9, -178, false} << GeoPoint{10, 179} << GeoPoint{10, -179};
    QTest::newRow("180 deg, east to west")
        << GribGrid{5, 3, 11, 182, 9, 178, true} << GeoPoint{10, -179} << GeoPoint{10, 179};
}

void TestForecastWinds::acrossMeridians()
{
    QFETCH(GribGrid, grid);
    QFETCH(GeoPoint, from);
    QFETCH(GeoPoint, to);
    // The legs lie within 2 degrees of either 0 or 180, so one end is enough to tell which
    // meridian the field is centred on.
    const double middle = std::abs(from.longitude) > 90 ? 180 : 0;
    const auto u = [middle](double, double lon) { return 10 + signedLongitude(lon - middle); };
    const ForecastFile f(file(grid, {{QStringLiteral("u"), 850, T0, u},
                                     {QStringLiteral("v"), 850, T0, constant(0)},
                                     {QStringLiteral("u"), 700, T0, u},
                                     {QStringLiteral("v"), 700, T0, constant(0)}}));
    const LegWind w = legWind(f, from, to, 50, T0);
    QVERIFY2(std::abs(w.u - 10) < 1e-4, qPrintable(QString::number(w.u)));
    QCOMPARE(w.wind, (WholeWind{270, 19}));
    // Each end alone: 1 or 2 degrees off the middle.
    const double end = legWind(f, to, to, 50, T0).u;
    QVERIFY2(std::abs(std::abs(end - 10) - std::abs(signedLongitude(to.longitude - middle))) < 1e-4,
             qPrintable(QString::number(end)));
}

// The first column picks a branch in refusals() and must match its text exactly. An unmatched name
// leaves the valid request as it is, nothing is thrown, and the row fails on an empty message.
void TestForecastWinds::refusals_data()
{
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
    QTest::newRow("no u/v") << "temperature only"
                            << "holds no wind components u and v";
    // Wind on height levels counts as no wind at all, so the message is the same as for a file
    // with temperature only.
    QTest::newRow("no isobaric levels") << "height levels"
                                        << "holds no wind components u and v";
    QTest::newRow("outside the grid") << "outside"
                                      << "is outside the grid";
    QTest::newRow("below the lowest level") << "below"
                                            << "is below the lowest level";
    QTest::newRow("above the highest level") << "above"
                                             << "is above the highest level";
    QTest::newRow("before the first time") << "before"
                                           << "is outside the forecast times";
    QTest::newRow("after the last time") << "after"
                                         << "is outside the forecast times";
}

void TestForecastWinds::refusals()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // Starts from a request that succeeds, two times, a point on the grid and a level between the
    // two in the file, and lets each branch spoil one thing. Opening the file and asking for the
    // wind share one try block, so a row need not say which of them refuses.
    const auto attempt = [&]() -> QString {
        QString path = file({}, winds(10, 0, 10, 0) + winds(10, 0, 10, 0, T1));
        GeoPoint at = Centre;
        double level = 50;
        QDateTime moment = T0;
        if (what == u"text") {
            path = m_dir.filePath(QStringLiteral("text.grib2"));
            // The file object ends with this branch, which closes it and writes out its text
            // before ForecastFile opens the path.
            QFile text(path);
            text.open(QIODevice::WriteOnly);
            text.write("not a forecast\n");
        } else if (what == u"damaged") {
            path = file({}, winds(10, 0, 10, 0));
            QFile cut(path);
            cut.resize(cut.size() - 10); // the fourth message loses its end
        } else if (what == u"edition1") {
            path = file({}, winds(10, 0, 10, 0), {QStringLiteral("regular_ll_pl_grib1")});
        } else if (what == u"gaussian") {
            path = file({}, winds(10, 0, 10, 0), {QStringLiteral("regular_gg_pl_grib2")});
        } else if (what == u"relative") {
            path = file({}, winds(10, 0, 10, 0), {QStringLiteral("regular_ll_pl_grib2"), true});
        } else if (what == u"temperature only") {
            path = file({}, {{QStringLiteral("t"), 850, T0, constant(280)}});
        } else if (what == u"height levels") {
            path = file({}, winds(10, 0, 10, 0),
                        {QStringLiteral("regular_ll_pl_grib2"), false,
                         QStringLiteral("heightAboveGround")});
        } else if (what == u"outside") {
            at = {58.9, 25};
        } else if (what == u"below") {
            level = 10; // 977 hPa
        } else if (what == u"above") {
            level = 100; // 697 hPa
        } else if (what == u"before") {
            // One minute outside the range is enough: there is no rounding to the nearest forecast
            // time and no extrapolation.
            moment = T0.addSecs(-60);
        } else if (what == u"after") {
            moment = T1.addSecs(60);
        }
        try {
            const ForecastFile f(path);
            legWind(f, at, at, level, moment);
        } catch (const Error& e) {
            return e.description();
        }
        // An empty string means that nothing was refused; it contains none of the expected texts,
        // so the check below fails.
        return {};
    };
    const QString message = attempt();
    QVERIFY2(message.contains(expected), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestForecastWinds)
#include "tst_forecastwinds.moc"
