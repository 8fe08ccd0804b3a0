/*
 * Tests the editor kit shared by the wizard steps: three-digit padding, the characters device
 * labels may hold, and the field checks that run when the focus leaves a box or Save is reached. A
 * Step widget holds two range-checked number boxes, a box that only warns, a list, a check box, a
 * filtered text box, Save and Cancel. EditorKitTest answers scripted prompts and drives each way
 * out of a refused box. EditorKitRealBoxes shows real message boxes and accepts each one from a
 * timer, so focus and event order can be checked with a modal box really open.
 */
#include "WizardTestSupport.h"

#include <EditorKit.h>
#include <FolderServices.h>
#include <Forms.h>
#include <NoDeviceSerial.h>
#include <NumberingMaps.h>
#include <QtPrompts.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace kq;
using namespace kq::test;

// Blanks are trimmed and the rest is left-padded with zeros to three digits. "" becomes "000", and
// a longer value such as "1234" is kept as it is.
TEST(ThreeDigitRule, PadsToThreeDigits)
{
    struct Case
    {
        const char* box;
        const char* stored;
    } cases[] = {{"5", "005"}, {"12", "012"}, {"120", "120"}, {" 7 ", "007"},
                 {"", "000"},  {"  ", "000"}, {"7  ", "007"}, {"1234", "1234"}};
    for (const Case& c : cases)
        EXPECT_EQ(ThreeDigitRule(QLatin1String(c.box)), QLatin1String(c.stored)) << c.box;
}

// BuildInvalidChars fills gInvalidChars. FirstInvalidLabelChar returns the first refused
// character, or a null QChar when there is none.
TEST(LabelCharacters, RefusedCharactersOfDeviceLabels)
{
    AppState s;
    BuildInvalidChars(s);
    EXPECT_EQ(FirstInvalidLabelChar(QStringLiteral("PUMP (1)"), s.gInvalidChars), QChar('('));
    EXPECT_EQ(FirstInvalidLabelChar(QStringLiteral("LOW OIL-2 #5 %/+."), s.gInvalidChars), QChar());
    // A character outside the allowed set, such as the euro sign, is refused too.
    EXPECT_EQ(FirstInvalidLabelChar(QStringLiteral("A\u20ACB"), s.gInvalidChars), QChar(0x20AC));
    for (QChar c : QStringLiteral("09AZaz #%+-./"))
        EXPECT_TRUE(IsLabelKeyChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("()*,:;\"'<>\\_~!"))
        EXPECT_FALSE(IsLabelKeyChar(c)) << int(c.unicode());
}

namespace {

// A step with two checked number boxes (each refuses a value below 10), a warned box, a
// list, a check box, Save and Cancel.
class Step : public WizardStep
{
public:
    // Constructed with no parent, so the fixture owns it and shows it as its own window.
    explicit Step(Services& s) : WizardStep(s, nullptr)
    {
        auto* layout = new QVBoxLayout(this);
        // std::ref lets the loop assign each new box into the member pointer itself, not into a
        // copy.
        for (NumericBox*& box : {std::ref(a), std::ref(b), std::ref(warned)}) {
            box = new NumericBox(3, this);
            layout->addWidget(box);
        }
        a->setObjectName(QStringLiteral("a"));
        b->setObjectName(QStringLiteral("b"));
        list = new QComboBox(this);
        list->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        tick = new QCheckBox(QStringLiteral("tick"), this);
        text = new QLineEdit(this);
        // The '&' gives Save the Alt+S shortcut that several routes use.
        save = makeButton("cmdSave", QStringLiteral("&Save"), {});
        cancel = makeButton("cmdCancel", QStringLiteral("&Cancel"), {});
        for (QWidget* w : std::initializer_list<QWidget*>{list, tick, text, save, cancel})
            layout->addWidget(w);
        // Save counts only when every check still pending passes, whichever way the click arrived.
        connect(save, &QPushButton::clicked, this, [this] {
            if (checks.runPending())
                ++saved;
        });
        // Cancel goes to the step's own handler, which asks for confirmation before closing.
        connect(cancel, &QPushButton::clicked, this, &Step::cmdCancel_Click);
        // Each check is tied to its box and runs when the focus would leave that box, or before
        // Save.
        checks.add(a, [this] { return range(a, "a"); });
        checks.add(b, [this] { return range(b, "b"); });
        // A Warned verdict shows its message but still lets the focus move on and Save go through.
        checks.add(warned, [this] {
            if (LeadingNumber(warned->text()) >= 10)
                return FieldChecks::Accepted;
            m_services.prompts().MsgBox(QStringLiteral("warned"), mbOKOnly, {});
            return FieldChecks::Warned;
        });
        // Moving into Cancel does not run the pending check. It runs once the focus leaves Cancel
        // for another box.
        checks.exempt(cancel);
        // Keys and pastes pass through IsLabelKeyChar, and a refused character is shown through
        // ShowInvalidCharacter.
        auto* filter = new CharFilter(text, IsLabelKeyChar,
                                      [this](QChar c) { ShowInvalidCharacter(m_services, c); });
        // Control code 12 arrives as Ctrl+L, and it is counted instead of being typed.
        filter->onControlCode(12, [this] { ++ctrlL; });
        // Each box starts with a valid 50, so only a box a test changes can be refused.
        a->setText(QStringLiteral("50"));
        b->setText(QStringLiteral("50"));
        warned->setText(QStringLiteral("50"));
    }

