#include <Forms.h>
#include <LogText.h>
#include <ModemEnv.h>
#include <PdfText.h>
#include <TestEnv.h>
#include <frmHostMode.h>

#include "StatusWatched.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kq;
using namespace kq::test;

namespace {

const QString kWaiting = QStringLiteral("Waiting for call.  Please Wait...");

}  // namespace

// Each copy is a document of its own: the title indented by 27 blanks, two empty lines, then
// the log as it stands, blanks and line ends of the panel's report kept.
TEST(HostModeWindow, PrintsTheLogOnePrintJobPerCopy)
{
    TestEnv env;
    QTemporaryDir pdfs;
    env.services().printer().setPdfFolder(pdfs.path());
    frmHostMode f(env.services());
    const QString log =
        kWaiting + QStringLiteral("\r\n\r\nSITE  PUMP HOUSE 3\r\nCH 10   ALARM\r\n");
    f.Text1->setText(log);

    EXPECT_EQ(HostModeReportText(log),
              QString(27, QLatin1Char(' ')) +
                  QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR HOST MODE REPORT\r\n\r\n\r\n") + log);

    env.prompts().expectPrinter(PrinterChoice{1, 1, 2, {}});
    f.cmdPrint->click();
    ASSERT_EQ(env.services().printer().jobFiles().size(), 2);
    EXPECT_EQ(env.state().gNumCopies, 2);
    for (const QString& job : env.services().printer().jobFiles()) {
        const QStringList lines = pdfText(job).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 6) << job.toStdString();
        EXPECT_GE(lines[0].indexOf(QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR HOST MODE REPORT")),
                  20)
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].trimmed().isEmpty());
        EXPECT_TRUE(lines[2].trimmed().isEmpty());
        // The PDF reader does not keep runs of blanks inside a line.
        EXPECT_EQ(lines[3].simplified(), kWaiting.simplified());
        EXPECT_TRUE(lines[4].trimmed().isEmpty());
        EXPECT_EQ(lines[5].simplified(), QStringLiteral("SITE PUMP HOUSE 3"));
        EXPECT_EQ(lines[6].simplified(), QStringLiteral("CH 10 ALARM"));
    }

    env.prompts().expectPrinter(std::nullopt);
    f.cmdPrint->click();
    EXPECT_EQ(env.services().printer().jobFiles().size(), 2);
}

TEST(HostModeWindow, ShowsTheLogInAFixedPitchFont)
{
    TestEnv env;
    frmHostMode f(env.services());
    EXPECT_TRUE(QFontDatabase::isFixedPitch(QFontInfo(f.Text1->font()).family()));
}

// With no modem line device there is nothing to answer on: Enable refuses and nothing waits.
TEST(HostModeWindow, EnableWithoutALineDeviceIsRefused)
{
    TestEnv env;
    frmHostMode f(env.services());
    env.prompts().expectMsgBox(QStringLiteral("Invalid Modem Selection"));
    f.cmdEnable->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Modem Selection"));
    EXPECT_FALSE(f.waiting());
    EXPECT_TRUE(f.cmdEnable->isEnabled());
}

namespace {

// Host mode on the simulated modem; a script of the test runs on every pass of window events.
class HostModeTest : public ::testing::Test
{
protected:
    HostModeTest()
    {
        form = std::make_unique<StatusWatched<frmHostMode>>(env.services());
        env.clock().onEvents = [this] {
            if (script && !inScript) {
                inScript = true;
                script();
                inScript = false;
            }
            // However the script goes, the wait does not outlive the test.
            if (form->waiting() && env.clock().elapsedMs() > 600000)
                form->gHostIdle = 1;
        };
    }

    // Shows the window modally as the main window does, pressing Enable once it is up.
    void runEnabled()
    {
        QTimer::singleShot(0, form.get(), [this] { form->cmdEnable->click(); });
        form->exec();
    }

    // Leaves host mode as the user does: by the close box or by Exit.
    void leave(bool closeBox)
    {
        if (closeBox)
            form->close();
        else
            form->cmdCancel->click();
    }

    // A new window on a modem that does not answer by itself, as each case starts.
    void freshWindow()
    {
        auto port = env.modem().port();
        port->setPortOpen(true);
        port->output("ATS0=0\r");
        port->setPortOpen(false);
        form = std::make_unique<StatusWatched<frmHostMode>>(env.services());
    }

