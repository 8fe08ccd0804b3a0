/*
 * Tests for reading a device datalog page into a record, for deciding whether a reply is the page
 * of the record asked for, and for whole retrieval runs against the in-process device. Page text
 * is built with page() from its lines or taken from the device model's datalogPage. RetrievalTest
 * opens port 1 to the device with pacing off, runs retrieval through the record form, and recovers
 * the record selectors asked for from the commands the model received. Device faults, clock event
 * hooks and database refusals are set before retrieve() to steer how a run ends, and the results
 * are checked through prompts, commands and the stored count.
 */
#include "DatalogTestSupport.h"

#include <DatalogRetrieval.h>
#include <FileRoutines.h>
#include <Forms.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>
#include <frmGetDatalogRecord.h>
#include <frmtblDatalogs.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QPushButton>

using namespace kq;
using namespace kq::test;

namespace {

// A channel line whose label, value and units parse to SUCTION, 12.5 and PSI (fields 6, 7 and 8).
const QString kChannel = QStringLiteral("SUCTION      12.5PSI");

TEST(RecordFromPage, FieldsAreTrimmedCutAndCheckedAsTheDeviceSentThem)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        int field;
        QString expected;
    };
    const QString longSite = QStringLiteral("NORTH PUMP STATION NUMBER ONE AND A HALF");  // 40
    const std::vector<Case> cases{
        {"site trimmed", {QStringLiteral("  PUMP 1  ")}, DatalogRecord::kSite, "PUMP 1"},
        {"site cut to 30", {longSite}, DatalogRecord::kSite, longSite.left(30)},
        {"date columns 1-10",
         {"S", "RECORD 001", "09/18/2001  13:45:00"},
         DatalogRecord::kDate,
         "09/18/2001"},
        {"time columns 13-20",
         {"S", "RECORD 001", "09/18/2001  13:45:00 EXTRA"},
         DatalogRecord::kTime,
         "13:45:00"},
        {"bad date kept as sent",
         {"S", "R", "99/99/ABCD  13:45:00"},
         DatalogRecord::kDate,
         "99/99/ABCD"},
        {"status",
         {"S", "R", "D", "  STATUS   RUNNING  "},
         DatalogRecord::kStatus,
         "STATUS   RUNNING"},
        {"label", {"S", "R", "D", "T", kChannel}, 6, "SUCTION"},
        {"value", {"S", "R", "D", "T", kChannel}, 7, "12.5"},
        {"units", {"S", "R", "D", "T", kChannel}, 8, "PSI"},
        {"negative value", {"S", "R", "D", "T", "SUCTION     -12.5PSI"}, 7, "-12.5"},
        {"letters for a value", {"S", "R", "D", "T", "SUCTION    ABCDEFPSI"}, 7, "-9999"},
        {"letters keep the label", {"S", "R", "D", "T", "SUCTION    ABCDEFPSI"}, 6, "SUCTION"},
        {"letters keep the units", {"S", "R", "D", "T", "SUCTION    ABCDEFPSI"}, 8, "PSI"},
        {"empty value", {"S", "R", "D", "T", "SUCTION"}, 7, "-9999"},
        {"missing channel line", {"S"}, 37, "-9999"},
        {"last channel line",
         {"S", "R", "D", "T", "", "", "", "", "", "", "", "", "", "", "DISCHARGE     7.0GPM"},
         36,
         "DISCHARGE"},
        {"fault lines",
         {"S", "R", "D", "T", "", "", "", "", "", "", "", "", "", "", "", " FIRST FAULT ", "10"},
         DatalogRecord::kFirstFault,
         "FIRST FAULT"},
        {"reserved 4 from line 23",
         {"S", "R", "D", "T", "", "", "", "", "", "", "",      "",
          "",  "",  "",  "",  "", "", "", "", "", "", "  R4  "},
         46,
         "R4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // page() builds the reply text from the listed lines.
        EXPECT_EQ(RecordFromPage(page(c.lines))[c.field], c.expected);
    }
}

