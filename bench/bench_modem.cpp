// A snapshot through a modem call: the simulated device program playing a modem paced at
// 9600 bit/s, with the panel at the far end. How close one datalog page read through the call
// comes to the time the wire itself needs.

#include <benchmark/benchmark.h>

#include <DeviceCommands.h>
#include <FolderServices.h>
#include <ModemTelephony.h>
#include <QtSerialControl.h>
#include <Services.h>

#include <SilentPrompts.h>
#include <SimProcess.h>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

using namespace kq;

namespace {

// Places one call to the simulated modem before any timing, then reads one datalog page per
// iteration through it. Each read's time is set against its wire time at ten bits per character
// and 9600 bit/s: 100 characters, for example, take 100 × 10 / 9600 ≈ 0.104 s.
void BM_SnapshotThroughAModemCallPaced(benchmark::State& state)
{
    test::SimProcess sim(
        QStringLiteral(KQ_SIM_PATH),
        {QStringLiteral("--modem"), QStringLiteral("--quick"), QStringLiteral("--pace"),
         QStringLiteral("--status"), QStringLiteral("running")},
        QByteArrayLiteral("KQ7400_MODEM1"));
    QTemporaryDir dir;
    auto services = test::ServicesIn(dir.path(), std::make_unique<QtSerialControl>(),
                                     std::make_unique<test::SilentPrompts>());
    ModemTelephony tapi(services->clock(), services->settings());
    // If the simulator gave no terminal, PlaceCall returns nonzero, or the call is not connected
    // within the 20000 wait on the services' clock, the benchmark is skipped before timing.
    if (sim.terminal().isEmpty() ||
        tapi.PlaceCall(QStringLiteral("T5551234"), services->Comm1()) != 0 ||
        !services->clock().waitUntil(20000, [&] { return tapi.CallConnected(); })) {
        state.SkipWithError("no call to the simulated modem");
        return;
    }
    AppState& s = services->state;
    int failures = 0;
    double seconds = 0;
    double wireSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        // Starts at -1, so a read that never sets it counts as a failure, because only 0 passes
        // the check below.
        int noData = -1;
        const auto start = std::chrono::steady_clock::now();
        RequestDatalogRecord(*services, QStringLiteral("000"), noData);
        const double taken =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A read passes only with status 0, a reply of exactly 512 characters and noData 0. A
        // failed read still adds to every time counter.
        if (s.iStatus != 0 || s.gReply.size() != 512 || noData != 0)
            ++failures;
        const double wire =
            static_cast<double>(s.gCommand.size() + s.gReply.size()) * 10.0 / 9600.0;
        seconds += taken;
        wireSeconds += wire;
        ratios.push_back(taken / wire);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["wire_s"] = wireSeconds / iterations;
    state.counters["taken_s"] = seconds / iterations;
    state.counters["ratio"] = seconds / wireSeconds;
    std::sort(ratios.begin(), ratios.end());
    // The middle element after sorting: with ten iterations that is ratios[5], the sixth smallest.
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["failures"] = failures;
    tapi.HangUp();
}
BENCHMARK(BM_SnapshotThroughAModemCallPaced)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
