// The monitor on the serial cable against the simulated panel.

#include "MonitorTestSupport.h"

#include <Forms.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace kq;
using namespace kq::test;

namespace {

// A datalog page as the device sends it: lines, CR LF each, NUL-padded to 512.
QByteArray page(const QList<QByteArray>& lines)
{
    // Each line gets CR LF, then NULs fill the page up to 512 bytes; for example the single line
    // "SITE" takes 6 bytes and is followed by 506 NULs.
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes + QByteArray(512 - bytes.size(), '\0');
}

// Each test gets a new DeviceEnv with the serial port already open and the shared program table
// and comments filled, so a test can see what building the monitor does to them.
class MonitorTest : public ::testing::Test
{
protected:
    // The port is opened and the program cell and comments are set before any monitor exists;
    // LoadsNotConnectedWithThePortGivenUp then shows the monitor closes that port and empties
    // both.
    MonitorTest()
    {
        env.state().iComPort = 1;
        env.device().setPacing(false);
        EXPECT_TRUE(OpenPort(env.services(), 1));
        env.state().gProgramTable.set(0, 0, QStringLiteral("kept?"));
        env.state().gUserComments = QStringLiteral("comments");
    }

    // Connect, answering the dialog with its Connect button (direct, node nodeText).
    void connectDirect(WatchedMonitor& m, const QString& nodeText = QStringLiteral("01"))
    {
        // The handler has to be registered before mnuConnect_Click, because the properties dialog
        // is shown and answered from inside that call.
        whenPropertiesShown([nodeText](frmProperties& d) {
            d.txtNodeID->setText(nodeText);
            d.cmdConnect->click();
        });
        m.mnuConnect_Click();
    }

    // Shared by the fixture and every test: state, simulated device and model, services, clock and
    // prompts all come from here.
    DeviceEnv env;
};

}  // namespace

TEST_F(MonitorTest, LoadsNotConnectedWithThePortGivenUp)
{
    WatchedMonitor m(env.services());
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Monitor KQ-7400"));
    EXPECT_FALSE(env.state().gProgramTable.holds(0, 0));
    EXPECT_TRUE(env.state().gUserComments.isEmpty());
    EXPECT_FALSE(env.services().Comm1().portOpen());
    // iHangUp reads 1 while no connection is up and 0 after a successful connect, as the connect
    // and hangup tests below show.
    EXPECT_EQ(m.iHangUp(), 1);
    EXPECT_EQ(m.iProgramPort(), 1);
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
    EXPECT_FALSE(m.cmdGetSnapShot->isEnabled());
    EXPECT_EQ(m.cmdGetSnapShot->text(), QStringLiteral("GET CURRENT DATA SNAPSHOT"));
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);

    // Menus and toolbar as the user sees them.
    QStringList menus;
    // The menu bar's top-level titles, in the order they appear.
    for (QAction* a : m.menuBar->actions())
        menus << a->text();
    EXPECT_EQ(menus,
              (QStringList{"&Monitor KQ-7400", "&Datalogging", "&KQ-7400 Utilities", "&Exit"}));
    EXPECT_EQ(m.mnuEditConfig->text(), QStringLiteral("&Edit/Send  Configuration"));
    EXPECT_EQ(m.mnuKQ7400Modem->title(), QStringLiteral("&KQ-7400 Modem Setup"));
    // Each button answers the Alt+letter its caption shows, unless a menu title or an earlier
    // button already has it.
    QStringList buttons;
    // Each toolbar entry becomes caption/key/shortcut; the key is the data string that
    // toolbarButton() is later given, such as "Hangup".
    for (QAction* a : m.Toolbar1->actions())
        buttons << a->text() + QLatin1Char('/') + a->data().toString() + QLatin1Char('/') +
                       a->shortcut().toString();
    // Datalogs gets no shortcut because the "&Datalogging" menu holds Alt+D, Chart Database none
    // because "&Connect" took Alt+C first, and Exit none because the "&Exit" menu holds Alt+E.
    EXPECT_EQ(buttons, (QStringList{"&Connect/Connect/Alt+C", "&Hangup/Hangup/Alt+H",
                                    "&Datalogs/Datalog/", "&View Database/ViewDatabase/Alt+V",
                                    "&Chart Database/ChartDataBase/", "&Exit/Exit/"}));
}