    QList<QByteArray> lines() { return env.modem().modem().commandLines(); }
    // The auto-answer commands the PC's modem was given, in order, from its from-th line on.
    QList<QByteArray> autoAnswerLines(qsizetype from = 0)
    {
        QList<QByteArray> kept;
        for (const QByteArray& line : lines().mid(from)) {
            if (line.startsWith("ATS0") || line == "ATH0")
                kept << line;
        }
        return kept;
    }
    int logged(const QString& part) const { return form->Text1->text().count(part); }

    ModemEnv env;
    std::unique_ptr<StatusWatched<frmHostMode>> form;
    std::function<void()> script;
    bool inScript = false;
};

QString asLogged(QByteArray page)
{
    page.replace('\0', ' ');
    return QString::fromLatin1(page);
}

}  // namespace

TEST_F(HostModeTest, ControlsAndTheirTexts)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Host Mode"));
    EXPECT_EQ(form->cboDevice->currentText(), ModemEnv::kDeviceName);
    EXPECT_EQ(form->cmdConfigDev->text(), QStringLiteral("&Configure"));
    EXPECT_EQ(form->cmdEnable->text(), QStringLiteral("&Enable"));
    EXPECT_EQ(form->cmdHangup->text(), QStringLiteral("&Hangup"));
    EXPECT_EQ(form->cmdPrint->text(), QStringLiteral("&Print"));
    EXPECT_EQ(form->cmdCancel->text(), QStringLiteral("&Exit"));
    EXPECT_EQ(form->sbHostMode->objectName(), QStringLiteral("sbHostMode"));
    QStringList captions;
    for (const QLabel* label : form->findChildren<QLabel*>())
        captions << label->text();
    for (const char* text : {"Connect Using:", "PC Modem Baud Rate :", "Auto   Answer   Status :",
                             "Connection Established"})
        EXPECT_TRUE(captions.contains(QLatin1String(text))) << text;
    const auto* lamp = form->findChild<QLabel*>(QStringLiteral("imgConnection"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->pixmap().isNull());
    EXPECT_FALSE(form->waiting());
}

// Auto-answer found off is switched on; the panel calls twice and each report is logged as it
// came, NULs as blanks, with the waiting text after each call; Exit then ends the wait, and
// leaving switches auto-answer off again.
TEST_F(HostModeTest, TwoCallsAreLoggedExactlyThenExitEndsTheWait)
{
    env.remotePanel().setStatusText(Kq7400Model::kRunning);
    const QByteArray page = env.remotePanel().datalogPage("000");
    ASSERT_TRUE(page.contains('\0'));
    const QString waiting = kWaiting + QStringLiteral("\r\n\r\n");
    int calls = 0;
    bool onWhileWaiting = true;
    script = [&] {
        if (!form->waiting())
            return;
        onWhileWaiting = onWhileWaiting && form->Text2->text() == QStringLiteral("ON");
        if (logged(kWaiting) == calls + 1 && calls < 2 && !env.modem().modem().ringing() &&
            !env.modem().carrier()) {
            env.modem().incomingCall();
            ++calls;
        } else if (logged(kWaiting) == 3) {
            form->cmdCancel->click();
        }
    };
    runEnabled();

    EXPECT_EQ(form->Text1->text(), waiting + asLogged(page) + waiting + asLogged(page) + waiting);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->waiting());
    EXPECT_TRUE(onWhileWaiting);
    EXPECT_EQ(autoAnswerLines(), (QList<QByteArray>{"ATS0?", "ATS0=1", "ATS0=0"}));
    EXPECT_EQ(env.modem().modem().reg(0), 0);
    EXPECT_EQ(form->Text2->text(), QStringLiteral("OFF"));
    EXPECT_FALSE(env.services().Comm1().portOpen());
    EXPECT_TRUE(form->statuses.contains(QStringLiteral("Call has established a connection!")));
    EXPECT_TRUE(form->statuses.contains(QStringLiteral("LINE DISCONNECT  NORMAL")));
    EXPECT_EQ(env.remotePanel().commands(), QList<QByteArray>());
}

