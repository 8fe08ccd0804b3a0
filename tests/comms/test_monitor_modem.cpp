// The monitor's modem calls against the simulated modem, with a panel at the far end.

#include "MonitorTestSupport.h"

#include <ModemEnv.h>
#include <SerialLink.h>
#include <Telephony.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using namespace kq;
using namespace kq::test;

namespace {

const QString kConnected = QStringLiteral("Call has established a connection!");

// Each test starts with port 1 open onto the simulated modem. The panel on the cable reads RUNNING
// and the one behind the modem MANUAL STOP, so a snapshot's status text tells which panel
// answered.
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
        // The number is copied into the callback, which runs when mnuConnect_Click shows the
        // connection dialog, so it has to be registered before that call.
        whenPropertiesShown([number](frmProperties& d) {
            d.txtNumber->setText(number);
            d.cmdDial->click();
        });
        m.mnuConnect_Click();
    }
    // Counts every pause of exactly ms milliseconds since the fixture began; tests compare counts
    // taken before and after, since pauses pile up across loop passes.
    int pauses(int ms)
    {
        const auto& p = env.clock().pauses();
        return static_cast<int>(std::count(p.begin(), p.end(), ms));
    }
    // Searches everything sent to the modem since the fixture began; tests that hang up more than
    // once slice from a saved size instead.
    bool sentHangUp() { return env.modem().sent().contains("ATH0"); }

    ModemEnv env;
};

}  // namespace

// A whole call: dial, connection flags, the snapshot read from the far panel, then Hangup.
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
    // The dash in 555-1234 is dropped and the dial command carries a T before the digits.
    EXPECT_EQ(env.modem().modem().dialled(), QList<QByteArray>{"T5551234"});

    // The snapshot came from the panel at the far end, not the one on the cable.
    EXPECT_TRUE(env.device()->model().commands().isEmpty());
    EXPECT_EQ(env.remotePanel().commands().back(), QByteArray(">(01 DL 000)\r\n"));
    EXPECT_EQ(m.txtVLabel[4]->text(), QStringLiteral("STATUS   MANUAL STOP"));
    // MANUAL STOP from the far panel gives the warning lamp even though the call itself is up.
    EXPECT_EQ(m.statusLamp(), m.imgWarning);
    EXPECT_EQ(m.connectionLamp(), m.imgConnected);
    EXPECT_TRUE(m.cmdGetSnapShot->isEnabled());

    // Cleared so the hang-up's own statuses are compared alone.
    m.statuses.clear();
    m.mnuHangup_Click();
    EXPECT_TRUE(sentHangUp());
    EXPECT_FALSE(m.Tapi1->CallConnected());
    EXPECT_EQ(m.statuses, (QStringList{kDisconnecting, kSelectOption}));
    EXPECT_EQ(m.iHangUp(), 1);
    // Hanging up clears all 25 snapshot boxes to NC.
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
}

// A panel named and labelled after the alarm it watches (a lost carrier channel): its pages
// are data, the call stays up for the next snapshot, and Hangup ends it at the modem.
TEST_F(MonitorModemTest, APanelLabelledNoCarrierStaysOnTheCall)
{
    // The far panel's pages carry the words NO CARRIER, padded to 11 and 31 characters for their
    // fields; as page data they must not be taken for the modem losing the line.
    const QByteArray words = "NO CARRIER";
    env.remotePanel().program(">(118P10" + words.leftJustified(11, ' ') +
                              "FxNOTUSED    FxNOTUSED    FxNOTUSED    )\r\n"
                              ">(122P" +
                              words.leftJustified(31, ' ') + "015)\r\n");
    WatchedMonitor m(env.services());
    dial(m);
    // Pass 1 checks the snapshot read by the dial, pass 2 one asked for with the button on the
    // same call.
    for (int snapshot = 1; snapshot <= 2; ++snapshot) {
        SCOPED_TRACE(snapshot);
        if (snapshot == 2)
            m.cmdGetSnapShot->click();
        ASSERT_EQ(m.iHangUp(), 0);
        EXPECT_TRUE(m.Tapi1->CallConnected());
        EXPECT_EQ(m.txtVLabel[1]->text(), QLatin1String(words));
        EXPECT_EQ(m.txtVLabel[8]->text().trimmed(), QLatin1String(words));
        EXPECT_FALSE(m.statuses.contains(QStringLiteral("Remote location disconnected the call.")));
    }
    // One data request per snapshot, both over the same call.
    EXPECT_EQ(env.remotePanel().commands().count(">(01 DL 000)\r\n"), 2);

    m.mnuHangup_Click();
    EXPECT_TRUE(sentHangUp());
    // Hangup drops the carrier at the modem, not just the window's state.
    EXPECT_FALSE(env.modem().carrier());
    EXPECT_EQ(m.iHangUp(), 1);
}

