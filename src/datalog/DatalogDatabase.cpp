/*
 * Keeps datalog records in an SQLite file, reached through a Qt connection whose name is unique to
 * each DatalogDatabase object. open() first takes the shared DatabaseLock, then reads the file
 * header directly to tell a truncated file of ours from any other file, then openChecked() either
 * builds the schema in an empty file or checks the application id, schema version and the three
 * schema objects. Every statement is fixed text with bound values, and its columns follow the
 * order of kFields. Each write runs in its own transaction. Every failure goes through fail(),
 * which keeps the message and returns false; failDamaged() and failForeign() also set their flags.
 */
#include "DatalogDatabase.h"

#include <DateText.h>
#include <Services.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

namespace kq {

namespace {

// "KQ74": marks the file as ours in the SQLite header.
constexpr int kApplicationId = 0x4B513734;

// Each entry gives the column name, the label text and the stored width. fitWidths() truncates
// each value to its width; for example, a 35-character Site is stored as its first 30 characters.
// Entry 0, ID, has width 0 and is skipped, because that loop starts at index 1. The array's index
// order is the field index order that fromRow() and the bind loops depend on.
constexpr std::array<DatalogField, DatalogRecord::kFieldCount> kFields{{
    {"ID", "ID:", 0},
    {"Site", "Site:", 30},
    {"Date", "Date:", 10},
    {"Time", "Time:", 11},
    {"Record", "Record:", 14},
    {"Status", "Status:", 20},
    {"HSLabel1", "Home Screen 1:", 11},
    {"HSValue1", "", 6},
    {"HSUnits1", "", 3},
    {"HSLabel2", "Home Screen 2:", 11},
    {"HSValue2", "", 6},
    {"HSUnits2", "", 3},
    {"HSLabel3", "Home Screen 3:", 11},
    {"HSValue3", "", 6},
    {"HSUnits3", "", 3},
    {"VSLabel11", "View Screen 1:", 11},
    {"VSValue11", "", 6},
    {"VSUnits11", "", 3},
    {"VSLabel12", "View Screen 2:", 11},
    {"VSValue12", "", 6},
    {"VSUnits12", "", 3},
    {"VSLabel13", "View Screen 3:", 11},
    {"VSValue13", "", 6},
    {"VSUnits13", "", 3},
    {"VSLabel14", "View Screen 4:", 11},
    {"VSValue14", "", 6},
    {"VSUnits14", "", 3},
    {"VSLabel21", "View Screen 5:", 11},
    {"VSValue21", "", 6},
    {"VSUnits21", "", 3},
    {"VSLabel22", "View Screen 6:", 11},
    {"VSValue22", "", 6},
    {"VSUnits22", "", 3},
    {"VSLabel23", "View Screen 7:", 11},
    {"VSValue23", "", 6},
    {"VSUnits23", "", 3},
    {"VSLabel24", "View Screen 8:", 11},
    {"VSValue24", "", 6},
    {"VSUnits24", "", 3},
    {"FirstFault", "FirstFault:", 20},
    {"FaultChannel", "FaultChannel:", 20},
    {"FaultLabel", "FaultLabel:", 20},
    {"FaultTime", "FaultTime:", 20},
    {"Reserved1", "Reserved1:", 20},
    {"Reserved2", "Reserved2:", 20},
    {"Reserved3", "Reserved3:", 20},
    {"Reserved4", "Reserved4:", 20},
}};

// Every statement is whole text: the column names are spelt out, never joined at run time,
// and every value is bound. The column order is that of the fields above (a test holds them to
// it), with DateKey, the date as yyyy-mm-dd for sorting and ranges, after Date.
constexpr char kCreateTable[] =
    "CREATE TABLE tblDatalogs (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Site TEXT NOT NULL DEFAULT '' COLLATE NOCASE, Date TEXT NOT NULL DEFAULT '', "
    "DateKey TEXT, Time TEXT NOT NULL DEFAULT '', Record TEXT NOT NULL DEFAULT '', "
    "Status TEXT NOT NULL DEFAULT '', HSLabel1 TEXT NOT NULL DEFAULT '', "
    "HSValue1 TEXT NOT NULL DEFAULT '', HSUnits1 TEXT NOT NULL DEFAULT '', "
    "HSLabel2 TEXT NOT NULL DEFAULT '', HSValue2 TEXT NOT NULL DEFAULT '', "
    "HSUnits2 TEXT NOT NULL DEFAULT '', HSLabel3 TEXT NOT NULL DEFAULT '', "
    "HSValue3 TEXT NOT NULL DEFAULT '', HSUnits3 TEXT NOT NULL DEFAULT '', "
    "VSLabel11 TEXT NOT NULL DEFAULT '', VSValue11 TEXT NOT NULL DEFAULT '', "
    "VSUnits11 TEXT NOT NULL DEFAULT '', VSLabel12 TEXT NOT NULL DEFAULT '', "
    "VSValue12 TEXT NOT NULL DEFAULT '', VSUnits12 TEXT NOT NULL DEFAULT '', "
    "VSLabel13 TEXT NOT NULL DEFAULT '', VSValue13 TEXT NOT NULL DEFAULT '', "
    "VSUnits13 TEXT NOT NULL DEFAULT '', VSLabel14 TEXT NOT NULL DEFAULT '', "
    "VSValue14 TEXT NOT NULL DEFAULT '', VSUnits14 TEXT NOT NULL DEFAULT '', "
    "VSLabel21 TEXT NOT NULL DEFAULT '', VSValue21 TEXT NOT NULL DEFAULT '', "
    "VSUnits21 TEXT NOT NULL DEFAULT '', VSLabel22 TEXT NOT NULL DEFAULT '', "
    "VSValue22 TEXT NOT NULL DEFAULT '', VSUnits22 TEXT NOT NULL DEFAULT '', "
    "VSLabel23 TEXT NOT NULL DEFAULT '', VSValue23 TEXT NOT NULL DEFAULT '', "
    "VSUnits23 TEXT NOT NULL DEFAULT '', VSLabel24 TEXT NOT NULL DEFAULT '', "
    "VSValue24 TEXT NOT NULL DEFAULT '', VSUnits24 TEXT NOT NULL DEFAULT '', "
    "FirstFault TEXT NOT NULL DEFAULT '', FaultChannel TEXT NOT NULL DEFAULT '', "
    "FaultLabel TEXT NOT NULL DEFAULT '', FaultTime TEXT NOT NULL DEFAULT '', "
    "Reserved1 TEXT NOT NULL DEFAULT '', Reserved2 TEXT NOT NULL DEFAULT '', "
    "Reserved3 TEXT NOT NULL DEFAULT '', Reserved4 TEXT NOT NULL DEFAULT '', "
    "UNIQUE (Site, Date, Time))";

// The view lists the record columns without DateKey, in field order.
constexpr char kCreateRecordView[] =
    "CREATE VIEW qrytblDatalogs AS SELECT ID, Site, Date, Time, Record, Status, "
    "HSLabel1, HSValue1, HSUnits1, HSLabel2, HSValue2, HSUnits2, HSLabel3, "
    "HSValue3, HSUnits3, VSLabel11, VSValue11, VSUnits11, VSLabel12, VSValue12, "
    "VSUnits12, VSLabel13, VSValue13, VSUnits13, VSLabel14, VSValue14, VSUnits14, "
    "VSLabel21, VSValue21, VSUnits21, VSLabel22, VSValue22, VSUnits22, VSLabel23, "
    "VSValue23, VSUnits23, VSLabel24, VSValue24, VSUnits24, FirstFault, "
    "FaultChannel, FaultLabel, FaultTime, Reserved1, Reserved2, Reserved3, "
    "Reserved4 FROM tblDatalogs";

// The columns are in field index order, so fromRow() can read column i into field i.
constexpr char kSelectRecord[] =
    "SELECT ID, Site, Date, Time, Record, Status, HSLabel1, HSValue1, HSUnits1, "
    "HSLabel2, HSValue2, HSUnits2, HSLabel3, HSValue3, HSUnits3, VSLabel11, "
    "VSValue11, VSUnits11, VSLabel12, VSValue12, VSUnits12, VSLabel13, VSValue13, "
    "VSUnits13, VSLabel14, VSValue14, VSUnits14, VSLabel21, VSValue21, VSUnits21, "
    "VSLabel22, VSValue22, VSUnits22, VSLabel23, VSValue23, VSUnits23, VSLabel24, "
    "VSValue24, VSUnits24, FirstFault, FaultChannel, FaultLabel, FaultTime, "
    "Reserved1, Reserved2, Reserved3, Reserved4 FROM tblDatalogs WHERE ID = ?";

// Every site statement binds the site first and the row limit second. Rows with a NULL DateKey
// sort before all dated rows, and Time and then ID break ties.
constexpr char kSelectSiteRecords[] =
    "SELECT ID, Site, Date, Time, Record, Status, HSLabel1, HSValue1, HSUnits1, "
    "HSLabel2, HSValue2, HSUnits2, HSLabel3, HSValue3, HSUnits3, VSLabel11, "
    "VSValue11, VSUnits11, VSLabel12, VSValue12, VSUnits12, VSLabel13, VSValue13, "
    "VSUnits13, VSLabel14, VSValue14, VSUnits14, VSLabel21, VSValue21, VSUnits21, "
    "VSLabel22, VSValue22, VSUnits22, VSLabel23, VSValue23, VSUnits23, VSLabel24, "
    "VSValue24, VSUnits24, FirstFault, FaultChannel, FaultLabel, FaultTime, "
    "Reserved1, Reserved2, Reserved3, "
    "Reserved4 FROM tblDatalogs WHERE Site = ? ORDER BY DateKey, Time, ID LIMIT ?";

// The columns after ID must match the Points list in siteFieldIndexes() one for one.
constexpr char kSelectSitePoints[] =
    "SELECT ID, Date, Time, HSValue1, HSValue2, HSValue3, VSValue11, VSValue12, "
    "VSValue13, VSValue14, VSValue21, VSValue22, VSValue23, "
    "VSValue24 FROM tblDatalogs WHERE Site = ? ORDER BY DateKey, Time, ID LIMIT ?";

// The columns after ID must match the Legends list in siteFieldIndexes(), taken as label then
// units for each channel.
constexpr char kSelectSiteLegends[] =
    "SELECT ID, HSLabel1, HSUnits1, HSLabel2, HSUnits2, HSLabel3, HSUnits3, "
    "VSLabel11, VSUnits11, VSLabel12, VSUnits12, VSLabel13, VSUnits13, VSLabel14, "
    "VSUnits14, VSLabel21, VSUnits21, VSLabel22, VSUnits22, VSLabel23, VSUnits23, "
    "VSLabel24, VSUnits24 FROM tblDatalogs WHERE Site = ? ORDER BY DateKey, Time, "
    "ID LIMIT ?";

// DateKey is the last column, so insert() binds the fields 1 onward in index order and then the
// key.
constexpr char kInsertRecord[] =
    "INSERT INTO tblDatalogs (Site, Date, Time, Record, Status, HSLabel1, "
    "HSValue1, HSUnits1, HSLabel2, HSValue2, HSUnits2, HSLabel3, HSValue3, "
    "HSUnits3, VSLabel11, VSValue11, VSUnits11, VSLabel12, VSValue12, VSUnits12, "
    "VSLabel13, VSValue13, VSUnits13, VSLabel14, VSValue14, VSUnits14, VSLabel21, "
    "VSValue21, VSUnits21, VSLabel22, VSValue22, VSUnits22, VSLabel23, VSValue23, "
    "VSUnits23, VSLabel24, VSValue24, VSUnits24, FirstFault, FaultChannel, "
    "FaultLabel, FaultTime, Reserved1, Reserved2, Reserved3, Reserved4, "
    "DateKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?)";

// The bind order is the fields, then DateKey, then the ID for WHERE; update() builds its value
// list in exactly that order.
constexpr char kUpdateRecord[] =
    "UPDATE tblDatalogs SET Site = ?, Date = ?, Time = ?, Record = ?, Status = ?, "
    "HSLabel1 = ?, HSValue1 = ?, HSUnits1 = ?, HSLabel2 = ?, HSValue2 = ?, "
    "HSUnits2 = ?, HSLabel3 = ?, HSValue3 = ?, HSUnits3 = ?, VSLabel11 = ?, "
    "VSValue11 = ?, VSUnits11 = ?, VSLabel12 = ?, VSValue12 = ?, VSUnits12 = ?, "
    "VSLabel13 = ?, VSValue13 = ?, VSUnits13 = ?, VSLabel14 = ?, VSValue14 = ?, "
    "VSUnits14 = ?, VSLabel21 = ?, VSValue21 = ?, VSUnits21 = ?, VSLabel22 = ?, "
    "VSValue22 = ?, VSUnits22 = ?, VSLabel23 = ?, VSValue23 = ?, VSUnits23 = ?, "
    "VSLabel24 = ?, VSValue24 = ?, VSUnits24 = ?, FirstFault = ?, "
    "FaultChannel = ?, FaultLabel = ?, FaultTime = ?, Reserved1 = ?, "
    "Reserved2 = ?, Reserved3 = ?, Reserved4 = ?, DateKey = ? WHERE ID = ?";

// BETWEEN includes both ends. Zero-padded yyyy-mm-dd keys sort as text in the same order as the
// dates, so the range works on strings. Rows with a NULL DateKey never match.
constexpr char kCountRange[] =
    "SELECT COUNT(*) FROM tblDatalogs WHERE Site = ? AND DateKey BETWEEN ? AND ?";
constexpr char kDeleteRange[] =
    "DELETE FROM tblDatalogs WHERE Site = ? AND DateKey BETWEEN ? AND ?";

static_assert(kApplicationId == 1263613748 && DatalogDatabase::kSchemaVersion == 1,
              "the PRAGMA texts below spell these numbers out");
constexpr char kSetApplicationId[] = "PRAGMA application_id = 1263613748";
constexpr char kSetSchemaVersion[] = "PRAGMA user_version = 1";

// The fields each site read fills, in the order of its statement's columns after ID.
const std::vector<int>& siteFieldIndexes(SiteFields fields)
{
    // Every field except ID, in index order, matching kSelectSiteRecords.
    static const std::vector<int> all = [] {
        std::vector<int> f;
        for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
            f.push_back(i);
        return f;
    }();
    // Date, Time, then the middle field of each three-field channel group counted from
    // kFirstChannel, which is the value.
    static const std::vector<int> points = [] {
        std::vector<int> f{DatalogRecord::kDate, DatalogRecord::kTime};
        for (int k = 0; k < DatalogRecord::kChannels; ++k)
            f.push_back(DatalogRecord::kFirstChannel + 3 * k + 1);
        return f;
    }();
    // For each channel group, the first field (the label) and the third (the units), in pairs.
    static const std::vector<int> legends = [] {
        std::vector<int> f;
        for (int k = 0; k < DatalogRecord::kChannels; ++k) {
            f.push_back(DatalogRecord::kFirstChannel + 3 * k);
            f.push_back(DatalogRecord::kFirstChannel + 3 * k + 2);
        }
        return f;
    }();
    // A value outside the enum falls through to the full field list.
    switch (fields) {
        case SiteFields::Points:
            return points;
        case SiteFields::Legends:
            return legends;
        case SiteFields::All:
            break;
    }
    return all;
}

// The switch matches the one in siteFieldIndexes(), so a statement and its field list always
// belong to the same SiteFields value.
const char* siteStatement(SiteFields fields)
{
    switch (fields) {
        case SiteFields::Points:
            return kSelectSitePoints;
        case SiteFields::Legends:
            return kSelectSiteLegends;
        case SiteFields::All:
            break;
    }
    return kSelectSiteRecords;
}

// The row must come from kSelectRecord, whose column i is field i.
DatalogRecord fromRow(const QSqlQuery& q)
{
    DatalogRecord r;
    r.ID = q.value(0).toLongLong();
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        r[i] = q.value(i).toString();
    return r;
}

// A field never holds NULL: an unset text is stored empty.
QVariant text(const QString& value)
{
    // The columns are NOT NULL. A null QString would bind as NULL and the insert would fail, so it
    // is replaced by an empty string.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

}  // namespace

// Keeps the text a caller shows from ever being blank.
QString DatabaseErrorText(const QSqlError& e)
{
    const QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

QString DamagedDatabaseText(const QString& name)
{
    return name + QStringLiteral(
                      " is damaged; it was left unchanged. The README tells how to "
                      "recover its records.");
}

QString ForeignDatabaseText(const QString& name)
{
    return name + QStringLiteral(" is not a KQ-7400 datalog database; it was left unchanged.");
}

// SQLITE_CORRUPT and SQLITE_NOTADB: the file's contents, not the request, are at fault.
bool IsDatabaseDamage(const QSqlError& e)
{
    bool ok = false;
    // SQLite's extended result codes keep the primary code in the low byte, so the mask also
    // catches the extended forms of both codes. An empty or non-numeric native code fails toInt()
    // and counts as no damage.
    const int code = e.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 11 || code == 26);
}

// What the first bytes of a file say about it, read without SQLite, which cannot tell a damaged
// file from a foreign one.
DatalogDatabase::FileHeader DatalogDatabase::readHeader(const QString& path)
{
    // A file that cannot be opened or read is Other, and SQLite then decides what it is.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileHeader::Other;
    // The SQLite header is 100 bytes long. A shorter file, including an empty new one, cannot be
    // ours.
    const QByteArray head = file.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (head.size() < 100 || !head.startsWith(magic))
        return FileHeader::Other;
    // Header integers are stored big-endian. Each byte is cast through quint8 first so that a high
    // byte does not sign-extend.
    const auto be32 = [&head](int at) {
        return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16) |
               (quint32(quint8(head[at + 2])) << 8) | quint32(quint8(head[at + 3]));
    };
    // Offset 68 holds the application id. Only a file stamped with ours goes on to the length
    // check.
    if (be32(68) != quint32(kApplicationId))
        return FileHeader::Other;
    // Page size is a big-endian 16-bit value at offset 16, where 1 stands for 65536.
    const quint32 rawPageSize = (quint32(quint8(head[16])) << 8) | quint32(quint8(head[17]));
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    // The page count holds only when it was written with the current change counter, and only
    // when no interrupted write is left for SQLite to roll back or replay first.
    const bool pendingWrite = QFileInfo::exists(path + QStringLiteral("-journal")) ||
                              QFileInfo::exists(path + QStringLiteral("-wal"));
    // The page count at offset 28 is trusted only when the version-valid number at 92 equals the
    // change counter at 24. For example, 10 pages of 4096 bytes expect 40960 bytes, so a
    // 32768-byte file is Truncated.
    if (!pendingWrite && be32(92) == be32(24) && qint64(be32(28)) * pageSize > file.size())
        return FileHeader::Truncated;
    return FileHeader::Ours;
}

const std::array<DatalogField, DatalogRecord::kFieldCount>& DatalogRecord::fields()
{
    return kFields;
}

// ID is not text and has no width, so the loop starts at 1. Text that already fits is left
// unchanged.
void DatalogRecord::fitWidths()
{
    for (int i = 1; i < kFieldCount; ++i)
        values[static_cast<size_t>(i)].truncate(kFields[static_cast<size_t>(i)].width);
}

// An unparseable date yields an empty key. Callers then store NULL, which keeps the row out of
// every date range.
QString DateKey(const QString& dateText)
{
    const auto date = ParseDateText(dateText);
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// The counter gives each object its own Qt connection name, so two databases never share or
// replace a connection. Being atomic, it stays distinct across threads.
DatalogDatabase::DatalogDatabase(QString path) : m_path(std::move(path))
{
    static std::atomic<int> serial{0};
    m_name = QStringLiteral("kq_datalog_%1").arg(++serial);
}

// The scope destroys the local QSqlDatabase handle before removeDatabase(), which Qt requires so
// that no copy of the connection is still held when it is removed.
DatalogDatabase::~DatalogDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QString DatalogDatabase::pathIn(const QString& programFolder)
{
    return programFolder + QLatin1Char('/') + kDatabaseFileName;
}

QSqlDatabase DatalogDatabase::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

// Joins the two texts with CRLF, or uses what alone when detail is empty. It returns false so
// callers can write return fail(...).
bool DatalogDatabase::fail(const QString& what, const QString& detail)
{
    m_error = detail.isEmpty() ? what : what + QStringLiteral("\r\n") + detail;
    return false;
}

// The message carries only the file name, not the path.
bool DatalogDatabase::failDamaged(const QString& detail)
{
    m_damaged = true;
    return fail(DamagedDatabaseText(QFileInfo(m_path).fileName()), detail);
}

bool DatalogDatabase::failForeign(const QString& detail)
{
    m_foreign = true;
    return fail(ForeignDatabaseText(QFileInfo(m_path).fileName()), detail);
}

// Damage found by any query sets the damaged flag. Any other error keeps the caller's own message.
bool DatalogDatabase::failQuery(const QString& what, const QSqlError& error)
{
    return IsDatabaseDamage(error) ? failDamaged(DatabaseErrorText(error))
                                   : fail(what, DatabaseErrorText(error));
}

bool DatalogDatabase::open()
{
    // A second open() on an open object does nothing and leaves the flags and lock as they are.
    if (m_open)
        return true;
    m_damaged = false;
    m_foreign = false;
    const QString name = QFileInfo(m_path).fileName();
    // Announced before the file is opened, so a compaction never swaps it from under us. A
    // lock file that cannot be made means a folder nobody here may write, where no compaction
    // can run either.
    if (m_lock.acquire(m_path, DatabaseLock::Mode::Shared) == DatabaseLock::Result::Busy)
        return fail(name + QStringLiteral(" is being compacted by another copy of the program; "
                                          "try again when that has finished."),
                    {});
    // Only Busy stops the open. NoFile and Unsupported carry on without the lock.
    const FileHeader header = readHeader(m_path);
    if (header == FileHeader::Truncated) {
        // The lock is dropped on every failed open, so a failed object never blocks a compaction.
        m_lock.release();
        return failDamaged(QStringLiteral("The file is shorter than it says."));
    }
    if (!openChecked(name, header)) {
        m_lock.release();
        // db.open() may have succeeded before a later check failed. Closing here leaves no handle
        // on a file that was refused.
        QSqlDatabase::database(m_name, false).close();
        return false;
    }
    m_open = true;
    return true;
}

bool DatalogDatabase::openChecked(const QString& name, FileHeader header)
{
    // A file whose header is not ours is never called damaged. Its errors become foreign or plain
    // failures.
    const bool ours = header == FileHeader::Ours;
    // Only damage makes a file of ours "damaged": one that is locked elsewhere or cannot be
    // reached is whole.
    const auto failOn = [&](const QSqlError& e, const QString& what) {
        return ours && IsDatabaseDamage(e) ? failDamaged(DatabaseErrorText(e))
                                           : fail(what, DatabaseErrorText(e));
    };
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(m_path);
    // Waits up to 2000 ms for another connection's lock before a statement reports busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open())
        return failOn(db.lastError(), QStringLiteral("The database ") + name +
                                          QStringLiteral(" cannot be opened."));

    // A file that is not SQLite fails here, before anything is written to it.
    QSqlQuery q(db);
    const auto unreadable = [&](const QSqlError& e) {
        return failOn(e, name + QStringLiteral(" cannot be read."));
    };
    qint64 appId = 0, version = 0, objects = 0;
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return ours ? unreadable(q.lastError()) : failForeign(DatabaseErrorText(q.lastError()));
    appId = q.value(0).toLongLong();
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return unreadable(q.lastError());
    version = q.value(0).toLongLong();
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
        return unreadable(q.lastError());
    objects = q.value(0).toLongLong();
    q.finish();

    // All three zero means a new, empty SQLite file, so only such a file is given the schema. A
    // file holding any table but lacking our id is refused as foreign.
    if (appId == 0 && version == 0 && objects == 0) {
        if (!createSchema())
            return false;
    } else if (appId != kApplicationId) {
        return failForeign({});
    } else if (version > kSchemaVersion) {
        return fail(name + QStringLiteral(" was written by a newer version of this program; it was "
                                          "left unchanged."),
                    {});
    } else {
        // Ours: the table and both views must all be there.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                   "('tblDatalogs', 'qrytblDatalogs', 'qrySite')")) ||
            !q.next())
            return unreadable(q.lastError());
        // Any of the three objects missing makes the count fall short of 3.
        if (q.value(0).toInt() != 3)
            return failDamaged(QStringLiteral("Its table or views are missing."));
        q.finish();
    }
    QSqlQuery sync(db);
    // FULL makes each commit sync to disk. The statement's result is not checked.
    sync.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    return true;
}

bool DatalogDatabase::createSchema()
{
    QSqlDatabase db = connection();
    const char* const statements[] = {
        kCreateTable,
        "CREATE INDEX ixDatalogsSiteDate ON tblDatalogs (Site, DateKey, Time)",
        "CREATE INDEX ixDatalogsDate ON tblDatalogs (DateKey)",
        kCreateRecordView,
        "CREATE VIEW qrySite AS SELECT DISTINCT Site FROM tblDatalogs",
        kSetApplicationId,
        kSetSchemaVersion,
    };
    // One transaction for the whole schema, so a failure rolls every statement back and no
    // half-built schema is left.
    if (!db.transaction())
        return fail(QStringLiteral("The database cannot be set up."),
                    DatabaseErrorText(db.lastError()));
    QSqlQuery q(db);
    for (const char* sql : statements) {
        if (!q.exec(QLatin1String(sql))) {
            const QString detail = DatabaseErrorText(q.lastError());
            db.rollback();
            return fail(QStringLiteral("The database cannot be set up."), detail);
        }
    }
    // Rollback after a failed commit releases the transaction, so the connection is not left
    // inside it.
    if (!db.commit()) {
        const QString detail = DatabaseErrorText(db.lastError());
        db.rollback();
        return fail(QStringLiteral("The database cannot be set up."), detail);
    }
    return true;
}

QStringList DatalogDatabase::sites()
{
    QStringList out;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    // Site has the NOCASE collation, so this ordering ignores case. A failure returns an empty
    // list, just as no sites would.
    if (!q.exec(QStringLiteral("SELECT Site FROM qrySite ORDER BY Site"))) {
        failQuery(QStringLiteral("The sites cannot be read."), q.lastError());
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

std::vector<DatalogRecord> DatalogDatabase::siteRecords(const QString& site)
{
    std::vector<DatalogRecord> out;
    visitSiteRecords(site, [&out](const DatalogRecord& r) { out.push_back(r); });
    return out;
}

// Rows are streamed to visit one at a time instead of being collected. fields chooses both the
// statement and the fields filled, and limit at or below zero becomes -1, which SQLite treats as
// no limit.
bool DatalogDatabase::visitSiteRecords(const QString& site,
                                       const std::function<void(const DatalogRecord&)>& visit,
                                       SiteFields fields, int limit)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(QLatin1String(siteStatement(fields)));
    q.addBindValue(site);
    // A negative limit is none.
    q.addBindValue(limit > 0 ? limit : -1);
    if (!q.exec())
        return failQuery(QStringLiteral("The records cannot be read."), q.lastError());
    // Column i + 1 of the statement goes into field filled[i].
    const std::vector<int>& filled = siteFieldIndexes(fields);
    // One record is reused for every row. Fields the chosen statement does not fill stay default,
    // and visit gets a reference that is only valid during the call, so it must copy the record to
    // keep it, as siteRecords() does.
    DatalogRecord r;
    while (q.next()) {
        r.ID = q.value(0).toLongLong();
        for (size_t i = 0; i < filled.size(); ++i)
            r[filled[i]] = q.value(int(i) + 1).toString();
        visit(r);
    }
    return true;
}

std::vector<qint64> DatalogDatabase::ids()
{
    std::vector<qint64> out;
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID FROM tblDatalogs ORDER BY ID"))) {
        failQuery(QStringLiteral("The records cannot be read."), q.lastError());
        return out;
    }
    while (q.next())
        out.push_back(q.value(0).toLongLong());
    return out;
}

std::optional<DatalogRecord> DatalogDatabase::record(qint64 id)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(QLatin1String(kSelectRecord));
    q.addBindValue(id);
    if (!q.exec()) {
        failQuery(QStringLiteral("The record cannot be read."), q.lastError());
        return std::nullopt;
    }
    // A missing ID and a failed query both give nullopt. Only the failure sets the error.
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

// Returns -1 on any failure, so a caller that treats -1 as an answer cannot tell it from an error.
qint64 DatalogDatabase::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) {
        failQuery(QStringLiteral("The database cannot be read."), q.lastError());
        return -1;
    }
    // An aggregate over no rows, such as MIN, gives NULL, which becomes 0 here.
    return q.value(0).isNull() ? 0 : q.value(0).toLongLong();
}

