// SPDX-License-Identifier: GPL-3.0-or-later
#include "refdata/envelopefile.h"

#include "base/error.h"
#include "base/programlauncher.h"
#include "base/safefile.h"
#include "base/settings.h"
#include "db/navdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane {

namespace {

const QString kUpperExtension = QStringLiteral(".BMP");
const QString kLowerExtension = QStringLiteral(".bmp");
// Most file systems hold names of up to 255 bytes; the extension takes four of them.
constexpr qsizetype kMaxNameBytes = 255 - 4;

[[noreturn]] void refuse(const QString& registration, const QString& problem)
{
    throw Error(ErrorNumber::FileError,
                QStringLiteral("The registration '%1' cannot name an envelope picture file: %2")
                    .arg(registration, problem));
}

QString checkedPath(const QString& workDir, const QString& registration, const QString& extension)
{
    const QString problem = envelopeNameProblem(registration);
    if (!problem.isEmpty()) {
        refuse(registration, problem);
    }
    const QDir dir(workDir);
    QString path = dir.absoluteFilePath(registration + extension);
    // The checks above leave no way out of the folder; this one says so where it matters.
    if (QFileInfo(path).absolutePath() != dir.absolutePath()) {
        refuse(registration, QStringLiteral("it is not a plain file name"));
    }
    return path;
}

} // namespace

QString workingFolder(const NavDatabase& db)
{
    return QFileInfo(db.path()).absolutePath();
}

QString envelopeNameProblem(const QString& registration)
{
    if (registration.isEmpty()) {
        return QStringLiteral("it is empty");
    }
    if (registration == QLatin1String(".") || registration == QLatin1String("..")) {
        return QStringLiteral("it names a folder");
    }
    for (const QChar c : registration) {
        if (c == u'/' || c == u'\\') {
            return QStringLiteral("it holds a path separator");
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) {
            return QStringLiteral("it holds a control character");
        }
    }
    if (registration.toUtf8().size() > kMaxNameBytes) {
        return QStringLiteral("it is too long for a file name");
    }
    return {};
}

QString envelopeFileForWriting(const QString& workDir, const QString& registration)
{
    return checkedPath(workDir, registration, kUpperExtension);
}

QString existingEnvelopeFile(const QString& workDir, const QString& registration)
{
    for (const QString& extension : {kUpperExtension, kLowerExtension}) {
        QString path = checkedPath(workDir, registration, extension);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

QString blankEnvelopeFile(const QString& workDir)
{
    return QDir(workDir).absoluteFilePath(QStringLiteral("blank.bmp"));
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileSafely(path, bytes);
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

QString defaultPaintProgram()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("mspaint");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

QString paintProgram(const Settings& settings)
{
    const QString program = settings.value(SettingKey::PaintProgram);
    return program.isEmpty() ? defaultPaintProgram() : program;
}

PaintLaunch launchPaintProgram(const Settings& settings, ProgramLauncher& launcher,
                               const QString& file)
{
    // The opener starts whether or not a program takes the file, and then says nothing.
    if (settings.value(SettingKey::PaintProgram).isEmpty() &&
        !launcher.canOpen(QStringLiteral("image/bmp"))) {
        return PaintLaunch::NoProgram;
    }
    return launcher.startDetached(paintProgram(settings), {file}) ? PaintLaunch::Started
                                                                  : PaintLaunch::NotStarted;
}

} // namespace corvane
