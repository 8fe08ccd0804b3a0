#include <Forms.h>
#include <LogText.h>
#include <ModemSettingsFile.h>
#include <NoDeviceSerial.h>
#include <SimulatedDevice.h>
#include <frmKQ7400ModemConfig.h>

#include <gtest/gtest.h>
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
    frmKQ7400ModemConfig f(env.services());
    QStringList statuses;
    env.clock().onEvents = [&] {
        const QString status = f.sbKQ7400ModemConfig->panelText(1);
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
    };
    env.prompts().expectMsgBox(
        QStringLiteral("No Modem Found. Verify Port is correct, try again?"));
    f.optCom[0]->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("No Modem Found"));
    EXPECT_EQ(statuses.value(0), QStringLiteral("Checking for Modem on Com1"));
    EXPECT_EQ(f.sbKQ7400ModemConfig->panelText(1), QStringLiteral("No Modem Found!"));
    // Two tries of the transaction, each sending four times.
    EXPECT_EQ(env.model().commands().count("AT\r\n"), 8);
    EXPECT_FALSE(env.device().portOpen());
    EXPECT_FALSE(f.cmdConfigure->isEnabled());
    EXPECT_FALSE(f.cmdCurrentModemSettings->isEnabled());
}
