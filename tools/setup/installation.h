#pragma once

#include <QString>

namespace corvane {

class SecretStore;

// The installation step: in `dir` it creates the delivered database corvane.mdb (keyed with
// `password`), the template blank.bmp and the default aircraft's envelope picture XXABC.BMP, and
// stores the password as DBPassword in `secrets`. Refuses an existing database; pictures that
// already exist are kept. Throws Error and leaves no half-made database behind.
void install(const QString& dir, const QString& password, SecretStore& secrets);

// The pictures on their own (also for tests).
bool writeBlankPicture(const QString& file);
bool writeDefaultEnvelopePicture(const QString& file);

} // namespace corvane
