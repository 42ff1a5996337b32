// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

namespace corvane {

class NavDatabase;
struct Preferences;

// What a command of corvane-plan works with: the working folder's database, opened on first use
// exactly as the planner opens it (a failure is thrown as Error), the user's preferences, and the
// two output streams.
class PlanContext {
public:
    PlanContext(QTextStream& out, QTextStream& err) : out(out), err(err) {}
    virtual ~PlanContext() = default;
    PlanContext(const PlanContext&) = delete;
    PlanContext& operator=(const PlanContext&) = delete;

    virtual NavDatabase& db() = 0;
    virtual const Preferences& preferences() = 0;

    QTextStream& out;
    QTextStream& err;
};

// What runs a command with the arguments after its name; returns the exit status.
using PlanRun = int (*)(PlanContext& context, const QStringList& arguments);

// One command: its name on the command line, one line for --help, and what runs it.
struct PlanCommand {
    const char* name;
    const char* summary;
    PlanRun run;
};

// Exit statuses shared by the commands.
namespace PlanExit {
constexpr int Ok = 0;
constexpr int CannotOpen = 1; // the working folder's database could not be opened
constexpr int Usage = 2;      // an unknown command or option
constexpr int Failed = 3;     // the command itself failed
} // namespace PlanExit

} // namespace corvane
