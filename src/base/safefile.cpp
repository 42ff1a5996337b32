// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/safefile.h"

#include "base/error.h"
#include "base/writeguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvane {

namespace {

QString folderOf(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : file.left(slash);
}

int closeFile(int fd)
{
    // Linux closes the descriptor even when close() reports an error: never retried.
    return ::close(fd) == 0 ? 0 : errno;
}

// 0, or the error of the sync. A file system that cannot sync a folder at all has nothing to
// lose by it.
int syncFolder(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = ::fsync(fd) == 0 ? 0 : errno;
    if (error == EINVAL || error == EROFS) {
        error = 0;
    }
    const int closed = closeFile(fd);
    return error != 0 ? error : closed;
}

} // namespace

SafeFile::SafeFile(QString path, QString temporaryPrefix)
    : m_path(std::move(path)), m_prefix(std::move(temporaryPrefix))
{
}

SafeFile::~SafeFile()
{
    discard();
}

void SafeFile::fail(int error)
{
    discard();
    throw Error(ErrorNumber::FileError, QStringLiteral("The file %1 could not be written: %2")
                                            .arg(shownPath(), qt_error_string(error)));
}

QString SafeFile::shownPath() const
{
    return QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath());
}

void SafeFile::open()
{
    discard();
    m_target = checkWriteTarget(m_path);
    const QString folder = folderOf(m_target);
    // The earlier file's permissions are kept; a new file gets the usual ones.
    struct stat earlier {};
    const bool replacing = ::stat(QFile::encodeName(m_target).constData(), &earlier) == 0;
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = folder + QLatin1Char('/') + m_prefix +
                      QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                   QLatin1Char('0'));
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            const int error = errno;
            m_temporary.clear();
            if (error != EEXIST || attempt > 100) {
                fail(error);
            }
        }
    }
    if (replacing) {
        ::fchmod(m_fd, earlier.st_mode & 07777);
    }
}

void SafeFile::write(QByteArrayView bytes)
{
    if (m_fd < 0) {
        fail(EBADF);
    }
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        // A regular file that takes no byte at all has no room left.
        if (n == 0) {
            fail(ENOSPC);
        }
        data += n;
        left -= n;
    }
}

void SafeFile::commit()
{
    if (m_fd < 0) {
        fail(EBADF);
    }
    if (::fsync(m_fd) != 0) {
        fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (const int error = closeFile(fd); error != 0) {
        fail(error);
    }
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_target).constData()) != 0) {
        fail(errno);
    }
    m_temporary.clear();
    if (const int error = syncFolder(folderOf(m_target)); error != 0) {
        throw Error(ErrorNumber::FileError,
                    QStringLiteral("The file %1 was written, but its folder could not be synced "
                                   "to the disk: %2. After a power cut the earlier file may be "
                                   "back.")
                        .arg(shownPath(), qt_error_string(error)));
    }
}

QString SafeFile::release()
{
    if (m_fd < 0) {
        fail(EBADF);
    }
    struct stat target {};
    if (::stat(QFile::encodeName(m_target).constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
        fail(EISDIR);
    }
    if (::fsync(m_fd) != 0) {
        fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (const int error = closeFile(fd); error != 0) {
        fail(error);
    }
    return std::exchange(m_temporary, QString());
}

void SafeFile::discard() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

void writeFileSafely(const QString& path, QByteArrayView bytes)
{
    SafeFile file(path);
    file.open();
    file.write(bytes);
    file.commit();
}

} // namespace corvane