TEST_F(MonitorTest, DirectConnectReadsTheSnapshot)
{
    env.model().setStatusText("STATUS   RUNNING");
    WatchedMonitor m(env.services());
    connectDirect(m, QStringLiteral("7"));

    EXPECT_EQ(env.state().gConnectType, QStringLiteral("D"));
    // The node typed as "7" comes back padded to two digits.
    EXPECT_EQ(m.txtNodeID->text(), QStringLiteral("07"));
    // The last request sent is the datalog read of record 000 from node 07.
    EXPECT_EQ(env.model().commands().back(), QByteArray(">(07 DL 000)\r\n"));
    EXPECT_EQ(m.iHangUp(), 0);
    EXPECT_EQ(m.connectionLamp(), m.imgConnected);
    EXPECT_EQ(m.statusLamp(), m.imgRunning);
    EXPECT_EQ(m.beeps, 0);
    EXPECT_TRUE(m.cmdGetSnapShot->isEnabled());
    // The status line reports the fetch and then returns to its idle prompt, in that order.
    EXPECT_EQ(m.statuses, (QStringList{kGetting, kSelectOption}));

    // Each box holds its line of the page: channel lines split after column 11.
    const QByteArray bytes = env.model().datalogPage("000");
    // Splitting on LF leaves each line's CR at its end, which chopped(1) removes; line(n) counts
    // from 1, matching the box numbers.
    const QList<QByteArray> lines = bytes.split('\n');
    auto line = [&](int n) { return QString::fromLatin1(lines.at(n - 1)).chopped(1); };
    EXPECT_EQ(m.txtVLabel[1]->text(), line(1));
    EXPECT_EQ(m.txtVLabel[3]->text(), line(3));
    // The status box shows 20 characters: the 16-character status text followed by four spaces.
    EXPECT_EQ(m.txtVLabel[4]->text(), QStringLiteral("STATUS   RUNNING    "));
    for (int n = 5; n <= 15; ++n) {
        EXPECT_EQ(m.txtVLabel[static_cast<size_t>(n)]->text(), line(n).left(11)) << n;
        EXPECT_EQ(m.txtVValue[static_cast<size_t>(n)]->text(), line(n).mid(11)) << n;
    }
    EXPECT_EQ(env.state().gRecordFields[5], line(5));
}

TEST_F(MonitorTest, StatusLamp)
{
    struct Case
    {
        QByteArray status;
        const char* lamp;
        int beeps;
    };
    // The status line need not begin with "STATUS": "RUNNING MANUAL STOP" still gives the running
    // lamp, while a shutdown line or an empty one gives the fault lamp and three beeps.
    const Case cases[] = {
        {"STATUS   RUNNING", "imgRunning", 0},       {"STATUS   MANUAL STOP", "imgWarning", 0},
        {"STATUS   TIMERS ACTIVE", "imgWarning", 0}, {"RUNNING MANUAL STOP", "imgRunning", 0},
        {"STATUS   SHUTDOWN", "imgFault", 3},        {"", "imgFault", 3},
    };
    for (const Case& c : cases) {
        env.model().faults().replacement =
            page({"SITE", "RECORD 000", "09/18/2001  14:05:09", c.status});
        WatchedMonitor m(env.services());
        connectDirect(m);
        // The lamp is compared by object name so the table can name it as a plain string.
        EXPECT_EQ(m.statusLamp()->objectName(), QLatin1String(c.lamp)) << c.status.data();
        EXPECT_EQ(m.beeps, c.beeps) << c.status.data();
        m.mnuExit_Click();
    }
}

