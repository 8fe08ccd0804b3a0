/*
 * Tests the device-command routines against a simulated KQ-7400 behind an opened serial port. Each
 * test checks the exact command line sent, the shared state fields set, the pauses the fake clock
 * records and the message boxes the prompt fake expects. Parameterised suites cover
 * CheckDeviceStopped on several status texts, RequestDatalogRecord's no-data count across
 * selectors and reply framings, and ReadFirmwareDate's fallback and channel limit. Model faults
 * such as silent, garbage, replacement and nulPadding are set before the call they affect.
 * IsNoDataReply is checked directly, and a NUL-padded datalog page is parsed into columns.
 */
#include <DeviceCommands.h>
#include <FileRoutines.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>

#include <gtest/gtest.h>
#include <QFile>
#include <functional>

using namespace kq;
using namespace kq::test;

namespace {

// The box text for a device that fails to answer a command that awaits a reply; iStatus 4 appears
// inside it.
const QString kCommBox = QStringLiteral(
    "Communication ERROR Occurred. iStatus =  4, RS-232 Retry Error\r\nMake sure KQ-7400 is "
    "powered, and communication cable is connected!");

class DeviceCommandsTest : public ::testing::Test
{
protected:
    // Port 1 is opened through the services for every test; an ASSERT failure here stops the test
    // body from running.
    void SetUp() override { ASSERT_TRUE(OpenPort(env.services(), 1)); }

    QByteArray lastCommand()
    {
        // The last line the model received, or empty when nothing was sent.
        const auto& commands = env.model().commands();
        return commands.isEmpty() ? QByteArray() : commands.back();
    }

    AppState& s() { return env.state(); }
    Kq7400Model& model() { return env.model(); }

