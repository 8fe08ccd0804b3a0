// The connection dialog and its site phone book.

#include "MonitorTestSupport.h"

#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kq;
using namespace kq::test;

namespace {

// iComPort is 1 so the dialog's port label reads "Comport1".
class PropertiesTest : public ::testing::Test
{
protected:
    PropertiesTest() { env.state().iComPort = 1; }

    // The site names in the combo box, in list order.
    QStringList siteList(const frmProperties& d)
    {
        QStringList names;
        for (int i = 0; i < d.cboSiteName->count(); ++i)
            names << d.cboSiteName->itemText(i);
        return names;
    }
    // Moves the selection and runs the click handler with that index, as a user's pick would.
    void pick(frmProperties& d, int index)
    {
        d.cboSiteName->setCurrentIndex(index);
        d.cboSiteName_Click(index);
    }

    TestEnv env;
    // One modem entry; with it the device box shows two entries.
    DeviceList modems{{QStringLiteral("Modem on COM2"), QStringLiteral("Line 2")}};
};

}  // namespace

// With no phone book the list and number start empty, and the node box starts at "01".
TEST_F(PropertiesTest, WithoutAPhoneBookSaveCreatesItAndTheNewSiteKeepsItsNumber)
{
    frmProperties d(env.services(), &modems);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties"));
    EXPECT_EQ(d.lblComPort->text(), QStringLiteral("Comport1"));
    EXPECT_EQ(d.txtNodeID->text(), QStringLiteral("01"));
    EXPECT_EQ(siteList(d), QStringList());
    EXPECT_EQ(d.txtNumber->text(), QString());
    EXPECT_EQ(d.cboDevice->count(), 2);

    d.cboSiteName->setEditText(QStringLiteral("Pump House"));
    d.txtNumber->setText(QStringLiteral("555-1234"));
    d.cmdSaveNumber->click();
    d.cboSiteName->setEditText(QStringLiteral("Tank Farm"));
    d.txtNumber->setText(QStringLiteral("9,555 0000"));
    d.cmdSaveNumber->click();
    // Saving creates the file and writes each record as site=number with CR LF, keeping the
    // number's dashes, comma and space.
    EXPECT_EQ(env.readFile(QStringLiteral("DADido.lst")),
              "Pump House=555-1234\r\nTank Farm=9,555 0000\r\n");
    EXPECT_EQ(siteList(d), (QStringList{"Pump House", "Tank Farm"}));

    // Picking a saved site puts its number back into the number box.
    pick(d, 0);
    EXPECT_EQ(d.txtNumber->text(), QStringLiteral("555-1234"));
    pick(d, 1);
    EXPECT_EQ(d.txtNumber->text(), QStringLiteral("9,555 0000"));
}

TEST_F(PropertiesTest, ReadsThePhoneBookAndShowsTheChosenSitesNumber)
{
    // The file is written under a differently cased name and is still read; "=old" after the
    // second "=" is dropped and the empty line skipped.
    env.writeFile(QStringLiteral("dadido.LST"),
                  "North=5551000=old\r\n\r\nSouth=5552000\r\nEast=5553000\r\n");
    frmProperties d(env.services(), &modems);
    EXPECT_EQ(siteList(d), (QStringList{"North", "South", "East"}));
    // The first site is chosen on opening and its number shown.
    EXPECT_EQ(d.cboSiteName->currentText(), QStringLiteral("North"));
    EXPECT_EQ(d.txtNumber->text(), QStringLiteral("5551000"));
    pick(d, 2);
    EXPECT_EQ(d.txtNumber->text(), QStringLiteral("5553000"));
    // An index beyond the three entries leaves the number box unchanged.
    d.cboSiteName_Click(7);  // no such entry: nothing changes
    EXPECT_EQ(d.txtNumber->text(), QStringLiteral("5553000"));
}

TEST_F(PropertiesTest, SaveRefusals)
{
    // Exactly 100 records, one more than the last save test leaves room for.
    QByteArray book;
    for (int i = 0; i < 100; ++i)
        book += "S" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    env.writeFile(QStringLiteral("DADido.lst"), book);
    frmProperties d(env.services(), &modems);

    struct Case
    {
        const char* site;
        const char* number;
        const char* message;
    };
    // With the book full, a duplicate, an empty site, an "=" or a line end is still refused with
    // its own message; only the new, valid "New" gets the full message.
    const Case cases[] = {
        {"S5", "5", "Phone Record Already Exists in file."},
        {"New", "1", "100 Records Max."},
        {"", "1", "Enter a Site Name to Save."},
        {"A=B", "1", "Site Name and Telephone Number may not contain \"=\"."},
        {"A", "1\r\n2", "Site Name or Telephone Number holds a character that cannot be saved."},
        {"A\nB", "1", "Site Name or Telephone Number holds a character that cannot be saved."},
    };
    for (const Case& c : cases) {
        d.cboSiteName->setEditText(QLatin1String(c.site));
        d.txtNumber->setText(QLatin1String(c.number));
        env.prompts().expectMsgBox(QLatin1String(c.message));
        d.cmdSaveNumber->click();
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Add Label")) << c.message;
    }
    // After all six refusals the file and the list still hold the same 100 records.
    EXPECT_EQ(env.readFile(QStringLiteral("DADido.lst")), book);
    EXPECT_EQ(d.cboSiteName->count(), 100);
}

