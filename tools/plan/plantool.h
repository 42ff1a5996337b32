// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plancommand.h"

#include <QCoreApplication>

#include <memory>

namespace corvane {

// What sets corvane-plan and its helper corvane-plan-log apart. corvane-plan starts a plain
// application and hands the drawing commands `log` and `map`, and `winds`, over to the helper; the
// helper starts a GUI application, whose fonts the PDF and the pictures need, and runs them itself.
// `winds` goes there because the GRIB reader and the libraries it pulls in would lengthen every
// other command's start.
struct PlanExecutable {
    std::unique_ptr<QCoreApplication> (*startApplication)(int& argc, char** argv);
    PlanRun runLog = nullptr;   // null: `log` is handed over to corvane-plan-log
    PlanRun runMap = nullptr;   // null: `map` is handed over to corvane-plan-log
    PlanRun runWinds = nullptr; // null: `winds` is handed over to corvane-plan-log
};

// corvane-plan [--dir DIR] [--password-stdin] COMMAND [ARGUMENTS]: the planner's figures without a
// screen, for scripts and for checking. Opens the working folder's database as the planner does.
// Returns the exit status.
int planMain(int argc, char** argv, const PlanExecutable& executable);

} // namespace corvane
