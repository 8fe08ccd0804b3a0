/*
 * Runs the Configure menu end to end against the simulated device. The chooser opener is wrapped
 * so that the visible chooser's cmdButton[1] is clicked once events run. The real transfer window
 * then reads the program back, and the editor opener only records the table, verdict and choice it
 * is handed.
 */
#include <SerialLink.h>
#include <SimulatedDevice.h>
#include <frm3Button.h>
#include <frmMain.h>
#include <frmTransferData.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace kq;
using namespace kq::test;

// Configure, "Retrieve from KQ-7400": the chooser's answer leads through the transfer window's
// read-back to the editor, which finds the panel's configuration in the table.
TEST(ConfigureRetrieve, ReadsThePanelsConfigurationIntoTheEditor)
{
    DeviceEnv env;
    env.state().gFirmwareDate = QStringLiteral("07/23/2001");
    env.state().gChannelLimit = 85;
    env.copyDataFile(QStringLiteral("default.pgm"));
    env.model().program(env.readFile(QStringLiteral("default.pgm")));
    // Port 1 must be open before the menu runs, since the read-back talks to the simulated device
    // through it.
    ASSERT_TRUE(OpenPort(env.services(), 1));

    WindowOpeners& w = env.services().windows;
    w.frm3Button = [](Services& s, QWidget* owner) {
        // Queued with zero delay, so the click comes after openChooser has put the chooser on
        // screen.
        QTimer::singleShot(0, [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* c = qobject_cast<frm3Button*>(top); c && c->isVisible())
                    c->cmdButton[1]->click();
            }
        });
        openChooser(s, owner);
    };
    w.frmTransferData = openTransferData;
    ProgramTable seen;
    int verdict = -1;
    int choiceInEditor = -1;
    w.frmProgramGlobal = [&](Services& s, QWidget*) {
        seen = s.state.gProgramTable;
        verdict = s.state.gUploadCheck;
        choiceInEditor = s.state.gChoice;
    };

    frmMain main(env.services());
    main.mnuProgramKQ7400_Click();

    EXPECT_EQ(verdict, 1);
    EXPECT_EQ(choiceInEditor, 3) << "the chooser is released before the editor opens";
    EXPECT_EQ(seen.text(0, 9), QStringLiteral("INPUT 10            "));
    EXPECT_EQ(seen.text(32, 4), QStringLiteral("|          "));
    EXPECT_EQ(seen.text(116, 1), QStringLiteral("FxSPEED             "));
    // Configure leaves nothing behind.
    EXPECT_EQ(env.state().gProgramTable, ProgramTable());
}
