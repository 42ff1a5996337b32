// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

class NavDatabase;

// Files that change together with rows (an aircraft's envelope picture with its acdata row). The
// file's new content is written beside it under a temporary name, whole and synced, before the
// rows' transaction; the transaction records in staged_files which file it replaces (or removes);
// after the commit the temporary file is renamed over the target and the record goes. A kill
// before the commit leaves the old rows and the old file (and a stray temporary file, removed at
// the next start); a kill after it leaves the record, which the next opening of the database
// finishes. So rows and file are both as before or both as after.
inline const QString StagedFilesTable = QStringLiteral("staged_files");

// A file's new content waiting beside it for the commit of its rows. Removes its temporary file
// when it goes without having been committed.
class StagedFile {
public:
    // Writes `bytes` next to `target` (its links followed) under a temporary name through the
    // program's one writer, and syncs it. Throws Error(FileError) naming the cause (a full disk, a
    // folder in the way, a target that leads to the database) before anything else has changed.
    StagedFile(NavDatabase& db, const QString& target, const QByteArray& bytes);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Within the rows' transaction: records that the target is to be replaced.
    void record();
    // Once that transaction has committed: the record now owns the temporary file.
    void committed() { m_committed = true; }

private:
    NavDatabase& m_db;
    QString m_target;    // relative to the database's folder
    QString m_temporary; // likewise
    bool m_committed = false;
};

// Within the rows' transaction: records that `target` is to be removed.
void stageRemoval(NavDatabase& db, const QString& target);

// Carries out every recorded replacement and removal and forgets each once it is done. Called
// after the commit, and when a program opens the database (to finish what a kill cut short).
// Throws Error(FileError) naming the file and the cause; what could not be done stays recorded.
void finishStagedFiles(NavDatabase& db);

// Removes temporary files of saves that were killed before their commit. Only for the program
// that holds the folder (the planner): a save in progress elsewhere would lose its file.
void removeStrayStagedFiles(NavDatabase& db);

} // namespace corvane
