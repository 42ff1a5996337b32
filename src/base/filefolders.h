// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

class Settings;

// Where a file dialog opens for a kind of file ("RouteExport", "FlightLogPdf", "OurAirports"): the
// folder the pilot last chose such a file in, while it still exists, otherwise the pilot's
// documents folder (the home folder when there is none). Never the program's data folder, which
// may be hidden and is no place to look for one's files.
QString fileDialogFolder(const Settings& settings, const QString& kind);

// Remembers the folder of `chosenFile` for the next dialog of that kind.
void rememberFileDialogFolder(Settings& settings, const QString& kind, const QString& chosenFile);

} // namespace corvane
