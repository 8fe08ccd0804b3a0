// The device link through the real serial control, over a pseudo-terminal, against the
// simulated device program, in real time.

#include <DeviceCommands.h>
#include <QtSerialControl.h>
#include <ScriptedPrompts.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>

#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>

using namespace kq;
using namespace kq::test;

namespace {

class LinkEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.terminal().startsWith("/dev/")) << m_sim.terminal().toStdString();

        auto prompts = std::make_unique<ScriptedPrompts>();
        m_prompts = prompts.get();
        m_services = std::make_unique<Services>(
            std::make_unique<QtSerialControl>(), std::move(prompts),
            std::make_unique<SystemClock>(),
            std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini"))),
            ProgramFolder(m_dir.path()));
    }

    void TearDown() override
    {
        m_services.reset();
        if (m_sim.process().state() != QProcess::NotRunning) {
            m_sim.stop();
            EXPECT_EQ(m_sim.process().exitStatus(), QProcess::NormalExit)
                << "SIGTERM ends it cleanly";
            EXPECT_EQ(m_sim.process().exitCode(), 0);
        }
    }

    Services& services() { return *m_services; }
    AppState& s() { return m_services->state; }

    SimProcess m_sim{QStringLiteral(KQ_SIM_PATH), {QStringLiteral("--pace")}};
    QTemporaryDir m_dir;
    ScriptedPrompts* m_prompts = nullptr;
    std::unique_ptr<Services> m_services;
};

TEST_F(LinkEndToEndTest, TalksToTheDeviceProgram)
{
    ASSERT_TRUE(OpenPort(services(), 1)) << services().Comm1().errorString().toStdString();

    ReadFirmwareDate(services(), s().gFirmwareDate);
    EXPECT_EQ(s().gFirmwareDate, QStringLiteral("07/23/01"));
    EXPECT_EQ(s().gChannelLimit, 85);

    CheckDeviceStopped(services(), s().gDeviceStopped);
    EXPECT_EQ(s().gDeviceStopped, 1);

    s().gCommand = QStringLiteral(">(08000 RX 64)\r\n");
    s().iStatus = 64;
    SendDeviceCommand(services());
    EXPECT_EQ(s().iStatus, 0);
    EXPECT_EQ(s().gReply.size(), 64);

    int noData = -1;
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

    m_sim.process().kill();
    ASSERT_TRUE(m_sim.process().waitForFinished(3000));

    m_prompts->expectMsgBox(QStringLiteral("RS-232 Retry Error"));
    ReadFirmwareDate(services(), s().gFirmwareDate);
    EXPECT_EQ(s().iStatus, 4);
    EXPECT_EQ(s().gFirmwareDate, QStringLiteral("05/18/2000"));
    ClosePort(services());
}

}  // namespace
