/*
 * Tests DatalogDatabase directly on a file in a fresh temporary folder for each test. Covers the
 * schema and view of a new file, each field keeping its column through insert, update and the
 * narrower site reads, and case-insensitive duplicate keys. Also covers other insert failures and
 * a file held by another writer, the refusal of foreign, damaged or newer files, a range delete
 * that binds the site and compares dates as dates, and the ordering and lookups.
 * OpenDatalogDatabase is checked through the TestEnv prompts, which must show a "Database Error"
 * box and leave the file byte for byte.
 */
#include "DatalogTestSupport.h"

#include <DatalogDatabase.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <functional>

using namespace kq;
using namespace kq::test;

namespace {

// Field 46 gets a fixed marker on top of sampleRecord's values, so round-trip comparisons cover
// that index too.
DatalogRecord makeRecord(const QString& site, const QString& date, const QString& time)
{
    DatalogRecord r = sampleRecord(site, date, time);
    r[46] = QStringLiteral("last");
    return r;
}

class DatabaseTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(kDatabaseFileName); }
    // An ASSERT inside a void helper ends only the helper; the test goes on after a failed store.
    void store(DatalogDatabase& db, const QString& site, const QString& date,
               const QString& time = QStringLiteral("14:00:00"))
    {
        DatalogRecord r = makeRecord(site, date, time);
        ASSERT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted)
            << db.lastError().toStdString();
    }
    // Empty for each test and removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(DatabaseTest, NewFileHoldsTheTableAndBothViews)
{
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    DatalogRecord r = makeRecord(QStringLiteral("PUMP 1"), QStringLiteral("09/18/2001"),
                                 QStringLiteral("14:00:00"));
    // 35 characters are given to a site that is kept to 30.
    r[DatalogRecord::kSite] = QString(35, QLatin1Char('S'));
    ASSERT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted);
    EXPECT_GT(r.ID, 0);

    QSqlQuery q(db.connection());
    // The view's columns must match fields() in count, name and order.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM qrytblDatalogs")));
    ASSERT_EQ(q.record().count(), DatalogRecord::kFieldCount);
    for (int i = 0; i < DatalogRecord::kFieldCount; ++i)
        EXPECT_EQ(q.record().fieldName(i), QLatin1String(DatalogRecord::fields()[i].name));

    const auto back = db.record(r.ID);
    ASSERT_TRUE(back);
    // The read-back value is 30 'S'. Since values must equal r's too, insert also cut r's site in
    // place.
    EXPECT_EQ((*back)[DatalogRecord::kSite], QString(30, QLatin1Char('S')));  // width kept
    EXPECT_EQ(back->values, r.values);
}

// Every statement spells its columns out: each field must come back in its own place, whether
// stored, changed or read with the chart's narrower column sets.
TEST_F(DatabaseTest, EveryStatementKeepsEachFieldInItsPlace)
{
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    // Each field from index 1 holds its own prefix plus index, so any column swap shows. Site and
    // date stay fixed, so the site queries can find the record.
    auto distinct = [](const QString& prefix) {
        DatalogRecord r;
        for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
            r[i] = prefix + QString::number(i);
        r[DatalogRecord::kSite] = QStringLiteral("SITE");
        r[DatalogRecord::kDate] = QStringLiteral("09/18/2001");
        return r;
    };
    DatalogRecord r = distinct(QStringLiteral("F"));
    ASSERT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted);
    EXPECT_EQ(db.record(r.ID)->values, r.values);

    DatalogRecord changed = distinct(QStringLiteral("G"));
    changed.ID = r.ID;
    ASSERT_TRUE(db.update(changed));
    EXPECT_EQ(db.record(r.ID)->values, changed.values);
    // "site" finds "SITE", so the site match ignores case.
    ASSERT_EQ(db.siteRecords(QStringLiteral("site")).size(), 1u);
    EXPECT_EQ(db.siteRecords(QStringLiteral("site"))[0].values, changed.values);

    struct Case
    {
        SiteFields fields;
        std::function<bool(const QString& name)> reads;
    };
    // Points reads Date, Time and the Value fields. Legends reads the HS and VS Label and Units
    // fields. Every other field must come back empty.
    const Case cases[] = {
        {SiteFields::Points,
         [](const QString& n) {
             return n == QLatin1String("Date") || n == QLatin1String("Time") ||
                    n.contains(QLatin1String("Value"));
         }},
        {SiteFields::Legends,
         [](const QString& n) {
             return (n.startsWith(QLatin1String("HS")) || n.startsWith(QLatin1String("VS"))) &&
                    (n.contains(QLatin1String("Label")) || n.contains(QLatin1String("Units")));
         }},
    };
    for (const Case& c : cases) {
        DatalogRecord read;
        // The callback runs once per record; only one record is stored, so read ends up holding
        // it.
        ASSERT_TRUE(db.visitSiteRecords(
            QStringLiteral("SITE"), [&read](const DatalogRecord& v) { read = v; }, c.fields));
        EXPECT_EQ(read.ID, r.ID);
        for (int i = 1; i < DatalogRecord::kFieldCount; ++i) {
            const QString name = QLatin1String(DatalogRecord::fields()[size_t(i)].name);
            // Fields outside the set, Site among them, must come back as empty strings, while the
            // ID is still filled in.
            EXPECT_EQ(read[i], c.reads(name) ? changed[i] : QString()) << name.toStdString();
        }
    }
}