TEST(RecordFromPage, NulsTurnIntoBlanksAndAreTrimmedAway)
{
    // The last channel line ends in three NULs, and 400 more NULs follow the page. The units come
    // out empty, the value stays 12.5, and the next channel's label is empty.
    QString text = page({QStringLiteral("PUMP 1"), QStringLiteral("RECORD 001"),
                         QStringLiteral("09/18/2001  13:45:00"), QStringLiteral("STATUS"),
                         QStringLiteral("SUCTION      12.5") + QString(3, QChar(0))});
    text += QString(400, QChar(0));
    const DatalogRecord r = RecordFromPage(text);
    EXPECT_EQ(r[8], QString());
    EXPECT_EQ(r[7], QStringLiteral("12.5"));
    EXPECT_EQ(r[9], QString());  // the NUL tail is one blank line after trimming
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        EXPECT_FALSE(r[i].contains(QChar(0))) << i;
}

TEST(IsRecordPage, OnlyTheRecordAskedForCounts)
{
    Kq7400Model device;
    const QString good = QString::fromLatin1(device.datalogPage("007"));
    const QString date = QStringLiteral("09/18/2001  13:45:00");
    struct Case
    {
        const char* name;
        QString reply;
        bool record;
    };
    // Only record 7's page counts. A page cut between CR and LF, NULs in place of blanks, a record
    // line with no number or an unpadded number, and letters with codes 128-255 are all taken.
    // Another record's page, a late page run together with this one, control characters, DEL, a
    // bare line feed, a page that ends before the date, an all-NUL reply, or an unreadable date or
    // time are refused.
    const std::vector<Case> cases{
        {"the device's page, NUL padded", good, true},
        {"cut at full length between CR and LF", page({"S", "RECORD 007", date}).chopped(1), true},
        {"NULs in place of blanks",
         page({"S", "RECORD 007", date, QStringLiteral("SUCTION") + QString(5, QChar(0))}), true},
        {"a record line without a number", page({"S", "LOGGED", date}), true},
        {"a number without leading zeros", page({"S", "REC 7 OF 100", date}), true},
        {"another record's page", QString::fromLatin1(device.datalogPage("006")), false},
        {"a late page run together with this one",
         page({"S", "LOGGED", "09/17/2001  13:45:00"}).leftJustified(512, QChar(0)) +
             page({"S", "LOGGED", date}),
         false},
        {"garbled bytes", QString::fromLatin1(QByteArray("\xA5?#\x01~%\xFF@").repeated(64)), false},
        {"letters of codes 128-255 in the site and a label",
         page({QStringLiteral("ESTACI\u00D3N N\u00BA 3"), "RECORD 007", date, "STATUS   RUNNING",
               QStringLiteral("TEMP \u00B0F       71.5F  ")}),
         true},
        {"a control character", QString(good).replace(40, 1, QChar(0x01)), false},
        {"DEL", QString(good).replace(40, 1, QChar(0x7F)), false},
        {"a bare line feed", QString(good).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
         false},
        {"cut short before the date", page({"S", "RECORD 007"}), false},
        {"empty", QString(512, QChar(0)), false},
        {"unreadable date", page({"S", "RECORD 007", "99/99/ABCD  13:45:00"}), false},
        {"unreadable time", page({"S", "RECORD 007", "09/18/2001  XX:45:00"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRecordPage(c.reply, 7), c.record) << c.name;
}

// The page echoes the labels: a character the label rule lets in never makes the page refused,
// and no control code is one of them.
TEST(IsRecordPage, TakesEveryCharacterALabelMayHold)
{
    // Builds the label rule's refused set. FirstRefusedChar returning 0 is read as "no refused
    // character".
    AppState s;
    BuildInvalidChars(s);
    const QString date = QStringLiteral("09/18/2001  13:45:00");
    for (int code = 0; code < 256; ++code) {
        // CR and LF are skipped because either would split the label's line.
        if (code == '\r' || code == '\n')
            continue;
        const QChar c(code);
        const bool labelChar = FirstRefusedChar(QString(c), s.gInvalidChars) == 0;
        const QString label = QStringLiteral("PUMP") + c + QStringLiteral("1");
        // The label goes in the site line and, padded to 11 columns, in front of the channel's
        // value.
        const QString reply = page({label, "RECORD 007", date, "STATUS   RUNNING",
                                    label.leftJustified(11) + QStringLiteral("  12.5PSI")});
        // NUL is expected to pass whatever the label rule says, since NULs are read as blanks.
        // Other refused printable codes are not checked.
        if (labelChar || code == 0) {
            EXPECT_TRUE(IsRecordPage(reply, 7)) << "code " << code;
        } else if (code < 32 || code == 127) {
            EXPECT_FALSE(IsRecordPage(reply, 7)) << "code " << code;
        }
        EXPECT_FALSE(labelChar && (code < 32 || code == 127)) << "code " << code;
    }
}

// Retrieval from the in-process device, through the record form as the viewer opens it.
class RetrievalTest : public ::testing::Test
{
protected:
    RetrievalTest()
    {
        // Pacing is off. Port 1 must open for every test to reach the device.
        env.device().setPacing(false);
        EXPECT_TRUE(OpenPort(env.services(), 1));
    }

    // Runs a whole retrieval through the record form. The checks right after it show that the call
    // returns only once the run has ended.
    void retrieve() { openDatalogRecordForm(env.services(), nullptr, true); }

    // The record selectors asked for, in order, repeats (retries) dropped.
    QStringList requested() const
    {
        // Takes the three characters after " DL " in each command. Only back-to-back repeats are
        // dropped, so four tries of 003 count once, while a later run starting again at 001 is
        // still listed.
        QStringList out;
        for (const QByteArray& line : env.model().commands()) {
            const int at = line.indexOf(" DL ");
            if (at < 0)
                continue;
            const QString selector = QString::fromLatin1(line.mid(at + 4, 3));
            if (out.isEmpty() || out.last() != selector)
                out << selector;
        }
        return out;
    }

    qint64 stored() { return openDatabase(env)->count(); }

    // The selectors for records from to to, both ends included, in the form the retrieval code
    // sends.
    static QStringList selectors(int from, int to)
    {
        QStringList out;
        for (int n = from; n <= to; ++n)
            out << DatalogRetrieval::selector(n);
        return out;
    }

    DeviceEnv env;
};

TEST_F(RetrievalTest, StoresEachRecordUntilTheDeviceHasNoMore)
{
    // With three records, the fourth request gets the device's no-data reply and ends the run with
    // no box. The first stored record equals the parse of the device's page for record 1.
    env.model().setRecordCount(3);
    retrieve();
    EXPECT_EQ(requested(), selectors(1, 4));
    EXPECT_TRUE(env.prompts().shown().empty());
    auto db = openDatabase(env);
    const auto ids = db->ids();
    ASSERT_EQ(ids.size(), 3u);
    const auto first = db->record(ids[0]);
    const DatalogRecord expected =
        RecordFromPage(QString::fromLatin1(env.model().datalogPage("001")));
    EXPECT_EQ(first->values, expected.values);
    EXPECT_EQ(env.state().gDatalogViewOpen, 0);
}

// The heading and the labels are the user's text, echoed in every page: a record holding the
// words of the no-data reply is still a record, and the run goes on to the device's real end.
TEST_F(RetrievalTest, RecordsHoldingTheNoDataWordsAreAllStored)
{
    struct Case
    {
        const char* name;
        QByteArray heading, faultLabel;
    };
    const Case cases[] = {
        {"heading of the words", "NO DATA AVAILABLE", {}},
        {"heading holding the words", "RTU-2 NO DATA AVAILABLE", {}},
        {"shutdown records' fault label", "KQ-7400 DATALOG", "NO DATA AVAILABLE"},
    };
    // Each case starts from an empty database and 30 records. Comparing from the count taken
    // before this run gives 31 requests: 30 records plus the one that finds the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDatabase(env)->removeAll();
        env.model().setRecordCount(30);
        env.model().program(DefaultProgramWith(c.heading, c.faultLabel));
        const auto before = requested().size();
        retrieve();
        EXPECT_TRUE(env.prompts().shown().empty());
        EXPECT_EQ(requested().mid(before), selectors(1, 31));
        auto db = openDatabase(env);
        const auto ids = db->ids();
        ASSERT_EQ(ids.size(), 30u);
        const auto tenth = db->record(ids[9]);
        EXPECT_EQ((*tenth)[DatalogRecord::kSite], QString::fromLatin1(c.heading));
        EXPECT_EQ((*tenth)[DatalogRecord::kRecord], QStringLiteral("RECORD 010"));
        // Field kFirstFault + 2 holds the programmed fault label, or the default INPUT 10 when
        // none is set.
        EXPECT_EQ((*tenth)[DatalogRecord::kFirstFault + 2],
                  c.faultLabel.isEmpty() ? QStringLiteral("INPUT 10")
                                         : QString::fromLatin1(c.faultLabel));
    }
}

TEST_F(RetrievalTest, EndsAfterRecord100)
{
    // The device holds 150 records, but no request goes past the 100th.
    env.model().setRecordCount(150);
    retrieve();
    EXPECT_EQ(requested(), selectors(1, 100));
    EXPECT_EQ(stored(), 100);
}

TEST_F(RetrievalTest, ARecordAlreadyStoredStopsTheRun)
{
    env.model().setRecordCount(5);
    {
        auto db = openDatabase(env);
        // Record 3 is stored beforehand. The run stores records 1 and 2, meets 3 and stops,
        // leaving three stored.
        DatalogRecord third = RecordFromPage(QString::fromLatin1(env.model().datalogPage("003")));
        ASSERT_EQ(db->insert(third), DatalogDatabase::InsertResult::Inserted);
    }
    env.prompts().expectMsgBox(
        QStringLiteral("Record Already Exists in Database. Logging will be discontinued."));
    retrieve();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Duplicate Record"));
    EXPECT_EQ(requested(), selectors(1, 3));
    EXPECT_EQ(stored(), 3);

    // A second full run stops at its first record.
    env.prompts().expectMsgBox(QStringLiteral("Record Already Exists in Database."));
    retrieve();
    // A second run already meets a stored record at 1 and asks for nothing more.
    EXPECT_EQ(requested().mid(3), selectors(1, 1));
}

TEST_F(RetrievalTest, ClosingTheFormDuringRecord7KeepsRecords1To6AndAsksNoMore)
{
    // Runs while the clock processes events. Once record 7 has been asked for, it presses Close on
    // the visible record form.
    env.clock().onEvents = [this] {
        const auto& sent = env.model().commands();
        if (sent.isEmpty() || !sent.back().contains(" DL 007"))
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<frmtblDatalogs*>(w); form && form->isVisible())
                form->cmdClose->click();
        }
    };
    retrieve();
    env.clock().onEvents = nullptr;
    EXPECT_EQ(requested(), selectors(1, 7));
    EXPECT_EQ(stored(), 6);  // the page that came after the close is not stored
}

