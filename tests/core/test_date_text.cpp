/*
 * Tests the date and time text helpers. ParseDateText runs over a table of accepted and rejected
 * forms, IsNewFirmware is checked around its cut-over, and the formatters are checked for passing
 * unreadable text through unchanged.
 */
#include <DateText.h>

#include <gtest/gtest.h>

using namespace kq;

TEST(DateText, ReadsDatesAsTheDeviceAndUsersWriteThem)
{
    // Two-digit years pivot, with 29 read as 2029 and 30 as 1930. The month comes first, so
    // "13/01/01" fails, and day 30 of February fails. Surrounding blanks are trimmed, and a
    // three-digit year or a missing year is rejected.
    const struct
    {
        const char* text;
        QDate expected;  // invalid: not a date
    } cases[] = {
        {"07/23/01", QDate(2001, 7, 23)},    {"07/22/01", QDate(2001, 7, 22)},
        {"7/23/2001", QDate(2001, 7, 23)},   {" 05/18/00 ", QDate(2000, 5, 18)},
        {"12-31-99", QDate(1999, 12, 31)},   {"01.02.29", QDate(2029, 1, 2)},
        {"01/02/30", QDate(1930, 1, 2)},     {"2001-07-23", QDate(2001, 7, 23)},
        {"Jul 23 2001", QDate(2001, 7, 23)}, {"23 July 2001", QDate(2001, 7, 23)},
        {"13/01/01", QDate()},               {"02/30/01", QDate()},
        {"", QDate()},                       {"ABCDEFGH", QDate()},
        {"07/23", QDate()},                  {"07/23/001", QDate()},
        {"\x01\x02/03/04", QDate()},
    };
    for (const auto& c : cases) {
        const auto date = ParseDateText(QString::fromLatin1(c.text));
        if (c.expected.isValid()) {
            ASSERT_TRUE(date.has_value()) << c.text;
            EXPECT_EQ(*date, c.expected) << c.text;
        } else {
            EXPECT_FALSE(date.has_value()) << c.text;
        }
    }
}

TEST(DateText, FirmwareDateSplitsAtJuly23rd2001)
{
    EXPECT_FALSE(IsNewFirmware(QStringLiteral("07/22/01")));
    EXPECT_TRUE(IsNewFirmware(QStringLiteral("07/23/01")));
    EXPECT_TRUE(IsNewFirmware(QStringLiteral("01/01/2002")));
    EXPECT_FALSE(IsNewFirmware(QStringLiteral("05/18/2000")));
    // Empty text is not new firmware.
    EXPECT_FALSE(IsNewFirmware(QString()));
}

TEST(DateText, FormatsKeepTextThatIsNotADateOrTime)
{
    EXPECT_EQ(FormatTimeText(QStringLiteral("1:2:3")), QStringLiteral("01:02:03"));
    EXPECT_EQ(FormatTimeText(QStringLiteral("2:05 PM")), QStringLiteral("14:05:00"));
    // An hour of 25 is not wrapped; the text comes back unchanged.
    EXPECT_EQ(FormatTimeText(QStringLiteral("25:00:00")), QStringLiteral("25:00:00"));
    EXPECT_EQ(FormatTimeText(QStringLiteral("ab:cd:ef")), QStringLiteral("ab:cd:ef"));
    EXPECT_EQ(FormatDateText(QStringLiteral("1/2/2001")), QStringLiteral("01/02/2001"));
    EXPECT_EQ(FormatDateText(QStringLiteral("xx/yy/zzzz")), QStringLiteral("xx/yy/zzzz"));
}
