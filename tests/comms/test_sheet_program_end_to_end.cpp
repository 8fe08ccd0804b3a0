// The configuration sheet's Program command through the real transfer window and serial
// control, over a pseudo-terminal, against the simulated device program, in real time.

#include "TransferTestSupport.h"

#include <ProgramFile.h>
#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>
#include <TestEnv.h>
#include <frmDisplayConfig.h>
#include <frmTransferData.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>

using namespace kq;
using namespace kq::test;

namespace {

// Keeps only the program lines that are device commands, those starting with ">(".
QList<QByteArray> commandLines(const QString& path)
{
    QList<QByteArray> lines = programLinesIn(path);
    lines.removeIf([](const QByteArray& l) { return !l.startsWith(">("); });
    return lines;
}

}  // namespace

TEST(SheetProgramEndToEnd, ProgramsAndVerifiesTheSheetsConfiguration)
{
    // The simulated device runs as a separate process and must print the path of its terminal.
    SimProcess sim(QStringLiteral(KQ_SIM_PATH), {});
    ASSERT_FALSE(sim.terminal().isEmpty()) << "no terminal path printed";

    RealSerialEnv env;
    Services& services = env.services();
    ScriptedPrompts& shown = env.prompts();
    AppState& s = services.state;
    ASSERT_TRUE(env.connect());

    QString source = services.folder().file(QStringLiteral("default.pgm"));
    ASSERT_TRUE(QFile::copy(dataFile(QStringLiteral("default.pgm")), source));
    // Loads the sample program, then changes one cell so the transfer can be seen to carry the
    // sheet's edit.
    LoadProgramFile(services, source, 1);
    s.gProgramTable.set(0, 9, QStringLiteral("FROM THE SHEET      "));
    const ProgramTable edited = s.gProgramTable;
    services.windows.frmTransferData = openTransferData;

    frmDisplayConfig sheet(services);
    sheet.Text1->setText(QStringLiteral("END TO END"));
    // Runs the sheet's Program command with the heading typed above.
    sheet.Command1_Click(2);

    EXPECT_EQ(s.gUploadCheck, 1);
    EXPECT_EQ(s.gRetryCount, 1);
    EXPECT_TRUE(shown.shown().empty());
    const QString download = services.folder().file(QStringLiteral("DOWNLOAD.PGM"));
    QFile f(download);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file sent starts with the sheet's heading line, then the first command.
    EXPECT_TRUE(f.readAll().startsWith("END TO END\r\n>(000P"));
    const QList<QByteArray> sent = commandLines(download);
    EXPECT_TRUE(sent.front().contains("FROM THE SHEET"));
    // Reading the program back gives the same command lines that were sent.
    EXPECT_EQ(commandLines(services.folder().file(kUploadFile)), sent);
    // The program table ends as edited, with no prompt shown along the way.
    EXPECT_EQ(s.gProgramTable, edited);
    ClosePort(services);
}
