/*
 * Drives the simulated modem on Comm1 two ways: by AT command lines, and by raw bytes against a
 * test clock. It checks echo, result codes, stored numbers, dial outcomes, the escape to command
 * mode, answering and injected faults. The fixture opens port 1 before each test. at() sends one
 * line through the device transaction and returns only its reply. exchange() writes bytes, moves
 * the clock and returns what has arrived. Modem settings carry over between the commands of one
 * test, so each list of cases is read in order.
 */
#include <ModemEnv.h>
#include <SerialLink.h>

#include <gtest/gtest.h>

using namespace kq;
using namespace kq::test;

namespace {

// The modem on Comm1, driven the way the modem set-up and host mode drive it: AT commands
// through the device transaction.
class SimModemTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(OpenPort(env.services(), 1)); }

    // The reply to one command line; status 2 awaits "OK"-sized replies as the windows do.
    QString at(const QString& command, int expected = 2)
    {
        QString reply;
        // The status goes in as the reply the transaction waits for; the tests pass 0 for the
        // longer ATI and AT&V reports. The status and error that come back by reference are
        // dropped.
        int status = expected;
        QString error;
        SendDeviceCommand(env.services(), command + QStringLiteral("\r\n"), reply, status, error);
        return reply;
    }
    // Raw bytes, then whatever has arrived after ms of the clock.
    QByteArray exchange(const QByteArray& bytes, int ms)
    {
        SerialControl& comm = env.services().Comm1();
        comm.output(bytes);
        // Only this test clock moves time, so what has arrived after the advance depends on ms
        // alone.
        env.clock().advance(ms);
        return comm.input();
    }

    ModemEnv env{ModemEnv::Comm1Port::Modem};
};

}  // namespace

TEST_F(SimModemTest, CommandsAndReplies)
{
    // The cases share one modem and run in order. The init string's E0 and S0=1 shape the replies
    // after it, ATV0 gives the digit form, ATQ1 silences results, and ATZ restores the profile &W0
    // stored, with Q0 and V1, so OK returns.
    const std::pair<const char*, const char*> cases[] = {
        {"AT", "AT\r\r\nOK\r\n\n"},  // echo on after power-up, the LF echoed last
        {"AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0",
         "AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0\r\r\nOK\r\n"},  // E0: no LF echo
        {"ATS0?", "\r\n001\r\n\r\nOK\r\n"},  // echo now off, S0 as the init string set it
        {"ATS0=0", "\r\nOK\r\n"},
        {"ATS0?", "\r\n000\r\n\r\nOK\r\n"},
        {"at s7 = 30", "\r\nOK\r\n"},  // blanks ignored, lower case taken
        {"ATS7?", "\r\n030\r\n\r\nOK\r\n"},
        {"ATI3", "\r\nSIMULATED MODEM V1.00\r\n\r\nOK\r\n"},
        {"ATI8", "\r\nERROR\r\n"},
        {"ATX5", "\r\nERROR\r\n"},
        {"ATS99=1", "\r\nERROR\r\n"},
        {"AT&Z1=9,5551234", "\r\nOK\r\n"},
        {"ATV0", "0\r"},
        {"ATQ1", ""},
        {"ATZ", "\r\nOK\r\n"},  // back to the stored profile: verbose, echo off
        {"hello", ""},          // not a command: no answer
    };
    for (const auto& [command, reply] : cases)
        EXPECT_EQ(at(QLatin1String(command)), QLatin1String(reply)) << command;
    EXPECT_EQ(env.modem().modem().storedNumber(1), QByteArray("9,5551234"));
}

TEST_F(SimModemTest, SettingsReportsHoldProfileRegistersAndNumbers)
{
    at(QStringLiteral("ATE0"));
    // An empty stored number still lists in AT&V, as "0=" with nothing after it.
    at(QStringLiteral("AT&Z0="));
    at(QStringLiteral("AT&Z2=18005550199"));
    for (int n = 0; n <= 7; ++n)
        EXPECT_TRUE(at(QStringLiteral("ATI%1").arg(n), 0).endsWith(QStringLiteral("\r\nOK\r\n")))
            << n;
    const QString view = at(QStringLiteral("AT&V"), 0);
    EXPECT_TRUE(view.contains(QStringLiteral("ACTIVE PROFILE:"))) << view.toStdString();
    EXPECT_TRUE(view.contains(QStringLiteral(" E0 "))) << view.toStdString();
    EXPECT_TRUE(view.contains(QStringLiteral("S12:050"))) << view.toStdString();
    EXPECT_TRUE(view.contains(QStringLiteral("0=\r\n"))) << view.toStdString();
    EXPECT_TRUE(view.contains(QStringLiteral("2=18005550199"))) << view.toStdString();
    EXPECT_TRUE(view.endsWith(QStringLiteral("\r\nOK\r\n")));
}

