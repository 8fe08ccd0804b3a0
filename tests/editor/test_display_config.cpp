/*
 * Tests the configuration sheet window. load writes default.pgm, with chosen lines swapped in by
 * fixture, into a program file and loads it into the program table; frmDisplayConfig then lays
 * that table out as a grid that the tests read cell by cell through TextMatrix. Other tests cover
 * the 71-row firmware, ConfigSheet::of applied directly to a bare ProgramTable, which buttons each
 * gRet mode enables, the blank form of mode 8, and the comments box's character filter for typed,
 * pasted and loaded text.
 */
#include "SheetFixture.h"

#include <ConfigSheet.h>
#include <FileRoutines.h>
#include <Forms.h>
#include <NumberingMaps.h>
#include <PdfText.h>
#include <ProgramFile.h>
#include <ProgramFileLines.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>
#include <TestEnv.h>
#include <frmDisplayConfig.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kq;
using namespace kq::test;

namespace {

// fixture swaps in each line whose first six bytes match, e.g. ">(000P", so every line here
// replaces exactly one line of default.pgm. Channel rows 0, 1, 2 and 4 appear on sheet rows 1, 2,
// 3 and 5, while row 3 keeps its default. Rows 33, 43 and 53 are module heads, shown on sheet rows
// 34, 44 and 54. Row 4 holds an output digit 'G' and a type 'X' that match no known value.
const QList<QByteArray> kCellFixture = {
    channelLine(0, 'C', "015", '5', 'P', "PUMP ONE"),
    channelLine(1, 'A', "000", 'F', 'S', "PRESSURE"),
    channelLine(2, 'B', "120", '0', 'P', "TEMP"),
    channelLine(4, 'A', "005", 'G', 'X', "ODD TYPE"),
    channelLine(33, 'A', "000", '8', 'P', "A1 SENSOR"),
    channelLine(43, 'A', "000", '2', 'S', "B1 SENSOR"),
    channelLine(53, 'A', "000", '1', 'N', "C1"),
    ">(112PNCL005 NON010 NSN000 NOL999)",
    ">(116P01PUMP ONE          FxSUCTION           41NOWHERE           )",
    ">(117P005 010 001 1 5)",
    ">(118P32A1 SENSOR  FxNOTUSED    FxNOTUSED    FxNOTUSED    )",
    ">(122P" + QByteArray("SITE HEADING").leftJustified(30, ' ') + " 030)",
};

// One expected grid cell; name is printed only when the check fails.
struct Cell
{
    const char* name;
    int row;
    int column;
    const char* text;
};

// Channel rows, outputs, device types and node numbers, the global blocks and screen lines.
const Cell kCells[] = {
    {"channel name", 1, 0, "10"},
    {"label as stored", 1, 1, "PUMP ONE            "},
    {"class", 1, 2, "C"},
    {"class C delay in minutes", 1, 3, "015 min."},
    {"other class delay in seconds", 2, 3, "000 sec."},
    {"outputs 5", 1, 4, " 1  3 "},
    {"outputs F", 2, 4, " 1  2  3  4 "},
    {"outputs 0", 3, 4, ""},
    {"outputs not hexadecimal", 5, 4, ""},
    {"P on the first input: own node", 1, 6, "10"},
    {"P device type", 1, 5, "DSG"},
    {"S node is its own name", 2, 6, "11"},
    {"P node is the row above", 3, 6, "11"},
    {"N is a switch", 4, 5, "SWITCH"},
    {"N has no node", 4, 6, ""},
    {"unknown type: no device type", 5, 5, ""},
    {"unknown type: no node", 5, 6, ""},
    {"module head is a switch", 33, 5, "SWITCH"},
    {"module head node", 33, 6, "50"},
    {"module P: no device type", 34, 5, ""},
    {"module P: still its node", 34, 6, "50"},
    {"module S", 44, 5, "DSM"},
    {"module B node", 44, 6, "60"},
    {"module N", 54, 5, "DSM"},
    {"module C node", 54, 6, "70"},
    {"module D node", 86, 6, "80"},
    {"last channel", 86, 0, "D23"},
    {"separator", 87, 1, "------------------------------------------------------------"},
    {"separator column 6", 120, 6, "--------------------"},
    {"output heading", 88, 3, "Output 1"},
    {"timer heading", 89, 0, "Timer(sec)"},
    {"test timer", 91, 0, "010"},
    {"class C timer", 91, 1, "005"},
    {"node", 91, 2, "001"},
    {"NC output", 91, 3, "NC / L"},
    {"NO output", 91, 4, "NO / N"},
    {"NS output", 91, 5, "NS / N"},
    {"output 4", 91, 6, "NO / L"},
    {"output delay", 92, 3, "005 sec."},
    {"output 4 delay", 92, 6, "999 sec."},
    {"STOP 5: output 1", 93, 3, "STOP"},
    {"STOP 5: not output 2", 93, 4, ""},
    {"STOP 5: output 3", 93, 5, "STOP"},
    {"STOP 5: not output 4", 93, 6, ""},
    {"date as stored", 96, 1, "09/18/2001"},
    {"time as stored", 96, 2, "12:00:00"},
    {"home line channel", 100, 0, "11"},
    {"home line label", 100, 1, "PUMP ONE          "},
    {"unused line", 101, 0, "--"},
    {"unused line label", 101, 1, "SUCTION           "},
    {"index of no channel", 102, 0, "-1"},
    {"view line A1", 106, 0, "A1"},
    {"view line label", 106, 1, "A1 SENSOR  "},
    {"view screen 2", 110, 0, "--"},
    {"heading", 116, 1, "SITE HEADING                  "},
    {"interval", 116, 4, "030"},
    {"minutes", 116, 5, "Minutes"},
    {"continue 1 is NO", 119, 2, "NO"},
    {"two-line heading", 0, 3, "Delay\nTime"},
    {"heading with its blank", 0, 2, "Class "},
};

}  // namespace

