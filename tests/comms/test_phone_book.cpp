/*
 * Checks the phone book code three ways: ReadPhoneBook turning the site file's bytes into site and
 * number records, NodeNumber turning typed text into a two-digit node or nothing, and
 * AppendPhoneRecord adding one record to the file or refusing it. The read cases are table driven
 * through a parameterised suite named by each case. The save tests work on a file in a fresh
 * temporary directory, seeding it with write() and comparing its exact bytes through file() after
 * each append. Every refused append is checked to leave the file byte for byte as it was.
 */
#include <PhoneBook.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace kq {
// Readable failure messages for records.
void PrintTo(const PhoneRecord& r, std::ostream* os)
{
    *os << '{' << r.site.toStdString() << " | " << r.number.toStdString() << '}';
}
}  // namespace kq

using namespace kq;

namespace {

// One read case: a name for the test, the file bytes, and the records expected from them.
struct ReadCase
{
    const char* name;
    QByteArray bytes;
    std::vector<PhoneRecord> records;
};

// Failure output and test names show the case name rather than the bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds a record from Latin-1 text for the expected lists.
PhoneRecord rec(const char* site, const char* number)
{
    return {QString::fromLatin1(site), QString::fromLatin1(number)};
}

// Numbered test lines, each ending in CR LF; lines(2) gives "Site0=5550\r\nSite1=5551\r\n".
QByteArray lines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "Site" + QByteArray::number(i) + "=555" + QByteArray::number(i) + "\r\n";
    return bytes;
}

class PhoneBookRead : public ::testing::TestWithParam<ReadCase>
{
};

}  // namespace

TEST_P(PhoneBookRead, Records)
{
    EXPECT_EQ(ReadPhoneBook(GetParam().bytes), GetParam().records);
}

