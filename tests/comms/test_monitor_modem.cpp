// The monitor's modem calls against the simulated modem, with a panel at the far end.

#include "MonitorTestSupport.h"

#include <ModemEnv.h>
#include <SerialLink.h>
#include <Telephony.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QPushButton>
#include <QToolBar>

using namespace kq;
using namespace kq::test;

namespace {

const QString kConnected = QStringLiteral("Call has established a connection!");

class MonitorModemTest : public ::testing::Test
{
protected:
    MonitorModemTest()
    {
        env.state().iComPort = 1;
        env.device()->setPacing(false);
        EXPECT_TRUE(OpenPort(env.services(), 1));
        env.device()->model().setStatusText("STATUS   RUNNING");
        env.remotePanel().setStatusText("STATUS   MANUAL STOP");
    }

    // Connect, answering the dialog with Dial to number.
    void dial(WatchedMonitor& m, const QString& number = QStringLiteral("555-1234"))
    {
        whenPropertiesShown([number](frmProperties& d) {
            d.txtNumber->setText(number);
            d.cmdDial->click();
        });
        m.mnuConnect_Click();
    }
    int pauses(int ms)
    {
        const auto& p = env.clock().pauses();
        return static_cast<int>(std::count(p.begin(), p.end(), ms));
    }
    bool sentHangUp() { return env.modem().sent().contains("ATH0"); }

    ModemEnv env;
};

}  // namespace

TEST_F(MonitorModemTest, DialsReadsTheSnapshotThroughTheCallAndHangsUp)
{
    WatchedMonitor m(env.services());
    dial(m);

    const AppState& s = env.state();
    EXPECT_EQ(s.gConnectType, QStringLiteral("M"));
    EXPECT_TRUE(s.gbCallConnected);
    EXPECT_EQ(s.gPlacingCall, 0);
    EXPECT_EQ(s.gTapiResult, 0L);
    ASSERT_EQ(m.iHangUp(), 0);
    EXPECT_EQ(m.statuses.first(), QStringLiteral("Dialing 555-1234"));
    EXPECT_TRUE(m.statuses.contains(kConnected));
    EXPECT_EQ(m.statuses.mid(m.statuses.size() - 2), (QStringList{kGetting, kSelectOption}));
    EXPECT_EQ(env.modem().modem().dialled(), QList<QByteArray>{"T5551234"});

    // The snapshot came from the panel at the far end, not the one on the cable.
    EXPECT_TRUE(env.device()->model().commands().isEmpty());
    EXPECT_EQ(env.remotePanel().commands().back(), QByteArray(">(01 DL 000)\r\n"));
    EXPECT_EQ(m.txtVLabel[4]->text(), QStringLiteral("STATUS   MANUAL STOP"));
    EXPECT_EQ(m.statusLamp(), m.imgWarning);
    EXPECT_EQ(m.connectionLamp(), m.imgConnected);
    EXPECT_TRUE(m.cmdGetSnapShot->isEnabled());

    m.statuses.clear();
    m.mnuHangup_Click();
    EXPECT_TRUE(sentHangUp());
    EXPECT_FALSE(m.Tapi1->CallConnected());
    EXPECT_EQ(m.statuses, (QStringList{kDisconnecting, kSelectOption}));
    EXPECT_EQ(m.iHangUp(), 1);
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
}

TEST_F(MonitorModemTest, AFailedCallShowsWhyAndEndsNotConnectedAfterTheWholeWait)
{
    struct Case
    {
        QByteArray number;
        QString shown;
    };
    const Case cases[] = {
        {SimulatedModem::kBusyNumber, QStringLiteral("Line is busy")},
        {SimulatedModem::kNoDialToneNumber, QStringLiteral("NO DIALTONE")},
        {SimulatedModem::kNoAnswerNumber, QStringLiteral("NO ANSWER")},
    };
    for (const Case& c : cases) {
        WatchedMonitor m(env.services());
        const int before = pauses(500);
        dial(m, QString::fromLatin1(c.number));
        EXPECT_TRUE(m.statuses.contains(c.shown)) << c.number.data();
        EXPECT_FALSE(m.statuses.contains(kConnected)) << c.number.data();
        // The wait's 199 passes, then one hang-up from the IDLE event and one after the wait.
        EXPECT_EQ(pauses(500) - before, 199 + 2) << c.number.data();
        EXPECT_EQ(m.statuses.mid(m.statuses.size() - 2),
                  (QStringList{kDisconnecting, kSelectOption}));
        EXPECT_EQ(m.iHangUp(), 1);
        EXPECT_FALSE(env.state().gbCallConnected);
        EXPECT_EQ(env.state().gCallEnded, 1);
        m.mnuExit_Click();
    }
}

