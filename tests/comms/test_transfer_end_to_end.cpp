// Programming through the real serial control, over a pseudo-terminal, against the simulated
// device program, in real time: the fixed pauses make this take about half a minute.

#include "TransferTestSupport.h"

#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>
#include <TestEnv.h>
#include <frmTransferData.h>

#include <gtest/gtest.h>
#include <QFile>

using namespace kq;
using namespace kq::test;

TEST(TransferEndToEnd, ProgramsAndVerifiesOverAPseudoTerminal)
{
    SimProcess sim(QStringLiteral(KQ_SIM_PATH), {});
    ASSERT_FALSE(sim.terminal().isEmpty()) << "no terminal path printed";

    {
        RealSerialEnv env;
        Services& services = env.services();
        ScriptedPrompts& shown = env.prompts();
        AppState& s = services.state;
        ASSERT_TRUE(env.connect());
        ASSERT_EQ(s.gChannelLimit, 85);

        const QString sent = services.folder().file(QStringLiteral("default.pgm"));
        ASSERT_TRUE(QFile::copy(dataFile(QStringLiteral("default.pgm")), sent));
        s.gFileName = sent;
        s.gTransferMode = 2;
        openTransferData(services, nullptr);

        EXPECT_EQ(s.gUploadCheck, 1);
        EXPECT_TRUE(shown.shown().empty());
        EXPECT_EQ(programLinesIn(services.folder().file(kUploadFile)), programLinesIn(sent));
        ClosePort(services);
    }
}
