// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/routemap.h"

#include "base/error.h"
#include "db/navdatabase.h"
#include "nav/navigation.h"

#include <QLocale>

#include <cmath>

namespace corvane {

namespace {

// A waypoint row as the map needs it, with its variation for the tracks worked out here.
struct Found {
    // The only part that reaches the map; the other members stay behind for working out legs.
    MapPoint point;
    float packedLatitude = 0; // as stored, which the leg functions take
    float packedLongitude = 0;
    int variation = 0;
};

// Gives nothing where the flight log's numberOf would throw, so that one bad field costs a point
// or a figure and not the map. Text is read with a decimal point whatever the system's language,
// and infinities and NaN are refused.
std::optional<double> numberIn(const QVariant& value)
{
    if (value.isNull()) {
        return std::nullopt;
    }
    bool ok = false;
    const double v = value.typeId() == QMetaType::QString
                         ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                         : value.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<Found> toFound(const RowSet& rows)
{
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const Row& r = rows.first();
    const auto lat = numberIn(r.value(QStringLiteral("latitude")));
    const auto lon = numberIn(r.value(QStringLiteral("longitude")));
    if (!lat || !lon) {
        return std::nullopt;
    }
    Found f;
    f.point.ident = r.text(QStringLiteral("icao_name"));
    f.packedLatitude = static_cast<float>(*lat);
    f.packedLongitude = static_cast<float>(*lon);
    // Both forms are kept: degrees for drawing, the packed floats for LegTrack and LegDistance.
    f.point.latitude = DegMinToDegrees(f.packedLatitude);
    f.point.longitude = DegMinToDegrees(f.packedLongitude);
    // Longitudes up to a full turn are let through, as the projection only takes their sine and
    // cosine.
    if (std::abs(f.point.latitude) > 90 || std::abs(f.point.longitude) > 360) {
        return std::nullopt;
    }
    const QString type = r.text(QStringLiteral("Type"));
    f.point.kind = type == u"AD"    ? MapPointKind::Aerodrome
                   : type == u"Nav" ? navaidKind(r.text(QStringLiteral("freq")))
                                    : MapPointKind::Reporting;
    // A missing or unreadable variation counts as 0, so the point is still drawn. Halves round
    // away from zero: -2.5 becomes -3.
    f.variation =
        static_cast<int>(std::lround(numberIn(r.value(QStringLiteral("Var"))).value_or(0)));
    return f;
}

// toFound reads these columns by name, so both lookups have to select the same list.
const QString Columns = QStringLiteral("icao_name, Type, latitude, longitude, Var, freq");

std::optional<Found> byFirIdent(NavDatabase& db, const QString& fir, const QString& ident)
{
    if (ident.isEmpty()) {
        return std::nullopt;
    }
    return toFound(db.query(
        QStringLiteral("SELECT %1 FROM wpdata WHERE wp_fir=? AND icao_name=? LIMIT 1").arg(Columns),
        {fir, ident}));
}

// An aerodrome by its FIR and identifier, or by the identifier alone as the recalculation's
// first lookups find it.
std::optional<Found> aerodrome(NavDatabase& db, const QString& fir, const QString& ident)
{
    if (auto f = byFirIdent(db, fir, ident)) {
        return f;
    }
    if (ident.isEmpty()) {
        return std::nullopt;
    }
    // The same identifier may stand in several rows; the order by rowid makes the choice the same
    // on every run.
    return toFound(
        db.query(QStringLiteral("SELECT %1 FROM wpdata WHERE icao_name=? ORDER BY rowid LIMIT 1")
                     .arg(Columns),
                 {ident}));
}

// Fills the map's points and legs. m_found runs parallel to the map's points, so one index serves
// both lists; a point appended to the map without add would break that. The map is held by
// reference and must outlive the builder.
class Builder {
public:
    explicit Builder(RouteMap& map) : m_map(map) {}

    // Adds the point; returns its index.
    int add(const Found& f)
    {
        m_map.points.append(f.point);
        m_found.append(f);
        return static_cast<int>(m_map.points.size()) - 1;
    }

    // A track or distance handed in is used as it is, and only an absent one is worked out from
    // the two positions. The indexes must come from add.
    void leg(int from, int to, MapLegKind kind, std::optional<int> track,
             std::optional<int> distance, const QString& procedure = {},
             std::optional<int> line = {})
    {
        const Found& a = m_found.at(from);
        const Found& b = m_found.at(to);
        const float fa = a.packedLatitude;
        const float fo = a.packedLongitude;
        const float ta = b.packedLatitude;
        const float to_ = b.packedLongitude;
        MapLeg l;
        // Both figures are settled before anything is appended, so a failure leaves out the leg
        // while its two points stay on the map.
        try {
            l.track = track ? *track : LegTrack(fa, fo, ta, to_, static_cast<qint16>(a.variation));
            l.distance = distance ? *distance : LegDistance(fa, fo, ta, to_);
        } catch (const Error&) {
            return; // figures out of range: better no line than a wrong one
        }
        l.from = from;
        l.to = to;
        l.kind = kind;
        l.procedure = procedure;
        l.line = line;
        m_map.legs.append(l);
    }

private:
    RouteMap& m_map;
    QList<Found> m_found;
};

// A procedure's name, or nothing for the sentinels that say there is none.
QString procedureName(const QString& name)
{
    QString n = name.trimmed();
    if (n.isEmpty() || n == u"Omnidirectional" || n == u"N/A" || n == u"None") {
        return {};
    }
    return n;
}

// The alternates' legs from the destination, the second flown from the first.
void addAlternates(NavDatabase& db, Builder& b, const Row& e, int destination)
{
    auto text = [&](const char* column) { return e.text(QString::fromLatin1(column)).trimmed(); };
    int from = destination;
    for (const auto& [fir, name] : {std::pair{"ALT_fir", "ALT_name"}, {"ALT2_fir", "ALT2_name"}}) {
        // Alternates use the same sentinels as procedures, so None or an empty name ends the chain
        // before a query is made.
        const QString ident = procedureName(text(name));
        const auto alt = ident.isEmpty() ? std::nullopt : aerodrome(db, text(fir), ident);
        if (!alt) {
            break; // the second alternate is flown from the first
        }
        const int here = b.add(*alt);
        b.leg(from, here, MapLegKind::Alternate, std::nullopt, std::nullopt);
        from = here;
    }
}

} // namespace

// Sorts by number alone: 112.5 is a Vor and 350 an Ndb, while 118, an empty text or one that is
// not a number stays a plain Navaid.
MapPointKind navaidKind(const QString& frequency)
{
    bool ok = false;
    const double f = QLocale::c().toDouble(frequency.trimmed(), &ok);
    if (ok && f >= 108 && f < 118) {
        return MapPointKind::Vor;
    }
    if (ok && f >= 190 && f <= 1750) {
        return MapPointKind::Ndb;
    }
    return MapPointKind::Navaid;
}

// Builds as much of the route as can be found and returns that; a missing departure, checkpoint or
// destination leaves a gap instead of throwing. Without an editor row the map is empty.
RouteMap readRouteMap(NavDatabase& db, const RouteResults& results)
{
    RouteMap map;
    Builder b(map);
    const RowSet info =
        db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name='editor'"));
    if (info.isEmpty()) {
        return map;
    }
    const Row& e = info.first();
    auto text = [&](const char* column) { return e.text(QString::fromLatin1(column)).trimmed(); };

    int last = -1; // the point the next leg starts from; none after a missing checkpoint
    if (const auto dep = aerodrome(db, text("departure_fir"), text("departure_AD"))) {
        last = b.add(*dep);
    }
    bool first = true;
    for (const Row& r : db.query(QStringLiteral(
             "SELECT Line, FIR, CheckPoint, MT, dist FROM route_editor ORDER BY Line"))) {
        const auto found = byFirIdent(db, r.text(QStringLiteral("FIR")).trimmed(),
                                      r.text(QStringLiteral("CheckPoint")).trimmed());
        // Taken from the first row whether or not its checkpoint is found. If it is missing, no
        // leg is marked as the SID, and the second checkpoint does not inherit the name.
        const bool sid = first;
        first = false;
        if (!found) {
            last = -1; // the next found checkpoint starts a new line
            continue;
        }
        Found f = *found;
        // The editor's row number ties the point and its leg to the grid row, which is how a
        // selected line can be marked.
        f.point.line = static_cast<int>(r.value(QStringLiteral("Line")).toLongLong());
        const int here = b.add(f);
        if (last >= 0) {
            const auto mt = numberIn(r.value(QStringLiteral("MT")));
            const auto dist = numberIn(r.value(QStringLiteral("dist")));
            // The editor's own track and distance are preferred. The casts cut off a fraction, so
            // 87.6 becomes 87.
            b.leg(last, here, sid ? MapLegKind::Sid : MapLegKind::EnRoute,
                  mt ? std::optional<int>(static_cast<int>(*mt)) : std::nullopt,
                  dist ? std::optional<int>(static_cast<int>(*dist)) : std::nullopt,
                  sid ? procedureName(text("SID_name")) : QString(), f.point.line);
        }
        last = here;
    }
    const auto dest = aerodrome(db, text("destination_fir"), text("destination_AD"));
    // The alternates are measured from the destination, so without it they are left out too and
    // the map ends with the checkpoints.
    if (!dest) {
        return map;
    }
    const int destination = b.add(*dest);
    if (last >= 0) {
        // Text that is not a number reads as 0, and the distance is then worked out from the
        // positions. A value such as 12.6 is rounded to 13.
        const double star = QLocale::c().toDouble(results.txtSTARdist);
        b.leg(last, destination, MapLegKind::Star, std::nullopt,
              star > 0 ? std::optional<int>(static_cast<int>(std::lround(star))) : std::nullopt,
              procedureName(text("STAR_name")));
    }
    // Does not depend on last: the alternates are drawn even when the final checkpoint was missing
    // and there is no STAR leg.
    addAlternates(db, b, e, destination);
    return map;
}

} // namespace corvane
