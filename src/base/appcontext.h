// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

class NavDatabase;
class Settings;
class MachineSettings;
class Prompter;
class ProgramLauncher;
struct Preferences;

// What every window works with: the one database connection, the settings stores, the in-memory
// preferences, the message seam and the program launcher. Owned by the program's start (or a
// test); windows hold a reference.
struct AppContext {
    NavDatabase& db;
    Settings& settings;
    MachineSettings& machine;
    Preferences& preferences;
    Prompter& prompter;
    ProgramLauncher& launcher;
};

} // namespace corvane