// A report page comes padded with NULs after its last line. The log keeps them as blanks, but
// the window shows them and the report prints them as nothing, so the waiting text after the
// page stays whole on its own line.
TEST_F(HostModeTest, ReportPaddingIsNeitherShownNorPrinted)
{
    const QByteArray page = env.remotePanel().datalogPage("000");
    const qsizetype padding = page.size() - page.indexOf('\0');
    ASSERT_GT(padding, 100);
    ASSERT_EQ(page.count('\0'), padding);
    bool called = false;
    script = [&] {
        if (!form->waiting())
            return;
        if (!called && form->gCounter == 10) {
            called = true;
            env.modem().incomingCall();
        } else if (logged(kWaiting) == 2) {
            form->cmdCancel->click();
        }
    };
    runEnabled();
    const QString waiting = kWaiting + QStringLiteral("\r\n\r\n");
    ASSERT_EQ(form->Text1->text(), waiting + asLogged(page) + waiting);

    QString unpadded = QString::fromLatin1(page);
    unpadded.remove(QChar(0));
    EXPECT_EQ(form->Text1->shownText(), waiting + unpadded + waiting);
    const QStringList shownLines = form->Text1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(shownLines.count(kWaiting), 2) << form->Text1->toPlainText().toStdString();

    QTemporaryDir pdfs;
    env.services().printer().setPdfFolder(pdfs.path());
    env.prompts().expectPrinter(PrinterChoice{1, 1, 1, {}});
    form->cmdPrint->click();
    ASSERT_EQ(env.services().printer().jobFiles().size(), 1);
    const QStringList printed = pdfText(env.services().printer().jobFiles().first()).split('\n');
    EXPECT_EQ(printed.filter(QStringLiteral("Waiting")).size(), 2);
    qsizetype whole = 0;
    for (const QString& line : printed)
        whole += line.simplified() == kWaiting.simplified();
    EXPECT_EQ(whole, 2) << printed.join(QLatin1Char('\n')).toStdString();
}

// Past the pass limit the wait takes the line as connected; the counter stays at the limit
// however long it waits, and a call is still logged.
TEST_F(HostModeTest, LongWaitKeepsItsCounterAtTheLimit)
{
    const QByteArray page = env.remotePanel().datalogPage("000");
    qint64 limitReachedMs = -1;
    int passesMinimised = 0;
    bool restoredByTheCall = false;
    script = [&] {
        if (!form->waiting() || form->gCounter < frmHostMode::kConnectedAfterPasses)
            return;
        EXPECT_EQ(form->gCounter, frmHostMode::kConnectedAfterPasses);
        if (limitReachedMs < 0) {
            limitReachedMs = env.clock().elapsedMs();
            form->showMinimized();
        } else if (passesMinimised < 100) {
            // Without a call the pass-count rule alone does not bring the window back.
            if (form->isMinimized() && ++passesMinimised == 100)
                env.modem().incomingCall();
        } else if (!restoredByTheCall) {
            restoredByTheCall = !form->isMinimized() && form->Tapi1->CallConnected();
        } else if (logged(kWaiting) == 2) {
            form->cmdCancel->click();
        }
    };
    runEnabled();
    EXPECT_GE(limitReachedMs, frmHostMode::kConnectedAfterPasses * frmHostMode::kPassMs);
    EXPECT_EQ(passesMinimised, 100);
    EXPECT_TRUE(restoredByTheCall);
    EXPECT_EQ(form->Text1->text(), kWaiting + QStringLiteral("\r\n\r\n") + asLogged(page) +
                                       kWaiting + QStringLiteral("\r\n\r\n"));
}

// With auto-answer already on, Enable asks and sets nothing; leaving switches it off.
TEST_F(HostModeTest, AutoAnswerAlreadyOnIsNotSetAgainButSwitchedOffOnLeaving)
{
    auto port = env.modem().port();
    port->setPortOpen(true);
    port->output("ATS0=2\r");
    port->setPortOpen(false);
    script = [&] {
        if (form->waiting())
            form->cmdCancel->click();
    };
    runEnabled();
    EXPECT_EQ(autoAnswerLines(), (QList<QByteArray>{"ATS0=2", "ATS0?", "ATS0=0"}));
    EXPECT_TRUE(form->statuses.contains(QStringLiteral("Checking Modem Auto Answer Status")));
    EXPECT_FALSE(form->statuses.contains(QStringLiteral("Setting Modem to Auto Answer Mode")));
}

