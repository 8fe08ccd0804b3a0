/*
 * Exercises the program-file loader and writer against the program table held in the test
 * environment's AppState. A line not starting with ">(" is a header: it replaces the user comments
 * and restarts a row counter. Each later channel line fills the counter's row, while a global line
 * fills its own row, and the line's number goes into columns 0 and 16 of the counter's row. The
 * firmware date and channel limit decide which rows are read and written. The writer refuses a
 * save rather than emit a line whose fixed fields have the wrong width or hold a character the
 * file cannot carry.
 */
#include <NumberingMaps.h>
#include <ProgramFileLines.h>
#include <ProgramFile.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QFile>
#include <functional>

using namespace kq;
using namespace kq::test;

namespace {

// One TestEnv holds the state, scratch folder and prompts that every helper here shares. Each test
// sets the firmware first, because that decides which rows load and save.
class ProgramFileTest : public ::testing::Test
{
protected:
    // The loader and writer consult these two values: rows past the channel limit are skipped, and
    // on older firmware rows 109 and 110 are skipped too.
    void useFirmware(const char* date, int limit)
    {
        env.state().gFirmwareDate = QString::fromLatin1(date);
        env.state().gChannelLimit = limit;
    }
    // LoadProgramFile takes the name by reference and empties it when the file cannot be opened,
    // so a name still set afterwards shows the open succeeded. A clockFlag of 1 replaces the
    // file's time and date rows with the environment clock.
    void load(const QString& name, int clockFlag = 0)
    {
        QString fileName = env.path(name);
        LoadProgramFile(env.services(), fileName, clockFlag);
        EXPECT_FALSE(fileName.isEmpty());
    }
    // Goes through a real scratch file so the loader reads bytes exactly as given.
    void loadBytes(const QByteArray& bytes, int clockFlag = 0)
    {
        env.writeFile(QStringLiteral("in.pgm"), bytes);
        load(QStringLiteral("in.pgm"), clockFlag);
    }
    // Fails the test if the writer refuses, and otherwise returns what it wrote.
    QByteArray save()
    {
        EXPECT_TRUE(SaveProgramFile(env.services(), env.path(QStringLiteral("out.pgm"))));
        return env.readFile(QStringLiteral("out.pgm"));
    }
    QString cell(int row, int col) { return env.state().gProgramTable.text(row, col); }

    TestEnv env;
};

// Loads a program file's bytes, with from replaced by to, on new firmware; then edits the
// table.
void loadEdited(TestEnv& e, QByteArray bytes, const QByteArray& from, const QByteArray& to,
                const std::function<void(AppState&)>& edit)
{
    // Newer firmware with a limit of 85 makes every channel row and rows 109 and 110 part of the
    // save.
    e.state().gFirmwareDate = QStringLiteral("07/23/2001");
    e.state().gChannelLimit = 85;
    // An empty from leaves the bytes as they are, so table-only cases pass {} here.
    if (!from.isEmpty())
        bytes.replace(from, to);
    e.writeFile(QStringLiteral("in.pgm"), bytes);
    QString name = e.path(QStringLiteral("in.pgm"));
    LoadProgramFile(e.services(), name, 0);
    // edit may be empty for cases that only change the file.
    if (edit)
        edit(e.state());
}

}  // namespace

TEST_F(ProgramFileTest, DefaultConfigurationRoundTripsByteForByte)
{
    useFirmware("07/23/2001", 85);
    env.copyDataFile(QStringLiteral("default.pgm"));
    load(QStringLiteral("default.pgm"));
    const QByteArray original = env.readFile(QStringLiteral("default.pgm"));
    const QByteArray written = save();
    // Rows 113 and 114 are written from the environment clock, not from the loaded file, so they
    // are compared apart. The rest must match line for line, and the sizes must match byte for
    // byte.
    EXPECT_EQ(withoutClockLines(linesOf(written)), withoutClockLines(linesOf(original)));
    EXPECT_EQ(written.size(), original.size());
    EXPECT_TRUE(written.contains(">(113P14:05:09)\r\n>(114P09/18/2001)\r\n"));
}

