/*
 * Tests CompactDatabase and the frmCompactDB window against a real SQLite datalog file that is
 * built fresh for every test. The fixture stores 300 records split between two sites, then deletes
 * one site's 150, so the file has free pages to drop. Each test then compacts under one condition:
 * other connections or processes holding the file, a lock held by a running compaction, file modes
 * and owners, a step callback that fails on purpose, or missing, foreign or damaged files. Most
 * checks compare the file's bytes before and after, and confirm that nothing is left at
 * CompactCopyPath. The window tests queue expected message boxes on the TestEnv prompts and then
 * inspect the last one shown.
 */
#include <CompactDatabase.h>
#include <DatabaseLock.h>
#include <DatalogDatabase.h>
#include <TestEnv.h>
#include <frmCompactDB.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kq;
using namespace kq::test;

namespace {

// Lead sentence of every failure message the window shows. For a lock it is the whole text; other
// causes are appended after it.
const QString kNotSuccessful =
    QStringLiteral("The compact was not successful. Make sure the database is not open.");

// A second connection of the kind another program would hold.
class OtherConnection
{
public:
    explicit OtherConnection(const QString& path)
    {
        // The connection name is fixed, so only one OtherConnection may be alive at a time; every
        // test keeps to one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // A busy timeout of zero makes a lock held by the compaction fail the statement at once
        // instead of making it wait.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        EXPECT_TRUE(db.open());
    }
    ~OtherConnection()
    {
        // Passing false fetches the connection without reopening it. Closing before removeDatabase
        // keeps Qt from removing a connection that is still open.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        // A SELECT counts as success only when a row comes back, so a read refused by a lock
        // reports false even if exec itself returned true.
        return q.exec(sql) && (!q.isSelect() || q.next());
    }

private:
    QString m_name = QStringLiteral("other_connection");
};

class CompactTest : public ::testing::Test
{
protected:
    // Builds the datalog file through DatalogDatabase, so it carries the application's own schema
    // and marks.
    void SetUp() override
    {
        DatalogDatabase db(path());
        ASSERT_TRUE(db.open());
        QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA synchronous = OFF"));  // speed
        // Odd p goes to PUMP 1 and even p to PUMP 2, 150 records each. All share the date
        // 12/08/2001, so the December range delete below removes all 150 PUMP 2 records.
        for (int p = 0; p < 300; ++p) {
            DatalogRecord r;
            r[DatalogRecord::kSite] = p % 2 ? QStringLiteral("PUMP 1") : QStringLiteral("PUMP 2");
            r[DatalogRecord::kDate] = QStringLiteral("12/08/2001");
            // p/2 is zero-padded to three digits, so p=4 (PUMP 2) and p=5 (PUMP 1) both get
            // "10:002:00". Times repeat only across sites, so the site-date-time key never refuses
            // an insert.
            r[DatalogRecord::kTime] =
                QStringLiteral("10:%1:00").arg(p / 2, 3, 10, QLatin1Char('0'));
            for (int f = DatalogRecord::kFirstChannel; f < DatalogRecord::kFieldCount; ++f)
                r[f] = QStringLiteral("%1").arg(f * p);
            ASSERT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted);
        }
        // Deleted rows leave free pages for the compaction to drop.
        ASSERT_TRUE(
            db.removeRange(QStringLiteral("PUMP 2"), QDate(2001, 12, 1), QDate(2001, 12, 31)));
    }

    // The database file inside the TestEnv services folder.
    QString path() const { return DatalogDatabase::pathIn(m_folder); }
    QByteArray bytes() const
    {
        QFile f(path());
        // A file that cannot be opened yields an empty array, so a missing file compares equal to
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every record of the database, as the record form would read them.
    std::vector<DatalogRecord> records() const
    {
        // Opens its own connection and closes it on return, so reading the records never holds the
        // file while a compaction runs.
        DatalogDatabase db(path());
        EXPECT_TRUE(db.open()) << db.lastError().toStdString();
        std::vector<DatalogRecord> out;
        for (qint64 id : db.ids())
            out.push_back(*db.record(id));
        return out;
    }
    static bool same(const std::vector<DatalogRecord>& a, const std::vector<DatalogRecord>& b)
    {
        // The four-iterator std::equal also requires equal lengths. Records are matched in ID
        // order, by ID and by every value.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const DatalogRecord& x, const DatalogRecord& y) {
                              return x.ID == y.ID && x.values == y.values;
                          });
    }

    // Declared before m_folder on purpose: members are initialised in declaration order, and
    // m_folder's initialiser reads env.
    TestEnv env;