    DeviceEnv env;
};

TEST_F(DeviceCommandsTest, SleepAndWakeSendTheirLineThenPause)
{
    SetDeviceSleep(env.services(), 1);
    EXPECT_EQ(lastCommand(), ">(123PSLEEP)\r\n");
    EXPECT_TRUE(model().asleep());
    SetDeviceSleep(env.services(), 0);
    EXPECT_EQ(lastCommand(), ">(123PAWAKE)\r\n");
    EXPECT_FALSE(model().asleep());
    // Sleep and wake each record one pause of 4000 on the fake clock.
    EXPECT_EQ(env.clock().pauses(), (std::vector<int>{4000, 4000}));
}

TEST_F(DeviceCommandsTest, SleepToASilentDeviceStillPauses)
{
    // No reply is awaited, so the transaction cannot fail and no box appears.
    model().faults().silent = true;
    SetDeviceSleep(env.services(), 1);
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(env.clock().pauses(), std::vector<int>{4000});
    // The line is still sent once, and iStatus stays 0.
    EXPECT_EQ(env.device().sends(), 1);
}

struct StoppedCase
{
    const char* name;
    QByteArray status;
    bool silent;
    int result;
};

void PrintTo(const StoppedCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckDeviceStoppedTest : public DeviceCommandsTest,
                               public ::testing::WithParamInterface<StoppedCase>
{
};

TEST_P(CheckDeviceStoppedTest, ReportsStopOrWarning)
{
    const StoppedCase& c = GetParam();
    model().setStatusText(c.status);
    model().faults().silent = c.silent;
    if (c.silent)
        env.prompts().expectMsgBox(kCommBox);
    // Presetting -1 shows that a result of 0 was written by the routine.
    s().gDeviceStopped = -1;
    CheckDeviceStopped(env.services(), s().gDeviceStopped);
    EXPECT_EQ(s().gDeviceStopped, c.result);
    // The same status request is sent whatever the reply.
    EXPECT_EQ(lastCommand(), ">(00000 RX 20)\r\n");
}

// Manual stop and warning both count as stopped. The same words after two blanks do not match, so
// the match depends on exact spacing. A silent device gives 0 together with the communication box.
INSTANTIATE_TEST_SUITE_P(
    DeviceCommands, CheckDeviceStoppedTest,
    ::testing::Values(StoppedCase{"ManualStop", Kq7400Model::kManualStop, false, 1},
                      StoppedCase{"Warning", Kq7400Model::kWarning, false, 1},
                      StoppedCase{"Running", Kq7400Model::kRunning, false, 0},
                      StoppedCase{"TwoBlanksIsNoStop", "STATUS  MANUAL STOP ", false, 0},
                      StoppedCase{"SilentDevice", Kq7400Model::kManualStop, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceCommandsTest, DatalogRecordComesBackAsAPage)
{
    // Preset to -1 so that 0 shows the routine wrote it.
    int noData = -1;
    RequestDatalogRecord(env.services(), QStringLiteral("000"), noData);
    // The node id, 01 until gNodeId is changed, precedes DL and the selector.
    EXPECT_EQ(lastCommand(), ">(01 DL 000)\r\n");
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(noData, 0);
    // The reply is kept at its full 512 characters, including the trailing NULs.
    EXPECT_EQ(s().gReply.size(), 512);
    EXPECT_TRUE(s().gReply.endsWith(QChar(0))) << "NUL padding arrives as sent";

    s().gNodeId = QStringLiteral("07");
    RequestDatalogRecord(env.services(), QStringLiteral("100"), noData);
    EXPECT_EQ(lastCommand(), ">(07 DL 100)\r\n");
    EXPECT_EQ(noData, 0);
}

// Replies replaced by a page of these bytes, NUL-padded to its full length.
std::function<void(Kq7400Model&)> replyWith(const QByteArray& bytes)
{
    // Pads the given bytes with NULs up to 512, so a test controls only the text at the start of
    // the page.
    return [=](Kq7400Model& m) {
        m.faults().replacement = bytes + QByteArray(512 - bytes.size(), '\0');
    };
}

struct NoDataCase
{
    const char* name;
    const char* selector;
    // Runs on the model before the request is made.
    std::function<void(Kq7400Model&)> setUp;
    int count;
};

void PrintTo(const NoDataCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoDataTest : public DeviceCommandsTest, public ::testing::WithParamInterface<NoDataCase>
{
};

TEST_P(NoDataTest, OnlyTheDevicesNoDataReplyCounts)
{
    const NoDataCase& c = GetParam();
    c.setUp(model());
    int noData = -1;
    RequestDatalogRecord(env.services(), QString::fromLatin1(c.selector), noData);
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(noData, c.count);
}

// Ordinary record lines follow the phrase in some replies so the page is not the phrase alone. In
// the suite, the count is 1 for selectors 999 and 00A, for 013 when only 12 records are stored,
// and for the bare phrase framed by blanks and line ends. Headings, echoed labels, the phrase
// starting a record line, or the phrase twice all count 0.
const QByteArray kRecordLines = "RECORD 001\r\n09/18/2001  11:30:00\r\nSTATUS   RUNNING\r\n";

// The heading and the labels are the user's; the device echoes them in every record.
INSTANTIATE_TEST_SUITE_P(
    DeviceCommands, NoDataTest,
    ::testing::Values(
        NoDataCase{"Code999", "999", [](Kq7400Model&) {}, 1},
        NoDataCase{"Code00A", "00A", [](Kq7400Model&) {}, 1},
        NoDataCase{"BeyondStoredRecords", "013", [](Kq7400Model& m) { m.setRecordCount(12); }, 1},
        NoDataCase{"NoDataAmongBlanksAndLineEnds", "001",
                   replyWith("\r\n  NO DATA AVAILABLE  \r\n\r\n"), 1},
        NoDataCase{"HeadingOfTheWords", "001",
                   [](Kq7400Model& m) { m.program(DefaultProgramWith("NO DATA AVAILABLE")); }, 0},
        NoDataCase{"HeadingHoldingTheWords", "001",
                   [](Kq7400Model& m) { m.program(DefaultProgramWith("RTU-2 NO DATA AVAILABLE")); },
                   0},
        NoDataCase{"SnapshotUnderSuchAHeading", "000",
                   [](Kq7400Model& m) { m.program(DefaultProgramWith("NO DATA AVAILABLE")); }, 0},
        NoDataCase{"ShutdownRecordsFaultLabel", "010",
                   [](Kq7400Model& m) {
                       // The usual heading stays, and the phrase is passed as the second text;
                       // record 010 is the shutdown record the case name refers to, so the phrase
                       // appears among its fields and must not count.
                       m.program(DefaultProgramWith("KQ-7400 DATALOG", "NO DATA AVAILABLE"));
                   },
                   0},
        NoDataCase{"HeadingLineNulPadded", "001", replyWith("NO DATA AVAILABLE\r\n" + kRecordLines),
                   0},
        NoDataCase{"AtALinesStartInTheRecord", "001",
                   replyWith("SITE 4\r\n" + kRecordLines + "NO DATA AVAILABLE  12.5PSI\r\n"), 0},
        NoDataCase{"TheWordsTwice", "001", replyWith("NO DATA AVAILABLE\r\nNO DATA AVAILABLE\r\n"),
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// However the no-data reply is framed, it is no data; a page whose lines merely hold its words
// is not.
TEST(IsNoDataReply, OnlyThePhraseAsTheWholePage)
{
    const QString record = QStringLiteral("RECORD 001\r\n09/18/2001  11:30:00\r\n");
    // After blanks, line ends and trailing NULs are ignored, the page must be the phrase exactly
    // once; an empty page and a page of NULs alone are not.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("NO DATA AVAILABLE"), true},
        {QStringLiteral("NO DATA AVAILABLE\r\n"), true},
        {QStringLiteral("NO DATA AVAILABLE\r\n") + QString(495, QChar(0)), true},
        {QStringLiteral("\r\n NO DATA AVAILABLE \r\n") + QString(20, QChar(0)), true},
        {QStringLiteral("NO DATA AVAILABLE\r\n") + record, false},
        {QStringLiteral("RTU-2 NO DATA AVAILABLE\r\n") + record, false},
        {QStringLiteral("RTU-2 NO DATA AVAILABLE"), false},
        {QStringLiteral("NO DATA AVAILABLE 2"), false},
        {QStringLiteral("NO DATA AVAILABLE\r\nNO DATA AVAILABLE"), false},
        {QStringLiteral("NO DATA"), false},
        {QString(), false},
        {QString(512, QChar(0)), false},
    };
    for (const auto& [page, noData] : cases)
        EXPECT_EQ(IsNoDataReply(page), noData) << page.toStdString();
}

TEST_F(DeviceCommandsTest, DatalogRequestToASilentDeviceHasItsOwnBox)
{
    FileTable& files = env.services().files;
    // A file is opened first to check that this failure leaves it open.
    ASSERT_TRUE(files.FCreate(env.path(QStringLiteral("open.txt"))));
    s().gFileNum = files.CSFOpen(env.path(QStringLiteral("open.txt")));
    model().faults().silent = true;
    // This box differs from kCommBox: no advice about power and cable, and the title is
    // "Communications Error".
    env.prompts().expectMsgBox(QStringLiteral("ERROR Occurred"));
    int noData = -1;
    RequestDatalogRecord(env.services(), QStringLiteral("001"), noData);
    // Silence gives iStatus 4 and leaves the no-data count at 0.
    EXPECT_EQ(s().iStatus, 4);
    EXPECT_EQ(noData, 0);
    const auto& box = env.prompts().last();
    EXPECT_EQ(box.text, QStringLiteral("ERROR Occurred. iStatus =  4, RS-232 Retry Error"));
    EXPECT_EQ(box.title, QStringLiteral("Communications Error"));
    EXPECT_TRUE(files.isOpen(s().gFileNum)) << "this box closes no files";
}

struct FirmwareCase
{
    const char* name;
    std::function<void(Kq7400Model&)> setUp;
    const char* date;
    int limit;
    bool box;
};

void PrintTo(const FirmwareCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadFirmwareDateTest : public DeviceCommandsTest,
                             public ::testing::WithParamInterface<FirmwareCase>
{
};

TEST_P(ReadFirmwareDateTest, SetsDateAndChannelLimit)
{
    const FirmwareCase& c = GetParam();
    c.setUp(model());
    if (c.box)
        env.prompts().expectMsgBox(kCommBox);
    // Presetting 0 shows the limit of 71 or 85 is set by the routine.
    s().gChannelLimit = 0;
    ReadFirmwareDate(env.services(), s().gFirmwareDate);
    EXPECT_EQ(lastCommand(), ">(00F00 RX 08)\r\n");
    EXPECT_EQ(s().gFirmwareDate, QString::fromLatin1(c.date));
    EXPECT_EQ(s().gChannelLimit, c.limit);
}

// A readable date on or after the cut-over gives 85, and an earlier one gives 71. Eight letters,
// blanks, NULs, garbled replies and silence all fall back to "05/18/2000" with 71, and only
// silence shows a box. NUL padding after the reply still lets the date be read.
INSTANTIATE_TEST_SUITE_P(
    DeviceCommands, ReadFirmwareDateTest,
    ::testing::Values(
        FirmwareCase{"DayBeforeNewFirmware", [](Kq7400Model& m) { m.setFirmwareDate("07/22/01"); },
                     "07/22/01", 71, false},
        FirmwareCase{"NewFirmware", [](Kq7400Model&) {}, "07/23/01", 85, false},
        FirmwareCase{"OldFirmware", [](Kq7400Model& m) { m.setFirmwareDate("05/01/00"); },
                     "05/01/00", 71, false},
        FirmwareCase{"EightLetters", [](Kq7400Model& m) { m.setFirmwareDate("ABCDEFGH"); },
                     "05/18/2000", 71, false},
        FirmwareCase{"Blank", [](Kq7400Model& m) { m.setFirmwareDate(""); }, "05/18/2000", 71,
                     false},
        FirmwareCase{"Nuls", [](Kq7400Model& m) { m.write(0x0F00, QByteArray(8, '\0')); },
                     "05/18/2000", 71, false},
        FirmwareCase{"Garbage", [](Kq7400Model& m) { m.faults().garbage = true; }, "05/18/2000", 71,
                     false},
        FirmwareCase{"NulPaddedReply", [](Kq7400Model& m) { m.faults().nulPadding = 8; },
                     "07/23/01", 85, false},
        FirmwareCase{"Silent", [](Kq7400Model& m) { m.faults().silent = true; }, "05/18/2000", 71,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceCommandsTest, DatalogPageWithNulsParsesIntoItsColumns)
{
    QFile file(dataFile(QStringLiteral("default.pgm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    model().program(file.readAll());
    // A second program line gives one channel the TANK LEVEL label, which the parse then finds as
    // channels[3].
    model().program(">(118P10TANK LEVEL FxNOTUSED    FxNOTUSED    FxNOTUSED    )\r\n");

    int noData = -1;
    RequestDatalogRecord(env.services(), QStringLiteral("010"), noData);
    ASSERT_EQ(s().iStatus, 0);
    // The page must really hold NULs, or the checks on padding below would prove nothing.
    ASSERT_TRUE(s().gReply.contains(QChar(0)));
    const DatalogReply r = DatalogReply::parse(s().gReply);
    EXPECT_EQ(r.site, QStringLiteral("KQ-7400 DATALOG"));
    EXPECT_EQ(r.record, QStringLiteral("RECORD 010"));
    EXPECT_EQ(r.date, QStringLiteral("09/18/2001"));
    EXPECT_EQ(r.time, QStringLiteral("11:30:00"));  // ten 15-minute intervals back
    EXPECT_TRUE(r.fault());
    EXPECT_EQ(r.channels[0].label, QStringLiteral("SPEED      "));
    EXPECT_EQ(r.channels[3].label, QStringLiteral("TANK LEVEL "));
    EXPECT_EQ(r.channels[3].value, QStringLiteral("  52.9"));
    EXPECT_EQ(r.channels[3].units, QStringLiteral("GPM"));
    EXPECT_EQ(r.channels[3].rest, QStringLiteral("  52.9GPM"));
    EXPECT_EQ(r.firstFault, QStringLiteral("FIRST FAULT"));
    EXPECT_EQ(r.faultChannel, QStringLiteral("10"));
    EXPECT_EQ(r.faultLabel, QStringLiteral("INPUT 10"));
    EXPECT_EQ(r.faultTime, QStringLiteral("11:30:00"));
    // The padding became blanks after the last line, not part of any field.
    EXPECT_TRUE(r.reserved[3].isEmpty());
    EXPECT_EQ(r.lines[24].trimmed(), QString());
    // Each padding NUL became one blank on the last line. For example, a first NUL at index 480
    // leaves a 32-character blank line.
    EXPECT_EQ(r.lines[24].size(), 512 - s().gReply.indexOf(QChar(0)));

    // Record 000 is read as a manual stop with no fault.
    RequestDatalogRecord(env.services(), QStringLiteral("000"), noData);
    const DatalogReply now = DatalogReply::parse(s().gReply);
    EXPECT_TRUE(now.manualStop());
    EXPECT_FALSE(now.fault());
}

}  // namespace
