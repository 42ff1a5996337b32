#include "installation.h"

#include "base/error.h"
#include "base/preferences.h"
#include "base/secretstore.h"
#include "base/settings.h"
#include "db/navdatabase.h"
#include "db/seeding.h"
#include "refdata/envelopescale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QUuid>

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

} // namespace

bool writeBlankPicture(const QString& file)
{
    return graphPaper().save(file, "BMP");
}

bool writeDefaultEnvelopePicture(const QString& file)
{
    // The normal-category envelope of the sample aircraft, in metres and kilograms, drawn with
    // the same scale as its acdata row (1.90 + 0.70 m, 600 + 650 kg).
    const EnvelopeScale scale{1.9, 600, 0.7, 650};
    const QPointF corners[] = {{2.05, 700},  {2.05, 885}, {2.18, 1157},
                               {2.37, 1157}, {2.37, 700}, {2.05, 700}};
    QImage image = graphPaper();
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    QPolygonF outline;
    for (const QPointF& c : corners) {
        outline << scale.toPicture(c, QSizeF(image.size()));
    }
    p.drawPolyline(outline);
    p.end();
    return image.save(file, "BMP");
}

void install(const QString& dir, const QString& password, SecretStore& secrets)
{
    if (password.isEmpty()) {
        throw Error(ErrorNumber::InvalidArgument, QStringLiteral("The database password is empty"));
    }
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
        if (!QFileInfo::exists(blank) && !writeBlankPicture(blank)) {
            throw Error(ErrorNumber::FileError, QStringLiteral("Cannot write '%1'").arg(blank));
        }
        const QString envelope = target.absoluteFilePath(QStringLiteral("XXABC.BMP"));
        if (!QFileInfo::exists(envelope) && !writeDefaultEnvelopePicture(envelope)) {
            throw Error(ErrorNumber::FileError, QStringLiteral("Cannot write '%1'").arg(envelope));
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

} // namespace corvane
