/*
 * Runs TransferJob's programming job (mode 2) and read-back job (mode 1) against a simulated
 * KQ-7400 on a test clock. It then checks the command lines the model received, the statuses the
 * recording view kept, the clock's pauses, the prompts shown, and the AppState fields the job
 * leaves, chiefly gUploadCheck, UploadRound and gProgramTable. TransferTestBase sets a firmware
 * date and channel limit, opens port 1 and copies default.pgm before any job. program() and
 * readBack() set the mode, file and run flag that the job reads, then call it. CutReplies sits
 * between job and device to cut one chosen reply short.
 */
#include "TransferTestSupport.h"

#include <EPromBlock.h>
#include <ProgramFile.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>

#include <gtest/gtest.h>
#include <QDir>

using namespace kq;
using namespace kq::test;

namespace {

const QString kValidationFailed = QStringLiteral("Upload Validation Failed! Wait for Retry...");
// Shown when a reading is cancelled part way, as in the cancel tests below.
const QString kUploadErrorText =
    QStringLiteral("Upload Error Occurred! Check for device faults. Clear Faults and Retry.");

// A line that passes through the link complete but reaches the job cut short: the device
// side counts the whole reply, the job gets only its first characters.
class CutReplies : public SerialControl
{
public:
    explicit CutReplies(TestClock& clock) : device(clock) {}

    void setSettings(const QString& s) override { device.setSettings(s); }
    void setInBufferSize(int n) override { device.setInBufferSize(n); }
    void setOutBufferSize(int n) override { device.setOutBufferSize(n); }
    void setCommPort(int port) override { device.setCommPort(port); }
    int commPort() const override { return device.commPort(); }
    bool setPortOpen(bool open) override { return device.setPortOpen(open); }
    bool portOpen() const override { return device.portOpen(); }
    QString errorString() const override { return device.errorString(); }
    int inBufferCount() override { return device.inBufferCount(); }
    void discardInBuffer() override { device.discardInBuffer(); }
    int outBufferCount() override { return device.outBufferCount(); }
    void discardOutBuffer() override { device.discardOutBuffer(); }
    void output(const QByteArray& data) override
    {
        // Remembering the last request lets input() tell which reply it is returning; every other
        // call passes to the device unchanged.
        m_last = data;
        device.output(data);
    }
    QByteArray input() override
    {
        const QByteArray bytes = device.input();
        // A reply is cut to its first cutTo bytes only while the most recent output equals
        // cutRequest; replies to any other request pass through whole.
        return m_last == cutRequest ? bytes.left(cutTo) : bytes;
    }
    bool carrierDetect() override { return device.carrierDetect(); }

    SimulatedDevice device;
    // The exact bytes of the one request whose reply is cut, compared whole against the last
    // output.
    QByteArray cutRequest;
    int cutTo = 0;

private:
    QByteArray m_last;
};

template <class Env>
class TransferTestBase : public ::testing::Test
{
protected:
    TransferTestBase()
    {
        // With this date and channel limit 85, the read-back includes the row-109 byte and rows up
        // to 085; the older-firmware test lowers both.
        env.state().gFirmwareDate = QStringLiteral("07/23/2001");
        env.state().gChannelLimit = 85;
        EXPECT_TRUE(OpenPort(env.services(), 1));
        defaultFile = env.copyDataFile(QStringLiteral("default.pgm"));
    }

    AppState& state() { return env.state(); }

    // Job 2 as the transfer window runs it.
    void program(const QString& file)
    {
        // Set before the call because the job takes its mode, file and run flag from the shared
        // state; a cancel clears gRunFlag, so each job starts with it at 1.
        state().gTransferMode = 2;
        state().gFileName = file;
        state().gRunFlag = 1;
        job.DownloadProgramFile(state().gFileName);
    }
    // Job 1.
    void readBack()
    {
        state().gTransferMode = 1;
        state().gRunFlag = 1;
        job.UploadEPromData();
    }

    QString upload() const { return env.path(kUploadFile); }
    QString upload1() const { return env.path(kUpload1File); }

