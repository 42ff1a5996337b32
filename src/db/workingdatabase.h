#pragma once

#include "base/writeguard.h"
#include "db/navdatabase.h"

#include <QString>
#include <memory>

namespace corvane {

class SecretStore;
class UpgradeProgress;

// Opens corvane.mdb in the working folder as every Corvane program does: a missing or unusable
// file is reported before the keychain is asked for DBPassword, then the database is opened with
// that password and its structure brought up to date. Any failure is thrown.
std::unique_ptr<NavDatabase> openWorkingDatabase(const QString& workDir, SecretStore& secrets,
                                                 UpgradeProgress& progress);

} // namespace corvane
