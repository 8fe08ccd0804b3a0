#include "CompactDatabase.h"

#include "DatabaseLock.h"
#include "DatalogDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>
#include <atomic>
#include <filesystem>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kq {

namespace {

using Outcome = CompactResult::Outcome;

// A connection of its own, closed and removed however the compaction ends.
class Connection
{
public:
    explicit Connection(const QString& uri, const QString& options)
    {
        static std::atomic<int> serial{0};
        m_name = QStringLiteral("kq_compact_%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(uri);
        db.setConnectOptions(options);
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Opens an existing file only; a busy database answers at once instead of waiting.
QString uriFor(const QString& path, bool readOnly)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

const QString kOptions = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0");

bool isBusy(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
    return ok && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

// What the copy must hold as the database does: the same tables, and as many rows in those our
// schema fills (the records and the ID sequence).
std::optional<QStringList> contents(const QSqlDatabase& db, QSqlError& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        error = q.lastError();
        return std::nullopt;
    }
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    q.finish();
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblDatalogs), "
                               "(SELECT COUNT(*) FROM sqlite_sequence)")) ||
        !q.next()) {
        error = q.lastError();
        return std::nullopt;
    }
    out << q.value(0).toString() << q.value(1).toString();
    q.finish();
    return out;
}

// Flushes a file (or, on Unix, a folder's entries) to the disk.
bool syncToDisk(const QString& path, bool folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY : O_RDWR);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    if (folder)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.flush();
#endif
}

// A file this process may not write, or one marked read-only for everybody (as a read-only
// attribute would), is not ours to replace.
bool isReadOnly(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    return ::access(name.constData(), W_OK) != 0 ||
           (::stat(name.constData(), &st) == 0 && (st.st_mode & 0222) == 0);
#else
    return !QFileInfo(path).isWritable();
#endif
}

// The copy takes the original's owner and group where this process may set them, then its
// permission bits, so that every user who could use the database still can.
bool takeOwnershipAndMode(const QString& copy, const QString& original)
{
#ifdef Q_OS_UNIX
    struct stat st;
    const QByteArray from = QFile::encodeName(original);
    const QByteArray to = QFile::encodeName(copy);
    if (::stat(from.constData(), &st) != 0)
        return false;
    if (::chown(to.constData(), st.st_uid, st.st_gid) != 0) {
        // Only the group, then, where the user belongs to it.
        [[maybe_unused]] const int ignored = ::chown(to.constData(), uid_t(-1), st.st_gid);
    }
    return ::chmod(to.constData(), st.st_mode & 07777) == 0;
#else
    return QFile::setPermissions(copy, QFile::permissions(original));
#endif
}

}  // namespace

QString CompactCopyPath(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-compact.") +
                               info.suffix());
}

