// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/textmask.h"

#include <QTest>

using namespace corvane;

// Checks the helpers that set text, numbers and times into fixed-width print layouts. The mask and
// time cases are table-driven: a slot ending in _data fills named columns, and Qt Test runs the
// slot of the same name once per row. The tests share no state, so their order does not matter.
class TestTextMask : public QObject {
    Q_OBJECT

private slots:
    void masks_data();
    void masks();
    void numbers();
    void times_data();
    void times();
};

void TestTextMask::masks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");

    // An @ is a place for one character and other characters are copied. Short text is padded on
    // the left: two literal blanks, then "  45" in the four places.
    QTest::newRow("right-aligned") << "45"
                                   << "  @@@@"
                                   << "    45";
    // A leading ! turns the padding to the right and is not printed itself, so nine places give
    // nine characters.
    QTest::newRow("left-aligned") << "ENZV"
                                  << "!@@@@@@@@@"
                                  << "ENZV     ";
    QTest::newRow("literals stay where they stand") << "50"
                                                    << "FL    @@@"
                                                    << "FL     50";
    QTest::newRow("literals after the places") << "65"
                                               << " @@@@ "
                                               << "   65 ";
    QTest::newRow("exact fit") << "1000"
                               << "@@@@"
                               << "1000";
    // Text too long for its places is not cut. The three places take 345, and the surplus 12 goes
    // in after the literal "ab".
    QTest::newRow("right surplus before the first place") << "12345"
                                                          << "ab@@@c"
                                                          << "ab12345c";
    QTest::newRow("left surplus after the last place") << "ENZVLONG"
                                                       << "!x@@@@y"
                                                       << "xENZVLONGy";
    QTest::newRow("empty text") << ""
                                << "  @@@"
                                << "     ";
    QTest::newRow("blank airway keeps its width") << " "
                                                  << "!@@@@@"
                                                  << "     ";
}

void TestTextMask::masks()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(applyMask(text, mask), expected);
}

void TestTextMask::numbers()
{
    QCOMPARE(applyMask(-13, QStringLiteral("@@@@@@")), QStringLiteral("   -13"));
    QCOMPARE(plainNumber(45.0), QStringLiteral("45"));
    QCOMPARE(plainNumber(2.5), QStringLiteral("2.5"));
    QCOMPARE(zeroPadded(5, 3), QStringLiteral("005"));
    QCOMPARE(zeroPadded(275, 3), QStringLiteral("275"));
    QCOMPARE(zeroPadded(1234, 3), QStringLiteral("1234"));
    // The argument is a number whose last two digits are the minutes, not a count of minutes: 125
    // gives 01:25, not 02:05.
    QCOMPARE(clockDigits(10), QStringLiteral("00:10"));
    QCOMPARE(clockDigits(125), QStringLiteral("01:25"));
    QCOMPARE(clockDigits(12345), QStringLiteral("123:45"));
    QCOMPARE(shortClockDigits(10), QStringLiteral("0:10"));
    QCOMPARE(shortClockDigits(0), QStringLiteral("0:00"));
    // Rounds to three decimals and drops trailing zeros but keeps the point, so 2.4902763 becomes
    // 2.490 and then 2.49.
    QCOMPARE(threeDecimals(87), QStringLiteral("87."));
    QCOMPARE(threeDecimals(87.25), QStringLiteral("87.25"));
    QCOMPARE(threeDecimals(2.4902763), QStringLiteral("2.49"));
    QCOMPARE(threeDecimals(2.4448453), QStringLiteral("2.445"));
    QCOMPARE(threeDecimals(-1.5), QStringLiteral("-1.5"));
    QCOMPARE(threeDecimals(0.0001), QStringLiteral("0."));
}

void TestTextMask::times_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<bool>("twoDigitHours");
    QTest::addColumn<QString>("expected");

    QTest::newRow("h:mm") << 100.0 << false << "1:40";
    QTest::newRow("hh:mm") << 100.0 << true << "01:40";
    QTest::newRow("seconds dropped") << 7.5 << false << "0:07";
    // Seconds are cut, not rounded, yet a value this close below a whole minute must count as that
    // minute, or calculation noise would print 0:06.
    QTest::newRow("a hair below 7 minutes") << 6.99999 << false << "0:07";
    QTest::newRow("ten hours widen h") << 610.0 << false << "10:10";
    // 1445 less the 1440 minutes of a day leaves 5.
    QTest::newRow("a day wraps round") << 1445.0 << true << "00:05";
    QTest::newRow("zero") << 0.0 << false << "0:00";
}

void TestTextMask::times()
{
    QFETCH(double, minutes);
    QFETCH(bool, twoDigitHours);
    QFETCH(QString, expected);
    QCOMPARE(timeOfDay(minutes, twoDigitHours), expected);
}

QTEST_GUILESS_MAIN(TestTextMask)
#include "tst_textmask.moc"
