// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"
#include "nav/rounding.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace corvane;

// Checks the rounding to 16 bits: exact halves go to the even neighbour, and results outside the
// range throw Overflow. The range applies to the rounded value, so the two tables meet at its
// edges.
class TestRounding : public QObject {
    Q_OBJECT

private slots:
    void toInt16_data();
    void toInt16();
    void overflow_data();
    void overflow();
};

void TestRounding::toInt16_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("12.5 to even below") << 12.5 << 12;
    QTest::newRow("13.5 to even above") << 13.5 << 14;
    QTest::newRow("-0.5 to zero") << -0.5 << 0;
    QTest::newRow("-1.5") << -1.5 << -2;
    // Halves go to even, not away from zero, which would give -3.
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("just below a half") << 2.4999999 << 2;
    QTest::newRow("just above a half") << 2.5000001 << 3;
    QTest::newRow("largest") << 32767.4 << 32767;
    QTest::newRow("half below largest") << 32766.5 << 32766;
    // Below the smallest value, yet accepted, because it rounds to -32768.
    QTest::newRow("smallest, half to even") << -32768.5 << -32768;
}

void TestRounding::toInt16()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    // Qualified because the slot of the same name hides the function.
    QCOMPARE(int(corvane::toInt16(value)), expected);
}

void TestRounding::overflow_data()
{
    QTest::addColumn<double>("value");

    QTest::newRow("32767.5 rounds to 32768") << 32767.5;
    QTest::newRow("beyond the top") << 40000.0;
    QTest::newRow("-32768.6 rounds to -32769") << -32768.6;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    // NaN compares false with any limit, so a plain "too large or too small" test would let it
    // through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void TestRounding::overflow()
{
    QFETCH(double, value);
    try {
        corvane::toInt16(value);
        // Reached only when nothing was thrown.
        QFAIL("no error thrown");
    } catch (const Error& e) {
        QCOMPARE(e.number(), ErrorNumber::Overflow);
    }
}

QTEST_APPLESS_MAIN(TestRounding)
#include "tst_rounding.moc"
