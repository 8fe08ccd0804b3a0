/*
 * Tests the two screen-label steps and the free functions behind them. DecodeScreenLine and
 * EncodeScreenLine convert between a stored line and a channel name plus a label. frmViewScreens
 * and frmHomeScreen show one channel box and one label combo per line. A stored line is either a
 * two-character index followed by a padded label, or Fx followed by fixed text when the line is
 * unused. The program table's sensor rows decide which indexes give a channel. The widget tests
 * seed the same sensor rows in the fixture's constructor, then check loading, the checks run on
 * leaving a box, and what Save, Previous Screen and Cancel store.
 */
#include "WizardTestSupport.h"

#include <ScreenLabels.h>

#include <QComboBox>
#include <QPushButton>

using namespace kq;
using namespace kq::test;

namespace {

// Rows 5 and 33 ("15" and "A1") are sensors, row 6 ("16") shares the node of row 5.
void addSensors(ProgramTable& t)
{
    t.set(5, 5, QStringLiteral("S"));
    t.set(5, 9, QStringLiteral("SUCTION PRESS       "));
    t.set(6, 5, QStringLiteral("P"));
    t.set(6, 9, QStringLiteral("DISCH PRESS         "));
    t.set(33, 5, QStringLiteral("S"));
    t.set(33, 9, QStringLiteral("LEVEL               "));
    // Row 84 is one more sensor; the widget tests reach it as channel D22, a name the view screens
    // refuse.
    t.set(84, 5, QStringLiteral("S"));
    t.set(84, 9, QStringLiteral("FLOW                "));
    t.set(115, 1, QStringLiteral("053384"));
}

}  // namespace

TEST(ScreenLines, DecodeByIndexAndSensorList)
{
    WizardEnv env;
    ProgramTable& t = env.state().gProgramTable;
    addSensors(t);
    const ScreenKind& view = ScreenKind::View();
    const ScreenKind& home = ScreenKind::Home();
    // Each case decodes one stored line for one screen kind and names the expected channel box
    // text and label.
    struct Case
    {
        const char* name;
        const ScreenKind& kind;
        QString stored;
        const char* channel;
        const char* label;
    } cases[] = {
        {"not in use", view, QStringLiteral("FxNOTUSED    "), "N/A", "NotUsed"},
        {"sensor", view, QStringLiteral("05PUMP       "), "15", "PUMP   "},
        {"shared node", view, QStringLiteral("06DISCH  "), "16", "DISCH  "},
        {"module member", home, QStringLiteral("32LEVEL") + QString(13, QLatin1Char(' ')), "A1",
         "LEVEL      "},
        {"not a sensor", view, QStringLiteral("07SPARE      "), "N/A", "NotUsed"},
        {"home not in use", home, QStringLiteral("FxSPEED             "), "N/A", "Not Used"},
    };
    // Labels come back cut or padded to the screen's width: 7 characters on the view screens and
    // 11 on the home screen. For example, PUMP plus seven spaces becomes PUMP plus three spaces.
    // An index whose row is not a sensor, such as 07, decodes as N/A with the unused label.
    for (const Case& c : cases) {
        const ScreenLine line = DecodeScreenLine(t, c.kind, c.stored);
        EXPECT_EQ(line.channel, QLatin1String(c.channel)) << c.name;
        EXPECT_EQ(line.label, QLatin1String(c.label)) << c.name;
    }
}