qint64 DatalogDatabase::count()
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM tblDatalogs"), {});
}

QLatin1String DatalogDatabase::insertStatement()
{
    return QLatin1String(kInsertRecord);
}

// Truncates the caller's record in place before storing it. The record's ID is set only once the
// commit succeeds.
DatalogDatabase::InsertResult DatalogDatabase::insert(DatalogRecord& record)
{
    record.fitWidths();
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        fail(QStringLiteral("The record cannot be stored."), DatabaseErrorText(db.lastError()));
        return InsertResult::Failed;
    }
    QSqlQuery q(db);
    q.prepare(insertStatement());
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        q.addBindValue(text(record[i]));
    // A date that cannot be parsed binds NULL, not an empty key.
    const QString key = DateKey(record[DatalogRecord::kDate]);
    q.addBindValue(key.isEmpty() ? QVariant() : QVariant(key));
    // The unique key is (Site, Date, Time) with Site compared without case, so a repeat that
    // differs only in the site's case also comes back as Duplicate. Any other failure is Failed.
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        db.rollback();
        fail(QStringLiteral("The record cannot be stored."), DatabaseErrorText(e));
        // Only the unique key's refusal means the record is already there.
        const bool unique = e.nativeErrorCode() == QLatin1String("2067") ||
                            (e.nativeErrorCode() == QLatin1String("19") &&
                             e.databaseText().contains(QLatin1String("UNIQUE")));
        return unique ? InsertResult::Duplicate : InsertResult::Failed;
    }
    // The new ID is read before the commit, while the query is still current.
    const qint64 id = q.lastInsertId().toLongLong();
    if (!db.commit()) {
        const QString detail = DatabaseErrorText(db.lastError());
        db.rollback();
        fail(QStringLiteral("The record cannot be stored."), detail);
        return InsertResult::Failed;
    }
    record.ID = id;
    return InsertResult::Inserted;
}

