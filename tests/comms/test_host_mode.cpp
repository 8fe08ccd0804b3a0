#include <LogText.h>
#include <PdfText.h>
#include <TestEnv.h>
#include <frmHostMode.h>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kq;
using namespace kq::test;

namespace {

const QString kWaiting = QStringLiteral("Waiting for call.  Please Wait...");

}  // namespace

// Each copy is a document of its own: the title indented by 27 blanks, two empty lines, then
// the log as it stands, blanks and line ends of the panel's report kept.
TEST(HostModeWindow, PrintsTheLogOnePrintJobPerCopy)
{
    TestEnv env;
    QTemporaryDir pdfs;
    env.services().printer().setPdfFolder(pdfs.path());
    frmHostMode f(env.services());
    const QString log =
        kWaiting + QStringLiteral("\r\n\r\nSITE  PUMP HOUSE 3\r\nCH 10   ALARM\r\n");
    f.Text1->setText(log);

    EXPECT_EQ(HostModeReportText(log),
              QString(27, QLatin1Char(' ')) +
                  QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR HOST MODE REPORT\r\n\r\n\r\n") + log);

    env.prompts().expectPrinter(PrinterChoice{1, 1, 2, {}});
    f.cmdPrint->click();
    ASSERT_EQ(env.services().printer().jobFiles().size(), 2);
    EXPECT_EQ(env.state().gNumCopies, 2);
    for (const QString& job : env.services().printer().jobFiles()) {
        const QStringList lines = pdfText(job).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 6) << job.toStdString();
        EXPECT_GE(lines[0].indexOf(QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR HOST MODE REPORT")),
                  20)
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].trimmed().isEmpty());
        EXPECT_TRUE(lines[2].trimmed().isEmpty());
        // The PDF reader does not keep runs of blanks inside a line.
        EXPECT_EQ(lines[3].simplified(), kWaiting.simplified());
        EXPECT_TRUE(lines[4].trimmed().isEmpty());
        EXPECT_EQ(lines[5].simplified(), QStringLiteral("SITE PUMP HOUSE 3"));
        EXPECT_EQ(lines[6].simplified(), QStringLiteral("CH 10 ALARM"));
    }

    env.prompts().expectPrinter(std::nullopt);
    f.cmdPrint->click();
    EXPECT_EQ(env.services().printer().jobFiles().size(), 2);
}

// With no modem line device there is nothing to answer on: Enable refuses and nothing waits.
TEST(HostModeWindow, EnableWithoutALineDeviceIsRefused)
{
    TestEnv env;
    frmHostMode f(env.services());
    env.prompts().expectMsgBox(QStringLiteral("Invalid Modem Selection"));
    f.cmdEnable->click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Invalid Modem Selection"));
    EXPECT_FALSE(f.waiting());
    EXPECT_TRUE(f.cmdEnable->isEnabled());
}
