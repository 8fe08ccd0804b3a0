// The device link through the real serial control, over a pseudo-terminal, against the
// simulated device program, in real time.

#include <DeviceCommands.h>
#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>

#include <gtest/gtest.h>
#include <QProcess>

using namespace kq;
using namespace kq::test;

namespace {

// Fixture that starts the simulated device program on a pseudo-terminal (the SimProcess member,
// built before SetUp) and gives each test a RealSerialEnv whose services and state it drives.
class LinkEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a /dev/ path there is nothing for the serial control to open; the failure
        // message prints what was returned instead.
        ASSERT_TRUE(m_sim.terminal().startsWith("/dev/")) << m_sim.terminal().toStdString();
        m_env = std::make_unique<RealSerialEnv>();
    }

    void TearDown() override
    {
        // The environment goes first, then the program if it is still running. The killed-program
        // test leaves the program already stopped, so the exit checks are skipped for it.
        m_env.reset();
        if (m_sim.process().state() != QProcess::NotRunning) {
            m_sim.stop();
            EXPECT_EQ(m_sim.process().exitStatus(), QProcess::NormalExit)
                << "SIGTERM ends it cleanly";
            EXPECT_EQ(m_sim.process().exitCode(), 0);
        }
    }

    Services& services() { return m_env->services(); }
    AppState& s() { return m_env->state(); }

    // The program path comes from the KQ_SIM_PATH macro, and "--pace" is passed to the program.
    SimProcess m_sim{QStringLiteral(KQ_SIM_PATH), {QStringLiteral("--pace")}};
    std::unique_ptr<RealSerialEnv> m_env;
};

TEST_F(LinkEndToEndTest, TalksToTheDeviceProgram)
{
    ASSERT_TRUE(OpenPort(services(), 1)) << services().Comm1().errorString().toStdString();

    ReadFirmwareDate(services(), s().gFirmwareDate);
    EXPECT_EQ(s().gFirmwareDate, QStringLiteral("07/23/01"));
    EXPECT_EQ(s().gChannelLimit, 85);

    CheckDeviceStopped(services(), s().gDeviceStopped);
    EXPECT_EQ(s().gDeviceStopped, 1);

    // A 64-byte read: iStatus starts at the expected length and must be 0 afterwards, with gReply
    // holding 64 characters.
    s().gCommand = QStringLiteral(">(08000 RX 64)\r\n");
    s().iStatus = 64;
    SendDeviceCommand(services());
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(s().gReply.size(), 64);

    int noData = -1;
    // For record "000", noData 0 means data came back: a 512-character reply whose parse reports a
    // manual stop.
    RequestDatalogRecord(services(), QStringLiteral("000"), noData);
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(noData, 0);
    EXPECT_EQ(s().gReply.size(), 512);
    EXPECT_TRUE(DatalogReply::parse(s().gReply).manualStop());

    // The port can be given up and taken again, as the monitor and host mode do.
    ClosePort(services());
    EXPECT_FALSE(services().Comm1().portOpen());
    ASSERT_TRUE(OpenPort(services(), 1)) << services().Comm1().errorString().toStdString();
    ReadFirmwareDate(services(), s().gFirmwareDate);
    EXPECT_EQ(s().gFirmwareDate, QStringLiteral("07/23/01"));
}

TEST_F(LinkEndToEndTest, DeviceProgramKilledWhilePortIsOpen)
{
    ASSERT_TRUE(OpenPort(services(), 1));
    ReadFirmwareDate(services(), s().gFirmwareDate);
    ASSERT_EQ(s().gChannelLimit, 85);

    // Killing the program while the port is open leaves the next transaction unanswered. The retry
    // error box is expected, iStatus ends at 4, and gFirmwareDate is set to a fixed value.
    m_sim.process().kill();
    ASSERT_TRUE(m_sim.process().waitForFinished(3000));

    m_env->prompts().expectMsgBox(QStringLiteral("RS-232 Retry Error"));
    ReadFirmwareDate(services(), s().gFirmwareDate);
    EXPECT_EQ(s().iStatus, 4);
    EXPECT_EQ(s().gFirmwareDate, QStringLiteral("05/18/2000"));
    ClosePort(services());
}

}  // namespace
