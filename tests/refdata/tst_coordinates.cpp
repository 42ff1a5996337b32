// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"
#include "base/typednumber.h"
#include "refdata/coordinates.h"
#include "support/scriptedprompter.h"

#include <QLocale>
#include <QTest>

using namespace corvane;
using corvane::test::ScriptedPrompter;

namespace {

enum class Quantity { Latitude, Longitude, Variation };

QString format(Quantity q, double value)
{
    switch (q) {
    case Quantity::Latitude:
        return FormatLatitude(float(value));
    case Quantity::Longitude:
        return FormatLongitude(float(value));
    case Quantity::Variation:
        return FormatVariation(qint16(value));
    }
    return {};
}

float parse(Quantity q, const QString& text, Prompter& prompter)
{
    switch (q) {
    case Quantity::Latitude:
        return ParseLatitude(text, prompter);
    case Quantity::Longitude:
        return ParseLongitude(text, prompter);
    case Quantity::Variation:
        return ParseVariation(text, prompter);
    }
    return 0.0f;
}

} // namespace

Q_DECLARE_METATYPE(Quantity)

class TestCoordinates : public QObject {
    Q_OBJECT

private slots:
    void readTypedNumber_data();
    void readTypedNumber();
    void readTypedNumberOverflow();
    void format_data();
    void format();
    void parse_data();
    void parse();
    void decimalCommaLocale();
    void padRight_data();
    void padRight();
};

void TestCoordinates::readTypedNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("blanks inside skipped") << "60 25.25" << 6025.25;
    QTest::newRow("blanks everywhere") << "  - 1 2 . 5 " << -12.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("stops at a prompt") << "60 2_.__" << 602.0;
    QTest::newRow("stops at a comma") << "1,5" << 1.0;
    QTest::newRow("stops at a letter") << "12ft" << 12.0;
    QTest::newRow("stops at a second point") << "1.2.3" << 1.2;
    QTest::newRow("stops at a second sign") << "-5-3" << -5.0;
    QTest::newRow("no exponent: E is a letter") << "1E3" << 1.0;
    QTest::newRow("fraction without whole digits") << ".5" << 0.5;
    QTest::newRow("letter first reads 0") << "E007" << 0.0;
    QTest::newRow("prompts only read 0") << "__ __.__" << 0.0;
    QTest::newRow("empty reads 0") << "" << 0.0;
    QTest::newRow("sign alone reads 0") << "-" << 0.0;
}

void TestCoordinates::readTypedNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(corvane::readTypedNumber(text), value);
}

void TestCoordinates::readTypedNumberOverflow()
{
    QVERIFY_THROWS_EXCEPTION(Error, corvane::readTypedNumber(QString(400, u'9')));
    // A fraction too small for a double is 0, not an overflow.
    QCOMPARE(corvane::readTypedNumber(QStringLiteral(".") + QString(400, u'0') + u'1'), 0.0);
}

void TestCoordinates::format_data()
{
    QTest::addColumn<Quantity>("quantity");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    const auto lat = Quantity::Latitude;
    const auto lon = Quantity::Longitude;
    const auto var = Quantity::Variation;
    QTest::newRow("N60 25.25") << lat << 6025.25 << "N60 25.25";
    QTest::newRow("latitude 0") << lat << 0.0 << "N00 00.00";
    QTest::newRow("S33 52.10") << lat << -3352.1 << "S33 52.10";
    QTest::newRow("minutes only") << lat << 5.5 << "N00 05.50";
    QTest::newRow("N90 00.00") << lat << 9000.0 << "N90 00.00";
    QTest::newRow("minutes rounded, not carried") << lat << 6059.996 << "N60 60.00";
    QTest::newRow("rounded up, 9 carried through") << lat << 5999.995 << "N60 00.00";
    QTest::newRow("half away from zero") << lat << 6025.125 << "N60 25.13";
    QTest::newRow("half away from zero, south") << lat << -3352.125 << "S33 52.13";
    QTest::newRow("third decimal below a half") << lat << 6025.254 << "N60 25.25";
    QTest::newRow("beyond the mask keeps its digits") << lat << 12345.67 << "N123 45.67";
    QTest::newRow("E025 10.10") << lon << 2510.1 << "E025 10.10";
    QTest::newRow("longitude 0") << lon << 0.0 << "E000 00.00";
    QTest::newRow("W118 24.00") << lon << -11824.0 << "W118 24.00";
    QTest::newRow("E180 00.00") << lon << 18000.0 << "E180 00.00";
    QTest::newRow("E007") << var << 7.0 << "E007";
    QTest::newRow("W012") << var << -12.0 << "W012";
    QTest::newRow("variation 0") << var << 0.0 << "E000";
    QTest::newRow("W180") << var << -180.0 << "W180";
    QTest::newRow("variation beyond the mask") << var << -1234.0 << "W1234";
}

