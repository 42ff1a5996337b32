// SPDX-License-Identifier: GPL-3.0-or-later
// The ICAO flight plan message from plain values: every golden worked out by hand from the rules
// of the items.
#include "flightlog/flightplanmessage.h"

#include <QTest>

using namespace corvane;

namespace {

using Change = void (*)(FlightPlanInput&);

// The sample route: Helsinki to Tampere by Hyvinkaa and Forssa with the sample SID and STAR,
// Turku as alternate, at high power (118 kt, 36 l/h), ramp fuel 85 l of which 4 taxi and
// 8 unusable: (85 - 4 - 8) / 36 h = 121.7 min.
FlightPlanInput sample()
{
    // Accepted as it stands, without a refusal. Each row changes its own copy, so a differing line
    // or a refusal can be traced to that one change.
    FlightPlanInput in;
    in.registration = QStringLiteral("XXABC");
    in.aircraftType = QStringLiteral("P28A");
    in.equipment = QStringLiteral("SDFGRY/S");
    in.aircraft.pbn = QStringLiteral("B2D2S1");
    in.aircraft.colour = QStringLiteral("WHITE RED");
    // With no wake category in the aircraft data, the L in the message comes from this weight; the
    // row with 15433 lb shows the step to M.
    in.mtow = 1157;
    in.unitWeights = QStringLiteral("Kg");
    in.departure = QStringLiteral("EFHK");
    in.cruiseTas = 118;
    // Level 50 is 5000 ft, exactly the transition altitude, and is still written as altitude A050.
    // Raising the level to 60 or lowering the transition altitude by one foot turns it into F.
    in.cruiseLevel = 50;
    in.transitionAltitude = 5000;
    // The designator is what stands before the bracket with its space taken out: "HYV 1A (sample)"
    // becomes HYV1A.
    in.sidName = QStringLiteral("HYV 1A (sample)");
    in.starName = QStringLiteral("FOR 1P (sample)");
    // Airway, point, latitude and longitude, the positions as degrees times 100 plus minutes: 6033
    // is 60 degrees 33 minutes.
    in.legs = {{"HYV1A", "HYV", 6033, 2451}, {"DCT", "FOR", 6048, 2335}};
    in.destination = QStringLiteral("EFTP");
    in.totalMinutes = 45;
    in.alternate = QStringLiteral("EFTU");
    // The word None counts as no second alternate, just as an empty name does for the first one in
    // the ten-hour row.
    in.secondAlternate = QStringLiteral("None");
    in.rampFuel = 85;
    in.taxiFuel = 4;
    in.unusableFuel = 8;
    in.cruiseFuelFlow = 36;
    in.flight.eobt = QStringLiteral("1200");
    in.flight.dateOfFlight = QDate(2026, 12, 15);
    in.flight.personsOnBoard = 2;
    return in;
}

const QString SampleMessage = QStringLiteral("(FPL-XXABC-IG\n"
                                             "-P28A/L-SDFGRY/S\n"
                                             "-EFHK1200\n"
                                             "-N0118A050 HYV1A HYV DCT FOR FOR1P\n"
                                             "-EFTP0045 EFTU\n"
                                             "-PBN/B2D2S1 DOF/261215\n"
                                             "-E/0201 P/002 A/WHITE RED)");

// The sample message with one line replaced.
QString sampleWith(int line, const QString& text)
{
    // Lines count from 0: 3 is the route and 4 the destination with its alternates. The new text
    // must bring its own leading hyphen, and the last line would need its closing bracket too.
    QStringList lines = SampleMessage.split(QLatin1Char('\n'));
    lines[line] = text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace. Change is a plain function pointer
// here, so the lambdas in the rows cannot capture anything.
Q_DECLARE_METATYPE(Change)

class tst_FlightPlanMessage : public QObject {
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void refusals_data();
    void refusals();
    void everyRefusalAtOnce();
    void longItemsAreCarriedOn();
    void coordinates_data();
    void coordinates();
};

void tst_FlightPlanMessage::messages_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message");
    // The explicit Change(...) is needed in every row: QTest checks the streamed type against the
    // column, and a bare lambda has a type of its own.
    QTest::newRow("sample") << Change([](FlightPlanInput&) {}) << SampleMessage;
    QTest::newRow("above the transition altitude")
        << Change([](FlightPlanInput& in) { in.cruiseLevel = 60; })
        << sampleWith(3, "-N0118F060 HYV1A HYV DCT FOR FOR1P");
    QTest::newRow("level 50 over a transition altitude of 4999 ft")
        << Change([](FlightPlanInput& in) { in.transitionAltitude = 4999; })
        << sampleWith(3, "-N0118F050 HYV1A HYV DCT FOR FOR1P");
    // Omnidirectional and N/A mean that there is no procedure, so they are not refused as bad
    // designators. The first leg's airway still says HYV1A, yet DCT is expected: the way to the
    // first point follows the SID name, not the leg.
    QTest::newRow("no SID and no STAR, low power") << Change([](FlightPlanInput& in) {
        in.sidName = QStringLiteral("Omnidirectional");
        in.starName = QStringLiteral("N/A");
        in.cruiseTas = 108;
    }) << sampleWith(3, "-N0108A050 DCT HYV DCT FOR");
    QTest::newRow("empty procedure names")
        << Change([](FlightPlanInput& in) { in.sidName = in.starName = QString(); })
        << sampleWith(3, "-N0118A050 DCT HYV DCT FOR");
    // Consecutive legs on one airway shrink to the airway and the point where it is left, so LAH
    // and TPR vanish and only SAL stays. The t315 in lower case counts as the same airway, and an
    // empty airway is written as DCT.
    QTest::newRow("three legs on one airway") << Change([](FlightPlanInput& in) {
        in.legs = {{"HYV1A", "HYV", 6033, 2451},
                   {"T315", "LAH", 6059, 2540},
                   {"T315", "TPR", 6125, 2336},
                   {"t315", "SAL", 6023, 2308},
                   {"", "FOR", 6048, 2335}};
    }) << sampleWith(3, "-N0118A050 HYV1A HYV T315 SAL DCT FOR FOR1P");
    // TPR is kept this time because the airway changes there. The first leg's empty airway makes
    // no difference, as the SID supplies HYV1A.
    QTest::newRow("airway after airway") << Change([](FlightPlanInput& in) {
        in.legs = {{"", "HYV", 6033, 2451},
                   {"T315", "LAH", 6059, 2540},
                   {"T315", "TPR", 6125, 2336},
                   {"UN871", "FOR", 6048, 2335}};
    }) << sampleWith(3, "-N0118A050 HYV1A HYV T315 TPR UN871 FOR FOR1P");
    // A name with a digit (WP1) or of six letters (ABCDEF) is replaced by its position, while the
    // five letters of ABCDE go out as a name. Minutes are rounded: 52.5 gives 53 and 112.4 past
    // 150 degrees gives 15112.
    QTest::newRow("user points as coordinates") << Change([](FlightPlanInput& in) {
        in.legs = {{"", "HYV", 6033, 2451},
                   {"DCT", "WP1", 6019.02, 2457.48},
                   {"DCT", "ABCDEF", -3352.5, -15112.4},
                   {"DCT", "ABCDE", 0, 0}};
    }) << sampleWith(3, "-N0118A050 HYV1A HYV DCT 6019N02457E DCT 3353S15112W DCT ABCDE FOR1P");
    QTest::newRow("a second alternate")
        << Change([](FlightPlanInput& in) { in.secondAlternate = QStringLiteral("EFJY"); })
        << sampleWith(4, "-EFTP0045 EFTU EFJY");
    // 605 minutes are 10 h 05 min. The line must end right after the time, without a space for the
    // missing alternate.
    QTest::newRow("no alternate, ten hours") << Change([](FlightPlanInput& in) {
        in.alternate = QString();
        in.totalMinutes = 605;
    }) << sampleWith(4, "-EFTP1005");
    QTest::newRow("every indicator, rules and type, no persons given")
        << Change([](FlightPlanInput& in) {
               // Replaces the whole aircraft record. The given wake M wins over the 1157 kg that
               // would make L, the lower-case code comes out in capitals, and the empty colour
               // leaves out A/ altogether.
               in.aircraft = {.wake = "M",
                              .pbn = "B2D2S1",
                              .nav = "GBAS",
                              .com = "8.33",
                              .dat = "V",
                              .sur = "260B",
                              .code = "4ca2d3",
                              .sel = "ABCD",
                              .per = "A",
                              .colour = "",
                              .survival = "S/M J/L"};
               in.flight.rules = QStringLiteral("Y");
               in.flight.type = QStringLiteral("X");
               in.flight.remarks = QStringLiteral("ferry flight");
               // A missing count is sent as P/TBN and is not a refusal, unlike a count out of
               // range.
               in.flight.personsOnBoard.reset();
               // The hyphen is dropped from the registration, giving DEDST; in a SID or an airway
               // name it is refused instead.
               in.registration = QStringLiteral("D-EDST");
           })
        << QStringLiteral("(FPL-DEDST-YX\n"
                          "-P28A/M-SDFGRY/S\n"
                          "-EFHK1200\n"
                          "-N0118A050 HYV1A HYV DCT FOR FOR1P\n"
                          "-EFTP0045 EFTU\n"
                          "-PBN/B2D2S1 NAV/GBAS COM/8.33 DAT/V SUR/260B DOF/261215 SEL/ABCD\n"
                          "CODE/4CA2D3 PER/A RMK/FERRY FLIGHT\n"
                          "-E/0201 P/TBN S/M J/L)");
    QTest::newRow("heavy in pounds, endurance rounded down")
        << Change([](FlightPlanInput& in) {
               in.mtow = 15433; // 7000.3 kg
               in.unitWeights = QStringLiteral("Lbs");
               in.rampFuel = 76; // 64 / 36 h = 106.67 min
               // Clearing the PBN is allowed here only because the equipment set on the next line
               // has no R. Item 18 then starts directly with DOF/.
               in.aircraft.pbn.clear();
               in.equipment = QStringLiteral("SDFG/C");
               in.flight.personsOnBoard = 12;
           })
        << QStringLiteral("(FPL-XXABC-IG\n"
                          "-P28A/M-SDFG/C\n"
                          "-EFHK1200\n"
                          "-N0118A050 HYV1A HYV DCT FOR FOR1P\n"
                          "-EFTP0045 EFTU\n"
                          "-DOF/261215\n"
                          "-E/0146 P/012 A/WHITE RED)");
}

void tst_FlightPlanMessage::messages()
{
    QFETCH(Change, change);
    QFETCH(QString, message);
    FlightPlanInput in = sample();
    change(in);
    const FlightPlanMessage m = buildFlightPlanMessage(in);
    // Compared before the text: a refused message has an empty text, and the reason tells more
    // than that mismatch would.
    QCOMPARE(m.refusals, QStringList());
    QCOMPARE(m.text, message);
}

void tst_FlightPlanMessage::refusals_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("refusal");
    // A single blank counts as not stored, so the value is judged without its surrounding spaces.
    QTest::newRow("R without PBN")
        << Change([](FlightPlanInput& in) { in.aircraft.pbn = QStringLiteral(" "); })
        << "Item 10: R (PBN approved) needs the aircraft's PBN/ indicator, which is not stored";
    QTest::newRow("SID with a hyphen")
        << Change([](FlightPlanInput& in) { in.sidName = QStringLiteral("HYV-1A (sample)"); })
        << "Item 15: the SID name 'HYV-1A (sample)' does not make a designator of 2 to 7 letters "
           "and digits";
    // Ten characters are left once the space is gone, three more than allowed. The refusal quotes
    // the name as stored, not the shortened form.
    QTest::newRow("SID too long")
        << Change([](FlightPlanInput& in) { in.sidName = QStringLiteral("HYVINKAA 1A"); })
        << "Item 15: the SID name 'HYVINKAA 1A' does not make a designator of 2 to 7 letters and "
           "digits";
    QTest::newRow("SID of one letter")
        << Change([](FlightPlanInput& in) { in.sidName = QStringLiteral("H (sample)"); })
        << "Item 15: the SID name 'H (sample)' does not make a designator of 2 to 7 letters and "
           "digits";
    // Nothing is left before the bracket. That is an error, whereas a wholly empty name simply
    // means no STAR.
    QTest::newRow("STAR empty before its bracket")
        << Change([](FlightPlanInput& in) { in.starName = QStringLiteral("(FOR 1P)"); })
        << "Item 15: the STAR name '(FOR 1P)' does not make a designator of 2 to 7 letters and "
           "digits";
    QTest::newRow("airway with a hyphen")
        << Change([](FlightPlanInput& in) { in.legs[1].airway = QStringLiteral("T-315"); })
        << "Item 15: the airway 'T-315' to FOR is not 2 to 7 letters and digits";
    QTest::newRow("position beyond the pole")
        << Change([](FlightPlanInput& in) {
               // The point is renamed because a digit forces the position to be written out; FOR
               // would be sent by name and its latitude never looked at. 9000.5 is half a minute
               // past the pole.
               in.legs[1].checkpoint = QStringLiteral("X1");
               in.legs[1].latitude = 9000.5;
           })
        << "Item 15: the position of X1 is beyond 90 degrees of latitude or 180 degrees of "
           "longitude";
    // 12 less 4 for taxi and 8 unusable leaves exactly 0, which already counts as no usable fuel.
    QTest::newRow("no usable fuel")
        << Change([](FlightPlanInput& in) { in.rampFuel = 12; })
        << "Item 19: the endurance cannot be worked out: the planned fuel leaves none usable, or "
           "the cruise fuel flow is zero";
    // A closing bracket ends an ICAO message, so inside the remarks it would cut off everything
    // after it.
    QTest::newRow("remarks that would end the message")
        << Change([](FlightPlanInput& in) { in.flight.remarks = QStringLiteral("VIA (EFJY)"); })
        << "Item 18: RMK/ holds a character that cannot be sent: '-', '(', ')' or one beyond "
           "plain letters and digits";
    // Without the hyphen N12345AB still has eight characters, one too many.
    QTest::newRow("registration too long")
        << Change([](FlightPlanInput& in) { in.registration = QStringLiteral("N-12345AB"); })
        << "Item 7: the registration N-12345AB does not make an aircraft identification of 2 to "
           "7 letters and digits";
    QTest::newRow("persons on board")
        << Change([](FlightPlanInput& in) { in.flight.personsOnBoard = 1000; })
        << "Item 19: persons on board must be 1 to 999, not 1000";
    // An empty EOBT has a wording of its own; the other one, used for 2400, quotes what was typed.
    QTest::newRow("no EOBT") << Change([](FlightPlanInput& in) { in.flight.eobt.clear(); })
                             << "Item 13: the EOBT is not given: type it as HHMM in UTC";
    QTest::newRow("EOBT 2400") << Change([](FlightPlanInput& in) {
        in.flight.eobt = QStringLiteral("2400");
    }) << "Item 13: the EOBT must be HHMM in UTC, 0000 to 2359, not '2400'";
}