TEST_F(MonitorModemTest, TheFarEndHangingUpReturnsTheWindowToNotConnected)
{
    WatchedMonitor m(env.services());
    dial(m);
    ASSERT_EQ(m.iHangUp(), 0);
    m.statuses.clear();

    env.modem().remoteHangUp();
    EXPECT_TRUE(env.clock().waitUntil(10000, [&] { return m.iHangUp() == 1; }));

    EXPECT_EQ(m.statuses,
              (QStringList{"LINE DISCONNECT  NORMAL", "Remote location disconnected the call.",
                           "No call exists.", kDisconnecting, kSelectOption}));
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);
    EXPECT_FALSE(m.cmdGetSnapShot->isEnabled());
}

TEST_F(MonitorModemTest, ExitAndTheCloseBoxHangUpBeforeGivingThePortBack)
{
    for (bool closeBox : {false, true}) {
        env.state().iComPort = 1;
        WatchedMonitor m(env.services());
        m.show();
        dial(m);
        ASSERT_TRUE(m.Tapi1->CallConnected()) << closeBox;
        const qsizetype sentBefore = env.modem().sent().size();
        m.statuses.clear();
        if (closeBox)
            m.close();
        else
            m.mnuExit_Click();
        EXPECT_EQ(m.statuses, QStringList{kDisconnecting}) << closeBox;
        EXPECT_FALSE(m.isVisible()) << closeBox;
        EXPECT_FALSE(m.Tapi1->CallConnected()) << closeBox;
        EXPECT_TRUE(env.modem().sent().mid(sentBefore).contains("ATH0")) << closeBox;
        EXPECT_FALSE(env.modem().carrier()) << closeBox;
        EXPECT_TRUE(env.services().port().portOpen()) << closeBox;
        EXPECT_EQ(env.state().iComPort, 1) << closeBox;
    }
}

TEST_F(MonitorModemTest, DuringTheDialWaitConnectIsOffAndHangupOrTheCloseBoxEndTheWait)
{
    for (bool closeBox : {false, true}) {
        WatchedMonitor m(env.services());
        m.show();
        bool connectOff = false;
        bool acted = false;
        env.clock().onEvents = [&] {
            if (!env.state().gPlacingCall || acted)
                return;
            acted = true;
            connectOff = !m.mnuConnect->isEnabled() && !m.mnuEditConfig->isEnabled();
            // Connect cannot start a second call meanwhile.
            m.mnuConnect_Click();
            if (closeBox)
                m.close();
            else
                m.mnuHangup->trigger();
        };
        const int before = pauses(500);
        const qsizetype sentBefore = env.modem().sent().size();
        dial(m, QString::fromLatin1(SimulatedModem::kNoAnswerNumber));
        env.clock().onEvents = nullptr;

        EXPECT_TRUE(connectOff) << closeBox;
        EXPECT_LT(pauses(500) - before, 10) << closeBox;
        EXPECT_EQ(m.isVisible(), !closeBox);
        EXPECT_EQ(m.iHangUp(), 1) << closeBox;
        EXPECT_TRUE(env.modem().sent().mid(sentBefore).contains("ATH0")) << closeBox;
        EXPECT_TRUE(m.mnuConnect->isEnabled()) << closeBox;
        EXPECT_EQ(env.services().port().portOpen(), closeBox);
    }
    EXPECT_EQ(env.modem().modem().dialled().size(), 2);
}

TEST_F(MonitorModemTest, ANumberThatCannotBeDialledIsNotDialled)
{
    for (const char* number : {"555;1234", "none", ""}) {
        WatchedMonitor m(env.services());
        dial(m, QLatin1String(number));
        EXPECT_EQ(m.statuses.last(), QStringLiteral("Place Call Failed.")) << number;
        EXPECT_EQ(m.iHangUp(), 1) << number;
        EXPECT_EQ(env.state().gPlacingCall, 0) << number;
        m.mnuExit_Click();
    }
    EXPECT_TRUE(env.modem().modem().dialled().isEmpty());
}

TEST_F(MonitorModemTest, ACallDroppedDuringTheSnapshotLeavesTheWindowNotConnected)
{
    // The far panel is slow to answer and the line drops before it does.
    env.remotePanel().faults().lateMs = 3000;
    env.prompts().expectMsgBox(QStringLiteral("ERROR Occurred. iStatus =  4, RS-232 Retry Error"));
    WatchedMonitor m(env.services());
    bool dropped = false;
    env.clock().onEvents = [&] {
        if (!dropped && !env.remotePanel().commands().isEmpty()) {
            dropped = true;
            env.modem().remoteHangUp();
        }
    };
    dial(m);
    EXPECT_TRUE(env.clock().waitUntil(10000, [&] { return m.iHangUp() == 1; }));
    env.clock().onEvents = nullptr;

    EXPECT_TRUE(dropped);
    EXPECT_EQ(m.beeps, 0);
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
    EXPECT_FALSE(m.cmdGetSnapShot->isEnabled());
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);
    EXPECT_EQ(m.statuses.last(), kSelectOption);
    EXPECT_TRUE(m.mnuConnect->isEnabled());
}
