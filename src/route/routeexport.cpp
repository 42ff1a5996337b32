// SPDX-License-Identifier: GPL-3.0-or-later
#include "route/routeexport.h"

#include "base/error.h"
#include "base/prompter.h"
#include "base/safefile.h"
#include "db/navdatabase.h"
#include "nav/navigation.h"
#include "refdata/coordinates.h"
#include "route/routestorage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace corvane {

namespace {

const QString FplNamespace = QStringLiteral("http://www8.garmin.com/xmlschemas/FlightPlan/v1");
const QString GpxNamespace = QStringLiteral("http://www.topografix.com/GPX/1/1");

Error refusal(const QString& text)
{
    return Error(ErrorNumber::InvalidArgument, text);
}

// The waypoint of that FIR and identifier, as every lookup of a route point outside the first pass
// of the recalculation finds it.
std::optional<ExportPoint> findPoint(NavDatabase& db, const QString& fir, const QString& ident)
{
    const RowSet rows = db.query(
        QStringLiteral("SELECT * FROM wpdata WHERE wp_fir = ? AND icao_name = ?"), {fir, ident});
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    const Row& r = rows.first();
    if (r.isNull(QStringLiteral("latitude")) || r.isNull(QStringLiteral("longitude"))) {
        throw refusal(QStringLiteral("%1 of FIR %2 has no position in the waypoint database.")
                          .arg(ident, fir));
    }
    return ExportPoint{.fir = fir,
                       .identifier = ident,
                       .name = r.text(QStringLiteral("wp_name")),
                       .type = r.text(QStringLiteral("Type")),
                       .freq = r.text(QStringLiteral("freq")),
                       .latitude = r.value(QStringLiteral("latitude")).toFloat(),
                       .longitude = r.value(QStringLiteral("longitude")).toFloat()};
}

ExportPoint aerodrome(NavDatabase& db, const Row& header, const char* firColumn,
                      const char* adColumn, const QString& role)
{
    const QString fir = header.text(QString::fromLatin1(firColumn));
    const QString ident = header.text(QString::fromLatin1(adColumn));
    if (ident.isEmpty()) {
        throw refusal(QStringLiteral("The route has no %1 aerodrome.").arg(role));
    }
    const std::optional<ExportPoint> p = findPoint(db, fir, ident);
    if (!p) {
        throw refusal(
            QStringLiteral("The %1 aerodrome %2 of FIR %3 is not in the waypoint database.")
                .arg(role, ident, fir));
    }
    return *p;
}

// Decimal degrees through the planner's own conversion, so the file shows the positions every
// figure of the route was computed from.
double decimalDegrees(float packed)
{
    return double(DegMinToDegrees(packed));
}

QString formatDegrees(double degrees)
{
    QString text = QString::number(degrees, 'f', 5);
    if (text == u"-0.00000") {
        text.remove(0, 1);
    }
    return text;
}

double normalisedLongitude(float packed)
{
    const double lon = decimalDegrees(packed);
    return lon == 180.0 ? -180.0 : lon;
}

void checkPosition(const ExportPoint& p)
{
    const double lat = decimalDegrees(p.latitude);
    const double lon = decimalDegrees(p.longitude);
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90.0 ||
        std::abs(lon) > 180.0) {
        throw refusal(QStringLiteral("The position of %1 of FIR %2 (%3 %4) lies outside the "
                                     "globe; correct it in the waypoint database.")
                          .arg(p.identifier, p.fir, FormatLatitude(p.latitude),
                               FormatLongitude(p.longitude)));
    }
}

// What the planner's point is to a Garmin unit. Navaids are told apart by their frequency as pilots
// write it: MHz of the VOR band, or kHz of the NDB band.
enum class GarminKind { Airport, Vor, Ndb, User };

QString garminTypeName(GarminKind kind)
{
    switch (kind) {
    case GarminKind::Airport:
        return QStringLiteral("AIRPORT");
    case GarminKind::Vor:
        return QStringLiteral("VOR");
    case GarminKind::Ndb:
        return QStringLiteral("NDB");
    case GarminKind::User:
        break;
    }
    return QStringLiteral("USER WAYPOINT");
}

std::optional<GarminKind> navaidKind(const QString& freq)
{
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch m = number.match(freq);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const double f = m.captured(1).toDouble();
    if (f >= 108.0 && f < 118.0) {
        return GarminKind::Vor;
    }
    if (f >= 190.0 && f <= 1750.0) {
        return GarminKind::Ndb;
    }
    return std::nullopt;
}

