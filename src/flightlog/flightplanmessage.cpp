// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/flightplanmessage.h"

#include <QRegularExpression>
#include <cmath>

namespace corvane {

namespace {

// Turns the plain values of a flight into the items of an ICAO flight plan and joins them into the
// message text. Each group of items is cleaned, checked and stored by its own function, and these
// functions append what they object to to one shared list of refusals instead of stopping at the
// first. The text is assembled from the stored items afterwards, which can add refusals for words
// too long for a line. If the list holds anything at the end, the text is withheld but the items
// are still returned for the form.
bool isLettersAndDigits(const QString& text, int shortest, int longest)
{
    if (text.size() < shortest || text.size() > longest) {
        return false;
    }
    for (const QChar c : text) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return true;
}

// Compares with the plain capitals A to Z, so lower case, digits and accented letters fail.
// Callers pass text through clean() first. Equal bounds ask for an exact length, as 4, 4 does for
// a location indicator.
bool isLetters(const QString& text, int shortest, int longest)
{
    if (text.size() < shortest || text.size() > longest) {
        return false;
    }
    for (const QChar c : text) {
        if (!(c >= u'A' && c <= u'Z')) {
            return false;
        }
    }
    return true;
}

// A free text that can stand inside an item: printable ASCII, none of the characters that
// separate items and messages.
bool isSendable(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == u'-' || c == u'(' || c == u')') {
            return false;
        }
    }
    return true;
}

// Trims the ends, turns each inner run of blanks, tabs or line breaks into one blank and makes
// capitals: " life  jackets " becomes "LIFE JACKETS". The checks run on this result, while many
// refusals quote the text as it was typed.
QString clean(const QString& text)
{
    return text.simplified().toUpper();
}

// Pads with zeros on the left: 95 in width 4 gives "0095". The width is a minimum, so a larger
// number comes out longer, and callers check or clamp the range to keep the field's length.
QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// 95 minutes gives "0135". The result has four digits for 0 to 5999 minutes, a range the callers
// ensure beforehand.
QString hhmm(int minutes)
{
    return digits(minutes / 60, 2) + digits(minutes % 60, 2);
}

// Expects cleaned text, as the comparison is with capitals. An empty airway and "DCT" both mean a
// direct leg.
bool isAirway(const QString& airway)
{
    return !airway.isEmpty() && airway != u"DCT";
}

// One message line per item, carried on at blanks when longer than a line may be.
class Lines {
public:
    // Keeps a reference to the caller's list, so a word that is too long is reported together with
    // the refusals from the items. The list must outlive this object.
    explicit Lines(QStringList& refusals) : m_refusals(refusals) {}

