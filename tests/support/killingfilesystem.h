// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame of the crash tests that kill an operation at each of its moments in turn: the
// operation runs in a child process whose database files go through a file system layer that
// kills the child with SIGKILL just before or just after the n-th write, sync, truncation or
// deletion, one moment per run. What the child left is then checked in the parent.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {
class NavDatabase;
}

namespace corvane::test {

class TestEnvironment;

// One moment of the operation running in the child: counted, and the child is killed when it is
// the chosen one. The file system layer calls it around each file change; a test calls it around
// other steps whose effect outlives the process (a keychain entry). Does nothing outside a run.
void killMoment();

// Hands `message` to the parent at once, so that it outlives a kill that follows: what the child
// changed outside its files (a keychain standing in for another process).
void tellParent(const QByteArray& message);

struct KilledRun {
    bool killed = false;        // by SIGKILL
    int exitCode = -1;          // when it ended on its own: 0 done, 3 it threw
    long moments = -1;          // moments the whole work passed, when it ended on its own
    QList<QByteArray> messages; // what it told the parent, in order
};

// Runs `work` in a child killed at its `killAt`-th moment (0: never). The parent must hold no
// database connection meanwhile, as SQLite asks of a process that forks.
KilledRun runKilledAt(long killAt, const std::function<void()>& work);

// The state a kill is judged by: the database's dump, or more (picture files beside it).
using CrashState = std::function<QStringList(NavDatabase&)>;
using CrashOperation = std::function<void(NavDatabase&)>;

struct CrashFigures {
    long moments = 0; // moments killed at, one run each
    int old = 0;      // runs that left everything as it was
    int changed = 0;  // runs that left everything as the finished operation does
};

// Runs `op` on env's database once to its end, then once killed at each of its moments, each run
// from the same start (the database and `files` of env's folder as they are now). After each kill
// the database must be whole, and `state` (taken as the next start finds it) either the start's or
// the finished run's, with kills on both sides. Reopens env's database at the end, in the state
// the last killed run left. Fails the current test on the first fault.
void killAtEveryMoment(TestEnvironment& env, const CrashOperation& op, const CrashState& state,
                       const QStringList& files = {}, CrashFigures* figures = nullptr);

} // namespace corvane::test