TEST_F(RetrievalTest, ClosingTheFormEndsARequestTheDeviceLeavesUnansweredAtOnce)
{
    // The device stops answering after two commands, so record 3's request gets no reply.
    env.model().faults().silentAfter = 2;
    qint64 closedAt = -1;
    env.clock().onEvents = [&] {
        const auto& sent = env.model().commands();
        // closedAt guards the hook so the form is closed only once. The time is taken from the env
        // clock.
        if (closedAt >= 0 || sent.isEmpty() || !sent.back().contains(" DL 003"))
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<frmtblDatalogs*>(w); form && form->isVisible()) {
                closedAt = env.clock().elapsedMs();
                form->cmdClose->click();
            }
        }
    };
    retrieve();  // no error box: the user ended the request
    env.clock().onEvents = nullptr;
    ASSERT_GE(closedAt, 0);
    // Closing must end the wait within 1000 ms of the env clock, not after the link's full
    // timeout.
    EXPECT_LE(env.clock().elapsedMs() - closedAt, 1000);
    EXPECT_EQ(env.model().commands().count(), 3);  // no retry of record 003
    EXPECT_EQ(stored(), 2);
}

TEST_F(RetrievalTest, ALinkFailureStopsWithoutStoringTheMissingPage)
{
    // With no close, the unanswered request for record 3 ends in the link error box, and records 1
    // and 2 stay stored.
    env.model().faults().silentAfter = 2;
    env.prompts().expectMsgBox(QStringLiteral("ERROR Occurred. iStatus =  4"));
    retrieve();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Communications Error"));
    EXPECT_EQ(requested(), selectors(1, 3));
    EXPECT_EQ(stored(), 2);
}

