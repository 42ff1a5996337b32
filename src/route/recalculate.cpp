// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/recalculate.h"

#include "base/error.h"
#include "base/preferences.h"
#include "base/typednumber.h"
#include "db/navdatabase.h"
#include "nav/navigation.h"
#include "nav/performance.h"
#include "nav/rounding.h"
#include "route/recalculationvalues.h"

#include <QLocale>
#include <cstdlib>
#include <memory>
#include <vector>

namespace corvane {

namespace {

// --- Values as the recalculation reads them (route/recalculationvalues.h) ----------------------

using recalculation::hoursAndMinutes;
using recalculation::numberOf;
using recalculation::numberOfText;
using recalculation::numberText;
using recalculation::throwNull;
using recalculation::whole;

// A failure already worded for the pilot: it names the point, leg or field that stops the
// recalculation. Never leaves this file.
constexpr int kCause = -1;

[[noreturn]] void throwCause(const QString& cause)
{
    throw Error(kCause, cause);
}

// A waypoint as the legs use it. Variation, elevation and transition altitude are converted only
// where they are used, so that a blank elevation of a reporting point fails nothing.
struct Point {
    float latitude = 0;
    float longitude = 0;
    QVariant var;
    QVariant elevation;
    QVariant tranAlt;
    QString label; // "the departure aerodrome EFHK (FIR EFES)", for the cause of a failure

    qint16 variation() const { return field(var, "variation"); }
    qint16 elevationFeet() const { return field(elevation, "elevation"); }
    qint16 transitionAltitude() const { return field(tranAlt, "transition altitude"); }

private:
    qint16 field(const QVariant& value, const char* name) const
    {
        try {
            return whole(value, name);
        } catch (const Error& e) {
            throwCause(value.isNull()
                           ? QStringLiteral("%1 has no %2").arg(label, QLatin1String(name))
                           : QStringLiteral("the %1 of %2 cannot be used (%3)")
                                 .arg(QLatin1String(name), label, e.description()));
        }
    }
};

// The pilot's words for a failure of one stage.
QString reasonOf(const Error& e)
{
    switch (e.number()) {
    case kCause:
        return e.description();
    case ErrorNumber::InvalidArgument:
        return QStringLiteral("the wind is stronger than the airspeed");
    case ErrorNumber::DivisionByZero:
        return QStringLiteral("a speed or rate of the aircraft is 0");
    default:
        return e.description();
    }
}

qint16 distance(const Point& a, const Point& b)
{
    return LegDistance(a.latitude, a.longitude, b.latitude, b.longitude);
}

qint16 track(const Point& from, const Point& to, qint16 variation)
{
    return LegTrack(from.latitude, from.longitude, to.latitude, to.longitude, variation);
}

// A heading is kept in 0..360 by one turn either way; 0 and 360 both stay as they are.
qint16 wrapHeading(int heading)
{
    if (heading > 360) {
        heading -= 360;
    }
    if (heading < 0) {
        heading += 360;
    }
    return toInt16(heading);
}

qint16 sum16(int a, int b)
{
    return toInt16(double(a) + double(b));
}

// One row of route_editor: what the legs read, the computed values as they stand, and the
// checkpoint's waypoint when there is one.
struct Leg {
    QVariant line;
    QVariant fir;
    QVariant checkPoint;
    QVariant wd;
    QVariant ws;
    QVariant mt;
    QVariant dist;
    QVariantList waypoint; // latitude, longitude, Var, elevation, tran_alt; empty when not found
};

// Aircraft performance and the editor row's figures, all as 16-bit whole numbers.
struct Inputs {
    qint16 cruiseLevel = 0;
    qint16 departureQnh = 0;
    qint16 destinationQnh = 0;
    qint16 cruiseTas = 0;
    qint16 cruiseFuelFlow = 0;
    qint16 climbRate = 0;
    qint16 climbTas = 0;
    qint16 climbFuelFlow = 0;
    qint16 descentRate = 0;
    qint16 descentTas = 0;
    qint16 descentFuelFlow = 0;
    qint16 departureElevation = 0;
    qint16 departureTranAlt = 0;
};

// How the leg pass ended.
enum class LegPass { Complete, MissingCheckpoint, Failed };

const QString PointColumns = QStringLiteral("latitude, longitude, Var, elevation, tran_alt");

class RouteCalculation {
public:
    RouteCalculation(NavDatabase& db, const Preferences& preferences,
                     const RouteWindowState& previous)
        : m_db(db), m_preferences(preferences), m_state(previous)
    {
    }

