// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

class Settings;
class ProgramLauncher;

// The maker's web page. corvane.example is a reserved name that resolves nowhere: it stands in
// until the maker's site exists.
inline const QString MakerWebPageAddress = QStringLiteral("https://corvane.example/");

// The program used when no Browser setting is stored: the platform's opener for addresses.
QString defaultBrowser();

// The Browser setting, or the default when it is absent.
QString browserProgram(const Settings& settings);

// Starts `program` with the maker's address as its one argument, without a shell, so a path with
// blanks is taken as it stands. True when it started.
bool startBrowser(const QString& program, ProgramLauncher& launcher);

// Starts the configured browser on the maker's web page. True when it started.
bool startBrowser(const Settings& settings, ProgramLauncher& launcher);

} // namespace corvane
