/*
 * Exercises SendDeviceCommand, OpenPort, ClosePort, ShowCommError and EndTransaction against a
 * simulated KQ-7400 on a virtual clock, so every wait is measured in exact milliseconds. Each
 * transaction goes through the shared AppState: the command in gCommand and the awaited reply
 * length in iStatus go in, and iStatus comes back as the status next to gReply and gErrorText.
 * Device faults set before a send shape what the model answers. clock.onEvents runs during the
 * link's waits, which lets a test deliver bytes, unplug the port or end the transaction mid-wait.
 */
#include <FileRoutines.h>
#include <Forms.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>

#include <gtest/gtest.h>
#include <functional>

using namespace kq;
using namespace kq::test;

namespace {

// A 20-character memory read, which the model answers with "STATUS   MANUAL STOP"; several tests
// below expect exactly that as gReply.
const QString kStatusRead = QStringLiteral(">(00000 RX 20)\r\n");

class SerialLinkTest : public ::testing::Test
{
protected:
    // ASSERT stops the test before any send if COM port 1 cannot be opened.
    void SetUp() override { ASSERT_TRUE(OpenPort(env.services(), 1)); }

    // One transaction on the shared values; returns the virtual time it took.
    qint64 send(const QString& command, int expected)
    {
        AppState& s = env.state();
        s.gCommand = command;
        // iStatus is used both ways: before the call it holds the number of reply characters
        // awaited, after it the status (0 on success, 4 on failure in the cases below).
        s.iStatus = expected;
        // The elapsed time includes the command's own wire time, which is why the expectations add
        // Kq7400Model::wireMs of the command length.
        const qint64 start = env.clock().elapsedMs();
        SendDeviceCommand(env.services());
        return env.clock().elapsedMs() - start;
    }

    AppState& s() { return env.state(); }
    DeviceFaults& faults() { return env.model().faults(); }

