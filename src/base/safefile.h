// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace corvane {

// Every file the program writes goes through here: the target is checked by checkWriteTarget()
// (never the database, its journals or the lock file), the new content goes to a temporary file
// beside it, every write is checked to its last byte, the file is synced to the disk and only
// then renamed over the target, and the folder is synced after. Whatever fails on the way, the
// earlier file stays as it was, and the error names the system's cause ("No space left on
// device"). A linked target is followed: the file it leads to is replaced and the link stays.
class SafeFile {
public:
    // `temporaryPrefix` starts the temporary file's name, so that leftovers of one kind can be
    // told from another's.
    explicit SafeFile(QString path, QString temporaryPrefix = QStringLiteral(".corvane-"));
    ~SafeFile(); // a file never committed is discarded
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Checks the target and makes the temporary file. Throws Error(FileError).
    void open();
    // Throws Error(FileError) when a byte could not be written; the file is discarded then.
    void write(QByteArrayView bytes);
    // Syncs and puts the file in place. Throws Error(FileError); the file is discarded then.
    void commit();
    // Leaves the earlier file as it was and removes the temporary one.
    void discard() noexcept;

    // For a file that must change together with rows in the database: syncs the new content
    // under its temporary name and hands that file over instead of putting it in place; the
    // caller renames it over target() once the rows are committed, or removes it. A folder in the
    // target's place fails here already. Throws Error(FileError); the file is discarded then.
    QString release();

    const QString& path() const { return m_path; }
    // What the file replaces: the path given with its links followed (set by open()).
    const QString& target() const { return m_target; }

private:
    [[noreturn]] void fail(int error);
    QString shownPath() const;

    QString m_path;   // as given
    QString m_prefix; // of the temporary file's name
    QString m_target; // what it resolves to
    QString m_temporary;
    int m_fd = -1;
};

// Replaces `path` with `bytes` through a SafeFile. Throws Error(FileError).
void writeFileSafely(const QString& path, QByteArrayView bytes);

} // namespace corvane
