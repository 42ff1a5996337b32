// SPDX-License-Identifier: GPL-3.0-or-later
#include "installation.h"

#include "base/error.h"
#include "base/instancelock.h"
#include "base/preferences.h"
#include "base/safefile.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "db/workingdatabase.h"
#include "refdata/envelopescale.h"
#include "seeding.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QUuid>
#include <memory>
#include <sqlite3.h>

namespace corvane {

namespace {

const QString kDatabase = QStringLiteral("corvane.mdb");

// Graph paper in the window background colour: fine lines every 10 pixels, bolder every 50.
QImage graphPaper()
{
    QImage image(envelopePicturePixels(), QImage::Format_RGB32);
    image.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&image);
    for (int x = 0; x < image.width(); x += 10) {
        p.setPen(QColor(x % 50 == 0 ? 0xa8 : 0xd4, x % 50 == 0 ? 0xb8 : 0xdc, 0xe8));
        p.drawLine(x, 0, x, image.height() - 1);
    }
    for (int y = image.height() - 1, i = 0; y >= 0; y -= 10, i += 10) {
        p.setPen(QColor(i % 50 == 0 ? 0xa8 : 0xd4, i % 50 == 0 ? 0xb8 : 0xdc, 0xe8));
        p.drawLine(0, y, image.width() - 1, y);
    }
    return image;
}

// Refuses to put `password` into a keychain that holds a different one: that is another working
// folder's, and replacing it would lock that folder out.
void checkKeychainEntry(SecretStore& secrets, const QString& password, bool replace)
{
    if (replace) {
        return;
    }
    QString stored;
    try {
        stored = secrets.read(SettingKey::DBPassword);
    } catch (const Error& e) {
        if (e.number() == ErrorNumber::SecretNotFound) {
            return;
        }
        throw;
    }
    if (stored != password) {
        throw Error(ErrorNumber::SecretConflict,
                    QStringLiteral("The keychain already holds a different Corvane database "
                                   "password, probably another working folder's; replacing it "
                                   "would stop that folder from opening. Nothing was changed. To "
                                   "replace it all the same, add --replace-keychain-password."));
    }
}

void checkPassword(const QString& password)
{
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
}

// Through the program's one writer, as every file it writes.
void writeBitmap(const QImage& image, const QString& file)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("Cannot make the picture '%1'").arg(file));
    }
    writeFileSafely(file, bytes);
}

// An interrupted installation leaves its half-made database under a temporary name.
void removeUnfinishedDatabases(const QDir& dir)
{
    const QStringList leftovers = dir.entryList(
        {QStringLiteral(".corvane-setup-*.mdb"), QStringLiteral(".corvane-setup-*.mdb-journal")},
        QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers) {
        QFile::remove(dir.absoluteFilePath(name));
    }
}

// Refuses the change while a program has the folder open.
void refuseWhileInUse(const InstanceLock& lock, const QString& dir)
{
    if (lock.alreadyRunning()) {
        QString holder = lock.holder();
        holder[0] = holder[0].toUpper();
        throw Error(ErrorNumber::FolderInUse,
                    QStringLiteral("%1 has the folder '%2' open. Close it, then change the "
                                   "password: a program that has the database open cannot read "
                                   "it any more once its password has changed. Nothing was "
                                   "changed.")
                        .arg(holder, QDir(dir).absolutePath()));
    }
}

// The database opened with the keychain's password, which the change starts from.
KeyedDatabase openForChange(const QString& path, SecretStore& secrets)
{
    try {
        return openWithStoredPassword(path, secrets);
    } catch (const Error& e) {
        const QString advice = QStringLiteral("Store the database's present password first with "
                                              "--store-password.");
        if (e.number() == SQLITE_NOTADB) {
            throw Error(e.number(), QStringLiteral("The password in the keychain does not open "
                                                   "'%1' (%2). ")
                                            .arg(path, e.description()) +
                                        advice);
        }
        throw Error(e.number(), e.description() + QStringLiteral(". ") + advice);
    }
}

} // namespace

void writeBlankPicture(const QString& file)
{
    writeBitmap(graphPaper(), file);
}

void writeDefaultEnvelopePicture(const QString& file)
{
    // The sample aircraft's envelope, drawn with the same scale as its acdata row (1.90 + 0.70 m,
    // 600 + 650 kg).
    const EnvelopeScale scale{1.9, 600, 0.7, 650};
    QList<EnvelopePoint> corners = sampleAircraftEnvelope();
    corners.append(corners.first());
    QImage image = graphPaper();
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    QPolygonF outline;
    for (const EnvelopePoint& c : corners) {
        outline << scale.toPicture({c.cg, c.weight}, QSizeF(image.size()));
    }
    p.drawPolyline(outline);
    p.end();
    writeBitmap(image, file);
}