    DeviceEnv env;
};

// Expected outcome of one transaction with a device that never answers. For MemoryRead, elapsedMs
// 2400 is 4 attempts x 6 cycles x 100 ms. A DatalogPage takes 4 x 6 x 2560 = 61440.
struct SilentCase
{
    const char* name;
    const char* command;
    int expected;
    int sends;
    int status;
    const char* errorText;
    qint64 elapsedMs;  // attempts x 6 cycles x the cycle's pause, besides each send's wire time
};

// Gives gtest the case name to print, in place of a dump of the struct's bytes.
void PrintTo(const SilentCase& c, std::ostream* os)
{
    *os << c.name;
}

class SilentDeviceTest : public SerialLinkTest, public ::testing::WithParamInterface<SilentCase>
{
};

TEST_P(SilentDeviceTest, CostsFourAttemptsOfSixPauses)
{
    const SilentCase& c = GetParam();
    // A silent device never replies, so each case ends either after every retry or, when nothing
    // is awaited, after the single send.
    faults().silent = true;
    // Set beforehand so that the NoReplyAwaited case can show a successful send leaves the error
    // text as it was.
    s().gErrorText = QStringLiteral("earlier");
    const qint64 elapsed = send(QString::fromLatin1(c.command), c.expected);
    EXPECT_EQ(env.device().sends(), c.sends);
    EXPECT_EQ(s().iStatus, c.status);
    EXPECT_EQ(s().gErrorText, QString::fromLatin1(c.errorText));
    EXPECT_EQ(elapsed,
              c.elapsedMs + c.sends * Kq7400Model::wireMs(qstrlen(c.command)));  // transmit waits
    EXPECT_EQ(s().gExpectedLength, c.expected);
    EXPECT_TRUE(env.clock().pauses().empty()) << "the waits let events in";
    // Every attempt sends the command unchanged.
    for (const QByteArray& line : env.model().commands())
        EXPECT_EQ(line, QByteArray(c.command));
}

// Dividing elapsedMs by 24 (4 attempts x 6 cycles) gives each command's pause per cycle: 1000 ms
// for a bare AT, 10 ms with RX, 40 ms with a >( opening. NoReplyAwaited awaits 0 characters: one
// send, status 0, and one 100 ms pause.
INSTANTIATE_TEST_SUITE_P(
    Transaction, SilentDeviceTest,
    ::testing::Values(
        SilentCase{"MemoryRead", ">(00000 RX 20)\r\n", 20, 4, 4, "RS-232 Retry Error", 2400},
        SilentCase{"DatalogPage", ">(01 DL 000)\r\n", 512, 4, 4, "RS-232 Retry Error", 61440},
        SilentCase{"ModemCommand", "AT\r\n", 2, 4, 4, "RS-232 Retry Error", 24000},
        SilentCase{"AtWithRx", "ATRX\r\n", 2, 4, 4, "RS-232 Retry Error", 240},
        SilentCase{"AtWithOpening", "AT>(00F00 RX 08)\r\n", 8, 4, 4, "RS-232 Retry Error", 960},
        SilentCase{"NoReplyAwaited", ">(123PAWAKE)\r\n", 0, 1, 0, "earlier", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// gFileNum and gFileNum3 are opened on real files. gFileNum2 and gFileNum4 hold 0 and -1, which
// were never opened, so the call meets them alongside the two open files.
TEST_F(SerialLinkTest, CommErrorBoxNamesTheFailureAndClosesSharedFiles)
{
    FileTable& files = env.services().files;
    ASSERT_TRUE(files.FCreate(env.path(QStringLiteral("a.txt"))));
    ASSERT_TRUE(files.FCreate(env.path(QStringLiteral("b.txt"))));
    s().gFileNum = files.CSFOpen(env.path(QStringLiteral("a.txt")));
    s().gFileNum3 = files.CSFOpen(env.path(QStringLiteral("b.txt")));
    s().gFileNum2 = 0;
    s().gFileNum4 = -1;
    faults().silent = true;
    // The silent device leaves iStatus 4 and the retry error text, and the box then quotes both.
    send(kStatusRead, 20);

    // expectMsgBox is called before ShowCommError because the box is shown inside that call.
    env.prompts().expectMsgBox(QStringLiteral("Communication ERROR"));
    ShowCommError(env.services(), s().iStatus, s().gErrorText);
    const auto& box = env.prompts().last();
    EXPECT_EQ(box.text, QStringLiteral("Communication ERROR Occurred. iStatus =  4, RS-232 Retry "
                                       "Error\r\nMake sure KQ-7400 is powered, and communication "
                                       "cable is connected!"));
    EXPECT_EQ(box.title, QStringLiteral("Communications Error"));
    EXPECT_EQ(box.style, mbOKOnly);
    EXPECT_FALSE(files.isOpen(s().gFileNum));
    EXPECT_FALSE(files.isOpen(s().gFileNum3));
    EXPECT_GT(s().gFileNum, 0) << "the numbers are kept";
}

TEST_F(SerialLinkTest, ModemOkWithinFiveCyclesSucceeds)
{
    // A modem, not the device, echoes the command 3.5 s after it and answers "OK" 40 ms later.
    int step = 0;
    // onEvents runs while the link waits; step makes each delivery happen once, in order.
    env.clock().onEvents = [&] {
        if (step == 0 && env.clock().elapsedMs() >= 3500) {
            step = 1;
            env.device().deliver("AT\r");
        } else if (step == 1 && env.clock().elapsedMs() >= 3540) {
            step = 2;
            env.device().deliver("\r\nOK\r\n");
        }
    };
    // A bare AT waits in cycles of 1000 ms. The echo at 3.5 s lands in the fourth cycle, which is
    // waited out in full, so elapsed is the 4-character command's wire time plus 4000 ms.
    const qint64 elapsed = send(QStringLiteral("AT\r\n"), 2);
    EXPECT_EQ(s().iStatus, 0);
    // The echo alone already holds the two characters awaited; the whole cycle's pause lets
    // the answer after it in too.
    EXPECT_EQ(s().gReply, QStringLiteral("AT\r\r\nOK\r\n"));
    EXPECT_EQ(env.device().sends(), 1);
    EXPECT_EQ(elapsed, Kq7400Model::wireMs(4) + 4000);
}

TEST_F(SerialLinkTest, CompleteReplyEndsTheWaitAfterItsWireTime)
{
    s().gErrorText = QStringLiteral("Receive Timeout Error");
    const qint64 elapsed = send(QStringLiteral(">(08000 RX 64)\r\n"), 64);
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(s().gReply.size(), 64);
    // 16 characters out and 64 back at 9600 bit/s and a short quiet spell, not the 320 ms
    // pause.
    EXPECT_EQ(elapsed, Kq7400Model::wireMs(16 + 64) + 4);
    EXPECT_EQ(s().gErrorText, QStringLiteral("Receive Timeout Error")) << "not cleared by success";
}

TEST_F(SerialLinkTest, ReplyCompleteOnlyInTheSixthCycleIsATimeout)
{
    // 16.7 ms command + 500 ms late + 20.8 ms reply: complete at 538 ms, in cycle 6 of 100 ms.
    faults().lateMs = 500;
    send(kStatusRead, 20);
    // A reply finished in the sixth cycle counts as missing, so all four attempts are spent, yet
    // gReply keeps the bytes of the last attempt.
    EXPECT_EQ(s().iStatus, 4);
    EXPECT_EQ(env.device().sends(), 4);
    EXPECT_EQ(s().gReply, QStringLiteral("STATUS   MANUAL STOP")) << "what had arrived is kept";
}

TEST_F(SerialLinkTest, RetryDropsTheLateReplyOfTheFirstAttempt)
{
    // The first reply is still on its way when the first attempt gives up; the second
    // attempt must not see its tail.
    faults().lateMs = 580;
    // First attempt: 16.7 + 580 + 20.8 ms puts the reply past the end of its wait, so it times
    // out. From 600 ms on, the model answers at once, and the second attempt must receive exactly
    // 20 characters without the first reply's tail in front.
    env.clock().onEvents = [&] {
        if (env.clock().elapsedMs() >= 600)
            faults().lateMs = 0;
    };
    send(kStatusRead, 20);
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(env.device().sends(), 2);
    EXPECT_EQ(s().gReply, QStringLiteral("STATUS   MANUAL STOP"));
    // The failed first attempt set the timeout text, and the second attempt's success does not
    // clear it.
    EXPECT_EQ(s().gErrorText, QStringLiteral("Receive Timeout Error"));
}

// One reply-shape scenario. fault configures the model and pacing is passed to setPacing. reply is
// the exact bytes gReply must hold, compared through toBytes so that NUL and high bytes count.
struct ReplyCase
{
    const char* name;
    std::function<void(DeviceFaults&)> fault;
    bool pacing;
    const char* command;
    int expected;
    int status;
    int sends;
    QByteArray reply;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyShapeTest : public SerialLinkTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ReplyShapeTest, ReplyIsWhatArrived)
{
    const ReplyCase& c = GetParam();
    env.device().setPacing(c.pacing);
    c.fault(faults());
    send(QString::fromLatin1(c.command), c.expected);
    EXPECT_EQ(s().iStatus, c.status);
    EXPECT_EQ(env.device().sends(), c.sends);
    EXPECT_EQ(toBytes(s().gReply), c.reply);
}

// LongerReplyReturnedWhole awaits 8 characters but gets all 20 with status 0. NUL padding and
// garbage of the awaited length are accepted as they are. RefusedBlockCutShort gets 30 of 64
// characters, all NUL, and fails after four sends.
INSTANTIATE_TEST_SUITE_P(
    Transaction, ReplyShapeTest,
    ::testing::Values(ReplyCase{"PartialReplyKeptAfterFinalFailure",
                                [](DeviceFaults& f) { f.shortLength = 10; }, true,
                                ">(00000 RX 20)\r\n", 20, 4, 4, "STATUS   M"},
                      ReplyCase{"LongerReplyReturnedWhole", [](DeviceFaults&) {}, true,
                                ">(00000 RX 20)\r\n", 8, 0, 1, "STATUS   MANUAL STOP"},
                      ReplyCase{"NulPaddingKept", [](DeviceFaults& f) { f.nulPadding = 3; }, true,
                                ">(00F00 RX 08)\r\n", 8, 0, 1, QByteArray("07/23/01\0\0\0", 11)},
                      ReplyCase{"GarbageOfTheRightLength",
                                [](DeviceFaults& f) { f.garbage = true; }, true,
                                ">(00F00 RX 08)\r\n", 8, 0, 1, QByteArray("\xA5?#\x01~%\xFF@", 8)},
                      ReplyCase{"RefusedBlockCutShort",
                                [](DeviceFaults& f) {
                                    // The refused range starts at 0x8040, the same address the
                                    // command reads.
                                    f.refusedAddress = 0x8040;
                                    f.refusedLength = 30;
                                },
                                true, ">(08040 RX 64)\r\n", 64, 4, 4, QByteArray(30, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialLinkTest, DeviceThatDiesMidTransferStopsAnswering)
{
    // The model answers two commands and then goes silent, so the third block read fails with 4
    // and replyCount stays at 2.
    faults().silentAfter = 2;
    for (const char* block : {">(08000 RX 64)\r\n", ">(08040 RX 64)\r\n"}) {
        send(QString::fromLatin1(block), 64);
        EXPECT_EQ(s().iStatus, 0) << block;
    }
    send(QStringLiteral(">(08080 RX 64)\r\n"), 64);
    EXPECT_EQ(s().iStatus, 4);
    EXPECT_EQ(env.model().replyCount(), 2);
}

TEST_F(SerialLinkTest, FlakyByteMakesTwoReadingsDisagree)
{
    // Address 0x8045 is byte 5 of the block read from 0x8040, hence gReply.at(5). The flaky fault
    // makes the second reading differ from the first, while a value poked afterwards reads back
    // unchanged.
    env.model().poke(0x8045, 'x');
    faults().flakyAddress = 0x8045;
    send(QStringLiteral(">(08040 RX 64)\r\n"), 64);
    const QString first = s().gReply;
    send(QStringLiteral(">(08040 RX 64)\r\n"), 64);
    EXPECT_EQ(first.at(5), QLatin1Char('x'));
    EXPECT_EQ(s().gReply.at(5), QLatin1Char('y'));
    env.model().poke(0x8045, 'z');
    send(QStringLiteral(">(08040 RX 64)\r\n"), 64);
    EXPECT_EQ(s().gReply.at(5), QLatin1Char('z'));
}

TEST(SerialLinkPortTest, PortThatIsMissingOrBusyDoesNotOpen)
{
    DeviceEnv env;
    env.device().setPresentPorts({1, 2});
    env.device().setBusy(2, true);
    // Port 3 is not among the present ports, so the open fails and leaves an error string. Port 2
    // is present but busy, and its failed open leaves the control closed.
    EXPECT_FALSE(OpenPort(env.services(), 3));
    EXPECT_FALSE(env.services().Comm1().errorString().isEmpty());
    EXPECT_FALSE(OpenPort(env.services(), 2));
    EXPECT_FALSE(env.services().Comm1().portOpen());
    EXPECT_TRUE(OpenPort(env.services(), 1));
    // A successful open applies the line settings 9600,N,8,1.
    EXPECT_EQ(env.device().settings(), QStringLiteral("9600,N,8,1"));
}

TEST_F(SerialLinkTest, UnpluggedPortEndsTheTransactionWithStatus4)
{
    env.clock().onEvents = [&] {
        // Mid-reply: the command is on the wire after 17 ms, the reply takes 67 ms more.
        if (env.clock().elapsedMs() == 30)
            env.device().unplug();
    };
    send(QStringLiteral(">(08000 RX 64)\r\n"), 64);
    // Unplugging mid-reply ends the transaction with the retry error and leaves the port closed.
    // ClosePort on it still returns, and reopening fails.
    EXPECT_EQ(s().iStatus, 4);
    EXPECT_EQ(s().gErrorText, QStringLiteral("RS-232 Retry Error"));
    EXPECT_FALSE(env.services().Comm1().portOpen());
    ClosePort(env.services());
    EXPECT_FALSE(OpenPort(env.services(), 1)) << "the port is gone";
}

TEST_F(SerialLinkTest, ClosePortOnAClosedPortReturns)
{
    // ClosePort is called on a port SetUp opened and then again on the closed port; neither call
    // may fail or reopen it.
    ClosePort(env.services());
    EXPECT_FALSE(env.services().Comm1().portOpen());
    ClosePort(env.services());
    EXPECT_FALSE(env.services().Comm1().portOpen());
}

}  // namespace

TEST_F(SerialLinkTest, PortClosesOnlyOnceItsOutputIsOnTheWire)
{
    const QByteArray line(96, 'x');  // 100 ms at 9600 bit/s
    struct Case
    {
        const char* name;
        std::function<void(Services&)> close;
        bool openAfter;
    };
    // Each way of closing must first wait for the 96 queued characters to leave: ClosePort, a
    // second OpenPort on the already open port (which leaves it open), and ExitProgram.
    const Case cases[] = {
        {"ClosePort", [](Services& s) { ClosePort(s); }, false},
        {"OpenPort on an open port", [](Services& s) { OpenPort(s, 1); }, true},
        {"ExitProgram", [](Services& s) { ExitProgram(s); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenPort(env.services(), 1));
        SerialControl& comm = env.services().Comm1();
        comm.output(line);
        // output returns before the bytes are on the wire, so nearly all 96 are still queued.
        EXPECT_GT(comm.outBufferCount(), 90);
        const qint64 start = env.clock().elapsedMs();
        c.close(env.services());
        // 2 ms of slack below the 100 ms the line needs on the wire.
        EXPECT_GE(env.clock().elapsedMs() - start, Kq7400Model::wireMs(96) - 2);
        EXPECT_EQ(comm.portOpen(), c.openAfter);
    }
}

// A running request is ended from a window event within its current wait: no further send,
// status 4, and the end is told apart from a failure. The next request is a fresh one.
TEST_F(SerialLinkTest, EndTransactionStopsARunningRequestAtOnce)
{
    struct Case
    {
        const char* command;
        int expected;
        int sends;  // by 9 s: an attempt takes 15.4 s for a page, 6 s for a modem command
    };
    for (const Case& c : {Case{">(01 DL 000)\r\n", 512, 1}, Case{"ATS0?\r\n", 2, 2}}) {
        SCOPED_TRACE(c.command);
        EndTransaction(env.services());  // none runs: nothing to end
        faults().silent = true;
        const auto sentBefore = env.device().sends();
        qint64 endedAt = -1;
        const qint64 start = env.clock().elapsedMs();
        env.clock().onEvents = [&] {
            if (endedAt < 0 && env.clock().elapsedMs() - start >= 9000) {
                endedAt = env.clock().elapsedMs();
                EndTransaction(env.services());
            }
        };
        send(QString::fromLatin1(c.command), c.expected);
        env.clock().onEvents = nullptr;
        ASSERT_GE(endedAt, 0);
        // The end must take effect within the wait that is running, at most 5 ms after the event
        // that asked for it.
        EXPECT_LE(env.clock().elapsedMs() - endedAt, 5);
        EXPECT_EQ(env.device().sends() - sentBefore, c.sends);
        EXPECT_EQ(s().iStatus, 4);
        // Status 4 alone cannot tell an ended request from a retry failure; kTransactionEndedError
        // and TransactionEnded do.
        EXPECT_EQ(s().gErrorText, kTransactionEndedError);
        EXPECT_TRUE(TransactionEnded(env.services()));
        EXPECT_FALSE(s().gTransactionRunning);

        // The next request starts fresh: it succeeds and TransactionEnded reads false again.
        faults().silent = false;
        send(kStatusRead, 20);
        EXPECT_EQ(s().iStatus, 0);
        EXPECT_FALSE(TransactionEnded(env.services()));
    }
}
