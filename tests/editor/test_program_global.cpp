/*
 * Checks the global-settings step in both directions: table cells loaded into its widgets, and
 * widgets written back on Save under per-field formatting rules. The fixture seeds cells with
 * set() before open() builds the step. Each test then works the widgets, queues the message boxes
 * it expects through env.prompts(), and reads the stored cells back with cell(). Further tests
 * cover the checks that block Save on each keyboard route, the interval check that only warns, the
 * heading checks, Cancel and the close box storing nothing, and the clock timer's lifetime.
 */
#include "WizardTestSupport.h"

#include <frmProgramGlobal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kq;
using namespace kq::test;

namespace {

class ProgramGlobalTest : public WizardStepTest
{
protected:
    std::unique_ptr<frmProgramGlobal> open()
    {
        // After a Save that passes every check, env.opened is expected to hold exactly this name;
        // after any refusal or cancel, it stays empty.
        return openStep<frmProgramGlobal>("frmProgramChannels");
    }
    void set(int row, int col, const char* text)
    {
        // Writes into the shared table; the tests call it before open() so the step finds the
        // seeded values when it loads.
        env.state().gProgramTable.set(row, col, QLatin1String(text));
    }
};

}  // namespace

TEST_F(ProgramGlobalTest, ShowsTheTableAndStoresItBackByTheFieldRules)
{
    set(112, 3, "007");
    set(112, 7, "NS");
    set(112, 8, "L");
    set(112, 4, "NC");
    set(117, 4, "x");
    set(117, 5, "A");
    // The delays of outputs 5 and 6, the node, the interval, the date and the time are not seeded
    // here, so their shown values come from the fixture's starting table and clock.
    auto w = open();
    EXPECT_EQ(w->medOutputDelayTime[0]->text(), QStringLiteral("7"));
    EXPECT_EQ(w->medOutputDelayTime[4]->text(), QStringLiteral("5"));
    EXPECT_EQ(w->medOutputDelayTime[5]->text(), QStringLiteral("10"));
    EXPECT_EQ(w->medAnnNodeNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(w->medDLInterval->text(), QStringLiteral("015"));
    EXPECT_EQ(w->cboDate->currentText(), QStringLiteral("09/18/2001"));
    EXPECT_EQ(w->cboTime->currentText(), QStringLiteral("14:05:09"));
    // The time box is disabled and its text follows the clock, as the stored time after the clock
    // moves on shows.
    EXPECT_FALSE(w->cboTime->isEnabled());
    EXPECT_TRUE(w->optOutputType[0][0]->isChecked());
    EXPECT_TRUE(w->optOutputType[1][1]->isChecked());
    EXPECT_FALSE(w->optOutputType[2][0]->isChecked() || w->optOutputType[2][1]->isChecked())
        << "\"NS\" on output 3 selects nothing";
    // The seeded x in the bar-graph cell matches neither option, so neither is checked, and Save
    // writes the x back unchanged.
    EXPECT_FALSE(w->optBarGraph[0]->isChecked() || w->optBarGraph[1]->isChecked());
    // Cell 117,5 holds a hex stop mask: A is binary 1010, so boxes 1 and 3 are ticked; unticking
    // both below stores 0.
    const bool ticks[] = {false, true, false, true};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w->chkStop[static_cast<size_t>(k)]->isChecked(), ticks[k]) << k;

    w->medAnnNodeNumber->setText(QStringLiteral("5"));
    w->medOutputDelayTime[1]->clear();
    w->txtDataLogHeader->setText(QStringLiteral("Pump station"));
    w->chkStop[1]->setChecked(false);
    w->chkStop[3]->setChecked(false);
    // Moving the test clock on two seconds and calling the timer slot directly updates the shown
    // time without waiting for the real timer.
    env.clock().advance(2000);
    w->Timer2_Timer();
    w->cmdSave->click();

    EXPECT_EQ(env.opened, QStringList{QStringLiteral("frmProgramChannels")});
    EXPECT_FALSE(w->isVisible());
    // The node is stored with three digits, so 5 becomes 005.
    EXPECT_EQ(cell(117, 3), QStringLiteral("005"));
    EXPECT_EQ(cell(112, 3), QStringLiteral("007"));
    EXPECT_EQ(cell(112, 6), QStringLiteral("000")) << "an emptied delay keeps its three digits";
    EXPECT_EQ(cell(112, 7), QStringLiteral("NS"));
    EXPECT_EQ(cell(112, 4), QStringLiteral("NC"));
    // The second field of each output, column 3k+2, is always written as N, so the L seeded in
    // column 8 is replaced.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cell(112, 3 * k + 2), QStringLiteral("N")) << k;
    EXPECT_EQ(cell(117, 4), QStringLiteral("x"));
    EXPECT_EQ(cell(117, 5), QStringLiteral("0"));
    // The heading is padded with spaces to 30 characters: 12 letters plus 18 spaces.
    EXPECT_EQ(cell(122, 1), QStringLiteral("Pump station") + QString(18, QLatin1Char(' ')));
    EXPECT_EQ(cell(122, 2), QStringLiteral("015"));
    EXPECT_EQ(cell(113, 1), QStringLiteral("14:05:11")) << "the time shown when saving";
    EXPECT_EQ(cell(114, 1), QStringLiteral("09/18/2001"));
}

TEST_F(ProgramGlobalTest, StopMaskAndOptionsAreStored)
{
    auto w = open();
    w->chkStop[0]->setChecked(true);
    w->chkStop[2]->setChecked(true);
    w->optOutputType[0][2]->setChecked(true);
    w->optBarGraph[1]->setChecked(true);
    w->cmdSave->click();
    // Boxes 0 and 2 give the stop mask 1 + 4 = 5. The third type option on output 1 stores NS, and
    // the second bar-graph option stores 1.
    EXPECT_EQ(cell(117, 5), QStringLiteral("5"));
    EXPECT_EQ(cell(112, 1), QStringLiteral("NS"));
    EXPECT_EQ(cell(117, 4), QStringLiteral("1"));
}