TEST_F(MonitorTest, ShortReplyLeavesTheLinesItLacksEmpty)
{
    WatchedMonitor m(env.services());
    connectDirect(m);
    // Box 15 must be filled by the first, full snapshot, or the emptiness checked later would
    // prove nothing.
    ASSERT_FALSE(m.txtVValue[15]->text().isEmpty());

    // This reply has five lines, so only boxes 1 to 5 receive text.
    env.model().faults().replacement = page({"NEW SITE", "RECORD 000", "09/18/2001  14:05:09",
                                             "STATUS   MANUAL STOP", "PUMP 1     12.5PSI"});
    m.statuses.clear();
    m.cmdGetSnapShot->click();

    EXPECT_EQ(m.txtVLabel[1]->text(), QStringLiteral("NEW SITE"));
    // "PUMP 1" plus five spaces is exactly 11 characters, so the split leaves "12.5PSI" as the
    // value.
    EXPECT_EQ(m.txtVLabel[5]->text(), QStringLiteral("PUMP 1     "));
    EXPECT_EQ(m.txtVValue[5]->text(), QStringLiteral("12.5PSI"));
    // Boxes for lines the reply lacks are cleared rather than kept from the earlier snapshot.
    for (int n = 6; n <= 15; ++n) {
        EXPECT_EQ(m.txtVLabel[static_cast<size_t>(n)]->text(), QString()) << n;
        EXPECT_EQ(m.txtVValue[static_cast<size_t>(n)]->text(), QString()) << n;
    }
    EXPECT_EQ(m.statusLamp(), m.imgWarning);
    EXPECT_EQ(m.statuses, (QStringList{kGetting, kSelectOption}));
    EXPECT_TRUE(m.cmdGetSnapShot->isEnabled());
}

TEST_F(MonitorTest, NoDataShowsInTheSiteBoxOnly)
{
    WatchedMonitor m(env.services());
    connectDirect(m);
    // Taken only for the box count, so the expected list has one entry per snapshot box.
    const QStringList before = snapshotBoxes(m);
    QLabel* lamp = m.statusLamp();

    env.model().faults().replacement = page({"NO DATA AVAILABLE"});
    m.cmdGetSnapShot->click();

    // Every box is blank except the first, which reads "No Data Available."; the status lamp stays
    // as it was and gIndex becomes 1.
    QStringList expected = QStringList(before.size(), QString());
    expected[0] = QStringLiteral("No Data Available.");
    EXPECT_EQ(snapshotBoxes(m), expected);
    EXPECT_EQ(m.statusLamp(), lamp);
    EXPECT_EQ(env.state().gIndex, 1);
}

// The heading is the user's text: words of the device's no-data reply in it are a site.
TEST_F(MonitorTest, AHeadingHoldingTheNoDataWordsIsTheSite)
{
    env.model().setStatusText("STATUS   RUNNING");
    env.model().program(DefaultProgramWith("RTU-2 NO DATA AVAILABLE"));
    WatchedMonitor m(env.services());
    connectDirect(m);

    const QStringList boxes = snapshotBoxes(m);
    EXPECT_EQ(boxes[0], QStringLiteral("RTU-2 NO DATA AVAILABLE"));
    EXPECT_EQ(m.txtVLabel[4]->text().trimmed(), QStringLiteral("STATUS   RUNNING"));
    EXPECT_EQ(m.statusLamp(), m.imgRunning);
    EXPECT_FALSE(boxes.contains(QStringLiteral("No Data Available.")));
    EXPECT_FALSE(boxes.contains(QStringLiteral("NC")));
    // gIndex stays 0 here, where the real no-data reply above sets it to 1.
    EXPECT_EQ(env.state().gIndex, 0);
}