TEST_F(MonitorModemTest, AFailedCallShowsWhyAndEndsNotConnectedAfterTheWholeWait)
{
    struct Case
    {
        QByteArray number;
        QString shown;
    };
    // Each number makes the simulated modem fail the call a different way, and the text shown
    // comes from that failure.
    const Case cases[] = {
        {SimulatedModem::kBusyNumber, QStringLiteral("Line is busy")},
        {SimulatedModem::kNoDialToneNumber, QStringLiteral("NO DIALTONE")},
        {SimulatedModem::kNoAnswerNumber, QStringLiteral("NO ANSWER")},
    };
    for (const Case& c : cases) {
        WatchedMonitor m(env.services());
        // Taken per case, since pauses from earlier cases stay recorded.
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
        // Closes each case's window before the next one is built on the same environment.
        m.mnuExit_Click();
    }
}

TEST_F(MonitorModemTest, TheFarEndHangingUpReturnsTheWindowToNotConnected)
{
    WatchedMonitor m(env.services());
    dial(m);
    ASSERT_EQ(m.iHangUp(), 0);
    m.statuses.clear();

    // The far end drops the line while the window is idle; the events that follow arrive on their
    // own, so the test waits on the clock for up to 10000 ms.
    env.modem().remoteHangUp();
    EXPECT_TRUE(env.clock().waitUntil(10000, [&] { return m.iHangUp() == 1; }));

    // The disconnect event first reports its mode and cause, then the Idle event ends the call and
    // hangs up.
    EXPECT_EQ(m.statuses,
              (QStringList{"LINE DISCONNECT  NORMAL", "Remote location disconnected the call.",
                           "No call exists.", kDisconnecting, kSelectOption}));
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);
    EXPECT_FALSE(m.cmdGetSnapShot->isEnabled());
}

TEST_F(MonitorModemTest, ExitAndTheCloseBoxHangUpBeforeGivingThePortBack)
{
    // Pass false uses Exit and pass true the window's close box; both must send the hang-up and
    // give the port back open on port 1.
    for (bool closeBox : {false, true}) {
        env.state().iComPort = 1;
        WatchedMonitor m(env.services());
        m.show();
        dial(m);
        ASSERT_TRUE(m.Tapi1->CallConnected()) << closeBox;
        // Only bytes sent in this pass are searched, so an ATH0 from the earlier pass cannot
        // satisfy the check.
        const qsizetype sentBefore = env.modem().sent().size();
        m.statuses.clear();
        if (closeBox)
            m.close();
        else
            m.mnuExit_Click();
        // Disconnecting is the only status; unlike Hangup from the menu, no Select Option follows.
        EXPECT_EQ(m.statuses, QStringList{kDisconnecting}) << closeBox;
        EXPECT_FALSE(m.isVisible()) << closeBox;
        EXPECT_FALSE(m.Tapi1->CallConnected()) << closeBox;
        EXPECT_TRUE(env.modem().sent().mid(sentBefore).contains("ATH0")) << closeBox;
        EXPECT_FALSE(env.modem().carrier()) << closeBox;
        EXPECT_TRUE(env.services().port().portOpen()) << closeBox;
        EXPECT_EQ(env.state().iComPort, 1) << closeBox;
    }
}

