#include <Forms.h>
#include <LogText.h>
#include <ModemEnv.h>
#include <ModemReply.h>
#include <ModemSettingsFile.h>
#include <NoDeviceSerial.h>
#include <PhoneBook.h>
#include <SimulatedDevice.h>
#include <frmGetDatalogRecord.h>
#include <frmKQ7400ModemConfig.h>

#include "StatusWatched.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kq;
using namespace kq::test;

namespace {

const QByteArray kSettings = "PHONE2=5552222\r\nCONFIG=ATZ S0=1\r\nPHONE1=\r\nPHONE4=9,5554444\r\n";

}  // namespace

TEST(ModemConfigWindow, ControlsAndTheirTexts)
{
    TestEnv env;
    env.copyDataFile(kModemSettingsFile);
    frmKQ7400ModemConfig f(env.services());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Configure KQ-7400 Modem"));
    const char* ports[] = {"Comport 1 (3F8h)", "Comport 2 (2F8h)", "Comport 3 (3E8h)",
                           "Comport 4 (2E8h)"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.optCom[i]->text(), QLatin1String(ports[i]));
        EXPECT_EQ(f.optCom[i]->objectName(), QStringLiteral("optCom%1").arg(i));
        EXPECT_FALSE(f.optCom[i]->isChecked());
        EXPECT_EQ(f.txtPhoneNumber[i]->objectName(), QStringLiteral("txtPhoneNumber%1").arg(i));
    }
    EXPECT_EQ(f.cmdConfigure->text(), QStringLiteral("Configure &Modem"));
    EXPECT_EQ(f.cmdCurrentModemSettings->text(), QStringLiteral("&Current Modem Settings"));
    EXPECT_EQ(f.cmdReload->text(), QStringLiteral("&Reload"));
    EXPECT_EQ(f.cmdCancel->text(), QStringLiteral("&Exit"));
    EXPECT_EQ(f.Text1->text(), QStringLiteral("AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0"));
    EXPECT_EQ(f.Text2->text(), QStringLiteral("Current Modem Settings:"));
    EXPECT_EQ(f.sbKQ7400ModemConfig->objectName(), QStringLiteral("sbKQ7400ModemConfig"));
    QStringList captions;
    for (const QLabel* label : f.findChildren<QLabel*>())
        captions << label->text();
    for (const QGroupBox* frame : f.findChildren<QGroupBox*>())
        captions << frame->title();
    for (const char* text :
         {"Please Select Com Port that the KQ-7400 Modem is connected to.",
          "KQ-7400 Modem Initialization String", "Default Initialization String",
          "AT Commands &Q0 and N0 may not work with all Modems.",
          "Please input the phone numbers you want the KQ-7400 to call upon a fault.  Enter ALL "
          "characters needed to place the call.",
          "Phone # 1", "Phone # 2", "Phone # 3", "Phone # 4"})
        EXPECT_TRUE(captions.contains(QLatin1String(text))) << text;
    // Nothing can go to a modem before one has answered.
    EXPECT_FALSE(f.cmdConfigure->isEnabled());
    EXPECT_FALSE(f.cmdCurrentModemSettings->isEnabled());
    EXPECT_FALSE(f.modemShownConnected());
}

// The boxes take the values of the lines that name them, in whatever order; Reload puts the
// default initialisation string back.
TEST(ModemConfigWindow, LoadsTheSettingsCopyAndReloadsTheDefault)
{
    TestEnv env;
    env.writeFile(QStringLiteral("vovadav.lst"), kSettings);  // found whatever its letter case
    frmKQ7400ModemConfig f(env.services());
    ASSERT_TRUE(f.loaded());
    EXPECT_EQ(f.txtInitString->text(), QStringLiteral("ATZ S0=1"));
    EXPECT_EQ(f.txtPhoneNumber[0]->text(), QString());
    EXPECT_EQ(f.txtPhoneNumber[1]->text(), QStringLiteral("5552222"));
    EXPECT_EQ(f.txtPhoneNumber[2]->text(), QString());
    EXPECT_EQ(f.txtPhoneNumber[3]->text(), QStringLiteral("9,5554444"));

    f.cmdReload->click();
    EXPECT_EQ(f.txtInitString->text(), frmKQ7400ModemConfig::kDefaultInitString);
}

