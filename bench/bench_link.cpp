// The device link against the simulated device on a pseudo-terminal: how close a whole
// configuration read comes to the time the wire itself needs at 9600 bit/s.

#include <benchmark/benchmark.h>

#include <FileRoutines.h>
#include <FolderServices.h>
#include <QtSerialControl.h>
#include <SerialLink.h>
#include <Services.h>

#include <SilentPrompts.h>
#include <SimProcess.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

using namespace kq;

namespace {

// One simulated device program and a link opened on it.
class Link
{
public:
    Link(const QStringList& simArgs, int port) : m_sim(QStringLiteral(KQ_SIM_PATH), simArgs, port)
    {
        if (m_sim.terminal().isEmpty())
            return;
        m_services = test::ServicesIn(m_dir.path(), std::make_unique<QtSerialControl>(),
                                      std::make_unique<test::SilentPrompts>());
        m_open = OpenPort(*m_services, port);
    }

    bool ready() const { return m_open; }
    Services& services() { return *m_services; }

private:
    test::SimProcess m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<Services> m_services;
    bool m_open = false;
};

Link* g_paced = nullptr;
Link* g_unpaced = nullptr;

QString blockRead(int row)
{
    return QStringLiteral(">(%1 RX 64)\r\n")
        .arg(0x8000 + 0x40 * row, 5, 16, QLatin1Char('0'))
        .toUpper();
}

// Reads blocks first..last; returns the characters that crossed the wire. Each read's time
// over its own wire time goes to ratios.
qint64 readBlocks(Services& services, int first, int last, int& failures,
                  std::vector<double>* ratios = nullptr)
{
    AppState& s = services.state;
    qint64 chars = 0;
    for (int row = first; row <= last; ++row) {
        s.gCommand = blockRead(row);
        s.iStatus = 64;
        const auto start = std::chrono::steady_clock::now();
        SendDeviceCommand(services);
        const double taken =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s.iStatus != 0 || s.gReply.size() < 64)
            ++failures;
        const qsizetype wire = s.gCommand.size() + s.gReply.size();
        chars += wire;
        if (ratios)
            ratios->push_back(taken / (static_cast<double>(wire) * 10.0 / 9600.0));
    }
    return chars;
}

// The whole configuration memory, 128 blocks, at 9600 bit/s.
void BM_ReadConfigurationMemoryPaced(benchmark::State& state)
{
    if (!g_paced || !g_paced->ready()) {
        state.SkipWithError("the simulated device could not be opened");
        return;
    }
    qint64 chars = 0;
    int failures = 0;
    double seconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        chars += readBlocks(g_paced->services(), 0, 127, failures, &ratios);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double wireSeconds = static_cast<double>(chars) * 10.0 / 9600.0;
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["wire_s"] = wireSeconds / iterations;
    state.counters["taken_s"] = seconds / iterations;
    state.counters["ratio"] = seconds / wireSeconds;
    // The typical read, without the odd one a busy machine delays.
    std::sort(ratios.begin(), ratios.end());
    state.counters["median_ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["worst_ratio"] = ratios.empty() ? 0.0 : ratios.back();
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ReadConfigurationMemoryPaced)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One block read with the device answering at once: what the link itself costs.
void BM_BlockReadUnpaced(benchmark::State& state)
{
    if (!g_unpaced || !g_unpaced->ready()) {
        state.SkipWithError("the simulated device could not be opened");
        return;
    }
    int failures = 0;
    for (auto _ : state)
        readBlocks(g_unpaced->services(), 0, 0, failures);
    state.counters["failures"] = failures;
}
BENCHMARK(BM_BlockReadUnpaced)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Link paced({QStringLiteral("--pace")}, 1);
    Link unpaced({}, 2);
    g_paced = &paced;
    g_unpaced = &unpaced;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
