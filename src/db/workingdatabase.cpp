#include "db/workingdatabase.h"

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
    auto db = NavDatabase::open(path, secrets.read(SettingKey::DBPassword));
    SchemaUpgrade(*db, progress);
    return db;
}

} // namespace corvane