// Worked from kCellFixture: class C delay 015 reads "015 min." but class A delay 000 reads "000
// sec."; output digit 5 is binary 0101, so outputs 1 and 3; F gives all four; 0 and the
// non-hexadecimal G give an empty cell.
TEST(DisplayConfig, CellsFollowTheConfiguration)
{
    TestEnv env;
    // The default channelLimit of 85 also sets the newer firmware date.
    load(env, fixture(kCellFixture));
    frmDisplayConfig sheet(env.services());
    for (const Cell& c : kCells) {
        // One loop checks every cell, so the message names the cell and its coordinates.
        EXPECT_EQ(sheet.TextMatrix(c.row, c.column), QString::fromLatin1(c.text))
            << c.name << " (" << c.row << ", " << c.column << ")";
    }
    EXPECT_EQ(sheet.Text1->text(), QStringLiteral("KQ-7400 DEFAULT CONFIGURATION"));
}

// With the older firmware's 71 channel rows the sheet stops at D9; the global blocks keep
// their rows.
TEST(DisplayConfig, SeventyOneChannelsLeaveTheirRowsEmpty)
{
    TestEnv env;
    // An empty replacement list loads default.pgm as shipped, and the limit of 71 also sets the
    // older firmware date.
    load(env, fixture({}), 71);
    frmDisplayConfig sheet(env.services());
    // Row 72 holds the 71st channel, D9; rows 73 to 86 would hold channels 72 to 85, ending at D23
    // on row 86 as with 85 channels.
    EXPECT_EQ(sheet.TextMatrix(72, 0), QStringLiteral("D9"));
    for (int row = 73; row <= 86; ++row) {
        for (int column = 0; column < 7; ++column)
            EXPECT_EQ(sheet.TextMatrix(row, column), QString()) << row << ", " << column;
    }
    // The "Test" caption at row 88 and the answer at (119, 2) sit where they do with 85 channels.
    EXPECT_EQ(sheet.TextMatrix(88, 0), QStringLiteral("Test"));
    EXPECT_EQ(sheet.TextMatrix(119, 2), QStringLiteral("YES"));
}