    // Accepts when the box's leading number is at least 10. For example, "5" is refused with
    // "refused a", while "55" passes.
    FieldChecks::Verdict range(QLineEdit* box, const char* name)
    {
        if (LeadingNumber(box->text()) >= 10)
            return FieldChecks::Accepted;
        m_services.prompts().MsgBox(QStringLiteral("refused ") + QLatin1String(name), mbOKOnly, {});
        return FieldChecks::Refused;
    }

    NumericBox* a;
    NumericBox* b;
    NumericBox* warned;
    QComboBox* list;
    QCheckBox* tick;
    QLineEdit* text;
    QPushButton* save;
    QPushButton* cancel;
    // Counts the Save clicks whose checks all passed.
    int saved = 0;
    int ctrlL = 0;
};

// A way the user leaves a box or reaches Save.
struct Route
{
    // Shown in the failure output for the route.
    const char* name;
    std::function<void(Step&)> act;
};

class EditorKitTest : public ::testing::Test
{
protected:
    // The window must be active, otherwise focus changes and key clicks do not reach its widgets.
    void SetUp() override
    {
        step = std::make_unique<Step>(env.services());
        step->show();
        QApplication::setActiveWindow(step.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(step.get()));
    }
    // The step is deleted first, then deferred deletions are delivered, so no widget from this
    // test survives into the next.
    void TearDown() override
    {
        step.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Focus in box a, holding a refused value.
    void refuseA()
    {
        // The focus goes in first, so a's check is the one pending when the focus leaves.
        step->a->setFocus();
        step->a->clear();
        QTest::keyClicks(step->a, QStringLiteral("5"));
    }

    // The route ends in box a's one refusal: nothing stored, the focus back in a.
    void expectRefusedByA(const Route& route);

    TestEnv env;
    std::unique_ptr<Step> step;
};

// Scripts the single expected refusal, then runs the route.
void EditorKitTest::expectRefusedByA(const Route& route)
{
    env.prompts().expectMsgBox(QStringLiteral("refused a"));
    route.act(*step);
    // Alt+letter clicks a button only after a short animation, so the wait lets such a click
    // arrive before the checks.
    QTest::qWait(150);  // an animated click would land by now
    EXPECT_TRUE(env.prompts().allAnswered()) << route.name;
    EXPECT_EQ(step->saved, 0) << route.name;
    EXPECT_TRUE(step->a->hasFocus()) << route.name;
}

}  // namespace

// Each of the five ways out must give exactly one "refused a" and no save.
TEST_F(EditorKitTest, EveryRouteOutOfARefusedBoxShowsOneMessageAndStoresNothing)
{
    const Route routes[] = {
        {"Tab", [](Step& s) { QTest::keyClick(s.a, Qt::Key_Tab); }},
        {"click on another box", [](Step& s) { QTest::mouseClick(s.b, Qt::LeftButton); }},
        {"click on Save", [](Step& s) { QTest::mouseClick(s.save, Qt::LeftButton); }},
        {"Alt+S", [](Step& s) { QTest::keyClick(s.a, Qt::Key_S, Qt::AltModifier); }},
        {"Save called directly", [](Step& s) { s.save->click(); }},
    };
    // Box a is made refused again before each route, because the previous route left it holding
    // "5".
    for (const Route& route : routes) {
        refuseA();
        expectRefusedByA(route);
    }
}

// A box the user never came into (text dropped on it) is checked before anything is stored,
// whichever way Save is reached.
TEST_F(EditorKitTest, TextDroppedOnABoxIsCheckedBeforeSave)
{
    // Each route starts with the focus on Save, so box a never had the focus and only the drop
    // changed it.
    const Route routes[] = {
        {"Space on Save", [](Step& s) { QTest::keyClick(s.save, Qt::Key_Space); }},
        {"click on Save", [](Step& s) { QTest::mouseClick(s.save, Qt::LeftButton); }},
        {"Alt+S", [](Step& s) { QTest::keyClick(s.save, Qt::Key_S, Qt::AltModifier); }},
        {"Save called directly", [](Step& s) { s.save->click(); }},
    };
    for (const Route& route : routes) {
        step->save->setFocus(Qt::TabFocusReason);
        step->a->clear();
        // The drop changes the text without the box ever taking the focus.
        DropText(step->a, QStringLiteral("5"));
        ASSERT_EQ(step->a->text(), QStringLiteral("5")) << route.name;
        expectRefusedByA(route);
        // Box a is restored to a valid value for the next route.
        step->a->setText(QStringLiteral("50"));
    }
}

TEST_F(EditorKitTest, AMendedBoxLetsSaveThrough)
{
    refuseA();
    env.prompts().expectMsgBox(QStringLiteral("refused a"));
    // The first Alt+S is refused, which puts the focus back in a with its text still "5".
    QTest::keyClick(step->a, Qt::Key_S, Qt::AltModifier);
    QTest::keyClicks(step->a, QStringLiteral("5"));  // "55"
    QTest::keyClick(step->a, Qt::Key_S, Qt::AltModifier);
    // Alt+letter clicks the button after a short animation; a loaded machine may take longer.
    EXPECT_TRUE(QTest::qWaitFor([this] { return step->saved != 0; }, 5000));
    EXPECT_EQ(step->saved, 1);
}

// Return in a box is not turned into a click on Save.
TEST_F(EditorKitTest, EnterInABoxClicksNoButton)
{
    refuseA();
    QTest::keyClick(step->a, Qt::Key_Return);
    EXPECT_EQ(step->saved, 0);
    EXPECT_TRUE(step->isVisible());
    // Enter on a focused button presses it.
    step->a->setText(QStringLiteral("12"));
    QTest::keyClick(step->a, Qt::Key_Tab);
    step->save->setFocus();
    QTest::keyClick(step->save, Qt::Key_Return);
    EXPECT_EQ(step->saved, 1);
}

// The click that triggers the refusal is swallowed, so the check box stays unchecked.
TEST_F(EditorKitTest, AClickRefusedByTheCheckDoesNotReachItsWidget)
{
    refuseA();
    env.prompts().expectMsgBox(QStringLiteral("refused a"));
    QTest::mouseClick(step->tick, Qt::LeftButton);
    EXPECT_FALSE(step->tick->isChecked());
    EXPECT_TRUE(step->a->hasFocus());
}

// Both boxes hold refused values. Leaving a for b must give a's one message and must not start b's
// check, which would throw the focus back and forth.
TEST_F(EditorKitTest, TwoRefusedBoxesDoNotPingPong)
{
    step->b->setText(QStringLiteral("1"));
    refuseA();
    env.prompts().expectMsgBox(QStringLiteral("refused a"));
    QTest::mouseClick(step->b, Qt::LeftButton);
    EXPECT_TRUE(step->a->hasFocus());
    EXPECT_EQ(env.prompts().shown().size(), 1u);
}

// Cancel, Escape and the close box close or ask without running any field check.
TEST_F(EditorKitTest, CancelEscapeAndTheCloseBoxNeverCheck)
{
    refuseA();
    env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbNo);
    QTest::mouseClick(step->cancel, Qt::LeftButton);
    EXPECT_TRUE(step->isVisible());

