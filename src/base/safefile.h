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
    explicit SafeFile(QString path);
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

    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(int error);
    QString shownPath() const;

    QString m_path;   // as given
    QString m_target; // what it resolves to
    QString m_temporary;
    int m_fd = -1;
};

// Replaces `path` with `bytes` through a SafeFile. Throws Error(FileError).
void writeFileSafely(const QString& path, QByteArrayView bytes);

} // namespace corvane