TEST_F(MonitorTest, HangupClosesThePortAndResetsTheWindow)
{
    WatchedMonitor m(env.services());
    connectDirect(m);
    m.statuses.clear();
    // Only the pauses made by the hangup itself are compared below.
    const auto pausesBefore = env.clock().pauses().size();

    toolbarButton(m, "Hangup")->trigger();

    EXPECT_FALSE(env.services().Comm1().portOpen());
    EXPECT_EQ(m.iHangUp(), 1);
    EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
    EXPECT_FALSE(m.cmdGetSnapShot->isEnabled());
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);
    EXPECT_EQ(m.statusLamp(), m.imgFault);
    EXPECT_EQ(m.statuses, (QStringList{kDisconnecting, kSelectOption}));
    // The hangup makes exactly one pause, of 500 ms.
    EXPECT_EQ(
        std::vector<int>(env.clock().pauses().begin() + pausesBefore, env.clock().pauses().end()),
        std::vector<int>{500});
}

TEST_F(MonitorTest, ConnectWhileConnectedOnlyTellsSo)
{
    WatchedMonitor m(env.services());
    connectDirect(m);
    // Counting the commands shows the second connect sends nothing to the device.
    const auto sent = env.model().commands().size();
    env.prompts().expectMsgBox(QStringLiteral("Already Connected! Hangup before Connecting!"));
    m.mnuConnect_Click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Already Connected!"));
    EXPECT_EQ(env.model().commands().size(), sent);
    EXPECT_EQ(m.iHangUp(), 0);
}

TEST_F(MonitorTest, CancelledDialogRunsTheHangupWithoutTouchingThePort)
{
    WatchedMonitor m(env.services());
    // Building the monitor closed the port, so it is reopened here to show a cancelled dialog
    // leaves it open.
    ASSERT_TRUE(OpenPort(env.services(), 1));
    whenPropertiesShown([](frmProperties& d) { d.cmdCancel->click(); });
    m.mnuConnect_Click();
    // Cancel leaves the connect type at "N", and the monitor runs its hangup steps without closing
    // the port.
    EXPECT_EQ(env.state().gConnectType, QStringLiteral("N"));
    EXPECT_EQ(m.statuses, (QStringList{kDisconnecting, kSelectOption}));
    EXPECT_TRUE(env.services().Comm1().portOpen());
    EXPECT_EQ(m.iHangUp(), 1);
}

TEST_F(MonitorTest, APortThatWillNotOpenIsReported)
{
    // Port 1 is made busy, so the connect cannot open it and reports this in a box titled Login
    // and on the status line.
    env.device().setBusy(1, true);
    WatchedMonitor m(env.services());
    env.prompts().expectMsgBox(QStringLiteral("Port is invalid, try again"));
    connectDirect(m);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Login"));
    EXPECT_EQ(m.statuses, QStringList{QStringLiteral("Port is invalid, try again")});
    EXPECT_EQ(m.iHangUp(), 1);
    EXPECT_EQ(m.connectionLamp(), m.imgNotConnected);
}

TEST_F(MonitorTest, ExitAndCloseBoxReopenTheMainWindowsPort)
{
    // The same run is done once through Exit and once through the window's close box.
    for (bool closeBox : {false, true}) {
        env.state().iComPort = 1;
        WatchedMonitor m(env.services());
        m.show();
        connectDirect(m);
        // Something else changed the shared port number meanwhile.
        env.state().iComPort = 3;
        if (closeBox)
            m.close();
        else
            m.mnuExit_Click();
        EXPECT_FALSE(m.isVisible()) << closeBox;
        EXPECT_EQ(env.state().iComPort, 1) << closeBox;
        EXPECT_TRUE(env.services().Comm1().portOpen()) << closeBox;
    }
}

