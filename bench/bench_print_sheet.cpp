// Printing the whole configuration sheet of default.pgm to a PDF job, as Print Data does.

#include <benchmark/benchmark.h>

#include <FolderServices.h>
#include <NoDeviceSerial.h>
#include <ProgramFile.h>
#include <Services.h>
#include <SilentPrompts.h>
#include <frmDisplayConfig.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kq;

namespace {

// Answers the printer dialog with one copy on the default printer.
class PrintingPrompts : public test::SilentPrompts
{
public:
    // Returns a default choice, which the sheet's printing receives as its answer to the printer
    // dialog, with no window shown.
    std::optional<PrinterChoice> ShowPrinter() override { return PrinterChoice{}; }
};

void BM_PrintDefaultSheet(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto owned = test::ServicesIn(dir.path(), std::make_unique<test::NoDeviceSerial>(),
                                        std::make_unique<PrintingPrompts>());
    Services& services = *owned;
    AppState& s = services.state;
    // The channel limit, firmware date and user name are fixed before the program is loaded and
    // the sheet is made.
    s.gChannelLimit = 85;
    s.gFirmwareDate = QStringLiteral("07/23/2001");
    s.gUserName = QStringLiteral("bench");
    QString program = services.folder().file(QStringLiteral("default.pgm"));
    // The program is loaded from a copy in the temporary folder, which goes away with dir.
    QFile::copy(QStringLiteral(KQ_DATA_DIR "/default.pgm"), program);
    LoadProgramFile(services, program, 0);
    services.printer().setPdfFolder(dir.path());

    frmDisplayConfig sheet(services);
    for (auto _ : state)
        sheet.PrintConfiguration();
    // Counts the job files the printer lists after every iteration has run, not the jobs of a
    // single print.
    state.counters["jobs"] = static_cast<double>(services.printer().jobFiles().size());
}
BENCHMARK(BM_PrintDefaultSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
