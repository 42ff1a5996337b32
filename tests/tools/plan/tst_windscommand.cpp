// corvane-plan winds run as a script would run it: the sample route filled from a forecast file,
// and what `legs` shows afterwards.
#include "base/error.h"
#include "route/recalculate.h"
#include "route/routelegs.h"
#include "route/routestorage.h"
#include "support/databasedump.h"
#include "support/gribfixture.h"
#include "support/planrun.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace corvane;
using namespace corvane::test;

namespace {

const QString SampleRoute = QStringLiteral("EFHK_EFTP");
const QDateTime T0(QDate(2026, 12, 18), QTime(6, 0), QTimeZone::utc());

// Southern Finland, where the sample route and its alternate lie.
const GribGrid Finland{7, 4, 62, 21, 59, 27, false};

// A north wind of 20 m/s, 360/39, at every level and time.
std::vector<GribField> northWind()
{
    std::vector<GribField> fields;
    for (int hours : {0, 6}) {
        for (long level : {1000, 850, 700}) {
            fields.push_back(
                {QStringLiteral("u"), level, T0.addSecs(qint64{hours} * 3600), constant(0)});
            fields.push_back(
                {QStringLiteral("v"), level, T0.addSecs(qint64{hours} * 3600), constant(-20)});
        }
    }
    return fields;
}

// GS and ETE of every leg, as `legs --json` shows them.
QList<QPair<int, int>> speedsAndTimes(const QByteArray& json)
{
    QList<QPair<int, int>> out;
    for (const QJsonValue leg : QJsonDocument::fromJson(json)[QStringLiteral("legs")].toArray()) {
        out.append({leg[QStringLiteral("GS")].toInt(), leg[QStringLiteral("ETE")].toInt()});
    }
    return out;
}

} // namespace

class TestWindsCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savedRouteFilledAsIfTyped();
    void editedRouteAndJson();
    void dryRunAndRefusalsChangeNothing();
    void usage_data();
    void usage();

private:
    PlanRun plan(const QStringList& arguments)
    {
        return runPlan(
            m_home.path(),
            QStringList{QStringLiteral("--dir"), m_env->dir(), QStringLiteral("--password-stdin")} +
                arguments,
            TestPassword.toUtf8() + '\n', {}, m_env->dir());
    }
    // The sample route with 360/39 typed into every leg and the alternate, recalculated: what the
    // forecast file must give.
    QList<QPair<int, int>> typedNorthWind();

    QTemporaryDir m_home;
    std::unique_ptr<TestEnvironment> m_env;
    QString m_file;
};

void TestWindsCommand::init()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    m_file = m_env->path(QStringLiteral("forecast.grib2"));
    writeGribFile(m_file, Finland, northWind());
    m_env->closeDatabase();
}

QList<QPair<int, int>> TestWindsCommand::typedNorthWind()
{
    TestEnvironment typed(TestEnvironment::Content::Delivered);
    NavDatabase& db = typed.db();
    OpenRoute(db, SampleRoute);
    for (const Row& leg : db.query(QStringLiteral("SELECT Line FROM route_editor"))) {
        RouteLegs::store(db, leg.value(0).toInt(), 4, 360, 0);
        RouteLegs::store(db, leg.value(0).toInt(), 5, 39, 0);
    }
    db.execute(QStringLiteral("UPDATE route_info SET ALT_wd=360, ALT_ws=39 "
                              "WHERE route_name='editor'"));
    RecalculateRoute(db, typed.preferences, {});
    QList<QPair<int, int>> out;
    for (const Row& r :
         db.query(QStringLiteral("SELECT GS, ETE FROM route_editor ORDER BY Line"))) {
        out.append({r.value(0).toInt(), r.value(1).toInt()});
    }
    return out;
}