private:
    QString m_folder = env.services().folder().path();
};

}  // namespace

TEST_F(CompactTest, CompactsTwiceInARowKeepingEveryRecord)
{
    // 150 records remain, because the fixture deleted the other site's 150.
    const std::vector<DatalogRecord> before = records();
    ASSERT_EQ(before.size(), 150u);
    const qint64 size = QFileInfo(path()).size();

    // The second run shows that an already compacted file compacts again without losing anything.
    for (int run = 0; run < 2; ++run) {
        const CompactResult result = CompactDatabase(path());
        EXPECT_TRUE(result.ok()) << run << result.detail.toStdString();
        EXPECT_FALSE(QFile::exists(CompactCopyPath(path()))) << run;
        EXPECT_TRUE(same(records(), before)) << run;
    }
    // The file shrinks because the free pages left by the fixture's delete are dropped.
    EXPECT_LT(QFileInfo(path()).size(), size);

    // New records still take new numbers.
    DatalogDatabase db(path());
    ASSERT_TRUE(db.open());
    DatalogRecord r;
    r[DatalogRecord::kSite] = QStringLiteral("PUMP 3");
    ASSERT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted);
    // 300 records were stored before compacting, so an ID above 300 shows that numbering goes on
    // past them.
    EXPECT_GT(r.ID, 300);
}

TEST_F(CompactTest, AnotherConnectionHoldingTheDatabaseRefusesIt)
{
    const QByteArray original = bytes();
    // Two kinds of hold: a write lock taken at once, and an open transaction that has read and so
    // holds a read lock.
    for (const char* hold : {"BEGIN IMMEDIATE", "BEGIN; SELECT COUNT(*) FROM tblDatalogs"}) {
        OtherConnection other(path());
        // Each part runs as its own exec, since a query runs one statement at a time.
        for (const QString& sql : QString::fromLatin1(hold).split(QStringLiteral("; ")))
            ASSERT_TRUE(other.exec(sql)) << hold;
        const CompactResult result = CompactDatabase(path());
        EXPECT_EQ(result.outcome, CompactResult::Outcome::Locked) << hold;
        EXPECT_EQ(bytes(), original) << hold;
        EXPECT_FALSE(QFile::exists(CompactCopyPath(path()))) << hold;
        // Ends the hold before the connection is destroyed at the end of the iteration.
        other.exec(QStringLiteral("ROLLBACK"));
    }
}

// The other connection only opens the database and runs nothing, yet the compaction must still see
// it, both within this process and from a forked one.
TEST_F(CompactTest, AnIdleConnectionOfAnyRunningCopyRefusesIt)
{
    for (bool otherProcess : {false, true}) {
        SCOPED_TRACE(otherProcess ? "another process" : "this process");
        const QByteArray original = bytes();
        std::unique_ptr<DatalogDatabase> here;
        pid_t child = -1;
        // toChild lets the parent tell the child when to quit; fromChild carries the child's
        // one-byte ready report.
        int toChild[2], fromChild[2];
        if (otherProcess) {
            ASSERT_EQ(pipe(toChild), 0);
            ASSERT_EQ(pipe(fromChild), 0);
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // A record form left open in a second copy: opened, then nothing.
                close(toChild[1]);
                DatalogDatabase db(path());
                const char ready = db.open() ? 'y' : 'n';
                [[maybe_unused]] ssize_t n = write(fromChild[1], &ready, 1);
                char wait;
                // Blocks, keeping the connection open, until the parent closes toChild[1].
                n = read(toChild[0], &wait, 1);
                // _exit skips the static destructors and test framework shutdown that belong to
                // the parent.
                _exit(0);
            }
            close(toChild[0]);
            close(fromChild[1]);
            char ready = 0;
            // The compaction runs only after the child reports that its connection is open.
            ASSERT_EQ(read(fromChild[0], &ready, 1), 1);
            ASSERT_EQ(ready, 'y');
        } else {
            here = std::make_unique<DatalogDatabase>(path());
            ASSERT_TRUE(here->open());
        }

        const CompactResult result = CompactDatabase(path());
        EXPECT_EQ(result.outcome, CompactResult::Outcome::Locked);
        EXPECT_EQ(bytes(), original);
        EXPECT_FALSE(QFile::exists(CompactCopyPath(path())));

        if (otherProcess) {
            // Closing the write end wakes the child, which exits; waitpid reaps it before the next
            // attempt.
            close(toChild[1]);
            close(fromChild[0]);
            int status = 0;
            waitpid(child, &status, 0);
        }
        // Closes the in-process connection; in the forked case here is empty and this does
        // nothing.
        here.reset();
        // Once the other connection has gone, the compaction goes ahead.
        EXPECT_TRUE(CompactDatabase(path()).ok());
    }
}