    void add(const QString& item, const QString& name)
    {
        const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (const QString& word : words) {
            // A single word cannot be broken at a blank. Returning here leaves out the rest of the
            // item, which does no harm because the refusal makes buildFlightPlanMessage withhold
            // the whole text.
            if (word.size() > FlightPlanLineLength) {
                m_refusals << QStringLiteral("%1: '%2' is longer than a line of %3 characters")
                                  .arg(name, word.left(20) + QStringLiteral("..."))
                                  .arg(FlightPlanLineLength);
                return;
            }
            // The 1 counts the joining blank. A line of 60 characters takes a word of 8, as 60 + 1
            // + 8 = 69, but a word of 9 starts a new line. The test for an empty line keeps a
            // blank line from being stored before the first word.
            if (!line.isEmpty() && line.size() + 1 + word.size() > FlightPlanLineLength) {
                m_lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // Stores what the loop still holds, as a line is otherwise stored only when the next word
        // does not fit.
        m_lines << line;
    }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList& m_refusals;
    QStringList m_lines;
};

// Builds the route as the SID or DCT, the first point, then an airway or DCT with a point for each
// further stretch, and the STAR if there is one. Names that do not fit are added to the refusals
// but the work goes on, so that one pass reports them all. Only a route without legs returns
// early, because the code below needs a first leg.
QString route(const FlightPlanInput& in, QStringList& refusals)
{
    QStringList parts;
    const std::optional<QString> sid = procedureDesignator(in.sidName);
    if (sid && !isLettersAndDigits(*sid, 2, 7)) {
        refusals << QStringLiteral("Item 15: the SID name '%1' does not make a designator of 2 to "
                                   "7 letters and digits")
                        .arg(in.sidName);
    }
    const std::optional<QString> star = procedureDesignator(in.starName);
    if (star && !isLettersAndDigits(*star, 2, 7)) {
        refusals << QStringLiteral("Item 15: the STAR name '%1' does not make a designator of 2 "
                                   "to 7 letters and digits")
                        .arg(in.starName);
    }
    if (in.legs.empty()) {
        refusals << QStringLiteral("Item 15: the route has no legs");
        return {};
    }

    // A checkpoint of 2 to 5 letters is filed by its name. Any other, such as one with a digit or
    // a longer place name, is filed by its coordinates. The empty text returned for an impossible
    // position comes with a refusal, so it does not reach a message.
    auto point = [&](const FlightPlanLeg& leg) {
        QString ident = clean(leg.checkpoint);
        if (isLetters(ident, 2, 5)) {
            return ident;
        }
        const std::optional<QString> position = coordinatePoint(leg.latitude, leg.longitude);
        if (!position) {
            refusals << QStringLiteral("Item 15: the position of %1 is beyond 90 degrees of "
                                       "latitude or 180 degrees of longitude")
                            .arg(leg.checkpoint);
            return QString();
        }
        return *position;
    };

    // The first leg's airway is not used: the SID, or DCT without one, leads to the first point.
    // The loop therefore starts at the second leg.
    parts << (sid ? *sid : QStringLiteral("DCT")) << point(in.legs.front());
    for (std::size_t i = 1; i < in.legs.size(); ++i) {
        // The cleaned name is what gets compared and filed, so a difference in capitals or outer
        // blanks does not split a run along one airway.
        const QString airway = clean(in.legs[i].airway);
        if (isAirway(airway) && !isLettersAndDigits(airway, 2, 7)) {
            refusals << QStringLiteral("Item 15: the airway '%1' to %2 is not 2 to 7 letters and "
                                       "digits")
                            .arg(in.legs[i].airway, in.legs[i].checkpoint);
        }
        // A run of legs along one airway is filed as the airway and the run's last point.
        if (isAirway(airway) && i + 1 < in.legs.size() && clean(in.legs[i + 1].airway) == airway) {
            // With legs to B and C along Y12 and then a direct leg to D, B is skipped and the
            // parts read "Y12 C DCT D". Direct legs are not joined in this way, as isAirway is
            // false for them, so each of their points is filed.
            continue;
        }
        parts << (isAirway(airway) ? airway : QStringLiteral("DCT")) << point(in.legs[i]);
    }
    if (star) {
        parts << *star;
    }
    return parts.join(QLatin1Char(' '));
}

QString level(const FlightPlanInput& in, QStringList& refusals)
{
    // The bounds keep digits() at three characters. A refused level leaves the item empty.
    if (in.cruiseLevel <= 0 || in.cruiseLevel > 999) {
        refusals << QStringLiteral("Item 15: the cruise level %1 does not fit three digits")
                        .arg(in.cruiseLevel);
        return {};
    }
    // The level is in hundreds of feet and the transition altitude in feet. With a transition
    // altitude of 5000, level 50 gives 5000 and is filed as "A050", while 55 gives 5500 and is
    // filed as "F055".
    const bool altitude = in.cruiseLevel * 100 <= in.transitionAltitude;
    return (altitude ? QStringLiteral("A") : QStringLiteral("F")) + digits(in.cruiseLevel, 3);
}

QString otherInformation(const FlightPlanInput& in, QStringList& refusals)
{
    const AircraftFlightPlan& a = in.aircraft;
    QStringList parts;
    // Adds "NAME/text" for a value that is set. An empty value is skipped without a refusal, and
    // one that cannot be sent is refused and left out while the others are still added.
    auto indicator = [&](const char* name, const QString& value) {
        const QString text = clean(value);
        if (text.isEmpty()) {
            return;
        }
        const QString label = QString::fromLatin1(name) + QLatin1Char('/');
        if (!isSendable(text)) {
            refusals << QStringLiteral("Item 18: %1 holds a character that cannot be sent: "
                                       "'-', '(', ')' or one beyond plain letters and digits")
                            .arg(label);
            return;
        }
        parts << label + text;
    };
    // The order in which Doc 4444 lists them.
    indicator("PBN", a.pbn);
    indicator("NAV", a.nav);
    indicator("COM", a.com);
    indicator("DAT", a.dat);
    indicator("SUR", a.sur);
    // An invalid date is just left out here. The refusal for it comes from buildFlightPlanMessage.
    if (in.flight.dateOfFlight.isValid()) {
        parts << QStringLiteral("DOF/") + in.flight.dateOfFlight.toString(QStringLiteral("yyMMdd"));
    }
    indicator("SEL", a.sel);
    indicator("CODE", a.code);
    indicator("PER", a.per);
    indicator("RMK", in.flight.remarks);
    // Item 18 may not be blank: a zero stands for no other information.
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(QLatin1Char(' '));
}

void supplementary(const FlightPlanInput& in, FlightPlanItems& it, QStringList& refusals)
{
    const std::optional<int> endurance =
        enduranceMinutes(in.rampFuel, in.taxiFuel, in.unusableFuel, in.cruiseFuelFlow);
    // Both refusals leave the endurance field empty. The upper limit is 99 * 60 + 59 = 5999
    // minutes, the most that HHMM can hold.
    if (!endurance) {
        refusals << QStringLiteral("Item 19: the endurance cannot be worked out: the planned fuel "
                                   "leaves none usable, or the cruise fuel flow is zero");
    } else if (*endurance > 99 * 60 + 59) {
        refusals << QStringLiteral("Item 19: the endurance of %1 minutes does not fit HHMM")
                        .arg(*endurance);
    } else {
        it.endurance = hhmm(*endurance);
    }
    const std::optional<int>& pob = in.flight.personsOnBoard;
    // No number given is accepted and filed as "TBN". Only a number outside 1 to 999 is refused.
    if (pob && (*pob < 1 || *pob > 999)) {
        refusals << QStringLiteral("Item 19: persons on board must be 1 to 999, not %1").arg(*pob);
    }
    // The clamp keeps the form's field at three digits even when the number was refused: 4 gives
    // "004" and 1200 gives "999".
    it.persons = pob ? digits(std::clamp(*pob, 0, 999), 3) : QStringLiteral("TBN");
    const QString survival = clean(in.aircraft.survival);
    // Empty text passes the check and stays empty, and messageText then leaves the part out.
    if (isSendable(survival)) {
        it.survival = survival;
    } else {
        refusals << QStringLiteral("Item 19: the survival equipment holds a character that "
                                   "cannot be sent: '-', '(', ')' or one beyond plain letters "
                                   "and digits");
    }
    const QString colour = clean(in.aircraft.colour);
    if (isSendable(colour)) {
        it.colour = colour;
    } else {
        refusals << QStringLiteral("Item 19: A/ holds a character that cannot be sent: '-', "
                                   "'(', ')' or one beyond plain letters and digits");
    }
}

} // namespace

// The comparisons with "Omnidirectional" and "N/A" are made before the change to capitals and
// match that exact spelling. "Abc 1A (RNAV)" is cut to "Abc 1A " and becomes "ABC1A". A name that
// starts with "(" gives an empty designator rather than nothing, so route() refuses it instead of
// filing DCT.
std::optional<QString> procedureDesignator(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == u"Omnidirectional" || trimmed == u"N/A") {
        return std::nullopt;
    }
    QString designator = trimmed.section(QLatin1Char('('), 0, 0);
    designator.remove(QRegularExpression(QStringLiteral("\\s")));
    return designator.toUpper();
}