TEST_F(PropertiesTest, NodeNumberIsCheckedOnConnectAndDial)
{
    struct Case
    {
        const char* text;
        const char* node;  // nullptr: refused
    };
    const Case cases[] = {{"0", nullptr}, {"100", nullptr}, {"", nullptr}, {"x", nullptr},
                          {"1", "01"},    {"7", "07"},      {"99", "99"}};
    for (bool dial : {false, true}) {
        for (const Case& c : cases) {
            // Seeded with "55" so a refused node can be seen to leave it untouched.
            env.state().gNodeId = QStringLiteral("55");
            frmProperties d(env.services(), &modems);
            d.txtNumber->setText(QStringLiteral("5551234"));
            d.txtNodeID->setText(QLatin1String(c.text));
            (dial ? d.cmdDial : d.cmdConnect)->click();
            const std::string where = std::string(c.text) + (dial ? " dial" : " connect");
            // Accepted nodes are stored padded to two digits, with connect type "M" after Dial and
            // "D" after Connect.
            if (c.node) {
                EXPECT_EQ(env.state().gNodeId, QLatin1String(c.node)) << where;
                EXPECT_EQ(env.state().gConnectType, dial ? "M" : "D") << where;
            } else {
                EXPECT_EQ(d.txtNodeID->text(), QString()) << where;
                EXPECT_EQ(env.state().gNodeId, QStringLiteral("55")) << where;
                EXPECT_EQ(env.state().gConnectType, QStringLiteral("N")) << where;
            }
        }
    }
}

TEST_F(PropertiesTest, DialHandsTheCallOver)
{
    env.writeFile(QStringLiteral("DADido.lst"), "North=5551000\r\nSouth=555 2000\r\n");
    frmProperties d(env.services(), &modems);
    pick(d, 1);
    d.cboDevice->setCurrentIndex(1);
    // The device setup button opens the chosen device's configuration dialog once.
    d.cmdConfigDev->click();
    EXPECT_EQ(modems.configDialogs, 1);
    d.cmdDial->click();
    const AppState& s = env.state();
    EXPECT_EQ(s.gConnectType, QStringLiteral("M"));
    EXPECT_EQ(s.gNodeId, QStringLiteral("01"));
    // The dial string is "T" followed by the chosen site's number exactly as filed, spaces
    // included.
    EXPECT_EQ(s.gDialString, QStringLiteral("T555 2000"));
    EXPECT_EQ(s.gSiteName, QStringLiteral("South"));
    EXPECT_EQ(s.gValue, 1);
    // The chosen device box index 1 is passed on as the line device index.
    EXPECT_EQ(modems.LineDeviceIndex(), 1);
}

TEST_F(PropertiesTest, WithoutAModemDialIsRefusedAndTheRestStillWorks)
{
    // A device list whose only entry is empty, so no modem is there to choose.
    DeviceList none{{}};
    {
        frmProperties d(env.services(), &none);
        env.prompts().expectMsgBox(QStringLiteral("Invalid Modem Selection"));
        // Dial is refused with a message; Connect still works and sets the type to "D".
        d.cmdDial->click();
        EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Modem Selection"));
        EXPECT_EQ(env.state().gConnectType, QStringLiteral("N"));
        d.cmdConnect->click();
        EXPECT_EQ(env.state().gConnectType, QStringLiteral("D"));
    }
    // Cancel and the close box both leave the connect type at "N" and the stored node at "55",
    // whatever the node box holds.
    for (bool closeBox : {false, true}) {
        env.state().gNodeId = QStringLiteral("55");
        frmProperties d(env.services(), &none);
        d.txtNodeID->setText(QStringLiteral("12"));
        if (closeBox)
            d.close();
        else
            d.cmdCancel->click();
        EXPECT_EQ(env.state().gConnectType, QStringLiteral("N")) << closeBox;
        EXPECT_EQ(env.state().gNodeId, QStringLiteral("55")) << closeBox;
    }
}

// Typing the start of an existing site's name gives that name, not the longer one: Save files
// the number under exactly the text shown.
TEST_F(PropertiesTest, TheSiteBoxDoesNotCompleteNames)
{
    env.writeFile(QStringLiteral("DADido.lst"), "North Tank=5551000\r\n");
    frmProperties d(env.services(), &modems);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.cboSiteName->lineEdit()->clear();
    d.cboSiteName->setFocus();
    // Typing "North" keeps exactly "North" even though "North Tank" is on file.
    QTest::keyClicks(d.cboSiteName->lineEdit(), QStringLiteral("North"));
    EXPECT_EQ(d.cboSiteName->currentText(), QStringLiteral("North"));
    d.txtNumber->setText(QStringLiteral("5552000"));
    d.cmdSaveNumber->click();
    // The new record is appended after the existing one instead of replacing it.
    EXPECT_EQ(env.readFile(QStringLiteral("DADido.lst")),
              "North Tank=5551000\r\nNorth=5552000\r\n");
}
