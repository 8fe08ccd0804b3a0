// Datalog retrieval of 100 records from the simulated device program paced at 9600 bit/s,
// with the database on disk and every record synced, against the wire time; and the record
// form's opening and stepping on a database of 1,000,000 records.

#include <benchmark/benchmark.h>

#include <DatalogDatabase.h>
#include <DatalogRetrieval.h>
#include <FolderServices.h>
#include <QtSerialControl.h>
#include <SerialLink.h>
#include <Services.h>
#include <SilentPrompts.h>
#include <SimProcess.h>
#include <frmtblDatalogs.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>

using namespace kq;

namespace {

using Seconds = std::chrono::duration<double>;

// Shows and stores nothing, but still runs the clock's event processing, so the job's waits are
// served while display work stays out of the timing.
class EventsOnlyView : public RetrievalView
{
public:
    explicit EventsOnlyView(Clock& clock) : m_clock(clock) {}
    void showRecord(const DatalogRecord&) override {}
    void recordStored(const DatalogRecord&) override {}
    void DoEvents() override { m_clock.DoEvents(); }

private:
    Clock& m_clock;
};

// The serial control is passed in. The form benchmarks pass nullptr because they open no port.
std::unique_ptr<Services> makeServices(const QString& folder, std::unique_ptr<SerialControl> comm)
{
    return test::ServicesIn(folder, std::move(comm), std::make_unique<test::SilentPrompts>());
}

// Each iteration times one whole retrieval against the simulator started with --pace. The database
// file is removed and made again first, so every run stores into an empty database.
void BM_Retrieve100RecordsPaced(benchmark::State& state)
{
    test::SimProcess sim(QStringLiteral(KQ_SIM_PATH), {QStringLiteral("--pace")});
    if (sim.terminal().isEmpty()) {
        state.SkipWithError("the simulated device did not start");
        return;
    }
    // On disk, not in a memory file system: the build folder.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-datalog-XXXXXX"));
    auto services = makeServices(dir.path(), std::make_unique<QtSerialControl>());
    if (!OpenPort(*services, 1)) {
        state.SkipWithError("the terminal could not be opened");
        return;
    }
    double seconds = 0;
    int stored = 0;
    for (auto _ : state) {
        QFile::remove(DatalogDatabase::pathIn(dir.path()));
        DatalogDatabase db(DatalogDatabase::pathIn(dir.path()));
        db.open();
        EventsOnlyView view(services->clock());
        services->state.gDatalogViewOpen = 1;
        DatalogRetrieval job(*services, db, view);
        const auto start = std::chrono::steady_clock::now();
        job.run();
        seconds += Seconds(std::chrono::steady_clock::now() - start).count();
        // Keeps only the last iteration's count.
        stored = job.stored();
    }
    ClosePort(*services);
    // Each record: the 14-character command line out, the 512-character page back.
    const double wire = DatalogRetrieval::kLastRecord * (14 + 512) * 10.0 / 9600.0;
    const double taken = seconds / static_cast<double>(state.iterations());
    state.counters["taken_s"] = taken;
    state.counters["wire_s"] = wire;
    state.counters["ratio"] = taken / wire;
    state.counters["stored"] = stored;
}
BENCHMARK(BM_Retrieve100RecordsPaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kLargeRows = 1000000;

// A database of kLargeRows records, made once for the form benchmarks.
QString largeDatabaseFolder()
{
    // Both statics are made once per process. The lambda fills the database on the first call
    // only, and the folder lasts until exit.
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-datalog-XXXXXX"));
    static const bool made = [] {
        DatalogDatabase db(DatalogDatabase::pathIn(dir.path()));
        if (!db.open())
            return false;
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // The recursive CTE counts i from 1 to the bound value. The site cycles through 20 names,
        // the record label through 100, and the time is i padded to seven digits, so row 42 gets
        // '0000042'.
        q.prepare(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO tblDatalogs (Site, Date, DateKey, Time, Record, Status, HSLabel1, "
            "HSValue1, HSUnits1) SELECT 'SITE ' || (i % 20), '09/18/2001', '2001-09-18', "
            "printf('%07d', i), 'RECORD ' || (i % 100), 'STATUS   RUNNING', 'SUCTION', '12.5', "
            "'PSI' FROM n"));
        q.addBindValue(kLargeRows);
        return q.exec();
    }();
    (void)made;
    return dir.path();
}

void openForm(frmtblDatalogs& form)
{
    form.show();
    // Spins the event loop until the form reports a nonzero position, and sets no limit on the
    // wait.
    while (form.position() == 0)
        QApplication::processEvents();
}

void BM_RecordFormOpenLarge(benchmark::State& state)
{
    auto services = makeServices(largeDatabaseFolder(), nullptr);
    size_t bytes = 0;
    // Each iteration builds and opens a new form. Reading its count and closing it happen with
    // timing paused.
    for (auto _ : state) {
        frmtblDatalogs form(*services);
        openForm(form);
        state.PauseTiming();
        // The record count times sizeof(qint64): 1,000,000 counted rows give 8,000,000 bytes and a
        // bytes_per_row of 8.
        bytes = static_cast<size_t>(form.recordCount()) * sizeof(qint64);
        form.cmdClose->click();
        state.ResumeTiming();
    }
    state.counters["rows"] = kLargeRows;
    state.counters["bytes_per_row"] = static_cast<double>(bytes) / kLargeRows;
}
BENCHMARK(BM_RecordFormOpenLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RecordFormStepLarge(benchmark::State& state)
{
    auto services = makeServices(largeDatabaseFolder(), nullptr);
    frmtblDatalogs form(*services);
    openForm(form);
    // Going to the last record and back to the first before timing leaves the form at position 1.
    form.MoveLast();
    form.MoveFirst();
    bool forward = true;
    // Each iteration is one step. The direction turns at either end, so with three records the
    // positions run 1, 2, 3, 2, 1, 2.
    for (auto _ : state) {
        if (form.position() == form.recordCount())
            forward = false;
        else if (form.position() == 1)
            forward = true;
        forward ? form.MoveNext() : form.MovePrevious();
    }
    form.cmdClose->click();
}
BENCHMARK(BM_RecordFormStepLarge)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
