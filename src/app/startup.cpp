#include "app/startup.h"

#include "base/secretstore.h"
#include "base/settings.h"
#include "db/schemaupgrade.h"

#include <QDir>

namespace corvane {

Session startSession(const QString& workDir, SecretStore& secrets, Settings& settings,
                     UpgradeProgress& progress)
{
    Session session;
    const QString path = QDir(workDir).absoluteFilePath(DatabaseFileName);
    // A missing database is reported as such, before the keychain is asked for its password.
    NavDatabase::checkFile(path);
    session.db = NavDatabase::open(path, secrets.read(SettingKey::DBPassword));
    SchemaUpgrade(*session.db, progress);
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