void TestCoordinates::format()
{
    QFETCH(Quantity, quantity);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(::format(quantity, value), text);
}

void TestCoordinates::parse_data()
{
    QTest::addColumn<Quantity>("quantity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("message"); // empty when accepted

    const auto lat = Quantity::Latitude;
    const auto lon = Quantity::Longitude;
    const auto var = Quantity::Variation;
    const QString latMessage = QStringLiteral("Check Format for latitude");
    const QString lonMessage = QStringLiteral("Check format for Longitude");
    const QString varMessage = QStringLiteral("Check format for Variation");
    const float invalid = InvalidCoordinate;

    QTest::newRow("N60 25.25") << lat << "N60 25.25" << 6025.25f << "";
    QTest::newRow("S33 52.10") << lat << "S33 52.10" << -3352.1f << "";
    QTest::newRow("N90 00.00, limit included") << lat << "N90 00.00" << 9000.0f << "";
    QTest::newRow("N90 00.01") << lat << "N90 00.01" << invalid << latMessage;
    QTest::newRow("partly filled reads to the first prompt") << lat << "N60 2_.__" << 602.0f << "";
    QTest::newRow("minutes not checked against 60") << lat << "N60 75.00" << 6075.0f << "";
    QTest::newRow("emptied latitude field") << lat << "___ __.__" << invalid << latMessage;
    QTest::newRow("wrong hemisphere letter") << lat << "E60 25.25" << invalid << latMessage;
    QTest::newRow("empty text") << lat << "" << invalid << latMessage;
    QTest::newRow("only ten characters after the letter")
        << lat << "N60 25.25  7" << 6025.25f << "";
    QTest::newRow("E025 10.10") << lon << "E025 10.10" << 2510.1f << "";
    QTest::newRow("W118 24.00") << lon << "W118 24.00" << -11824.0f << "";
    QTest::newRow("E180 00.00, limit included") << lon << "E180 00.00" << 18000.0f << "";
    QTest::newRow("E180 00.01") << lon << "E180 00.01" << invalid << lonMessage;
    QTest::newRow("emptied longitude field") << lon << "____ __.__" << invalid << lonMessage;
    QTest::newRow("E007") << var << "E007" << 7.0f << "";
    QTest::newRow("W012") << var << "W012" << -12.0f << "";
    QTest::newRow("W180, limit included") << var << "W180" << -180.0f << "";
    QTest::newRow("E181") << var << "E181" << invalid << varMessage;
    QTest::newRow("emptied variation field") << var << "____" << invalid << varMessage;
}

void TestCoordinates::parse()
{
    QFETCH(Quantity, quantity);
    QFETCH(QString, text);
    QFETCH(float, value);
    QFETCH(QString, message);

    ScriptedPrompter prompter;
    QCOMPARE(::parse(quantity, text, prompter), value);
    if (message.isEmpty()) {
        QVERIFY(prompter.shown.isEmpty());
        return;
    }
    QCOMPARE(prompter.shown.size(), 1);
    const auto& shown = prompter.shown.front();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.icon, MessageIcon::None);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.title, QStringLiteral("Corvane"));
}

void TestCoordinates::decimalCommaLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));

    ScriptedPrompter prompter;
    QCOMPARE(FormatLatitude(-3352.1f), QStringLiteral("S33 52.10"));
    QCOMPARE(FormatLongitude(2510.1f), QStringLiteral("E025 10.10"));
    QCOMPARE(FormatVariation(-12), QStringLiteral("W012"));
    QCOMPARE(ParseLatitude(QStringLiteral("N60 25.25"), prompter), 6025.25f);
    QCOMPARE(corvane::readTypedNumber(u"1,5"), 1.0);
    QVERIFY(prompter.shown.isEmpty());

    QLocale::setDefault(previous);
}

void TestCoordinates::padRight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");

    QTest::newRow("identifier to 15") << "EGLL" << 15 << "EGLL           ";
    QTest::newRow("already as long") << "ABCDEFGHIJKLMNO" << 15 << "ABCDEFGHIJKLMNO";
    QTest::newRow("longer is never cut") << "ABCDEFGHIJKLMNOPQ" << 15 << "ABCDEFGHIJKLMNOPQ";
    QTest::newRow("empty") << "" << 3 << "   ";
}

void TestCoordinates::padRight()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(PadRight(text, qint16(width)), padded);
    QCOMPARE(text, padded); // extended in place as well
}

QTEST_GUILESS_MAIN(TestCoordinates)
#include "tst_coordinates.moc"
