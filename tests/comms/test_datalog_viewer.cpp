/*
 * Tests the datalog record viewer against a simulated device holding a set number of records,
 * starting with NormalizeRecordNumber's padding and refusals. Typed numbers are completed to three
 * characters, checked on Enter and when the focus leaves the box, and requested as ">(01 DL nnn)".
 * Each page goes on top of the earlier text, and over-long text is cleared. Printing makes one job
 * per copy, and a running request blocks any other.
 */
#include <FileRoutines.h>
#include <PdfText.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>
#include <TextRoutines.h>
#include <frmGetDatalogRecord.h>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kq;
using namespace kq::test;

namespace {

TEST(RecordNumber, IsMadeThreeCharactersLongAndChecked)
{
    // Short entries are left-padded with zeros and letters are upper-cased. 0, 101, 998, 00E and
    // empty are refused, while 100, 999 and some lettered numbers pass, so the accepted set is not
    // one plain decimal range.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"7", "007"},
        {"a", "00A"},
        {"42", "042"},
        {"100", "100"},
        {"999", "999"},
        {"00d", "00D"},
        {"01A", "01A"},
        {"0", std::nullopt},
        {"101", std::nullopt},
        {"00E", std::nullopt},
        {"", std::nullopt},
        {"998", std::nullopt},
        // Digits of other scripts are no digits, and nothing outside ASCII reaches the device.
        {QStringLiteral("\u0667"), std::nullopt},
        {QStringLiteral("1\u0667"), std::nullopt},
        {QStringLiteral("\uFF17"), std::nullopt},
        {QStringLiteral("01\u00C4"), std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(NormalizeRecordNumber(typed), expected) << typed.toStdString();
}

class ViewerTest : public ::testing::Test
{
protected:
    ViewerTest()
    {
        env.device().setPacing(false);
        // With three logged records, requests for higher numbers get the no-data reply, which the
        // viewer marks as not logged.
        env.model().setRecordCount(3);
        EXPECT_TRUE(OpenPort(env.services(), 1));
        form.show();
    }

    // The page as the viewer puts it on top of its text.
    QString shown(const char* selector)
    {
        // The expected page is the device model's reply for that selector, with NUL characters
        // blanked and the result trimmed.
        QString page = QString::fromLatin1(env.model().datalogPage(selector));
        ReplaceChar(page, QChar(0), QLatin1Char(' '));
        return Trim(page);
    }
    QByteArray lastCommand() const { return env.model().commands().last(); }
    void type(const QString& keys)
    {
        QTest::keyClicks(form.txtRecordNumber, keys);
        QTest::keyClick(form.txtRecordNumber, Qt::Key_Return);
    }

    DeviceEnv env;
    frmGetDatalogRecord form{env.services()};
};

TEST_F(ViewerTest, TypedNumbersAreCompletedBeforeTheyAreRequested)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Retrieve a Datalog Record"));
    EXPECT_EQ(form.txtRecordNumber->text(), QStringLiteral("999"));
    type(QStringLiteral("7"));  // the full box empties at the first key
    EXPECT_EQ(lastCommand(), QByteArray(">(01 DL 007)\r\n"));
    type(QStringLiteral("a"));
    EXPECT_EQ(lastCommand(), QByteArray(">(01 DL 00A)\r\n"));

    // Typing into a box already three characters long starts it over, so 1234 leaves 4; a letter
    // is then raised, giving 4B.
    QTest::keyClicks(form.txtRecordNumber, QStringLiteral("1234"));
    EXPECT_EQ(form.txtRecordNumber->text(), QStringLiteral("4"));
    QTest::keyClicks(form.txtRecordNumber, QStringLiteral("b"));
    EXPECT_EQ(form.txtRecordNumber->text(), QStringLiteral("4B"));
}

TEST_F(ViewerTest, RefusedNumbersAreReportedAndNotRequested)
{
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("101")}) {
        // The command count taken before typing shows that no request went out.
        const auto sent = env.model().commands().size();
        env.prompts().expectMsgBox(QStringLiteral("Invalid Record Number!"));
        type(typed);
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Record"));
        EXPECT_EQ(form.txtRecordNumber->text(), QString());
        EXPECT_EQ(env.model().commands().size(), sent);
        EXPECT_TRUE(env.state().gbInvalidEntry);
    }
}

