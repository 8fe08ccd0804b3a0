// Programming the device from default.pgm and reading it back, against the simulated device
// program paced at 9600 bit/s: the time taken against the floor of wire time plus the fixed
// pauses the job must keep.

#include <benchmark/benchmark.h>

#include <DeviceCommands.h>
#include <FolderServices.h>
#include <QtSerialControl.h>
#include <SerialLink.h>
#include <Services.h>
#include <TransferJob.h>

#include <SilentPrompts.h>
#include <SimProcess.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

using namespace kq;

namespace {

// The real serial control, counting what crosses the wire.
class CountingSerial : public QtSerialControl
{
public:
    void output(const QByteArray& data) override
    {
        charsOut += data.size();
        if (data.contains(" RX "))
            readCharsOut += data.size();
        else
            ++writes;
        QtSerialControl::output(data);
    }
    QByteArray input() override
    {
        const QByteArray bytes = QtSerialControl::input();
        charsIn += bytes.size();
        return bytes;
    }
    qint64 charsOut = 0;
    qint64 readCharsOut = 0;
    qint64 charsIn = 0;
    int writes = 0;
};

class EventsOnlyView : public TransferView
{
public:
    explicit EventsOnlyView(Clock& clock) : m_clock(clock) {}
    void showStatus(const QString&) override {}
    void showProgress(const QString&) override {}
    void refresh() override {}
    void DoEvents() override { m_clock.DoEvents(); }

private:
    Clock& m_clock;
};

void BM_ProgramDefaultConfigurationPaced(benchmark::State& state)
{
    test::SimProcess sim(QStringLiteral(KQ_SIM_PATH), {QStringLiteral("--pace")});
    if (sim.terminal().isEmpty()) {
        state.SkipWithError("the simulated device did not start");
        return;
    }

    QTemporaryDir dir;
    auto comm = std::make_unique<CountingSerial>();
    CountingSerial& counted = *comm;
    auto prompts = std::make_unique<test::SilentPrompts>();
    test::SilentPrompts& shown = *prompts;
    const auto owned = test::ServicesIn(dir.path(), std::move(comm), std::move(prompts));
    Services& services = *owned;
    AppState& s = services.state;
    if (!OpenPort(services, 1)) {
        state.SkipWithError("the terminal could not be opened");
        return;
    }
    ReadFirmwareDate(services, s.gFirmwareDate);
    const QString sent = services.folder().file(QStringLiteral("default.pgm"));
    QFile::copy(QStringLiteral(KQ_DATA_DIR "/default.pgm"), sent);

    EventsOnlyView view(services.clock());
    TransferJob job(services, view);
    double seconds = 0;
    for (auto _ : state) {
        counted.charsOut = counted.readCharsOut = counted.charsIn = counted.writes = 0;
        s.gTransferMode = 2;
        s.gFileName = sent;
        s.gRunFlag = 1;
        const auto start = std::chrono::steady_clock::now();
        job.DownloadProgramFile(s.gFileName);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ClosePort(services);
    sim.stop();

    // Each written line waits 100 ms; 4 s after waking; 1 s before the read-back; 2 s after
    // each upload file, after the confirmation, after the source comparison and after the
    // closing status.
    const double wire = static_cast<double>(counted.charsOut + counted.charsIn) * 10.0 / 9600.0;
    const double pauses = counted.writes * 0.1 + 4.0 + 1.0 + 2 * 2.0 + 2.0 + 2.0 + 2.0;
    state.counters["taken_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["wire_s"] = wire;
    state.counters["pauses_s"] = pauses;
    state.counters["floor_s"] = wire + pauses;
    state.counters["ratio"] = seconds / static_cast<double>(state.iterations()) / (wire + pauses);
    // A written line crosses the wire during its own 100 ms wait, so only the reads add to
    // the pauses in the tighter floor.
    const double readWire =
        static_cast<double>(counted.readCharsOut + counted.charsIn) * 10.0 / 9600.0;
    state.counters["tight_floor_s"] = readWire + pauses;
    state.counters["tight_ratio"] =
        seconds / static_cast<double>(state.iterations()) / (readWire + pauses);
    state.counters["verified"] = s.gUploadCheck == 1 ? 1 : 0;
    state.counters["boxes"] = shown.shown;
}
BENCHMARK(BM_ProgramDefaultConfigurationPaced)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