// What each box makes of an input, typed or pasted: the viewer's record number and the
// connection dialog's node number take only the digits "0"-"9"; the modem boxes refuse what
// could not go to the modem as one command (CR, LF, anything beyond Latin-1).
TEST(InputBoxes, TakeWhatTheDeviceOrModemCanBeSent)
{
    struct Case
    {
        QString input;
        std::optional<QString> record;
        std::optional<QString> node;
        bool modem;
    };
    const Case cases[] = {
        {QStringLiteral("7"), QStringLiteral("007"), QStringLiteral("07"), true},
        {QStringLiteral("\u0667"), std::nullopt, std::nullopt, false},  // Arabic-Indic seven
        {QStringLiteral("\uFF17"), std::nullopt, std::nullopt, false},  // full-width seven
        {QStringLiteral("\u00B2"), std::nullopt, std::nullopt, true},   // superscript two
        {QStringLiteral("1\r2"), std::nullopt, std::nullopt, false},
        {QStringLiteral("5\n"), std::nullopt, std::nullopt, false},
        {QStringLiteral("9,555-0100"), std::nullopt, std::nullopt, true},
        {QStringLiteral("Z\u00E9"), std::nullopt, std::nullopt, true},
    };
    TestEnv env;
    env.writeFile(kModemSettingsFile, kSettings);
    frmKQ7400ModemConfig f(env.services());
    ASSERT_TRUE(f.loaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        if (c.input.size() <= 3) {
            EXPECT_EQ(NormalizeRecordNumber(c.input), c.record);
        }
        EXPECT_EQ(NodeNumber(c.input), c.node);
        for (QLineEdit* box : {f.txtInitString, f.txtPhoneNumber[0]}) {
            box->clear();
            QApplication::clipboard()->setText(c.input);
            box->paste();
            EXPECT_EQ(box->text(), c.modem ? c.input : QString());
        }
    }
}

// Values read from the copy lose what the boxes refuse, so the boxes show what will be sent.
TEST(ModemConfigWindow, RefusedCharactersOfTheCopyAreTakenOut)
{
    TestEnv env;
    env.writeFile(kModemSettingsFile, "CONFIG=ATZ\rATE0\r\nPHONE1=555\r1234\r\n");
    frmKQ7400ModemConfig f(env.services());
    ASSERT_TRUE(f.loaded());
    EXPECT_EQ(f.txtInitString->text(), QStringLiteral("ATZATE0"));
    EXPECT_EQ(f.txtPhoneNumber[0]->text(), QStringLiteral("5551234"));
}

// Without the copy the window says so and closes; the opener then shows nothing.
TEST(ModemConfigWindow, MissingSettingsCopyClosesTheWindow)
{
    TestEnv env;
    env.prompts().expectMsgBox(QStringLiteral("Error!  Cannot Open ") +
                               env.path(kModemSettingsFile) + QStringLiteral(" File."));
    openKQ7400ModemConfig(env.services(), nullptr);
    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(env.prompts().last().title, kAppTitle);
}

TEST(ModemConfigWindow, PortThatWillNotOpen)
{
    TestEnv env(std::make_unique<NoDeviceSerial>());
    env.copyDataFile(kModemSettingsFile);
    frmKQ7400ModemConfig f(env.services());
    env.prompts().expectMsgBox(QStringLiteral("Port is invalid, try again"));
    f.optCom[2]->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Login"));
    EXPECT_EQ(f.iMCComPort, 3);
    EXPECT_EQ(f.sbKQ7400ModemConfig->panelText(1), QStringLiteral("Port is invalid, try again"));
    EXPECT_FALSE(f.cmdConfigure->isEnabled());
    EXPECT_FALSE(f.modemShownConnected());
}

// A port with no modem behind it (here the panel itself) never says OK to "AT".
TEST(ModemConfigWindow, NoModemOnThePort)
{
    DeviceEnv env;
    env.copyDataFile(kModemSettingsFile);
    StatusWatched<frmKQ7400ModemConfig> f(env.services());
    env.prompts().expectMsgBox(
        QStringLiteral("No Modem Found. Verify Port is correct, try again?"));
    f.optCom[0]->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("No Modem Found"));
    EXPECT_EQ(f.statuses, (QStringList{"Checking for Modem on Com1", "No Modem Found!"}));
    // One transaction (it sends four times), not a second round of it.
    EXPECT_EQ(env.model().commands().count("AT\r\n"), 4);
    EXPECT_FALSE(env.device().portOpen());
    EXPECT_FALSE(f.cmdConfigure->isEnabled());
    EXPECT_FALSE(f.cmdCurrentModemSettings->isEnabled());
}

