// Whatever reaches a box of the wizard, and by whichever route, Save stores only values that keep
// every cell its width, its digits and its characters, so every program-file line keeps its
// layout.

#include "WizardTestSupport.h"

#include <EditorKit.h>
#include <FileRoutines.h>
#include <ProgramFileLines.h>
#include <ScreenLabels.h>
#include <frmDisplayConfig.h>
#include <frmProgramChannels.h>
#include <frmProgramGlobal.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <span>
#include <tuple>

using namespace kq;
using namespace kq::test;

namespace {

// Keys typed one by one, also characters no key of the test keyboard carries.
void typeInto(QWidget* box, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The Route values index kRouteNames, so the two must stay in the same order.
enum Route { Typed, Pasted, Dropped };
const char* const kRouteNames[] = {"typed", "pasted", "dropped on the box without focus"};

// Text added at the end of a box by a route; a drop leaves the focus on elsewhere.
void addByRoute(Route route, QWidget* box, QWidget* elsewhere, const QString& text)
{
    // Focus moves to elsewhere before the drop, so the text reaches a box that does not hold
    // focus; no leave check of the box runs on the way in.
    if (route == Dropped) {
        elsewhere->setFocus(Qt::TabFocusReason);
        DropText(box, text);
        return;
    }
    box->setFocus(Qt::TabFocusReason);
    // end(false) moves the cursor to the end without selecting, so typed or pasted text is added
    // after what the box holds instead of replacing it.
    EditOf(box)->end(false);
    if (route == Typed) {
        typeInto(box, text);
    } else {
        // The paste goes through the system clipboard and Ctrl+V, so the box's own paste handling
        // sees the text rather than a direct setText.
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
}

bool isDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// The cells the wizard stores, with their widths; number cells must hold digits only, label
// cells no character a device label refuses.
void expectSoundTable(const AppState& s)
{
    const ProgramTable& t = s.gProgramTable;
    enum Kind { Code, Number, Label };
    // Each failed expectation prints row/col and the cell in quotes, so trailing blanks and
    // control codes show in the output.
    auto expectCell = [&](int row, int col, int width, Kind kind) {
        const QString cell = t.text(row, col);
        EXPECT_EQ(cell.size(), width) << row << "/" << col << " \"" << cell.toStdString() << '"';
        if (kind == Number) {
            EXPECT_TRUE(isDigits(cell)) << row << "/" << col << " \"" << cell.toStdString() << '"';
        } else if (kind == Label) {
            EXPECT_EQ(FirstRefusedChar(cell, s.gInvalidChars), 0)
                << row << "/" << col << " \"" << cell.toStdString() << '"';
            // The device echoes labels in its pages, whose reader refuses control codes.
            EXPECT_FALSE(std::any_of(cell.cbegin(), cell.cend(),
                                     [](QChar c) { return c.unicode() < 32 || c == QChar(127); }))
                << row << "/" << col << " \"" << cell.toStdString() << '"';
        }
    };
    // Rows 0 to gChannelLimit inclusive are checked, one row per channel. Column 2 must be a
    // three-digit number and column 9 a 20-character label; columns 1, 3 and 5 must be one
    // character each.
    for (int row = 0; row <= s.gChannelLimit; ++row) {
        expectCell(row, 1, 1, Code);
        expectCell(row, 2, 3, Number);
        expectCell(row, 3, 1, Code);
        expectCell(row, 5, 1, Code);
        expectCell(row, 9, 20, Label);
    }
    // Row 112 holds four groups of three cells: k=1 gives columns 1, 2, 3 and k=4 gives 10, 11,
    // 12. Each group is a 2-wide code, a 1-wide code and a 3-digit number.
    for (int k = 1; k <= 4; ++k) {
        expectCell(112, 3 * k - 2, 2, Code);
        expectCell(112, 3 * k - 1, 1, Code);
        expectCell(112, 3 * k, 3, Number);
    }
    for (int col = 1; col <= 3; ++col)
        expectCell(117, col, 3, Number);
    expectCell(117, 4, 1, Code);
    expectCell(117, 5, 1, Code);
    // Row 122 is where the global form's heading (30 wide) and interval (3 digits) are stored. The
    // later tests load txtDataLogHeader and medDLInterval from these cells.
    expectCell(122, 1, 30, Label);
    expectCell(122, 2, 3, Number);
    // Rows 116, 118 and 119 hold 3 or 4 label cells of width 20 or 13. Besides the label rules,
    // each cell's first two characters must be "Fx" or two digits, so no edit may disturb that
    // leading pair.
    for (const auto& [row, lines, width] : {std::tuple{116, 3, 20}, {118, 4, 13}, {119, 4, 13}}) {
        for (int col = 1; col <= lines; ++col) {
            expectCell(row, col, width, Label);
            const QString index = t.text(row, col).left(2);
            EXPECT_TRUE(index == QLatin1String("Fx") || isDigits(index)) << row << "/" << col;
        }
    }
}

// Every line the table gives has its layout's length, in the file's 8-bit text.
void expectSoundLines(Services& services)
{
    // This maps the expected byte length of a line to its first six bytes. For example, a ">(122P"
    // line must be 41 bytes, and a line whose head is not listed must be 75.
    const std::map<QByteArray, int> lengths = {
        {">(109P", 70}, {">(110P", 67}, {">(112P", 34}, {">(113P", 15}, {">(114P", 17},
        {">(116P", 67}, {">(117P", 22}, {">(118P", 59}, {">(119P", 59}, {">(122P", 41},
    };
    // Every cell of the whole table, not only those expectSoundTable checks, is checked with the
    // one-argument FirstRefusedChar.
    for (int row = 0; row < ProgramTable::kRows; ++row) {
        for (int col = 0; col < ProgramTable::kColumns; ++col)
            EXPECT_EQ(FirstRefusedChar(services.state.gProgramTable.text(row, col)), 0)
                << row << "/" << col;
    }
    // mid(1) leaves out the file's first line, and ">(115P" lines are skipped, so neither has its
    // length checked.
    for (const QByteArray& line : linesOf(ProgramFileBytes(services)).mid(1)) {
        const QByteArray head = line.left(6);
        if (head == ">(115P")
            continue;
        const auto it = lengths.find(head);
        EXPECT_EQ(line.size(), it == lengths.end() ? 75 : it->second) << line.toStdString();
    }
}

// Pairs a factory that opens one wizard step in a given environment with the objectName of the
// button that stores. This lets one loop drive every form alike.
struct Window
{
    std::function<std::unique_ptr<WizardStep>(WizardEnv&)> open;
    const char* save;  // the button that stores
};

template <typename Form>
Window windowOf(const char* save)
{
    // openNext always goes to a recorder named "next". openPrevious is wired only when the form
    // has such a member, which the requires expression decides at compile time, so forms without
    // it still compile.
    return {[](WizardEnv& env) -> std::unique_ptr<WizardStep> {
                auto w = std::make_unique<Form>(env.services());
                w->openNext = env.recorder("next");
                if constexpr (requires { w->openPrevious; })
                    w->openPrevious = env.recorder("previous");
                return w;
            },
            save};
}

}  // namespace

TEST(InputRoutes, NoRouteStoresAValueThatBreaksItsCell)
{
    const Window global = windowOf<frmProgramGlobal>("cmdSave");
    const Window channels = windowOf<frmProgramChannels>("cmdNextChannel");
    const Window home = windowOf<frmHomeScreen>("cmdProgram");
    const Window view = windowOf<frmViewScreens>("cmdProgram");

    // Channel 10's delay and node boxes are switched on for a class B sensor; a screen line's
    // label is stored once its line names a channel.
    const auto sensorOfClassB = [](WizardStep& w) {
        auto& form = static_cast<frmProgramChannels&>(w);
        form.cboClass->setCurrentIndex(1);
        form.cboClass_Click();
        form.cboType->setCurrentIndex(1);
        form.cboType_Click();
    };
    const auto firstLineOnChannel10 = [](WizardStep& w) {
        static_cast<frmScreenLabels&>(w).medDeviceNode[0]->setText(QStringLiteral("10"));
    };
    struct Box
    {
        const Window* window;
        const char* name;
        bool number;
        std::function<void(WizardStep&)> prepare;
    };
    // Each entry names its window, the box's objectName, and whether it is a number box, which
    // selects numberInputs or labelInputs. It may also give a prepare step, run after the form is
    // shown, that enables the box.
    const Box boxes[] = {
        {&global, "medOutputDelayTime0", true, {}},
        {&global, "medOutputDelayTime1", true, {}},
        {&global, "medOutputDelayTime2", true, {}},
        {&global, "medOutputDelayTime3", true, {}},
        {&global, "medOutputDelayTime4", true, {}},
        {&global, "medOutputDelayTime5", true, {}},
        {&global, "medAnnNodeNumber", true, {}},
        {&global, "medDLInterval", true, {}},
        {&global, "txtDataLogHeader", false, {}},
        {&channels, "medTime", true, sensorOfClassB},
        {&channels, "medNodeNumber", true, sensorOfClassB},
        {&channels, "cboUserLabel", false, {}},
        {&home, "medDeviceNode0", false, firstLineOnChannel10},
        {&home, "cboViewLabel0", false, firstLineOnChannel10},
        {&view, "medDeviceNode0", false, firstLineOnChannel10},
        {&view, "cboViewLabel0", false, firstLineOnChannel10},
    };
    struct Input
    {
        const char* name;
        QString text;
    };
    // Each value would break a three-digit number cell if stored as given: non-ASCII digits, an
    // inner blank, four digits, or a refused character.
    const Input numberInputs[] = {
        {"Arabic-Indic digits", QStringLiteral("\u0661\u0662")},
        {"full-width digits", QStringLiteral("\uFF11\uFF12")},
        {"inner blank", QStringLiteral("1 2")},
        {"overlong", QStringLiteral("1234")},
        {"refused character", QStringLiteral("1)")},
    };
    // Each value would break a label cell if stored as given: more than 20 or 30 characters, a
    // refused character, the ">(" pair, characters of another script, or a control code.
    const Input labelInputs[] = {
        {"overlong", QString(25, QLatin1Char('W'))},
        {"refused character", QStringLiteral("PUMP (2)")},
        {"completing >(", QStringLiteral(">(")},
        {"another script", QStringLiteral("\u0416\u0661")},
        // Typed, it is the Backspace key and edits.
        {"backspace", QStringLiteral("AB\bC")},
    };

    // This runs every box against each of its five inputs by three routes: 16 × 5 × 3 = 240 runs.
    // Each run uses a fresh WizardEnv, so nothing stored in one run is seen by the next.
    for (const Box& box : boxes) {
        for (const Input& input : box.number ? std::span<const Input>(numberInputs)
                                             : std::span<const Input>(labelInputs)) {
            for (Route route : {Typed, Pasted, Dropped}) {
                SCOPED_TRACE(std::string(box.name) + ", " + input.name + ", " + kRouteNames[route]);
                WizardEnv env;
                // Refusals answer with their messages (each route has its own); what counts
                // is what gets stored.
                for (int i = 0; i < 8; ++i)
                    env.prompts().expectMsgBox({});
                auto w = box.window->open(env);
                ShowActive(*w);
                if (box.prepare)
                    box.prepare(*w);
                auto* target = w->findChild<QWidget*>(QLatin1String(box.name));
                auto* save = w->findChild<QPushButton*>(QLatin1String(box.window->save));
                // The box must exist and be enabled after prepare. A disabled box would take no
                // input at all, and the run would prove nothing.
                ASSERT_TRUE(target && save && target->isEnabled());

                // For a drop, focus stays on the save button and Space presses it, so no click
                // moves focus through the target. Typing and pasting select everything first, so
                // the input replaces the box's content.
                if (route == Dropped) {
                    save->setFocus(Qt::TabFocusReason);
                    DropText(target, input.text);
                    QTest::keyClick(save, Qt::Key_Space);
                } else {
                    target->setFocus(Qt::TabFocusReason);
                    EditOf(target)->selectAll();
                    if (route == Typed) {
                        typeInto(target, input.text);
                    } else {
                        QApplication::clipboard()->setText(input.text);
                        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
                    }
                    QTest::mouseClick(save, Qt::LeftButton);
                }
                // Only the stored table and the written file bytes are judged, whatever messages
                // appeared.
                expectSoundTable(env.state());
                expectSoundLines(env.services());
                env.prompts().forget();
            }
        }
    }
}

// Refused characters a box already holds (read from a file) let no more in, and the heading's
// check on leaving refuses them before Save stores them.
TEST(InputRoutes, AHeadingHoldingARefusedCharacterStaysGuarded)
{
    for (Route route : {Typed, Pasted, Dropped}) {
        SCOPED_TRACE(kRouteNames[route]);
        WizardEnv env;
        // The loaded heading holds a comma, which the later message shows is refused. The added
        // ")" must be refused with its own message and must leave the text as loaded.
        env.state().gProgramTable.set(122, 1, QStringLiteral("SITE, 4"));
        frmProgramGlobal w(env.services());
        w.openNext = env.recorder("next");
        ShowActive(w);
        env.prompts().expectMsgBox(
            QStringLiteral("Invalid Character - ) - Cannot use this Character!"));
        addByRoute(route, w.txtDataLogHeader, w.cmdSave, QStringLiteral(")"));
        EXPECT_EQ(w.txtDataLogHeader->text(), QStringLiteral("SITE, 4"));

        env.prompts().expectMsgBox(
            QStringLiteral("Invalid Character - , - Cannot use this Character!"));
        // Leaving the heading for Save triggers its check, which refuses the comma. Nothing opens,
        // row 122 keeps the loaded text, and focus returns to the heading.
        if (route == Dropped)
            QTest::keyClick(w.cmdSave, Qt::Key_Space);
        else
            QTest::mouseClick(w.cmdSave, Qt::LeftButton);
        EXPECT_TRUE(env.opened.isEmpty());
        EXPECT_EQ(env.state().gProgramTable.text(122, 1), QStringLiteral("SITE, 4"));
        EXPECT_TRUE(w.txtDataLogHeader->hasFocus());
        EXPECT_TRUE(env.prompts().allAnswered());
    }
}

// Backspace is an editing key, never a character of a label: one read from a file is refused
// when the box is left, as any refused character is, and the key still deletes.
TEST(InputRoutes, ABackspaceReadFromAFileIsRefusedAndTheKeyStillEdits)
{
    struct Case
    {
        Window window;
        const char* box;
        int row, col, width;
        const char* loaded;  // at the file's width
        const char* typed;   // after the Backspace key took "E\b4"
        const char* stored;
    };
    const Case cases[] = {
        {windowOf<frmProgramGlobal>("cmdSave"), "txtDataLogHeader", 122, 1, 30, "SITE\b4", "E 4",
         "SITE 4"},
        {windowOf<frmProgramChannels>("cmdNextChannel"), "cboUserLabel", 0, 9, 20, "PUMP\b1", "P 1",
         "PUMP 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        WizardEnv env;
        // leftJustified pads the loaded text to the cell width, for example "SITE\b4" to 30
        // characters for the heading. The check after the refusal can then compare the whole cell.
        const QString loaded = QString::fromLatin1(c.loaded).leftJustified(c.width);
        env.state().gProgramTable.set(c.row, c.col, loaded);
        auto w = c.window.open(env);
        ShowActive(*w);
        auto* box = w->findChild<QWidget*>(QLatin1String(c.box));
        auto* save = w->findChild<QPushButton*>(QLatin1String(c.window.save));
        ASSERT_TRUE(box && save);
        box->setFocus(Qt::TabFocusReason);
        env.prompts().expectMsgBox(
            QStringLiteral("Invalid Character - \b - Cannot use this Character!"));
        // The first Save meets the backspace character and refuses it. The cell stays as loaded
        // and focus stays in the box.
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(env.opened.isEmpty());
        EXPECT_EQ(env.state().gProgramTable.text(c.row, c.col), loaded);
        EXPECT_TRUE(box->hasFocus());
        EXPECT_TRUE(env.prompts().allAnswered());

        // With the cursor at 6, after "SITE\b4", three Backspace keys delete "4", "\b" and "E",
        // leaving "SIT". Typing "E 4" then gives "SITE 4"; "PUMP\b1" goes the same way, through
        // "PUM", to "PUMP 1".
        EditOf(box)->setCursorPosition(6);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QLatin1String(c.typed));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(env.state().gProgramTable.text(c.row, c.col),
                  QString::fromLatin1(c.stored).leftJustified(c.width));
    }
}

// Comments read from a file may end in ">"; no edit makes them read as a command line.
TEST(InputRoutes, CommentsNeverComeToHoldACommandStart)
{
    struct Case
    {
        const char* name;
        const char* loaded;
        std::function<void(QLineEdit*)> edit;
    };
    // Each loaded comment contains ">", and each edit would put "(" straight after it. The typed
    // and pasted routes never read elsewhere, so nullptr is passed. In the last case the cursor at
    // 9 follows the blank at index 8, and Backspace would leave "SITE 4 >(".
    const Case cases[] = {
        {"( typed", "SITE 4 >", [](QLineEdit* box) { addByRoute(Typed, box, nullptr, "("); }},
        {"( pasted", "SITE 4 >", [](QLineEdit* box) { addByRoute(Pasted, box, nullptr, "("); }},
        {"( dropped", "SITE 4 >",
         [](QLineEdit* box) { addByRoute(Dropped, box, box->window(), "("); }},
        {"blank deleted", "SITE 4 > (",
         [](QLineEdit* box) {
             box->setFocus();
             box->setCursorPosition(9);
             QTest::keyClick(box, Qt::Key_Backspace);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        // The comment is loaded with a line end, yet Text1 must end up equal to the comment alone,
        // without kCrLf.
        env.state().gUserComments = QLatin1String(c.loaded) + kCrLf;
        frmDisplayConfig sheet(env.services());
        ShowActive(sheet);
        env.prompts().expectMsgBox(QStringLiteral("Invalid Character, Cannot use this Character!"));
        c.edit(sheet.Text1);
        EXPECT_EQ(sheet.Text1->text(), QLatin1String(c.loaded));
        EXPECT_TRUE(env.prompts().allAnswered());
    }
}

// A number box that shows its field as read from a file holds what the file held; Save checks
// it as it checks a box the user left, and stores nothing until it is a number.
TEST(InputRoutes, ANumberReadFromAFileIsCheckedBeforeSaveStoresIt)
{
    struct Case
    {
        const Window* window;
        const char* box;
        int row, col;
        const char* message;
    };
    const Window global = windowOf<frmProgramGlobal>("cmdSave");
    const Window channels = windowOf<frmProgramChannels>("cmdNextChannel");
    const Case cases[] = {
        {&global, "medDLInterval", 122, 2, "Invalid Interval Time, Valid Values are 5-999!"},
        {&channels, "medTime", 0, 2, "Invalid Time, Valid Values are 0-999!"},
    };
    for (const Case& c : cases) {
        for (const char* loaded : {"1 2", "x5 "}) {
            SCOPED_TRACE(std::string(c.box) + " \"" + loaded + '"');
            WizardEnv env;
            env.state().gProgramTable.set(0, 1, QStringLiteral("B"));  // delay switched on
            env.state().gProgramTable.set(c.row, c.col, QLatin1String(loaded));
            auto w = c.window->open(env);
            ShowActive(*w);
            auto* box = w->findChild<QLineEdit*>(QLatin1String(c.box));
            auto* save = w->findChild<QPushButton*>(QLatin1String(c.window->save));
            ASSERT_TRUE(box && save);
            // The box shows the file's text unchanged, including the blank of "1 2" or "x5 ".
            EXPECT_EQ(box->text(), QLatin1String(loaded));

            env.prompts().expectMsgBox(QLatin1String(c.message));
            // Save runs the range check of the box, refuses it, stores nothing, opens no step and
            // puts focus back in the box.
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_EQ(env.state().gProgramTable.text(c.row, c.col), QLatin1String(loaded));
            EXPECT_TRUE(env.opened.isEmpty());
            EXPECT_TRUE(box->hasFocus());
            EXPECT_TRUE(env.prompts().allAnswered());

            // After "15" is typed, Save stores "015": the cell keeps three digits by padding with
            // leading zeros.
            typeInto(box, QStringLiteral("15"));
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_EQ(env.state().gProgramTable.text(c.row, c.col), QStringLiteral("015"));
        }
    }
}
