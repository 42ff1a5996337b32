// SPDX-License-Identifier: GPL-3.0-or-later
#include "db/stagedfiles.h"

#include "base/error.h"
#include "base/safefile.h"
#include "base/writeguard.h"
#include "db/navdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

// Temporary files of staged saves, told from other writers' by their name.
const QString kPrefix = QStringLiteral(".corvane-staged-");

// Paths in staged_files are kept relative to this folder, so a record stays good when the database
// and its files are moved together.
QString folderOf(const NavDatabase& db)
{
    return QFileInfo(db.path()).absolutePath();
}

// Turns a recorded path back into a full one. A path that is already absolute comes back
// unchanged.
QString absolute(const NavDatabase& db, const QString& relative)
{
    return QDir(folderOf(db)).absoluteFilePath(relative);
}

// The path is made absolute first, so that a path given relative to the working directory is not
// taken for one below the database's folder. With the database in /data, /data/pics/a.png becomes
// pics/a.png.
QString relative(const NavDatabase& db, const QString& path)
{
    return QDir(folderOf(db)).relativeFilePath(QFileInfo(path).absoluteFilePath());
}

// The table is made at the first staged change, so readers ask tableExists() first. With the file
// as primary key there is one waiting change per target.
void ensureTable(NavDatabase& db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS staged_files (file TEXT PRIMARY KEY, "
                              "replacement TEXT)"));
}

[[noreturn]] void fail(const QString& path, const QString& cause)
{
    throw Error(ErrorNumber::FileError, QStringLiteral("The file %1 could not be changed: %2")
                                            .arg(QDir::toNativeSeparators(path), cause));
}

// Puts a folder's entries (a rename) on the disk.
void syncFolder(const QString& folder)
{
    // Best effort: a folder that cannot be opened is passed over, and the renames made in it still
    // stand.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

StagedFile::StagedFile(NavDatabase& db, const QString& target, const QByteArray& bytes) : m_db(db)
{
    // The one writer of the program: never over the database, a full disk named as such.
    SafeFile file(target, kPrefix);
    file.open();
    file.write(bytes);
    // From here on the destructor removes the temporary file unless committed() has been called.
    m_temporary = relative(db, file.release());
    m_target = relative(db, file.target());
}

// After a rollback the target keeps its old content and only the temporary file goes. After
// committed() it has to stay, as finishStagedFiles() still renames it.
StagedFile::~StagedFile()
{
    if (!m_committed) {
        QFile::remove(absolute(m_db, m_temporary));
    }
}

// Run inside the caller's transaction, so a rollback takes back the record and also a table just
// created for it. An earlier record for the same target, a removal included, is replaced.
void StagedFile::record()
{
    ensureTable(m_db);
    m_db.execute(QStringLiteral("INSERT OR REPLACE INTO staged_files (file, replacement) VALUES "
                                "(?, ?)"),
                 {m_target, m_temporary});
}

// Nothing is deleted yet: the NULL replacement is the mark by which finishStagedFiles() tells a
// removal from a replacement.
void stageRemoval(NavDatabase& db, const QString& target)
{
    ensureTable(db);
    db.execute(QStringLiteral("INSERT OR REPLACE INTO staged_files (file, replacement) VALUES "
                              "(?, NULL)"),
               {relative(db, target)});
}

// Files change first, then the folders are synced, and only then do the records go. A kill in
// between makes the next call repeat the work, which does no harm: a finished replacement has no
// temporary file left and a finished removal no target.
void finishStagedFiles(NavDatabase& db)
{
    if (!db.tableExists(StagedFilesTable)) {
        return;
    }
    const RowSet staged = db.query(QStringLiteral("SELECT file, replacement FROM staged_files"));
    if (staged.isEmpty()) {
        return;
    }
    std::optional<Error> failure;
    // Flat pairs of file and replacement: two finished changes make four entries, which the
    // deleting loop walks in steps of two.
    QVariantList done;
    QSet<QString> changedFolders;
    for (const Row& row : staged) {
        const QString target = absolute(db, row.text(QStringLiteral("file")));
        const QVariant replacement = row.value(QStringLiteral("replacement"));
        try {
            if (!replacement.isNull()) {
                const QString source = absolute(db, replacement.toString());
                // Without its temporary file the replacement has been made already (by another
                // program opening the database meanwhile).
                if (QFileInfo::exists(source)) {
                    // Checked again: the target may have become a link since it was staged.
                    const QString resolved = checkWriteTarget(target);
                    // Renaming onto a link would replace the link itself, hence the resolved path.
                    if (::rename(QFile::encodeName(source).constData(),
                                 QFile::encodeName(resolved).constData()) != 0) {
                        fail(target, qt_error_string(errno));
                    }
                    changedFolders.insert(QFileInfo(resolved).absolutePath());
                }
            } else if (QFileInfo(target).isFile() || QFileInfo(target).isSymLink()) {
                // A link is asked for separately because isFile() follows links and is false for
                // one that leads nowhere. Removing a link leaves the file behind it alone.
                QFile file(target);
                if (!file.remove()) {
                    fail(target, file.errorString());
                }
                changedFolders.insert(QFileInfo(target).absolutePath());
            }
            // Also reached when there was nothing left to change, so such a record is dropped too.
            done << row.value(QStringLiteral("file")) << replacement;
        } catch (const Error& e) {
            // One failing file does not hold up the others; the first failure is kept and thrown
            // at the end.
            if (!failure) {
                failure = e;
            }
        }
    }
    // The renames are on the disk before their records go.
    for (const QString& folder : changedFolders) {
        syncFolder(folder);
    }
    Transaction tx(db);
    for (qsizetype i = 0; i < done.size(); i += 2) {
        // IS also matches a NULL replacement, which = would not. Comparing the replacement spares
        // a newer record: if a.png was finished with one temporary file and has been staged again
        // with another, the new row stays.
        db.execute(QStringLiteral("DELETE FROM staged_files WHERE file=? AND replacement IS ?"),
                   {done.at(i), done.at(i + 1)});
    }
    tx.commit();
    // Thrown only after the commit, so finished changes are forgotten and just the failed ones are
    // tried again.
    if (failure) {
        throw *failure;
    }
}

void removeStrayStagedFiles(NavDatabase& db)
{
    // Temporary files named by a record belong to a committed save and are spared.
    QSet<QString> recorded;
    if (db.tableExists(StagedFilesTable)) {
        for (const Row& row :
             db.query(QStringLiteral("SELECT replacement FROM staged_files WHERE replacement IS "
                                     "NOT NULL"))) {
            recorded.insert(absolute(db, row.text(QStringLiteral("replacement"))));
        }
    }
    // The prefix starts with a dot, so the listing needs QDir::Hidden to show these files.
    const QDir folder(folderOf(db));
    for (const QString& name :
         folder.entryList({kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString path = folder.absoluteFilePath(name);
        if (!recorded.contains(path)) {
            QFile::remove(path);
        }
    }
}

} // namespace corvane