std::optional<QString> coordinatePoint(double latitude, double longitude)
{
    // Packed degrees and minutes to whole minutes; minutes past 59 carry into the degrees.
    auto minutes = [](double packed) {
        // The sign is taken off first so that floor cuts south and west values towards zero as it
        // does north and east ones. It comes back as the letter at the end. 6019.0 splits into 60
        // degrees and 19 minutes, which is 3619 minutes. 5959.7 gives 3599.7, rounds to 3600 and
        // is filed as 6000.
        const double magnitude = std::fabs(packed);
        const double degrees = std::floor(magnitude / 100.0);
        return static_cast<long>(std::floor(degrees * 60.0 + (magnitude - degrees * 100.0) + 0.5));
    };
    const long lat = minutes(latitude);
    const long lon = minutes(longitude);
    // The limits are tested on the rounded minutes, so exactly 90 degrees (5400) and 180 degrees
    // (10800) are accepted.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || lat > 90L * 60 ||
        lon > 180L * 60) {
        return std::nullopt;
    }
    // A position that rounds to zero minutes takes N or E even if it was slightly negative: a
    // latitude of -0.3 gives "0000N".
    return digits(int(lat / 60), 2) + digits(int(lat % 60), 2) +
           (latitude < 0 && lat != 0 ? QStringLiteral("S") : QStringLiteral("N")) +
           digits(int(lon / 60), 3) + digits(int(lon % 60), 2) +
           (longitude < 0 && lon != 0 ? QStringLiteral("W") : QStringLiteral("E"));
}