// The cases show that empty lines are skipped, a second "=" ends the number, a line without "=" is
// a site with no number, LF alone ends a line, eight-bit bytes read as Latin-1, and a NUL or lone
// CR stays inside its line.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneBookRead,
    ::testing::Values(
        ReadCase{"Empty", "", {}},
        ReadCase{"TwoSites",
                 "Pump House=5551234\r\nTank Farm=9,5550000\r\n",
                 {rec("Pump House", "5551234"), rec("Tank Farm", "9,5550000")}},
        ReadCase{"EmptyLinesSkipped", "\r\nA=1\r\n\r\n\r\nB=2\r\n", {rec("A", "1"), rec("B", "2")}},
        ReadCase{"SecondEqualsEndsNumber", "North=555=ext 12\r\n", {rec("North", "555")}},
        ReadCase{"NoEquals", "Just a name\r\n", {rec("Just a name", "")}},
        ReadCase{"EmptySite", "=5551234\r\n", {rec("", "5551234")}},
        ReadCase{"LastLineWithoutLineEnd", "A=1\r\nB=2", {rec("A", "1"), rec("B", "2")}},
        ReadCase{"LineFeedsOnly", "A=1\nB=2\n", {rec("A", "1"), rec("B", "2")}},
        ReadCase{"EightBitText",
                 "Z\xfcrich=0041\r\n",
                 {{QStringLiteral("Z\u00fcrich"), QStringLiteral("0041")}}},
        ReadCase{"NulAndCrInsideALine",
                 QByteArray("A\0B=1\r2\r\n", 9),
                 {{QString::fromLatin1("A\0B", 3), QStringLiteral("1\r2")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Of 150 lines only the first 101 are read, so the last record kept is Site100, whose number is
// 555100.
TEST(PhoneBook, ReadsAtMost101Records)
{
    const auto records = ReadPhoneBook(lines(150));
    ASSERT_EQ(records.size(), 101u);
    EXPECT_EQ(records.back(), rec("Site100", "555100"));
}

// Accepted are one or two ASCII digits with a value of 1 to 99, padded to two digits; zero, three
// digits, spaces, signs, letters and non-ASCII digits give no node.
TEST(PhoneBook, NodeNumbers)
{
    struct Case
    {
        const char* text;
        std::optional<QString> node;
    };
    const Case cases[] = {
        {"1", QStringLiteral("01")},  {"01", QStringLiteral("01")}, {"7", QStringLiteral("07")},
        {"99", QStringLiteral("99")}, {"0", std::nullopt},          {"00", std::nullopt},
        {"100", std::nullopt},        {"", std::nullopt},           {"007", std::nullopt},
        {" 7", std::nullopt},         {"7a", std::nullopt},         {"+7", std::nullopt},
        {"-1", std::nullopt},         {"\u0667", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeNumber(QString::fromUtf8(c.text)), c.node) << '"' << c.text << '"';
}

class PhoneBookSave : public ::testing::Test
{
protected:
    // Returns "<missing>" when the file cannot be opened, so a missing file never equals any
    // expected content.
    QByteArray file() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    // A fresh directory per test, so each test starts with no phone book file.
    QString path = dir.filePath(QStringLiteral("DADido.lst"));
};

// The first append creates the file; "ü" is written as the single byte 0xFC.
TEST_F(PhoneBookSave, CreatesTheFileAndAppendsByteForByte)
{
    EXPECT_EQ(AppendPhoneRecord(path, rec("Pump House", "555 1234")), PhoneSave::Saved);
    EXPECT_EQ(file(), "Pump House=555 1234\r\n");
    EXPECT_EQ(AppendPhoneRecord(path, {QStringLiteral("Z\u00fcrich"), QStringLiteral("1")}),
              PhoneSave::Saved);
    EXPECT_EQ(file(), "Pump House=555 1234\r\nZ\xfcrich=1\r\n");
}

TEST_F(PhoneBookSave, RefusalsWriteNothing)
{
    const QByteArray before = "A=1\r\n\r\nB=2\r\n";
    write(before);
    // "B=2" is already on file, so the same site and number is refused as a duplicate.
    EXPECT_EQ(AppendPhoneRecord(path, rec("B", "2")), PhoneSave::Duplicate);
    EXPECT_EQ(AppendPhoneRecord(path, rec("", "3")), PhoneSave::EmptySite);
    EXPECT_EQ(AppendPhoneRecord(path, rec("C=D", "3")), PhoneSave::HasEquals);
    EXPECT_EQ(AppendPhoneRecord(path, rec("C", "3=4")), PhoneSave::HasEquals);
    // Pasted text may hold line ends (the record would come back as two) or characters the
    // 8-bit file cannot hold (they would come back as "?").
    EXPECT_EQ(AppendPhoneRecord(path, rec("C\r\nD", "3")), PhoneSave::BadCharacter);
    EXPECT_EQ(AppendPhoneRecord(path, rec("C", "3\n")), PhoneSave::BadCharacter);
    EXPECT_EQ(AppendPhoneRecord(path, {QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("3")}),
              PhoneSave::BadCharacter);
    // None of the refusals above changed the file.
    EXPECT_EQ(file(), before);

    // The same site with another number is a new record.
    EXPECT_EQ(AppendPhoneRecord(path, rec("B", "22")), PhoneSave::Saved);
    EXPECT_EQ(file(), before + "B=22\r\n");
}

// Site98 with number 55598 is the 99th and last line written, so it is refused as a duplicate.
TEST_F(PhoneBookSave, HundredRecordsIsTheLimitAndADuplicateIsFoundAnywhere)
{
    write(lines(99));
    EXPECT_EQ(AppendPhoneRecord(path, rec("Site98", "55598")), PhoneSave::Duplicate);
    // The 100th record is accepted; the next append is refused as full and leaves the file
    // unchanged.
    EXPECT_EQ(AppendPhoneRecord(path, rec("Last", "1")), PhoneSave::Saved);
    const QByteArray full = file();
    EXPECT_EQ(full, lines(99) + "Last=1\r\n");
    EXPECT_EQ(AppendPhoneRecord(path, rec("More", "2")), PhoneSave::Full);
    EXPECT_EQ(file(), full);
}

TEST_F(PhoneBookSave, ALastLineWithoutItsLineEndGetsOneFirst)
{
    for (const QByteArray& before : {QByteArray("A=1"), QByteArray("A=1\r"), QByteArray("A=1\n")}) {
        write(before);
        EXPECT_EQ(AppendPhoneRecord(path, rec("B", "2")), PhoneSave::Saved);
        // "A=1" gets CR LF before the new record, "A=1\r" only the LF it lacks, and "A=1\n"
        // nothing.
        const QByteArray end = before.endsWith('\n') ? "" : before.endsWith('\r') ? "\n" : "\r\n";
        EXPECT_EQ(file(), before + end + "B=2\r\n") << before.toStdString();
    }
}