    // Declared before view and job, which take references into it, so it is built first and
    // destroyed last.
    Env env;
    RecordingView view{env.clock()};
    TransferJob job{env.services(), view};
    QString defaultFile;
};

// Single lines such as the sleep command or the one-byte read are counted this way, with 0 meaning
// never sent.
int countStarting(const QList<QByteArray>& commands, const QByteArray& prefix)
{
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(),
                      [&](const QByteArray& c) { return c.startsWith(prefix); }));
}

int blockReads(const QList<QByteArray>& commands)
{
    // A block read is a 64-byte read; the one-byte read of row 109 ends in RX 01 and is not
    // counted.
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(),
                      [](const QByteArray& c) { return c.endsWith(" RX 64)\r\n"); }));
}

class TransferTest : public TransferTestBase<DeviceEnv>
{
protected:
    Kq7400Model& model() { return env.model(); }
    const QList<QByteArray>& commands() { return env.model().commands(); }
    // Writes the default program straight into the model, so a read-back finds a programmed device
    // without a programming job.
    void programDevice() { model().program(env.readFile(QStringLiteral("default.pgm"))); }
};

}  // namespace

TEST_F(TransferTest, ProgramsTheDefaultConfigurationAndVerifiesIt)
{
    // Cleared first so the 1 below can only come from this job.
    state().gUploadCheck = 0;
    program(defaultFile);

    EXPECT_EQ(state().gUploadCheck, 1);
    // One round: its two readings agreed the first time.
    EXPECT_EQ(job.UploadRound, 1);
    const QByteArray sent = env.readFile(QStringLiteral("default.pgm"));
    EXPECT_EQ(withoutClockLines(linesOf(env.readFile(kUploadFile))),
              withoutClockLines(linesOf(sent)));
    EXPECT_EQ(withoutClockLines(linesOf(env.readFile(kUploadFile))),
              withoutClockLines(linesOf(env.readFile(kUpload1File))));
    EXPECT_EQ(state().gUserComments, QStringLiteral("KQ-7400 DEFAULT CONFIGURATION\r\n"));

    // Every line but the header, then the clock, the wake-up and two passes of reads.
    const QList<QByteArray> lines = linesOf(sent);
    // All program lines but the header (lines.size() - 1), plus the date, time and wake-up lines,
    // 256 block reads and two one-byte reads, come to at least lines.size() + 260.
    ASSERT_GE(commands().size(), lines.size() + 2 + 256 + 2);
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_EQ(commands()[i - 1], lines[i] + "\r\n");
    // The date and time lines follow the program, both taken from the test clock.
    EXPECT_EQ(commands()[lines.size() - 1], ">(114P09/18/2001)\r\n");
    EXPECT_TRUE(commands()[lines.size()].startsWith(">(113P14:05:"));
    EXPECT_EQ(commands()[lines.size() + 1], kWake);
    EXPECT_EQ(commands()[lines.size() + 2], ">(08000 RX 64)\r\n");
    // Blocks start at 0x8000 and step by 0x40, so 08000 to 09FC0 is 128 blocks a pass, and two
    // passes give the 256 counted below.
    EXPECT_EQ(commands().back(), ">(09FC0 RX 64)\r\n");
    EXPECT_EQ(blockReads(commands()), 256);
    EXPECT_EQ(countStarting(commands(), ">(09B7C RX 01)"), 2);
    // A verified job never sends the sleep line; the failing cases below end with it.
    EXPECT_EQ(countStarting(commands(), kSleep), 0);

    EXPECT_TRUE(view.statuses.contains(QStringLiteral("KQ-7400 Programming Completed!")));
    EXPECT_TRUE(
        view.statuses.contains(QStringLiteral("Uploading E\u00B2Prom Data  #2 from KQ-7400")));
    EXPECT_TRUE(view.statuses.contains(upload1() + QStringLiteral(" Created Successfully!")));
    EXPECT_TRUE(view.statuses.contains(QStringLiteral("Data Upload Completed!")));
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Programming Completed Successfully!"));
    // Fixed pauses taken on the test clock; a reading cancelled part way has one 2000 ms pause
    // fewer.
    EXPECT_EQ(env.clock().pauses(), (std::vector<int>{4000, 1000, 2000, 2000, 2000, 2000, 2000}));
    EXPECT_EQ(state().gFileNum, 0);
}