// Hangup drops the call first, so the auto-answer commands reach the PC's modem and not the
// panel down the line; the log is replaced and the wait goes on.
TEST_F(HostModeTest, HangupDropsTheCallBeforeSwitchingAutoAnswerOff)
{
    bool hungUp = false;
    script = [&] {
        if (!form->waiting())
            return;
        if (!hungUp && !env.modem().modem().ringing() && !env.modem().carrier() &&
            form->gCounter == 10) {
            env.modem().incomingCall();
        } else if (!hungUp && form->gbCallConnected && env.modem().carrier()) {
            hungUp = true;
            form->cmdHangup->click();
            EXPECT_TRUE(form->waiting());
            form->cmdCancel->click();
        }
    };
    runEnabled();
    ASSERT_TRUE(hungUp);
    EXPECT_EQ(autoAnswerLines(), (QList<QByteArray>{"ATS0?", "ATS0=1", "ATH0", "ATS0?", "ATS0=0"}));
    EXPECT_EQ(form->Text1->text(), QStringLiteral("Line Hungup! Must Enable to Receive a Call."));
    EXPECT_EQ(form->Text2->text(), QStringLiteral("OFF"));
    EXPECT_EQ(env.remotePanel().commands(), QList<QByteArray>());
}

// Exit or Hangup while the modem is still answering the panel's call (its RING shown, no
// CONNECT yet) ends that answer first. Otherwise the first character of the next command only
// ends the answer and the rest is lost: leaving would keep auto-answer on in the modem, for
// the next program to meet when it dials.
TEST_F(HostModeTest, ExitOrHangupWhileTheModemAnswersStillReachTheModem)
{
    const QString offered = QStringLiteral(
        "The call is being offered to the station, signaling the arrival of a new call .");
    for (bool hangupFirst : {false, true}) {
        SCOPED_TRACE(hangupFirst ? "Hangup, then Exit" : "Exit");
        freshWindow();
        const qsizetype before = lines().size();
        bool called = false;
        bool left = false;
        script = [&] {
            if (!form->waiting() || left)
                return;
            if (!called && form->gCounter == 10) {
                called = true;
                env.modem().incomingCall();
            } else if (called && form->statuses.contains(offered)) {
                left = true;
                ASSERT_FALSE(env.modem().carrier());
                if (hangupFirst)
                    form->cmdHangup->click();
                form->cmdCancel->click();
            }
        };
        runEnabled();
        ASSERT_TRUE(left);
        const QList<QByteArray> expected =
            hangupFirst ? QList<QByteArray>{"ATS0?", "ATS0=1", "ATH0", "ATS0?", "ATS0=0"}
                        : QList<QByteArray>{"ATS0?", "ATS0=1", "ATH0", "ATS0=0"};
        EXPECT_EQ(autoAnswerLines(before), expected);
        EXPECT_EQ(env.modem().modem().reg(0), 0);
        EXPECT_EQ(form->Text2->text(), QStringLiteral("OFF"));
        EXPECT_FALSE(env.modem().carrier());
        EXPECT_EQ(env.remotePanel().commands(), QList<QByteArray>());
    }
}

// A call that rings as the user leaves, before the window has seen its RING: the modem starts to
// answer, takes the first character of "ATS0=0" as the end of that answer and says NO CARRIER.
// The command goes again, and auto-answer is off. A modem giving its results as numbers (V0)
// is read the same way.
TEST_F(HostModeTest, ACallRingingJustAsTheUserLeavesDoesNotKeepAutoAnswerOn)
{
    for (const char* init : {"ATE0V1Q0X4", "ATE0V0Q0X4"}) {
        SCOPED_TRACE(init);
        env.setLineDeviceInit(QLatin1String(init));
        form = std::make_unique<StatusWatched<frmHostMode>>(env.services());
        bool left = false;
        bool onWhileWaiting = true;
        script = [&] {
            if (!form->waiting() || left)
                return;
            onWhileWaiting = onWhileWaiting && form->Text2->text() == QStringLiteral("ON");
            if (form->gCounter != 10)
                return;
            left = true;
            env.modem().incomingCall();
            leave(false);
        };
        runEnabled();
        ASSERT_TRUE(left);
        EXPECT_TRUE(onWhileWaiting);
        EXPECT_EQ(env.modem().modem().reg(0), 0);
        EXPECT_EQ(form->Text2->text(), QStringLiteral("OFF"));
        EXPECT_FALSE(env.modem().carrier());
    }
}