TEST(ScreenLines, EncodeIndexAndPaddedLabel)
{
    const ScreenKind& view = ScreenKind::View();
    const ScreenKind& home = ScreenKind::Home();
    // View lines are stored as 13 characters, made of the index and an 11-character label. Channel
    // 15 encodes as index 05 and channel 10 as 00.
    EXPECT_EQ(EncodeScreenLine(view, 0, QStringLiteral("15"), QStringLiteral("PUMP")),
              QStringLiteral("05PUMP       "));
    EXPECT_EQ(EncodeScreenLine(view, 5, QStringLiteral("10"), QStringLiteral("TANK 1")),
              QStringLiteral("00TANK 1     "));
    // Home lines are 20 characters long, and the channel name is matched regardless of case: a1
    // encodes as 32. The label keeps its case.
    EXPECT_EQ(EncodeScreenLine(home, 0, QStringLiteral("a1"), QStringLiteral("Level")),
              QStringLiteral("32Level") + QString(13, QLatin1Char(' ')));
    // An unused line stores a fixed Fx text that depends on the screen kind and the line number;
    // the typed label is ignored.
    EXPECT_EQ(EncodeScreenLine(home, 2, QStringLiteral("n/a"), QStringLiteral("Anything")),
              QStringLiteral("FxDISCHARGE         "));
    EXPECT_EQ(EncodeScreenLine(view, 7, QStringLiteral("N/A"), QStringLiteral("X")),
              QStringLiteral("FxNOTUSED    "));
}

namespace {

class ScreenLabelsTest : public WizardStepTest
{
protected:
    ScreenLabelsTest() { addSensors(env.state().gProgramTable); }

    void pick(QComboBox* box, int listIndex)
    {
        box->setFocus();
        box->setCurrentIndex(listIndex);
        // setCurrentIndex does not emit activated, because Qt sends that signal only for user
        // choices. It is emitted here so the step's pick handler runs as if the user had chosen
        // the entry.
        emit box->activated(listIndex);
    }
};

const QString kInvalidChannel = QStringLiteral("Invalid Channel Number! ");

}  // namespace

TEST_F(ScreenLabelsTest, LoadsListsOfSensorRowsAndDecodedLines)
{
    env.state().gProgramTable.set(118, 2, QStringLiteral("05PUMP       "));
    auto w = openStep<frmViewScreens>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Program View Process Screen Labels"));
    // The view screen has 8 lines; the home screen, checked below, has 3.
    ASSERT_EQ(w->cboViewLabel.size(), 8u);
    QComboBox* list = w->cboViewLabel[0];
    // The list has 86 entries, one for each table row's column 9 text. Entries 5 and 6 show the
    // seeded labels, and entry 7, a row with no label, shows NotUsed.
    EXPECT_EQ(list->count(), 86);
    EXPECT_EQ(list->itemText(5), QStringLiteral("SUCTION PRESS       "));
    EXPECT_EQ(list->itemText(6), QStringLiteral("DISCH PRESS         "));
    EXPECT_EQ(list->itemText(7), QStringLiteral("NotUsed"));
    EXPECT_EQ(w->medDeviceNode[0]->text(), QStringLiteral("N/A"));
    EXPECT_EQ(w->cboViewLabel[0]->currentText(), QStringLiteral("NotUsed"));
    EXPECT_EQ(w->medDeviceNode[1]->text(), QStringLiteral("15"));
    EXPECT_EQ(w->cboViewLabel[1]->currentText(), QStringLiteral("PUMP   "));

    auto home = openStep<frmHomeScreen>();
    EXPECT_EQ(home->cboViewLabel.size(), 3u);
    EXPECT_EQ(home->cboViewLabel[0]->currentText(), QStringLiteral("Not Used"));
}

