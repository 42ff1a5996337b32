// SPDX-License-Identifier: GPL-3.0-or-later
#include "logcommand.h"

#include "mapcommand.h"
#include "savedroute.h"

#include "base/error.h"
#include "base/writeguard.h"
#include "db/navdatabase.h"
#include "flightlog/cgplot.h"
#include "flightlog/mapfile.h"
#include "flightlog/printcommand.h"
#include "flightlog/sheetprinter.h"
#include "route/recalculate.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include <optional>

namespace corvane {

namespace {

struct LogArguments {
    std::optional<QString> route;
    QDate date = QDate::currentDate();
    std::optional<QString> pdf;
};

std::optional<LogArguments> parse(PlanContext& context, const QStringList& arguments)
{
    LogArguments a;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        const bool known = option == u"--route" || option == u"--date" || option == u"--pdf";
        if (!known || i + 1 >= arguments.size()) {
            context.err << "corvane-plan log: "
                        << (known ? QStringLiteral("%1 needs a value").arg(option)
                                  : QStringLiteral("unknown argument '%1'").arg(option))
                        << '\n';
            return std::nullopt;
        }
        const QString& value = arguments.at(++i);
        if (option == u"--route") {
            a.route = value;
        } else if (option == u"--pdf") {
            a.pdf = value;
        } else {
            a.date = QDate::fromString(value, Qt::ISODate);
            if (!a.date.isValid()) {
                context.err << "corvane-plan log: --date takes YYYY-MM-DD, not '" << value << "'\n";
                return std::nullopt;
            }
        }
    }
    return a;
}

} // namespace

int runLogCommand(PlanContext& context, const QStringList& arguments)
{
    const std::optional<LogArguments> a = parse(context, arguments);
    if (!a) {
        return PlanExit::Usage;
    }
    NavDatabase& db = context.db();
    try {
        if (a->pdf) {
            checkWriteTarget(*a->pdf);
        }
        const QString workDir = QFileInfo(db.path()).absolutePath();
        const FlightLog log = onRecalculatedRoute(
            db, context.preferences(), a->route, [&](const RouteResults& results) {
                return buildFlightLog(db, results, workDir, a->date,
                                      QLocale::system().dateFormat(QLocale::ShortFormat));
            });
        if (a->pdf) {
            writeSheetsPdf(*a->pdf,
                           {navigationLogSheet(log), weightBalanceSheet(log),
                            routeMapSheet(log.routeMap, planMapBackground(context, "log"))});
        } else {
            context.out << log.navigationLog << log.weightBalance;
        }
    } catch (const Error& e) {
        context.err << "corvane-plan log: " << e.description() << '\n';
        return PlanExit::Failed;
    }
    return PlanExit::Ok;
}

} // namespace corvane
