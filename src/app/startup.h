// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/preferences.h"
#include "db/navdatabase.h"
#include "db/workingdatabase.h"

#include <QString>
#include <memory>

namespace corvane {

class Error;
class SecretStore;
class Settings;
class Progress;

struct Session {
    std::unique_ptr<NavDatabase> db;
    Preferences preferences;
};

// The start after the help file is set, in order: open corvane.mdb in the working folder with the
// stored DBPassword, bring its structure up to date, finish the picture files of a save a kill cut
// short and remove those of saves killed before their commit, read the preferences, and record
// the working folder under WorkDIR. Any failure is thrown; the caller shows the start message.
Session startSession(const QString& workDir, SecretStore& secrets, Settings& settings,
                     Progress& progress);

// The start message for a failure: "Error Message:" + description, a line break, the hint when
// there is one, and the advice.
QString startFailureText(const QString& description, const QString& hint = {});
// The extra line for a failure that storing the right password would mend (none stored, or one
// that does not open the database); empty for any other failure.
QString startFailureHint(const Error& error, const QString& workDir);
inline const QString StartFailureTitle = QStringLiteral("Cannot Start Corvane");

} // namespace corvane