TEST_F(ScreenLabelsTest, ChannelNamesAreCheckedOnLeaving)
{
    auto view = openStep<frmViewScreens>();
    QLineEdit* box = view->medDeviceNode[0];
    box->setFocus();
    // A lowercase name is accepted and shown in upper case after leaving the box.
    box->setText(QStringLiteral("a1"));
    MoveFocus(view->medDeviceNode[1]);
    EXPECT_EQ(box->text(), QStringLiteral("A1"));

    box->setFocus();
    // The view screens refuse D21: the box is emptied and keeps the focus.
    box->setText(QStringLiteral("D21"));
    env.prompts().expectMsgBox(kInvalidChannel);
    MoveFocus(view->medDeviceNode[1]);
    EXPECT_EQ(env.prompts().last().text,
              QStringLiteral("Invalid Channel Number! \r\n\r\nValid Values are 10-17, 20-27, "
                             "30-37, 40-47,\r\nA1-A9, B1-B9, C1-C9, D1-D20 or N/A\r\n"));
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Channel Number"));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_TRUE(box->text().isEmpty()) << "the view screens empty a refused name";
    view.reset();

    auto home = openStep<frmHomeScreen>();
    box = home->medDeviceNode[0];
    box->setFocus();
    // The home screen accepts D21 but refuses a bare A. It keeps the text and selects it, where
    // the view screens empty the box.
    box->setText(QStringLiteral("D21"));
    MoveFocus(home->medDeviceNode[1]);
    EXPECT_TRUE(home->medDeviceNode[1]->hasFocus()) << "the home screen takes D21";
    box->setFocus();
    box->setText(QStringLiteral("A"));
    env.prompts().expectMsgBox(kInvalidChannel);
    MoveFocus(home->medDeviceNode[1]);
    EXPECT_EQ(box->text(), QStringLiteral("A"));
    EXPECT_EQ(box->selectedText(), QStringLiteral("A"));
}

TEST_F(ScreenLabelsTest, PickedLabelsAreCutToTheLimitAndFillInTheChannel)
{
    auto w = openStep<frmViewScreens>();
    QComboBox* label = w->cboViewLabel[2];
    // Entry 33 holds LEVEL padded to 20 characters, over the view limit of 7. The first leave
    // warns, keeps the focus and cuts the label to LEVEL plus two spaces. The second leave is
    // accepted and fills in the channel A1.
    pick(label, 33);
    env.prompts().expectMsgBox(QStringLiteral("Invalid Label, 7 characters Max!"));
    MoveFocus(w->medDeviceNode[3]);
    EXPECT_TRUE(label->hasFocus());
    EXPECT_EQ(label->currentText(), QStringLiteral("LEVEL  "));
    MoveFocus(w->medDeviceNode[3]);
    EXPECT_EQ(w->medDeviceNode[2]->text(), QStringLiteral("A1"));

    pick(label, 7);  // "NotUsed": 7 characters, accepted at once
    MoveFocus(w->medDeviceNode[3]);
    EXPECT_EQ(w->medDeviceNode[2]->text(), QStringLiteral("N/A"));

    // A typed label leaves the channel alone; case is kept.
    label->setFocus();
    label->setEditText(QStringLiteral("Tank"));
    MoveFocus(w->medDeviceNode[3]);
    EXPECT_EQ(w->medDeviceNode[2]->text(), QStringLiteral("N/A"));
    EXPECT_EQ(label->currentText(), QStringLiteral("Tank"));

    // A picked sensor the view screens cannot show ("D22") is refused and fills in nothing.
    pick(label, 84);
    env.prompts().expectMsgBox(QStringLiteral("Invalid Label, 7 characters Max!"));
    MoveFocus(w->medDeviceNode[3]);
    env.prompts().expectMsgBox(kInvalidChannel);
    MoveFocus(w->medDeviceNode[3]);
    EXPECT_EQ(w->medDeviceNode[2]->text(), QStringLiteral("N/A"));
}