TEST_F(CompactTest, ASecondCompactionLeavesTheRunningOnesCopyAlone)
{
    // The first compaction holds the lock and is writing its copy.
    DatabaseLock running;
    // Holding the exclusive lock stands in for a compaction in progress, whose copy is being
    // written.
    ASSERT_EQ(running.acquire(path(), DatabaseLock::Mode::Exclusive), DatabaseLock::Result::Held);
    QFile copy(CompactCopyPath(path()));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("copy in progress");
    copy.close();

    // A second compaction must see the lock and leave the other one's copy in place.
    EXPECT_EQ(CompactDatabase(path()).outcome, CompactResult::Outcome::Locked);
    EXPECT_TRUE(copy.exists());

    // With the lock released, the copy belongs to no one, so the next compaction removes it and
    // succeeds.
    running.release();
    // A copy left over once nobody compacts is only a leftover.
    EXPECT_TRUE(CompactDatabase(path()).ok());
    EXPECT_FALSE(copy.exists());
}

TEST_F(CompactTest, EveryUserOfTheDatabaseMayOpenItsLockFile)
{
    // encodeName gives the local 8-bit path that stat needs.
    const QByteArray lockFile = QFile::encodeName(DatabaseLock::pathFor(path()));
    // The lock file is removed so the open below must create it again under a restrictive umask.
    ASSERT_TRUE(QFile::remove(QFile::decodeName(lockFile)));
    // Made by a user whose new files are private by default.
    const mode_t umaskBefore = umask(077);
    {
        DatalogDatabase db(path());
        EXPECT_TRUE(db.open());
    }
    umask(umaskBefore);
    // Another user's connection opens it read-only to announce itself; one that could not
    // would go unseen by a compaction.
    struct stat st
    {
    };
    ASSERT_EQ(stat(lockFile.constData(), &st), 0);
    // All three read bits must be set even though umask 077 stripped them on creation, so the
    // creator has to set the mode explicitly.
    EXPECT_EQ(st.st_mode & 0444, 0444u);
}

