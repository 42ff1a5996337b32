// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// corvane-plan run as a whole process, as a script would run it, with its settings in a folder of
// the test's own and never the user's.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QStringList>

namespace corvane::test {

struct PlanRun {
    int exitCode = -1; // -1: crashed or did not finish within a minute
    QByteArray out;
    QByteArray err;
};

// `input` is standard input (the password line for --password-stdin), `environment` is added to
// the test's own, an empty `workingDirectory` is the test's own.
inline PlanRun runPlan(const QString& settingsHome, const QStringList& arguments,
                       const QByteArray& input, const QMap<QString, QString>& environment = {},
                       const QString& workingDirectory = {},
                       const QString& program = QStringLiteral(CORVANE_BINARY_DIR "/corvane-plan"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsHome);
    for (auto it = environment.begin(); it != environment.end(); ++it) {
        env.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(env);
    if (!workingDirectory.isEmpty()) {
        p.setWorkingDirectory(workingDirectory);
    }
    p.start(program, arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace corvane::test
