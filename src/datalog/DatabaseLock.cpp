#include "DatabaseLock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace kq {

QString DatabaseLock::pathFor(const QString& databasePath)
{
    return databasePath + QStringLiteral("-lock");
}

#ifdef Q_OS_UNIX

DatabaseLock::Result DatabaseLock::acquire(const QString& databasePath, Mode mode)
{
    release();
    const QByteArray name = QFile::encodeName(pathFor(databasePath));
    // Others must be able to open it too: a shared database is used by several users.
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Result::NoFile;
    // A strict umask must not hide the file from the other users of the database: every one
    // of them must be able to open it to announce a connection.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0444) != 0444) {
        [[maybe_unused]] const int ignored = ::fchmod(fd, (st.st_mode & 07777) | 0444);
    }
    // flock() locks belong to the open file, not the process: two connections of one copy
    // also see each other.
    int rc;
    do {
        rc = ::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        // Some network and user-space file systems cannot lock at all: that is no holder.
        return error == EWOULDBLOCK ? Result::Busy : Result::Unsupported;
    }
    m_handle = fd;
    return Result::Held;
}

void DatabaseLock::release()
{
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
}

#else

// Without advisory locks only the database's own locking protects a compaction.
DatabaseLock::Result DatabaseLock::acquire(const QString&, Mode)
{
    m_handle = 0;
    return Result::Held;
}

void DatabaseLock::release()
{
    m_handle = -1;
}

#endif

}  // namespace kq