// With 106 ramp, 2 taxi and 4 unusable, 100 is usable. At 36 an hour that lasts 166.67 minutes and
// gives 166, as rounding up would claim time the fuel does not cover.
std::optional<int> enduranceMinutes(double rampFuel, double taxiFuel, double unusableFuel,
                                    double cruiseFuelFlow)
{
    const double usable = rampFuel - taxiFuel - unusableFuel;
    // The comparisons are written negated so that a value that is not a number also ends here,
    // since it compares false with everything.
    if (!(usable > 0) || !(cruiseFuelFlow > 0)) {
        return std::nullopt;
    }
    const double minutes = std::floor(usable * 60.0 / cruiseFuelFlow);
    // Keeps the conversion to int within range when the flow is tiny. Results from 6000 minutes up
    // to this bound are returned, and supplementary() refuses them with their figure.
    if (!std::isfinite(minutes) || minutes > 1e6) {
        return std::nullopt;
    }
    return static_cast<int>(minutes);
}

namespace {

// Items 7 to 10: the aircraft, the flight rules and type of flight, the equipment.
void aircraftItems(const FlightPlanInput& in, FlightPlanItems& it, QStringList& refusals)
{
    // "ab-cde" becomes "ABCDE". The hyphen has to go because it separates the items of the
    // message.
    it.identification = clean(in.registration);
    it.identification.remove(QLatin1Char(' '));
    it.identification.remove(QLatin1Char('-'));
    if (!isLettersAndDigits(it.identification, 2, 7)) {
        refusals << QStringLiteral("Item 7: the registration %1 does not make an aircraft "
                                   "identification of 2 to 7 letters and digits")
                        .arg(in.registration);
    }
    it.rules = clean(in.flight.rules);
    // The test is on the cleaned text, so a lower-case "i" is accepted and filed as "I". An empty
    // value is refused.
    if (!QStringList{"I", "V", "Y", "Z"}.contains(it.rules)) {
        refusals << QStringLiteral("Item 8: the flight rules must be I, V, Y or Z, not '%1'")
                        .arg(in.flight.rules);
    }
    it.type = clean(in.flight.type);
    if (!QStringList{"G", "S", "N", "M", "X"}.contains(it.type)) {
        refusals << QStringLiteral("Item 8: the type of flight must be G, S, N, M or X, not '%1'")
                        .arg(in.flight.type);
    }

    it.aircraftType = clean(in.aircraftType);
    if (!isLettersAndDigits(it.aircraftType, 2, 4)) {
        refusals << QStringLiteral("Item 9: the aircraft type '%1' is not a designator of 2 to 4 "
                                   "letters and digits")
                        .arg(in.aircraftType);
    }
    // A stored category takes precedence, and only an empty one is worked out from the maximum
    // take-off weight and its unit. The check below covers both.
    it.wake = clean(in.aircraft.wake);
    if (it.wake.isEmpty()) {
        it.wake = defaultWakeCategory(in.mtow, in.unitWeights);
    }
    if (!QStringList{"L", "M", "H", "J"}.contains(it.wake)) {
        refusals << QStringLiteral("Item 9: the wake turbulence category must be L, M, H or J, "
                                   "not '%1'")
                        .arg(in.aircraft.wake);
    }
    // Blanks are dropped before the form is checked, so "SDFG RY/S" is accepted as "SDFGRY/S". The
    // pattern asks for exactly one slash with at least one letter or digit on each side.
    it.equipment = clean(in.equipment).remove(QLatin1Char(' '));
    static const QRegularExpression equipmentForm(QStringLiteral("^[A-Z0-9]+/[A-Z0-9]+$"));
    if (!equipmentForm.match(it.equipment).hasMatch()) {
        refusals << QStringLiteral("Item 10: the equipment '%1' is not written as radio and "
                                   "navigation equipment / surveillance, for example SDFGRY/S")
                        .arg(in.equipment);
    } else if (it.equipment.section(QLatin1Char('/'), 0, 0).contains(QLatin1Char('R')) &&
               clean(in.aircraft.pbn).isEmpty()) {
        // Reached only when the part before the slash holds an R. An R after the slash belongs to
        // surveillance and does not ask for PBN/.
        refusals << QStringLiteral("Item 10: R (PBN approved) needs the aircraft's PBN/ "
                                   "indicator, which is not stored");
    }
}

// Item 13: the departure aerodrome and the estimated off-block time.
void departureItems(const FlightPlanInput& in, FlightPlanItems& it, QStringList& refusals)
{
    it.departure = clean(in.departure);
    if (!isLetters(it.departure, 4, 4)) {
        refusals << QStringLiteral("Item 13: the departure aerodrome '%1' is not a four-letter "
                                   "location indicator")
                        .arg(in.departure);
    }
    it.eobt = in.flight.eobt.trimmed();
    // Hours 00 to 19 or 20 to 23, then minutes 00 to 59. "2400", "0960" and "09:30" do not match.
    // An empty time is tested first so that it gets a message of its own.
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3])[0-5][0-9]$"));
    if (it.eobt.isEmpty()) {
        refusals << QStringLiteral("Item 13: the EOBT is not given: type it as HHMM in UTC");
    } else if (!time.match(it.eobt).hasMatch()) {
        refusals << QStringLiteral("Item 13: the EOBT must be HHMM in UTC, 0000 to 2359, not '%1'")
                        .arg(in.flight.eobt);
    }
}