// Once the user has chosen to leave, a further Exit, the close box or Escape only confirms it,
// soon after the first Exit or well into the first "ATS0=0": as a call rings at that moment,
// the command that only ended the modem's answer still goes again, and leaving ends within the
// two commands' own waits.
TEST_F(HostModeTest, ASecondExitAsTheUserLeavesOnlyConfirmsIt)
{
    enum class Again { Exit, CloseBox, Escape };
    for (int afterMs : {50, 700})
        for (Again again : {Again::Exit, Again::CloseBox, Again::Escape}) {
            SCOPED_TRACE(testing::Message()
                         << "after " << afterMs << " ms, by " << static_cast<int>(again));
            freshWindow();
            const qsizetype before = lines().size();
            const qsizetype sentBefore = env.modem().sent().count("ATS0=0\r\n");
            qint64 leftAt = -1;
            bool confirmed = false;
            bool duringACommand = false;
            script = [&] {
                const qint64 now = env.clock().elapsedMs();
                if (leftAt < 0) {
                    if (!form->waiting() || form->gCounter != 10)
                        return;
                    leftAt = now;
                    env.modem().incomingCall();
                    leave(false);
                } else if (!confirmed && now - leftAt >= afterMs) {
                    confirmed = true;
                    duringACommand = env.state().gTransactionRunning;
                    if (again == Again::Exit)
                        form->cmdCancel->click();
                    else if (again == Again::CloseBox)
                        form->close();
                    else
                        QTest::keyClick(form.get(), Qt::Key_Escape);
                }
            };
            runEnabled();
            script = nullptr;
            ASSERT_TRUE(confirmed);
            EXPECT_TRUE(duringACommand);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(autoAnswerLines(before), (QList<QByteArray>{"ATS0?", "ATS0=1", "ATS0=0"}));
            EXPECT_EQ(env.modem().sent().count("ATS0=0\r\n") - sentBefore, 2);
            EXPECT_EQ(env.modem().modem().reg(0), 0);
            EXPECT_EQ(form->Text2->text(), QStringLiteral("OFF"));
            EXPECT_LT(env.clock().elapsedMs() - leftAt, 2 * 1000 + 500);
        }
}

// An initialisation string that resets the modem ("&F") goes out before auto-answer is set,
// so the panel's call is answered; after Hangup, Enable switches auto-answer back on within the
// running wait, and the next call is answered too.
TEST_F(HostModeTest, AnswersWithAnyInitStringAndAgainAfterHangupThenEnable)
{
    env.setLineDeviceInit(QStringLiteral("AT&FE0V1Q0X4"));
    form = std::make_unique<StatusWatched<frmHostMode>>(env.services());
    const QByteArray page = env.remotePanel().datalogPage("000");
    enum { First, HungUp, Enabled, Second, Done } step = First;
    int counterAtEnable = -1;
    bool nested = false;
    bool enableUsable = false;
    script = [&] {
        if (!form->waiting())
            return;
        const bool idleLine = !env.modem().modem().ringing() && !env.modem().carrier();
        switch (step) {
            case First:
                if (idleLine && form->gCounter == 10)
                    env.modem().incomingCall();
                else if (form->Text1->text().contains(asLogged(page)) && idleLine) {
                    step = HungUp;
                    form->cmdHangup->click();
                }
                break;
            case HungUp:
                enableUsable = form->cmdEnable->isEnabled();
                counterAtEnable = form->gCounter;
                step = Enabled;
                form->cmdEnable->click();
                break;
            case Enabled:
                nested = nested || form->gCounter < counterAtEnable;
                if (idleLine) {
                    env.modem().incomingCall();
                    step = Second;
                }
                break;
            case Second:
                nested = nested || form->gCounter < counterAtEnable;
                if (form->Text1->text().contains(asLogged(page)) && idleLine) {
                    step = Done;
                    form->cmdCancel->click();
                }
                break;
            case Done:
                break;
        }
    };
    runEnabled();

    EXPECT_EQ(step, Done);
    EXPECT_TRUE(enableUsable);
    EXPECT_FALSE(nested);
    EXPECT_FALSE(form->isVisible());
    const QList<QByteArray> sent = lines();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 3), (QList<QByteArray>{"AT&FE0V1Q0X4", "ATS0?", "ATS0=1"}));
    // The panel hung up after its report: Hangup finds no call, only auto-answer to switch off.
    EXPECT_EQ(autoAnswerLines(), (QList<QByteArray>{"ATS0?", "ATS0=1", "ATS0?", "ATS0=0", "ATS0?",
                                                    "ATS0=1", "ATS0=0"}));
    EXPECT_EQ(env.modem().modem().reg(0), 0);
}

