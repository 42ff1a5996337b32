// SPDX-License-Identifier: GPL-3.0-or-later
#include "flightlog/printcommand.h"

#include "base/prompter.h"
#include "flightlog/cgplot.h"
#include "flightlog/navlog.h"
#include "flightlog/printsources.h"
#include "flightlog/weightbalance.h"
#include "refdata/aircraftenvelope.h"
#include "route/routestorage.h"

#include <QLocale>

namespace corvane {

// Runs the print stages in order and gathers their results in one FlightLog, from which the two
// sheet functions later take what the printer needs. The sources are read once and shared by the
// fuel plan, both texts and the plots, while the route map makes its own queries. The loading
// checks are worked out before the weight and balance text is finished and before the plots are
// drawn, since all of these use them.
FlightLog buildFlightLog(NavDatabase& db, const RouteResults& results, const QString& workDir,
                         const QDate& today, const QString& shortDateFormat,
                         const QColor& background)
{
    const PrintSources sources = loadPrintSources(db, results);
    // The C locale gives English month and day names whatever the system's language.
    const QString dateText = QLocale::c().toString(today, shortDateFormat);

    FlightLog log;
    log.plan = computeFuelPlan(sources);
    // Advances log.plan in place, so the later stages and the caller see the values after the last
    // row. A second call on the same plan would count the clock and the elapsed time twice.
    log.navigationLog = buildNavigationLog(sources, log.plan, dateText);
    const WeightBalance wb =
        buildWeightBalance(sources, log.plan, altTexts(sources).names, dateText);
    log.checks = checkLoading(
        sources, log.plan, readEnvelope(db, sources.aircraft.text(QStringLiteral("registration"))));
    log.weightBalance = wb.text + loadingChecksBlock(log.checks);
    log.insufficientCapacity = wb.insufficientCapacity;
    log.cgPlot =
        drawCgPlot(workDir, sources, wb.centreOfGravity, log.plan.tow, background, &log.checks);
    log.loadingChart =
        drawLoadingChart(workDir, sources, wb.centreOfGravity, log.plan.tow, log.checks);
    log.routeName = routeNameOf(sources.info.text(QStringLiteral("departure_AD")),
                                sources.info.text(QStringLiteral("destination_AD")));
    log.routeMap = readRouteMap(db, results);
    return log;
}

PrintedSheet navigationLogSheet(const FlightLog& log)
{
    // The header line and the blank line under it, as on the first page.
    PrintedSheet sheet;
    sheet.text = log.navigationLog;
    sheet.routeName = log.routeName;
    sheet.continuationHeader = {NavLogColumns, QString()};
    return sheet;
}

PrintedSheet weightBalanceSheet(const FlightLog& log)
{
    // The members are filled by position: text, picture, then the picture's scale.
    PrintedSheet sheet{log.weightBalance, log.loadingChart, LoadingChartTwipsPerPixel};
    sheet.routeName = log.routeName;
    return sheet;
}

bool askToCreateWaypoint(Prompter& prompter, const QStringList& missing)
{
    QString text = QStringLiteral(
        "There are inconsistancies in your route. Most likely this is an non-existant "
        "checkpoint in which case you should check the route for typos or create the "
        "missing checkpoints. Do you want to go to waypoint creation at this time ?");
    // With ABC and DEF missing, the question ends with "Not in the waypoint database: ABC, DEF."
    if (!missing.isEmpty()) {
        text += QStringLiteral("\n\nNot in the waypoint database: ") +
                missing.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return prompter.message(text, MessageIcon::Question, MessageButtons::YesNo,
                            QStringLiteral("Errors in Route")) == Answer::Yes;
}

} // namespace corvane