void tst_FlightPlanMessage::refusals()
{
    QFETCH(Change, change);
    QFETCH(QString, refusal);
    FlightPlanInput in = sample();
    change(in);
    const FlightPlanMessage m = buildFlightPlanMessage(in);
    // Comparing whole lists demands this refusal and no second one, so a change must not set off
    // an unrelated complaint. The text must then be empty rather than partly filled.
    QCOMPARE(m.refusals, QStringList{refusal});
    QCOMPARE(m.text, QString());
}

// Building does not stop at the first problem: the user gets the complete list at once. The faults
// are set in mixed order, while the refusals must come sorted by item, 8 to 18.
void tst_FlightPlanMessage::everyRefusalAtOnce()
{
    FlightPlanInput in = sample();
    in.aircraft.pbn.clear();
    in.sidName = QStringLiteral("HYV.1A");
    in.flight.eobt = QStringLiteral("12:00");
    in.flight.rules = QStringLiteral("X");
    // Five letters, so not a location indicator, and not the word None either.
    in.secondAlternate = QStringLiteral("TURKU");
    in.flight.dateOfFlight = QDate();
    const FlightPlanMessage m = buildFlightPlanMessage(in);
    QCOMPARE(m.refusals,
             (QStringList{
                 "Item 8: the flight rules must be I, V, Y or Z, not 'X'",
                 // One message, split for the line's length.
                 // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                 "Item 10: R (PBN approved) needs the aircraft's PBN/ indicator, which is not "
                 "stored",
                 "Item 13: the EOBT must be HHMM in UTC, 0000 to 2359, not '12:00'",
                 "Item 15: the SID name 'HYV.1A' does not make a designator of 2 to 7 letters "
                 "and digits",
                 "Item 16: the alternate 'TURKU' is not a four-letter location indicator",
                 "Item 18: DOF/ needs a valid date of flight",
             }));
}