bool DatalogDatabase::update(const DatalogRecord& record)
{
    // Works on a copy, so the caller's record keeps its untruncated text.
    DatalogRecord r = record;
    r.fitWidths();
    QVariantList values;
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        values << text(r[i]);
    const QString key = DateKey(r[DatalogRecord::kDate]);
    // DateKey, then the ID for the WHERE clause, as kUpdateRecord expects. An ID that matches no
    // row changes nothing and still returns true.
    values << (key.isEmpty() ? QVariant() : QVariant(key)) << r.ID;
    return runInTransaction(QLatin1String(kUpdateRecord), values);
}

bool DatalogDatabase::remove(qint64 id)
{
    return runInTransaction(QStringLiteral("DELETE FROM tblDatalogs WHERE ID = ?"), {id});
}

// A failure here is always reported as a plain failure, never marked as damage.
bool DatalogDatabase::runInTransaction(const QString& sql, const QVariantList& values)
{
    QSqlDatabase db = connection();
    if (!db.transaction())
        return fail(QStringLiteral("The database cannot be changed."),
                    DatabaseErrorText(db.lastError()));
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        const QString detail = DatabaseErrorText(q.lastError());
        db.rollback();
        return fail(QStringLiteral("The database cannot be changed."), detail);
    }
    // Finishing the statement first means it holds no open cursor when the transaction is
    // committed.
    q.finish();
    if (!db.commit()) {
        const QString detail = DatabaseErrorText(db.lastError());
        db.rollback();
        return fail(QStringLiteral("The database cannot be changed."), detail);
    }
    return true;
}