void install(const QString& dir, const QString& password, SecretStore& secrets,
             bool replaceKeychainPassword)
{
    checkPassword(password);
    QDir target(dir);
    if (!target.mkpath(QStringLiteral("."))) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("Cannot create the folder '%1'").arg(dir));
    }
    const QString finalPath = target.absoluteFilePath(kDatabase);
    if (QFileInfo::exists(finalPath)) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("'%1' exists already; it is not overwritten.").arg(finalPath));
    }
    checkKeychainEntry(secrets, password, replaceKeychainPassword);
    removeUnfinishedDatabases(target);

    // Built under a temporary name and renamed at the end, so an interrupted installation never
    // leaves a half-made corvane.mdb.
    const QString buildPath = target.absoluteFilePath(
        QStringLiteral(".corvane-setup-%1.mdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
    try {
        {
            auto db = NavDatabase::create(buildPath, password);
            seedDeliveredDatabase(*db, Preferences());
        }
        const QString blank = target.absoluteFilePath(QStringLiteral("blank.bmp"));
        if (!QFileInfo::exists(blank)) {
            writeBlankPicture(blank);
        }
        const QString envelope = target.absoluteFilePath(QStringLiteral("XXABC.BMP"));
        if (!QFileInfo::exists(envelope)) {
            writeDefaultEnvelopePicture(envelope);
        }
        secrets.write(SettingKey::DBPassword, password);
        if (!QFile::rename(buildPath, finalPath)) {
            throw Error(ErrorNumber::FileError,
                        QStringLiteral("Cannot create '%1'; it may exist already.").arg(finalPath));
        }
    } catch (...) {
        QFile::remove(buildPath);
        QFile::remove(buildPath + QStringLiteral("-journal"));
        throw;
    }
}

void changePassword(const QString& dir, const QString& newPassword, SecretStore& secrets)
{
    const QString path = QDir(dir).absoluteFilePath(kDatabase);
    NavDatabase::checkFile(path);
    checkPassword(newPassword);
    // A program that has the database open goes on with the password it opened it with, and could
    // read nothing more once the file has a new one. Held to the end, so none starts meanwhile.
    const InstanceLock lock(dir);
    refuseWhileInUse(lock, dir);
    KeyedDatabase opened = openForChange(path, secrets);
    if (opened.password == newPassword) {
        opened.db.reset();
        secrets.remove(SettingKey::DBPasswordPending);
        return;
    }

    // Every program that opens the database tries the pending password when DBPassword fails,
    // so the file and the keychain agree at every moment of the change, a kill included: until
    // the re-encryption commits the file opens with DBPassword, afterwards with the pending one.
    try {
        secrets.write(SettingKey::DBPasswordPending, newPassword);
    } catch (const Error& e) {
        throw Error(e.number(),
                    e.description() + QStringLiteral(". The database keeps its old password."));
    }
    try {
        opened.db->rekey(newPassword);
    } catch (const Error& e) {
        try {
            secrets.remove(SettingKey::DBPasswordPending);
        } catch (const Error&) {
            // Left behind, it is only ever tried when DBPassword does not open the file.
        }
        throw Error(e.number(),
                    e.description() + QStringLiteral(". The database keeps its old password."));
    }
    opened.db.reset();
    NavDatabase::open(path, newPassword);
    try {
        secrets.write(SettingKey::DBPassword, newPassword);
    } catch (const Error& e) {
        throw Error(e.number(),
                    e.description() +
                        QStringLiteral(". The database has its new password, which the keychain "
                                       "keeps as DBPasswordPending: Corvane opens the database "
                                       "with it and stores it as DBPassword at its next start."));
    }
    secrets.remove(SettingKey::DBPasswordPending);
}

bool storePassword(const QString& dir, const QString& password, SecretStore& secrets)
{
    const QString path = QDir(dir).absoluteFilePath(kDatabase);
    NavDatabase::checkFile(path);
    checkPassword(password);
    try {
        NavDatabase::open(path, password);
    } catch (const Error& e) {
        throw Error(e.number(), QStringLiteral("The password does not open '%1' (%2). Nothing was "
                                               "stored.")
                                    .arg(path, e.description()));
    }
    // The password opens this folder's database, so it is stored whatever the keychain held:
    // what it held cannot open this database (one password opens an encrypted file).
    bool stored = true;
    try {
        stored = secrets.read(SettingKey::DBPassword) != password;
    } catch (const Error&) {
        // Not stored yet, or unreadable: writing it says which.
    }
    if (stored) {
        secrets.write(SettingKey::DBPassword, password);
    }
    // A change of password cut short is settled by the password that opens the file.
    secrets.remove(SettingKey::DBPasswordPending);
    return stored;
}

} // namespace corvane
