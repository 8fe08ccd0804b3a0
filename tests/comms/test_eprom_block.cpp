/*
 * Checks how 64-character blocks read from the device become rows of a ProgramTable. A fixture
 * builds an EPromBlockDecoder over one table, feeds it blocks by row number through decode, and
 * reads cells back. blockWith places each byte at its 1-based position. The tests cover the read
 * command and number formatters, channel rows, global rows 112 to 122, rows 109 and 110 under the
 * firmware flag, and the sensor list that one decoder assembles from blocks 124 to 126.
 */
#include <EPromBlock.h>
#include <NumberingMaps.h>
#include <ProgramTable.h>

#include <gtest/gtest.h>

using namespace kq;

namespace {

// A fixed clock reading: rows 113 and 114 ignore their block and render this as time and
// month/day/year text.
const QDateTime kNow(QDate(2001, 9, 18), QTime(14, 5, 9));

// A 64-byte block: blanks, with the given byte values at 1-based positions.
QString blockWith(std::initializer_list<std::pair<int, int>> bytes, QChar fill = QLatin1Char(' '))
{
    // Positions are 1-based, so {2, 5} puts character 5 at index 1. Every other character is the
    // fill, blank by default or NUL where a test needs it.
    QString b(kEPromBlockLength, fill);
    for (const auto& [k, value] : bytes)
        b[k - 1] = QChar(value);
    return b;
}

class EPromBlockTest : public ::testing::Test
{
protected:
    // The defaults are the newer-firmware setup. The (71, false) pairing is the one under which
    // rows 109 and 110 are left undecoded.
    EPromBlockDecoder decoderFor(int limit = 85, bool newFirmware = true)
    {
        return EPromBlockDecoder(table, limit, newFirmware);
    }
    QString cell(int row, int col) const { return table.text(row, col); }

    // The fixture makes a new table for each test. Decoders only write into it, so cells preset
    // with set survive unless decoded over.
    ProgramTable table;
};

}  // namespace

TEST(EPromBlockRead, AddressesAreFiveUpperCaseHexDigits)
{
    // The address is zero-padded to five upper-case hex digits, so 0x8000 becomes "08000". The
    // request ends in CR LF.
    EXPECT_EQ(EPromBlockRead(0x8000), QStringLiteral(">(08000 RX 64)\r\n"));
    EXPECT_EQ(EPromBlockRead(0x9FC0), QStringLiteral(">(09FC0 RX 64)\r\n"));
    EXPECT_EQ(kRow109ByteRead, QStringLiteral(">(09B7C RX 01)\r\n"));
}

TEST(EPromBlockRead, NumberForms)
{
    const std::pair<int, const char*> threeDigit[] = {
        {0, "000"}, {5, "005"}, {50, "050"}, {999, "999"}, {1000, "1000"}, {65535, "65535"}};
    for (const auto& [value, text] : threeDigit)
        EXPECT_EQ(ThreeDigits(value), QLatin1String(text)) << value;
    EXPECT_EQ(HexText(0), QStringLiteral("0"));
    EXPECT_EQ(HexText(12), QStringLiteral("C"));
    EXPECT_EQ(HexText(255), QStringLiteral("FF"));
}

TEST_F(EPromBlockTest, ChannelRowTakesEveryColumnFromItsBytes)
{
    QString block = blockWith({{1, 1}, {2, 5}, {3, 0}, {4, 12}});
    // replace counts from 0, so index 4 is byte 5: the ten-character name fills bytes 5 to 14 and
    // the later fields follow without gaps.
    block.replace(4, 10, QStringLiteral("ABCDEFGHIJ"));
    block.replace(14, 1, QStringLiteral("S"));
    block.replace(15, 11, QStringLiteral("six........"));
    block.replace(26, 11, QStringLiteral("seven......"));
    block.replace(37, 7, QStringLiteral("eight.."));
    block.replace(44, 20, QStringLiteral("Pump Pressure       "));
    decoderFor().decode(0, block, kNow);

    // Column 0 is the row number in three digits. Byte 1 is a code shown as "B". Bytes 2 and 3
    // form a low-then-high number, 5 + 0 × 256 = "005". Byte 4 is shown in hex, 12 as "C". The
    // name gets a "*" mark in front.
    const QStringList expected = {
        "000", "B",           "005",         "C",       "*ABCDEFGHIJ",
        "S",   "six........", "seven......", "eight..", "Pump Pressure       "};
    for (int col = 0; col < expected.size(); ++col)
        EXPECT_EQ(cell(0, col), expected[col]) << "column " << col;
    // Column 16 comes from the row number alone, not from the block.
    EXPECT_EQ(cell(0, 16), QStringLiteral("10"));
}

