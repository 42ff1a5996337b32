#include "db/workingdatabase.h"

#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/schemaupgrade.h"

#include <QDir>

namespace corvane {

std::unique_ptr<NavDatabase> openWorkingDatabase(const QString& workDir, SecretStore& secrets,
                                                 UpgradeProgress& progress)
{
    const QString path = QDir(workDir).absoluteFilePath(DatabaseFileName);
    NavDatabase::checkFile(path);
    const QString password = secrets.read(SettingKey::DBPassword);
    if (password.isEmpty()) {
        throw Error(ErrorNumber::SecretNotFound,
                    QStringLiteral("The DBPassword stored in the keychain for Corvane is empty"));
    }
    auto db = NavDatabase::open(path, password);
    SchemaUpgrade(*db, progress);
    return db;
}

} // namespace corvane