void tst_FlightPlanMessage::longItemsAreCarriedOn()
{
    // Twenty user points make an item 15 of about 300 characters; long remarks another.
    FlightPlanInput in = sample();
    // Without a SID the route starts with DCT, which lets the expected text be the joined points
    // alone. The STAR is kept and closes the item.
    in.sidName.clear();
    in.legs.clear();
    QStringList points;
    for (int i = 0; i < 20; ++i) {
        // The digit in each name, P0 to P19, makes the message use the position. With i below 60
        // the minutes stay valid and need no carry, so the expected text can be formed from the
        // same sums.
        in.legs.push_back({"DCT", QStringLiteral("P%1").arg(i), 6000.0 + i, 2400.0 + i});
        points << QStringLiteral("DCT %1N0%2E").arg(6000 + i).arg(2400 + i);
    }
    // Ends in a space after the repeats, which must not survive at the end of a line.
    in.flight.remarks = QStringLiteral("VFR TO IFR TRANSITION AT THE FIRST POINT ").repeated(3);
    const FlightPlanMessage m = buildFlightPlanMessage(in);
    QCOMPARE(m.refusals, QStringList());
    const QStringList lines = m.text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        QVERIFY2(line.size() <= FlightPlanLineLength, qPrintable(line));
        QVERIFY(!line.endsWith(QLatin1Char(' ')));
    }
    // The route reads back whole from its lines; the lines after its first carry no "-".
    const int route = 3;
    // Stops at the line of the destination, the next one to start with a hyphen.
    int end = route + 1;
    while (!lines[end].startsWith(QLatin1Char('-'))) {
        ++end;
    }
    // The item is 336 characters long; requiring five lines makes sure that wrapping really took
    // place.
    QVERIFY(end - route >= 5);
    // Joining with one space must restore the item exactly, so a line break may only take the
    // place of a space and never split a word.
    QCOMPARE(lines.mid(route, end - route).join(QLatin1Char(' ')),
             QStringLiteral("-N0118A050 ") + points.join(QLatin1Char(' ')) +
                 QStringLiteral(" FOR1P"));
    QVERIFY(m.text.contains(QStringLiteral("RMK/VFR TO IFR")));
    // Item 19 has to follow whole after the wrapped remarks, closing bracket included.
    QVERIFY(m.text.endsWith(QStringLiteral("P/002 A/WHITE RED)")));
}

