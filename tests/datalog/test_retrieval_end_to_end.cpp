// Logging to the database from the viewer through the real serial control, over a
// pseudo-terminal, against the simulated device program.

#include <DatalogDatabase.h>
#include <DatalogRetrieval.h>
#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>
#include <frmGetDatalogRecord.h>
#include <frmtblDatalogs.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kq;
using namespace kq::test;

// A panel's heading and labels may hold letters of codes 128-255; it echoes them in every page.
TEST(RetrievalEndToEnd, LogsTheDevicesRecordsOverAPseudoTerminal)
{
    const QByteArray heading = QStringLiteral("ESTACI\u00D3N N\u00BA 3").toLatin1();
    const QByteArray label = QStringLiteral("TEMP \u00B0F").toLatin1();
    QFile shipped(QStringLiteral(KQ_DATA_DIR "/default.pgm"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray program = shipped.readAll();
    program.replace(">(122PKQ-7400 DATALOG      ", ">(122P" + heading.leftJustified(21, ' '));
    program.replace(">(116PFxSPEED      ", ">(116PFx" + label.leftJustified(11, ' '));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("accents.pgm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();

    SimProcess sim(QStringLiteral(KQ_SIM_PATH), {QStringLiteral("--records"), QStringLiteral("3"),
                                                 QStringLiteral("--program"), file.fileName()});
    ASSERT_FALSE(sim.terminal().isEmpty()) << "no terminal path printed";

    RealSerialEnv env;
    Services& services = env.services();
    ScriptedPrompts& shown = env.prompts();
    services.windows.frmtblDatalogs = openDatalogRecordForm;
    ASSERT_TRUE(OpenPort(services, 1)) << services.Comm1().errorString().toStdString();

    frmGetDatalogRecord viewer(services);
    viewer.show();
    viewer.cmsGet100DL->click();
    EXPECT_EQ(viewer.text(), QStringLiteral("Database Operation Completed."));
    EXPECT_TRUE(shown.shown().empty());
    ClosePort(services);

    DatalogDatabase db(DatalogDatabase::pathIn(services.folder().path()));
    ASSERT_TRUE(db.open());
    const auto ids = db.ids();
    ASSERT_EQ(ids.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto r = db.record(ids[static_cast<size_t>(i)]);
        EXPECT_EQ((*r)[DatalogRecord::kRecord],
                  QStringLiteral("RECORD ") + DatalogRetrieval::selector(i + 1));
        EXPECT_EQ((*r)[DatalogRecord::kDate], QStringLiteral("09/18/2001"));
        EXPECT_EQ((*r)[DatalogRecord::kSite], QString::fromLatin1(heading));
        EXPECT_EQ((*r)[DatalogRecord::kFirstChannel], QString::fromLatin1(label));
        EXPECT_NE((*r)[7], QStringLiteral("-9999"));
    }
}
