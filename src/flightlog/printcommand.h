// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "flightlog/fuelplan.h"
#include "flightlog/loadingchecks.h"
#include "flightlog/routemap.h"
#include "flightlog/sheetprinter.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

namespace corvane {

class NavDatabase;
class Prompter;
struct RouteResults;

// What the preview shows: the two sheets and the plot.
struct FlightLog {
    FuelPlan plan;
    QString navigationLog;
    QString weightBalance;
    QImage cgPlot;       // the preview's plot
    QImage loadingChart; // the printed plot, at LoadingChartTwipsPerPixel
    bool insufficientCapacity = false;
    LoadingChecks checks; // the weight and balance text ends with their block
    QString routeName;    // the edited route's name, for the feet of long sheets
    RouteMap routeMap;    // drawn on the page after the sheets
};

// The two sheets as they are printed, with the furniture of a sheet longer than a page.
PrintedSheet navigationLogSheet(const FlightLog& log);
PrintedSheet weightBalanceSheet(const FlightLog& log);

// The print command's stages up to the preview: reads the edited route, the route results and
// the aircraft, computes the fuel plan and writes both sheets and the plot. Changes nothing in
// the database. Any failing stage throws corvane::Error and nothing is returned. The date is
// shown through shortDateFormat (Qt date format); the envelope picture is read from workDir.
FlightLog buildFlightLog(NavDatabase& db, const RouteResults& results, const QString& workDir,
                         const QDate& today, const QString& shortDateFormat,
                         const QColor& background = QColor(240, 240, 240));

// The question after a failing stage; true when the pilot wants to create the missing waypoint.
bool askToCreateWaypoint(Prompter& prompter, const QStringList& missing);

} // namespace corvane