TEST_F(EPromBlockTest, ChannelNumbersAndMarks)
{
    auto d = decoderFor();
    // Low byte 232 plus high byte 3 × 256 gives 1000, which prints with four digits.
    d.decode(3, blockWith({{2, 232}, {3, 3}}), kNow);
    EXPECT_EQ(cell(3, 2), QStringLiteral("1000"));

    // Decoding row 32 twice is harmless: the second pass writes the same cells again.
    d.decode(32, blockWith({}), kNow);
    d.decode(33, blockWith({}), kNow);
    for (int row : {32, 42, 52, 62})
        d.decode(row, blockWith({}), kNow);
    for (int row : {32, 42, 52, 62})
        EXPECT_EQ(cell(row, 4), QStringLiteral("|          ")) << row;
    // Rows 32, 42, 52 and 62 take a "|" mark and row 33 takes "*", each followed by the ten blanks
    // of an empty name.
    EXPECT_EQ(cell(33, 4), QStringLiteral("*          "));
    EXPECT_EQ(cell(32, 16), QStringLiteral("A"));
    EXPECT_EQ(cell(33, 16), QStringLiteral("A1"));
}

TEST_F(EPromBlockTest, UnknownCodesLeaveTheirCellsAlone)
{
    table.set(5, 1, QStringLiteral("C"));
    table.set(112, 1, QStringLiteral("NC"));
    table.set(112, 2, QStringLiteral("L"));
    auto d = decoderFor();
    // Code 3 at byte 1 has no entry, so the preset "C" stays. At row 112, codes 7 and 9 likewise
    // leave both cells as set.
    d.decode(5, blockWith({{1, 3}}), kNow);
    d.decode(112, blockWith({{1, 7}, {2, 9}}, QChar(0)), kNow);
    EXPECT_EQ(cell(5, 1), QStringLiteral("C"));
    EXPECT_EQ(cell(112, 1), QStringLiteral("NC"));
    EXPECT_EQ(cell(112, 2), QStringLiteral("L"));
}

TEST_F(EPromBlockTest, GlobalRows)
{
    auto d = decoderFor();
    // Outputs: NC L 030, NS N 005, NO N 000, NO L 999.
    d.decode(112,
             blockWith({{1, 1},
                        {2, 1},
                        {3, 30},
                        {4, 0},
                        {5, 2},
                        {6, 0},
                        {7, 5},
                        {8, 0},
                        {9, 0},
                        {10, 0},
                        {11, 0},
                        {12, 0},
                        {13, 0},
                        {14, 1},
                        {15, 0xE7},
                        {16, 3}},
                       QChar(0)),
             kNow);
    // Each output is four bytes: a code (1 is NC, 2 is NS, 0 is NO), a letter code (1 is L, 0 is
    // N) and a low-then-high number. The last output's 0xE7 is 231, and 231 + 3 × 256 = 999.
    EXPECT_EQ(cell(112, 1) + cell(112, 2) + cell(112, 3), QStringLiteral("NCL030"));
    EXPECT_EQ(cell(112, 4) + cell(112, 5) + cell(112, 6), QStringLiteral("NSN005"));
    EXPECT_EQ(cell(112, 7) + cell(112, 8) + cell(112, 9), QStringLiteral("NON000"));
    EXPECT_EQ(cell(112, 10) + cell(112, 11) + cell(112, 12), QStringLiteral("NOL999"));

    d.decode(113, blockWith({}), kNow);
    d.decode(114, blockWith({}), kNow);
    EXPECT_EQ(cell(113, 1), QStringLiteral("14:05:09"));
    EXPECT_EQ(cell(114, 1), QStringLiteral("09/18/2001"));

    d.decode(116,
             QStringLiteral("01Pump Pressure     02Flow              FxDISCHARGE         ") +
                 QString(4, QChar(0)),
             kNow);
    EXPECT_EQ(cell(116, 1), QStringLiteral("01Pump Pressure     "));
    EXPECT_EQ(cell(116, 3), QStringLiteral("FxDISCHARGE         "));

    // Bytes 1 to 6 are three low-then-high numbers printed as three digits. Byte 7 prints as
    // decimal "1" and byte 8 prints as hex, 11 as "B".
    d.decode(117, blockWith({{1, 5}, {2, 0}, {3, 10}, {4, 0}, {5, 23}, {6, 0}, {7, 1}, {8, 11}}),
             kNow);
    EXPECT_EQ(cell(117, 1), QStringLiteral("005"));
    EXPECT_EQ(cell(117, 2), QStringLiteral("010"));
    EXPECT_EQ(cell(117, 3), QStringLiteral("023"));
    EXPECT_EQ(cell(117, 4), QStringLiteral("1"));
    EXPECT_EQ(cell(117, 5), QStringLiteral("B"));

    d.decode(118,
             QStringLiteral("FxNOTUSED    01Pump       FxNOTUSED    32Level      ") +
                 QString(12, QChar(0)),
             kNow);
    EXPECT_EQ(cell(118, 2), QStringLiteral("01Pump       "));
    EXPECT_EQ(cell(118, 4), QStringLiteral("32Level      "));

    // The first 30 characters are the heading. Bytes 31 and 32 give 15 + 0 × 256, printed as
    // "015".
    QString heading = blockWith({{31, 0x0F}, {32, 0}});
    heading.replace(0, 30, QStringLiteral("KQ-7400 DATALOG               "));
    d.decode(122, heading, kNow);
    EXPECT_EQ(cell(122, 1), QStringLiteral("KQ-7400 DATALOG               "));
    EXPECT_EQ(cell(122, 2), QStringLiteral("015"));
}

