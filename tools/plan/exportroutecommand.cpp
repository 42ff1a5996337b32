// SPDX-License-Identifier: GPL-3.0-or-later
#include "exportroutecommand.h"

#include "base/error.h"
#include "base/writeguard.h"
#include "route/routeexport.h"

#include <QDir>
#include <optional>

namespace corvane {

namespace {

struct ExportArguments {
    RouteFileFormat format = RouteFileFormat::GarminFpl;
    QString file;
    QString route; // empty: the edited route
};

std::optional<ExportArguments> parse(PlanContext& context, const QStringList& arguments)
{
    ExportArguments a;
    std::optional<RouteFileFormat> format;
    auto fail = [&](const QString& why) {
        context.err << "corvane-plan export-route: " << why << '\n'
                    << "usage: corvane-plan export-route (--fpl | --gpx) FILE [--route NAME]\n";
        return std::nullopt;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == u"--fpl" || option == u"--gpx") {
            if (format || i + 1 >= arguments.size()) {
                return fail(format ? QStringLiteral("give one of --fpl and --gpx")
                                   : QStringLiteral("%1 needs a file name").arg(option));
            }
            format = option == u"--fpl" ? RouteFileFormat::GarminFpl : RouteFileFormat::Gpx;
            a.file = arguments.at(++i);
        } else if (option == u"--route") {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                return fail(QStringLiteral("--route needs a route name"));
            }
            a.route = arguments.at(++i);
        } else {
            return fail(QStringLiteral("unknown argument '%1'").arg(option));
        }
    }
    if (!format) {
        return fail(QStringLiteral("give --fpl FILE or --gpx FILE"));
    }
    if (a.file.isEmpty()) {
        return fail(QStringLiteral("the file name is empty"));
    }
    a.format = *format;
    return a;
}

} // namespace

int runExportRouteCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<ExportArguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    NavDatabase& db = context.db();
    try {
        checkWriteTarget(a->file);
        const RouteForExport route = readRouteForExport(db, a->route);
        const RouteFile file = buildRouteFile(route, a->format);
        for (const QString& warning : file.warnings) {
            context.err << "corvane-plan export-route: warning: " << warning << '\n';
        }
        writeRouteFile(a->file, file.content);
        context.out << "The route " << route.name << " was exported to "
                    << QDir::toNativeSeparators(a->file) << " (" << route.points.size()
                    << " points).\n";
    } catch (const Error& e) {
        context.err << "corvane-plan export-route: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    return PlanExit::Ok;
}

} // namespace corvane