// A modem that never answers "ATS0?" is reported, and nothing waits for calls it cannot take.
TEST_F(HostModeTest, SilentModemIsReportedAndNoWaitStarts)
{
    env.modem().faults().silent = true;
    env.prompts().expectMsgBox(
        QStringLiteral("Communication ERROR Occurred. iStatus =  4, RS-232 Retry Error"));
    form->cmdEnable->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Communications Error"));
    EXPECT_FALSE(form->waiting());
    EXPECT_EQ(form->Text2->text(), QString());
    EXPECT_TRUE(form->cmdEnable->isEnabled());
    EXPECT_TRUE(form->cmdConfigDev->isEnabled());
}

// Exit and the close box end the auto-answer check to a silent modem at once, without an error
// box, and the window closes: while the modem's initialisation string is seen through as well
// as during the check's own command.
TEST_F(HostModeTest, ExitOrTheCloseBoxEndASilentAutoAnswerCheck)
{
    for (bool duringInit : {true, false})
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "duringInit " << duringInit << " closeBox " << closeBox);
            form = std::make_unique<StatusWatched<frmHostMode>>(env.services());
            env.modem().faults().silent = true;
            qint64 endedAt = -1;
            script = [&] {
                const bool checking =
                    form->Text1->text() == QStringLiteral("Checking Modem Auto Answer Status");
                const bool now = duringInit ? checking && !env.state().gTransactionRunning
                                            : env.state().gTransactionRunning;
                if (endedAt >= 0 || !now)
                    return;
                endedAt = env.clock().elapsedMs();
                leave(closeBox);
            };
            runEnabled();
            script = nullptr;
            ASSERT_GE(endedAt, 0);
            EXPECT_LT(env.clock().elapsedMs() - endedAt, 1000);
            EXPECT_FALSE(form->isVisible());
            EXPECT_FALSE(form->waiting());
            env.modem().faults().silent = false;
        }
}

// Once "ATS0=1" has gone out the modem switches auto-answer on, whether or not its "OK" is
// waited for: leaving at that moment, by Exit or the close box, at the first Enable or at an
// Enable within the running wait, still switches it off.
TEST_F(HostModeTest, LeavingWhileAutoAnswerIsSwitchedOnSwitchesItOff)
{
    for (bool again : {false, true})
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(testing::Message() << "again " << again << " closeBox " << closeBox);
            form = std::make_unique<StatusWatched<frmHostMode>>(env.services());
            const qsizetype before = lines().size();
            bool reEnabled = false;
            bool left = false;
            script = [&] {
                const QList<QByteArray> sent = lines().mid(before);
                const auto ons = sent.count("ATS0=1");
                const bool running = env.state().gTransactionRunning;
                if (again && !reEnabled && form->waiting() && ons == 1 && !running) {
                    reEnabled = true;
                    QTimer::singleShot(0, form.get(), [this] {
                        form->cmdHangup->click();
                        form->cmdEnable->click();
                    });
                } else if (!left && ons == (again ? 2 : 1) && running && sent.last() == "ATS0=1") {
                    left = true;
                    leave(closeBox);
                }
            };
            runEnabled();
            script = nullptr;
            EXPECT_TRUE(left);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(lines().mid(before).last(), QByteArray("ATS0=0"));
            EXPECT_EQ(env.modem().modem().reg(0), 0);
        }
}

// The close box makes Exit's choice: while waiting it only ends the wait, which then hangs
// up and closes the window; while idle it closes the window.
TEST_F(HostModeTest, CloseBoxEndsTheWaitOrTheWindow)
{
    bool stayedOpen = false;
    script = [&] {
        if (form->waiting() && form->gCounter == 5) {
            form->close();
            stayedOpen = form->isVisible();
        }
    };
    runEnabled();
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(autoAnswerLines(), (QList<QByteArray>{"ATS0?", "ATS0=1", "ATS0=0"}));

    const auto sent = lines().size();
    StatusWatched<frmHostMode> idle(env.services());
    QTimer::singleShot(0, &idle, [&] { idle.close(); });
    idle.exec();
    EXPECT_FALSE(idle.isVisible());
    EXPECT_EQ(lines().size(), sent);
}

// Exit while idle only closes the window: no modem command, no box.
TEST_F(HostModeTest, ExitWhileIdleClosesTheWindow)
{
    QTimer::singleShot(0, form.get(), [this] { form->cmdCancel->click(); });
    form->exec();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(lines().isEmpty());
}
