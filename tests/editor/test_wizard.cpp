/*
 * Runs the whole configure wizard from the main window through its modal steps. Each step blocks
 * inside its own modal display once shown, so it is driven from a queued callback. whenShown polls
 * the top-level widgets on zero-delay timers until a visible window of the wanted type appears,
 * then acts on it. The callbacks are nested, so each one queues the handler for the next step
 * before clicking the button that opens it. The fixture replaces the window openers for the start
 * dialog, the steps and the transfer: the start choice comes from the start field, and loading
 * reads default.pgm from the test folder.
 */
#include "WizardTestSupport.h"

#include <ScreenLabels.h>
#include <WizardSteps.h>
#include <frm3Button.h>
#include <frmDisplayConfig.h>
#include <frmMain.h>
#include <frmProgramChannels.h>
#include <frmProgramGlobal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kq;
using namespace kq::test;

namespace {

template <typename T>
T* shownWindow()
{
    // Only visible windows count, so a step that has been hidden but not yet destroyed is skipped.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

// Acts on the wizard step of type T once it is on screen (inside its modal display).
template <typename T>
void whenShown(std::function<void(T&)> act, int tries = 200)
{
    // A zero-delay timer fires once the event loop runs again, which happens inside the modal
    // display of the step being waited for.
    QTimer::singleShot(0, [act, tries] {
        if (T* w = shownWindow<T>()) {
            act(*w);
        } else if (tries > 0) {
            // Each miss queues another check with one fewer try. Once tries reach zero, the test
            // records a failure instead of waiting forever.
            whenShown<T>(act, tries - 1);
        } else {
            ADD_FAILURE() << "window " << T::staticMetaObject.className() << " never shown";
        }
    });
}

QList<QByteArray> lines(const QByteArray& bytes)
{
    // Splitting on the newline leaves the carriage return at the end of each line, which the
    // expected lines below include.
    return bytes.split('\n');
}

class WizardTest : public ::testing::Test
{
protected:
    WizardTest()
    {
        WindowOpeners& w = env.services().windows;
        // The start dialog only stores the start field in gDefaultChoice. The first test runs the
        // starts 0, 1 and 2.
        w.frm3Button = [this](Services& s, QWidget*) { s.state.gDefaultChoice = start; };
        w.frmProgramGlobal = openProgramGlobal;
        w.frmDisplayConfig = openDisplayConfig;
        w.frmViewScreens = openViewScreens;
        // The transfer loads default.pgm from the test folder, then sets gUploadCheck and iStatus.
        w.frmTransferData = [](Services& s, QWidget*) {
            QString name = s.folder().file(QStringLiteral("default.pgm"));
            LoadProgramFile(s, name, 0);
            s.state.gUploadCheck = 1;
            s.state.iStatus = 0;
        };
    }

    // Goes on from each step to the next with its own Save.
    void forwardToTheSheet(std::function<void(frmDisplayConfig&)> atSheet)
    {
        // Each handler registers the next step's handler before clicking its own button, so the
        // next check is already queued when the next modal display starts.
        whenShown<frmProgramGlobal>([this, atSheet](frmProgramGlobal& g) {
            whenShown<frmProgramChannels>([this, atSheet](frmProgramChannels& c) {
                whenShown<frmHomeScreen>([this, atSheet](frmHomeScreen& h) {
                    whenShown<frmViewScreens>([this, atSheet](frmViewScreens& v) {
                        whenShown<frmDisplayConfig>([this, atSheet](frmDisplayConfig& d) {
                            sheetReached = true;
                            atSheet(d);
                        });
                        v.cmdProgram->click();
                    });
                    h.cmdProgram->click();
                });
                c.cmdSave->click();
            });
            g.cmdSave->click();
        });
    }

    void exitSheet(frmDisplayConfig& d)
    {
        // Command1_Click(3) asks to exit; answering Yes closes the sheet and unwinds every step.
        env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to EXIT?"), mbYes);
        d.Command1_Click(3);
    }

    WizardEnv env;
    int start = 0;
    bool sheetReached = false;
};

}  // namespace

TEST_F(WizardTest, ConfigureRunsTheWizardFromEachStartToTheSheet)
{
    for (int choice : {0, 1, 2}) {
        start = choice;
        sheetReached = false;
        frmMain main(env.services());
        // Start 2 shows an open-file prompt, answered here with the path of default.pgm.
        if (choice == 2)
            env.prompts().expectOpenFile(env.path(QStringLiteral("default.pgm")));
        forwardToTheSheet([this](frmDisplayConfig& d) {
            EXPECT_EQ(d.mode(), kSheetWizardStep);
            exitSheet(d);
        });
        main.mnuProgramKQ7400_Click();
        EXPECT_TRUE(sheetReached) << choice;
        EXPECT_EQ(env.state().gProgramTable, ProgramTable()) << "Configure clears the table";
        EXPECT_EQ(shownWindow<QDialog>(), nullptr) << "every step has unwound";
    }
}

TEST_F(WizardTest, AFullRunSavesTheValuesSetAndNothingElse)
{
    frmMain main(env.services());
    const QString saved = env.path(QStringLiteral("Pump.pgm"));
    // This handler is queued before forwardToTheSheet's handler for the same step, so the values
    // are set before that handler clicks Save.
    whenShown<frmProgramGlobal>([](frmProgramGlobal& g) {
        g.optOutputType[0][1]->setChecked(true);
        g.medOutputDelayTime[0]->setText(QStringLiteral("7"));
        g.medAnnNodeNumber->setText(QStringLiteral("5"));
        g.chkStop[0]->setChecked(true);
        g.chkStop[2]->setChecked(true);
        g.optBarGraph[1]->setChecked(true);
        g.txtDataLogHeader->setText(QStringLiteral("Pump station"));
    });
    forwardToTheSheet([this, saved](frmDisplayConfig& d) {
        env.prompts().expectSaveFile(saved);
        d.Command1_Click(1);
        exitSheet(d);
    });
    main.mnuProgramKQ7400_Click();
    ASSERT_TRUE(sheetReached);

    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> got = lines(file.readAll());
    const QList<QByteArray> template_ = lines(env.readFile(QStringLiteral("default.pgm")));
    ASSERT_EQ(got.size(), template_.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QByteArray& line = got[i];
        QByteArray expected = template_[i];
        // Only three lines of the saved file may differ from default.pgm. Row 112 holds output 1's
        // type NC and delay 007. Row 117 ends with node 005, bar graph 1 and stop mask 5. Row 122
        // holds the heading padded to 30 characters and the interval. The date and time lines
        // follow the clock and are skipped.
        if (line.startsWith(">(112P"))
            expected = ">(112PNCN007 NON000 NON000 NON000)\r";
        else if (line.startsWith(">(117P"))
            expected = ">(117P005 010 005 1 5)\r";
        else if (line.startsWith(">(122P"))
            expected = ">(122PPump station" + QByteArray(18, ' ') + " 015)\r";
        else if (line.startsWith(">(113P") || line.startsWith(">(114P"))
            continue;
        EXPECT_EQ(line, expected) << i;
    }
}

TEST_F(WizardTest, TheSheetGoesBackToTheViewScreens)
{
    frmMain main(env.services());
    forwardToTheSheet([this](frmDisplayConfig& d) {
        // Previous Screen on the sheet reopens the view screens, and cancelling there unwinds
        // every step.
        whenShown<frmViewScreens>([this](frmViewScreens& v) {
            env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbYes);
            v.cmdCancel->click();
        });
        d.cmdBackAScreen->click();
    });
    main.mnuProgramKQ7400_Click();
    EXPECT_TRUE(sheetReached);
    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(shownWindow<QDialog>(), nullptr);
}

