/*
 * Exercises the transfer window, frmTransferData, against the simulated device: its controls and
 * progress text, and runs in each mode. Mode 1 reads back, 2 programs gFileName, 3 asks for a file
 * and programs it with up to three attempts, and 0 closes at once. WatchedForm keeps every status
 * panel text. The fixture's clock hook records captions while the window is visible and calls the
 * test's onEvents, which is where buttons are clicked, keys pressed and device bytes changed
 * mid-run. Counts of sent lines, wake-ups and block reads come from the model's command list.
 */
#include "TransferTestSupport.h"

#include <Forms.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>
#include <frmTransferData.h>

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace kq;
using namespace kq::test;

namespace {

const QString kAttemptFailed = QStringLiteral("Programming Error Occurred!\r\n\r\nSource File = ");
const QString kThirdAttemptFailed =
    QStringLiteral("Programming Error Occurred!\r\nPlease Reprogram the KQ-7400");

// The window as the caller opens it, keeping every status text that reached its panel.
class WatchedForm : public frmTransferData
{
public:
    using frmTransferData::frmTransferData;
    void showStatus(const QString& text) override
    {
        frmTransferData::showStatus(text);
        // Reads the panel back after the base class has set it, so the list holds what was really
        // shown.
        statuses << sbTransferData->panelText(1);
    }
    QStringList statuses;
};

class TransferWindowTest : public ::testing::Test
{
protected:
    TransferWindowTest()
    {
        env.state().gFirmwareDate = QStringLiteral("07/23/2001");
        env.state().gChannelLimit = 85;
        EXPECT_TRUE(OpenPort(env.services(), 1));
        defaultFile = env.copyDataFile(QStringLiteral("default.pgm"));
        // The clock's event hook fires while the modal window runs, the only point where a test
        // can act during a run.
        env.clock().onEvents = [this] { watch(); };
    }

    // Runs the window as a caller does and keeps what it showed.
    void run(int mode)
    {
        env.state().gTransferMode = mode;
        // Lines sent before this run are left out of sent().
        sentBefore = static_cast<int>(env.model().commands().size());
        // On the stack, so each run gets a new window; form points at it only until exec returns,
        // and watch() ignores events outside that span.
        WatchedForm f(env.services());
        form = &f;
        f.exec();
        statuses = f.statuses;
        form = nullptr;
    }

    void watch()
    {
        if (!form)
            return;
        if (form->isVisible()) {
            const QString caption = form->windowTitle();
            // Records a caption once per change, not once per event.
            if (captions.isEmpty() || captions.last() != caption)
                captions << caption;
        }
        if (onEvents)
            onEvents();
    }
    // Command lines sent by the running window.
    int sent() { return static_cast<int>(env.model().commands().size()) - sentBefore; }

    // From the wake-up on, the next reading sees a changed label byte, so that attempt fails.
    void spoilAttempts(int attempts)
    {
        onEvents = [this, attempts] {
            const auto& sent = env.model().commands();
            // Acts once per new wake-up: the hook fires many times while kWake is the last line,
            // and lastWake tells those apart. Letters alternate Y, X.
            if (!sent.isEmpty() && sent.back() == kWake && spoiled < attempts &&
                sent.size() != lastWake) {
                lastWake = static_cast<int>(sent.size());
                env.model().poke(0x8000 + 0x40 * 2 + 46, spoiled % 2 ? 'X' : 'Y');
                ++spoiled;
            }
        };
    }
    void restoreDevice() { env.model().program(env.readFile(QStringLiteral("default.pgm"))); }

    int blockReads()
    {
        const auto& sent = env.model().commands();
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const QByteArray& c) {
            return c.endsWith(" RX 64)\r\n");
        }));
    }
    int wakes() { return static_cast<int>(env.model().commands().count(kWake)); }

    DeviceEnv env;
    QString defaultFile;
    WatchedForm* form = nullptr;
    int sentBefore = 0;
    QStringList captions;
    QStringList statuses;
    std::function<void()> onEvents;
    int spoiled = 0;
    int lastWake = -1;
};

}  // namespace

