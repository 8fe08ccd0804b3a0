#pragma once

#include <QString>

namespace kq {

// An advisory lock on a file beside the database, so that copies of the program see each
// other's connections even while they are idle: every connection holds it shared, and only a
// compaction holds it alone. The lock goes with the object (or with the process).
class DatabaseLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Result { Held, Busy, NoFile, Unsupported };

    DatabaseLock() = default;
    ~DatabaseLock() { release(); }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // The lock file of a database: its name followed by "-lock".
    static QString pathFor(const QString& databasePath);

    // Takes the lock without waiting: Busy when another holder's lock stands in the way,
    // NoFile when the lock file can be neither opened nor created (a folder the user may not
    // write), Unsupported when the file system cannot lock files.
    Result acquire(const QString& databasePath, Mode mode);
    void release();
    bool held() const { return m_handle >= 0; }

private:
    int m_handle = -1;
};

}  // namespace kq