TEST_F(WizardTest, PreviousScreensWalkBackAndCancelUnwindsEveryStep)
{
    frmMain main(env.services());
    whenShown<frmProgramGlobal>([this](frmProgramGlobal& g) {
        whenShown<frmProgramChannels>([this](frmProgramChannels& c) {
            whenShown<frmHomeScreen>([this](frmHomeScreen& h) {
                whenShown<frmProgramChannels>([this](frmProgramChannels& c2) {
                    whenShown<frmProgramGlobal>([this](frmProgramGlobal& g2) {
                        // After walking back through two steps, the global step still shows the
                        // node typed before its first Save.
                        EXPECT_EQ(g2.medAnnNodeNumber->text(), QStringLiteral("42"));
                        env.prompts().expectMsgBox(
                            QStringLiteral("Are You SURE you want to CANCEL?"), mbYes);
                        g2.cmdCancel->click();
                    });
                    c2.cmdBackAScreen->click();
                });
                h.cmdBackAScreen->click();
            });
            c.cmdSave->click();
        });
        g.medAnnNodeNumber->setText(QStringLiteral("42"));
        g.cmdSave->click();
    });
    main.mnuProgramKQ7400_Click();
    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(shownWindow<QDialog>(), nullptr);
    // Cancel leaves the table default-constructed, even though Save was clicked on the way
    // forward.
    EXPECT_EQ(env.state().gProgramTable, ProgramTable());
}