// Hangup, the close box and Connect each end a running dial wait at once; a Connect then opens
// the connection dialog afresh, after the wait has hung up, never inside it. A Hangup after that
// Connect has the last word.
TEST_F(MonitorModemTest, HangupTheCloseBoxOrConnectEndTheDialWait)
{
    // Each way acts once, at the first clock event while a call to the no-answer number is being
    // placed, whose whole wait would take 199 half-second passes.
    enum class Way { Hangup, CloseBox, Connect, ConnectThenHangup };
    for (Way way : {Way::Hangup, Way::CloseBox, Way::Connect, Way::ConnectThenHangup}) {
        SCOPED_TRACE(static_cast<int>(way));
        env.state().iComPort = 1;
        ASSERT_TRUE(OpenPort(env.services(), 1));
        WatchedMonitor m(env.services());
        m.show();
        // usable records the menu state during the wait; acted keeps the hook to one action per
        // pass.
        bool usable = false;
        bool acted = false;
        bool dialogAfterTheWait = false;
        bool dialogShown = false;
        const qsizetype sentBefore = env.modem().sent().size();
        QTimer watchDialog;
        // Polled with a zero timeout from the event loop, this cancels the connection dialog once
        // it is modal and notes whether, by then, ATH0 had gone out this pass and placing was
        // over.
        QObject::connect(&watchDialog, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<frmProperties*>(QApplication::activeModalWidget())) {
                dialogShown = true;
                dialogAfterTheWait = env.modem().sent().mid(sentBefore).contains("ATH0") &&
                                     env.state().gPlacingCall == 0;
                d->cmdCancel->click();
            }
        });
        env.clock().onEvents = [&] {
            if (!env.state().gPlacingCall || acted)
                return;
            acted = true;
            watchDialog.start(0);
            // During the wait Connect, Hangup and Exit stay usable while Edit Config is greyed.
            usable = m.mnuConnect->isEnabled() && m.mnuHangup->isEnabled() &&
                     m.mnuExit->isEnabled() && !m.mnuEditConfig->isEnabled();
            if (way == Way::CloseBox) {
                m.close();
            } else if (way == Way::Hangup) {
                m.mnuHangup->trigger();
            } else {
                // In ConnectThenHangup the Hangup comes right after Connect, before the wait has
                // ended, and no dialog follows.
                m.mnuConnect->trigger();
                if (way == Way::ConnectThenHangup)
                    m.mnuHangup->trigger();
            }
        };
        const int before = pauses(500);
        dial(m, QString::fromLatin1(SimulatedModem::kNoAnswerNumber));
        // Cleared so the hook, which refers to this pass's locals, does not run after they are
        // gone.
        env.clock().onEvents = nullptr;

        EXPECT_TRUE(usable);
        // Fewer than 10 half-second pauses, against 201 for a whole wait, shows the wait ended
        // early.
        EXPECT_LT(pauses(500) - before, 10);
        EXPECT_EQ(m.isVisible(), way != Way::CloseBox);
        EXPECT_EQ(m.iHangUp(), 1);
        EXPECT_TRUE(env.modem().sent().mid(sentBefore).contains("ATH0"));
        EXPECT_TRUE(m.mnuConnect->isEnabled());
        // The port is left open only in the close-box way.
        EXPECT_EQ(env.services().port().portOpen(), way == Way::CloseBox);
        EXPECT_EQ(dialogShown, way == Way::Connect);
        if (way == Way::Connect) {
            EXPECT_TRUE(dialogAfterTheWait);
        }
    }
    // One dial per way: the dialog opened by Connect is cancelled, so it never dials.
    EXPECT_EQ(env.modem().modem().dialled().size(), 4);
}

