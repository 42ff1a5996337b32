// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/programlauncher.h"

#include <QProcess>

namespace corvane {

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, arguments);
}

bool ProcessLauncher::canOpen(const QString& mimeType)
{
    // The desktop's own answer; without the tool or an answer in time, the opener is tried.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        return true;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace corvane