void tst_FlightPlanMessage::coordinates_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("point");
    QTest::newRow("north east") << 6019.02 << 2457.48 << "6019N02457E";
    // Halves are rounded away from zero on the southern and western side as well: 52.5 to 53 and
    // 12.5 to 13.
    QTest::newRow("south west, half minutes up") << -3352.5 << -15112.5 << "3353S15113W";
    // 59.6 minutes round to 60, which must become the next full degree and not 6060N; 9 degrees
    // 59.5 likewise turns into 10 degrees.
    QTest::newRow("minutes carried into degrees") << 6059.6 << -959.5 << "6100N01000W";
    // A small negative latitude that rounds to zero is written as N, so there is no 0000S.
    QTest::newRow("equator and meridian") << -0.2 << 0.0 << "0000N00000E";
    // The limits themselves are valid; the two rows after this one lie just past them.
    QTest::newRow("the pole and 180") << 9000.0 << -18000.0 << "9000N18000W";
    QTest::newRow("beyond the pole") << 9000.5 << 0.0 << "";
    QTest::newRow("beyond 180") << 0.0 << 18000.6 << "";
}

void tst_FlightPlanMessage::coordinates()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, point);
    // A position out of range gives no value, which value_or() turns into the empty string those
    // rows expect.
    QCOMPARE(coordinatePoint(latitude, longitude).value_or(QString()), point);
}

// Only plain values and strings are involved, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_FlightPlanMessage)
#include "tst_flightplanmessage.moc"
