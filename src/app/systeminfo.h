// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace corvane {

class MachineSettings;
class ProgramLauncher;

// Where the machine-wide settings say the system information tool is.
namespace SystemInfoKey {
// The full path of the tool.
inline const QString Path = QStringLiteral("Shared Tools/MSINFO/PATH");
// A folder holding the tool's program file.
inline const QString Location = QStringLiteral("Shared Tools Location/MSINFO");
} // namespace SystemInfoKey

// The name of the system information program file looked for in the Location folder.
QString systemInfoFileName();

// The tool to start: the Path value when present; otherwise the program file in the Location
// folder when that file exists; otherwise nothing.
std::optional<QString> findSystemInfoTool(const MachineSettings& machine);

// Finds and starts the tool. False when there is none, it does not start, or anything fails.
bool startSystemInfo(const MachineSettings& machine, ProgramLauncher& launcher) noexcept;

inline const QString SystemInfoUnavailableText =
    QStringLiteral("System Information Is Unavailable At This Time");

} // namespace corvane
