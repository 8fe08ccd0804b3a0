/*
 * Checks the channel rules (ChannelTypeCode, SensorList, HighChannelsInUse) directly on a
 * ProgramTable, and the Program Channels wizard step through its widgets. The fixture tests open
 * frmProgramChannels with openStep, drive its combo boxes, check boxes and buttons, and read
 * stored cells back with cell(). The form writes the shown channel's row into the table when it
 * pages or saves, so most tests act, page or save, and then check the row. The fixture's env lasts
 * for the whole test, so table edits and label.def changes carry from one open() to the next.
 */
#include "WizardTestSupport.h"

#include <ChannelRules.h>
#include <frmProgramChannels.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace kq;
using namespace kq::test;

TEST(ChannelRules, TypeCodeByTypeNodeAndLabel)
{
    WizardEnv env;
    const ProgramTable& t = env.state().gProgramTable;
    struct Case
    {
        int row;
        const char* type;
        const char* node;
        const char* label;
        const char* code;
    } cases[] = {
        {1, "DSG-DUS", "11", "PUMP", "S"},
        {1, "DSG-DUS", "10", "PUMP", "P"},
        {1, "DSG-DUS", "55", "PUMP", "N"},
        {8, "DSG-DUS", "17", "PUMP", "P"},  // "20" shares the node of "17", the row before
        {8, "DSG-DUS", "19", "PUMP", "P"},
        {8, "DSG-DUS", "18", "PUMP", "N"},
        {0, "DSG-DUS", "47", "PUMP", "N"},
        {1, "SWITCH", "--", "PUMP", "N"},
        {33, "DSM", "50", "LEVEL", "S"},
        {33, "DSM", "50", " not used", "N"},
        {32, "DSM", "50", "MODULE A", "N"},
        {42, "SWITCH", "--", "MODULE B", " "},
    };
    for (const Case& c : cases) {
        // The code depends on the row as well as on type, node and label. On row 1, a DSG-DUS
        // gives "S" for node 11, "P" for 10 and "N" for 55, while a SWITCH gives "N" there but " "
        // on row 42 with a module label.
        EXPECT_EQ(ChannelTypeCode(t, c.row, QLatin1String(c.type), QLatin1String(c.node),
                                  QLatin1String(c.label)),
                  QLatin1String(c.code))
            << c.row << " " << c.type << " " << c.node;
    }
}

TEST(ChannelRules, SensorListAndHighChannels)
{
    // With limit 71 row 80 lies past the last channel, so its sensor is ignored: SensorList gives
    // "0334" and HighChannelsInUse stays "00". With 85, row 80 adds "80" and the high value
    // becomes "23". Row 4's "P" never appears in the list.
    for (int limit : {71, 85}) {
        WizardEnv env(limit);
        ProgramTable& t = env.state().gProgramTable;
        EXPECT_EQ(SensorList(t, limit), QString());
        EXPECT_EQ(HighChannelsInUse(t, limit), QStringLiteral("00"));
        t.set(3, 5, QStringLiteral("S"));
        t.set(34, 5, QStringLiteral("S"));
        t.set(4, 5, QStringLiteral("P"));
        t.set(80, 5, QStringLiteral("S"));
        t.set(80, 9, QStringLiteral("FLOW                "));
        t.set(81, 9, QStringLiteral(" not used           "));
        EXPECT_EQ(SensorList(t, limit),
                  limit == 85 ? QStringLiteral("033480") : QStringLiteral("0334"));
        EXPECT_EQ(HighChannelsInUse(t, limit),
                  limit == 85 ? QStringLiteral("23") : QStringLiteral("00"));
    }
}