// A busy line says so and the window reads "Select Option" while the wait runs on: Connect is
// usable then, ends that wait and dials again.
TEST_F(MonitorModemTest, AfterABusyLineConnectDialsAgainAtOnce)
{
    WatchedMonitor m(env.services());
    m.show();
    bool usable = false;
    bool acted = false;
    // Acts once, when the busy text is shown and the window already reads Select Option while the
    // wait still runs.
    env.clock().onEvents = [&] {
        if (acted || !m.statuses.contains(QStringLiteral("Line is busy")) ||
            m.statuses.last() != kSelectOption)
            return;
        acted = true;
        QAction* connect = nullptr;
        // The toolbar's Connect button is found by its action's data string.
        for (QAction* a : m.Toolbar1->actions()) {
            if (a->data().toString() == QLatin1String("Connect"))
                connect = a;
        }
        usable = m.mnuConnect->isEnabled() && connect && connect->isEnabled();
        // The second dial goes to the simulated panel number, so this call connects.
        whenPropertiesShown([](frmProperties& d) {
            d.txtNumber->setText(QString::fromLatin1(SimulatedModem::kPanelNumber));
            d.cmdDial->click();
        });
        connect->trigger();
    };
    const int before = pauses(500);
    dial(m, QString::fromLatin1(SimulatedModem::kBusyNumber));
    env.clock().onEvents = nullptr;

    EXPECT_TRUE(usable);
    EXPECT_EQ(
        env.modem().modem().dialled(),
        (QList<QByteArray>{"T" + SimulatedModem::kBusyNumber, "T" + SimulatedModem::kPanelNumber}));
    // Well short of the busy wait's 199 passes, since Connect ended it.
    EXPECT_LT(pauses(500) - before, 30);
    EXPECT_EQ(m.iHangUp(), 0);
    EXPECT_EQ(m.statuses.last(), kSelectOption);
    // The snapshot's data request reached the far panel over the second call.
    EXPECT_EQ(env.remotePanel().commands().back(), QByteArray(">(01 DL 000)\r\n"));
}

// Until the modem is back on hook nothing that uses the line starts, nor a database window that
// would hold the hang-up open; Exit pressed meanwhile
// closes the window once the hang-up is done.
TEST_F(MonitorModemTest, NothingUsesTheLineWhileAHangUpRuns)
{
    WatchedMonitor m(env.services());
    m.show();
    dial(m);
    ASSERT_EQ(m.iHangUp(), 0);
    // Number of requests the far panel had seen before the hang-up; none may be added while it
    // runs.
    const qsizetype asked = env.remotePanel().commands().size();
    bool lineFree = true;
    bool acted = false;
    bool dialogShown = false;
    QTimer watchDialog;
    QObject::connect(&watchDialog, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<frmProperties*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            d->cmdCancel->click();
        }
    });
    // Runs through the whole hang-up, so any connection dialog opened meanwhile is seen and
    // cancelled.
    watchDialog.start(0);
    env.clock().onEvents = [&] {
        // Acts once, at the first event while the status reads Disconnecting, that is while the
        // hang-up runs.
        if (acted || m.statuses.last() != kDisconnecting)
            return;
        acted = true;
        lineFree = !m.mnuConnect->isEnabled() && !m.cmdGetSnapShot->isEnabled() &&
                   !m.mnuGetDLRecords->isEnabled() && !m.mnuEditConfig->isEnabled() &&
                   !m.mnuHangup->isEnabled() && !m.mnuDLDBViewEdit->isEnabled() &&
                   !m.mnuChartDatalogs->isEnabled() && !m.mnuCompactDB->isEnabled();
        // Calling the handlers directly gets round the greyed actions, so these lines test the
        // handlers' own guards.
        m.mnuConnect_Click();
        m.cmdGetSnapShot_Click();
        m.mnuHangup_Click();
        m.mnuExit->trigger();
        // Exit pressed during the hang-up leaves the window open until the hang-up is done.
        EXPECT_TRUE(m.isVisible());
    };
    m.mnuHangup_Click();
    env.clock().onEvents = nullptr;

    EXPECT_TRUE(acted);
    EXPECT_TRUE(lineFree);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(env.remotePanel().commands().size(), asked);
    // Only one ATH0: the Hangup asked for during the hang-up sent nothing more.
    EXPECT_EQ(env.modem().sent().count("ATH0"), 1);
    EXPECT_FALSE(m.isVisible());
    EXPECT_TRUE(env.services().port().portOpen());
}

