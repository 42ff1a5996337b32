// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

class SecretStore;

// The installation step: in `dir` it creates the delivered database corvane.mdb (keyed with
// `password`), the template blank.bmp and the default aircraft's envelope picture XXABC.BMP, and
// stores the password as DBPassword in `secrets`. Refuses an existing database, and a keychain
// that holds a different password unless `replaceKeychainPassword`; pictures that already exist
// are kept; half-made databases of an interrupted earlier run are removed. Throws Error and
// leaves no half-made database behind.
void install(const QString& dir, const QString& password, SecretStore& secrets,
             bool replaceKeychainPassword = false);

// Re-encrypts dir's database from the password in `secrets` (as every program opens it) to
// `newPassword`, which the keychain holds as DBPasswordPending from before the re-encryption until
// it is stored as DBPassword: a kill at any moment leaves a keychain that opens the database.
// Throws Error, saying which password the database has.
void changePassword(const QString& dir, const QString& newPassword, SecretStore& secrets);

// Stores `password` as DBPassword once it has opened dir's database (one brought from another
// machine, or after a change of password elsewhere), whatever the keychain held. Returns false
// when the keychain held that password already. Throws Error; then nothing is stored.
bool storePassword(const QString& dir, const QString& password, SecretStore& secrets);

// The pictures on their own (also for tests). Throw Error(FileError) with the cause.
void writeBlankPicture(const QString& file);
void writeDefaultEnvelopePicture(const QString& file);

} // namespace corvane
