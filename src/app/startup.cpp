#include "app/startup.h"

#include "base/secretstore.h"
#include "base/settings.h"
#include "db/workingdatabase.h"

#include <QDir>

namespace corvane {

Session startSession(const QString& workDir, SecretStore& secrets, Settings& settings,
                     UpgradeProgress& progress)
{
    Session session;
    session.db = openWorkingDatabase(workDir, secrets, progress);
    session.preferences = Preferences::load(settings);
    settings.setValue(SettingKey::WorkDIR, QDir(workDir).absolutePath());
    settings.sync();
    return session;
}

QString startFailureText(const QString& description)
{
    return QStringLiteral("Error Message:") + description +
           QStringLiteral("\nYou may need to re-install Corvane !");
}

} // namespace corvane