// The two nationality letters of an ICAO location indicator: the aerodrome's identifier, or the
// FIR of a navaid. Countries with one-letter indicators (Canada, the United States, Russia,
// Australia, China) are divided into regions that the indicator does not tell, and user
// waypoints have no country, so those stay empty rather than name a wrong one.
QString countryCode(const ExportPoint& p, GarminKind kind)
{
    if (kind == GarminKind::User) {
        return {};
    }
    const QString source = kind == GarminKind::Airport ? p.identifier : p.fir;
    static const QRegularExpression indicator(QStringLiteral("^[A-Z]{4}$"));
    if (!indicator.match(source).hasMatch() || QStringLiteral("CKUYZ").contains(source.at(0))) {
        return {};
    }
    return source.left(2);
}

// Control characters other than tab and line ends cannot stand in an XML 1.0 file.
QString xmlText(const QString& text, bool* changed)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xfffe || u == 0xffff) {
            c = QLatin1Char(' ');
            *changed = true;
        }
    }
    return out;
}

bool hasName(const QString& name)
{
    return !name.trimmed().isEmpty() && name != u"N/A";
}

struct FplWaypoint {
    QString identifier;
    GarminKind kind;
    QString country;
    const ExportPoint* point;
};

// The flight plan's name for the route: the route name with the "_" between departure and
// destination as a blank, which the format holds.
QString fplRouteName(const QString& routeName, QStringList& warnings)
{
    QString name = routeName;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    QString held = name.toUpper();
    static const QRegularExpression notHeld(QStringLiteral("[^A-Z0-9 /]"));
    held.remove(notHeld);
    held = held.left(GarminFpl::MaxRouteNameLength).trimmed();
    if (held.isEmpty()) {
        held = QStringLiteral("ROUTE");
    }
    if (held != name) {
        warnings << QStringLiteral("The route name \"%1\" cannot be held by a Garmin flight plan "
                                   "(upper-case letters, digits, blanks and \"/\", at most %2); "
                                   "it is exported as \"%3\".")
                        .arg(routeName)
                        .arg(GarminFpl::MaxRouteNameLength)
                        .arg(held);
    }
    return held;
}

// The point's kind in the flight plan; a navaid on neither a VOR's nor an NDB's frequency is
// exported as a user waypoint, and the pilot is told.
GarminKind fplKind(const ExportPoint& p, QStringList& warnings)
{
    GarminKind kind = GarminKind::User;
    if (p.type == u"AD") {
        kind = GarminKind::Airport;
    } else if (p.type == u"Nav") {
        if (const std::optional<GarminKind> k = navaidKind(p.freq)) {
            kind = *k;
        } else {
            warnings << QStringLiteral("The navaid %1 of FIR %2 has the frequency \"%3\", "
                                       "which is neither a VOR's nor an NDB's; it is exported "
                                       "as a user waypoint.")
                            .arg(p.identifier, p.fir, p.freq);
        }
    }
    return kind;
}

struct FplTable {
    QList<FplWaypoint> waypoints;
    QList<int> routeEntries; // index into waypoints for every route point
};

// One waypoint-table entry per point of the database, however often the route passes it.
// Entries are told apart by identifier, type and country; two different points that would
// share all three get distinct identifiers.
FplTable fplTable(const RouteForExport& route, QStringList& warnings)
{
    QList<FplWaypoint> table;
    QList<int> routeEntries;
    QHash<QString, int> byPoint; // FIR + identifier -> table index
    QSet<QString> keys;
    for (const ExportPoint& p : route.points) {
        const QString pointKey = p.fir + QChar(0) + p.identifier;
        if (const auto seen = byPoint.constFind(pointKey); seen != byPoint.constEnd()) {
            routeEntries << *seen;
            continue;
        }
        const GarminKind kind = fplKind(p, warnings);
        const QString country = countryCode(p, kind);
        const QString held = garminIdentifier(p.identifier);
        auto key = [&](const QString& ident) {
            return ident + QChar(0) + garminTypeName(kind) + QChar(0) + country;
        };
        QString ident = held;
        if (held.isEmpty() || keys.contains(key(held))) {
            const QString base = held.isEmpty() ? QStringLiteral("WPT") : held;
            for (int n = held.isEmpty() ? 1 : 2; ident.isEmpty() || keys.contains(key(ident));
                 ++n) {
                const QString suffix = QString::number(n);
                ident = base.left(GarminFpl::MaxIdentifierLength - suffix.size()) + suffix;
            }
        }
        if (!held.isEmpty() && ident != held) {
            warnings << QStringLiteral("The identifier \"%1\" of FIR %2 would be taken for another "
                                       "point of the route; it is exported as \"%3\".")
                            .arg(p.identifier, p.fir, ident);
        } else if (ident != p.identifier) {
            warnings << QStringLiteral("The identifier \"%1\" of FIR %2 cannot be held by a Garmin "
                                       "flight plan (upper-case letters and digits, at most %3); "
                                       "it is exported as \"%4\".")
                            .arg(p.identifier, p.fir)
                            .arg(GarminFpl::MaxIdentifierLength)
                            .arg(ident);
        }
        keys.insert(key(ident));
        byPoint.insert(pointKey, int(table.size()));
        routeEntries << int(table.size());
        table << FplWaypoint{ident, kind, country, &p};
    }
    return FplTable{table, routeEntries};
}