void TestWindsCommand::savedRouteFilledAsIfTyped()
{
    const PlanRun before = plan(
        {QStringLiteral("legs"), QStringLiteral("--json"), QStringLiteral("--route"), SampleRoute});
    QCOMPARE(before.exitCode, 0);

    const PlanRun r = plan({QStringLiteral("winds"), m_file, QStringLiteral("--route"), SampleRoute,
                            QStringLiteral("--etd"), QStringLiteral("2026-12-18T07:00Z")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.out.contains("360/39"), r.out.constData());
    QVERIFY(r.out.endsWith("Written to the saved route EFHK_EFTP.\n"));

    const PlanRun after = plan(
        {QStringLiteral("legs"), QStringLiteral("--json"), QStringLiteral("--route"), SampleRoute});
    QCOMPARE(after.exitCode, 0);
    const QList<QPair<int, int>> expected = typedNorthWind();
    QCOMPARE(speedsAndTimes(after.out), expected);
    QVERIFY(speedsAndTimes(after.out) != speedsAndTimes(before.out));
    const QJsonObject results =
        QJsonDocument::fromJson(after.out)[QStringLiteral("results")].toObject();
    QVERIFY(results != QJsonDocument::fromJson(before.out)[QStringLiteral("results")].toObject());

    // The edited route (empty in a new installation) was not touched.
    m_env->reopen();
    QCOMPARE(m_env->db()
                 .query(QStringLiteral("SELECT COUNT(*) FROM route_editor WHERE WS=39"))
                 .first()
                 .value(0)
                 .toInt(),
             0);
    QCOMPARE(m_env->db()
                 .query(QStringLiteral("SELECT ALT_wd, ALT_ws FROM route_info WHERE route_name=?"),
                        {SampleRoute})
                 .first()
                 .values(),
             (QVariantList{360, 39}));
}

void TestWindsCommand::editedRouteAndJson()
{
    m_env->reopen();
    QVERIFY(OpenRoute(m_env->db(), SampleRoute));
    m_env->closeDatabase();
    const PlanRun r = plan({QStringLiteral("winds"), m_file, QStringLiteral("--etd"),
                            QStringLiteral("2026-12-18T07:00Z"), QStringLiteral("--json")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(root[QStringLiteral("written")].toBool(), true);
    QCOMPARE(root[QStringLiteral("etd")].toString(), QStringLiteral("2026-12-18T07:00:00Z"));
    const QJsonArray winds = root[QStringLiteral("winds")].toArray();
    QCOMPARE(winds.size(), 3); // two legs and the alternate
    const QJsonObject first = winds.first().toObject();
    QCOMPARE(first[QStringLiteral("leg")].toString(), QStringLiteral("10 EFHK-HYV"));
    QCOMPARE(first[QStringLiteral("line")].toInt(), 10);
    QCOMPARE(first[QStringLiteral("level")].toInt(), 50);
    QCOMPARE(first[QStringLiteral("pressure")].toDouble(), 843.1);
    QCOMPARE(first[QStringLiteral("WD")].toInt(), 360);
    QCOMPARE(first[QStringLiteral("WS")].toInt(), 39);
    QVERIFY(first[QStringLiteral("OAT")].isNull());
    QCOMPARE(winds.last()[QStringLiteral("kind")].toString(), QStringLiteral("alternate"));

    const PlanRun legs = plan({QStringLiteral("legs"), QStringLiteral("--json")});
    QCOMPARE(speedsAndTimes(legs.out), typedNorthWind());
}

void TestWindsCommand::dryRunAndRefusalsChangeNothing()
{
    m_env->reopen();
    QVERIFY(OpenRoute(m_env->db(), SampleRoute));
    const QStringList before = databaseDump(m_env->db());
    m_env->closeDatabase();

    const PlanRun dry = plan({QStringLiteral("winds"), m_file, QStringLiteral("--etd"),
                              QStringLiteral("2026-12-18T07:00Z"), QStringLiteral("--dry-run")});
    QCOMPARE(dry.exitCode, 0);
    QVERIFY(dry.out.endsWith("Dry run: nothing written.\n"));
    const PlanRun savedDry =
        plan({QStringLiteral("winds"), m_file, QStringLiteral("--route"), SampleRoute,
              QStringLiteral("--etd"), QStringLiteral("2026-12-18T07:00Z"),
              QStringLiteral("--dry-run")});
    QCOMPARE(savedDry.exitCode, 0);
    // After the file's last time (12:00).
    const PlanRun late = plan({QStringLiteral("winds"), m_file, QStringLiteral("--etd"),
                               QStringLiteral("2026-12-18T11:50Z")});
    QCOMPARE(late.exitCode, 3);
    QVERIFY2(late.err.contains("is outside the forecast times of the file"), late.err.constData());
    const PlanRun missing =
        plan({QStringLiteral("winds"), m_env->path(QStringLiteral("none.grib2")),
              QStringLiteral("--etd"), QStringLiteral("2026-12-18T07:00Z")});
    QCOMPARE(missing.exitCode, 3);
    QVERIFY2(missing.err.contains("cannot be opened"), missing.err.constData());
    const PlanRun noRoute =
        plan({QStringLiteral("winds"), m_file, QStringLiteral("--route"), QStringLiteral("NOPE"),
              QStringLiteral("--etd"), QStringLiteral("2026-12-18T07:00Z")});
    QCOMPARE(noRoute.exitCode, 3);

    m_env->reopen();
    QCOMPARE(databaseDump(m_env->db()), before);
}

void TestWindsCommand::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{"--etd", "2026-12-18T07:00Z"}
                             << "the forecast FILE is required";
    QTest::newRow("no etd") << QStringList{"f.grib2"} << "--etd YYYY-MM-DDTHH:MMZ is required";
    QTest::newRow("etd without Z") << QStringList{"f.grib2", "--etd", "2026-12-18T07:00"}
                                   << "--etd takes YYYY-MM-DDTHH:MMZ (UTC), not '2026-12-18T07:00'";
    QTest::newRow("impossible etd") << QStringList{"f.grib2", "--etd", "2026-02-30T07:00Z"}
                                    << "--etd takes YYYY-MM-DDTHH:MMZ (UTC)";
    QTest::newRow("unknown option")
        << QStringList{"f.grib2", "--etd", "2026-12-18T07:00Z", "--x"} << "unknown argument '--x'";
    QTest::newRow("two files") << QStringList{"a", "b", "--etd", "2026-12-18T07:00Z"}
                               << "unknown argument 'b'";
}

void TestWindsCommand::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const PlanRun r = plan(QStringList{QStringLiteral("winds")} + arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("corvane-plan winds: ") + message),
             r.err.constData());
}

QTEST_GUILESS_MAIN(TestWindsCommand)
#include "tst_windscommand.moc"
