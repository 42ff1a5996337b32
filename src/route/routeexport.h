// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

class NavDatabase;
class Prompter;

// Export of a route for the GPS in the panel (Garmin flight plan, .fpl) and for tablets and
// moving-map apps (GPX 1.1). The route is taken from the departure aerodrome through every
// checkpoint to the destination, each point with its waypoint database row. What a format cannot
// hold is found before anything is written: a point it cannot take at all refuses the export, an
// identifier it cannot hold as it stands is replaced and the replacement named in a warning.

enum class RouteFileFormat { GarminFpl, Gpx };

// Limits of the Garmin flight plan (FlightPlan v1 schema, as the panel units and their simulators
// read it).
namespace GarminFpl {
constexpr int MaxIdentifierLength = 12; // identifier: upper-case letters and digits, 1 to 12
constexpr int MaxRouteNameLength = 25;  // route-name: upper-case letters, digits, blank and "/"
constexpr int MaxRoutePoints = 300;     // route-point elements of one route
constexpr int MaxWaypoints = 3000;      // waypoint elements of the waypoint table
} // namespace GarminFpl

// One point of the route with what its waypoint database row says of it.
struct ExportPoint {
    QString fir;
    QString identifier; // icao_name, as the route names it
    QString name;       // wp_name
    QString type;       // "AD", "Nav" or "Rep"
    QString freq;
    float latitude = 0; // packed degrees and minutes, as stored
    float longitude = 0;
};

struct RouteForExport {
    QString name; // the route name: departure and destination joined by "_"
    QString departure;
    QString destination;
    QList<ExportPoint> points; // departure, the checkpoints in Line order, destination
};

// The edited route (savedRoute empty) or the saved route of that name. Throws Error, with a
// description the pilot can act on, when the route has no departure or destination, a row names
// no checkpoint, or a point is missing from the waypoint database.
RouteForExport readRouteForExport(NavDatabase& db, const QString& savedRoute = {});

struct RouteFile {
    QByteArray content;
    QStringList warnings; // replacements the pilot must know of, in plain words
};

// The file's text. Throws Error when the format cannot hold the route at all (too many points, a
// position outside the globe).
RouteFile buildRouteFile(const RouteForExport& route, RouteFileFormat format);

// Writes the file whole or not at all through SafeFile; throws Error naming the file and the
// cause when it cannot, or when the file is the database or one of the files beside it.
void writeRouteFile(const QString& path, const QByteArray& content);

// A latitude or longitude of the waypoint database in decimal degrees with five decimals (about a
// metre, finer than the hundredths of a minute it is stored in), "." as decimal mark. A longitude
// of exactly 180 is written -180, the same meridian, which both formats accept.
QString decimalLatitude(float packed);
QString decimalLongitude(float packed);

// The identifier a Garmin flight plan can hold: upper case, letters and digits only, at most 12.
// Empty when nothing of the identifier is left.
QString garminIdentifier(const QString& identifier);

// The file name the export proposes: the route name and the format's extension ("EFHK_EFTP.fpl"),
// or "route" and the extension when the route name is no plain file name.
QString defaultExportFileName(const QString& routeName, RouteFileFormat format);
QString exportExtension(RouteFileFormat format);

// The route editor's export: the edited route to `path`. Refusals and failures are told through
// the prompter and nothing is written; after writing, the pilot is told where, with every
// warning. Returns whether the file was written.
bool exportEditedRoute(NavDatabase& db, Prompter& prompter, RouteFileFormat format,
                       const QString& path);

} // namespace corvane