// Programmed just before midnight, the panel gets the date and the time of one instant, though
// the day turns while the date line is on its way.
TEST_F(TransferTest, DateAndTimeLinesComeFromOneReadingOfTheClock)
{
    // Nothing but the clock goes out first; a file without a program then verifies nothing.
    env.writeFile(QStringLiteral("CLOCK.pgm"), "HEADER ONLY\r\n");
    env.prompts().expectMsgBox(QStringLiteral("Programming Error Occurred!"));
    const QDateTime justBefore(QDate(2001, 9, 18), QTime(23, 59, 59, 950));
    // Moves the clock to 23:59:59.950 so the job's own steps carry it past midnight.
    env.clock().advance(env.clock().now().msecsTo(justBefore));
    program(env.path(QStringLiteral("CLOCK.pgm")));
    // Without the day turning, matching date and time lines would prove nothing.
    ASSERT_GT(env.clock().now(), QDateTime(QDate(2001, 9, 19), QTime(0, 0)))
        << "the day turns during the job";

    ASSERT_GE(commands().size(), 2);
    EXPECT_EQ(commands()[0], ">(114P09/18/2001)\r\n");
    EXPECT_EQ(commands()[1], ">(113P23:59:59)\r\n");
}

TEST_F(TransferTest, ReadingsThatDifferTwiceEndInTheProgrammingErrorBox)
{
    programDevice();
    // A label byte of row 5 that reads differently on every other read.
    model().faults().flakyAddress = 0x8000 + 0x40 * 5 + 50;
    env.prompts().expectMsgBox(QStringLiteral("Programming Error Occurred!\r\n\r\nSource File = ") +
                               upload() + QStringLiteral("\r\nUpload file = ") + upload1() +
                               QStringLiteral("\r\n\r\nSource = >(005P"));
    readBack();

    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_EQ(job.UploadRound, 2);
    // Two rounds of two passes of 128 blocks.
    EXPECT_EQ(blockReads(commands()), 512);
    EXPECT_EQ(view.statuses.count(kValidationFailed), 2);
    EXPECT_EQ(commands().back(), kSleep);
    // The readings never agreed, so the comparison with the source file is never reached.
    EXPECT_FALSE(view.statuses.contains(QStringLiteral("Validating KQ-7400 Programming")));
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Programming Error"));
    EXPECT_TRUE(
        env.prompts().last().text.endsWith(QStringLiteral("\r\n\r\nPlease Reprogram the KQ-7400")));
}

TEST_F(TransferTest, ByteChangedAfterProgrammingFailsTheSourceComparison)
{
    bool changed = false;
    // Runs on clock events and pokes once, right after the wake-up and before any read. Both
    // passes then read the changed byte and agree with each other, but not with the file.
    view.onEvents = [&] {
        if (!changed && commands().size() > 0 && commands().back() == kWake) {
            model().poke(0x8000 + 0x40 * 2 + 46, 'X');  // in the label of row 2
            changed = true;
        }
    };
    env.prompts().expectMsgBox(QStringLiteral("Source File = ") + defaultFile +
                               QStringLiteral("\r\nUpload file = ") + upload() +
                               QStringLiteral("\r\n\r\nSource = >(002P"));
    program(defaultFile);

    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_EQ(job.UploadRound, 1);
    // gLine keeps the source line and gText the line read back, where the poked offset 46 of row 2
    // turned INPUT into INXUT.
    EXPECT_TRUE(state().gLine.contains(QLatin1String("INPUT 12")));
    EXPECT_TRUE(state().gText.contains(QLatin1String("INXUT 12")));
    EXPECT_EQ(commands().back(), kSleep);
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Programming Error Occurred!!"));
}