// A database window's modal loop would hold a dial or snapshot under way until it closed: while
// the monitor dials or reads, those commands are greyed and open nothing, and are usable again
// once it is free.
TEST_F(MonitorModemTest, DatabaseWindowsWaitWhileTheMonitorDialsOrReads)
{
    int opened = 0;
    // Each opener is replaced by a counter, so any window that would open shows up in opened.
    WindowOpeners& w = env.services().windows;
    w.frmChartDatalogs = [&](Services&, QWidget*) { ++opened; };
    w.frmCompactDB = [&](Services&, QWidget*) { ++opened; };
    w.frmtblDatalogs = [&](Services&, QWidget*, bool) { ++opened; };

    WatchedMonitor m(env.services());
    m.show();
    const QList<QAction*> commands{m.mnuDLDBViewEdit, m.mnuChartDatalogs, m.mnuCompactDB,
                                   toolbarButton(m, "ViewDatabase"),
                                   toolbarButton(m, "ChartDataBase")};
    bool greyedDialling = false;
    bool greyedReading = false;
    // Runs on every clock event while a call is placed or a snapshot read; each time it triggers
    // every command and calls each handler, and none may open a window.
    env.clock().onEvents = [&] {
        const bool dialling = env.state().gPlacingCall == 1;
        const bool reading = !m.statuses.isEmpty() && m.statuses.last() == kGetting;
        if (!dialling && !reading)
            return;
        bool greyed = true;
        for (QAction* a : commands) {
            greyed = greyed && !a->isEnabled();
            a->trigger();
        }
        m.mnuDLDBViewEdit_Click();
        m.mnuChartDatalogs_Click();
        m.mnuCompactDB_Click();
        (dialling ? greyedDialling : greyedReading) = greyed;
    };
    dial(m);
    env.clock().onEvents = nullptr;

    ASSERT_EQ(m.iHangUp(), 0);
    EXPECT_TRUE(greyedDialling);
    EXPECT_TRUE(greyedReading);
    EXPECT_EQ(opened, 0);
    for (QAction* a : commands) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    // Once the monitor is free, the five commands open one window each.
    EXPECT_EQ(opened, 5);
}

TEST_F(MonitorModemTest, ANumberThatCannotBeDialledIsNotDialled)
{
    // A semicolon, letters and an empty number all fail before anything is sent to the modem.
    for (const char* number : {"555;1234", "none", ""}) {
        WatchedMonitor m(env.services());
        dial(m, QLatin1String(number));
        // Ends as every failed call does.
        EXPECT_EQ(m.statuses.mid(1), (QStringList{QStringLiteral("Place Call Failed."),
                                                  kDisconnecting, kSelectOption}))
            << number;
        EXPECT_EQ(m.iHangUp(), 1) << number;
        EXPECT_EQ(env.state().gPlacingCall, 0) << number;
        m.mnuExit_Click();
    }
    EXPECT_TRUE(env.modem().modem().dialled().isEmpty());
}

TEST_F(MonitorModemTest, ACallDroppedDuringTheSnapshotLeavesTheWindowNotConnected)
{
    // The far panel is slow to answer and the line drops before it does: the request ends with
    // the call, without a box about a call already reported gone.
    env.remotePanel().faults().lateMs = 30000;
    WatchedMonitor m(env.services());
    qint64 droppedAt = -1;
    // Drops the line at the first event after the far panel has received a request, noting the
    // time.
    env.clock().onEvents = [&] {
        if (droppedAt < 0 && !env.remotePanel().commands().isEmpty()) {
            droppedAt = env.clock().elapsedMs();
            env.modem().remoteHangUp();
        }
    };
    dial(m);
    env.clock().onEvents = nullptr;

    ASSERT_GE(droppedAt, 0);
    EXPECT_EQ(m.iHangUp(), 1);
    // The event texts' own pauses, not the request's minute of retries.
    EXPECT_LT(env.clock().elapsedMs() - droppedAt, 10000);
    // Only the first request went out; no retry follows the drop.
    EXPECT_EQ(env.remotePanel().commands().size(), 1);
    // No beep, so no message box about the lost call.
    EXPECT_EQ(m.beeps, 0);
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
    // The snapshot button is greyed again once the call is gone.
    EXPECT_FALSE(m.cmdGetSnapShot->isEnabled());
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);
    EXPECT_EQ(m.statuses.last(), kSelectOption);
    EXPECT_TRUE(m.mnuConnect->isEnabled());
}