    step->a->setFocus();
    env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbNo);
    // Escape goes through the same confirmation as the Cancel button.
    QTest::keyClick(step->a, Qt::Key_Escape);
    EXPECT_TRUE(step->isVisible()) << "Escape asks instead of closing";
    EXPECT_EQ(env.state().gChoice, mbNo);

    // Leaving Cancel for another box runs the check that was put off.
    env.prompts().expectMsgBox(QStringLiteral("refused a"));
    // Taking the focus into Cancel postpones a's check.
    step->cancel->setFocus(Qt::TabFocusReason);
    // Leaving Cancel for b runs the postponed check, which puts the focus back in a.
    step->b->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(step->a->hasFocus());

    // The close box asks nothing, and with a still refused no prompt remains unanswered.
    step->close();
    EXPECT_FALSE(step->isVisible());
    EXPECT_TRUE(env.prompts().allAnswered());
}

// The warning shows once when Save is clicked, and the save still counts.
TEST_F(EditorKitTest, AWarningLetsTheFocusMoveAndIsShownOnce)
{
    step->warned->setFocus();
    step->warned->setText(QStringLiteral("3"));
    env.prompts().expectMsgBox(QStringLiteral("warned"));
    QTest::mouseClick(step->save, Qt::LeftButton);
    EXPECT_EQ(step->saved, 1);
    EXPECT_EQ(env.prompts().shown().size(), 1u);
}