bool DatalogDatabase::removeAll()
{
    return runInTransaction(QStringLiteral("DELETE FROM tblDatalogs"), {});
}

namespace {
// Both dates become yyyy-MM-dd keys, so they compare against DateKey as text.
QVariantList rangeValues(const QString& site, const QDate& from, const QDate& to)
{
    return {site, from.toString(QStringLiteral("yyyy-MM-dd")),
            to.toString(QStringLiteral("yyyy-MM-dd"))};
}
}  // namespace

// The site binds first and the range second, as kCountRange expects. It gives -1 on failure.
qint64 DatalogDatabase::countRange(const QString& site, const QDate& from, const QDate& to)
{
    return scalar(QLatin1String(kCountRange), rangeValues(site, from, to));
}

bool DatalogDatabase::removeRange(const QString& site, const QDate& from, const QDate& to)
{
    return runInTransaction(QLatin1String(kDeleteRange), rangeValues(site, from, to));
}

// Both a failed query (-1) and no match (0) give nullopt.
std::optional<qint64> DatalogDatabase::findId(qint64 id)
{
    const qint64 n = scalar(QStringLiteral("SELECT COUNT(*) FROM tblDatalogs WHERE ID = ?"), {id});
    if (n > 0)
        return id;
    return std::nullopt;
}

// Finds the lowest ID stored on that date. Here 0, meaning no row, and -1, meaning failure, both
// give nullopt, because IDs start at 1.
std::optional<qint64> DatalogDatabase::findDate(const QDate& date)
{
    const qint64 id = scalar(QStringLiteral("SELECT MIN(ID) FROM tblDatalogs WHERE DateKey = ?"),
                             {date.toString(QStringLiteral("yyyy-MM-dd"))});
    if (id > 0)
        return id;
    return std::nullopt;
}

// The database file sits in the program folder. When open() fails, the stored error is shown in a
// message box, and the object is destroyed, which removes its connection.
std::unique_ptr<DatalogDatabase> OpenDatalogDatabase(Services& services)
{
    auto db = std::make_unique<DatalogDatabase>(DatalogDatabase::pathIn(services.folder().path()));
    if (!db->open()) {
        services.prompts().MsgBox(db->lastError(), mbOKOnly, QStringLiteral("Database Error"));
        return nullptr;
    }
    return db;
}

}  // namespace kq