TEST_F(ProgramFileTest, EveryWrittenLineHasItsLayoutLength)
{
    useFirmware("07/23/2001", 85);
    env.copyDataFile(QStringLiteral("default.pgm"));
    load(QStringLiteral("default.pgm"));
    const QList<QByteArray> lines = linesOf(save());

    // Each row's layout fixes its line length, from 75 for channel rows down to 15 for the time
    // row. The first line with each prefix is measured.
    const std::pair<const char*, int> lengths[] = {
        {">(000P", 75}, {">(085P", 75}, {">(109P", 70}, {">(110P", 67}, {">(112P", 34},
        {">(113P", 15}, {">(114P", 17}, {">(116P", 67}, {">(117P", 22}, {">(118P", 59},
        {">(119P", 59}, {">(122P", 41},
    };
    for (const auto& [head, length] : lengths) {
        const char* prefix = head;
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const QByteArray& l) { return l.startsWith(prefix); });
        ASSERT_NE(it, lines.end()) << head;
        EXPECT_EQ(it->size(), length) << head;
    }
    // Header, then rows 0-85, 109, 110, 112-119 and 122.
    EXPECT_EQ(lines.size(), 1 + 86 + 2 + 8 + 1);
    // lines[0] is the header, and row 0 follows with its fixed-width fields and a label padded to
    // 20 characters.
    EXPECT_EQ(lines[1], QByteArray(">(000PA 000 1*          N                             INPUT 10            )"));
}