TEST_F(ViewerTest, LeavingTheBoxChecksTheNumberUnlessExitTakesTheFocus)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txtRecordNumber->setFocus();
    QTest::keyClick(form.txtRecordNumber, Qt::Key_Tab);  // a full box is left as it is
    EXPECT_FALSE(form.txtRecordNumber->hasFocus());
    EXPECT_EQ(form.txtRecordNumber->text(), QStringLiteral("999"));

    form.txtRecordNumber->setFocus();
    // Moving the focus to Get Data completes a short entry, 5 becoming 005.
    form.txtRecordNumber->setText(QStringLiteral("5"));
    form.cmdGetData->setFocus();
    EXPECT_EQ(form.txtRecordNumber->text(), QStringLiteral("005"));

    // Alt+G clicks Get Data while the focus stays in the box.
    form.txtRecordNumber->setFocus();
    form.txtRecordNumber->setText(QStringLiteral("6"));
    form.cmdGetData->click();
    // The request still goes out as 006 although the box was never left, so completion also
    // happens when the request is made.
    EXPECT_EQ(lastCommand(), QByteArray(">(01 DL 006)\r\n"));

    form.txtRecordNumber->setFocus();
    form.txtRecordNumber->setText(QStringLiteral("0"));
    form.cmdCancel->setFocus();  // no complaint on the way out
    EXPECT_TRUE(env.prompts().shown().empty());

    form.txtRecordNumber->setFocus();
    env.prompts().expectMsgBox(QStringLiteral("Invalid Record Number!"));
    // Leaving toward Print does check, so the 0 still in the box is refused and the box is
    // emptied.
    form.cmdPrint->setFocus();
    EXPECT_EQ(form.txtRecordNumber->text(), QString());
}

TEST_F(ViewerTest, PagesGoOnTopAndUnloggedRecordsAreMarked)
{
    // Each new page goes in front of the earlier text. A record beyond the logged count gets a
    // "not logged yet" note after its page.
    type(QStringLiteral("1"));
    type(QStringLiteral("2"));
    EXPECT_EQ(form.text(), shown("002") + shown("001"));
    type(QStringLiteral("42"));
    EXPECT_EQ(form.text(), shown("042") + QStringLiteral("\r\nRecord 042 not logged yet!\r\n\r\n") +
                               shown("002") + shown("001"));
}

// The heading and a shutdown record's fault label are the user's text; holding the words of
// the no-data reply does not make a record unlogged.
TEST_F(ViewerTest, RecordsHoldingTheNoDataWordsAreLoggedRecords)
{
    // Thirty records make 10 logged and 31 not, while both the heading and the fault label hold
    // the no-data words.
    env.model().setRecordCount(30);
    env.model().program(DefaultProgramWith("RTU-2 NO DATA AVAILABLE", "NO DATA AVAILABLE"));
    type(QStringLiteral("1"));
    type(QStringLiteral("10"));
    EXPECT_EQ(form.text(), shown("010") + shown("001"));
    EXPECT_TRUE(form.text().startsWith(QStringLiteral("RTU-2 NO DATA AVAILABLE\r\nRECORD 010")));
    EXPECT_TRUE(form.text().contains(QStringLiteral("FIRST FAULT\r\n10\r\nNO DATA AVAILABLE\r\n")));
    EXPECT_FALSE(form.text().contains(QStringLiteral("not logged yet!")));

    type(QStringLiteral("31"));
    EXPECT_EQ(form.text(), shown("031") + QStringLiteral("\r\nRecord 031 not logged yet!\r\n\r\n") +
                               shown("010") + shown("001"));
}

TEST_F(ViewerTest, TextBeyondTheLimitIsClearedBeforeTheNextPage)
{
    form.txtRecordNumber->setText(QStringLiteral("001"));
    // Get Data is clicked until the text passes kTextLimit, and no box appears while it fills. The
    // next click clears the text first, then shows only its own page.
    while (form.text().size() <= frmGetDatalogRecord::kTextLimit)
        form.cmdGetData->click();
    EXPECT_TRUE(env.prompts().shown().empty());
    env.prompts().expectMsgBox(
        QStringLiteral("Datalog Text Exceed's Limit. Press OK to Clear Text."));
    form.cmdGetData->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Text Limit Reached"));
    EXPECT_EQ(form.text(), shown("001"));
}

TEST_F(ViewerTest, PrintMakesOneJobPerCopyUnderTheReportTitle)
{
    QTemporaryDir pdfs;
    env.services().printer().setPdfFolder(pdfs.path());
    type(QStringLiteral("1"));
    // This printer answer leads to two copies, hence two job files and gNumCopies 2.
    env.prompts().expectPrinter(PrinterChoice{1, 1, 2, {}});
    form.cmdPrint->click();
    const QStringList jobs = env.services().printer().jobFiles();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(env.state().gNumCopies, 2);
    for (const QString& job : jobs) {
        const QStringList lines = pdfText(job).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0].simplified(),
                  QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR DATALOG REPORT"));
        EXPECT_GE(lines[0].indexOf(QLatin1Char('N')), 20);  // indented by 27 blanks
        // Two empty lines, then the text from its first line.
        EXPECT_EQ(lines[1].trimmed(), QString());
        EXPECT_EQ(lines[2].trimmed(), QString());
        EXPECT_EQ(lines[3].trimmed(), shown("001").section(QStringLiteral("\r\n"), 0, 0).trimmed());
    }
    // With no printer choice, nothing more is printed and the file count stays at two.
    env.prompts().expectPrinter(std::nullopt);
    form.cmdPrint->click();
    EXPECT_EQ(env.services().printer().jobFiles().size(), 2);
}

