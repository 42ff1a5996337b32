// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/stagedfiles.h"
#include "db/workingdatabase.h"

#include <QDir>
#include <sqlite3.h>

namespace corvane {

Session startSession(const QString& workDir, SecretStore& secrets, Settings& settings,
                     Progress& progress)
{
    Session session;
    session.db = openWorkingDatabase(workDir, secrets, progress);
    // The planner holds the folder: no save of another copy is under way.
    removeStrayStagedFiles(*session.db);
    session.preferences = Preferences::load(settings);
    settings.setValue(SettingKey::WorkDIR, QDir(workDir).absolutePath());
    settings.sync();
    return session;
}

QString startFailureText(const QString& description, const QString& hint)
{
    QString text = QStringLiteral("Error Message:") + description;
    if (!hint.isEmpty()) {
        text += QLatin1Char('\n') + hint;
    }
    return text + QStringLiteral("\nYou may need to re-install Corvane !");
}

QString startFailureHint(const Error& error, const QString& workDir)
{
    // A database from another machine, or a password changed elsewhere, opens once its password
    // is in this machine's keychain.
    if (error.number() == ErrorNumber::SecretNotFound || error.number() == SQLITE_NOTADB) {
        return QStringLiteral("To store the database's password in this computer's keychain, "
                              "run: corvane-setup --store-password ") +
               QDir(workDir).absolutePath();
    }
    return {};
}

} // namespace corvane
