// SPDX-License-Identifier: GPL-3.0-or-later
// corvane-plan wb run as a script would run it, on working folders prepared from the delivered
// sample database: the saved route EFHK_EFTP with XXABC (zero fuel 880 kg at 2.26261, take-off
// 81 L, 938.32 kg at 2.27177, landing 55 L, 919.60 kg at 2.26896; MTOW 1157).
#include "refdata/aircraftenvelope.h"

#include "support/planrun.h"
#include "support/testenv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::test;

using Envelope = QList<EnvelopePoint>;

class TestWbCommand : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sampleRouteJson();
    void deliveredSampleWithinItsEnvelope();
    void checks_data();
    void checks();
    void text();
    void failures();
    void logPrintsTheWarning();

private:
    PlanRun plan(const QString& command, const QStringList& arguments);
    QByteArray dump();
    void prepare(const Envelope& envelope, int pax1 = 75);

    QTemporaryDir m_home; // the tool's own settings, never the user's
    std::unique_ptr<TestEnvironment> m_env;
};

namespace {

const QStringList SampleRoute{"--route", "EFHK_EFTP"};
const Envelope Roomy{{2.0, 600}, {2.5, 600}, {2.5, 1200}, {2.0, 1200}};

bool near(const QJsonValue& v, double expected, double tolerance)
{
    return v.isDouble() && std::abs(v.toDouble() - expected) <= tolerance;
}

} // namespace

PlanRun TestWbCommand::plan(const QString& command, const QStringList& arguments)
{
    return runPlan(m_home.path(),
                   QStringList{QStringLiteral("--dir"), m_env->dir(),
                               QStringLiteral("--password-stdin"), command} +
                       arguments,
                   TestPassword.toUtf8() + '\n', {{QStringLiteral("LC_ALL"), "de_DE.UTF-8"}},
                   m_env->dir());
}

QByteArray TestWbCommand::dump()
{
    m_env->reopen();
    QByteArray text;
    for (const char* table : {"route_info", "route_editor", "EFHK_EFTP"}) {
        for (const Row& r :
             m_env->db().query(QStringLiteral("SELECT * FROM \"%1\"").arg(QLatin1String(table)))) {
            for (const QVariant& v : r.values()) {
                text += v.toString().toUtf8() + '|';
            }
            text += '\n';
        }
    }
    m_env->closeDatabase();
    return text;
}

void TestWbCommand::init()
{
    QVERIFY(m_home.isValid());
    m_env = std::make_unique<TestEnvironment>(TestEnvironment::Content::Delivered);
    m_env->closeDatabase();
}

// The sample aircraft with the given envelope (none when empty) and load on PAX 1.
void TestWbCommand::prepare(const Envelope& envelope, int pax1)
{
    m_env->reopen();
    NavDatabase& db = m_env->db();
    writeEnvelope(db, QStringLiteral("XXABC"), envelope);
    db.update(QStringLiteral("route_info"), {{QStringLiteral("row2"), pax1}},
              QStringLiteral("route_name = 'EFHK_EFTP'"));
    m_env->closeDatabase();
}

