// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"
#include "refdata/variationcheck.h"

#include "support/testenv.h"
#include "support/thrown.h"

#include <QTest>

using namespace corvane;
using namespace corvane::test;

// Checks the comparison of stored waypoint variations with a magnetic model: first the signed
// difference of two angles, then the check over a database, then a date the model does not cover.
// East is positive throughout. The database tests insert their own waypoints, so the expected
// counts can be worked out from the rows added here.
class TestVariationCheck : public QObject {
    Q_OBJECT

private slots:
    void difference_data();
    void difference();
    void listsWhatDiffersByTwoOrMore();
    void dateOutsideTheModel();
};

void TestVariationCheck::difference_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("model");
    QTest::addColumn<double>("difference");

    // The result is stored minus model, so a positive value means that the stored one lies further
    // east: 7.0 - 4.5 = 2.5.
    QTest::newRow("east of the model") << 7.0 << 4.5 << 2.5;
    QTest::newRow("west of the model") << -3.0 << 1.0 << -4.0;
    // Plain subtraction gives 358, and taking off a full turn leaves -2. The next row is the
    // reverse: -357.5 plus 360 is 2.5.
    QTest::newRow("across 180, the short way") << 179.0 << -179.0 << -2.0;
    QTest::newRow("across -180, the short way") << -179.0 << 178.5 << 2.5;
}

void TestVariationCheck::difference()
{
    QFETCH(double, stored);
    QFETCH(double, model);
    QFETCH(double, difference);
    QCOMPARE(variationDifference(stored, model), difference);
}

// At N80 E000 the model gives 1.28 (E) on its first day. Stored 3 is 1.72 off and stays; 4 and -1
// are listed; so is a value typed wrong by 5 degrees in another FIR, which --fir leaves out.
void TestVariationCheck::listsWhatDiffersByTwoOrMore()
{
    TestEnvironment env;
    NavDatabase& db = env.db();
    // Takes a complete waypoint record and replaces just its Var column. Positions are degrees and
    // minutes run together, so 6019.03 is N60 19.03.
    auto add = [&db](const QString& fir, const QString& ident, double lat, double lon,
                     const QVariant& var) {
        Record r = waypointRecord(fir, ident, QStringLiteral("AD"), lat, lon);
        for (auto& [column, value] : r) {
            if (column == u"Var") {
                value = var;
            }
        }
        db.insert(QStringLiteral("wpdata"), r);
    };
    add(QStringLiteral("ENOB"), QStringLiteral("NEAR"), 8000, 0, 3);
    add(QStringLiteral("ENOB"), QStringLiteral("EAST"), 8000, 0, 4);
    add(QStringLiteral("ENOB"), QStringLiteral("WEST"), 8000, 0, -1);
    // POLE, at latitude 90, and NOVAR, with a null variation, are the two counted as unchecked.
    // POLE is left out although it has a stored value.
    add(QStringLiteral("ENOB"), QStringLiteral("POLE"), 9000, 0, 0);
    add(QStringLiteral("ENOB"), QStringLiteral("NOVAR"), 7000, 0, QVariant());
    // EFHK: the model gives 10.26 on that day; 5 was typed for 10.
    add(QStringLiteral("EFIN"), QStringLiteral("EFHK"), 6019.03, 2457.8, 5);

    const VariationCheck all = checkWaypointVariations(db, QDate(2025, 1, 1));
    QCOMPARE(all.checked, 4);
    QCOMPARE(all.unchecked, 2);
    QCOMPARE(int(all.mismatches.size()), 3);
    // EFIN comes first although it was inserted last, so mismatches are ordered by FIR and ident
    // and not by insertion.
    QCOMPARE(all.mismatches[0].key, (WaypointKey{"EFIN", "EFHK"}));
    QCOMPARE(all.mismatches[0].stored, 5.0);
    QVERIFY(std::abs(all.mismatches[0].model - 10.26) < 0.005);
    QCOMPARE(all.mismatches[1].key, (WaypointKey{"ENOB", "EAST"}));
    QCOMPARE(all.mismatches[2].key, (WaypointKey{"ENOB", "WEST"}));
    QCOMPARE(all.mismatches[2].stored, -1.0);
    QVERIFY(std::abs(all.mismatches[2].model - 1.28) < 0.005);

    const VariationCheck one = checkWaypointVariations(db, QDate(2025, 1, 1), "EFIN");
    QCOMPARE(one.checked, 1);
    QCOMPARE(int(one.mismatches.size()), 1);
    QCOMPARE(one.mismatches[0].key.ident, QStringLiteral("EFHK"));

    // Nothing was changed.
    QCOMPARE(db.query("SELECT Var FROM wpdata WHERE icao_name='EFHK'").first().value(0).toInt(), 5);
}

void TestVariationCheck::dateOutsideTheModel()
{
    // No waypoint is added, so the error has to come from the date itself and not from working on
    // a row.
    TestEnvironment env;
    const Error e = thrown([&env] { checkWaypointVariations(env.db(), QDate(2030, 1, 1)); });
    QCOMPARE(e.number(), ErrorNumber::NoMagneticModelValue);
}

QTEST_APPLESS_MAIN(TestVariationCheck)
#include "tst_variationcheck.moc"