TEST_F(EditorKitTest, TheWheelLeavesAListTheUserIsNotIn)
{
    step->a->setFocus();
    // A wheel step of -120 over the list while the focus is in a. The list must ignore it.
    QWheelEvent wheel(QPointF(5, 5), step->list->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(step->list, &wheel);
    EXPECT_EQ(step->list->currentIndex(), 0);
}

TEST_F(EditorKitTest, KeyFilterRefusesCharactersWhicheverWayTheyArrive)
{
    step->text->setFocus();
    // Starting from "Ab 1" with the cursor at 4: Left moves it to 3, Delete removes "1", and
    // Backspace removes the blank, leaving "Ab".
    QTest::keyClicks(step->text, QStringLiteral("Ab 1"));
    QTest::keyClick(step->text, Qt::Key_Left);
    QTest::keyClick(step->text, Qt::Key_Delete);
    QTest::keyClick(step->text, Qt::Key_Backspace);
    EXPECT_EQ(step->text->text(), QStringLiteral("Ab"));

    env.prompts().expectMsgBox(
        QStringLiteral("Invalid Character - ) - Cannot use this Character!"));
    // A refused key shows the message titled "Invalid Character" and adds nothing.
    QTest::keyClick(step->text, Qt::Key_ParenRight, Qt::ShiftModifier);
    EXPECT_EQ(step->text->text(), QStringLiteral("Ab"));
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Character"));

    QTest::keyClick(step->text, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(step->ctrlL, 1);

    // A paste holding one refused character is rejected whole.
    QApplication::clipboard()->setText(QStringLiteral("PUMP (1)"));
    env.prompts().expectMsgBox(QStringLiteral("Invalid Character - ( -"));
    QTest::keyClick(step->text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(step->text->text(), QStringLiteral("Ab"));
    // Text set by the program is not filtered.
    step->text->setText(QStringLiteral("(set by the program)"));
    step->text->setText(QStringLiteral("Ab"));
    QApplication::clipboard()->setText(QStringLiteral("PUMP 1"));
    // With everything selected, an allowed paste replaces the whole text.
    step->text->selectAll();
    QTest::keyClick(step->text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(step->text->text(), QStringLiteral("PUMP 1"));

    // Number boxes take digits only, silently.
    step->b->setFocus();
    step->b->clear();
    // The 'x' is dropped with no message, leaving "12".
    QTest::keyClicks(step->b, QStringLiteral("1x2"));
    EXPECT_EQ(step->b->text(), QStringLiteral("12"));
}

// Only a choice made from the popup counts as a pick.
TEST_F(EditorKitTest, APickFromTheListCountsButLeavingWithAMatchingTextDoesNot)
{
    auto* combo = new QComboBox(step.get());
    combo->setEditable(true);
    combo->addItems({QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("THREE")});
    step->layout()->addWidget(combo);
    combo->show();
    std::vector<int> picks;
    // OnPick calls back with the picked index.
    OnPick(combo, step.get(), [&picks](int index) { picks.push_back(index); });

    combo->setFocus();
    combo->lineEdit()->clear();
    // Typing "TWO" and leaving matches entry 1, but it is not reported as a pick.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("TWO"));
    step->text->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(picks.empty()) << "leaving a typed text that matches an entry is no pick";

    combo->setFocus();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect item = view->visualRect(view->model()->index(2, 0));
    // Clicking row 2 of the popup reports index 2 and sets the text.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(picks, std::vector<int>{2});
    EXPECT_EQ(combo->currentText(), QStringLiteral("THREE"));
}

// A step on screen with the real message boxes, each answered as it comes up and counted.
class EditorKitRealBoxes : public ::testing::Test
{
protected:
    // The window must be active, otherwise the focus checks below would fail.
    void SetUp() override
    {
        step.show();
        QApplication::setActiveWindow(&step);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&step));
        // Every 10 ms the timer accepts any open modal message box and counts it, standing in for
        // a user pressing OK.
        QObject::connect(&answer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->accept();
            }
        });
        answer.start(10);
    }

    // Members are built in order: the folder first, then the services that use its path, then the
    // step that uses the services.
    QTemporaryDir dir;
    // Real Qt prompts and no serial device, so the refusals open genuine modal message boxes.
    const std::unique_ptr<Services> owned =
        ServicesIn(dir.path(), std::make_unique<NoDeviceSerial>(), std::make_unique<QtPrompts>(),
                   std::make_unique<TestClock>());
    Step step{*owned};
    int boxes = 0;
    QTimer answer;
};