namespace {

class ProgramChannelsTest : public WizardStepTest
{
protected:
    std::unique_ptr<frmProgramChannels> open()
    {
        return openStep<frmProgramChannels>("frmHomeScreen", "frmProgramGlobal");
    }
    // setCurrentIndex does not emit activated, which Qt sends only for user choices. Emitting it
    // here makes the form's handlers run as they would for a pick. ASSERT_GE returns only from
    // this helper.
    void pick(QComboBox* box, const QString& text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Selecting the edit text first makes keyClicks replace the label instead of appending to it.
    void typeLabel(frmProgramChannels& w, const QString& text)
    {
        w.cboUserLabel->setFocus();
        w.cboUserLabel->lineEdit()->selectAll();
        QTest::keyClicks(w.cboUserLabel->lineEdit(), text);
    }
};

}  // namespace

TEST_F(ProgramChannelsTest, StartsOnTheFirstChannelAndWrapsAtTheLimit)
{
    for (int limit : {71, 85}) {
        WizardEnv e(limit);
        frmProgramChannels w(e.services());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Program Channels"));
        // Channels 0 to limit make limit+1 entries. Channel 0 is shown as "10", and its default
        // label is padded to 20 characters.
        EXPECT_EQ(w.cboChannelNumber->count(), limit + 1);
        EXPECT_EQ(w.cboChannelNumber->currentText(), QStringLiteral("10"));
        EXPECT_EQ(w.cboUserLabel->currentText(), QStringLiteral("INPUT 10            "));
        EXPECT_EQ(w.cboType->currentText(), QStringLiteral("SWITCH"));
        EXPECT_EQ(w.medNodeNumber->text(), QStringLiteral("--"));
        EXPECT_FALSE(IsSwitchedOn(w.medNodeNumber));
        EXPECT_EQ(w.cboUserLabel->count(), 16) << "label.def";
        // Previous on channel 0 wraps to the last channel ("D23" at 85, "D9" at 71), and Next from
        // there wraps back to 0.
        w.cmdPrevChannel->click();
        EXPECT_EQ(e.state().gChannel, limit);
        EXPECT_EQ(w.cboChannelNumber->currentText(),
                  limit == 85 ? QStringLiteral("D23") : QStringLiteral("D9"));
        w.cmdNextChannel->click();
        EXPECT_EQ(e.state().gChannel, 0);
    }
}

TEST_F(ProgramChannelsTest, StoresDelayOutputsAndClassByTheirRules)
{
    auto w = open();
    // Class B switches the delay box on. A delay of "5" is stored as "005", and column 3 reads "5"
    // with the first and third outputs checked.
    pick(w->cboClass, QStringLiteral("B"));
    EXPECT_TRUE(IsSwitchedOn(w->medTime));
    w->medTime->setText(QStringLiteral("5"));
    w->chkOutput[0]->setChecked(true);
    w->chkOutput[2]->setChecked(true);
    w->cmdNextChannel->click();
    EXPECT_EQ(cell(0, 1), QStringLiteral("B"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("005"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("5"));

    // Class C keeps the shown text but switches the box off and labels it in minutes. The stored
    // delay is still "005".
    pick(w->cboClass, QStringLiteral("C"));
    EXPECT_EQ(w->medTime->text(), QStringLiteral("5"));
    EXPECT_EQ(w->LblTime->text(), QStringLiteral("Time in Minutes"));
    EXPECT_FALSE(IsSwitchedOn(w->medTime));
    w->cmdNextChannel->click();
    EXPECT_EQ(cell(1, 2), QStringLiteral("005")) << "class C stores the class C timer";

    pick(w->cboClass, QStringLiteral("B"));
    w->medTime->clear();
    w->cmdNextChannel->click();
    // An emptied delay is stored as "000". Paging back shows it as "0" with the seconds label of
    // class B.
    EXPECT_EQ(cell(2, 2), QStringLiteral("000")) << "an emptied delay keeps three digits";

    w->cmdPrevChannel->click();
    EXPECT_EQ(w->medTime->text(), QStringLiteral("0"));
    EXPECT_EQ(w->LblTime->text(), QStringLiteral("Time in Seconds"));
}

TEST_F(ProgramChannelsTest, ASharedNodeSensorSurvivesPaging)
{
    env.state().gProgramTable.set(8, 5, QStringLiteral("P"));
    env.state().gProgramTable.set(9, 5, QStringLiteral("P"));
    auto w = open();
    // Channel "20" is row 8, as the cells checked below show. Its node reads "17" because rows 8
    // and 9 are marked "P".
    pick(w->cboChannelNumber, QStringLiteral("20"));
    EXPECT_EQ(w->cboType->currentText(), QStringLiteral("DSG-DUS"));
    EXPECT_EQ(w->medNodeNumber->text(), QStringLiteral("17"));
    // Passing through the type box on the way to Next leaves the shared node alone.
    w->cboType->setFocus();
    QTest::mouseClick(w->cmdNextChannel, Qt::LeftButton);
    EXPECT_EQ(w->medNodeNumber->text(), QStringLiteral("20"));
    w->cmdPrevChannel->click();
    EXPECT_EQ(cell(8, 5), QStringLiteral("P"));
    EXPECT_EQ(cell(9, 5), QStringLiteral("P"));
}

// Next through every channel stores each row as it was shown: only a class C delay (the
// class C timer) and a module member's outputs (none) are rewritten.
TEST_F(ProgramChannelsTest, PagingThroughEveryChannelKeepsWhatWasStored)
{
    for (int limit : {71, 85}) {
        WizardEnv e(limit);
        ProgramTable& t = e.state().gProgramTable;
        struct Edit
        {
            int row;
            int field;
            const char* text;
        };
        // A sensor, two sensors sharing its node (one of class B), a class C input, module A
        // present with one used member.
        const Edit edits[] = {
            {7, 5, "S"}, {8, 5, "P"},  {9, 5, "P"},  {9, 1, "B"},  {9, 2, "045"},
            {9, 3, "A"}, {10, 1, "C"}, {32, 5, "N"}, {33, 5, "S"}, {33, 9, "TANK LEVEL          "},
        };
        for (const Edit& edit : edits)
            t.set(edit.row, edit.field, QLatin1String(edit.text));
        // Only two changes are expected: row 10's class C delay becomes "005", and column 3
        // becomes "0" on every row from 33 to the limit that is not a module head.
        ProgramTable expected = t;
        expected.set(10, 2, QStringLiteral("005"));
        for (int row = 33; row <= limit; ++row) {
            if (!IsModuleHead(row))
                expected.set(row, 3, QStringLiteral("0"));
        }

        frmProgramChannels w(e.services());
        w.openNext = e.recorder("frmHomeScreen");
        // limit+1 clicks of Next store every row once and end back on channel 0. Columns 0 to 16
        // of each row must then match the expected table.
        for (int i = 0; i <= limit; ++i)
            w.cmdNextChannel->click();
        EXPECT_EQ(e.state().gChannel, 0);
        for (int row = 0; row <= limit; ++row) {
            for (int column = 0; column <= 16; ++column)
                EXPECT_EQ(t.text(row, column), expected.text(row, column))
                    << limit << ": row " << row << ", field " << column;
        }
    }
}

TEST_F(ProgramChannelsTest, ASwitchedModuleHeadMarksItsMembersUnused)
{
    env.state().gProgramTable.set(32, 5, QStringLiteral("N"));
    env.state().gProgramTable.set(33, 9, QStringLiteral("LEVEL               "));
    auto w = open();
    // "A1" is row 33, a member of the module whose head, row 32, is marked "N". It shows node 50
    // with its outputs switched off, and Next stores "S", "A", "000" and "0".
    pick(w->cboChannelNumber, QStringLiteral("A1"));
    EXPECT_EQ(w->medNodeNumber->text(), QStringLiteral("50"));
    EXPECT_FALSE(w->chkOutput[0]->isEnabled());
    w->cmdNextChannel->click();
    EXPECT_EQ(cell(33, 5), QStringLiteral("S"));
    EXPECT_EQ(cell(33, 1), QStringLiteral("A"));
    EXPECT_EQ(cell(33, 2), QStringLiteral("000"));
    EXPECT_EQ(cell(33, 3), QStringLiteral("0"));

    pick(w->cboChannelNumber, QStringLiteral("A"));
    EXPECT_EQ(w->cboType->currentText(), QStringLiteral("DSM"));
    // Switching the head "A" to SWITCH sets the node to "--" and rewrites rows 33 to 41 at once,
    // before any Next: label " NOT USED" and code "N". Next then stores " " for the head.
    pick(w->cboType, QStringLiteral("SWITCH"));
    EXPECT_EQ(w->medNodeNumber->text(), QStringLiteral("--"));
    for (int row = 33; row <= 41; ++row) {
        EXPECT_EQ(cell(row, 9), QStringLiteral(" NOT USED           ")) << row;
        EXPECT_EQ(cell(row, 5), QStringLiteral("N")) << row;
    }
    w->cmdNextChannel->click();
    EXPECT_EQ(cell(32, 5), QStringLiteral(" "));
}

TEST_F(ProgramChannelsTest, NotUsedWithEnterMakesASwitch)
{
    auto w = open();
    pick(w->cboType, QStringLiteral("DSG-DUS"));
    EXPECT_EQ(w->medNodeNumber->text(), QStringLiteral("10"));
    typeLabel(*w, QStringLiteral("not used"));
    // Enter on a "not used" label turns the DSG-DUS into a SWITCH of class A with node "--" and
    // the first two outputs checked. The label is stored as typed, padded to 20, and column 3
    // reads "3".
    QTest::keyClick(w->cboUserLabel->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->cboType->currentText(), QStringLiteral("SWITCH"));
    EXPECT_EQ(w->cboClass->currentText(), QStringLiteral("A"));
    EXPECT_EQ(w->medNodeNumber->text(), QStringLiteral("--"));
    const bool outputs[] = {true, true, false, false};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(w->chkOutput[static_cast<size_t>(k)]->isChecked(), outputs[k]);
    w->cmdNextChannel->click();
    EXPECT_EQ(cell(0, 9), QStringLiteral("not used            "));
    EXPECT_EQ(cell(0, 3), QStringLiteral("3"));
}

TEST_F(ProgramChannelsTest, RefusedLabelsBlockStoring)
{
    auto w = open();
    struct Case
    {
        QString label;
        QString message;
    } cases[] = {
        {QString(21, QLatin1Char('X')), QStringLiteral("Invalid User Label, 20 characters Max!")},
        {QString(), QStringLiteral("Invalid User Label, Label Cannot be Blank!")},
    };
    for (const Case& c : cases) {
        w->cboUserLabel->setFocus();
        w->cboUserLabel->setEditText(c.label);
        env.prompts().expectMsgBox(c.message);
        // Alt+N is pressed while the label box still has focus, and qWait lets the queued events
        // run. The label's check must refuse it, so the form stays on channel 0.
        QTest::keyClick(w->cboUserLabel->lineEdit(), Qt::Key_N, Qt::AltModifier);
        QTest::qWait(150);
        EXPECT_EQ(env.state().gChannel, 0) << c.message.toStdString();
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid User Label"));
    }

    // A hand-edited list entry with a refused character cannot reach the row.
    env.writeFile(QStringLiteral("label.def"), "PUMP (1)\r\n");
    auto w2 = open();
    w2->cboUserLabel->setFocus();
    env.prompts().expectMsgBox(
        QStringLiteral("Invalid Character - ( - Cannot use this Character!"));
    pick(w2->cboUserLabel, QStringLiteral("PUMP (1)"));
    env.prompts().expectMsgBox(QStringLiteral("Invalid Character - ( -"));
    w2->cmdSave->click();
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_EQ(cell(0, 9), QStringLiteral("INPUT 10            "));

    env.prompts().expectMsgBox(
        QStringLiteral("Invalid Character - * - Cannot use this Character!"));
    // Typing "A*" keeps "A" and drops the refused "*" with its message.
    typeLabel(*w2, QStringLiteral("A*"));
    EXPECT_EQ(w2->cboUserLabel->currentText(), QStringLiteral("A"));
}

TEST_F(ProgramChannelsTest, NodeOutsideItsRangeIsRefused)
{
    auto w = open();
    pick(w->cboType, QStringLiteral("DSG-DUS"));
    w->medNodeNumber->setFocus();
    // Node 9 is below the 10-80 range of a DSG-DUS. Next is refused, the channel stays 0, and the
    // box's text is left selected.
    w->medNodeNumber->setText(QStringLiteral("9"));
    env.prompts().expectMsgBox(QStringLiteral("Invalid Node Number, Valid Values are 10-80!"));
    w->cmdNextChannel->click();
    EXPECT_EQ(env.state().gChannel, 0);
    EXPECT_EQ(w->medNodeNumber->selectedText(), QStringLiteral("9"));
}

TEST_F(ProgramChannelsTest, SaveChannelDataRebuildsTheGlobalRowsAndGoesOn)
{
    auto w = open();
    // Picking another channel stores the one shown. Row 3 becomes a DSG-DUS, coded "S", and D11
    // (row 73) gets the label "Flow".
    pick(w->cboChannelNumber, QStringLiteral("13"));
    pick(w->cboType, QStringLiteral("DSG-DUS"));
    pick(w->cboChannelNumber, QStringLiteral("D11"));
    typeLabel(*w, QStringLiteral("Flow"));
    // Save stores the channel and opens frmHomeScreen. Row 115 column 1 becomes "0373", the
    // two-digit sensor rows 03 and 73 in SensorList's form.
    w->cmdSave->click();
    EXPECT_EQ(env.opened, QStringList{QStringLiteral("frmHomeScreen")});
    EXPECT_EQ(cell(3, 5), QStringLiteral("S"));
    EXPECT_EQ(cell(73, 9), QStringLiteral("Flow                "));
    EXPECT_EQ(cell(73, 5), QStringLiteral("S"));
    EXPECT_EQ(cell(115, 1), QStringLiteral("0373"));
    EXPECT_EQ(cell(109, 13), QStringLiteral("23"));
}

TEST_F(ProgramChannelsTest, PreviousScreenStoresCancelAndCloseBoxDoNot)
{
    {
        auto w = open();
        w->chkOutput[3]->setChecked(true);
        // Previous stores the row, so column 3 becomes "9", and opens frmProgramGlobal.
        w->cmdBackAScreen->click();
        EXPECT_EQ(env.opened, QStringList{QStringLiteral("frmProgramGlobal")});
        EXPECT_EQ(cell(0, 3), QStringLiteral("9"));
    }
    // This snapshot is taken after the Previous store. Cancel answered Yes, and a plain close(),
    // must each leave the table equal to it.
    const ProgramTable before = env.state().gProgramTable;
    {
        auto w = open();
        w->chkOutput[0]->setChecked(true);
        env.prompts().expectMsgBox(QStringLiteral("Are You SURE you want to CANCEL?"), mbYes);
        w->cmdCancel->click();
        EXPECT_FALSE(w->isVisible());
    }
    {
        auto w = open();
        w->chkOutput[0]->setChecked(true);
        w->close();
    }
    EXPECT_EQ(env.state().gProgramTable, before);
}

TEST_F(ProgramChannelsTest, AMissingLabelListStillShowsTheFirstChannel)
{
    // Removing label.def makes open() report the full path under kAppTitle. The form still shows
    // channel 0 with its default label and an empty list.
    QFile::remove(env.path(QStringLiteral("label.def")));
    env.prompts().expectMsgBox(QStringLiteral("Error!  Cannot Open ") +
                               env.path(QStringLiteral("label.def")) + QStringLiteral(" File."));
    auto w = open();
    EXPECT_EQ(env.prompts().last().title, kAppTitle);
    EXPECT_EQ(w->cboUserLabel->count(), 0);
    EXPECT_EQ(w->cboChannelNumber->currentText(), QStringLiteral("10"));
    EXPECT_EQ(w->cboUserLabel->currentText(), QStringLiteral("INPUT 10            "));
    EXPECT_TRUE(env.state().gFileName.isEmpty());
    // Next still stores the default label and a delay of "000".
    w->cmdNextChannel->click();
    EXPECT_EQ(cell(0, 9), QStringLiteral("INPUT 10            "));
    EXPECT_EQ(cell(0, 2), QStringLiteral("000"));
}

TEST_F(ProgramChannelsTest, SaveLabelAppendsToTheLabelList)
{
    struct Case
    {
        const char* name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"empty file", "", "TANK 2              \r\n"},
        {"last line without its end", "SPARE", "SPARE\r\nTANK 2              \r\n"},
        {"whole lines", "SPARE               \r\n",
         "SPARE               \r\nTANK 2              \r\n"},
    };
    // The label is stored upper-cased, padded to 20 characters and ended by CRLF. A last line
    // without its end first gets CRLF, and an empty file gets the line alone. The row itself is
    // not changed.
    for (const Case& c : cases) {
        env.writeFile(QStringLiteral("label.def"), c.before);
        auto w = open();
        const int entries = w->cboUserLabel->count();
        typeLabel(*w, QStringLiteral("Tank 2"));
        w->cmdSaveLabel->click();
        EXPECT_EQ(env.readFile(QStringLiteral("label.def")), c.after) << c.name;
        EXPECT_EQ(w->cboUserLabel->count(), entries + 1) << c.name;
        EXPECT_EQ(w->cboUserLabel->itemText(entries), QStringLiteral("TANK 2              "));
        EXPECT_EQ(cell(0, 9), QStringLiteral("INPUT 10            ")) << "the row waits for a save";

        env.prompts().expectMsgBox(QStringLiteral("Label Already Exists in file."));
        // "tAnK 2" is upper-cased to "TANK 2", which is already in the list, so it is refused
        // under the "Add Label" title and the file stays unchanged.
        typeLabel(*w, QStringLiteral("tAnK 2"));
        w->cmdSaveLabel->click();
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Add Label"));
        EXPECT_EQ(env.readFile(QStringLiteral("label.def")), c.after) << c.name;
    }

    // Exactly 20 characters take no padding; a line typed by hand in lower case never matches.
    env.writeFile(QStringLiteral("label.def"), "high discharge press\r\n");
    auto w = open();
    typeLabel(*w, QStringLiteral("HIGH DISCHARGE PRESS"));
    w->cmdSaveLabel->click();
    EXPECT_EQ(env.readFile(QStringLiteral("label.def")),
              QByteArray("high discharge press\r\nHIGH DISCHARGE PRESS\r\n"));
}

// Letters beyond plain ASCII, as a label read from a file may hold them, are upper-cased only
// where the upper case stays a single character of the file's 8-bit text; every line written
// is 20 such characters.
TEST_F(ProgramChannelsTest, SaveLabelWritesTwentyLatin1Characters)
{
    struct Case
    {
        QString label;
        QByteArray line;
    } cases[] = {
        {QStringLiteral("Stra\u00dfe pump"),
         "STRA\xdf"
         "E PUMP         \r\n"},
        {QStringLiteral("\u00ffpump"), "\xffPUMP               \r\n"},
        {QStringLiteral("\u00b5m \u00e9t\u00e9"), "\xb5M \xc9T\xc9              \r\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty label.def, so the file then holds exactly the one written
        // line.
        env.writeFile(QStringLiteral("label.def"), {});
        auto w = open();
        w->cboUserLabel->setEditText(c.label);
        w->cmdSaveLabel->click();
        EXPECT_EQ(env.readFile(QStringLiteral("label.def")), c.line) << c.label.toStdString();
    }
}