TEST_F(ScreenLabelsTest, LabelRefusals)
{
    struct Case
    {
        bool view;
        QString label;
        QString message;  // empty: accepted
    } cases[] = {
        {true, QStringLiteral("ABCDEFG"), {}},
        {true, QStringLiteral("ABCDEFGH"), QStringLiteral("Invalid Label, 7 characters Max!")},
        {false, QStringLiteral("ABCDEFGH"), {}},
        {false, QStringLiteral("ABCDEFGHIJKL"),
         QStringLiteral("Invalid Label, 11 characters Max!")},
        {false, QString(), QStringLiteral("Invalid Label, Label Cannot be Blank!")},
        {true, QStringLiteral("A*B"),
         QStringLiteral("Invalid Character - * - Cannot use this Character!")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<frmScreenLabels> w;
        if (c.view)
            w = openStep<frmViewScreens>();
        else
            w = openStep<frmHomeScreen>();
        w->cboViewLabel[0]->setFocus();
        w->cboViewLabel[0]->setEditText(c.label);
        if (!c.message.isEmpty())
            env.prompts().expectMsgBox(c.message);
        MoveFocus(w->medDeviceNode[1]);
        EXPECT_EQ(w->cboViewLabel[0]->hasFocus(), !c.message.isEmpty()) << c.label.toStdString();
        EXPECT_TRUE(env.prompts().allAnswered()) << c.label.toStdString();
    }
}

TEST_F(ScreenLabelsTest, SaveLabelsStoresEveryLineAndGoesOn)
{
    auto w = openStep<frmHomeScreen>();
    w->medDeviceNode[0]->setText(QStringLiteral("15"));
    w->cboViewLabel[0]->setEditText(QStringLiteral("Suction"));
    w->medDeviceNode[1]->setText(QStringLiteral("a1"));
    w->cboViewLabel[1]->setEditText(QStringLiteral("LEVEL"));
    w->cboViewLabel[2]->setEditText(QStringLiteral("Ignored"));
    // Save encodes the home lines into row 116. The third line has no channel, so it is stored as
    // its fixed unused text.
    w->cmdProgram->click();
    EXPECT_EQ(env.opened, QStringList{QStringLiteral("next")});
    // Suction is padded to 18 characters with 11 spaces.
    EXPECT_EQ(cell(116, 1), QStringLiteral("05Suction") + QString(11, QLatin1Char(' ')));
    EXPECT_EQ(cell(116, 2), QStringLiteral("32LEVEL") + QString(13, QLatin1Char(' ')));
    EXPECT_EQ(cell(116, 3), QStringLiteral("FxDISCHARGE         "));

    // A line left out of the sensor list loads unused and is stored so.
    env.state().gProgramTable.set(118, 1, QStringLiteral("07SPARE      "));
    auto v = openStep<frmViewScreens>();
    v->cmdProgram->click();
    EXPECT_EQ(cell(118, 1), QStringLiteral("FxNOTUSED    "));
}

TEST_F(ScreenLabelsTest, ARefusedLineStoresNothing)
{
    env.state().gProgramTable.set(118, 3, QStringLiteral("05PUMP       "));
    const ProgramTable before = env.state().gProgramTable;
    auto w = openStep<frmViewScreens>();
    w->medDeviceNode[0]->setText(QStringLiteral("16"));
    w->cboViewLabel[0]->setEditText(QStringLiteral("DISCH"));
    w->medDeviceNode[4]->setText(QStringLiteral("D22"));  // as a pick could once leave it
    w->cboViewLabel[4]->setEditText(QStringLiteral("FLOW"));
    env.prompts().expectMsgBox(kInvalidChannel);
    w->cmdProgram->click();
    EXPECT_TRUE(w->medDeviceNode[4]->hasFocus());
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_EQ(env.state().gProgramTable, before);

    w->medDeviceNode[4]->setText(QStringLiteral("D20"));
    // With the channel corrected, a blank label on another line still blocks Save.
    w->cboViewLabel[2]->setEditText(QString());
    env.prompts().expectMsgBox(QStringLiteral("Invalid Label, Label Cannot be Blank!"));
    w->cmdProgram->click();
    EXPECT_EQ(env.state().gProgramTable, before);
}

TEST_F(ScreenLabelsTest, PreviousScreenAndCancelStoreNothing)
{
    const ProgramTable before = env.state().gProgramTable;
    {
        auto w = openStep<frmHomeScreen>();
        w->medDeviceNode[0]->setText(QStringLiteral("15"));
        // Previous Screen opens the previous step without storing the edited line.
        w->cmdBackAScreen->click();
        EXPECT_EQ(env.opened, QStringList{QStringLiteral("previous")});
    }
    {
        auto w = openStep<frmViewScreens>();
        w->medDeviceNode[0]->setText(QStringLiteral("15"));
        env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbYes);
        w->cmdCancel->click();
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(env.state().gProgramTable, before);
}