TEST_F(TransferTest, ChangedRowHolding113FailsTheSourceComparison)
{
    // Only the time and date lines are skipped, not every line with those digits.
    QByteArray source = env.readFile(QStringLiteral("default.pgm"));
    // Row 3 now holds 113 after its row number, like the time line's own number, yet its change
    // must still be found.
    source.replace(">(003PA 000", ">(003PA 113");
    env.writeFile(QStringLiteral("DELAY.PGM"), source);
    bool changed = false;
    view.onEvents = [&] {
        if (!changed && commands().size() > 0 && commands().back() == kWake) {
            model().poke(0x8000 + 0x40 * 3 + 46, 'X');  // in the label of row 3
            changed = true;
        }
    };
    env.prompts().expectMsgBox(QStringLiteral("Programming Error Occurred!"));
    program(env.path(QStringLiteral("DELAY.PGM")));

    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_TRUE(state().gLine.startsWith(QLatin1String(">(003PA 113")));
    EXPECT_TRUE(state().gText.contains(QLatin1String("INXUT 13")));
}

TEST_F(TransferTest, HeaderAloneIsNeverVerified)
{
    // The first line is the header whatever it holds: a command line there is never sent,
    // so matching it in the reading proves nothing.
    for (const char* header : {"KQ-7400 DEFAULT CONFIGURATION\r\n",
                               ">(000PA 000 1*          N                             INPUT 10"
                               "            )\r\n"}) {
        SCOPED_TRACE(header);
        // Reprograms the device for each header, so both start from the same device.
        programDevice();
        env.writeFile(QStringLiteral("HEADER.PGM"), header);
        env.prompts().expectMsgBox(QStringLiteral("Programming Error Occurred!"));
        program(env.path(QStringLiteral("HEADER.PGM")));

        EXPECT_EQ(state().gUploadCheck, 0);
        EXPECT_NE(view.statuses.last(), QStringLiteral("Programming Completed Successfully!"));
    }
}

TEST_F(TransferTest, CancelDuringTheSourceComparisonEndsUnverifiedQuietly)
{
    int linesCompared = 0;
    view.onEvents = [&] {
        // Counts event callbacks while the source comparison runs and cancels on the 20th, midway
        // through it.
        if (view.statuses.last() == QStringLiteral("Validating KQ-7400 Programming") &&
            ++linesCompared == 20)
            CancelTransfer(env.services());
    };
    program(defaultFile);  // no prompt expected

    EXPECT_EQ(linesCompared, 20);
    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_EQ(countStarting(commands(), kSleep), 0);
    EXPECT_NE(view.statuses.last(), QStringLiteral("Programming Error Occurred!!"));
}

TEST_F(TransferTest, SilentDeviceEndsTheReadBackUnverified)
{
    model().faults().silent = true;
    // Preset so the test shows the job clears it.
    state().gUploadCheck = 1;  // left by an earlier job
    env.prompts().expectMsgBox(
        QStringLiteral("Communication ERROR Occurred. iStatus =  4, RS-232 Retry Error\r\n"));
    program(defaultFile);

    EXPECT_EQ(state().gUploadCheck, 0);
    // The first block read is tried four times, then the job gives up without reading further.
    EXPECT_EQ(countStarting(commands(), ">(08000 RX 64)"), 4);
    EXPECT_EQ(blockReads(commands()), 4);
    EXPECT_TRUE(env.readFile(kUpload1File).isEmpty());
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Communications Error"));
}

TEST_F(TransferTest, CancelWhileSendingWakesTheDeviceAndReadsNothing)
{
    state().gUploadCheck = 1;
    view.onEvents = [&] {
        // Cancel once ten lines are out; the job still sends the wake-up as an eleventh line, then
        // stops.
        if (commands().size() == 10)
            CancelTransfer(env.services());
    };
    program(defaultFile);

    // Ten program lines plus the wake-up.
    EXPECT_EQ(commands().size(), 11);
    EXPECT_EQ(commands().back(), kWake);
    EXPECT_EQ(blockReads(commands()), 0);
    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_EQ(state().gRunFlag, 0);
    EXPECT_FALSE(env.services().files.isOpen(1));
}