QByteArray fplDocument(const FplTable& fpl, const QString& routeName)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(FplNamespace);
    xml.writeStartElement(FplNamespace, QStringLiteral("flight-plan"));
    xml.writeStartElement(QStringLiteral("waypoint-table"));
    for (const FplWaypoint& w : fpl.waypoints) {
        xml.writeStartElement(QStringLiteral("waypoint"));
        xml.writeTextElement(QStringLiteral("identifier"), w.identifier);
        xml.writeTextElement(QStringLiteral("type"), garminTypeName(w.kind));
        xml.writeTextElement(QStringLiteral("country-code"), w.country);
        xml.writeTextElement(QStringLiteral("lat"),
                             formatDegrees(decimalDegrees(w.point->latitude)));
        xml.writeTextElement(QStringLiteral("lon"),
                             formatDegrees(normalisedLongitude(w.point->longitude)));
        // The format requires the element; left empty, since 25 characters of capitals would
        // cut most names short.
        xml.writeTextElement(QStringLiteral("comment"), QString());
        xml.writeEndElement();
    }
    xml.writeEndElement(); // waypoint-table
    xml.writeStartElement(QStringLiteral("route"));
    xml.writeTextElement(QStringLiteral("route-name"), routeName);
    xml.writeTextElement(QStringLiteral("flight-plan-index"), QStringLiteral("1"));
    for (int i : fpl.routeEntries) {
        const FplWaypoint& w = fpl.waypoints.at(i);
        xml.writeStartElement(QStringLiteral("route-point"));
        xml.writeTextElement(QStringLiteral("waypoint-identifier"), w.identifier);
        xml.writeTextElement(QStringLiteral("waypoint-type"), garminTypeName(w.kind));
        xml.writeTextElement(QStringLiteral("waypoint-country-code"), w.country);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // route
    xml.writeEndElement(); // flight-plan
    xml.writeEndDocument();
    out.append('\n');
    return out;
}

QByteArray buildFpl(const RouteForExport& route, QStringList& warnings)
{
    if (route.points.size() > GarminFpl::MaxRoutePoints) {
        throw refusal(QStringLiteral("The route has %1 points from departure to destination; a "
                                     "Garmin flight plan holds at most %2. Nothing was exported.")
                          .arg(route.points.size())
                          .arg(GarminFpl::MaxRoutePoints));
    }

    const FplTable fpl = fplTable(route, warnings);
    Q_ASSERT(fpl.waypoints.size() <= GarminFpl::MaxWaypoints);
    return fplDocument(fpl, fplRouteName(route.name, warnings));
}

