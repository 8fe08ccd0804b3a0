/*
 * Tests the modem settings file. ModemSettingsBytes turns a ModemSettings, an initialisation
 * string and four phone strings, into CONFIG and PHONE1 to PHONE4 lines. ParseModemSettings reads
 * such bytes back, holding one optional per box. The first three tests check the writer, and the
 * table of ReadCase rows checks how the reader picks keys, values and line ends, where
 * std::nullopt means no line named that key.
 */
#include <ModemSettingsFile.h>
#include <TestEnv.h>

#include <gtest/gtest.h>

using namespace kq;

namespace {

// Shared by the round trip and the shipped-copy test; its own "=" signs must survive being read
// back as part of the CONFIG value.
const QString kInit = QStringLiteral("AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0");

// Wraps a literal as a set optional, so table rows can tell an empty value, text(""), from a key
// that never appeared, std::nullopt.
std::optional<QString> text(const char* s)
{
    return QString::fromLatin1(s);
}

}  // namespace

// What is written is exactly five CR LF lines in their order, Latin-1, and reads back whole
// (the initialisation string holds "=" itself).
TEST(ModemSettingsFile, WritesFiveLinesAndReadsThemBack)
{
    // The second phone is empty and the fourth ends in é, which Latin-1 writes as the single byte
    // 0xE9 seen in the expected bytes.
    ModemSettings settings{kInit,
                           {QStringLiteral("T5551234"), QString(),
                            QStringLiteral("9,1-800-555-0100"), QStringLiteral("Z\u00E9")}};
    const QByteArray bytes = ModemSettingsBytes(settings);
    EXPECT_EQ(bytes, QByteArray("CONFIG=AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0\r\n"
                                "PHONE1=T5551234\r\n"
                                "PHONE2=\r\n"
                                "PHONE3=9,1-800-555-0100\r\n"
                                "PHONE4=Z\xE9\r\n"));

    const ModemSettingsRead read = ParseModemSettings(bytes);
    EXPECT_EQ(read.config, kInit);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(read.phone[i], settings.phone[i]) << i;
}

// The shipped copy is in the written form, so the window opens on it unchanged.
TEST(ModemSettingsFile, ShippedCopyIsInTheWrittenForm)
{
    QFile f(test::dataFile(kModemSettingsFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray shipped = f.readAll();
    // Only the initialisation string is given and the phones are left empty, so the shipped file
    // must match byte for byte the form the writer produces.
    EXPECT_EQ(ModemSettingsBytes({kInit, {}}), shipped);
}

// A line break would add lines of its own and cut the command short: it is taken out, as
// from what the modem is sent.
TEST(ModemSettingsFile, LineBreakInAValueIsTakenOut)
{
    // CR LF inside the config and LF inside the first phone are dropped. The euro sign has no
    // Latin-1 byte and is dropped too, leaving "55", so there are still exactly five CR LF pairs.
    const QByteArray bytes = ModemSettingsBytes(
        {QStringLiteral("ATZ\r\nATE0"), {QStringLiteral("1\n2"), QStringLiteral("5\u20AC5")}});
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_TRUE(bytes.startsWith("CONFIG=ATZATE0\r\nPHONE1=12\r\nPHONE2=55\r\n"));
}

// One reading case: the file's bytes and what each box should then hold.
struct ReadCase
{
    const char* name;
    QByteArray bytes;
    std::optional<QString> config;
    std::array<std::optional<QString>, 4> phone;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModemSettingsReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ModemSettingsReading, FillsTheBoxesItsLinesName)
{
    const ReadCase& c = GetParam();
    const auto read = ParseModemSettings(c.bytes);
    EXPECT_EQ(read.config, c.config);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(read.phone[i], c.phone[i]) << "PHONE" << i + 1;
}

// The lambda after the values turns each row's name into its test name. Trailing phone entries
// left out of a row's braces stay std::nullopt, meaning that box is untouched.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemSettingsReading,
    ::testing::Values(
        ReadCase{"OtherOrderAndExtraLines",
                 "; set up 2001\r\nPHONE4=4\r\nPHONE2=2\r\nnothing here\r\nCONFIG=ATZ\r\n",
                 text("ATZ"),
                 {std::nullopt, text("2"), std::nullopt, text("4")}},
        ReadCase{"EmptyValueEmptiesTheBox", "PHONE2=\r\n", {}, {std::nullopt, text("")}},
        ReadCase{"LaterLineOfTheSameKeyWins", "PHONE1=1\r\nPHONE1=11\r\n", {}, {text("11")}},
        ReadCase{
            "KeyAnywhereInTheLine", "  PHONE3=333", {}, {std::nullopt, std::nullopt, text("333")}},
        // The value starts after the line's first "=", whichever key decides.
        ReadCase{"ValueAfterFirstEquals", "X=1 PHONE1=2\r\n", {}, {text("1 PHONE1=2")}},
        ReadCase{"ConfigKeyIsTestedFirst", "PHONE1=CONFIG=ATZ\r\n", text("CONFIG=ATZ"), {}},
        ReadCase{
            "PhoneKeysInTheirOrder", "PHONE4=PHONE2=x\r\n", {}, {std::nullopt, text("PHONE2=x")}},
        ReadCase{"KeysAreCaseSensitive", "phone1=5\r\nConfig=ATZ\r\n", {}, {}},
        ReadCase{"LfAloneAndNoFinalLineEnd", "CONFIG=ATZ\nPHONE1=7", text("ATZ"), {text("7")}},
        ReadCase{"CrInsideALineIsTakenOut", "PHONE1=555\r1234\r\n", {}, {text("5551234")}},
        ReadCase{"Latin1Bytes", "PHONE1=\xE9\xFF\r\n", {}, {QStringLiteral("\u00E9\u00FF")}},
        ReadCase{"LongLineIsReadWhole",
                 "CONFIG=" + QByteArray(600, 'A') + "\r\n",
                 QString(600, QLatin1Char('A')),
                 {}},
        ReadCase{"EmptyFile", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });
