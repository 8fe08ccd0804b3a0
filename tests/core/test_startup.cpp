/*
 * Tests the login dialog, two form helpers and the whole Main startup against a TestEnv that
 * supplies services, scripted message boxes, a recording clock and a serial port. Paint filters
 * record what reached the screen and how many clock pauses had run by then, so a test can tell
 * text shown before a pause from text shown after it. StartupDriver polls with a timer, which lets
 * it act on windows that Main shows inside its own modal loops.
 */
#include "UiFakes.h"

#include <TestEnv.h>

#include <Forms.h>
#include <Pictures.h>
#include <Services.h>
#include <Startup.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <frmSplash.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using namespace kq;
using namespace kq::test;

namespace {

// Wraps a fixed name as the system-name function frmLogin takes, so each test picks the name the
// dialog starts from.
std::function<QString()> systemName(const QString& name)
{
    return [name] { return name; };
}

// Notes the text a label shows each time it is painted, and how many pauses had run by then.
class PaintRecorder : public QObject
{
public:
    // The clock is held by reference, so it must outlive the recorder; only paints of this one
    // label are recorded.
    PaintRecorder(QLabel* label, const TestClock& clock) : m_label(label), m_clock(clock)
    {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint)
            painted.push_back({m_label->text(), m_clock.pauses().size()});
        // Returning false lets every event go on normally; the filter only watches.
        return false;
    }
    std::vector<std::pair<QString, size_t>> painted;

private:
    QLabel* m_label;
    const TestClock& m_clock;
};

// Notes the name of every named widget painted while it exists.
class PaintedNames : public QObject
{
public:
    // Installed on the application, so it sees the paint events of every widget in every window.
    PaintedNames() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Unnamed widgets are skipped, since only the object name is recorded.
        if (event->type() == QEvent::Paint && !watched->objectName().isEmpty())
            names.insert(watched->objectName());
        return false;
    }
    QSet<QString> names;
};

}  // namespace

TEST(Login, ProposesOnlySystemNamesThatFitTheBuffer)
{
    struct Case
    {
        const char* systemName;
        const char* proposed;
    };
    // A nine-character name is proposed, while a ten-character or empty name leaves the box empty.
    // Every case also expects the first COM option checked and iComPort at 1.
    for (const Case& c : {Case{"ninechars", "ninechars"}, Case{"tencharsxx", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.systemName);
        // A fresh environment per case keeps one dialog's state out of the next.
        TestEnv env;
        frmLogin login(env.services(), nullptr, systemName(QString::fromLatin1(c.systemName)));
        EXPECT_EQ(login.txtUserName->text(), QString::fromLatin1(c.proposed));
        EXPECT_TRUE(login.optCom[0]->isChecked());
        EXPECT_EQ(env.state().iComPort, 1);
    }
}

TEST(Login, EmptyNameIsRefusedAndTheDialogStays)
{
    // A port that could be opened is supplied, so the closed port at the end shows that the empty
    // name stopped login before any port was tried.
    TestEnv env(std::make_unique<SilentSerial>());
    // A ten-character name is not proposed, so OK is clicked with an empty name box.
    frmLogin login(env.services(), nullptr, systemName(QStringLiteral("tencharsxx")));
    // The answer is queued before the click that raises the message.
    env.prompts().expectMsgBox(QStringLiteral("Invalid User Name, try again!"));

    login.cmdOK->click();

    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Login"));
    EXPECT_EQ(env.prompts().last().style, mbOKOnly);
    EXPECT_EQ(login.sbLogin->panelText(1),
              QStringLiteral("Error! Invalid User Name. Please Re-enter."));
    // The cursor goes back to the start of the name box for re-entry.
    EXPECT_EQ(login.txtUserName->cursorPosition(), 0);
    EXPECT_FALSE(login.OK);
    EXPECT_FALSE(env.services().Comm1().portOpen());
}

TEST(Login, PortThatCannotBeOpenedAsksAgainOrEnds)
{
    TestEnv env;  // no port can be opened
    frmLogin login(env.services(), nullptr, systemName(QStringLiteral("tester")));

    // Answering OK to the OK/Cancel prompt keeps the dialog open and unaccepted for another try,
    // and the program does not end; gMsgAnswer holds the answer given.
    env.prompts().expectMsgBox(QStringLiteral("Port is invalid, try again"), mbOK);
    login.cmdOK->click();
    EXPECT_EQ(env.prompts().last().style, mbOKCancel);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Login"));
    EXPECT_EQ(env.state().gMsgAnswer, mbOK);
    EXPECT_EQ(login.sbLogin->panelText(1), QStringLiteral("Port is Invalid! "));
    EXPECT_FALSE(login.OK);
    EXPECT_EQ(login.result(), QDialog::Rejected);
    EXPECT_EQ(env.terminations, 0);

    // Answering Cancel to the same prompt ends the program exactly once.
    env.prompts().expectMsgBox(QStringLiteral("Port is invalid, try again"), mbCancel);
    login.cmdOK->click();
    EXPECT_EQ(env.state().gMsgAnswer, mbCancel);
    EXPECT_FALSE(login.OK);
    EXPECT_EQ(env.terminations, 1);
}

TEST(Login, ChosenPortOpensAndTheDialogCloses)
{
    auto serial = std::make_unique<SilentSerial>();
    SerialControl* port = serial.get();
    TestEnv env(std::move(serial));
    frmLogin login(env.services(), nullptr, systemName(QStringLiteral("tester")));
    login.show();

    // The options are indexed from 0 and the ports from 1, so optCom[2] chooses port 3.
    login.optCom[2]->click();
    EXPECT_EQ(env.state().iComPort, 3);
    // The window must be exposed before OK is clicked, or no paint would happen for the recorder
    // to catch.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    // Recording starts just before OK, so only the paints that the click causes are caught;
    // "panel1" is the label of status panel 1.
    PaintRecorder panel(login.sbLogin->findChild<QLabel*>(QStringLiteral("panel1")), env.clock());
    login.cmdOK->click();

    EXPECT_EQ(login.sbLogin->panelText(1), QStringLiteral("ComPort 3 Opened Successfully!"));
    // On the screen before the pause, not after it.
    const std::pair<QString, size_t> shownBeforePause{
        QStringLiteral("ComPort 3 Opened Successfully!"), 0};
    EXPECT_NE(std::find(panel.painted.begin(), panel.painted.end(), shownBeforePause),
              panel.painted.end());
    EXPECT_TRUE(port->portOpen());
    EXPECT_EQ(port->commPort(), 3);
    EXPECT_EQ(env.state().gUserName, QStringLiteral("tester"));
    // Exactly one pause of 500 ms goes through the test clock, and the success text was painted
    // before it.
    EXPECT_EQ(env.clock().pauses(), std::vector<int>{500});
    EXPECT_TRUE(login.OK);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_FALSE(login.isVisible());
    // A wait cursor is left set after login; the test restores it so it cannot carry into later
    // tests.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}

TEST(Login, CancelEndsTheProgram)
{
    TestEnv env;
    frmLogin login(env.services(), nullptr, systemName(QStringLiteral("tester")));
    login.show();
    login.cmdCancel->click();
    EXPECT_FALSE(login.OK);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(env.terminations, 1);
}

TEST(Forms, InvalidCharsRefuseExactlyTheCharactersLabelsMayNotHold)
{
    AppState state;
    BuildInvalidChars(state);
    // Backspace is an editing key, never a character of a label.
    const QString allowedPunctuation = QStringLiteral(" #%+-./");
    // All codes 0 to 255 are checked: codes 128 and up, letters, digits and the allowed
    // punctuation must be absent from gInvalidChars, and every other code must be present.
    for (int code = 0; code < 256; ++code) {
        const QChar c(code);
        const bool allowed = code >= 128 || c.isLetterOrNumber() || allowedPunctuation.contains(c);
        EXPECT_EQ(state.gInvalidChars.contains(c), !allowed) << "code " << code;
    }
    // Spot checks: underscore and comma are refused, while hyphen and slash are allowed.
    EXPECT_TRUE(state.gInvalidChars.contains(QLatin1Char('_')));
    EXPECT_TRUE(state.gInvalidChars.contains(QLatin1Char(',')));
    EXPECT_FALSE(state.gInvalidChars.contains(QLatin1Char('-')));
    EXPECT_FALSE(state.gInvalidChars.contains(QLatin1Char('/')));
    // Built in ascending order.
    EXPECT_TRUE(std::is_sorted(state.gInvalidChars.begin(), state.gInvalidChars.end()));
}

// SetStatusText changes only panels of style sbrText. A date panel keeps its text both when given
// new text and when asked for the default.
TEST(Forms, StatusTextGoesOnlyIntoTextPanels)
{
    AppState state;
    state.gUserName = QStringLiteral("tester");
    StatusBar bar;
    // Panels are numbered from 1: panel 1 is text and panel 2 is a date.
    bar.addPanel(sbrText);
    bar.addPanel(sbrDate, QStringLiteral("09/18/2001"));

    SetStatusText(state, &bar, 2, QStringLiteral("changed"));
    EXPECT_EQ(bar.panelText(2), QStringLiteral("09/18/2001"));
    // The final true asks for the panel's default text instead of the empty text passed.
    SetStatusText(state, &bar, 2, {}, true);
    EXPECT_EQ(bar.panelText(2), QStringLiteral("09/18/2001"));

    // The default for a text panel is the product name, three spaces, "User: " and gUserName.
    SetStatusText(state, &bar, 1, {}, true);
    EXPECT_EQ(bar.panelText(1),
              QStringLiteral("Norvane KQ-7400 Annunciator System   User: tester"));
    SetStatusText(state, &bar, 1, QStringLiteral("Status"));
    EXPECT_EQ(bar.panelText(1), QStringLiteral("Status"));
}

namespace {

// Drives the windows Main opens: logs in as tester, then closes the main window.
struct StartupDriver
{
    // Every 5 ms the timer looks for a visible login window first, then the main window. Main
    // blocks in modal loops, but timer events are still delivered inside them, so the driver can
    // act during startup.
    explicit StartupDriver(bool cancelLogin = false)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, cancelLogin] {
            if (auto* login = visibleWindow<frmLogin>()) {
                loginSeen = true;
                if (cancelLogin) {
                    // Cancelling here is expected to end the program before the main window
                    // appears.
                    login->cmdCancel->click();
                } else {
                    // The name is typed before OK; an empty name would be refused and the dialog
                    // would stay.
                    login->txtUserName->setText(QStringLiteral("tester"));
                    login->cmdOK->click();
                }
            } else if (auto* main = visibleWindow<frmMain>()) {
                mainReached = true;
                // Closing the main window is what lets Main return to the test.
                main->close();
            }
        });
        timer.start();
    }
    QTimer timer;
    bool loginSeen = false;
    bool mainReached = false;
};

}  // namespace