TEST(DisplayConfig, HeadingShowsEachLineBreakAsCR)
{
    // A bare table with no file or window; table row 122 appears on sheet row 116.
    ProgramTable t;
    t.set(122, 1, QStringLiteral("LINE ONE\r\nLINE TWO\rX\nY"));
    // Only a CR LF pair becomes the letters "CR"; a lone "\r" or "\n" passes through unchanged.
    EXPECT_EQ(ConfigSheet::of(t, 85).at(116, 1), QStringLiteral("LINE ONECRLINE TWO\rX\nY"));
    t.set(117, 4, QStringLiteral("0"));
    // With only column 4 of table row 117 set to "0", the answer at (119, 2) reads YES; the
    // fixture's row 117 gave NO.
    EXPECT_EQ(ConfigSheet::of(t, 85).at(119, 2), QStringLiteral("YES"));
}

// Print Program File's modes leave only Print Data and Exit; the blank form shows captions,
// channel names and the home screen's default words, no values and no comments.
TEST(DisplayConfig, PrintModesAndTheBlankForm)
{
    // gRet 0 is the wizard's mode, with every button; 7 and 8 are the print modes.
    struct Case
    {
        int gRet;
        bool wizard;
    };
    for (const Case& c : {Case{0, true}, Case{7, false}, Case{8, false}}) {
        TestEnv env;
        load(env, fixture(kCellFixture));
        env.state().gRet = c.gRet;
        frmDisplayConfig sheet(env.services());
        // Print Data and Exit stay enabled in every mode; Save, Program and Previous Screen only
        // in mode 0.
        EXPECT_TRUE(sheet.Command1[0]->isEnabled()) << c.gRet;
        EXPECT_TRUE(sheet.Command1[3]->isEnabled()) << c.gRet;
        EXPECT_EQ(sheet.Command1[1]->isEnabled(), c.wizard) << c.gRet;
        EXPECT_EQ(sheet.Command1[2]->isEnabled(), c.wizard) << c.gRet;
        EXPECT_EQ(sheet.cmdBackAScreen->isEnabled(), c.wizard) << c.gRet;
        EXPECT_EQ(sheet.sbDisplayConfig->panelText(1), QStringLiteral("Please Select an Option"));
        // mode() reads gRet cast to SheetMode, with no other mapping.
        EXPECT_EQ(sheet.mode(), SheetMode(c.gRet));
    }

    // Mode 8 on its own: the fixture is loaded, yet none of its values appear.
    TestEnv env;
    load(env, fixture(kCellFixture));
    env.state().gRet = 8;
    // In mode 8 the comments box is left empty as well.
    frmDisplayConfig sheet(env.services());
    EXPECT_EQ(sheet.Text1->text(), QString());
    // For example, "PUMP ONE" at (1, 1) disappears while the channel name "10" stays, and the home
    // lines at rows 100 to 102 show SPEED, SUCTION and DISCHARGE in place of channel indices.
    const Cell blank[] = {
        {"channel name", 1, 0, "10"},
        {"no label", 1, 1, ""},
        {"no class", 1, 2, ""},
        {"no type", 2, 5, ""},
        {"D23", 86, 0, "D23"},
        {"no module node", 34, 6, ""},
        {"captions", 89, 1, "Timer (min)"},
        {"no timer", 91, 0, ""},
        {"no STOP", 93, 3, ""},
        {"no date", 96, 1, ""},
        {"SPEED", 100, 1, "SPEED"},
        {"no channel", 100, 0, ""},
        {"SUCTION", 101, 1, "SUCTION"},
        {"DISCHARGE", 102, 1, "DISCHARGE"},
        {"no view line", 106, 1, ""},
        {"Interval", 116, 3, "Interval"},
        {"no heading", 116, 1, ""},
        {"no interval", 116, 4, ""},
        {"shutdown", 119, 1, "After a Shutdown?"},
        {"no answer", 119, 2, ""},
        {"separator", 114, 0, "--------------------"},
    };
    for (const Cell& c : blank)
        EXPECT_EQ(sheet.TextMatrix(c.row, c.column), QString::fromLatin1(c.text)) << c.name;
}