TEST_F(TransferTest, CancelDuringTheReadBackShowsTheUploadError)
{
    view.onEvents = [&] {
        if (blockReads(commands()) == 5)
            CancelTransfer(env.services());
    };
    env.prompts().expectMsgBox(kUploadErrorText);
    program(defaultFile);

    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Upload Error"));
    // A cancel during reading leaves 3, where failed verifications leave 0.
    EXPECT_EQ(state().gUploadCheck, 3);
    EXPECT_EQ(blockReads(commands()), 5);
    // Each pass still pauses; the rows it left unread keep the writer from making its file,
    // and no message of its own says so.
    EXPECT_EQ(env.clock().pauses(), (std::vector<int>{4000, 1000, 2000, 2000, 2000, 2000}));
    EXPECT_TRUE(env.readFile(kUploadFile).isEmpty());
    EXPECT_FALSE(view.statuses.contains(QStringLiteral("Validating KQ-7400 Programming")));
    EXPECT_EQ(countStarting(commands(), kSleep), 0);
}

TEST_F(TransferTest, CancelDuringTheComparisonOfEqualReadingsIsNotVerified)
{
    programDevice();
    int linesCompared = 0;
    view.onEvents = [&] {
        // "Validating Upload Files" marks the comparison of the two readings, which comes before
        // the source comparison.
        if (view.statuses.last() == QStringLiteral("Validating Upload Files") &&
            ++linesCompared == 20)
            CancelTransfer(env.services());
    };
    env.prompts().expectMsgBox(kUploadErrorText);
    readBack();

    EXPECT_EQ(state().gUploadCheck, 3);
}

TEST_F(TransferTest, OlderFirmwareReadsNoRow109Byte)
{
    programDevice();
    // With the older firmware date and 71 channels, the read-back skips the row-109 byte and rows
    // past 071.
    state().gFirmwareDate = QStringLiteral("05/18/2000");
    state().gChannelLimit = 71;
    // Marked cells in rows 109 and 110 show the job leaves rows it does not read untouched.
    for (int col = 1; col <= 13; ++col) {
        state().gProgramTable.set(109, col, QStringLiteral("keep"));
        state().gProgramTable.set(110, col, QStringLiteral("keep"));
    }
    readBack();

    EXPECT_EQ(state().gUploadCheck, 1);
    EXPECT_EQ(countStarting(commands(), ">(09B7C"), 0);
    for (int col = 1; col <= 13; ++col) {
        EXPECT_EQ(state().gProgramTable.text(109, col), QStringLiteral("keep"));
        EXPECT_EQ(state().gProgramTable.text(110, col), QStringLiteral("keep"));
    }
    const QByteArray file = env.readFile(kUploadFile);
    EXPECT_FALSE(file.contains(">(109P"));
    EXPECT_FALSE(file.contains(">(072P"));
    EXPECT_TRUE(file.contains(">(071PA 000 1*"));
}

TEST_F(TransferTest, Row109ByteComesBackAsANumber)
{
    QByteArray file = env.readFile(QStringLiteral("default.pgm"));
    // The last field of that line is row 109's byte; it must come back as the number text "23".
    file.replace("000000000000 00)", "000000000000 23)");
    env.writeFile(QStringLiteral("D23.PGM"), file);
    program(env.path(QStringLiteral("D23.PGM")));

    EXPECT_EQ(state().gUploadCheck, 1);
    EXPECT_EQ(state().gProgramTable.text(109, 13), QStringLiteral("23"));
    EXPECT_EQ(state().gProgramTable.text(0, 1), QStringLiteral("A"));
}

