// The monitor dialling through the real serial controls, over pseudo-terminals, to the
// simulated device program playing a modem with a panel behind it, in real time (the call
// events' one-second pauses make this take several seconds).

#include "MonitorTestSupport.h"

#include <DeviceCommands.h>
#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

using namespace kq;
using namespace kq::test;

TEST(MonitorEndToEnd, DialsThePanelBehindTheModemAndReadsItsSnapshot)
{
    // A panel in manual stop on the cable, one running at the far end of the telephone line.
    SimProcess cable(QStringLiteral(KQ_SIM_PATH),
                     {QStringLiteral("--status"), QStringLiteral("manual")});
    SimProcess modem = SimProcess::modem(QStringLiteral(KQ_SIM_PATH));
    ASSERT_TRUE(cable.terminal().startsWith("/dev/")) << cable.terminal().toStdString();
    ASSERT_TRUE(modem.terminal().startsWith("/dev/")) << modem.terminal().toStdString();

    RealSerialEnv env;
    Services& services = env.services();
    ScriptedPrompts& shown = env.prompts();
    services.state.iComPort = 1;
    ASSERT_TRUE(OpenPort(services, 1));

    {
        WatchedMonitor m(services);
        m.show();
        whenPropertiesShown([](frmProperties& d) {
            d.txtNumber->setText(QStringLiteral("555-1234"));
            d.cmdDial->click();
        });
        m.mnuConnect_Click();

        ASSERT_EQ(m.iHangUp(), 0) << m.statuses.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(m.statuses.contains(QStringLiteral("Call has established a connection!")));
        EXPECT_EQ(m.statuses.last(), kSelectOption);
        EXPECT_TRUE(m.txtVLabel[4]->text().contains(QLatin1String("RUNNING")));
        EXPECT_EQ(m.statusLamp(), m.imgRunning);
        EXPECT_FALSE(m.txtVLabel[5]->text().isEmpty());

        m.mnuExit_Click();
        EXPECT_FALSE(m.Tapi1->CallConnected());
        EXPECT_FALSE(services.Comm1().callAttached());
    }

    // The port given back is the cable's again.
    int stopped = 0;
    CheckDeviceStopped(services, stopped);
    EXPECT_EQ(services.state.iStatus, 0);
    EXPECT_EQ(stopped, 1);
    ClosePort(services);
    EXPECT_TRUE(shown.shown().empty());
}