TEST_F(DatabaseTest, SameSiteDateAndTimeIsRefusedAsDuplicateWhateverTheCase)
{
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open());
    store(db, QStringLiteral("Pump 1"), QStringLiteral("09/18/2001"));
    DatalogRecord again = makeRecord(QStringLiteral("PUMP 1"), QStringLiteral("09/18/2001"),
                                     QStringLiteral("14:00:00"));
    // Differs only in the case of the site, yet it is refused as a duplicate of "Pump 1".
    EXPECT_EQ(db.insert(again), DatalogDatabase::InsertResult::Duplicate);
    store(db, QStringLiteral("PUMP 1"), QStringLiteral("09/18/2001"), QStringLiteral("14:15:00"));
    EXPECT_EQ(db.count(), 2);
    // Only the first spelling stored is listed.
    EXPECT_EQ(db.sites(), QStringList{QStringLiteral("Pump 1")});
}

TEST_F(DatabaseTest, OtherFailuresAreNotTakenForDuplicates)
{
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open());
    // A refusal that is not the unique key's, as a full disk would give.
    ASSERT_TRUE(refuseWith(db.connection(), "INSERT", "database or disk is full"));
    DatalogRecord r =
        makeRecord(QStringLiteral("A"), QStringLiteral("09/18/2001"), QStringLiteral("14:00:00"));
    EXPECT_EQ(db.insert(r), DatalogDatabase::InsertResult::Failed);
    // lastError keeps SQLite's own text.
    EXPECT_TRUE(db.lastError().contains(QLatin1String("disk is full")))
        << db.lastError().toStdString();
    EXPECT_EQ(db.count(), 0);
}

TEST_F(DatabaseTest, AWholeFileHeldByAnotherWriterIsNotCalledDamaged)
{
    {
        DatalogDatabase db(path());
        ASSERT_TRUE(db.open());
    }
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "writer");
        writer.setDatabaseName(path());
        ASSERT_TRUE(writer.open());
        // A long write of another program, such as the sqlite3 tool, holds the file.
        QSqlQuery q(writer);
        // An exclusive transaction keeps every other connection from reading the file.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        DatalogDatabase db(path());
        EXPECT_FALSE(db.open());
        // A busy file is reported as unreadable, not as damaged.
        EXPECT_TRUE(db.lastError().startsWith(QStringLiteral("KQ7400.db cannot be read.")))
            << db.lastError().toStdString();
        q.exec(QStringLiteral("ROLLBACK"));
        writer.close();
    }
    // Removed only after the writer handle has gone out of scope at the end of the block.
    QSqlDatabase::removeDatabase("writer");
    DatalogDatabase db(path());
    // Once the writer has rolled back and closed, the same file opens normally.
    EXPECT_TRUE(db.open()) << db.lastError().toStdString();
}