TEST_F(CompactTest, AFileTheUserMayNotChangeIsRefusedOthersKeepTheirModeAndOwner)
{
    const QByteArray name = QFile::encodeName(path());
    const auto mode = [&name] {
        struct stat st
        {
        };
        stat(name.constData(), &st);
        // Keeps the permission bits plus setuid, setgid and sticky, and drops the file type bits.
        return st.st_mode & 07777;
    };

    // A file the user may not change is refused as Failed, with a detail naming it read-only, and
    // its bytes and mode stay as they were.
    ASSERT_EQ(chmod(name.constData(), 0444), 0);
    const QByteArray original = bytes();
    const CompactResult refused = CompactDatabase(path());
    EXPECT_EQ(refused.outcome, CompactResult::Outcome::Failed);
    EXPECT_TRUE(refused.detail.contains(QStringLiteral("read-only")))
        << refused.detail.toStdString();
    EXPECT_EQ(bytes(), original);
    EXPECT_EQ(mode(), 0444u);

    // The compacted file replaces the original, and it must end up with the original's mode in
    // each case.
    for (mode_t kept : {mode_t(0666), mode_t(0600), mode_t(0640)}) {
        ASSERT_EQ(chmod(name.constData(), kept), 0);
        EXPECT_TRUE(CompactDatabase(path()).ok()) << kept;
        EXPECT_EQ(mode(), kept);
    }
    // Owner and group too, where this process may set them.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(name.constData(), 4321, 4322), 0);
        EXPECT_TRUE(CompactDatabase(path()).ok());
        struct stat st
        {
        };
        ASSERT_EQ(stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
}

TEST_F(CompactTest, NobodyElseReadsWhileTheCopyIsMade)
{
    // Starts as true, so a callback that is never called at the Copy step fails the test.
    bool readDuringCopy = true;
    const CompactResult result = CompactDatabase(path(), [&](CompactStep step) {
        if (step == CompactStep::Copy) {
            OtherConnection other(path());
            // While the copy is being made, this read must be refused, which shows the compaction
            // holds the database exclusively at that step.
            readDuringCopy = other.exec(QStringLiteral("SELECT COUNT(*) FROM tblDatalogs"));
        }
        // Returning true lets every step proceed.
        return true;
    });
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(readDuringCopy);
}

TEST_F(CompactTest, AFailureAtAnyStepLeavesTheOriginalAsItWas)
{
    const QByteArray original = bytes();
    const std::vector<DatalogRecord> before = records();
    // Each pass fails exactly one step, because the callback returns false only for that step.
    // Every pass must leave the original's bytes intact and remove the copy.
    for (CompactStep failing : {CompactStep::Open, CompactStep::Lock, CompactStep::Copy,
                                CompactStep::Sync, CompactStep::Check, CompactStep::Replace}) {
        const CompactResult result =
            CompactDatabase(path(), [failing](CompactStep step) { return step != failing; });
        EXPECT_FALSE(result.ok()) << int(failing);
        EXPECT_EQ(bytes(), original) << int(failing);
        EXPECT_FALSE(QFile::exists(CompactCopyPath(path()))) << int(failing);
    }
    // The records are checked once at the end; the byte comparisons already cover each pass.
    EXPECT_TRUE(same(records(), before));
}

TEST_F(CompactTest, LeftoverCopyIsDiscardedMissingOrForeignFilesAreRefused)
{
    QFile leftover(CompactCopyPath(path()));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("half a copy");
    leftover.close();
    // With no lock held, a leftover copy is discarded and the compaction still succeeds.
    EXPECT_TRUE(CompactDatabase(path()).ok());
    EXPECT_FALSE(QFile::exists(CompactCopyPath(path())));

    ASSERT_TRUE(QFile::remove(path()));
    // A missing file is reported as Missing, and the compaction must not create it.
    const CompactResult result = CompactDatabase(path());
    EXPECT_EQ(result.outcome, CompactResult::Outcome::Missing);
    EXPECT_FALSE(QFile::exists(path()));

    // Not a database at all: refused, and left as it is.
    const QByteArray junk(4096, 'x');
    // 4096 'x' bytes have no SQLite header, so the file is Foreign and is neither touched nor
    // copied.
    env.writeFile(QFileInfo(path()).fileName(), junk);
    EXPECT_EQ(CompactDatabase(path()).outcome, CompactResult::Outcome::Foreign);
    EXPECT_EQ(bytes(), junk);
    EXPECT_FALSE(QFile::exists(CompactCopyPath(path())));
}

TEST_F(CompactTest, WindowReportsEachOutcome)
{
    // Builds a fresh window each time, installs the optional step check, and presses the first
    // compact button. The dialog must close as Accepted whatever the outcome, and every queued
    // prompt must have been shown.
    const auto compact = [this](const std::function<bool(CompactStep)>& check = {}) {
        frmCompactDB form(env.services());
        form.stepCheck = check;
        form.cmdCompact[0]->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(env.prompts().allAnswered());
    };

    env.prompts().expectMsgBox(QStringLiteral("The compact was successful!"));
    compact();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Compact"));
    EXPECT_EQ(env.prompts().last().style, mbOKOnly);

    // Held elsewhere: the message as it has always read.
    env.prompts().expectMsgBox(kNotSuccessful);
    // A failed Lock step gives exactly the lead sentence, with no cause after it.
    compact([](CompactStep step) { return step != CompactStep::Lock; });
    EXPECT_EQ(env.prompts().last().text, kNotSuccessful);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Compact Error"));
    EXPECT_EQ(env.prompts().last().style, mbOKOnly | mbExclamation);

    // Any other cause is named under it.
    env.prompts().expectMsgBox(kNotSuccessful);
    // A failed Check step appends its cause after the lead sentence.
    compact([](CompactStep step) { return step != CompactStep::Check; });
    EXPECT_TRUE(env.prompts().last().text.endsWith(
        QStringLiteral("The compacted copy did not match the database.")));

    // With the file gone, the cause names it as not found.
    ASSERT_TRUE(QFile::remove(path()));
    env.prompts().expectMsgBox(kNotSuccessful);
    compact();
    EXPECT_TRUE(env.prompts().last().text.contains(QStringLiteral("was not found")));
}

// A damaged file is named as the record form and the chart name it, and left as it is: found so
// on opening it or only while its pages are copied.
TEST_F(CompactTest, ADamagedDatabaseIsNamedSoAndLeftUnchanged)
{
    struct Case
    {
        const char* name;
        std::function<void(QFile&)> damage;
    };
    const std::vector<Case> cases{
        {"cut short", [](QFile& f) { f.resize(f.size() / 2); }},
        {"garbled after its header",
         [](QFile& f) {
             // Offset 100 is just past the SQLite file header, so the header still reads as valid
             // while the pages after it are overwritten.
             f.seek(100);
             f.write(QByteArray(400, '\xA5'));
         }},
        {"garbled among its records",
         [](QFile& f) {
             // The middle of the file, where the record pages lie, so the damage may only show
             // while the pages are copied.
             f.seek(f.size() / 2);
             f.write(QByteArray(4096, '\xA5'));
         }},
    };
    // Taken once; each case writes it back over the file before damaging it, so the cases do not
    // build on one another.
    const QByteArray whole = bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(whole);
            c.damage(f);
        }
        const QByteArray damaged = bytes();
        env.prompts().expectMsgBox(QStringLiteral(
            "The compact was not successful. KQ7400.db is damaged; it was left unchanged. The "
            "README tells how to recover its records."));
        frmCompactDB form(env.services());
        form.cmdCompact[0]->click();
        // A damaged file gets its own message, without the hint about the database being open.
        EXPECT_EQ(env.prompts().last().text.count(QStringLiteral("Make sure")), 0);
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Compact Error"));
        // The damaged bytes must be left exactly as they were, and no copy may remain.
        EXPECT_EQ(bytes(), damaged);
        EXPECT_FALSE(QFile::exists(CompactCopyPath(path())));
    }
}