    Recalculation run();

private:
    bool preliminaries();
    void readLegs();
    void sidStarDistances(const Row& e, const Leg& first, const Leg& last);
    void readAircraft(const Row& e);
    bool firstLeg();
    LegPass enRouteLegs();
    void arrival();
    struct AlternateLeg {
        qint16 time = 0;
        qint16 fuel = 0;
    };
    AlternateLeg secondAlternate(const Row& e, const Point& alternate, qint16 destElevation,
                                 qint16 destTranAlt);
    void retimeDescent(qint16 destElevation, qint16 destTranAlt);
    bool totals();

    Point pointByIdent(const QVariant& ident, const QString& role);
    Point pointByFirIdent(const QVariant& fir, const QVariant& ident, const QString& role);
    static Point checkpoint(const Leg& leg);
    void noteCause(const QString& cause);
    void storeLeg(Leg& leg, qint16 mt, qint16 mh, qint16 dist, qint16 gs, qint16 ete);

    NavDatabase& m_db;
    const Preferences& m_preferences;
    RouteWindowState m_state;

    std::vector<Leg> m_legs;
    std::unique_ptr<Row> m_editor;
    QString m_cause; // the first failure's cause, in the pilot's words
    Inputs m_in;
    Point m_departure;
    Point m_firstAlternate;
    int m_sidDistance = 0;
    qint16 m_elapsedClimb = 0;
    Point m_lastFrom; // the checkpoint the leg pass reached last, for the arrival
    qint16 m_starTime = 0;
};

Point toPoint(const RowSet& rows, const QString& label)
{
    if (rows.isEmpty()) {
        throwCause(label + QStringLiteral(" is not in the waypoint database"));
    }
    const Row& row = rows.first();
    return {static_cast<float>(numberOf(row.value(0), "latitude")),
            static_cast<float>(numberOf(row.value(1), "longitude")),
            row.value(2),
            row.value(3),
            row.value(4),
            label};
}

Point RouteCalculation::pointByIdent(const QVariant& ident, const QString& role)
{
    if (ident.toString().isEmpty()) {
        throwCause(QStringLiteral("no %1 is chosen").arg(role));
    }
    // The first row found: the one stored first.
    return toPoint(m_db.query(QStringLiteral("SELECT %1 FROM wpdata WHERE icao_name=? "
                                             "ORDER BY rowid LIMIT 1")
                                  .arg(PointColumns),
                              {ident}),
                   QStringLiteral("the %1 %2").arg(role, ident.toString()));
}

Point RouteCalculation::pointByFirIdent(const QVariant& fir, const QVariant& ident,
                                        const QString& role)
{
    if (ident.toString().isEmpty()) {
        throwCause(QStringLiteral("no %1 is chosen").arg(role));
    }
    return toPoint(
        m_db.query(QStringLiteral("SELECT %1 FROM wpdata WHERE wp_fir=? AND "
                                  "icao_name=? LIMIT 1")
                       .arg(PointColumns),
                   {fir, ident}),
        QStringLiteral("the %1 %2 (FIR %3)").arg(role, ident.toString(), fir.toString()));
}

QString checkpointLabel(const Leg& leg)
{
    return QStringLiteral("the checkpoint %1 of line %2 (FIR %3)")
        .arg(leg.checkPoint.toString(), leg.line.toString(), leg.fir.toString());
}

// The leg's checkpoint by its FIR and identifier, as read with the legs.
Point RouteCalculation::checkpoint(const Leg& leg)
{
    if (leg.waypoint.isEmpty()) {
        throw Error(ErrorNumber::NoCurrentRecord,
                    checkpointLabel(leg) + QStringLiteral(" is not in the waypoint database"));
    }
    const QVariantList& w = leg.waypoint;
    return {static_cast<float>(numberOf(w.at(0), "latitude")),
            static_cast<float>(numberOf(w.at(1), "longitude")),
            w.at(2),
            w.at(3),
            w.at(4),
            checkpointLabel(leg)};
}

void RouteCalculation::noteCause(const QString& cause)
{
    if (m_cause.isEmpty()) {
        m_cause = cause;
    }
}

void RouteCalculation::storeLeg(Leg& leg, qint16 mt, qint16 mh, qint16 dist, qint16 gs, qint16 ete)
{
    m_db.execute(QStringLiteral("UPDATE route_editor SET MT=?, MH=?, dist=?, GS=?, ETE=? "
                                "WHERE Line=?"),
                 {mt, mh, dist, gs, ete, leg.line});
    leg.mt = mt;
    leg.dist = dist;
}

// Stage 1: the end points, the aircraft and the figures every later stage needs. Any failure
// means the preliminaries are incomplete; nothing has been written.
bool RouteCalculation::preliminaries()
{
    try {
        readLegs();
        const RowSet editorRows =
            m_db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"));
        if (editorRows.isEmpty()) {
            throwCause(QStringLiteral("the edited route's preliminaries are not in the database"));
        }
        m_editor = std::make_unique<Row>(editorRows.first());
        const Row& e = *m_editor;
        if (m_legs.empty()) {
            throwCause(QStringLiteral("the route has no checkpoints"));
        }
        const Leg& first = m_legs.front();
        const Leg& last = m_legs.back();

        sidStarDistances(e, first, last);
        readAircraft(e);

        // From here on the departure is the aerodrome of the departure FIR.
        m_departure = pointByFirIdent(e.value(QStringLiteral("departure_fir")),
                                      e.value(QStringLiteral("departure_AD")),
                                      QStringLiteral("departure aerodrome"));
        const Point firstCheckpoint = checkpoint(first);
        m_firstAlternate =
            pointByFirIdent(e.value(QStringLiteral("ALT_fir")), e.value(QStringLiteral("ALT_name")),
                            QStringLiteral("first alternate"));
        m_in.departureElevation = m_departure.elevationFeet();
        m_in.departureTranAlt = m_departure.transitionAltitude();
        m_lastFrom = firstCheckpoint;
        return true;
    } catch (const Error& e) {
        noteCause(
            e.number() == kCause || e.number() == ErrorNumber::NoCurrentRecord
                ? e.description()
                : QStringLiteral("a preliminary value cannot be used (%1)").arg(e.description()));
        return false;
    }
}

// Every leg of the edited route with its checkpoint's waypoint, where there is one.
void RouteCalculation::readLegs()
{
    // Every checkpoint in the same pass, by its FIR and identifier: one indexed join instead
    // of a lookup per leg. (wp_fir, icao_name) is unique, so a leg meets at most one waypoint.
    const RowSet rows = m_db.query(QStringLiteral(
        "SELECT r.Line, r.FIR, r.CheckPoint, r.WD, r.WS, r.MT, r.dist, w.latitude, "
        "w.longitude, w.Var, w.elevation, w.tran_alt, w.rowid FROM route_editor AS r "
        "LEFT JOIN wpdata AS w ON w.wp_fir = r.FIR AND w.icao_name = r.CheckPoint "
        "ORDER BY r.Line"));
    m_legs.reserve(static_cast<size_t>(rows.size()));
    for (const Row& r : rows) {
        const QVariantList& v = r.values();
        m_legs.push_back({v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5), v.at(6),
                          v.at(12).isNull() ? QVariantList() : v.mid(7, 5)});
    }
}

// The SID's and the STAR's distances: their lengths, plus the direct distances from the
// aerodromes to the first and last checkpoints where the route says to add them.
void RouteCalculation::sidStarDistances(const Row& e, const Leg& first, const Leg& last)
{
    const Point departureByIdent = pointByIdent(e.value(QStringLiteral("departure_AD")),
                                                QStringLiteral("departure aerodrome"));
    const Point firstCheckpoint = checkpoint(first);
    const int sidDirect = distance(departureByIdent, firstCheckpoint);

    const Point destinationByIdent = pointByIdent(e.value(QStringLiteral("destination_AD")),
                                                  QStringLiteral("destination aerodrome"));
    const Point lastCheckpoint = checkpoint(last);
    const int starDirect = distance(destinationByIdent, lastCheckpoint);

    const qint16 sidLength = whole(e, "SID_Length");
    m_sidDistance = numberOf(e.value(QStringLiteral("SID_Add")), "SID_Add") != 0
                        ? sidLength + sidDirect
                        : sidLength;
    m_state.sidLength = QString::number(m_sidDistance);
    const qint16 starLength = whole(e, "STAR_length");
    m_state.results.txtSTARdist = QString::number(
        numberOf(e.value(QStringLiteral("STAR_add")), "STAR_add") != 0 ? starLength + starDirect
                                                                       : starLength);
}

// The route's aircraft (the preferred one when the route names none), its performance at the
// chosen power setting, and the route's level and pressures.
void RouteCalculation::readAircraft(const Row& e)
{
    QString registration = e.text(QStringLiteral("ac"));
    if (registration.isEmpty()) {
        registration = m_preferences.defAC;
    }
    const RowSet aircraftRows = m_db.query(
        QStringLiteral("SELECT * FROM acdata WHERE registration=? LIMIT 1"), {registration});
    if (aircraftRows.isEmpty()) {
        throwCause(
            QStringLiteral("the aircraft %1 is not in the aircraft database").arg(registration));
    }
    const Row& aircraft = aircraftRows.first();
    const auto performance = [&](const char* column) {
        try {
            return whole(aircraft, column);
        } catch (const Error&) {
            throwCause(QStringLiteral("the aircraft %1 has no usable %2")
                           .arg(registration, QLatin1String(column)));
        }
    };
    const bool highPower = e.text(QStringLiteral("cruise_setting")) == u"High Power";
    m_in.cruiseLevel = whole(e, "cruise_level");
    m_in.departureQnh = whole(e, "departure_QNH");
    m_in.destinationQnh = whole(e, "destination_QNH");
    m_in.cruiseTas = performance(highPower ? "cruise_tas75" : "cruise_tas65");
    m_in.cruiseFuelFlow = performance(highPower ? "ff_75_cruise" : "ff_65_cruise");
    m_in.climbRate = performance("climb_rate");
    m_in.climbTas = performance("climb_tas");
    m_in.climbFuelFlow = performance("ff_climb");
    m_in.descentRate = performance("descent_rate");
    m_in.descentTas = performance("descent_tas");
    m_in.descentFuelFlow = performance("ff_descent");
}

// Stage 2: departure aerodrome to the first checkpoint, the SID distance as its length.
bool RouteCalculation::firstLeg()
{
    try {
        Leg& leg = m_legs.front();
        const qint16 var = m_departure.variation();
        const qint16 ws = whole(leg.ws, "WS");
        const qint16 wd = whole(leg.wd, "WD");
        const qint16 dist = toInt16(m_sidDistance);
        const qint16 mt = track(m_departure, m_lastFrom, var);
        const int mh = mt + WindCorrectionAngle(mt, m_in.cruiseTas, ws, wd, var);
        const qint16 gs = GroundSpeed(mt, m_in.cruiseTas, ws, wd, var);
        const qint16 climbGs = GroundSpeed(mt, m_in.climbTas, ws, wd, var);
        const qint16 ete =
            LegTime(dist, gs, climbGs, 0, m_in.cruiseLevel, m_in.climbRate, m_in.departureElevation,
                    m_in.departureQnh, m_in.departureTranAlt);
        storeLeg(leg, mt, wrapHeading(mh), dist, gs, ete);
        m_elapsedClimb = ete;
        return true;
    } catch (const Error& e) {
        const Leg& leg = m_legs.front();
        noteCause(QStringLiteral("line %1, from the departure aerodrome to %2 (WD %3, WS %4): %5")
                      .arg(leg.line.toString(), leg.checkPoint.toString(), leg.wd.toString(),
                           leg.ws.toString(), reasonOf(e)));
        return false;
    }
}

// Stage 3: every further leg from the previous checkpoint. A row that fails is left as it was,
// and so is every row after it.
LegPass RouteCalculation::enRouteLegs()
{
    for (size_t i = 0; i < m_legs.size(); ++i) {
        try {
            const Point from = checkpoint(m_legs[i]);
            m_lastFrom = from;
            if (i + 1 == m_legs.size()) {
                return LegPass::Complete;
            }
            Leg& leg = m_legs[i + 1];
            Point to;
            try {
                to = checkpoint(leg);
            } catch (const Error& err) {
                if (err.number() == ErrorNumber::NoCurrentRecord) {
                    noteCause(err.description());
                    return LegPass::MissingCheckpoint;
                }
                throw;
            }
            const qint16 var = from.variation();
            const qint16 ws = whole(leg.ws, "WS");
            const qint16 wd = whole(leg.wd, "WD");
            const qint16 dist = distance(from, to);
            const qint16 mt = track(from, to, var);
            const int mh = mt + WindCorrectionAngle(mt, m_in.cruiseTas, ws, wd, var);
            const qint16 gs = GroundSpeed(mt, m_in.cruiseTas, ws, wd, var);
            const qint16 climbGs = GroundSpeed(mt, m_in.climbTas, ws, wd, var);
            const qint16 ete =
                LegTime(dist, gs, climbGs, m_elapsedClimb, m_in.cruiseLevel, m_in.climbRate,
                        m_in.departureElevation, m_in.departureQnh, m_in.departureTranAlt);
            const qint16 elapsed = sum16(m_elapsedClimb, ete);
            storeLeg(leg, mt, wrapHeading(mh), dist, gs, ete);
            m_elapsedClimb = elapsed;
        } catch (const Error& e) {
            if (i + 1 < m_legs.size()) {
                const Leg& leg = m_legs[i + 1];
                noteCause(QStringLiteral("line %1, from %2 to %3 (WD %4, WS %5): %6")
                              .arg(leg.line.toString(), m_legs[i].checkPoint.toString(),
                                   leg.checkPoint.toString(), leg.wd.toString(), leg.ws.toString(),
                                   reasonOf(e)));
            } else {
                noteCause(reasonOf(e));
            }
            return LegPass::Failed;
        }
    }
    return LegPass::Complete;
}

// Stage 4: STAR time, the alternates and the descent re-timing of the last legs. Throws on the
// first failure; what was set before it stays.
void RouteCalculation::arrival()
{
    const Row& e = *m_editor;
    const Leg& last = m_legs.back();
    RouteResults& r = m_state.results;

    const qint16 star = toInt16(numberOfText(r.txtSTARdist, "txtSTARdist"));
    const qint16 cruiseGs = GroundSpeed(whole(last.mt, "MT"), m_in.cruiseTas, whole(last.ws, "WS"),
                                        whole(last.wd, "WD"), m_lastFrom.variation());
    if (cruiseGs == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
    // star x 60 / speed rather than star / speed x 60, so that an exact half stays exact.
    m_starTime = toInt16(double(star) * 60.0 / double(cruiseGs));

    const Point destination = pointByFirIdent(e.value(QStringLiteral("destination_fir")),
                                              e.value(QStringLiteral("destination_AD")),
                                              QStringLiteral("destination aerodrome"));
    const qint16 destElevation = destination.elevationFeet();
    const qint16 destTranAlt = destination.transitionAltitude();
    const Point alternate =
        pointByFirIdent(e.value(QStringLiteral("ALT_fir")), e.value(QStringLiteral("ALT_name")),
                        QStringLiteral("first alternate"));

    AlternateLeg second;
    if (e.text(QStringLiteral("ALT2_fir")) != u"None") {
        second = secondAlternate(e, alternate, destElevation, destTranAlt);
    } else {
        r.Alt2dist = 0;
    }

    const qint16 direct = distance(destination, alternate);
    r.txtALTdct = QString::number(direct);
    const qint16 altDistance = sum16(direct, whole(e, "ALT_dist"));
    r.txtALT = QString::number(altDistance);
    const qint16 ws = whole(e, "ALT_ws");
    const qint16 wd = whole(e, "ALT_wd");
    const qint16 level = whole(e, "ALT_fl");
    const qint16 t1 = track(destination, alternate, destination.variation());
    // The cruise uses the alternate's variation and the climb the destination's, as the planner
    // always has.
    const qint16 g1 = GroundSpeed(t1, m_in.cruiseTas, ws, wd, alternate.variation());
    const qint16 c1 = GroundSpeed(t1, m_in.climbTas, ws, wd, destination.variation());
    const qint16 altTime = LegTime(altDistance, g1, c1, 0, level, m_in.climbRate, destElevation,
                                   m_in.destinationQnh, destTranAlt);
    r.txtAltTime = QString::number(sum16(second.time, altTime));
    const qint16 altFuel =
        TripFuel(level, destTranAlt, m_in.destinationQnh, destElevation, alternate.elevationFeet(),
                 m_in.cruiseFuelFlow, m_in.climbFuelFlow, m_in.descentFuelFlow,
                 static_cast<float>(altTime) / 60.0f, m_in.climbRate, m_in.descentRate);
    r.txtAltBurn = QString::number(sum16(altFuel, second.fuel));

    retimeDescent(destElevation, destTranAlt);
}

// The leg from the first alternate to the second, its distances stored in the results.
RouteCalculation::AlternateLeg RouteCalculation::secondAlternate(const Row& e,
                                                                 const Point& alternate,
                                                                 qint16 destElevation,
                                                                 qint16 destTranAlt)
{
    RouteResults& r = m_state.results;
    const Point second =
        pointByFirIdent(e.value(QStringLiteral("ALT2_fir")), e.value(QStringLiteral("ALT2_name")),
                        QStringLiteral("second alternate"));
    r.Alt2dct = distance(alternate, second);
    r.Alt2dist = sum16(r.Alt2dct, whole(e, "ALT2_dist"));
    const qint16 var = alternate.variation();
    const qint16 ws = whole(e, "ALT2_ws");
    const qint16 wd = whole(e, "ALT2_wd");
    const qint16 level = whole(e, "ALT2_fl");
    const qint16 t2 = track(alternate, second, var);
    const qint16 g2 = GroundSpeed(t2, m_in.cruiseTas, ws, wd, var);
    const qint16 c2 = GroundSpeed(t2, m_in.climbTas, ws, wd, var);
    const qint16 time = LegTime(r.Alt2dist, g2, c2, 0, level, m_in.climbRate, destElevation,
                                m_in.destinationQnh, destTranAlt);
    const qint16 fuel = TripFuel(level, destTranAlt, m_in.destinationQnh, alternate.elevationFeet(),
                                 second.elevationFeet(), m_in.cruiseFuelFlow, m_in.climbFuelFlow,
                                 m_in.descentFuelFlow, static_cast<float>(time) / 60.0f,
                                 m_in.climbRate, m_in.descentRate);
    return {time, fuel};
}

// The last legs flown in the descent, timed anew at the descent's speed.
void RouteCalculation::retimeDescent(qint16 destElevation, qint16 destTranAlt)
{
    // The descent: the pressure correction always applies here, whatever the transition altitude.
    const int height =
        m_in.cruiseLevel * 100 + ClimbPressureCorrection(m_in.destinationQnh) - destElevation;
    if (m_in.descentRate == 0) {
        throw Error(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    }
    const qint16 descentMinutes = toInt16(double(height) / double(m_in.descentRate));
    qint16 elapsed = 0;
    for (auto it = m_legs.rbegin(); it != m_legs.rend() && elapsed < descentMinutes; ++it) {
        const qint16 ete = LegTime(whole(it->dist, "dist"), m_in.cruiseTas, m_in.descentTas,
                                   elapsed, m_in.cruiseLevel, m_in.descentRate, destElevation,
                                   m_in.destinationQnh, destTranAlt);
        m_db.execute(QStringLiteral("UPDATE route_editor SET ETE=? WHERE Line=?"), {ete, it->line});
        elapsed = sum16(elapsed, ete);
    }
}

// Stage 5: the route totals from the stored rows, plus the STAR.
bool RouteCalculation::totals()
{
    try {
        RouteResults& r = m_state.results;
        const double totalDistance =
            numberOf(m_db.query(QStringLiteral("SELECT SUM(dist) AS tot_dist FROM route_editor"))
                         .first()
                         .value(0),
                     "tot_dist") +
            numberOfText(r.txtSTARdist, "txtSTARdist");
        const double flightTime =
            numberOf(m_db.query(QStringLiteral("SELECT SUM(ETE) AS tot_ftime FROM route_editor"))
                         .first()
                         .value(0),
                     "tot_ftime");
        const double minutes = flightTime + m_starTime;
        r.txtTotDist = numberText(totalDistance);
        r.txtTotTime = hoursAndMinutes(static_cast<int>(minutes));
        r.txtTotITime = numberText(minutes / 60.0);
        r.txtSTARtime = QString::number(m_starTime);
        return true;
    } catch (const Error& e) {
        noteCause(QStringLiteral("the route totals: ") + reasonOf(e));
        return false;
    }
}

Recalculation RouteCalculation::run()
{
    const RouteWindowState previous = m_state;
    try {
        Transaction tx(m_db);
        bool printable = preliminaries();
        if (printable) {
            if (firstLeg()) {
                const LegPass pass = enRouteLegs();
                // A leg that cannot be flown (a wind stronger than the airspeed) or a checkpoint
                // missing from the waypoints leaves stale figures in the rows after it: the route
                // must not be printed until it is mended.
                if (pass != LegPass::Complete) {
                    printable = false;
                }
                try {
                    arrival();
                } catch (const Error& e) {
                    // Alternate figures of an earlier route would stay in the results.
                    noteCause(QStringLiteral("the arrival and alternates: ") + reasonOf(e));
                    printable = false;
                }
            } else {
                printable = false;
            }
            if (!totals()) {
                printable = false;
            }
        }
        tx.commit();
        return {m_state, printable, {}, printable ? QString() : m_cause};
    } catch (const Error& e) {
        // The rows could not be written: nothing of this run holds.
        return {previous, false, e.description(),
                QStringLiteral("the figures could not be stored (%1)").arg(e.description())};
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        return {previous, false, what,
                QStringLiteral("the figures could not be stored (%1)").arg(what)};
    }
}

} // namespace

Recalculation RecalculateRoute(NavDatabase& db, const Preferences& preferences,
                               const RouteWindowState& previous)
{
    return RouteCalculation(db, preferences, previous).run();
}

QString unprintableNote(const QString& cause)
{
    QString note = QStringLiteral("NOTE ! All required preliminary information has not been "
                                  "entered yet. Unable to print at this time");
    if (!cause.isEmpty()) {
        note += QLatin1Char('\n') + cause.left(1).toUpper() + cause.mid(1) + QLatin1Char('.');
    }
    return note;
}

QStringList missingCheckpoints(NavDatabase& db)
{
    QStringList missing;
    for (const Row& r : db.query(
             QStringLiteral("SELECT r.CheckPoint, r.Line, r.FIR FROM route_editor AS r "
                            "LEFT JOIN wpdata AS w ON w.wp_fir = r.FIR AND "
                            "w.icao_name = r.CheckPoint WHERE w.rowid IS NULL ORDER BY r.Line"))) {
        missing << QStringLiteral("%1 of line %2 (FIR %3)")
                       .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
    }
    return missing;
}

} // namespace corvane