// Item 15: the cruising speed and level, and the route.
void routeItems(const FlightPlanInput& in, FlightPlanItems& it, QStringList& refusals)
{
    if (in.cruiseTas < 1 || in.cruiseTas > 9999) {
        refusals << QStringLiteral("Item 15: the cruise true airspeed %1 kt does not fit N and "
                                   "four digits")
                        .arg(in.cruiseTas);
    }
    // The clamp keeps the field at N and four digits for the form even when the speed was refused:
    // 95 gives "N0095" and 12000 gives "N9999".
    it.speed = QStringLiteral("N") + digits(std::clamp(in.cruiseTas, 0, 9999), 4);
    it.level = level(in, refusals);
    it.route = route(in, refusals);
}

// Item 16: the destination, the total estimated elapsed time and the alternates.
void destinationItems(const FlightPlanInput& in, FlightPlanItems& it, QStringList& refusals)
{
    it.destination = clean(in.destination);
    if (!isLetters(it.destination, 4, 4)) {
        refusals << QStringLiteral("Item 16: the destination '%1' is not a four-letter location "
                                   "indicator")
                        .arg(in.destination);
    }
    if (in.totalMinutes < 0 || in.totalMinutes > 99 * 60 + 59) {
        refusals << QStringLiteral("Item 16: the total estimated elapsed time of %1 minutes does "
                                   "not fit HHMM")
                        .arg(in.totalMinutes);
    }
    // Clamped for the form in the same way. The refusal above keeps the altered time out of a
    // filed message.
    it.eet = hhmm(std::clamp(in.totalMinutes, 0, 99 * 60 + 59));
    QStringList alternates;
    // Each pass appends exactly one entry, empty or not, so both positions read after the loop
    // exist and a second alternate keeps its place when the first is not set.
    for (const QString& alternate : {in.alternate, in.secondAlternate}) {
        const QString a = clean(alternate);
        if (a.isEmpty() || a == u"NONE") {
            alternates << QString();
            continue;
        }
        if (!isLetters(a, 4, 4)) {
            refusals << QStringLiteral("Item 16: the alternate '%1' is not a four-letter location "
                                       "indicator")
                            .arg(alternate);
        }
        alternates << a;
    }
    it.alternate = alternates[0];
    it.secondAlternate = alternates[1];
}

