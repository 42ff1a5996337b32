// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The frame of the crash tests of long imports: the import runs in a child process that is killed
// with SIGKILL at random moments, and what it left is checked after each kill.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::test {

// Runs `work` in a child process, which exits with 0 when it returns true, 2 when it returns
// false and 3 when it throws. Returns the child's id.
inline pid_t runInChild(const std::function<bool()>& work)
{
    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid;
    }
    int status = 1;
    try {
        status = work() ? 0 : 2;
    } catch (...) {
        status = 3;
    }
    ::_exit(status);
}

// Times one whole run of `work`, which must succeed, then runs it `rounds` times more, each one
// killed at a random moment within that time (the same moments for the same seed). `beforeRun`
// readies each killed run; `afterKill` checks what the run left. Stops at the first failure.
inline void killAtRandomMoments(int rounds, quint32 seed, const std::function<bool()>& work,
                                const std::function<void()>& beforeRun,
                                const std::function<void()>& afterKill)
{
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    ::waitpid(runInChild(work), &status, 0);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the whole run failed");
    const qint64 whole = std::max<qint64>(timer.elapsed(), 50);

    QRandomGenerator random(seed);
    for (int round = 0; round < rounds && !QTest::currentTestFailed(); ++round) {
        beforeRun();
        const pid_t pid = runInChild(work);
        QThread::msleep(random.bounded(static_cast<int>(whole)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        afterKill();
    }
}

} // namespace corvane::test