QByteArray buildGpx(const RouteForExport& route, QStringList& warnings)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(GpxNamespace);
    xml.writeStartElement(GpxNamespace, QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Corvane"));
    xml.writeStartElement(QStringLiteral("rte"));
    bool changed = false;
    xml.writeTextElement(QStringLiteral("name"), xmlText(route.name, &changed));
    xml.writeTextElement(
        QStringLiteral("desc"),
        xmlText(QStringLiteral("%1 to %2").arg(route.departure, route.destination), &changed));
    for (const ExportPoint& p : route.points) {
        xml.writeStartElement(QStringLiteral("rtept"));
        xml.writeAttribute(QStringLiteral("lat"), formatDegrees(decimalDegrees(p.latitude)));
        xml.writeAttribute(QStringLiteral("lon"), formatDegrees(normalisedLongitude(p.longitude)));
        xml.writeTextElement(QStringLiteral("name"), xmlText(p.identifier, &changed));
        if (hasName(p.name)) {
            xml.writeTextElement(QStringLiteral("desc"), xmlText(p.name, &changed));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement(); // rte
    xml.writeEndElement(); // gpx
    xml.writeEndDocument();
    out.append('\n');
    if (changed) {
        warnings << QStringLiteral("Some names hold control characters, which a GPX file cannot "
                                   "hold; they are exported as blanks.");
    }
    return out;
}

} // namespace

RouteForExport readRouteForExport(NavDatabase& db, const QString& savedRoute)
{
    RowSet headers;
    QString legsTable = QStringLiteral("route_editor");
    if (savedRoute.isEmpty()) {
        headers = db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name = 'editor'"));
        if (headers.isEmpty()) {
            throw refusal(QStringLiteral("There is no route in the editor."));
        }
    } else {
        headers = db.query(QStringLiteral("SELECT * FROM route_info WHERE route_name = ? COLLATE "
                                          "NOCASE AND route_name <> 'editor' COLLATE NOCASE"),
                           {savedRoute});
        if (headers.isEmpty() ||
            !db.tableExists(headers.first().text(QStringLiteral("route_name")))) {
            throw refusal(QStringLiteral("There is no saved route named %1.").arg(savedRoute));
        }
        legsTable = headers.first().text(QStringLiteral("route_name"));
    }
    const Row& header = headers.first();

    RouteForExport route;
    const ExportPoint departure =
        aerodrome(db, header, "departure_fir", "departure_AD", QStringLiteral("departure"));
    const ExportPoint destination =
        aerodrome(db, header, "destination_fir", "destination_AD", QStringLiteral("destination"));
    route.departure = departure.identifier;
    route.destination = destination.identifier;
    route.name = savedRoute.isEmpty() ? routeNameOf(route.departure, route.destination)
                                      : header.text(QStringLiteral("route_name"));

    route.points << departure;
    const RowSet legs =
        db.query(QStringLiteral("SELECT Line, FIR, CheckPoint FROM %1 ORDER BY Line")
                     .arg(NavDatabase::quoteIdentifier(legsTable)));
    for (const Row& leg : legs) {
        const QString line = leg.text(QStringLiteral("Line"));
        const QString fir = leg.text(QStringLiteral("FIR"));
        const QString ident = leg.text(QStringLiteral("CheckPoint"));
        if (ident.isEmpty()) {
            throw refusal(QStringLiteral("Line %1 of the route names no checkpoint.").arg(line));
        }
        const std::optional<ExportPoint> p = findPoint(db, fir, ident);
        if (!p) {
            throw refusal(QStringLiteral("The checkpoint %1 of FIR %2 (line %3) is not in the "
                                         "waypoint database.")
                              .arg(ident, fir, line));
        }
        route.points << *p;
    }
    route.points << destination;
    return route;
}

RouteFile buildRouteFile(const RouteForExport& route, RouteFileFormat format)
{
    for (const ExportPoint& p : route.points) {
        checkPosition(p);
    }
    RouteFile file;
    file.content = format == RouteFileFormat::GarminFpl ? buildFpl(route, file.warnings)
                                                        : buildGpx(route, file.warnings);
    return file;
}

void writeRouteFile(const QString& path, const QByteArray& content)
{
    writeFileSafely(path, content);
}

QString decimalLatitude(float packed)
{
    return formatDegrees(decimalDegrees(packed));
}

QString decimalLongitude(float packed)
{
    return formatDegrees(normalisedLongitude(packed));
}

QString garminIdentifier(const QString& identifier)
{
    QString held = identifier.toUpper();
    static const QRegularExpression notHeld(QStringLiteral("[^A-Z0-9]"));
    held.remove(notHeld);
    return held.left(GarminFpl::MaxIdentifierLength);
}

QString exportExtension(RouteFileFormat format)
{
    return format == RouteFileFormat::GarminFpl ? QStringLiteral("fpl") : QStringLiteral("gpx");
}

QString defaultExportFileName(const QString& routeName, RouteFileFormat format)
{
    QString name = routeName + QLatin1Char('.') + exportExtension(format);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9 _.-]*$"));
    if (!plain.match(name).hasMatch() || name.contains(QStringLiteral(".."))) {
        return QStringLiteral("route.") + exportExtension(format);
    }
    return name;
}

bool exportEditedRoute(NavDatabase& db, Prompter& prompter, RouteFileFormat format,
                       const QString& path)
{
    RouteFile file;
    RouteForExport route;
    try {
        route = readRouteForExport(db);
        file = buildRouteFile(route, format);
        writeRouteFile(path, file.content);
    } catch (const Error& e) {
        prompter.message(QStringLiteral("The route was not exported.\n\n%1").arg(e.description()),
                         MessageIcon::Exclamation);
        return false;
    }
    QString text = QStringLiteral("The route %1 was exported to %2 (%3 points).")
                       .arg(route.name, QDir::toNativeSeparators(path))
                       .arg(route.points.size());
    if (!file.warnings.isEmpty()) {
        text += QStringLiteral("\n\nPlease note:\n") + file.warnings.join(QLatin1Char('\n'));
    }
    prompter.message(text,
                     file.warnings.isEmpty() ? MessageIcon::Information : MessageIcon::Exclamation);
    return true;
}

} // namespace corvane
