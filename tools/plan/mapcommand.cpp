// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapcommand.h"

#include "savedroute.h"

#include "base/error.h"
#include "base/settings.h"
#include "base/writeguard.h"
#include "db/navdatabase.h"
#include "flightlog/mapbackground.h"
#include "flightlog/mapfile.h"
#include "flightlog/routemap.h"

#include <QDir>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace corvane {

namespace {

// Runs the `map` command. parse turns the arguments into a MapArguments or reports a usage error,
// and the database is asked for only after that succeeds. The target file is then checked, the
// route recalculated and read into a RouteMap, the background fetched and the picture written
// last. An Error on the way ends the command with PlanExit::Failed, while a background that cannot
// be read costs only a warning.
struct MapArguments {
    std::optional<QString> route;
    MapFileFormat format = MapFileFormat::Png;
    QString file;
    QSize size = DefaultMapSize;
};

// The largest picture asked for: 10000 pixels a side keeps it within memory.
constexpr int LargestSide = 10000;

// The pattern admits one to five digits a side, so toInt cannot overflow. Both limits are
// inclusive: "100x10000" is accepted, "99x500" and "10001x500" match the pattern but fail the
// range, and "1600X1200" fails the pattern.
std::optional<QSize> sizeOf(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    if (size.width() < 100 || size.height() < 100 || size.width() > LargestSide ||
        size.height() > LargestSide) {
        return std::nullopt;
    }
    return size;
}

std::optional<MapArguments> parse(PlanContext& context, const QStringList& arguments)
{
    MapArguments a;
    bool haveFile = false;
    // The nullopt returned here converts to an empty MapArguments result, so each check can report
    // and leave in one statement.
    auto fail = [&](const QString& why) {
        context.err << "corvane-plan map: " << why << '\n'
                    << "usage: corvane-plan map [--route NAME] (--png FILE | --svg FILE | --pdf "
                       "FILE) [--size WxH]\n";
        return std::nullopt;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        const bool file = option == u"--png" || option == u"--svg" || option == u"--pdf";
        if (!file && option != u"--route" && option != u"--size") {
            return fail(QStringLiteral("unknown argument '%1'").arg(option));
        }
        // An empty value counts as missing, so `--route ""` never passes for a route name.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            return fail(QStringLiteral("%1 needs a value").arg(option));
        }
        const QString& value = arguments.at(++i);
        if (file) {
            // A second picture option is refused even when it repeats the first, as in `--png
            // a.png --png b.png`. A repeated --route or --size is accepted instead, and the last
            // one counts.
            if (haveFile) {
                return fail(QStringLiteral("give one of --png, --svg and --pdf"));
            }
            haveFile = true;
            a.file = value;
            a.format = option == u"--png"   ? MapFileFormat::Png
                       : option == u"--svg" ? MapFileFormat::Svg
                                            : MapFileFormat::Pdf;
        } else if (option == u"--route") {
            a.route = value;
        } else if (const auto size = sizeOf(value)) {
            a.size = *size;
        } else {
            return fail(QStringLiteral("--size takes WIDTHxHEIGHT in pixels, 100 to %1 a side, "
                                       "not '%2'")
                            .arg(LargestSide)
                            .arg(value));
        }
    }
    if (!haveFile) {
        return fail(QStringLiteral("give --png FILE, --svg FILE or --pdf FILE"));
    }
    return a;
}

} // namespace

std::shared_ptr<const MapBackground> planMapBackground(PlanContext& context, const char* command)
{
    const Settings settings;
    const QString path = settings.value(SettingKey::MapBackground);
    // No background chosen is a normal state and stays silent; the warning below is for a file
    // that is named but cannot be read.
    if (path.isEmpty()) {
        return nullptr;
    }
    try {
        return cachedMapBackground(path);
    } catch (const Error& e) {
        context.err << "corvane-plan " << command << ": warning: " << e.description()
                    << "; the map is drawn without it\n";
        return nullptr;
    }
}

int runMapCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<MapArguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    NavDatabase& db = context.db();
    try {
        // Comes before the recalculation, so a target that is refused ends the command before any
        // route work or drawing.
        checkWriteTarget(a->file);
        // The map is read inside the callback, while the recalculated results are at hand; the
        // drawing below needs only the returned RouteMap.
        const RouteMap map = onRecalculatedRoute(
            db, context.preferences(), a->route,
            [&](const RouteResults& results) { return readRouteMap(db, results); });
        const auto shapes = planMapBackground(context, "map");
        // `shapes` keeps the background alive during the call; a null pointer means there is none
        // to draw.
        writeRouteMapFile(a->file, a->format, map, a->size, shapes.get());
        context.out << "The route map was written to " << QDir::toNativeSeparators(a->file) << " ("
                    << map.points.size() << " points).\n";
    } catch (const Error& e) {
        context.err << "corvane-plan map: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    return PlanExit::Ok;
}

} // namespace corvane
