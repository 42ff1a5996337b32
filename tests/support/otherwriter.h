// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Another program in the middle of writing to the database: a child process that opens it,
// begins a write (which holds the engine's write lock) and keeps it until the object goes. Made
// while this process has no connection open, as the engine asks of a fork.
#include "db/navdatabase.h"
#include "support/testenv.h"

#include <QString>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::test {

class OtherWriter {
public:
    explicit OtherWriter(const QString& databasePath)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            qFatal("no pipe");
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char byte = 0;
            try {
                auto db = NavDatabase::open(databasePath, TestPassword);
                db->execute(QStringLiteral("BEGIN IMMEDIATE"));
                byte = 1;
                (void)::write(ready[1], &byte, 1);
                (void)::read(release[0], &byte, 1); // until the parent lets go
                db->execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
                (void)::write(ready[1], &byte, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char byte = 0;
        m_holds = ::read(ready[0], &byte, 1) == 1 && byte == 1;
        ::close(ready[0]);
    }

    ~OtherWriter()
    {
        ::close(m_release);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }

    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // True once the child holds the lock.
    bool holds() const { return m_holds; }
    qint64 pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

} // namespace corvane::test
