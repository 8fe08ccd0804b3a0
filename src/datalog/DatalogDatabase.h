#pragma once

#include "DatabaseLock.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kq {

class Services;

// The datalog database: one SQLite file in the program folder.
//
// Layout (schema version 1, stamped with our application id so a foreign file is never taken
// for ours):
//   tblDatalogs     ID (auto-numbered) and the 46 text fields of DatalogRecord, plus DateKey,
//                   the Date field as "yyyy-mm-dd" (NULL when Date is not a date), which is
//                   what sorts and compares dates. Site compares without regard to case.
//                   UNIQUE (Site, Date, Time): a record already stored is refused.
//   qrytblDatalogs  view: ID and the 46 fields, in field order.
//   qrySite         view: column Site, each site once.
// Inspect it with: sqlite3 KQ7400.db "SELECT * FROM qrytblDatalogs"
//
// Use: each window or job makes its own DatalogDatabase, open()s it, and lets it go when it
// closes; nothing holds the file open for longer. Every statement binds its values.

inline const QString kDatabaseFileName = QStringLiteral("KQ7400.db");

struct DatalogField
{
    const char* name;     // column name, as the views and the sqlite3 tool show it
    const char* caption;  // the record form's label; empty for the second and third of a triplet
    int width;            // characters kept; 0 for ID
};

// One stored datalog record: fields 0-46 in their fixed order. Field 0 is ID.
struct DatalogRecord
{
    static constexpr int kFieldCount = 47;
    static constexpr int kSite = 1, kDate = 2, kTime = 3, kRecord = 4, kStatus = 5;
    static constexpr int kFirstChannel = 6;  // triplets label, value, units for k = 0..10
    static constexpr int kChannels = 11;
    static constexpr int kFirstFault = 39;  // FirstFault ... Reserved4 up to field 46

    static const std::array<DatalogField, kFieldCount>& fields();

    qint64 ID = 0;                            // 0 until the database has numbered it
    std::array<QString, kFieldCount> values;  // values[0] unused; see ID

    QString& operator[](int field) { return values[static_cast<size_t>(field)]; }
    const QString& operator[](int field) const { return values[static_cast<size_t>(field)]; }
    // Every field cut to the characters it keeps.
    void fitWidths();
};

// Which fields a read of a site's records fills: every field, the date, time and eleven values
// that the chart draws, or the eleven labels and units of its legends.
enum class SiteFields { All, Points, Legends };

class DatalogDatabase
{
public:
    enum class InsertResult { Inserted, Duplicate, Failed };

    static constexpr int kSchemaVersion = 1;

    explicit DatalogDatabase(QString path);
    ~DatalogDatabase();
    DatalogDatabase(const DatalogDatabase&) = delete;
    DatalogDatabase& operator=(const DatalogDatabase&) = delete;

    // The database file of the program folder.
    static QString pathIn(const QString& programFolder);

    // Opens the file, creating the schema in a new or empty file, and holds the database's lock
    // shared until the object goes. False, with lastError(), for a file that is not ours, one of
    // ours that is damaged, one written by a newer version, one that cannot be opened, or while
    // a compaction runs; such a file is left as it was.
    bool open();
    bool isOpen() const { return m_open; }
    const QString& lastError() const { return m_error; }
    // The last open() failed because the file is ours but damaged.
    bool damaged() const { return m_damaged; }
    // The last open() failed because the file is not ours.
    bool foreign() const { return m_foreign; }
    const QString& path() const { return m_path; }

    // Each site once, in alphabetical order.
    QStringList sites();
    // The records of one site (any letter case), ordered by date, time and ID.
    std::vector<DatalogRecord> siteRecords(const QString& site);
    // The same records handed one at a time to visit (the record is reused between rows), so a
    // long history need not be held whole; false when they cannot be read. Only the chosen
    // fields are read (the others stay empty), and with a limit only so many records.
    bool visitSiteRecords(const QString& site,
                          const std::function<void(const DatalogRecord&)>& visit,
                          SiteFields fields = SiteFields::All, int limit = 0);

    // Every ID in ascending order: the record form's navigation order.
    std::vector<qint64> ids();
    std::optional<DatalogRecord> record(qint64 id);
    qint64 count();

    // Stores a complete record (widths applied) in its own transaction; sets record.ID.
    InsertResult insert(DatalogRecord& record);
    // The statement insert() runs: fields 1 to 46, then DateKey, all bound. For loading many
    // records in one transaction of the caller's (the benchmarks' long histories).
    static QLatin1String insertStatement();
    // Writes the fields of the record with record.ID.
    bool update(const DatalogRecord& record);
    bool remove(qint64 id);

    // How many rows a bulk delete would remove (-1 on error; count() for all of them), and the
    // delete itself in one transaction: either every matching row goes or none does.
    bool removeAll();
    qint64 countRange(const QString& site, const QDate& from, const QDate& to);
    bool removeRange(const QString& site, const QDate& from, const QDate& to);

    // The first ID (ascending) that matches; nothing when no record does.
    std::optional<qint64> findId(qint64 id);
    std::optional<qint64> findDate(const QDate& date);

    // The connection, for callers with a query of their own (bind every value).
    QSqlDatabase connection() const;

private:
    enum class FileHeader { Ours, Truncated, Other };
    static FileHeader readHeader(const QString& path);
    bool openChecked(const QString& name, FileHeader header);
    bool createSchema();
    bool fail(const QString& what, const QString& detail);
    bool failDamaged(const QString& detail);
    bool failForeign(const QString& detail);
    // A file found damaged is named so, whatever was being done.
    bool failQuery(const QString& what, const QSqlError& error);
    qint64 scalar(const QString& sql, const QVariantList& values);
    bool runInTransaction(const QString& sql, const QVariantList& values);

    QString m_path;
    QString m_name;
    QString m_error;
    bool m_open = false;
    bool m_damaged = false;
    bool m_foreign = false;
    DatabaseLock m_lock;
};

// An SQLite error's text for the user.
QString DatabaseErrorText(const QSqlError& e);
// What the user is told of a database file of ours that is damaged, wherever it is found so.
QString DamagedDatabaseText(const QString& name);
// What the user is told of a file in the database's place that is not ours, wherever it is met.
QString ForeignDatabaseText(const QString& name);
// Whether an error says the file's contents, not the request, are at fault.
bool IsDatabaseDamage(const QSqlError& e);

// Opens the program folder's database for one window or job; on failure shows the
// "Database Error" box with the reason and returns nothing.
std::unique_ptr<DatalogDatabase> OpenDatalogDatabase(Services& services);

// The sortable key of a date text as the device or a user writes it; empty when not a date.
QString DateKey(const QString& dateText);

}  // namespace kq