TEST(DisplayConfig, ControlsCarryTheirCaptionsAndTips)
{
    TestEnv env;
    // The user name is appended to Label1's caption after a line break.
    env.state().gUserName = QStringLiteral("ann");
    frmDisplayConfig sheet(env.services());
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Display Configuration Data"));
    EXPECT_EQ(sheet.Label1->text(),
              QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR SYSTEM\nUser: ann"));
    EXPECT_EQ(sheet.Label2->text(), QStringLiteral("User Comments:"));
    const std::pair<QPushButton*, std::pair<const char*, const char*>> buttons[] = {
        {sheet.Command1[0], {"&Print Data", "Prints Displayed data."}},
        {sheet.Command1[1], {"&Save to File", "Saves dispalyed data to a file."}},
        {sheet.Command1[2], {"Program &KQ-7400", "Programs KQ-7400 with displayed data."}},
        {sheet.Command1[3], {"&Exit", "Exits Programming mode."}},
        {sheet.cmdBackAScreen, {"&Previous Screen", "Returns to View Process Screen."}},
    };
    for (const auto& [button, texts] : buttons) {
        EXPECT_EQ(button->text(), QLatin1String(texts.first));
        EXPECT_EQ(button->toolTip(), QLatin1String(texts.second));
    }
    // The same 80-character limit applies to typing; loaded comments can exceed it, as a later
    // test shows.
    EXPECT_EQ(sheet.Text1->maxLength(), 80);
}

// ")", ">" and "\" and anything outside the printable range are refused, typed or pasted; a
// pasted command line never reaches the comments.
TEST(DisplayConfig, CommentsRefuseWhatWouldBreakTheHeaderLine)
{
    // Four boxes are expected: one each for ")", ">" and "\" typed, and one for Return, which
    // falls outside the printable range.
    TestEnv env;
    frmDisplayConfig sheet(env.services());
    for (int i = 0; i < 4; ++i)
        env.prompts().expectMsgBox(QStringLiteral("Invalid Character, Cannot use this Character!"));
    QTest::keyClicks(sheet.Text1, QStringLiteral("AB)C>\\D"));
    QTest::keyClick(sheet.Text1, Qt::Key_Return);
    EXPECT_EQ(sheet.Text1->text(), QStringLiteral("ABCD"));
    EXPECT_TRUE(env.state().gbInvalidEntry);
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Character"));

    // Backspace is an editing key, not a character, so it passes without a box and removes the D.
    QTest::keyClick(sheet.Text1, Qt::Key_Backspace);
    EXPECT_EQ(sheet.Text1->text(), QStringLiteral("ABC"));

    // A command line, a CR LF pair and a character beyond Latin-1 are each refused whole, with one
    // box apiece, and nothing of the paste is kept.
    for (const QString& pasted :
         {QStringLiteral(">(123PSLEEP)"), QStringLiteral("X\r\nY"), QStringLiteral("\u20AC")}) {
        env.prompts().expectMsgBox(QStringLiteral("Invalid Character"));
        QApplication::clipboard()->setText(pasted);
        sheet.Text1->paste();
        EXPECT_EQ(sheet.Text1->text(), QStringLiteral("ABC")) << pasted.toStdString();
    }
    // Spaces, "#" and "|" are printable and not among the refused three, so the whole paste is
    // appended.
    QApplication::clipboard()->setText(QStringLiteral(" PUMP #2|"));
    sheet.Text1->paste();
    EXPECT_EQ(sheet.Text1->text(), QStringLiteral("ABC PUMP #2|"));
    EXPECT_TRUE(env.prompts().allAnswered());
}

// Comments read from a file keep what the box would refuse, and stay editable.
TEST(DisplayConfig, LoadedCommentsStayWholeAndEditable)
{
    TestEnv env;
    // "C:\PLANT\" is 9 characters, so the note is 89 characters long, past the box's 80, and it
    // holds backslashes that typing would refuse.
    const QString longNote = QStringLiteral("C:\\PLANT\\") + QString(80, QLatin1Char('N'));
    env.state().gUserComments = longNote + QStringLiteral("\r\n");
    // The trailing CR LF is removed before the text reaches the box.
    frmDisplayConfig sheet(env.services());
    EXPECT_EQ(sheet.Text1->text(), longNote);
    sheet.Text1->end(false);
    QTest::keyClick(sheet.Text1, Qt::Key_Backspace);
    QTest::keyClicks(sheet.Text1, QStringLiteral("X"));
    // Backspace drops the last N and the typed X is kept, leaving the text at 89 characters again.
    EXPECT_EQ(sheet.Text1->text(), longNote.chopped(1) + QLatin1Char('X'));
}
