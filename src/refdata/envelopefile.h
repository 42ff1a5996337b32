// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

class NavDatabase;
class Settings;
class ProgramLauncher;

// The envelope picture files live in the working folder, one per aircraft, named after the
// registration. Registrations also arrive from exchange files written by others, so a
// registration is only ever turned into a path when it is a plain file name there.

// The working folder: where the database file is.
QString workingFolder(const NavDatabase& db);

// Why `registration` cannot name a picture file in the working folder (empty, ".", "..", a path
// separator, a NUL or control character, a name too long for the file system); empty when it can.
QString envelopeNameProblem(const QString& registration);
inline bool isPlainEnvelopeName(const QString& registration)
{
    return envelopeNameProblem(registration).isEmpty();
}

// The file a save writes: <registration>.BMP in the working folder. Throws Error(FileError) with
// the reason when the registration is not a plain file name.
QString envelopeFileForWriting(const QString& workDir, const QString& registration);

// The aircraft's picture as it stands: <registration>.BMP, else <registration>.bmp; empty when
// neither exists. Throws like envelopeFileForWriting() for an unusable registration.
QString existingEnvelopeFile(const QString& workDir, const QString& registration);

// The empty graph paper that Clear loads and a copy without a picture of its own gets.
QString blankEnvelopeFile(const QString& workDir);

// Replaces `path` with `bytes` in one step (SafeFile): a failed write leaves an earlier file
// whole, and a picture file linked to the database is refused. Throws Error(FileError) with the
// file system's description.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Reads a whole file; throws Error(FileError) with the file system's description.
QByteArray readWholeFile(const QString& path);

// The paint program: the setting PaintProgram, or the platform's opener for the file.
QString defaultPaintProgram();
QString paintProgram(const Settings& settings);

// Starts the paint program on `file`, passed as one argument and never through a shell.
enum class PaintLaunch {
    Started,
    NotStarted, // the program could not be started
    NoProgram,  // the platform's opener has no program for BMP pictures to hand the file to
};
PaintLaunch launchPaintProgram(const Settings& settings, ProgramLauncher& launcher,
                               const QString& file);

} // namespace corvane