TEST(Startup, WithoutADeviceTheMainWindowIsStillReached)
{
    // The port opens, yet the test expects a communication error message, so startup must reach
    // the main window despite the failed exchange.
    TestEnv env(std::make_unique<SilentSerial>());
    env.prompts().expectMsgBox(QStringLiteral("Communication ERROR Occurred."));
    StartupDriver driver;
    // The splash is on the screen, its texts painted, when its pause begins.
    PaintedNames painted;
    bool splashSeen = false;
    // Called for each pause the clock takes; only the 2000 ms splash pause is checked. At that
    // moment the splash window must be exposed and its product name label already painted.
    env.clock().onPause = [&](int ms) {
        if (ms != 2000)
            return;
        const auto* splash = visibleWindow<frmSplash>();
        // A failing ASSERT returns only from this lambda, so splashSeen stays false and the check
        // after Main fails instead.
        ASSERT_NE(splash, nullptr);
        ASSERT_NE(splash->windowHandle(), nullptr);
        EXPECT_TRUE(splash->windowHandle()->isExposed());
        EXPECT_TRUE(painted.names.contains(QStringLiteral("lblProductName")));
        splashSeen = true;
    };

    // Runs the whole startup: splash, login, device query and main window. It returns only after
    // the driver closes the main window.
    Main(env.services());

    EXPECT_TRUE(splashSeen);

    EXPECT_TRUE(driver.loginSeen);
    EXPECT_TRUE(driver.mainReached);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Communications Error"));
    // Firmware date, channel limit and versions are expected to hold these values even though no
    // device answered.
    EXPECT_EQ(env.state().gFirmwareDate, QStringLiteral("05/18/2000"));
    EXPECT_EQ(env.state().gChannelLimit, 71);
    EXPECT_EQ(env.state().gVersion, QStringLiteral("2.3"));
    EXPECT_EQ(env.state().gVersionDate, QStringLiteral("09/18/2001"));
    EXPECT_FALSE(env.state().gInvalidChars.isEmpty());
    EXPECT_EQ(env.state().gUserName, QStringLiteral("tester"));
    ASSERT_GE(env.clock().pauses().size(), 2u);
    EXPECT_EQ(env.clock().pauses()[0], 2000);  // splash
    EXPECT_EQ(env.clock().pauses()[1], 500);   // login
    // Main leaves the current directory set to the environment's folder.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(env.path({})).canonicalPath());
    // Closing the main window ends the program once, with the port closed.
    EXPECT_EQ(env.terminations, 1);
    EXPECT_FALSE(env.services().Comm1().portOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Every window shows the program's icon.
    EXPECT_EQ(QApplication::windowIcon().pixmap(32).toImage(), DrawPanelPicture(32).toImage());
    frmMain window(env.services());
    // An equal cache key shows that the window uses the application's icon itself, not a copy
    // drawn anew.
    EXPECT_EQ(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST(Startup, CancelledLoginEndsBeforeAnyDeviceTraffic)
{
    TestEnv env(std::make_unique<SilentSerial>());
    // true makes the driver press Cancel on the login dialog.
    StartupDriver driver(true);

    Main(env.services());

    EXPECT_TRUE(driver.loginSeen);
    EXPECT_FALSE(driver.mainReached);
    EXPECT_EQ(env.terminations, 1);
    // No message at all, not even the communication error, so nothing reached the device before
    // the program ended.
    EXPECT_TRUE(env.prompts().shown().empty());
}
