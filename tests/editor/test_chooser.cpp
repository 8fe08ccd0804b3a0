/*
 * Tests the three-button chooser in mode one: its captions, and what openChooser leaves in the
 * shared state after each answer. Because openChooser blocks in a modal loop, each test queues its
 * click or dismissal through whenShown before the call. After openChooser returns, gDefaultChoice
 * holds the answer, while gChoice reads 3 and g3ButtonMode 0 whatever was pressed.
 */
#include <Forms.h>
#include <TestEnv.h>
#include <frm3Button.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kq;
using namespace kq::test;

namespace {

// Acts on the chooser as soon as it is shown modally.
void whenShown(const std::function<void(frm3Button&)>& act)
{
    // A zero-delay timer fires only once an event loop runs, which here is the chooser's modal
    // loop, so this must be queued before openChooser is called.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* chooser = qobject_cast<frm3Button*>(w); chooser && chooser->isVisible()) {
                act(*chooser);
                return;
            }
        }
        // Reached only when no visible frm3Button exists at the moment the timer fires.
        ADD_FAILURE() << "the chooser is not open";
    });
}

}  // namespace

TEST(Chooser, ShowsTheConfigureCaptionsInModeOne)
{
    TestEnv env;
    env.state().g3ButtonMode = 1;
    frm3Button chooser(env.services());
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Configure KQ-7400 Annunciator"));
    const char* captions[] = {"Create New", "Retrieve from KQ-7400", "Retrieve from File",
                              "Cancel"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chooser.cmdButton[static_cast<size_t>(i)]->text(), QLatin1String(captions[i]));
    EXPECT_EQ(chooser.sb3Button->panelText(1), QStringLiteral("Please Select an Option"));
}

TEST(Chooser, AnswerIsCopiedThenTheInstanceIsReleased)
{
    // A fresh TestEnv for each index keeps one answer's state from leaking into the next; index 3
    // is Cancel, so gDefaultChoice matches the button index in all four cases.
    for (int index = 0; index < 4; ++index) {
        TestEnv env;
        env.state().g3ButtonMode = 1;
        whenShown([index](frm3Button& c) { c.cmdButton[static_cast<size_t>(index)]->click(); });
        openChooser(env.services(), nullptr);
        // Released before the caller goes on to the editor windows, which read gChoice.
        EXPECT_EQ(env.state().gDefaultChoice, index);
        EXPECT_EQ(env.state().gChoice, 3) << "released";
        EXPECT_EQ(env.state().g3ButtonMode, 0);
    }
}

TEST(Chooser, CloseBoxAndEscapeAnswerCancel)
{
    for (bool escape : {false, true}) {
        TestEnv env;
        env.state().g3ButtonMode = 1;
        // gChoice starts at 1, and both dismissals must still end with 3, the Cancel index, in
        // gChoice and gDefaultChoice alike.
        env.state().gChoice = 1;
        whenShown([escape](frm3Button& c) {
            if (escape)
                QTest::keyClick(&c, Qt::Key_Escape);
            else
                c.close();
        });
        openChooser(env.services(), nullptr);
        EXPECT_EQ(env.state().gChoice, 3) << escape;
        EXPECT_EQ(env.state().gDefaultChoice, 3);
        EXPECT_EQ(env.state().g3ButtonMode, 0);
    }
}