namespace {

// The window on the simulated modem, found on port 2.
class ModemConfigTest : public ::testing::Test
{
protected:
    ModemConfigTest()
    {
        env.writeFile(kModemSettingsFile, kSettings);
        form = std::make_unique<StatusWatched<frmKQ7400ModemConfig>>(env.services());
        form->show();
        env.clock().onEvents = [this] { watch(); };
        form->optCom[1]->click();
        EXPECT_TRUE(form->modemShownConnected());
        form->statuses.clear();
        portsLocked = true;  // from here on, with the port open
    }

    void watch()
    {
        // Nothing may move the conversation to another port or close it while it runs.
        for (QRadioButton* option : form->optCom)
            portsLocked = portsLocked && !option->isEnabled();
        portsLocked = portsLocked && !form->cmdCancel->isEnabled();
        // The close box is refused too.
        form->close();
        portsLocked = portsLocked && form->isVisible() && env.services().Comm1().portOpen();
    }

    QList<QByteArray> lines() { return env.modem().modem().commandLines(); }

    ModemEnv env{ModemEnv::Comm1Port::Modem};
    std::unique_ptr<StatusWatched<frmKQ7400ModemConfig>> form;
    bool portsLocked = true;
};

}  // namespace

TEST_F(ModemConfigTest, FoundOnTheChosenPort)
{
    EXPECT_EQ(form->iMCComPort, 2);
    EXPECT_EQ(env.services().Comm1().commPort(), 2);
    EXPECT_TRUE(env.services().Comm1().portOpen());
    EXPECT_EQ(form->sbKQ7400ModemConfig->panelText(1), QStringLiteral("Found Modem on ComPort 2"));
    EXPECT_TRUE(form->cmdConfigure->isEnabled());
    EXPECT_TRUE(form->cmdCurrentModemSettings->isEnabled());
    EXPECT_EQ(lines(), QList<QByteArray>{"AT"});
}

// The string and the four numbers reach the modem (an empty box as "AT&Zn=" alone), and the
// copy is rewritten in its fixed form from what was sent, even if a box changes meanwhile.
TEST_F(ModemConfigTest, ConfigureProgramsTheModemAndRewritesTheCopy)
{
    form->txtInitString->setText(frmKQ7400ModemConfig::kDefaultInitString);
    form->txtPhoneNumber[2]->setText(QStringLiteral("1-800-555-0199"));
    bool edited = false;
    env.clock().onEvents = [&] {
        watch();
        if (!edited && lines().size() == 3) {
            form->txtPhoneNumber[3]->setText(QStringLiteral("typed meanwhile"));
            edited = true;
        }
    };
    form->cmdConfigure->click();

    EXPECT_EQ(lines().mid(1), (QList<QByteArray>{"AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0",
                                                 "AT&Z0=", "AT&Z1=5552222", "AT&Z2=1-800-555-0199",
                                                 "AT&Z3=9,5554444"}));
    EXPECT_EQ(env.modem().modem().storedNumber(2), QByteArray("1-800-555-0199"));
    EXPECT_EQ(env.readFile(kModemSettingsFile),
              QByteArray("CONFIG=AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0\r\n"
                         "PHONE1=\r\nPHONE2=5552222\r\nPHONE3=1-800-555-0199\r\n"
                         "PHONE4=9,5554444\r\n"));
    EXPECT_EQ(
        form->statuses,
        (QStringList{"Init String Programmed Successfully", "Phone # 1 Programmed Successfully!",
                     "Phone # 2 Programmed Successfully!", "Phone # 3 Programmed Successfully!",
                     "Phone # 4 Programmed Successfully!", "VOVADAV.LST File Updated Successfully!",
                     "Modem Configured Successfully!"}));
    EXPECT_EQ(env.clock().pauses(), (std::vector<int>{1000, 500, 500, 500, 500, 500}));
    EXPECT_TRUE(portsLocked);
    EXPECT_TRUE(form->cmdCancel->isEnabled());
    EXPECT_TRUE(form->optCom[0]->isEnabled());
}