// The message's lines from the items; a word longer than a line is refused.
QString messageText(const FlightPlanItems& it, QStringList& refusals)
{
    // The time follows the destination without a blank, as in "ABCD0135", so the two cannot be
    // parted at a line end.
    QStringList destination{it.destination + it.eet};
    // Alternates that are not set are dropped here, as an empty entry would leave a stray blank in
    // the item.
    for (const QString& a : {it.alternate, it.secondAlternate}) {
        if (!a.isEmpty()) {
            destination << a;
        }
    }
    QStringList endurance{QStringLiteral("E/") + it.endurance, QStringLiteral("P/") + it.persons};
    if (!it.survival.isEmpty()) {
        endurance << it.survival;
    }
    if (!it.colour.isEmpty()) {
        endurance << QStringLiteral("A/") + it.colour;
    }

    Lines lines(refusals);
    // Items 7 and 8 share this line. Passing the values in one call replaces the markers in a
    // single pass, so a percent sign inside a value is not taken for a marker.
    lines.add(QStringLiteral("(FPL-%1-%2%3").arg(it.identification, it.rules, it.type),
              QStringLiteral("Item 7"));
    lines.add(QStringLiteral("-%1/%2-%3").arg(it.aircraftType, it.wake, it.equipment),
              QStringLiteral("Item 9"));
    lines.add(QStringLiteral("-") + it.departure + it.eobt, QStringLiteral("Item 13"));
    lines.add(QStringLiteral("-") + it.speed + it.level + QLatin1Char(' ') + it.route,
              QStringLiteral("Item 15"));
    lines.add(QStringLiteral("-") + destination.join(QLatin1Char(' ')), QStringLiteral("Item 16"));
    lines.add(QStringLiteral("-") + it.otherInformation, QStringLiteral("Item 18"));
    // The closing bracket is attached to the last word, so it counts towards that line's length
    // and cannot end up alone on a line.
    lines.add(QStringLiteral("-") + endurance.join(QLatin1Char(' ')) + QLatin1Char(')'),
              QStringLiteral("Item 19"));
    return lines.text();
}

} // namespace

FlightPlanMessage buildFlightPlanMessage(const FlightPlanInput& in)
{
    QStringList refusals;
    FlightPlanItems it;
    aircraftItems(in, it, refusals);
    departureItems(in, it, refusals);
    routeItems(in, it, refusals);
    destinationItems(in, it, refusals);
    // This check is needed because otherInformation drops an invalid date silently.
    if (!in.flight.dateOfFlight.isValid()) {
        refusals << QStringLiteral("Item 18: DOF/ needs a valid date of flight");
    }
    it.otherInformation = otherInformation(in, refusals);
    supplementary(in, it, refusals);
    // The text is built even when there are refusals already, since this step can add more for
    // words that are too long. It must therefore come before the list is tested.
    const QString text = messageText(it, refusals);
    if (!refusals.isEmpty()) {
        // The items go back with the refusals so that the form can still be shown.
        return {QString(), refusals, it};
    }
    return {text, {}, it};
}

} // namespace corvane