TEST_F(TransferWindowTest, ControlsAndTheirTexts)
{
    frmTransferData f(env.services());
    EXPECT_EQ(f.objectName(), QStringLiteral("frmTransferData"));
    EXPECT_EQ(f.cmdCancel->objectName(), QStringLiteral("cmdCancel"));
    EXPECT_EQ(f.cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(f.cmdCancel->toolTip(), QStringLiteral("Cancels Data Transfer."));
    EXPECT_EQ(f.Text1->objectName(), QStringLiteral("Text1"));
    EXPECT_EQ(f.sbTransferData->objectName(), QStringLiteral("sbTransferData"));

    // Device bytes in the progress box: NULs and control characters as blanks, in a
    // fixed-pitch font, so the two lines of a comparison line up.
    EXPECT_EQ(frmTransferData::ProgressText(QStringLiteral("Source = >(1") + QChar(0) +
                                            QStringLiteral("P\x01\t)\r\n") +
                                            QStringLiteral("\r\nUpload = >(1 P  )\r\n")),
              QStringLiteral("Source = >(1 P  )\n\nUpload = >(1 P  )\n"));
    EXPECT_TRUE(QFontDatabase::isFixedPitch(QFontInfo(f.Text1->font()).family()));
}

// A compared line holds a program file's longest line and shows on one line, even with the
// window at its narrowest.
TEST_F(TransferWindowTest, AComparedLineShowsWhole)
{
    QString longest;
    for (const QString& line :
         QString::fromLatin1(env.readFile(QStringLiteral("default.pgm"))).split(kCrLf)) {
        if (line.size() > longest.size())
            longest = line;
    }
    frmTransferData f(env.services());
    // Laid out and sized without appearing, so the block layouts below are real.
    f.setAttribute(Qt::WA_DontShowOnScreen);
    f.show();
    // The narrowest the window goes.
    f.resize(f.minimumSizeHint());
    f.Text1->setPlainText(
        frmTransferData::ProgressText(QStringLiteral("Source = ") + longest + kCrLf + kCrLf +
                                      QStringLiteral("Upload = ") + longest + kCrLf));

    const QTextDocument* page = f.Text1->document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(page->documentLayout());
    ASSERT_NE(layout, nullptr);
    // Each source and upload line must lay out as a single line, not wrapped.
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        layout->ensureBlockLayout(block);
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
}

TEST_F(TransferWindowTest, ReadBackJobRunsOnOpeningAndClosesTheWindow)
{
    env.model().program(env.readFile(QStringLiteral("default.pgm")));
    QString progress;
    onEvents = [&] {
        // Captures the progress box at the first block read.
        if (progress.isEmpty() && blockReads() == 1)
            progress = form->Text1->toPlainText();
    };
    run(1);

    EXPECT_EQ(env.state().gUploadCheck, 1);
    // A run that ends normally leaves the run flag set; cancels clear it.
    EXPECT_EQ(env.state().gRunFlag, 1);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Upload E\u00B2Prom Data")});
    EXPECT_EQ(statuses.value(0), QStringLiteral("Uploading E\u00B2Prom Data to KQ-7400"));
    EXPECT_EQ(statuses.value(1), QStringLiteral("Uploading E\u00B2Prom Data  #1 from KQ-7400"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Data Upload Completed!"));
    EXPECT_TRUE(progress.startsWith(QStringLiteral("Reading Address - 08000\n\nData - ")))
        << progress.toStdString();
}

TEST_F(TransferWindowTest, ProgrammingJobThroughTheOpener)
{
    env.state().gFileName = defaultFile;
    env.state().gTransferMode = 2;
    // The opener runs the window itself; one wake-up and 256 block reads mean a single attempt
    // that verified.
    openTransferData(env.services(), nullptr);

    EXPECT_EQ(env.state().gUploadCheck, 1);
    EXPECT_EQ(wakes(), 1);
    EXPECT_EQ(blockReads(), 256);
}

TEST_F(TransferWindowTest, UnknownModeClosesAtOnce)
{
    run(0);
    EXPECT_TRUE(env.model().commands().isEmpty());
    // Mode 0 never shows the window, so no caption is recorded.
    EXPECT_EQ(captions, QStringList{});
}

TEST_F(TransferWindowTest, ChosenFileNeedsAStoppedDevice)
{
    env.model().setStatusText(Kq7400Model::kRunning);
    env.prompts().expectMsgBox(
        QStringLiteral("KQ-7400 MUST be in MANUAL STOP\r\nBefore you can Program the unit."));
    run(3);

    EXPECT_EQ(env.prompts().last().title, QStringLiteral("KQ-7400 MUST be in MANUAL STOP!"));
    // Mode 3 first reads the status block, and a running device ends the run there.
    EXPECT_EQ(env.model().commands(), QList<QByteArray>{">(00000 RX 20)\r\n"});
    EXPECT_EQ(env.state().gDeviceStopped, 0);
    EXPECT_EQ(captions, QStringList{QStringLiteral("Program KQ-7400")});
}

TEST_F(TransferWindowTest, CancelledFileDialogChangesNothing)
{
    env.state().gFileName = QStringLiteral("before");
    env.state().gUploadCheck = 1;
    env.prompts().expectOpenFile(std::nullopt);
    run(3);

    // The filter the open dialog was given.
    EXPECT_EQ(env.prompts().last().text, QStringLiteral("KQ7400 (*.pgm)|*.pgm"));
    EXPECT_EQ(env.state().gFileName, QStringLiteral("before"));
    EXPECT_EQ(env.state().gUploadCheck, 1);
    // Only the status read went out before the dialog was cancelled.
    EXPECT_EQ(env.model().commands().size(), 1);
}

TEST_F(TransferWindowTest, MarkerFileIsSentUnderItsOwnName)
{
    const QString marker = env.path(QStringLiteral("PUMP.Mkr"));
    env.writeFile(QStringLiteral("PUMP.Mkr"), env.readFile(QStringLiteral("default.pgm")));
    env.prompts().expectOpenFile(marker);
    run(3);

    EXPECT_EQ(env.state().gFileName, marker);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Selected File:") + marker));
    EXPECT_EQ(env.state().gUploadCheck, 1);
    // Verified on the first attempt.
    EXPECT_EQ(env.state().gRetryCount, 1);
    EXPECT_EQ(statuses.last(), QStringLiteral("Programming Completed Successfully!"));
}

TEST_F(TransferWindowTest, OtherNamesBecomeProgramFileNames)
{
    // Only the .pgm twin exists: its name is the one that gets opened.
    env.writeFile(QStringLiteral("SITE.pgm"), env.readFile(QStringLiteral("default.pgm")));
    env.prompts().expectOpenFile(env.path(QStringLiteral("SITE.PGM")));
    run(3);
    EXPECT_EQ(env.state().gFileName, env.path(QStringLiteral("SITE.pgm")));
    EXPECT_EQ(env.state().gUploadCheck, 1);

    // A name with no file behind it: one clear message, no further attempts.
    const QString missing = env.path(QStringLiteral("NOTES.pgm"));
    // The .txt name becomes NOTES.pgm, which does not exist.
    env.prompts()
        .expectOpenFile(env.path(QStringLiteral("NOTES.txt")))
        .expectMsgBox(QStringLiteral("Error!  Cannot Open ") + missing + QStringLiteral(" File."));
    run(3);
    EXPECT_EQ(env.state().gFileName, missing);
    EXPECT_EQ(env.state().gRetryCount, 1);
    EXPECT_EQ(env.state().gUploadCheck, 0);
}

TEST_F(TransferWindowTest, ThirdAttemptVerifies)
{
    // Two spoiled attempts each show their failure box; the third verifies.
    spoilAttempts(2);
    env.prompts()
        .expectOpenFile(defaultFile)
        .expectMsgBox(kAttemptFailed)
        .expectMsgBox(kAttemptFailed);
    run(3);

    EXPECT_EQ(env.state().gRetryCount, 3);
    EXPECT_EQ(env.state().gUploadCheck, 1);
    EXPECT_EQ(wakes(), 3);
}

TEST_F(TransferWindowTest, ThirdFailedAttemptEndsInOneErrorBox)
{
    // All three attempts are spoiled: three attempt boxes, then one final box, and the run ends
    // unverified.
    spoilAttempts(3);
    env.prompts()
        .expectOpenFile(defaultFile)
        .expectMsgBox(kAttemptFailed)
        .expectMsgBox(kAttemptFailed)
        .expectMsgBox(kAttemptFailed)
        .expectMsgBox(kThirdAttemptFailed);
    run(3);

    EXPECT_EQ(env.state().gRetryCount, 3);
    EXPECT_EQ(env.state().gUploadCheck, 0);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Programming Error"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Programming Error Occurred!!"));
}

TEST_F(TransferWindowTest, CancelButtonStopsTheFirstAttempt)
{
    bool hiddenAtOnce = false;
    onEvents = [&] {
        // Clicks Cancel once ten lines are sent; the window must hide within the same event.
        if (sent() == 10 && form->isVisible()) {
            QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
            hiddenAtOnce = !form->isVisible();
        }
    };
    env.prompts().expectOpenFile(defaultFile);
    run(3);

    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_EQ(env.state().gRunFlag, 0);
    // No second attempt follows a cancel; the wake-up is still the last line and nothing was read.
    EXPECT_EQ(env.state().gRetryCount, 1);
    EXPECT_EQ(env.model().commands().back(), kWake);
    EXPECT_EQ(blockReads(), 0);
}

TEST_F(TransferWindowTest, CloseBoxAndEscapeStopAsCancelDoes)
{
    env.state().gFileName = defaultFile;
    onEvents = [&] {
        // Calling the close handler after three block reads stops the reading as Cancel does,
        // leaving 3 in gUploadCheck behind the upload error box.
        if (blockReads() == 3 && form->isVisible())
            form->Form_QueryUnload(0);
    };
    env.prompts().expectMsgBox(QStringLiteral("Upload Error Occurred!"));
    run(2);
    EXPECT_EQ(env.state().gRunFlag, 0);
    EXPECT_EQ(env.state().gUploadCheck, 3);

    onEvents = [&] {
        // Escape five lines into the second run stops it; the wake-up is again the last line sent.
        if (sent() == 5 && form->isVisible())
            QTest::keyClick(form, Qt::Key_Escape);
    };
    run(2);
    EXPECT_EQ(env.state().gRunFlag, 0);
    EXPECT_EQ(env.model().commands().back(), kWake);
}