TEST_F(TransferTest, UnopenableFileEndsTheJobUnverified)
{
    state().gUploadCheck = 1;
    const QString missing = env.path(QStringLiteral("NOSUCH.pgm"));
    env.prompts().expectMsgBox(QStringLiteral("Error!  Cannot Open ") + missing +
                               QStringLiteral(" File."));
    program(missing);

    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(TransferTest, UnwritableUploadFileFailsTheReading)
{
    programDevice();
    // A directory under the upload file's name makes opening it for writing fail.
    ASSERT_TRUE(QDir(env.path(QString())).mkdir(kUpload1File));
    const QString saveError =
        QStringLiteral("Error - ") + upload1() + QStringLiteral(" file Cannot be Opened.");
    env.prompts().expectMsgBox(saveError).expectMsgBox(saveError).expectMsgBox(
        QStringLiteral("Source = ") + upload1());
    readBack();

    EXPECT_EQ(state().gUploadCheck, 0);
    EXPECT_EQ(env.terminations, 0);
    // Both rounds fail to save, each with a box and a failed validation, and the application is
    // never terminated.
    EXPECT_EQ(view.statuses.count(kValidationFailed), 2);
    EXPECT_FALSE(view.statuses.contains(upload1() + QStringLiteral(" Created Successfully!")));
}

namespace {

class CutReplyEnv : public TestEnv
{
public:
    CutReplyEnv()
        : TestEnv([](TestClock& clock) -> std::unique_ptr<SerialControl> {
              return std::make_unique<CutReplies>(clock);
          })
    {
    }
    // Valid only because the factory above makes the port a CutReplies.
    CutReplies& link() { return static_cast<CutReplies&>(services().port()); }
};

class RefusedBlockTest : public TransferTestBase<CutReplyEnv>
{
};

}  // namespace

TEST_F(RefusedBlockTest, RefusedBlockKeepsLaterRowsInPlaceAndCannotVerify)
{
    // The table already holds what was sent, as after the configuration editor, so the
    // refused row would compare equal if the reading were trusted.
    QString name = defaultFile;
    // Fills the table from the same file before programming.
    LoadProgramFile(env.services(), name, 0);
    // 0x8000 + 0x40 * 33 is 0x8840, the read named in the expected box; its reply is cut to 10
    // characters.
    env.link().cutRequest = EPromBlockRead(0x8000 + 0x40 * 33).toLatin1();
    env.link().cutTo = 10;
    env.prompts()
        .expectMsgBox(QStringLiteral("Upload file = ") + upload1() +
                      QStringLiteral("\r\n\r\nSource = >(08840 RX 64)\r\nUpload = "))
        .expectMsgBox(QStringLiteral("Source File = ") + defaultFile);
    program(defaultFile);

    EXPECT_EQ(state().gUploadCheck, 0);
    // The cut reply repeats in each round, so both rounds fail.
    EXPECT_EQ(job.UploadRound, 2);
    // Rows after the refused one keep their own numbers and cells rather than moving up into its
    // place.
    EXPECT_EQ(state().gProgramTable.text(34, 0), QStringLiteral("034"));
    EXPECT_EQ(state().gProgramTable.text(34, 16), QStringLiteral("A2"));
    EXPECT_EQ(state().gProgramTable.text(34, 9), QStringLiteral(" NOT USED           "));
    EXPECT_EQ(state().gProgramTable.text(85, 0), QStringLiteral("085"));
    EXPECT_EQ(state().gProgramTable.text(122, 2), QStringLiteral("015"));
}

// Reading the device into a cleared table (as Retrieve from the device does), a refused block
// leaves its row empty: the reading fails with the programming error box alone, not with a
// refusal of each upload file as well.
TEST_F(RefusedBlockTest, RefusedBlockInAClearedTableShowsOnlyTheProgrammingError)
{
    // Nothing is left in the table that the refused row could compare equal to.
    state().gProgramTable.clear();
    env.link().cutRequest = EPromBlockRead(0x8000 + 0x40 * 33).toLatin1();
    env.link().cutTo = 10;
    env.prompts().expectMsgBox(QStringLiteral("Source = >(08840 RX 64)\r\nUpload = "));
    readBack();

    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(env.prompts().shown().size(), 1u);
    EXPECT_EQ(state().gUploadCheck, 0);
    // The refused row stays empty, and row 34 is still in its own place.
    EXPECT_TRUE(state().gProgramTable.text(33, 0).isEmpty());
    EXPECT_EQ(state().gProgramTable.text(34, 0), QStringLiteral("034"));
}