TEST_F(ProgramGlobalTest, ARefusedNodeBlocksSaveOnEveryKeyboardRoute)
{
    auto w = open();
    const QString message = QStringLiteral("Invalid Node Number, Valid Values are 1-99!");
    w->medAnnNodeNumber->setFocus();
    w->medAnnNodeNumber->clear();

    // Alt+S, the Save shortcut, must raise the node refusal instead of saving.
    env.prompts().expectMsgBox(message);
    QTest::keyClick(w->medAnnNodeNumber, Qt::Key_S, Qt::AltModifier);
    QTest::qWait(150);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Node Number"));
    QTest::keyClick(w->medAnnNodeNumber, Qt::Key_Return);
    env.prompts().expectMsgBox(message);
    // Moving the focus away raises the refusal again, and the node box keeps the focus.
    MoveFocus(w->medDLInterval);
    EXPECT_TRUE(w->medAnnNodeNumber->hasFocus());
    // Answering No to Escape's cancel prompt leaves the window open, opens nothing and leaves the
    // node cell at 001.
    env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbNo);
    QTest::keyClick(w->medAnnNodeNumber, Qt::Key_Escape);
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_EQ(cell(117, 3), QStringLiteral("001"));
    EXPECT_TRUE(w->isVisible());

    QTest::keyClicks(w->medAnnNodeNumber, QStringLiteral("99"));
    QTest::keyClick(w->medAnnNodeNumber, Qt::Key_S, Qt::AltModifier);
    // Alt+letter clicks the button after a short animation; a loaded machine may take longer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell(117, 3) == QStringLiteral("099"); }, 5000));
}

TEST_F(ProgramGlobalTest, AShortIntervalIsWarnedAboutButStored)
{
    auto w = open();
    w->medDLInterval->setFocus();
    w->medDLInterval->setText(QStringLiteral("3"));
    // An interval below 5 is only warned about: unlike the node, it does not hold the focus, and
    // Save stores it as 003.
    env.prompts().expectMsgBox(QStringLiteral("Invalid Interval Time, Valid Values are 5-999!"));
    MoveFocus(w->medAnnNodeNumber);
    EXPECT_TRUE(w->medAnnNodeNumber->hasFocus()) << "the interval does not hold the focus";
    w->cmdSave->click();
    EXPECT_EQ(cell(122, 2), QStringLiteral("003"));
}

TEST_F(ProgramGlobalTest, HeadingChecksRunOnLeavingAndOnCtrlLButNotOnEnter)
{
    auto w = open();
    QLineEdit* heading = w->txtDataLogHeader;
    heading->setFocus();
    heading->clear();
    // No message is queued, so Enter in a blank heading must not run the check.
    QTest::keyClick(heading, Qt::Key_Return);
    const QString blank = QStringLiteral("Invalid Datalog header, Header Cannot be Blank!");
    env.prompts().expectMsgBox(blank);
    // Ctrl+L runs the heading check without typing a character into the box.
    QTest::keyClick(heading, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Datalog Header"));
    EXPECT_TRUE(heading->text().isEmpty()) << "Ctrl+L adds no character";

    env.prompts().expectMsgBox(blank);
    MoveFocus(w->medDLInterval);
    EXPECT_TRUE(w->medDLInterval->hasFocus()) << "the heading does not hold the focus";
    QTest::mouseClick(heading, Qt::LeftButton);  // the same refusal is not repeated
    heading->setText(QStringLiteral("x"));
    heading->clear();
    // Once the text has been changed and emptied again, the next click brings the blank message
    // back.
    env.prompts().expectMsgBox(blank);
    QTest::mouseClick(heading, Qt::LeftButton);

    heading->setFocus();
    env.prompts().expectMsgBox(
        QStringLiteral("Invalid Character - * - Cannot use this Character!"));
    // The asterisk is refused as it is typed and dropped, so Tank1 remains.
    QTest::keyClicks(heading, QStringLiteral("Tank*1"));
    EXPECT_EQ(heading->text(), QStringLiteral("Tank1"));
    EXPECT_TRUE(env.prompts().allAnswered());
}

TEST_F(ProgramGlobalTest, CancelAndTheCloseBoxStoreNothing)
{
    const ProgramTable before = env.state().gProgramTable;
    {
        auto w = open();
        w->medAnnNodeNumber->setText(QStringLiteral("42"));
        // Answering No keeps the window shown; Yes then hides it and records mbYes in gChoice.
        env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbNo);
        w->cmdCancel->click();
        EXPECT_TRUE(w->isVisible());
        env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbYes);
        w->cmdCancel->click();
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(env.state().gChoice, mbYes);
    }
    {
        auto w = open();
        w->medAnnNodeNumber->setText(QStringLiteral("42"));
        // The close box hides the window with no prompt and, like Cancel, stores nothing.
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(env.state().gProgramTable, before);
    EXPECT_TRUE(env.opened.isEmpty());
}

TEST_F(ProgramGlobalTest, TheClockRunsUntilTheWindowUnloads)
{
    auto w = open();
    EXPECT_TRUE(w->Timer2->isActive());
    // The clock timer ticks every 900 ms from opening and stops once Save closes the window.
    EXPECT_EQ(w->Timer2->interval(), 900);
    w->cmdSave->click();
    EXPECT_FALSE(w->Timer2->isActive());
}