TEST_F(EditorKitRealBoxes, ARefusalWithARealMessageBoxIsShownOnceAndKeepsTheFocus)
{
    const std::function<void()> routes[] = {
        [this] { QTest::mouseClick(step.b, Qt::LeftButton); },
        [this] { QTest::keyClick(step.a, Qt::Key_Tab); },
        [this] { QTest::keyClick(step.a, Qt::Key_S, Qt::AltModifier); },
    };
    int route = 0;
    for (const auto& act : routes) {
        // Box b holds a refused value too, so focus moving on toward b cannot produce a second
        // box.
        step.b->setText(QStringLiteral("1"));  // a second refused box waits beside it
        step.a->setFocus();
        step.a->setText(QStringLiteral("5"));
        boxes = 0;
        act();
        // Gives the timer time to find and accept the box.
        QTest::qWait(300);
        EXPECT_EQ(boxes, 1) << route;
        EXPECT_EQ(step.saved, 0) << route;
        // The message box took the activation, so the window is made active again before the focus
        // is read.
        QApplication::setActiveWindow(&step);
        EXPECT_EQ(QApplication::focusWidget(), step.a) << route;
        ++route;
    }
}

// The refusal's message box opens while the box is still handling the paste; the text it
// leaves is the text before.
TEST_F(EditorKitRealBoxes, APasteRefusedWithARealMessageBoxLeavesTheTextAsItWas)
{
    // Text that came from outside the filter may already hold a refused character such as the
    // comma.
    step.text->setText(QStringLiteral("PUMP, 1"));  // as read from a file
    step.text->setFocus();
    step.text->end(false);
    QApplication::clipboard()->setText(QStringLiteral(" (2)"));
    // The blank and the '(' pasted after it are refused, and the message box opens while the paste
    // is still being handled.
    QTest::keyClick(step.text, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(100);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(step.text->text(), QStringLiteral("PUMP, 1"));
    // Typing allowed characters still works after the refusal, even with the comma already in the
    // text.
    QTest::keyClicks(step.text, QStringLiteral(" 2"));
    EXPECT_EQ(step.text->text(), QStringLiteral("PUMP, 1 2"));
}
