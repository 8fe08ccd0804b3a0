/*
 * Checks that SplitString cuts a text at a separator into a fixed array of fields. It fills slots
 * from index 1 upward and leaves slot 0 alone. It drops pieces that find no slot and leaves any
 * slot it does not reach as it was.
 */
#include <SplitString.h>

#include <array>
#include <gtest/gtest.h>

using namespace kq;

TEST(SplitString, SplitsLinesAtCrLf)
{
    const QString crlf = QStringLiteral("\r\n");
    const struct
    {
        const char* name;
        QString text;
        // Numbered from 1 because the split writes its first piece into fields[1]; fields[0] is
        // never compared here.
        std::vector<QString> expected;  // elements 1, 2, ...
    } cases[] = {
        {"two lines", QStringLiteral("A\r\nB"), {"A", "B"}},
        {"empty line kept", QStringLiteral("A\r\n\r\nB"), {"A", "", "B"}},
        {"trailing break", QStringLiteral("A\r\nB\r\n"), {"A", "B", ""}},
        {"lone CR at the end", QStringLiteral("A\r"), {"A", ""}},
        {"lone LF at the end", QStringLiteral("A\n"), {"A", ""}},
        {"lone LF inside is text", QStringLiteral("A\nB"), {"A\nB"}},
        {"no break", QStringLiteral("ABC"), {"ABC"}},
        {"empty text", QString(), {""}},
    };
    // Only as many slots as the case expects are checked. The cases expect a lone CR or LF at the
    // very end to close a field, while a lone LF inside the text stays part of it.
    for (const auto& c : cases) {
        // 51 slots hold fields 1 to 50; slot 0 is not written by the split.
        std::array<QString, 51> fields;
        SplitString(c.text, crlf, fields);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(fields[i + 1], c.expected[i]) << c.name << " element " << i + 1;
    }
}

TEST(SplitString, DropsFieldsBeyondTheArray)
{
    QString text;
    // Sixty CR LF lines split into 61 pieces (the last one empty), more than the 50 usable slots,
    // so pieces from 51 on must be dropped.
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    std::array<QString, 51> fields;
    fields[0] = QStringLiteral("untouched");
    SplitString(text, QStringLiteral("\r\n"), fields);
    EXPECT_EQ(fields[0], QStringLiteral("untouched"));
    EXPECT_EQ(fields[1], QStringLiteral("line 1"));
    EXPECT_EQ(fields[50], QStringLiteral("line 50"));
}

TEST(SplitString, OverwritesWithoutClearing)
{
    std::array<QString, 51> fields;
    // "a,b" writes only slots 1 and 2, so slot 3 must keep "old".
    fields[3] = QStringLiteral("old");
    SplitString(QStringLiteral("a,b"), QStringLiteral(","), fields);
    EXPECT_EQ(fields[1], QStringLiteral("a"));
    EXPECT_EQ(fields[2], QStringLiteral("b"));
    EXPECT_EQ(fields[3], QStringLiteral("old"));
}