CompactResult CompactDatabase(const QString& databasePath,
                              const std::function<bool(CompactStep)>& check)
{
    const QString copy = CompactCopyPath(databasePath);
    const QString name = QFileInfo(databasePath).fileName();
    const auto passes = [&check](CompactStep step) { return !check || check(step); };
    const auto removeCopy = [&copy] {
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
    };
    const auto failed = [&](Outcome outcome, const QString& detail) {
        removeCopy();
        return CompactResult{outcome, detail};
    };

    if (!QFileInfo(databasePath).isFile())
        return CompactResult{Outcome::Missing, QStringLiteral("The database file ") + name +
                                                   QStringLiteral(" was not found.")};
    // Opened as every window opens it first, so a damaged or foreign file is named as they name
    // it, and another program's file is not rewritten.
    bool ours = false;
    {
        DatalogDatabase database(databasePath);
        ours = database.open();
        if (!ours && database.damaged())
            return CompactResult{Outcome::Damaged, DamagedDatabaseText(name)};
        if (!ours && database.foreign())
            return CompactResult{Outcome::Foreign, ForeignDatabaseText(name)};
    }
    // Damage in a file of ours found while its pages are read is no failure to compact.
    const auto failedOn = [&](const QSqlError& e, const QString& detail) {
        return ours && IsDatabaseDamage(e) ? failed(Outcome::Damaged, DamagedDatabaseText(name))
                                           : failed(Outcome::Failed, detail);
    };

    // Every connection of the program holds this lock shared, even while idle; only when
    // nobody does may the file be swapped. Until it is held, the copy may be another
    // compaction's work in progress and is left alone.
    DatabaseLock lock;
    switch (lock.acquire(databasePath, DatabaseLock::Mode::Exclusive)) {
        case DatabaseLock::Result::Held:
            break;
        case DatabaseLock::Result::Busy:
            return CompactResult{Outcome::Locked, {}};
        case DatabaseLock::Result::NoFile:
            return CompactResult{Outcome::Failed,
                                 QStringLiteral("The lock file ") +
                                     QFileInfo(DatabaseLock::pathFor(databasePath)).fileName() +
                                     QStringLiteral(" cannot be created.")};
        case DatabaseLock::Result::Unsupported:
            // Without the lock nothing tells whether another copy has the database open.
            return CompactResult{Outcome::Failed,
                                 QStringLiteral("The folder of the database cannot lock files, so "
                                                "no copy of the program can be sure it is alone.")};
    }
    // A copy left by an interrupted run is only a copy: the database itself is whole.
    removeCopy();
    if (isReadOnly(databasePath))
        return failed(Outcome::Failed,
                      name + QStringLiteral(" is read-only; only a user who may change it can "
                                            "compact it."));

    CompactResult result;
    {
        Connection source(uriFor(databasePath, false), kOptions);
        QSqlDatabase db = source.db();
        if (!db.open() || !passes(CompactStep::Open))
            return failedOn(db.lastError(), QStringLiteral("The database ") + name +
                                                QStringLiteral(" cannot be opened.\r\n") +
                                                DatabaseErrorText(db.lastError()));

        // Held from here until the connection closes: nobody else reads or writes the file
        // while the copy is made and put in its place.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        q.finish();
        if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")) || !passes(CompactStep::Lock)) {
            const QSqlError e = q.lastError();
            if (e.type() == QSqlError::NoError || isBusy(e))
                return failed(Outcome::Locked, {});
            return failedOn(e, DatabaseErrorText(e));
        }
        if (!q.exec(QStringLiteral("COMMIT")))
            return failedOn(q.lastError(), DatabaseErrorText(q.lastError()));

        QSqlError error;
        const auto before = contents(db, error);
        if (!before)
            return failedOn(error, DatabaseErrorText(error));

        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(copy);
        if (!q.exec() || !passes(CompactStep::Copy))
            return failedOn(q.lastError(),
                            QStringLiteral("The compacted copy cannot be written.\r\n") +
                                DatabaseErrorText(q.lastError()));
        q.finish();

        if (!syncToDisk(copy, false) || !passes(CompactStep::Sync))
            return failed(Outcome::Failed,
                          QStringLiteral("The compacted copy cannot be written to the disk."));

        {
            Connection checked(uriFor(copy, true), kOptions);
            QSqlDatabase cdb = checked.db();
            bool whole = cdb.open();
            if (whole) {
                QSqlQuery c(cdb);
                whole = c.exec(QStringLiteral("PRAGMA quick_check")) && c.next() &&
                        c.value(0).toString() == QLatin1String("ok");
                c.finish();
            }
            const auto after = whole ? contents(cdb, error) : std::nullopt;
            if (!whole || !after || *after != *before || !passes(CompactStep::Check))
                return failed(Outcome::Failed,
                              QStringLiteral("The compacted copy did not match the database."));
        }

        if (!takeOwnershipAndMode(copy, databasePath) || !passes(CompactStep::Replace))
            return failed(Outcome::Failed,
                          QStringLiteral("The compacted copy cannot replace the database."));
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(copy.toStdU16String()),
                                std::filesystem::path(databasePath.toStdU16String()), ec);
        if (ec)
            return failed(Outcome::Failed,
                          QStringLiteral("The compacted copy cannot replace the database.\r\n") +
                              QString::fromStdString(ec.message()));
        result.outcome = Outcome::Compacted;
    }
    // The rename is done; a folder that cannot be flushed does not undo it.
    syncToDisk(QFileInfo(databasePath).absolutePath(), true);
    return result;
}

}  // namespace kq