TEST_F(DatabaseTest, FilesNotOursOrDamagedAreRefusedAndLeftUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> make;
        const char* message;
    };
    const std::vector<Case> cases{
        {"text file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The length is given explicitly, so the embedded NUL and the text after it are kept;
             // repeated 200 times, the file is 7000 bytes.
             f.write(QByteArray("some other program\0s data, not ours", 35).repeated(200));
         },
         "is not a KQ-7400 datalog database"},
        {"someone else's SQLite file",
         [](const QString& p) {
             // The "other" connection is removed after make returns, in the loop below.
             QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
             db.setDatabaseName(p);
             ASSERT_TRUE(db.open());
             QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (x)"));
             db.close();
         },
         "is not a KQ-7400 datalog database"},
        // Damaged files of ours are not called foreign: the user must not think them
        // someone else's and delete them.
        {"ours, cut short",
         [this](const QString& p) {
             {
                 DatalogDatabase db(p);
                 ASSERT_TRUE(db.open());
                 for (int i = 0; i < 200; ++i)
                     store(db, QStringLiteral("PUMP"), QStringLiteral("12/08/2001"),
                           QStringLiteral("10:%1:00").arg(i, 3, 10, QLatin1Char('0')));
             }
             QFile f(p);
             // QFile::resize works on an unopened file by its name; cutting the file in half loses
             // pages that the file still refers to.
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         "KQ7400.db is damaged; it was left unchanged."},
        {"ours, garbled after its header",
         [](const QString& p) {
             {
                 ASSERT_TRUE(DatalogDatabase(p).open());
             }
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(100);
             f.write(QByteArray(400, '\xA5'));
         },
         "KQ7400.db is damaged; it was left unchanged."},
        {"newer version of ours",
         [](const QString& p) {
             DatalogDatabase db(p);
             ASSERT_TRUE(db.open());
             // A user_version above the one the code writes marks the file as newer.
             QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA user_version = 2"));
         },
         "newer version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so each case starts from nothing.
        QFile::remove(path());
        c.make(path());
        QSqlDatabase::removeDatabase("other");
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The bytes as made, which must survive the refused open.
        const QByteArray before = f.readAll();
        f.close();

        // A fresh TestEnv per case receives a copy of the file, and OpenDatalogDatabase must
        // refuse it with the case's message.
        TestEnv env;
        QFile::copy(path(), env.path(kDatabaseFileName));
        env.prompts().expectMsgBox(QString::fromLatin1(c.message));
        EXPECT_FALSE(OpenDatalogDatabase(env.services()));
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Error"));
        EXPECT_EQ(env.readFile(kDatabaseFileName), before);
    }
}

TEST_F(DatabaseTest, RangeDeleteBindsSiteAndComparesDatesAsDates)
{
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open());
    const QString quoted = QStringLiteral("O'HARE PUMP");
    // Bound as a parameter, this text matches only its own site. Spliced into the SQL, its OR
    // clause would match every row.
    const QString injected = QStringLiteral("X' OR '1'='1");
    store(db, quoted, QStringLiteral("12/30/2001"));
    store(db, quoted, QStringLiteral("01/02/2002"));
    store(db, quoted, QStringLiteral("01/03/2002"));
    store(db, injected, QStringLiteral("12/31/2001"));
    store(db, QStringLiteral("OTHER"), QStringLiteral("12/31/2001"));

    // Dates in MM/DD/YYYY order wrongly as text across the year: "01/02/2002" sorts before
    // "12/30/2001". As dates, the range takes 12/30/2001 and 01/02/2002 and leaves 01/03/2002.
    const QDate from(2001, 12, 29), to(2002, 1, 2);
    // The lower-cased site still matches, and the range's end date is included.
    EXPECT_EQ(db.countRange(quoted.toLower(), from, to), 2);
    ASSERT_TRUE(db.removeRange(quoted.toLower(), from, to));
    EXPECT_EQ(db.count(), 3);
    // Only the one record of the injected site goes, leaving OTHER's record and 01/03/2002.
    ASSERT_TRUE(db.removeRange(injected, from, to));
    EXPECT_EQ(db.count(), 2);
    const auto left = db.siteRecords(QStringLiteral("other"));
    ASSERT_EQ(left.size(), 1u);
}

TEST_F(DatabaseTest, SiteRecordsComeInDateOrderAndFindsMatchFirstId)
{
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open());
    store(db, QStringLiteral("A"), QStringLiteral("01/02/2002"), QStringLiteral("01:00:00"));
    store(db, QStringLiteral("A"), QStringLiteral("12/31/2001"), QStringLiteral("23:00:00"));
    store(db, QStringLiteral("A"), QStringLiteral("12/31/2001"), QStringLiteral("22:00:00"));
    store(db, QStringLiteral("B"), QStringLiteral("12/31/2001"), QStringLiteral("22:00:00"));
    QStringList order;
    for (const DatalogRecord& r : db.siteRecords(QStringLiteral("a")))
        order << r[DatalogRecord::kDate] + QLatin1Char(' ') + r[DatalogRecord::kTime];
    // Ordered by date, then time, across the year boundary, and only site A's records, matched
    // regardless of case.
    EXPECT_EQ(order,
              (QStringList{"12/31/2001 22:00:00", "12/31/2001 23:00:00", "01/02/2002 01:00:00"}));
    // IDs 2, 3 and 4 share 12/31/2001, and the first, 2, is returned.
    EXPECT_EQ(db.findDate(QDate(2001, 12, 31)), 2);
    EXPECT_EQ(db.findId(4), 4);
    // Only four records exist, so ID 5 is not found.
    EXPECT_FALSE(db.findId(5));
    EXPECT_EQ(db.ids(), (std::vector<qint64>{1, 2, 3, 4}));
}

}  // namespace