TEST_F(MonitorTest, CommandsThatNeedAConnectionStateRefuseOtherwise)
{
    QStringList opened;
    // Builds an opener that records the form's name and the object name of the window that asked
    // for it.
    auto record = [&opened](const char* name) {
        return [&opened, name](Services&, QWidget* owner) {
            opened << QLatin1String(name) + QLatin1Char(':') + owner->objectName();
        };
    };
    WindowOpeners& w = env.services().windows;
    w.frmGetDatalogRecord = record("frmGetDatalogRecord");
    w.frmKQ7400ModemConfig = record("frmKQ7400ModemConfig");
    w.frmChartDatalogs = record("frmChartDatalogs");
    w.frmCompactDB = record("frmCompactDB");
    // The datalog table opener takes an extra flag; the record shows whether it came as true or
    // false.
    w.frmtblDatalogs = [&opened](Services&, QWidget*, bool OK) {
        opened << QStringLiteral("frmtblDatalogs:") + (OK ? "true" : "false");
    };

    WatchedMonitor m(env.services());
    // Before connecting, the Datalog button is refused with this message under the title "Not
    // Connected".
    env.prompts().expectMsgBox(QStringLiteral("User Must Connect to a KQ-7400 for this Option!"));
    toolbarButton(m, "Datalog")->trigger();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Not Connected"));
    // While disconnected, Edit Configuration opens the modem setup form and View Database opens
    // the table with the flag false.
    m.mnuEditConfig->trigger();
    toolbarButton(m, "ViewDatabase")->trigger();
    // View Database leaves no hourglass behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    connectDirect(m);
    env.prompts().expectMsgBox(
        QStringLiteral("User Must be Disconnected from the KQ-7400 for this Option!"));
    // Once connected, Edit Configuration is refused under the title "Connected!", while the
    // datalog, chart and compact commands each open their form.
    m.mnuEditConfig->trigger();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Connected!"));
    m.mnuGetDLRecords->trigger();
    toolbarButton(m, "ChartDataBase")->trigger();
    m.mnuCompactDB->trigger();
    // A key that matches no button opens nothing, so the list below has no entry for it.
    m.Toolbar1_ButtonClick(QStringLiteral("nothing"));

    EXPECT_EQ(opened,
              (QStringList{"frmKQ7400ModemConfig:frmMonitorKQ7400", "frmtblDatalogs:false",
                           "frmGetDatalogRecord:frmMonitorKQ7400",
                           "frmChartDatalogs:frmMonitorKQ7400", "frmCompactDB:frmMonitorKQ7400"}));
}

TEST_F(MonitorTest, ViewDatabaseEndsOnlyItsOwnHourglass)
{
    // Gives the shape of the current override cursor, or BlankCursor when there is none, so "no
    // hourglass" can be compared.
    const auto pointer = [] {
        const QCursor* c = QApplication::overrideCursor();
        return c ? c->shape() : Qt::BlankCursor;
    };
    std::vector<Qt::CursorShape> seen;
    // The opener samples the cursor before and after ending the hourglass it was handed.
    env.services().windows.frmtblDatalogs = [&](Services& s, QWidget*, bool) {
        seen.push_back(pointer());
        EndHandedWaitCursor(s);  // as the record form's load does
        seen.push_back(pointer());
    };
    WatchedMonitor m(env.services());
    {
        // An outer hourglass is already up while the command runs, as during a snapshot.
        const WaitCursor snapshot(true);  // another wait's hourglass, still running
        toolbarButton(m, "ViewDatabase")->trigger();
        // The command removes only its own hourglass, so the outer one still shows.
        EXPECT_EQ(pointer(), Qt::WaitCursor);
    }
    EXPECT_EQ(pointer(), Qt::BlankCursor);  // nothing left over
    // Both samples are the wait cursor: ending the handed hourglass leaves the outer one in place.
    EXPECT_EQ(seen, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));

    // An opener that never loads a form: the hourglass ends with the command.
    env.services().windows.frmtblDatalogs = nullptr;
    m.mnuDLDBViewEdit->trigger();
    // With no opener set the command ends its own hourglass and leaves none.
    EXPECT_EQ(pointer(), Qt::BlankCursor);
}