void TestWbCommand::sampleRouteJson()
{
    prepare({});
    const QByteArray before = dump();
    const PlanRun r = plan(QStringLiteral("wb"), SampleRoute + QStringList{"--json"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(dump(), before); // the saved route is checked, never changed
    // The keys in their documented order.
    QVERIFY2(r.out.startsWith(R"({"points": {"zero_fuel": {"fuel": 0, "weight": 880, "moment": )"),
             r.out.constData());
    QVERIFY(r.out.contains(R"(, "take_off": {"fuel": 81, "weight": 938.3)"));
    QVERIFY(r.out.endsWith("\"burn_off_inside\": null, \"warnings\": [\"NO_ENVELOPE\"]}\n"));

    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    const QJsonObject points = root.value("points").toObject();
    const QJsonObject zero = points.value("zero_fuel").toObject();
    const QJsonObject takeOff = points.value("take_off").toObject();
    const QJsonObject landing = points.value("landing").toObject();
    QVERIFY(near(zero.value("moment"), 1991.10, 0.005));
    QVERIFY(near(zero.value("cg"), 2.26261, 0.000005));
    QVERIFY(near(takeOff.value("moment"), 2131.65, 0.005));
    QVERIFY(near(takeOff.value("cg"), 2.27177, 0.000005));
    QVERIFY(near(landing.value("fuel"), 55, 0));
    QVERIFY(near(landing.value("weight"), 919.60, 1e-9));
    QVERIFY(near(landing.value("cg"), 2.26896, 0.000005));
    for (const QJsonObject& p : {zero, takeOff, landing}) {
        QVERIFY(p.value("inside").isNull());
    }
}

// As delivered, the sample aircraft's envelope holds the sample route's loading.
void TestWbCommand::deliveredSampleWithinItsEnvelope()
{
    const PlanRun r = plan(QStringLiteral("wb"), SampleRoute + QStringList{"--json"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.out.endsWith("\"burn_off_inside\": true, \"warnings\": []}\n"), r.out.constData());
    QCOMPARE(r.out.count("\"inside\": true"), 3);
}

void TestWbCommand::checks_data()
{
    QTest::addColumn<Envelope>("envelope");
    QTest::addColumn<int>("pax1");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("tail");

    QTest::newRow("inside a roomy envelope")
        << Roomy << 75 << 0 << QByteArray(R"("burn_off_inside": true, "warnings": []})");
    QTest::newRow("300 on PAX 1 over MTOW, no envelope")
        << Envelope{} << 300 << 5
        << QByteArray(R"("burn_off_inside": null, "warnings": ["MTOW", "NO_ENVELOPE"]})");
    // Landing (2.26896 at 919.60) aft of a limit at 2.268 below 925.
    QTest::newRow("landing outside")
        << Envelope{{2.0, 600}, {2.268, 600}, {2.268, 925}, {2.3, 925}, {2.3, 1200}, {2.0, 1200}}
        << 75 << 5
        << QByteArray(R"("burn_off_inside": false, "warnings": ["ENVELOPE_LANDING", )"
                      R"("ENVELOPE_BURN_OFF"]})");
}

void TestWbCommand::checks()
{
    QFETCH(Envelope, envelope);
    QFETCH(int, pax1);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, tail);
    prepare(envelope, pax1);
    const PlanRun r = plan(QStringLiteral("wb"), SampleRoute + QStringList{"--json"});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.endsWith(tail + '\n'), r.out.constData());
    QVERIFY(!QJsonDocument::fromJson(r.out).isNull());
}

void TestWbCommand::text()
{
    prepare({}, 300);
    const PlanRun r = plan(QStringLiteral("wb"), SampleRoute);
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(r.out, QByteArray("POINT         FUEL     WEIGHT     MOMENT        CG ENVELOPE\n"
                               "zero fuel     0.00    1105.00    2666.10   2.41276 NOT CHECKED\n"
                               "take-off     81.00    1163.32    2806.65   2.41262 NOT CHECKED\n"
                               "landing      55.00    1144.60    2761.54   2.41266 NOT CHECKED\n"
                               "burn-off line NOT CHECKED\n"
                               "The take-off weight 1163.32 Kg is above the maximum take-off "
                               "weight of 1157 Kg.\n"
                               "The aircraft has no numeric CG envelope: the centre of gravity "
                               "is not checked.\n"));
}

void TestWbCommand::failures()
{
    PlanRun r = plan(QStringLiteral("wb"), {"--route", "NO_SUCH"});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.contains("corvane-plan wb: There is no saved route named NO_SUCH"));
    r = plan(QStringLiteral("wb"), {"--route"});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, QByteArray("corvane-plan wb: --route needs a value\n"));
    r = plan(QStringLiteral("wb"), {"--pdf", "x.pdf"});
    QCOMPARE(r.exitCode, 2);
    // The delivered edited route is a new, empty one: nothing to check yet.
    r = plan(QStringLiteral("wb"), {});
    QCOMPARE(r.exitCode, 3);
    QVERIFY(r.out.isEmpty());
}

void TestWbCommand::logPrintsTheWarning()
{
    prepare({}, 300);
    QImage picture(287, 213, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(m_env->path(QStringLiteral("XXABC.BMP")), "BMP"));
    const PlanRun r =
        plan(QStringLiteral("log"), SampleRoute + QStringList{"--date", "2026-12-15"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.contains("A/C Center of Gravity 2.411\r\n\r\n\r\n\r\nLOADING CHECKS\r\n"));
    QVERIFY(r.out.contains("\r\nT/O              1163.32 2.413 NOT CHECKED\r\n"));
    QVERIFY(r.out.endsWith("\r\n\r\nWARNING ! T/O weight above MTOW 1157\r\n"
                           "No numeric envelope: CG not checked\r\n"));
}

QTEST_GUILESS_MAIN(TestWbCommand)
#include "tst_wbcommand.moc"