struct RefusalCase
{
    const char* name;
    QByteArray refused;  // the modem answers ERROR to lines holding this
    QString box;
    QString status;
    int sentAfterAt;  // command lines sent after "AT"
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModemConfigRefusal : public ModemConfigTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A refused command is tried twice, stops Configure with its box, and leaves the copy as it was.
TEST_P(ModemConfigRefusal, StopsAndKeepsTheCopy)
{
    const RefusalCase& c = GetParam();
    env.modem().faults().errorOn = c.refused;
    env.prompts().expectMsgBox(c.box);
    form->cmdConfigure->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Config Init String Error"));
    EXPECT_EQ(form->sbKQ7400ModemConfig->panelText(1), c.status);
    EXPECT_EQ(lines().size() - 1, c.sentAfterAt);
    EXPECT_EQ(lines().last(), lines()[lines().size() - 2]);
    EXPECT_EQ(env.readFile(kModemSettingsFile), kSettings);
    EXPECT_TRUE(form->cmdConfigure->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemConfigRefusal,
    ::testing::Values(
        RefusalCase{"InitString", "S0=1",
                    "Error Occurred! Init String NOT Programmed! Check for Valid Commands.",
                    "Init String NOT Programmed!", 2},
        RefusalCase{"FirstNumber", "&Z0", "Error Occurred! Phone # 1 NOT Programmed!",
                    "Phone # 1 NOT Programmed!", 3},
        RefusalCase{"ThirdNumber", "&Z2", "Error Occurred! Phone # 3 NOT Programmed!",
                    "Phone # 3 NOT Programmed!", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A result counts only as a line of its own, never as words inside the echoed command or a
// line of other text; a number counts as the reply's last line, not as a register's value.
TEST(ModemReply, TakesOnlyTheModemsResultLines)
{
    struct Case
    {
        const char* reply;
        const char* command;
        ModemResult result;
        bool holds;
    };
    const Case cases[] = {
        {"ATE1 OK\r\r\nERROR\r\n", "ATE1 OK", ModemResult::Ok, false},
        {"ATE1 OK\r\r\nERROR\r\n", "ATE1 OK", ModemResult::Error, true},
        {"AT&Z0=555OK12\r\r\nERROR\r\n", "AT&Z0=555OK12", ModemResult::Ok, false},
        {"AT&Z0=555OK12\r\r\nOK\r\n", "AT&Z0=555OK12", ModemResult::Ok, true},
        {"AT&Z0=ERROR\r\r\nOK\r\n", "AT&Z0=ERROR", ModemResult::Error, false},
        {"AT&Z0=NO CARRIER\r\r\nOK\r\n", "AT&Z0=NO CARRIER", ModemResult::NoCarrier, false},
        {"\r\nNOOK\r\n", "AT", ModemResult::Ok, false},
        {"\r\nOK\r\n", "AT", ModemResult::Ok, true},
        // A command that is no command: its echo alone comes back.
        {"OK\r\n", "OK", ModemResult::Ok, false},
        {"0\r\n", "0", ModemResult::Ok, false},
        {"\r\nNO CARRIER\r\nTS0=0\r\n", "ATS0=0", ModemResult::NoCarrier, true},
        {"\r\nRING\r\n\r\nOK\r\n", "ATS0=0", ModemResult::Ok, true},
        {"ATV0\r0\r\n", "ATV0", ModemResult::Ok, true},
        {"3\r", "ATS0=0", ModemResult::NoCarrier, true},
        {"000\r\n", "ATS0?", ModemResult::Ok, false},
        {"0\r\n4\r", "ATI0", ModemResult::Ok, false},
        {"\r\n000\r\n\r\nOK\r\n", "ATS0?", ModemResult::Ok, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasModemResult(QLatin1String(c.reply), QLatin1String(c.command), c.result),
                  c.holds)
            << QByteArray(c.reply).toPercentEncoding().constData() << " to " << c.command;
}

struct ResultLineCase
{
    const char* name;
    QString init;
    QString phone1;
    QByteArray refused;  // the modem answers ERROR to lines holding this
    QString box;         // empty: configured
};

void PrintTo(const ResultLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModemConfigResultLine : public ModemConfigTest,
                              public ::testing::WithParamInterface<ResultLineCase>
{
};

// The modem echoes each command (E1), so its reply holds the user's own text: only the modem's
// result line counts, "OK" in the echo of an initialisation string or a number does not. A
// result number (V0) does, but not a register's value asked for in the string.
TEST_P(ModemConfigResultLine, OnlyTheModemsResultLineAnswers)
{
    const ResultLineCase& c = GetParam();
    form->txtInitString->setText(c.init);
    form->txtPhoneNumber[0]->setText(c.phone1);
    env.modem().faults().errorOn = c.refused;
    if (!c.box.isEmpty())
        env.prompts().expectMsgBox(c.box);
    form->cmdConfigure->click();
    EXPECT_TRUE(env.prompts().allAnswered());
    if (c.box.isEmpty()) {
        EXPECT_EQ(form->statuses.last(), QStringLiteral("Modem Configured Successfully!"));
        EXPECT_EQ(env.modem().modem().storedNumber(0), c.phone1.toLatin1());
    } else {
        EXPECT_EQ(env.readFile(kModemSettingsFile), kSettings);
    }
}

const QString kInitRefused =
    QStringLiteral("Error Occurred! Init String NOT Programmed! Check for Valid Commands.");
const QString kPhone1Refused = QStringLiteral("Error Occurred! Phone # 1 NOT Programmed!");

INSTANTIATE_TEST_SUITE_P(
    Cases, ModemConfigResultLine,
    ::testing::Values(
        // "O" asks to go back on line: with no call the modem says NO CARRIER.
        ResultLineCase{"InitStringHoldingOk",
                       QStringLiteral("ATE1 OK"),
                       QStringLiteral("5551"),
                       {},
                       kInitRefused},
        ResultLineCase{"NumberHoldingOk", QStringLiteral("ATE1"), QStringLiteral("555OK12"),
                       "555OK", kPhone1Refused},
        ResultLineCase{
            "NumberHoldingOkTaken", QStringLiteral("ATE1"), QStringLiteral("555OK12"), {}, {}},
        ResultLineCase{"NumberHoldingResultWords", QStringLiteral("ATE1"),
                       QStringLiteral("OK ERROR NO CARRIER"), "ERROR NO", kPhone1Refused},
        ResultLineCase{"NumericResults", QStringLiteral("ATE1V0"), QStringLiteral("5551"), {}, {}},
        ResultLineCase{"NumericErrorAfterARegister",
                       QStringLiteral("ATE1V0S0?Y"),
                       QStringLiteral("5551"),
                       {},
                       kInitRefused}),
    [](const auto& info) { return std::string(info.param.name); });

// A command refused once and taken when sent again counts as accepted.
TEST_F(ModemConfigTest, SecondSendThatIsAcceptedCounts)
{
    env.modem().faults().errorOn = "S0=1";
    env.modem().faults().errorTimes = 1;
    form->cmdConfigure->click();
    EXPECT_EQ(lines().size(), 1 + 2 + 4);
    EXPECT_EQ(lines()[1], lines()[2]);
    EXPECT_EQ(form->statuses.last(), QStringLiteral("Modem Configured Successfully!"));
}

// A copy that cannot be written is reported with its full path and never reads as success.
TEST_F(ModemConfigTest, UnwritableCopyIsReportedNotClaimed)
{
    const QString path = env.path(kModemSettingsFile);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));  // in the way of the rename
    env.prompts().expectMsgBox(QStringLiteral("Error - ") + path +
                               QStringLiteral(" file Cannot be Opened."));
    form->cmdConfigure->click();
    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(env.prompts().last().title, kAppTitle);
    EXPECT_EQ(form->statuses.last(), QStringLiteral("Phone # 4 Programmed Successfully!"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(form->cmdCancel->isEnabled());
}

// Each inquiry and its reply are listed in order, under the heading.
TEST_F(ModemConfigTest, CurrentSettingsListsEveryInquiryWithItsReply)
{
    form->cmdCurrentModemSettings->click();
    const QString log = form->Text2->text();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Current Modem Settings:\r\nATI0\r\n")))
        << log.toStdString();
    qsizetype at = 0;
    for (const char* command :
         {"ATI0", "ATI1", "ATI2", "ATI3", "ATI4", "ATI5", "ATI6", "ATI7", "AT&V"}) {
        const qsizetype next = log.indexOf(QLatin1String(command) + QStringLiteral("\r\n"), at);
        ASSERT_GE(next, at) << command;
        at = next + 1;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("SIMULATED MODEM V1.00")));
    EXPECT_TRUE(log.contains(QStringLiteral("ACTIVE PROFILE:")));
    EXPECT_EQ(form->statuses.last(), QStringLiteral("Current modem Settings Completed!"));
    EXPECT_TRUE(
        form->statuses.contains(QStringLiteral("Command: AT&V\r\n Completed Successfully!")));
    EXPECT_TRUE(portsLocked);
}
