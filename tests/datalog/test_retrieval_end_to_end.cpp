// Logging to the database from the viewer through the real serial control, over a
// pseudo-terminal, against the simulated device program.

#include <DatalogDatabase.h>
#include <DatalogRetrieval.h>
#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>
#include <TestEnv.h>
#include <frmGetDatalogRecord.h>
#include <frmtblDatalogs.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kq;
using namespace kq::test;

namespace {

// Log 100 to Database from the viewer against the simulator holding this program and this
// many records; the records stored, in order. Whatever the run shows fails the test.
std::vector<DatalogRecord> logAll(const QByteArray& program, int records)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("panel.pgm")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program);
    file.close();

    SimProcess sim(QStringLiteral(KQ_SIM_PATH),
                   {QStringLiteral("--records"), QString::number(records),
                    QStringLiteral("--program"), file.fileName()});
    EXPECT_FALSE(sim.terminal().isEmpty()) << "no terminal path printed";

    RealSerialEnv env;
    Services& services = env.services();
    services.windows.frmtblDatalogs = openDatalogRecordForm;
    if (!OpenPort(services, 1)) {
        ADD_FAILURE() << services.Comm1().errorString().toStdString();
        return {};
    }
    frmGetDatalogRecord viewer(services);
    viewer.show();
    viewer.cmsGet100DL->click();
    EXPECT_EQ(viewer.text(), QStringLiteral("Database Operation Completed."));
    EXPECT_TRUE(env.prompts().shown().empty());
    ClosePort(services);

    DatalogDatabase db(DatalogDatabase::pathIn(services.folder().path()));
    EXPECT_TRUE(db.open());
    std::vector<DatalogRecord> stored;
    for (const auto id : db.ids())
        stored.push_back(*db.record(id));
    return stored;
}

}  // namespace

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

    const auto records = logAll(program, 3);
    ASSERT_EQ(records.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const DatalogRecord& r = records[static_cast<size_t>(i)];
        EXPECT_EQ(r[DatalogRecord::kRecord],
                  QStringLiteral("RECORD ") + DatalogRetrieval::selector(i + 1));
        EXPECT_EQ(r[DatalogRecord::kDate], QStringLiteral("09/18/2001"));
        EXPECT_EQ(r[DatalogRecord::kSite], QString::fromLatin1(heading));
        EXPECT_EQ(r[DatalogRecord::kFirstChannel], QString::fromLatin1(label));
        EXPECT_NE(r[7], QStringLiteral("-9999"));
    }
}

// The heading and a shutdown record's fault label hold the words of the device's no-data reply;
// every record is still logged, and the run ends at the device's real no-data reply.
TEST(RetrievalEndToEnd, RecordsHoldingTheNoDataWordsAreAllLogged)
{
    const QByteArray heading = "RTU-2 NO DATA AVAILABLE";
    const auto records = logAll(DefaultProgramWith(heading, "NO DATA AVAILABLE"), 30);
    ASSERT_EQ(records.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        const DatalogRecord& r = records[static_cast<size_t>(i)];
        EXPECT_EQ(r[DatalogRecord::kRecord],
                  QStringLiteral("RECORD ") + DatalogRetrieval::selector(i + 1));
        EXPECT_EQ(r[DatalogRecord::kSite], QString::fromLatin1(heading));
    }
    EXPECT_EQ(records[9][DatalogRecord::kFirstFault + 2], QStringLiteral("NO DATA AVAILABLE"));
}