TEST_F(EPromBlockTest, Rows109And110OnlyWithNewerFirmware)
{
    const QString pieces =
        QStringLiteral("000010000200003000040000500006000070000800009000100001100012") +
        QString(4, QChar(0));
    table.set(109, 1, QStringLiteral("keep!"));
    // With older firmware only the row number is written, so the preset "keep!" survives.
    decoderFor(71, false).decode(109, pieces, kNow);
    EXPECT_EQ(cell(109, 1), QStringLiteral("keep!"));
    EXPECT_EQ(cell(109, 0), QStringLiteral("109"));

    auto d = decoderFor(85, true);
    d.decode(109, pieces, kNow);
    d.decode(110, pieces, kNow);
    EXPECT_EQ(cell(109, 1), QStringLiteral("00001"));
    EXPECT_EQ(cell(109, 12), QStringLiteral("00012"));
    EXPECT_EQ(cell(110, 7), QStringLiteral("00007"));

    const std::pair<QString, const char*> bytes[] = {
        {QString(1, QChar(0)), "00"}, {QString(1, QChar(23)), "23"}, {QString(1, QChar(5)), "5"}};
    for (const auto& [reply, text] : bytes) {
        d.decodeRow109Byte(reply);
        EXPECT_EQ(cell(109, 13), QLatin1String(text));
    }
    // An empty reply writes nothing, so the "5" from the last pass stays.
    d.decodeRow109Byte(QString());
    EXPECT_EQ(cell(109, 13), QStringLiteral("5"));
}

TEST_F(EPromBlockTest, SensorListJoinsBlocks124To126UpToTheFirstParenthesis)
{
    auto d = decoderFor();
    const QString list =
        QStringLiteral("0102030405060708091011121314151617181920212223242526272829303132");
    d.decode(124, list, kNow);
    // The list stops at the first ")" in block 125, so block 126, all ")", adds nothing. The
    // joined text lands in row 115, column 1.
    d.decode(125, QStringLiteral("3334") + QStringLiteral(")") + QString(59, QChar(0)), kNow);
    d.decode(126, QString(64, QChar(')')), kNow);
    EXPECT_EQ(cell(115, 1), list + QStringLiteral("3334"));
    EXPECT_FALSE(table.holds(124, 0));

    // Block 124 starts the text afresh.
    d.decode(124, QStringLiteral(")") + QString(63, QChar(0)), kNow);
    d.decode(125, QString(64, QChar(0)), kNow);
    d.decode(126, QString(64, QChar(0)), kNow);
    EXPECT_EQ(cell(115, 1), QString());

    // Blocks with no ")" at all (a blank device) hold no list.
    for (int n : {124, 125, 126})
        d.decode(n, QString(64, QChar(0xFF)), kNow);
    EXPECT_EQ(cell(115, 1), QString());

    // A refused block (not decoded) leaves the row as it was: the others are not a list.
    table.set(115, 1, QStringLiteral("0305"));
    // Each fresh decoder sees only two of the three blocks. Row 115 is written only once one
    // decoder has taken all three.
    for (const std::vector<int>& taken : {std::vector<int>{125, 126}, {124, 126}, {124, 125}}) {
        auto fresh = decoderFor();
        for (int n : taken)
            fresh.decode(n, QStringLiteral("07)") + QString(61, QChar(0)), kNow);
        EXPECT_EQ(cell(115, 1), QStringLiteral("0305")) << taken.front() << "," << taken.back();
    }
}

TEST_F(EPromBlockTest, RowsWithoutContentOfTheirOwn)
{
    auto d = decoderFor(71, false);
    // Row 72 gets only its row number and column-16 text, with no content cells.
    d.decode(72, blockWith({{1, 1}}), kNow);
    EXPECT_EQ(cell(72, 0), QStringLiteral("072"));
    EXPECT_EQ(cell(72, 16), QStringLiteral("D10"));
    EXPECT_FALSE(table.holds(72, 1));

    d.decode(120, blockWith({}), kNow);
    EXPECT_EQ(cell(120, 0), QStringLiteral("120"));
    EXPECT_EQ(cell(120, 16), QStringLiteral("-1"));
    EXPECT_FALSE(table.holds(120, 1));

    // No command number: nothing at all.
    d.decode(86, blockWith({}), kNow);
    // Rows 86 and 111 get no cell at all, not even column 0.
    d.decode(111, blockWith({}), kNow);
    EXPECT_FALSE(table.holds(86, 0));
    EXPECT_FALSE(table.holds(111, 0));
}
