// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/writeguard.h"
#include "db/navdatabase.h"

#include <QString>
#include <memory>

namespace corvane {

class SecretStore;
class Progress;

struct KeyedDatabase {
    std::unique_ptr<NavDatabase> db;
    QString password; // the one it opened with
};

// Opens the database file at `path` with the password the keychain holds for it: DBPassword, or
// when that does not open the file, DBPasswordPending, which a change of password cut short (the
// program killed after the file took the new password, before the keychain's DBPassword did)
// leaves behind. A pending password that opens the file becomes DBPassword. The failure of
// DBPassword is what is thrown when neither opens it.
KeyedDatabase openWithStoredPassword(const QString& path, SecretStore& secrets);

// Opens corvane.mdb in the working folder as every Corvane program does: a missing or unusable
// file is reported before the keychain is asked for DBPassword, then the database is opened with
// the stored password (as openWithStoredPassword() does), its structure brought up to date, and
// the file changes of a save cut short after its commit carried out. Any failure is thrown.
std::unique_ptr<NavDatabase> openWorkingDatabase(const QString& workDir, SecretStore& secrets,
                                                 Progress& progress);

} // namespace corvane
