// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/navlog.h"

#include "base/error.h"
#include "flightlog/columnname.h"
#include "flightlog/fuelplan.h"
#include "flightlog/printsources.h"
#include "flightlog/textmask.h"
#include "nav/rounding.h"

#include <cmath>

namespace corvane {

namespace {

// Writes the navigation log as one text: a head, a taxi row, a row per leg, then rows for the
// arrival, notes and the two data boxes. The left part of a row comes from legLeft or a filler and
// the right part from fuelBlock, so two independent lists, legs and fuel figures, share the same
// rows. buildNavigationLog drives both and keeps the running state in the FuelPlan: elapsed for
// the legs, clock_minutes and reserve_minutes for the fuel. fuelBlock therefore has to be called
// once per row, in rising order.
QString mask(const char* m)
{
    return QString::fromLatin1(m);
}

// Fills the place of legLeft's text on rows that have no leg, so that the fuel block stays in its
// column.
const QString BlankLeft(49, QLatin1Char(' '));
const QString TimeForm = QStringLiteral("  ____/___ ");

// Values the fuel block reads besides the plan.
struct BlockInputs {
    QString totalTime;
    QString destination;
    QString altNames;
    qint16 ffTaxi;
    qint16 ff65;
    qint16 holding;
    qint16 finalRes;
    qint16 extra;
};

// F(i): the fuel block piece beside row i. Forming it moves the running values on, as the pilot
// reads the block downwards.
QString fuelBlock(int i, FuelPlan& p, const BlockInputs& in)
{
    auto hm = [](double minutes) { return timeOfDay(minutes, false); };
    QString f;
    switch (i) {
    case 2: {
        // Taxi fuel is added to the trip fuel as a fixed amount, not multiplied by a time. The sum
        // is printed twice, under the two fuel columns.
        const qint16 burn = add16(p.trip_fuel, in.ffTaxi);
        f = hm(p.clock_minutes) + QStringLiteral(" Burn   ") + applyMask(burn, mask("      @@@@")) +
            applyMask(burn, mask("  @@@@"));
        break;
    }
    case 3:
        f = hm(p.route_res_time) + QStringLiteral(" Route res  ") +
            applyMask(p.route_res_fuel, mask("  @@@@"));
        // The clock is moved on after its row is formed, so a row shows its own time and a later
        // total row shows the sum. With the clock at 90 and 5, 20, 30 and 30 minutes for rows 3 to
        // 6, the minimum ramp row shows 175 minutes.
        p.clock_minutes = add16(p.clock_minutes, p.route_res_time);
        // Set, not added: the reserve total starts afresh here, and rows 4 to 6 add to it. The
        // same figures give 85 minutes in row 7.
        p.reserve_minutes = p.route_res_time;
        break;
    case 4:
        f = hm(p.alt_time) + QStringLiteral(" Alt ") + applyMask(in.altNames, mask("!@@@@@@@@@")) +
            applyMask(p.alt_fuel, mask(" @@@"));
        p.clock_minutes = add16(p.clock_minutes, p.alt_time);
        p.reserve_minutes = add16(p.reserve_minutes, p.alt_time);
        break;
    case 5:
        // The time is in minutes and ff65 is taken per hour, so 20 minutes at 1000 give 333.3,
        // printed as 333. The fraction is dropped, not rounded.
        f = hm(in.holding) + QStringLiteral(" Holding   ") +
            applyMask(static_cast<long long>(std::floor(in.holding / 60.0 * in.ff65)),
                      mask("    @@@"));
        p.clock_minutes = add16(p.clock_minutes, in.holding);
        p.reserve_minutes = add16(p.reserve_minutes, in.holding);
        break;
    case 6:
        f = hm(in.finalRes) + QStringLiteral(" Final res   ") +
            applyMask(static_cast<long long>(std::floor(in.finalRes / 60.0 * in.ff65)),
                      mask("  @@@"));
        p.clock_minutes = add16(p.clock_minutes, in.finalRes);
        p.reserve_minutes = add16(p.reserve_minutes, in.finalRes);
        break;
    case 7:
        // Only the time is a running sum of the rows above; the fuel is the plan's own reserves
        // figure.
        f = hm(p.reserve_minutes) + QStringLiteral(" Reserves   ") +
            applyMask(p.reserves, mask("  @@@@")) + applyMask(p.reserves, mask("  @@@@"));
        break;
    case 8:
        // Comes before the additional fuel is counted, so neither the time nor the amount includes
        // it.
        f = hm(p.clock_minutes) + QStringLiteral(" Minimum ramp       ") +
            applyMask(add16(in.ffTaxi, add16(p.reserves, p.trip_fuel)), mask("@@@@"));
        break;
    case 9: {
        // Here the fuel is given and the time follows from it: 500 at 2500 per hour last 12
        // minutes. The double keeps the division from being cut to a whole number.
        const double extraMinutes = double(in.extra) / in.ff65 * 60.0;
        f = hm(extraMinutes) + QStringLiteral(" Additional         ") +
            applyMask(in.extra, mask("@@@@"));
        p.clock_minutes = toInt16(p.clock_minutes + extraMinutes);
        break;
    }
    case 10:
        // Row 9 has already moved the clock on, so this time includes the additional fuel, as the
        // amount does.
        f = hm(p.clock_minutes) + QStringLiteral(" Planned ramp       ") +
            applyMask(add16(add16(in.ffTaxi, in.extra), add16(p.reserves, p.trip_fuel)),
                      mask("@@@@"));
        break;
    default:
        // Rows after the tenth have no fuel figure; a long route still asks for them and gets an
        // empty text.
        break;
    }
    return f;
}

QString legLeft(const LogLeg& leg, bool first, float elapsed)
{
    QString airway = QStringLiteral("SID  ");
    // The first leg is labelled SID whatever airway its row holds. Its label is five characters
    // wide, as the airway mask is on the other legs.
    if (!first) {
        airway = applyMask(leg.awy.isEmpty() ? QStringLiteral(" ") : leg.awy, mask("!@@@@@"));
    }
    return airway + applyMask(checkpointField(leg, first), mask("!@@@@@@@@@@@")) +
           QStringLiteral("   ") + zeroPadded(leg.mt, 3) + applyMask(leg.dist, mask("  @@@")) +
           applyMask(leg.ete, mask("  @@@")) + QLatin1Char(' ') + timeOfDay(elapsed, true) +
           TimeForm;
}

} // namespace

AltTexts altTexts(const PrintSources& s)
{
    const Row& info = s.info;
    const RouteResults& r = s.results;
    AltTexts t;
    // The text None in the second alternate's FIR marks a route with a single alternate. The
    // distances are then passed on as the results hold them, without a mask or a slash.
    if (info.text(col("ALT2_fir")) == QLatin1String("None")) {
        t.names = applyMask(info.text(col("ALT_name")), mask("!@@@@"));
        t.levels = QString::number(int16Of(info, col("ALT_fl")));
        t.distances = r.txtALT;
        t.directs = r.txtALTdct;
        return t;
    }
    const QString slash = QStringLiteral("/");
    // All four texts keep the same order, first alternate before the slash and second after it, so
    // that they can be read against each other.
    t.names = info.text(col("ALT_name")) + slash + info.text(col("ALT2_name"));
    t.levels = applyMask(int16Of(info, col("ALT_fl")), mask("@@@")) + slash +
               applyMask(int16Of(info, col("ALT2_fl")), mask("@@@"));
    t.distances = applyMask(r.txtALT, mask("@@@")) + slash + applyMask(r.Alt2dist, mask("@@@"));
    t.directs = applyMask(r.txtALTdct, mask("@@@")) + slash + applyMask(r.Alt2dct, mask("@@@"));
    return t;
}

QString checkpointField(const LogLeg& leg, bool firstLeg)
{
    const Row& wp = leg.waypoint;
    const QString type = wp.text(col("Type"));
    if (type == QLatin1String("Nav")) {
        return wp.text(col("nav_aid_ident")).left(3) + QLatin1Char(' ') + wp.text(col("freq"));
    }
    // Only the departure end of the route shows an MSA here; an aerodrome met on a later leg falls
    // through to the plain identifier, cut to ten characters.
    if (firstLeg && type == QLatin1String("AD")) {
        return wp.text(col("icao_name")).left(4) + QLatin1Char(' ') + wp.text(col("MSA"));
    }
    return wp.text(col("icao_name")).left(10);
}

namespace {

// The sheet's head: the route, level, distances and weights, the crew line and the column
// headings.
QString navLogHeader(const PrintSources& s, const FuelPlan& p, const AltTexts& alt,
                     const QString& dateText)
{
    const Row& info = s.info;
    const Row& ac = s.aircraft;
    const RouteResults& r = s.results;
    const QString blankLine = CrLf + CrLf;
    QString log;
    log += applyMask(info.text(col("departure_AD")) + QLatin1Char('-') +
                         info.text(col("destination_AD")) + QStringLiteral(" (-") + alt.names +
                         QLatin1Char(')'),
                     mask("!@@@@@@@@@@@@@@@@@@@@@@@")) +
           info.text(col("ac")) + QStringLiteral("    ") + dateText + CrLf;
    log += applyMask(int16Of(info, col("cruise_level")), mask("FL    @@@")) +
           applyMask(alt.levels, mask(" @@@@@@@      ")) +
           applyMask(ac.text(col("Type")), mask("!@@@@@@")) +
           QStringLiteral("   DOW    Payld      ZFW      TOW       LW") + CrLf;
    // The limits stand under ZFW, TOW and LW of the heading above. DOW and payload have no limit,
    // so the gap in the text spans their columns.
    log += QStringLiteral("Dist") + applyMask(r.txtTotDist, mask(" @@@@ ")) +
           applyMask(alt.distances, mask("@@@@@@@")) +
           QStringLiteral("      Max                      ") +
           applyMask(int16Of(ac, col("mzfw")), mask("@@@@@")) +
           applyMask(int16Of(ac, col("mtow")), mask("    @@@@@")) +
           applyMask(int16Of(ac, col("mlw")), mask("    @@@@@")) + CrLf;
    // The planned weights fill all five columns, and the row below leaves the same five open for
    // the actual figures to be written in by hand.
    log += QStringLiteral("DCT") + applyMask(p.direct_distance, mask("  @@@@")) +
           applyMask(alt.directs, mask(" @@@@@@@")) + QStringLiteral("      Plan ") +
           applyMask(p.dow, mask("  @@@@@")) + applyMask(p.payload, mask("    @@@@@")) +
           applyMask(p.zfw, mask("    @@@@@")) + applyMask(p.tow, mask("    @@@@@")) +
           applyMask(p.lw, mask("    @@@@@")) + blankLine;
    log +=
        QStringLiteral("Crew ____________      Act    _____    _____    _____    _____    _____") +
        blankLine;
    log += NavLogColumns + blankLine;
    return log;
}

// The taxi row: the departure, its MSA and the taxi time and fuel.
QString taxiRow(const PrintSources& s, const FuelPlan& p)
{
    // The taxi time comes from the departure's own row and the taxi fuel from the aircraft's. A
    // taxi_out that does not hold a number throws and ends the whole log.
    const Row& dep = s.departure;
    return QStringLiteral("     ") +
           applyMask(dep.text(col("icao_name")) + QLatin1Char(' ') + dep.text(col("MSA")),
                     mask("!@@@@@@@@@@")) +
           QString(18, QLatin1Char(' ')) + clockDigits(p.taxi_time) + QStringLiteral("  ____/___") +
           QLatin1Char(' ') + shortClockDigits(toInt16(numberOf(dep, col("taxi_out")))) +
           QStringLiteral(" Taxi out") +
           applyMask(int16Of(s.aircraft, col("ff_taxi")), mask("      @@@")) + CrLf + CrLf;
}

} // namespace

QString buildNavigationLog(const PrintSources& s, FuelPlan& p, const QString& dateText)
{
    const Row& info = s.info;
    const Row& ac = s.aircraft;
    const RouteResults& r = s.results;
    const AltTexts alt = altTexts(s);
    const QString blankLine = CrLf + CrLf;

    // The head and the taxi row only read the plan, so they can be written before the rows below
    // start to change it.
    QString log = navLogHeader(s, p, alt, dateText);
    log += taxiRow(s, p);

    // The block's inputs are converted here, before the first leg is written, so a field without a
    // number or outside 16 bits throws at this point and not midway through the rows.
    const BlockInputs in{.totalTime = r.txtTotTime,
                         .destination = s.destination.text(col("icao_name")),
                         .altNames = alt.names,
                         .ffTaxi = int16Of(ac, col("ff_taxi")),
                         .ff65 = int16Of(ac, col("ff_65_cruise")),
                         .holding = int16Of(info, col("holding")),
                         .finalRes = int16Of(info, col("final_res")),
                         .extra = int16Of(info, col("extra_fuel"))};

    // First leg, with the trip figure.
    log += legLeft(s.legs.front(), true, p.elapsed) + in.totalTime + QStringLiteral(" Trip ") +
           applyMask(in.destination, mask("!@@@@")) + applyMask(p.trip_fuel, mask("     @@@")) +
           blankLine;

    // Further legs, then the STAR row, a row for notes and the headings of the two data boxes;
    // the fuel block runs to row 10 whatever the number of legs.
    const double starTime = resultNumber(r.txtSTARtime, col("txtSTARtime"));
    // The first leg is already written beside the trip figure, which is why the legs go on from
    // index 1 and the fuel rows from 2.
    std::size_t nextLeg = 1;
    int rowsAfterLegs = 0;
    for (int i = 2;; ++i) {
        // Formed before the kind of row is chosen, because each row needs its piece and the
        // running times must advance exactly once per pass.
        const QString f = fuelBlock(i, p, in);
        if (nextLeg < s.legs.size()) {
            const LogLeg& leg = s.legs[nextLeg++];
            // The leg's time is added before the row is written, so the ETO shown is the one at
            // the leg's end.
            p.elapsed = p.elapsed + static_cast<float>(leg.ete);
            log += legLeft(leg, false, p.elapsed) + f + blankLine;
            continue;
        }
        ++rowsAfterLegs;
        if (rowsAfterLegs == 1) {
            const Row& dest = s.destination;
            log += QStringLiteral("STAR ") +
                   applyMask(dest.text(col("icao_name")) + QLatin1Char(' ') + dest.text(col("MSA")),
                             mask("!@@@@@@@@@@@")) +
                   QString(8, QLatin1Char(' ')) + applyMask(r.txtSTARdist, mask("@@@")) +
                   QLatin1Char(' ') + applyMask(r.txtSTARtime, mask(" @@@")) + QLatin1Char(' ') +
                   timeOfDay(starTime + double(p.elapsed), true) + TimeForm + f + blankLine;
        } else if (rowsAfterLegs == 3) {
            log +=
                QStringLiteral("T/O DATA                       LDG DATA          ") + f + blankLine;
        } else {
            log += BlankLeft + f + blankLine;
        }
        // Both lists must be finished: the three closing rows and the ten fuel rows. With one leg
        // the closing rows are 2 to 4 and blank ones follow up to 10; with ten legs they are 11 to
        // 13, beside an empty fuel block, and the log ends at 13.
        if (rowsAfterLegs >= 3 && i >= 10) {
            break;
        }
    }
    // The last line is written even when there is no warning text, so the log ends with a line end
    // in either case.
    log += p.range_warning + CrLf;
    return log;
}

} // namespace corvane
