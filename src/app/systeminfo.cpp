// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/systeminfo.h"

#include "base/programlauncher.h"
#include "base/settings.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

QString systemInfoFileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("MSINFO32.EXE");
#else
    // A graphical system profiler packaged by the common Linux distributions.
    return QStringLiteral("hardinfo");
#endif
}

std::optional<QString> findSystemInfoTool(const MachineSettings& machine)
{
    if (auto path = machine.text(SystemInfoKey::Path)) {
        return path;
    }
    const std::optional<QString> folder = machine.text(SystemInfoKey::Location);
    // An empty folder would make the name relative to the working folder.
    if (!folder || folder->isEmpty()) {
        return std::nullopt;
    }
    const QString file = QDir(*folder).filePath(systemInfoFileName());
    if (!QFileInfo(file).isFile()) {
        return std::nullopt;
    }
    return file;
}

bool startSystemInfo(const MachineSettings& machine, ProgramLauncher& launcher) noexcept
{
    try {
        const std::optional<QString> tool = findSystemInfoTool(machine);
        return tool && launcher.startDetached(*tool, {});
    } catch (...) {
        return false;
    }
}

} // namespace corvane
