// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/workingdatabase.h"

#include "base/error.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/schemaupgrade.h"
#include "db/stagedfiles.h"

#include <QDir>
#include <optional>
#include <sqlite3.h>

namespace corvane {

namespace {

std::optional<QString> pendingPassword(SecretStore& secrets)
{
    try {
        return secrets.read(SettingKey::DBPasswordPending);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// A password the keychain gives, or the reason it cannot be used.
QString storedPassword(SecretStore& secrets)
{
    QString password = secrets.read(SettingKey::DBPassword);
    if (password.isEmpty()) {
        throw Error(ErrorNumber::SecretNotFound,
                    QStringLiteral("The DBPassword stored in the keychain for Corvane is empty"));
    }
    return password;
}

} // namespace

KeyedDatabase openWithStoredPassword(const QString& path, SecretStore& secrets)
{
    try {
        const QString password = storedPassword(secrets);
        return {NavDatabase::open(path, password), password};
    } catch (const Error& e) {
        // Only a password that is missing or does not open the file sends us to the pending one;
        // a locked or unreadable file, or a keychain that does not answer, is reported as it is.
        if (e.number() != SQLITE_NOTADB && e.number() != ErrorNumber::SecretNotFound) {
            throw;
        }
        const std::optional<QString> pending = pendingPassword(secrets);
        if (!pending || pending->isEmpty()) {
            throw;
        }
        std::unique_ptr<NavDatabase> db;
        try {
            db = NavDatabase::open(path, *pending);
        } catch (const Error&) {
            throw e;
        }
        // The change that was cut short is finished here; if the keychain refuses now, the next
        // start tries again.
        try {
            secrets.write(SettingKey::DBPassword, *pending);
            secrets.remove(SettingKey::DBPasswordPending);
        } catch (const Error&) {
        }
        return {std::move(db), *pending};
    }
}

std::unique_ptr<NavDatabase> openWorkingDatabase(const QString& workDir, SecretStore& secrets,
                                                 Progress& progress)
{
    const QString path = QDir(workDir).absoluteFilePath(DatabaseFileName);
    NavDatabase::checkFile(path);
    auto db = openWithStoredPassword(path, secrets).db;
    SchemaUpgrade(*db, progress);
    // A save killed after its commit left files to put in place. One that still cannot be done
    // stays recorded for the next time; it does not keep the program from starting.
    try {
        finishStagedFiles(*db);
    } catch (const Error&) {
    }
    return db;
}

} // namespace corvane