TEST_F(ProgramFileTest, RowsLandByTheirPlaceAfterTheLastHeader)
{
    useFirmware("07/23/2001", 85);
    loadBytes("first comment\r\n"
              ">(000PB 005 C*abcdefghijN                             LABEL ZERO          )\r\n"
              ">(007PC 010 3*          S                             LABEL ONE           )\r\n"
              "second comment\r\n"
              ">(050PA 020 F|          N                             BACK TO ROW ZERO    )\r\n"
              ">(117P015 030 012 1 F)\r\n");
    // Only the last header survives as the comments, and the counter restarts after it. So the
    // line numbered 050 fills row 0 and overwrites what the first block's 000 line left there.
    EXPECT_EQ(env.state().gUserComments, QStringLiteral("second comment\r\n"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("050"));
    // Column 16 gets the name for the line's own number: row 50 is B8, eight past the bare B on
    // row 42.
    EXPECT_EQ(cell(0, 16), QStringLiteral("B8"));
    EXPECT_EQ(cell(0, 9), QStringLiteral("BACK TO ROW ZERO    "));
    // Column 4 takes the marker character plus the ten after it.
    EXPECT_EQ(cell(0, 4), QStringLiteral("|          "));
    // Row 1 keeps the channel data of the first block; the global line after the second
    // header names it in columns 0 and 16.
    EXPECT_EQ(cell(1, 1), QStringLiteral("C"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("010"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("3"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("S"));
    // A global line lands in its own row, and names its counter row too.
    EXPECT_EQ(cell(117, 1), QStringLiteral("015"));
    EXPECT_EQ(cell(117, 4), QStringLiteral("1"));
    EXPECT_EQ(cell(117, 5), QStringLiteral("F"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("117"));
    EXPECT_EQ(cell(1, 16), QStringLiteral("117"));
}

TEST_F(ProgramFileTest, HeaderlessFileAndEmptyLines)
{
    useFirmware("07/23/2001", 85);
    env.state().gUserComments = QStringLiteral("kept\r\n");
    // With no header line, the comments set before the load are kept.
    loadBytes(">(000PA 000 1*          N                             NO HEADER           )\r\n");
    EXPECT_EQ(env.state().gUserComments, QStringLiteral("kept\r\n"));
    EXPECT_EQ(cell(0, 9), QStringLiteral("NO HEADER           "));

    // An empty line is a header line: comments become CR LF alone, the counter restarts.
    loadBytes(">(000PA 000 1*          N                             ROW0                )\r\n"
              "\r\n"
              ">(001PB 000 1*          N                             AGAIN ROW0          )\r\n");
    // The empty line resets the counter, so the 001 line lands in row 0 and replaces ROW0.
    EXPECT_EQ(env.state().gUserComments, QStringLiteral("\r\n"));
    EXPECT_EQ(cell(0, 9), QStringLiteral("AGAIN ROW0          "));

    // Written back, an empty comment gives no header line at all.
    env.state().gUserComments.clear();
    // With empty comments no header is written. A limit of 0 still writes row 0, numbered from its
    // column 0, which now holds 001.
    env.state().gChannelLimit = 0;
    EXPECT_TRUE(ProgramFileBytes(env.services()).startsWith(">(001PB"));
}

TEST_F(ProgramFileTest, ChannelLimitDecidesWhichRowsAreChannels)
{
    useFirmware("07/23/2001", 85);
    env.copyDataFile(QStringLiteral("default.pgm"));
    load(QStringLiteral("default.pgm"));
    // On the newer firmware with limit 85, row 85 is read in full.
    EXPECT_EQ(cell(85, 9), QStringLiteral(" NOT USED           "));

    // A separate environment with an older firmware date and limit 71 loads the same file.
    TestEnv old;
    old.state().gFirmwareDate = QStringLiteral("07/22/2001");
    old.state().gChannelLimit = 71;
    old.copyDataFile(QStringLiteral("default.pgm"));
    QString name = old.path(QStringLiteral("default.pgm"));
    LoadProgramFile(old.services(), name, 0);
    const ProgramTable& t = old.state().gProgramTable;
    // Rows 72-85 only get their number and name.
    for (int row = 72; row <= 85; ++row) {
        EXPECT_EQ(t.text(row, 0), ThreeDigits(row));
        EXPECT_FALSE(t.holds(row, 1)) << row;
        EXPECT_FALSE(t.holds(row, 9)) << row;
    }
    EXPECT_EQ(t.text(71, 9), QStringLiteral(" NOT USED           "));
    // Old firmware takes nothing into rows 109 and 110; their lines still count.
    EXPECT_FALSE(t.holds(109, 1));
    EXPECT_FALSE(t.holds(110, 1));
    // The skipped 109 and 110 lines still advanced the counter, so rows 86 and 87 carry their
    // numbers.
    EXPECT_EQ(t.text(86, 0), QStringLiteral("109"));
    EXPECT_EQ(t.text(87, 16), QStringLiteral("110"));

    ASSERT_TRUE(SaveProgramFile(old.services(), old.path(QStringLiteral("old.pgm"))));
    const QList<QByteArray> lines = linesOf(old.readFile(QStringLiteral("old.pgm")));
    // The saved file holds the header, rows 0-71, 112-119 and 122, and rows 109 and 110 are
    // absent.
    EXPECT_EQ(lines.size(), 1 + 72 + 8 + 1);
    EXPECT_TRUE(lines[72].startsWith(">(071P"));
    EXPECT_TRUE(lines[73].startsWith(">(112P"));
    for (const QByteArray& l : lines)
        EXPECT_FALSE(l.startsWith(">(109P") || l.startsWith(">(110P"));
}

TEST_F(ProgramFileTest, NewFirmwareReadsRows109And110)
{
    // A two-digit year also counts as the newer firmware, so rows 109 and 110 are read.
    useFirmware("07/23/01", 85);
    loadBytes(">(109P11111222223333344444555556666677777888889999900000AAAAABBBBB 23)\r\n"
              ">(110PCCCCCDDDDDEEEEEFFFFFGGGGGHHHHHIIIIIJJJJJKKKKKLLLLLMMMMMNNNNN)\r\n");
    // Row 109 splits into twelve five-character fields, then after a space a two-character field
    // 13. Row 110 has twelve five-character fields.
    EXPECT_EQ(cell(109, 1), QStringLiteral("11111"));
    EXPECT_EQ(cell(109, 12), QStringLiteral("BBBBB"));
    EXPECT_EQ(cell(109, 13), QStringLiteral("23"));
    EXPECT_EQ(cell(110, 12), QStringLiteral("NNNNN"));
    // With no header the counter starts at 0, so the 109 line names row 0.
    EXPECT_EQ(cell(0, 0), QStringLiteral("109"));  // counter row
}

TEST_F(ProgramFileTest, ClockFlagTakesTheComputersDateAndTime)
{
    useFirmware("07/23/2001", 85);
    const QByteArray file = ">(113P01:02:03)\r\n>(114P12/25/1999)\r\n";
    loadBytes(file, 0);
    EXPECT_EQ(cell(113, 1), QStringLiteral("01:02:03"));
    EXPECT_EQ(cell(114, 1), QStringLiteral("12/25/1999"));
    // With the flag set, the same bytes give the environment clock's time and date instead of the
    // file's.
    loadBytes(file, 1);
    EXPECT_EQ(cell(113, 1), QStringLiteral("14:05:09"));
    EXPECT_EQ(cell(114, 1), QStringLiteral("09/18/2001"));
}

TEST_F(ProgramFileTest, LinesThatAreNotAcceptedOnlyAdvanceTheCounter)
{
    useFirmware("07/23/2001", 85);
    // The header h restarts the counter, so the refused 123 line uses up row 0, the abc line takes
    // row 1 and the last line row 2.
    loadBytes("h\r\n>(123PSLEEP)\r\n>(abcPX)\r\n"
              ">(000PA 000 1*          N                             THIRD LINE          )\r\n");
    // "123" is refused; "abc" reads as 0 and is a channel line of row 1.
    EXPECT_FALSE(env.state().gProgramTable.holds(0, 0));
    EXPECT_FALSE(env.state().gProgramTable.holds(0, 1));
    // Column 0 keeps the number as the file spelled it.
    EXPECT_EQ(cell(1, 0), QStringLiteral("abc"));
    EXPECT_EQ(cell(2, 9), QStringLiteral("THIRD LINE          "));
}

TEST_F(ProgramFileTest, GlobalRowsFromTheirBodies)
{
    useFirmware("07/23/2001", 85);
    // Each global row is cut into its layout's fields. Row 116 gives 20-character fields, row 118
    // gives 13-character groups, and row 122 gives a 30-character heading followed by a
    // three-digit number.
    loadBytes(">(115P0305)\r\n"
              ">(116P32ABCDEFGHIJKLMNOPQR00SPEED             FxDISCHARGE         )\r\n"
              ">(118P32LABEL      FxNOTUSED    FxNOTUSED    FxNOTUSED    )\r\n"
              ">(122PHEADING                        015)\r\n"
              ">(112PNCL005 NSN010 NON000 NOL999)\r\n");
    EXPECT_EQ(cell(115, 1), QStringLiteral("0305"));
    EXPECT_EQ(cell(116, 1), QStringLiteral("32ABCDEFGHIJKLMNOPQR"));
    EXPECT_EQ(cell(116, 3), QStringLiteral("FxDISCHARGE         "));
    EXPECT_EQ(cell(118, 1), QStringLiteral("32LABEL      "));
    EXPECT_EQ(cell(118, 4), QStringLiteral("FxNOTUSED    "));
    EXPECT_EQ(cell(122, 1), QStringLiteral("HEADING                       "));
    EXPECT_EQ(cell(122, 2), QStringLiteral("015"));
    // Row 112's body is four space-separated groups, each split into two letters, one letter and
    // three digits across columns 1-12.
    const char* expected112[] = {"NC", "L", "005", "NS", "N", "010",
                                 "NO", "N", "000", "NO", "L", "999"};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(cell(112, k + 1), QString::fromLatin1(expected112[k])) << k + 1;
}

TEST_F(ProgramFileTest, AnyBytesLoadWithoutHarm)
{
    useFirmware("07/23/2001", 85);
    QByteArray junk;
    // Arbitrary bytes with no line structure.
    for (int i = 0; i < 4096; ++i)
        junk.append(static_cast<char>((i * 7919) % 256));
    // The inputs are oversized, truncated, NUL-holding and empty. The only requirement is that
    // loading each one returns.
    const QByteArray cases[] = {
        QByteArray(600, '>') + "(" + QByteArray(600, 'x') + "\r\n",
        QByteArray(">(000PA\0\0\0 1*", 14) + "\r\n",
        ">(116P" + QByteArray(300, 'L'),
        ">(",
        ">(0",
        QByteArray(),
        junk,
    };
    for (const QByteArray& bytes : cases)
        loadBytes(bytes);
    // The last line of a file without a line end is still read.
    loadBytes(">(000PC 000 1*          N                             NO LINE END         )");
    EXPECT_EQ(cell(0, 1), QStringLiteral("C"));
}

TEST_F(ProgramFileTest, FileThatCannotBeOpenedChangesNothing)
{
    // State set before the failed load must come through untouched.
    env.state().gUserComments = QStringLiteral("before\r\n");
    env.state().gProgramTable.set(0, 9, QStringLiteral("UNCHANGED"));
    QString fileName = env.path(QStringLiteral("missing.pgm"));
    const QString shown = fileName;
    env.prompts().expectMsgBox(QStringLiteral("Error!  Cannot Open ") + shown +
                               QStringLiteral(" File."));
    LoadProgramFile(env.services(), fileName, 0);
    // The emptied name is how the caller learns the load failed.
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(env.prompts().last().text, QStringLiteral("Error!  Cannot Open ") + shown +
                                             QStringLiteral(" File."));
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("KQ-7400"));
    EXPECT_EQ(env.state().gUserComments, QStringLiteral("before\r\n"));
    EXPECT_EQ(cell(0, 9), QStringLiteral("UNCHANGED"));
}

TEST_F(ProgramFileTest, SaveThatCannotWriteReportsAndReturns)
{
    useFirmware("07/23/2001", 85);
    env.copyDataFile(QStringLiteral("default.pgm"));
    load(QStringLiteral("default.pgm"));
    // A folder that does not exist makes the open fail.
    const QString target = env.path(QStringLiteral("no-such-folder/x.pgm"));
    env.prompts().expectMsgBox(QStringLiteral("Error - ") + target +
                               QStringLiteral(" file Cannot be Opened."));
    EXPECT_FALSE(SaveProgramFile(env.services(), target));
    EXPECT_EQ(env.terminations, 0);  // the configuration being edited is not thrown away
}

// Whatever the table holds, a line whose fixed fields do not have their widths, or that holds a
// character the file cannot carry, is never written: the save is refused naming the row, and
// the file keeps what it held.
TEST_F(ProgramFileTest, WriterRefusesLinesThatWouldBreakTheirLayout)
{
    // The default file is read once, and each case reloads it into a fresh environment.
    const QByteArray original = [] {
        QFile f(dataFile(QStringLiteral("default.pgm")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QByteArray row0 =
        ">(000PA 000 1*          N                             INPUT 10            )";
    struct Case
    {
        const char* name;
        QByteArray from, to;                  // change to the shipped file before loading
        std::function<void(AppState&)> edit;  // change to the table before saving
        // Text the writer must append after its fixed error message.
        QString fault;
    };
    // Widths are checked against each field's layout: an empty one-character cell, a 45-character
    // label, labels the file itself cuts short, and four characters in a three-character field all
    // fail. Cells or comments holding characters outside the file's text fail the character check.
    const Case cases[] = {
        {"cleared cell",
         {},
         {},
         [](AppState& s) { s.gProgramTable.set(0, 1, QString()); },
         QStringLiteral("Row 000 (channel 10), field 1 holds 0 characters where 1 belongs.")},
        {"overlong label",
         {},
         {},
         [](AppState& s) { s.gProgramTable.set(0, 9, QString(45, QLatin1Char('L'))); },
         QStringLiteral("Row 000 (channel 10), field 9 holds 45 characters where 20 belong.")},
        {"label cut short in the file",
         row0,
         ">(000PA 000 1*          N                             INPUT 10)",
         {},
         QStringLiteral("Row 000 (channel 10), field 9 holds 9 characters where 20 belong.")},
        {"heading line cut short in the file",
         ">(122PKQ-7400 DATALOG                015)\r\n",
         ">(122PKQ-7400 DATALOG",
         {},
         QStringLiteral("Row 122, field 1 holds 15 characters where 30 belong.")},
        {"four-digit delay",
         {},
         {},
         [](AppState& s) { s.gProgramTable.set(112, 6, QStringLiteral("1000")); },
         QStringLiteral("Row 112, field 6 holds 4 characters where 3 belong.")},
        {"short row 109 on new firmware",
         {},
         {},
         [](AppState& s) { s.gProgramTable.set(109, 13, QStringLiteral("2")); },
         QStringLiteral("Row 109, field 13 holds 1 character where 2 belong.")},
        {"character outside the file's text",
         {},
         {},
         [](AppState& s) {
             s.gProgramTable.set(122, 1,
                                 QStringLiteral("\u0416").leftJustified(30, QLatin1Char(' ')));
         },
         QStringLiteral("Row 122, field 1 holds the character \"\u0416\", which a program file "
                        "cannot hold.")},
        {"sensor list outside the file's text",
         {},
         {},
         [](AppState& s) { s.gProgramTable.set(115, 1, QStringLiteral("0\u0661")); },
         QStringLiteral("Row 115, field 1 holds the character \"\u0661\"")},
        {"comments outside the file's text",
         {},
         {},
         [](AppState& s) { s.gUserComments = QStringLiteral("SITE \u20ac4\r\n"); },
         QStringLiteral("The comments hold the character \"\u20ac\", which a program file "
                        "cannot hold.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv e;
        loadEdited(e, original, c.from, c.to, c.edit);
        // Seeding the target with known bytes proves that a refused save leaves it untouched.
        e.writeFile(QStringLiteral("out.pgm"), "OLD\r\n");
        const QString target = e.path(QStringLiteral("out.pgm"));
        e.prompts().expectMsgBox(QStringLiteral("Error - ") + target +
                                 QStringLiteral(" file was not written.\r\n\r\n") + c.fault);
        // A refusal returns false after one message naming the path and the fault.
        EXPECT_FALSE(SaveProgramFile(e.services(), target));
        EXPECT_EQ(e.prompts().last().title, QStringLiteral("KQ-7400"));
        EXPECT_EQ(e.readFile(QStringLiteral("out.pgm")), QByteArray("OLD\r\n"));
    }
}

TEST_F(ProgramFileTest, MalformedLinesNeverShiftLaterRowsOnSaveAndReload)
{
    // Each case breaks the file or a cell in a way that could add, drop or split a line. After
    // saving and reloading, the later rows must still sit in their places.
    env.copyDataFile(QStringLiteral("default.pgm"));
    const QByteArray original = env.readFile(QStringLiteral("default.pgm"));

    struct Case
    {
        const char* name;
        QByteArray from, to;                  // change to the shipped file before loading
        std::function<void(AppState&)> edit;  // change to the table before saving
        const char* row0Label;
        const char* row115;
        const char* comments;
    };
    // A 115 line missing its bracket still yields 0305. Comments without a line end gain one on
    // save. A CR LF typed into a label is written as two spaces, keeping it at 20 characters.
    const Case cases[] = {
        {"missing bracket",
         ">(115P)",
         ">(115P0305",
         {},
         "INPUT 10            ",
         "0305",
         "KQ-7400 DEFAULT CONFIGURATION\r\n"},
        {"comments without line end",
         {},
         {},
         [](AppState& s) { s.gUserComments = QStringLiteral("MY PUMPS"); },
         "INPUT 10            ",
         "",
         "MY PUMPS\r\n"},
        {"line end typed into a cell",
         {},
         {},
         [](AppState& s) { s.gProgramTable.set(0, 9, QStringLiteral("IN\r\nPUT 10          ")); },
         "IN  PUT 10          ",
         "",
         "KQ-7400 DEFAULT CONFIGURATION\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv e;
        loadEdited(e, original, c.from, c.to, c.edit);
        ASSERT_TRUE(SaveProgramFile(e.services(), e.path(QStringLiteral("out.pgm"))));
        const QByteArray written = e.readFile(QStringLiteral("out.pgm"));
        // Header, rows 0-85, 109-110, 112-119 and 122, so no case adds or drops a line.
        EXPECT_EQ(linesOf(written).size(), 1 + 86 + 2 + 8 + 1);

        // Clearing first makes every checked value come from the reload.
        e.state().gProgramTable.clear();
        QString name = e.path(QStringLiteral("out.pgm"));
        LoadProgramFile(e.services(), name, 0);
        const ProgramTable& t = e.state().gProgramTable;
        EXPECT_EQ(e.state().gUserComments, QString::fromLatin1(c.comments));
        EXPECT_EQ(t.text(0, 9), QString::fromLatin1(c.row0Label));
        EXPECT_EQ(t.text(10, 9), QStringLiteral("INPUT 22            "));
        EXPECT_EQ(t.text(85, 0), QStringLiteral("085"));
        EXPECT_EQ(t.text(115, 1), QString::fromLatin1(c.row115));
        EXPECT_EQ(t.text(116, 3), QStringLiteral("FxDISCHARGE         "));
        EXPECT_EQ(t.text(122, 2), QStringLiteral("015"));
        // No cell may keep a line-end character after the round trip.
        for (int row = 0; row < ProgramTable::kRows; ++row) {
            for (int col = 0; col < ProgramTable::kColumns; ++col)
                EXPECT_FALSE(t.text(row, col).contains(QLatin1Char('\r')) ||
                             t.text(row, col).contains(QLatin1Char('\n')))
                    << row << "," << col;
        }
    }
}
