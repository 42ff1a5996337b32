// SPDX-License-Identifier: GPL-3.0-or-later
// The aircraft's flight plan fields travel through the exchange files: every field back in its
// own column, the second export byte for byte the first, and a file without them still imports.
#include "exchangefixture.h"
#include "refdata/aircraftflightplan.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

namespace {

// Every field with a value of its own, so that a field read back into another column shows.
AircraftFlightPlan everyField()
{
    AircraftFlightPlan f;
    f.wake = QStringLiteral("M");
    f.pbn = QStringLiteral("B2D2S1");
    f.nav = QStringLiteral("GBAS SBAS");
    f.com = QStringLiteral("8.33");
    f.dat = QStringLiteral("CPDLCX");
    f.sur = QStringLiteral("260B");
    f.code = QStringLiteral("4CA2D3");
    f.sel = QStringLiteral("ABCD");
    f.per = QStringLiteral("A");
    f.colour = QStringLiteral("WHITE RED");
    f.survival = QStringLiteral("S/M J/L");
    return f;
}

} // namespace

class tst_FlightPlanExchange : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }
    void everyFieldRoundTrips();
    void fileWithoutThemImports();
};

void tst_FlightPlanExchange::everyFieldRoundTrips()
{
    TestEnvironment from;
    fillReferenceTables(from.db());
    {
        Transaction tx(from.db());
        writeFlightPlanFields(from.db(), QStringLiteral("XXABC"), everyField());
        tx.commit();
    }
    const QString first = from.path(QStringLiteral("first.crv"));
    SilentProgress progress;
    QCOMPARE(ExportDatabase(from.db(), from.prompter, progress, ExchangeDatabase::Aircraft, first,
                            {}, fixedExportOptions()),
             ExportResult::Written);
    QVERIFY(fileBytes(first).contains(
        "\r\n#+acflightplan;XXABC;M;B2D2S1;GBAS SBAS;8.33;CPDLCX;260B;4CA2D3;ABCD;A;WHITE RED;"
        "S/M J/L\r\n"));

    TestEnvironment to;
    ImportHooks hooks{progress, {}, {}};
    QVERIFY(ImportFile(to.db(), to.prompter, hooks, first, ExchangeDatabase::Aircraft));
    QCOMPARE(readFlightPlanFields(to.db(), QStringLiteral("XXABC")), everyField());
    const QString second = to.path(QStringLiteral("second.crv"));
    QCOMPARE(ExportDatabase(to.db(), to.prompter, progress, ExchangeDatabase::Aircraft, second, {},
                            fixedExportOptions()),
             ExportResult::Written);
    QCOMPARE(fileBytes(second), fileBytes(first));
}

void tst_FlightPlanExchange::fileWithoutThemImports()
{
    // A file written before the aircraft had flight plan fields: the aircraft imports without a
    // row, so its message takes the category from its mass.
    TestEnvironment env;
    SilentProgress progress;
    ImportHooks hooks{progress, {}, {}};
    QVERIFY(ImportFile(env.db(), env.prompter, hooks, exchangeData(QStringLiteral("aircraft.crv")),
                       ExchangeDatabase::Aircraft));
    QVERIFY(!fileBytes(exchangeData(QStringLiteral("aircraft.crv"))).contains("#+"));
    QVERIFY(env.db().query(QStringLiteral("SELECT * FROM acflightplan")).isEmpty());
    QCOMPARE(readFlightPlanFields(env.db(), QStringLiteral("XXABC")), AircraftFlightPlan());
}

QTEST_GUILESS_MAIN(tst_FlightPlanExchange)
#include "tst_flightplanexchange.moc"
