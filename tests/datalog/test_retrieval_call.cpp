#include "../comms/MonitorTestSupport.h"
#include "DatalogTestSupport.h"

#include <ModemEnv.h>
#include <SerialLink.h>
#include <frmGetDatalogRecord.h>
#include <frmtblDatalogs.h>

#include <gtest/gtest.h>
#include <QPushButton>

using namespace kq;
using namespace kq::test;

// A monitor with a modem call to the far panel, and the datalog viewer open over it.
class OverACall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.state().iComPort = 1;
        env.device()->setPacing(false);
        ASSERT_TRUE(OpenPort(env.services(), 1));
        env.services().windows.frmtblDatalogs = openDatalogRecordForm;
        monitor.show();
        whenPropertiesShown([](frmProperties& d) {
            d.txtNumber->setText(QStringLiteral("5551234"));
            d.cmdDial->click();
        });
        monitor.mnuConnect_Click();
        ASSERT_EQ(monitor.iHangUp(), 0);
        viewer.show();
    }

    ModemEnv env;
    WatchedMonitor monitor{env.services()};
    frmGetDatalogRecord viewer{env.services(), &monitor};
};

// The far panel hangs up in the middle of Log 100: the monitor reports the call gone and the
// run stops there, without waiting out the link's retries on the dead line and without a
// communication error box for a call already reported gone.
TEST_F(OverACall, TheFarEndHangingUpDuringLog100EndsTheRunAtOnce)
{
    qint64 droppedAt = -1;
    env.clock().onEvents = [&] {
        const auto& sent = env.remotePanel().commands();
        if (droppedAt < 0 && !sent.isEmpty() && sent.back().contains(" DL 005")) {
            droppedAt = env.clock().elapsedMs();
            env.modem().remoteHangUp();
        }
    };
    viewer.cmsGet100DL->click();
    env.clock().onEvents = nullptr;

    ASSERT_GE(droppedAt, 0);
    EXPECT_EQ(monitor.iHangUp(), 1);
    // The hang-up's own guard times, and no retries after it.
    EXPECT_LT(env.clock().elapsedMs() - droppedAt, 10000);
    EXPECT_FALSE(env.remotePanel().commands().back().contains(" DL 006"));
    EXPECT_TRUE(env.prompts().allAnswered());
}