TEST_F(SimModemTest, DialOutcomesFollowTheNumberTableAndResultLevel)
{
    struct Case
    {
        const char* setup;
        QByteArray number;
        const char* result;
    };
    const Case cases[] = {
        {"ATE0X4", SimulatedModem::kBusyNumber, "\r\nBUSY\r\n"},
        {"ATE0X4", SimulatedModem::kNoDialToneNumber, "\r\nNO DIALTONE\r\n"},
        {"ATE0X4", SimulatedModem::kNoAnswerNumber, "\r\nNO ANSWER\r\n"},
        {"ATE0X4", "5559999", "\r\nNO CARRIER\r\n"},  // nobody's modem answers
        {"ATE0X0", SimulatedModem::kBusyNumber, "\r\nNO CARRIER\r\n"},
        {"ATE0X3", SimulatedModem::kNoDialToneNumber, "\r\nNO CARRIER\r\n"},
        {"ATE0X4", SimulatedModem::kPanelNumber, "\r\nCONNECT 9600\r\n"},
    };
    // Echo goes off once; each case then hangs up first, so every dial starts from command mode.
    exchange("ATE0\r", 100);
    for (const Case& c : cases) {
        exchange("ATH0\r", 100);
        EXPECT_EQ(exchange(QByteArray(c.setup) + "\r", 100), QByteArray("\r\nOK\r\n"));
        // Nothing arrives within 100 ms while the dial is in progress; the outcome comes within
        // the next 60000 ms.
        EXPECT_EQ(exchange("ATDT" + c.number + "\r", 100), QByteArray()) << c.number.data();
        EXPECT_EQ(exchange({}, 60000), QByteArray(c.result)) << c.setup << " " << c.number.data();
    }
}

TEST_F(SimModemTest, ConnectedCallReachesThePanelUntilEscapedAndHungUp)
{
    env.remotePanel().setFirmwareDate("11/02/03");
    exchange("ATE0DT555-1234\r", 100);
    EXPECT_EQ(exchange({}, 10000), QByteArray("\r\nCONNECT 9600\r\n"));
    EXPECT_TRUE(env.modem().carrier());
    // Data goes through to the panel; "AT" is data now.
    EXPECT_EQ(exchange(">(00F00 RX 08)\r\n", 1000), QByteArray("11/02/03"));
    EXPECT_EQ(exchange("ATH0\r", 100), QByteArray());
    // "+++" within a guard time of other data is data too.
    EXPECT_EQ(exchange("+++", 2000), QByteArray());
    EXPECT_FALSE(exchange("x", 1100).contains("OK"));
    // After 1100 ms of silence this escape still needs quiet after it: nothing at 500 ms, OK once
    // 1100 ms have passed.
    EXPECT_EQ(exchange("+++", 500), QByteArray());
    EXPECT_EQ(exchange({}, 600), QByteArray("\r\nOK\r\n"));
    EXPECT_EQ(exchange("ATO\r", 100), QByteArray("\r\nCONNECT 9600\r\n"));
    // Quiet on both sides of this "+++" escapes again, so the ATH0 that follows is a command and
    // hangs up.
    env.clock().advance(1100);
    exchange("+++", 1100);
    EXPECT_EQ(exchange("ATH0\r", 100), QByteArray("\r\nOK\r\n"));
    EXPECT_FALSE(env.modem().carrier());
}

TEST_F(SimModemTest, DialAbortedByAKeyAndDroppedByTheFarEnd)
{
    exchange("ATE0DT5551234\r", 100);
    EXPECT_EQ(exchange("\r", 100), QByteArray("\r\nNO CARRIER\r\n"));
    exchange("ATDT5551234\r", 10000);
    EXPECT_TRUE(env.modem().carrier());
    env.modem().remoteHangUp();
    EXPECT_EQ(exchange({}, 10), QByteArray("\r\nNO CARRIER\r\n"));
    EXPECT_FALSE(env.modem().carrier());
}

TEST_F(SimModemTest, IncomingCallIsAnsweredAfterS0RingsAndBringsTheReportPage)
{
    env.remotePanel().setStatusText(Kq7400Model::kRunning);
    // With S0=2 the answer comes on the second ring: RING at once, again 6000 ms later, CONNECT
    // 3000 ms after that.
    exchange("ATE0S0=2\r", 100);
    env.modem().incomingCall();
    EXPECT_EQ(exchange({}, 10), QByteArray("\r\nRING\r\n"));
    EXPECT_EQ(exchange({}, 6000), QByteArray("\r\nRING\r\n"));
    EXPECT_EQ(exchange({}, 3000), QByteArray("\r\nCONNECT 9600\r\n"));
    const QByteArray page = exchange({}, 600);
    EXPECT_EQ(page, env.remotePanel().datalogPage("000"));
    EXPECT_TRUE(page.contains(Kq7400Model::kRunning));
    EXPECT_EQ(exchange({}, 2000), QByteArray("\r\nNO CARRIER\r\n"));
    EXPECT_FALSE(env.modem().carrier());
}

TEST_F(SimModemTest, IncomingCallWithoutAutoAnswerRingsUntilATA)
{
    exchange("ATE0S0=0\r", 100);
    env.modem().incomingCall();
    // Rings 6000 ms apart from the start fit four into 20000 ms: at 0, 6000, 12000 and 18000.
    EXPECT_EQ(exchange({}, 20000), QByteArray("\r\nRING\r\n\r\nRING\r\n\r\nRING\r\n\r\nRING\r\n"));
    // Only the 16 bytes of "\r\nCONNECT 9600\r\n" are checked; the panel's page may follow within
    // the 3100 ms.
    EXPECT_EQ(exchange("ATA\r", 3100).left(16), QByteArray("\r\nCONNECT 9600\r\n"));
}

TEST_F(SimModemTest, Faults)
{
    env.modem().faults().errorOn = "&Z";
    // The modem is still at power-up with echo on, so the ERROR is wrapped in the echo and the
    // trailing LF echo.
    EXPECT_EQ(at(QStringLiteral("AT&Z0=5551234")),
              QStringLiteral("AT&Z0=5551234\r\r\nERROR\r\n\n"));
    EXPECT_EQ(at(QStringLiteral("ATE0")), QStringLiteral("ATE0\r\r\nOK\r\n"));
    env.modem().faults().silent = true;
    EXPECT_EQ(at(QStringLiteral("AT")), QString());
    EXPECT_EQ(exchange("ATDT5551234\r", 20000), QByteArray());
}
