/*
 * Checks the functions that translate between block addresses, three-digit command numbers,
 * channel names and screen indices, and the LeadingNumber parser. Command number n sits at 0x8000
 * + 0x40 * n. Rows 0-31 are named 10 to 47, then each letter A-D stands bare on one row and is
 * followed by numbered names, with D running to D23. A lettered name's screen index is one less
 * than its row.
 */
#include <NumberingMaps.h>

#include <gtest/gtest.h>
#include <set>

using namespace kq;

namespace {

// Gives the zero-padded three-digit form the maps use, so 85 gives "085".
QString three(int n)
{
    return ThreeDigits(n);
}

}  // namespace

TEST(NumberingMaps, AddressToCommandNumberListedCases)
{
    // An empty expectation means the address names no command. 0x9540 is 0x8000 + 0x40 * 85 and
    // gives "085". Block 86 (0x9580), block 111 (0x9BC0), the off-step 0x8001 and anything below
    // 0x8000 or from 0xA000 upward give nothing.
    const struct
    {
        int address;
        const char* expected;
    } cases[] = {
        {0x8000, "000"}, {0x8040, "001"}, {0x9540, "085"}, {0x9B40, "109"}, {0x9B80, "110"},
        {0x9C00, "112"}, {0x9E80, "122"}, {0x9FC0, "127"}, {0x9580, ""},    {0x9BC0, ""},
        {0x8001, ""},    {0x7FC0, ""},    {0xA000, ""},    {0, ""},         {-64, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressToCommandNumber(c.address), QString::fromLatin1(c.expected))
            << std::hex << c.address;
}

TEST(NumberingMaps, AddressToCommandNumberEveryBlock)
{
    // Walks all 128 blocks, and only blocks 86-108 and 111 give no number. Blocks 123-127 still
    // give their number even though CommandNumberToAddress refuses them.
    for (int n = 0; n < 128; ++n) {
        const bool known = n <= 85 || n == 109 || n == 110 || n >= 112;
        EXPECT_EQ(AddressToCommandNumber(0x8000 + 0x40 * n), known ? three(n) : QString()) << n;
    }
}

TEST(NumberingMaps, CommandNumberToAddress)
{
    // The reverse map is narrower: 111, 123 and up, and negative numbers give -1. For 15, 0x8000 +
    // 0x40 * 15 = 0x83C0.
    EXPECT_EQ(CommandNumberToAddress(15), 0x83C0);
    EXPECT_EQ(CommandNumberToAddress(84), 0x9500);
    EXPECT_EQ(CommandNumberToAddress(120), 0x9E00);
    EXPECT_EQ(CommandNumberToAddress(111), -1);
    EXPECT_EQ(CommandNumberToAddress(123), -1);
    EXPECT_EQ(CommandNumberToAddress(-1), -1);
    EXPECT_EQ(CommandNumberToAddress(QStringLiteral("015")), 0x83C0);
    EXPECT_EQ(CommandNumberToAddress(QStringLiteral("x")), 0x8000);  // no number reads as 0
    for (int n = 0; n <= 130; ++n) {
        const bool has = n <= 85 || n == 109 || n == 110 || (n >= 112 && n <= 122);
        EXPECT_EQ(CommandNumberToAddress(n), has ? 0x8000 + 0x40 * n : -1) << n;
    }
}

TEST(NumberingMaps, CommandNumberToChannelNameListedCases)
{
    // Only exact three-digit input is named, so "5", "05", " 05", "0000" and the empty string give
    // "-1". Row 32 is the bare A, 33-41 are A1-A9, and 109, 110 and 112-119 are named by their own
    // number.
    const std::pair<const char*, const char*> cases[] = {
        {"000", "10"}, {"007", "17"}, {"008", "20"}, {"031", "47"}, {"032", "A"},
        {"033", "A1"}, {"041", "A9"}, {"042", "B"},  {"052", "C"},  {"062", "D"},
        {"063", "D1"}, {"085", "D23"}, {"109", "109"}, {"110", "110"}, {"112", "112"},
        {"119", "119"}, {"120", "-1"}, {"121", "-1"}, {"122", "-1"}, {"111", "-1"},
        {"086", "-1"}, {"108", "-1"}, {"5", "-1"},   {"05", "-1"},  {"", "-1"},
        {" 05", "-1"}, {"0000", "-1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CommandNumberToChannelName(QString::fromLatin1(in)), QString::fromLatin1(out))
            << in;
}

TEST(NumberingMaps, ChannelNamesRunThroughEveryRow)
{
    std::set<QString> seen;
    for (int row = 0; row <= 85; ++row) {
        const QString name = CommandNumberToChannelName(three(row));
        EXPECT_TRUE(seen.insert(name).second) << name.toStdString();
    }
    EXPECT_EQ(CommandNumberToChannelName(QStringLiteral("043")), QStringLiteral("B1"));
    EXPECT_EQ(CommandNumberToChannelName(QStringLiteral("061")), QStringLiteral("C9"));
    EXPECT_EQ(CommandNumberToChannelName(QStringLiteral("071")), QStringLiteral("D9"));
    for (int n = 123; n <= 999; ++n)
        EXPECT_EQ(CommandNumberToChannelName(three(n)), QStringLiteral("-1")) << n;
}

TEST(NumberingMaps, ChannelNameToScreenIndex)
{
    // Only names the table produces have an index. Lower case, bare letters, padding, a leading
    // zero or a number past the group's end give -1. "A1" on row 33 is index 32.
    const std::pair<const char*, int> cases[] = {
        {"10", 0},  {"17", 7},  {"20", 8},   {"47", 31}, {"A1", 32}, {"A9", 40}, {"B1", 42},
        {"B9", 50}, {"C1", 52}, {"C9", 60},  {"D1", 62}, {"D23", 84}, {"a1", -1}, {"48", -1},
        {"", -1},   {"18", -1}, {"A10", -1}, {"D24", -1}, {"A", -1},  {"B", -1},  {"C", -1},
        {"D", -1},  {"10 ", -1}, {"010", -1},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ChannelNameToScreenIndex(QString::fromLatin1(in)), out) << in;
}

TEST(NumberingMaps, ScreenIndexToChannelName)
{
    // Indices 41, 51 and 61 fall in the gaps the bare letters leave, so they name nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"000", "10"}, {"031", "47"},   {"032", "A1"},  {"040", "A9"}, {"041", "-1"},
        {"042", "B1"}, {"050", "B9"},   {"051", "-1"},  {"052", "C1"}, {"060", "C9"},
        {"061", "-1"}, {"062", "D1"},   {"084", "D23"}, {"085", "-1"}, {"108", "-1"},
        {"109", "109"}, {"110", "110"}, {"111", "-1"},  {"112", "112"}, {"122", "122"},
        {"123", "-1"}, {"32", "-1"},    {"", "-1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ScreenIndexToChannelName(QString::fromLatin1(in)), QString::fromLatin1(out))
            << in;
}

TEST(NumberingMaps, ScreenIndexAndChannelNameAreInverse)
{
    for (int row = 0; row <= 85; ++row) {
        const QString name = CommandNumberToChannelName(three(row));
        const int index = ChannelNameToScreenIndex(name);
        // The bare letters A-D on these rows have no screen index, and every other row must
        // survive the name-to-index-to-name round trip.
        if (row == 32 || row == 42 || row == 52 || row == 62) {
            EXPECT_EQ(index, -1) << name.toStdString();
            continue;
        }
        ASSERT_GE(index, 0) << name.toStdString();
        EXPECT_EQ(ScreenIndexToChannelName(three(index)), name);
    }
}

TEST(LeadingNumberTest, ReadsTheNumberAtTheStartAndSaturates)
{
    // Leading spaces and one sign are accepted, and reading stops at the first non-digit. Text
    // with no digits gives 0, and out-of-range values clamp to the int limits instead of wrapping.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42xyz", 42},
        {"-7", -7},
        {"+9", 9},
        {"007", 7},
        {"2147483647", 2147483647},
        {"4294967306", 2147483647},  // would wrap to 10
        {"99999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(text)), value) << text;
}