// A silent panel would hold the snapshot for a minute: Hangup, Exit and the close box end it
// within a moment, with no error box, and then do what they were asked.
TEST_F(MonitorTest, HangupExitOrTheCloseBoxEndASilentSnapshotAtOnce)
{
    enum class Way { Hangup, Exit, CloseBox };
    for (Way way : {Way::Hangup, Way::Exit, Way::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Each round starts with a device that answers, so its connect succeeds.
        env.model().faults().silent = false;
        env.state().iComPort = 1;
        // The previous round ended by hanging up or by leaving, so the port is opened again for
        // this monitor.
        ASSERT_TRUE(OpenPort(env.services(), 1));
        WatchedMonitor m(env.services());
        m.show();
        connectDirect(m);
        // From here on the device takes the snapshot request and never answers it.
        env.model().faults().silent = true;
        bool usable = false;
        qint64 endedAt = -1;
        const qsizetype sent = env.model().commands().size();
        // Runs while the clock handles events; it acts once, on the first call after the snapshot
        // request has been sent, then records the elapsed time and ends the wait the way the round
        // names.
        env.clock().onEvents = [&] {
            if (endedAt >= 0 || env.model().commands().size() == sent)
                return;
            // While the snapshot waits, Hangup and Exit must still be usable and Connect must not.
            usable = m.mnuHangup->isEnabled() && m.mnuExit->isEnabled() &&
                     toolbarButton(m, "Hangup")->isEnabled() && !m.mnuConnect->isEnabled();
            endedAt = env.clock().elapsedMs();
            if (way == Way::Hangup)
                toolbarButton(m, "Hangup")->trigger();
            else if (way == Way::Exit)
                m.mnuExit->trigger();
            else
                m.close();
        };
        // Set so the Exit and close-box rounds can show the monitor's own port number of 1 coming
        // back.
        env.state().iComPort = 3;
        m.statuses.clear();
        m.cmdGetSnapShot->click();
        // The hook is removed once the click returns, so later events in the round do not trigger
        // it.
        env.clock().onEvents = nullptr;

        ASSERT_GE(endedAt, 0);
        EXPECT_TRUE(usable);
        // The wait ends within one second of the action, not after its full timeout.
        EXPECT_LT(env.clock().elapsedMs() - endedAt, 1000);
        // The single request counted is the snapshot itself; nothing is sent again after the wait
        // is ended.
        EXPECT_EQ(env.model().commands().size(), sent + 1);  // no retry after the end
        EXPECT_EQ(m.beeps, 0);
        if (way == Way::Hangup) {
            EXPECT_EQ(m.iHangUp(), 1);
            EXPECT_TRUE(m.isVisible());
            // After Hangup the window stays open and resets exactly as an ordinary hangup does.
            EXPECT_EQ(m.statuses, (QStringList{kGetting, kDisconnecting, kSelectOption}));
            EXPECT_EQ(snapshotBoxes(m), QStringList(25, QStringLiteral("NC")));
            EXPECT_FALSE(env.services().Comm1().portOpen());
            EXPECT_TRUE(m.mnuConnect->isEnabled());
        } else {
            EXPECT_FALSE(m.isVisible());
            EXPECT_EQ(env.state().iComPort, 1);
            EXPECT_TRUE(env.services().Comm1().portOpen());
        }
    }
}

// Only Exit and the close box leave the monitor; a stray Escape does not.
TEST_F(MonitorTest, EscapeDoesNotClose)
{
    WatchedMonitor m(env.services());
    m.show();
    connectDirect(m);
    // Escape must neither close the window nor hang up.
    QTest::keyClick(&m, Qt::Key_Escape);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(m.iHangUp(), 0);
    EXPECT_TRUE(env.services().Comm1().portOpen());
}
