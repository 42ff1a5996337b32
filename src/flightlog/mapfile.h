// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/sheetprinter.h"

#include <QSize>
#include <QString>

#include <memory>

namespace corvane {

struct MapBackground;
struct RouteMap;

enum class MapFileFormat { Png, Svg, Pdf };

// The size a PNG or SVG map gets when none is asked for.
inline constexpr QSize DefaultMapSize{1600, 1200};

// Writes the whole route's map: a PNG or SVG picture of `size` pixels, or an A4 PDF page as the
// flight log prints it (the size does not apply). The file is made in memory and put in place
// through SafeFile, so a failure leaves an earlier file whole. Throws Error(FileError).
void writeRouteMapFile(const QString& path, MapFileFormat format, const RouteMap& map, QSize size,
                       const MapBackground* background);

// The flight log's ROUTE MAP page, printed after the sheets; it keeps its own copy of the route
// and shares the background.
PrintedSheet routeMapSheet(const RouteMap& map,
                           const std::shared_ptr<const MapBackground>& background);

} // namespace corvane