TEST_F(ViewerTest, LogToDatabaseOpensTheRecordFormForRetrieval)
{
    type(QStringLiteral("1"));
    std::vector<bool> opened;
    QString textMeanwhile = QStringLiteral("unset");
    // The database form opener records its owner and flag, and samples the viewer's text while it
    // is open; that text must already be empty.
    env.services().windows.frmtblDatalogs = [&](Services&, QWidget* owner, bool OK) {
        EXPECT_EQ(owner, &form);
        opened.push_back(OK);
        textMeanwhile = form.text();
    };
    form.cmsGet100DL->click();
    EXPECT_EQ(opened, std::vector<bool>{true});
    EXPECT_EQ(textMeanwhile, QString());
    // After the database form returns, the viewer shows a completion note; Exit then hides the
    // form and empties its text.
    EXPECT_EQ(form.text(), QStringLiteral("Database Operation Completed."));
    form.cmdCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.text(), QString());
}

// While a request runs nothing else asks the device: a second Get Data, Enter or Log 100 in
// the meantime starts nothing, so no page is lost or glued to another.
TEST_F(ViewerTest, NoSecondRequestWhileOneRuns)
{
    // A late reply keeps the first request running. Once that command is out, the clock's event
    // hook tries Get Data, Log 100 and Enter with 30, and each must start nothing while both
    // buttons are disabled.
    env.model().faults().lateMs = 2000;
    int opened = 0;
    env.services().windows.frmtblDatalogs = [&](Services&, QWidget*, bool) { ++opened; };
    bool offMeanwhile = false;
    bool tried = false;
    const qsizetype sent = env.model().commands().size();
    env.clock().onEvents = [&] {
        if (tried || env.model().commands().size() == sent)
            return;
        tried = true;
        offMeanwhile = !form.cmdGetData->isEnabled() && !form.cmsGet100DL->isEnabled();
        form.cmdGetData_Click();
        form.cmsGet100DL_Click();
        form.txtRecordNumber->setText(QStringLiteral("30"));
        QTest::keyClick(form.txtRecordNumber, Qt::Key_Return);
    };
    form.txtRecordNumber->setFocus();
    form.txtRecordNumber->setText(QStringLiteral("002"));
    form.cmdGetData->click();
    env.clock().onEvents = nullptr;

    EXPECT_TRUE(offMeanwhile);
    // Only the first command reaches the device, no database form opens, and the text holds just
    // record 002.
    EXPECT_EQ(env.model().commands().mid(sent), QList<QByteArray>{">(01 DL 002)\r\n"});
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(form.text(), shown("002"));
    EXPECT_TRUE(form.cmdGetData->isEnabled());
    EXPECT_TRUE(form.cmsGet100DL->isEnabled());
}

// Exit and the close box end a request to a silent device at once, with no error box.
TEST_F(ViewerTest, ExitOrTheCloseBoxEndASilentRequest)
{
    // Runs once with Exit and once with the close box, each time on a fresh viewer against a
    // silent device.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        frmGetDatalogRecord viewer(env.services());
        viewer.show();
        env.model().faults().silent = true;
        qint64 endedAt = -1;
        env.clock().onEvents = [&] {
            if (endedAt >= 0)
                return;
            // The first check point notes the clock time and ends the viewer. The request must
            // then stop within a second, with the form hidden and its text empty.
            endedAt = env.clock().elapsedMs();
            if (closeBox)
                viewer.close();
            else
                viewer.cmdCancel->click();
        };
        viewer.cmdGetData->click();
        env.clock().onEvents = nullptr;

        ASSERT_GE(endedAt, 0);
        EXPECT_LT(env.clock().elapsedMs() - endedAt, 1000);
        EXPECT_FALSE(viewer.isVisible());
        EXPECT_EQ(viewer.text(), QString());
    }
}

// A box a refusal has emptied is not refused again when the next click takes the focus away.
TEST_F(ViewerTest, AnEmptiedBoxIsNotRefusedAgainOnLeaving)
{
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txtRecordNumber->setFocus();
    env.prompts().expectMsgBox(QStringLiteral("Invalid Record Number!"));
    type(QStringLiteral("0"));
    ASSERT_EQ(form.txtRecordNumber->text(), QString());
    form.txtRecordNumber->setFocus();
    // After the refusal has emptied the box, moving the focus away twice adds no second error box.
    form.cmsGet100DL->setFocus();
    form.cmdPrint->setFocus();
    EXPECT_EQ(env.prompts().shown().size(), 1u);

    // A new number typed is checked again.
    form.txtRecordNumber->setFocus();
    // Typing again arms the check once more, so leaving with 0 is refused a second time.
    QTest::keyClicks(form.txtRecordNumber, QStringLiteral("0"));
    env.prompts().expectMsgBox(QStringLiteral("Invalid Record Number!"));
    form.cmdPrint->setFocus();
    EXPECT_EQ(env.prompts().shown().size(), 2u);
}

}  // namespace