TEST_F(RetrievalTest, AReplyThatIsNotThePageAskedForIsAskedAgainThenStopsTheRun)
{
    struct Case
    {
        const char* name;
        std::function<void(DeviceFaults&)> fault;
        qint64 stored;
    };
    // A garbled device answers nothing readable, so record 1 is tried four times and nothing is
    // stored. The stale case stores record 1 from its own page, then refuses that same page four
    // times for record 2, so five commands are sent.
    const std::vector<Case> cases{
        {"garbled", [](DeviceFaults& f) { f.garbage = true; }, 0},
        // Record 1's page again, as a late reply would be taken for record 2.
        {"stale", [this](DeviceFaults& f) { f.replacement = env.model().datalogPage("001"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDatabase(env)->removeAll();
        // Faults are reset each case so one case's fault does not carry into the next.
        env.model().faults() = {};
        c.fault(env.model().faults());
        const qsizetype before = env.model().commands().size();
        env.prompts().expectMsgBox(
            QStringLiteral("ERROR Occurred. iStatus =  4, RS-232 Retry Error"));
        retrieve();
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Communications Error"));
        EXPECT_EQ(stored(), c.stored);
        // The record that never came is asked for four times, then nothing more.
        const QList<QByteArray> sent = env.model().commands().mid(before);
        ASSERT_EQ(sent.size(), c.stored + 4);
        EXPECT_TRUE(sent.back().contains(DatalogRetrieval::selector(int(c.stored) + 1).toLatin1()));
        const QString site = RecordFromPage(
            QString::fromLatin1(env.model().datalogPage("001")))[DatalogRecord::kSite];
        // When record 1 was stored, the database holds only its site.
        EXPECT_EQ(openDatabase(env)->sites(), c.stored ? QStringList{site} : QStringList{});
    }
}

TEST_F(RetrievalTest, OtherDatabaseErrorsShowTheirDescriptionAndStop)
{
    {
        auto db = openDatabase(env);
        // Every INSERT fails with this description. The run shows it in an application-titled box
        // after asking only for record 1, and stores nothing.
        ASSERT_TRUE(refuseWith(db->connection(), "INSERT", "database or disk is full"));
    }
    env.prompts().expectMsgBox(QStringLiteral("database or disk is full"));
    retrieve();
    EXPECT_EQ(env.prompts().last().title, kAppTitle);
    EXPECT_EQ(requested(), selectors(1, 1));
    EXPECT_EQ(stored(), 0);
}

// The viewer's Log 100 claims completion only after a run that no error box ended.
TEST_F(RetrievalTest, TheViewerClaimsCompletionOnlyAfterARunThatDidNotFail)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        const char* box;  // the error box the run ends with, if any
        QString text;
    };
    const QString completed = QStringLiteral("Database Operation Completed.");
    // Only the clean run leaves the completion text. A link failure, a record already stored and a
    // refused insert each end in their box and leave the text empty.
    const std::vector<Case> cases{
        {"all the device holds", [] {}, nullptr, completed},
        {"link failure", [this] { env.model().faults().silentAfter = 1; }, "RS-232 Retry Error",
         QString()},
        {"record already stored",
         [this] {
             DatalogRecord first =
                 RecordFromPage(QString::fromLatin1(env.model().datalogPage("001")));
             openDatabase(env)->insert(first);
         },
         "Record Already Exists in Database.", QString()},
        {"database refuses the record",
         [this] { refuseWith(openDatabase(env)->connection(), "INSERT", "disk I/O error"); },
         "disk I/O error", QString()},
    };
    // The viewer's Log 100 button opens the record form through this entry, which runs the
    // retrieval.
    env.services().windows.frmtblDatalogs = openDatalogRecordForm;
    env.model().setRecordCount(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file gives each case a fresh database, so one case's records do not make
        // the next one meet a duplicate.
        QFile::remove(env.path(kDatabaseFileName));
        env.model().faults() = {};
        c.arrange();
        if (c.box)
            env.prompts().expectMsgBox(QLatin1String(c.box));
        frmGetDatalogRecord viewer(env.services());
        viewer.show();
        viewer.cmsGet100DL->click();
        EXPECT_EQ(viewer.text(), c.text);
        viewer.cmdCancel->click();
    }
}

TEST_F(RetrievalTest, AFileThatIsNotOursIsNeitherUsedNorTouched)
{
    // A file of 4096 'x' bytes under the database's name must be reported before any record is
    // asked for, and must be left byte for byte as it was.
    env.writeFile(kDatabaseFileName, QByteArray(4096, 'x'));
    env.prompts().expectMsgBox(QStringLiteral("is not a KQ-7400 datalog database"));
    retrieve();
    EXPECT_TRUE(requested().isEmpty());
    EXPECT_EQ(env.readFile(kDatabaseFileName), QByteArray(4096, 'x'));
}

}  // namespace