// A KQ7400.db that another program wrote is named as the record form and the chart name it and
// left as it is, byte for byte, with nothing new beside it. An empty file is ours to set up.
TEST_F(CompactTest, AnotherProgramsFileIsNamedSoAndLeftUnchanged)
{
    // The healthy file, reused by the first case before it changes the application id.
    const QByteArray ours = bytes();
    const auto write = [this](const QByteArray& content) {
        QFile f(path());
        // Truncate drops the old content, so a shorter write leaves no tail behind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases{
        {"our tables under another program's mark",
         [&] {
             write(ours);
             // The tables are still ours, but the application id set here marks the file as
             // another program's.
             OtherConnection(path()).exec(QStringLiteral("PRAGMA application_id = 1179403647"));
         }},
        {"another program's own database",
         [&] {
             write({});
             OtherConnection other(path());
             other.exec(QStringLiteral(
                 "CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT)"));
             for (int i = 0; i < 200; ++i)
                 other.exec(QStringLiteral("INSERT INTO notes (body) VALUES ('%1')")
                                .arg(QString(200, QLatin1Char('n'))));
             // The deletes leave free pages, so a compaction that ran would change the file.
             other.exec(QStringLiteral("DELETE FROM notes WHERE id > 20"));
         }},
        {"a text file",
         [&] { write(QByteArray("Site,Date,Time\r\nPUMP 1,12/08/2001\r\n").repeated(90)); }},
        {"shorter than a header", [&] { write("SQLite format"); }},
    };
    // The folder listing, hidden files included, shows that no lock file or copy appears beside
    // the refused file.
    const QDir folder = QFileInfo(path()).dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray foreign = bytes();
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
        const QString refused =
            QStringLiteral("KQ7400.db is not a KQ-7400 datalog database; it was left unchanged.");
        {
            // Opening the file the way the record windows do refuses it with the same sentence the
            // compaction reports.
            DatalogDatabase asTheWindowsOpenIt(path());
            EXPECT_FALSE(asTheWindowsOpenIt.open());
            EXPECT_TRUE(asTheWindowsOpenIt.lastError().startsWith(refused));
        }

        // The queued prompt gives only the lead sentence; the full text, with the refusal
        // appended, is checked after the click.
        env.prompts().expectMsgBox(QStringLiteral("The compact was not successful."));
        frmCompactDB form(env.services());
        form.cmdCompact[0]->click();
        EXPECT_EQ(env.prompts().last().text,
                  QStringLiteral("The compact was not successful. ") + refused);
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Compact Error"));
        EXPECT_EQ(bytes(), foreign);
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), files);
    }

    // An empty file is set up as a new database, so the compaction succeeds and there are no
    // records.
    write({});
    env.prompts().expectMsgBox(QStringLiteral("The compact was successful!"));
    frmCompactDB form(env.services());
    form.cmdCompact[0]->click();
    EXPECT_TRUE(records().empty());
}

TEST_F(CompactTest, CancelLeavesTheDatabaseAlone)
{
    const QByteArray original = bytes();
    // Checks the window's title and tooltips as shown; Cancel is the default button.
    frmCompactDB form(env.services());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Database Compact"));
    EXPECT_EQ(form.cmdCompact[0]->toolTip(), QStringLiteral("Compacts Database to JET 4.0"));
    EXPECT_EQ(form.cmdCancel->toolTip(), QStringLiteral("Exits without changes."));
    EXPECT_TRUE(form.cmdCancel->isDefault());
    // Cancel closes as Rejected and the file is untouched.
    form.cmdCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(bytes(), original);
}
