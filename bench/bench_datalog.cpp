// The datalog chart and the compaction against a long history: one site logged every five
// minutes, 10,000 to 1,000,000 records.
#include <NoDeviceSerial.h>
#include <SilentPrompts.h>

#include <Clock.h>
#include <CompactDatabase.h>
#include <DatalogDatabase.h>
#include <FolderServices.h>
#include <Services.h>
#include <frmChartDatalogs.h>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace kq;

namespace {

// A program folder with a database of count records of site "PUMP 1", made once per size.
class History
{
public:
    explicit History(int count)
    {
        const QString path = DatalogDatabase::pathIn(m_dir.path());
        DatalogDatabase db(path);
        if (!db.open())
            qFatal("cannot create the database");
        QSqlDatabase c = db.connection();
        QSqlQuery q(c);
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        c.transaction();
        q.prepare(DatalogDatabase::insertStatement());
        const QDateTime start(QDate(2001, 1, 1), QTime(0, 0));
        for (int p = 0; p < count; ++p) {
            const QDateTime at = start.addSecs(qint64(300) * p);
            DatalogRecord r;
            r[DatalogRecord::kSite] = QStringLiteral("PUMP 1");
            r[DatalogRecord::kDate] = at.date().toString(QStringLiteral("MM/dd/yyyy"));
            r[DatalogRecord::kTime] = at.time().toString(QStringLiteral("hh:mm:ss"));
            r[DatalogRecord::kRecord] = QStringLiteral("RECORD %1").arg(p % 100 + 1);
            r[DatalogRecord::kStatus] = QStringLiteral("STATUS   RUNNING");
            for (int s = 0; s < DatalogRecord::kChannels; ++s) {
                r[DatalogRecord::kFirstChannel + 3 * s] = QStringLiteral("CHANNEL %1").arg(s);
                r[DatalogRecord::kFirstChannel + 3 * s + 1] = QString::number(
                    50 + 40 * std::sin(p / 500.0 + s) + (p * 7919 + s) % 13, 'f', 1);
                r[DatalogRecord::kFirstChannel + 3 * s + 2] = QStringLiteral("PSI");
            }
            for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
                q.addBindValue(r[i].isNull() ? QStringLiteral("") : r[i]);
            q.addBindValue(DateKey(r[DatalogRecord::kDate]));
            if (!q.exec())
                qFatal("cannot store a record: %s", qPrintable(q.lastError().text()));
        }
        c.commit();
        q.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }

    QString folder() const { return m_dir.path(); }
    QString path() const { return DatalogDatabase::pathIn(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

History& history(int count)
{
    static std::map<int, std::unique_ptr<History>> made;
    auto& h = made[count];
    if (!h)
        h = std::make_unique<History>(count);
    return *h;
}

std::unique_ptr<Services> servicesFor(const QString& folder)
{
    return test::ServicesIn(folder, std::make_unique<test::NoDeviceSerial>(),
                            std::make_unique<test::SilentPrompts>());
}

// Paints the graph view once, as the screen would.
void paint(frmChartDatalogs& form)
{
    QImage image(form.PEGraph1->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    form.paintGraph(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
}

struct OpenChart
{
    explicit OpenChart(int count) : services(servicesFor(history(count).folder()))
    {
        form = std::make_unique<frmChartDatalogs>(*services);
        form->resize(1200, 800);
        form->show();
        form->Form_Activate();
        QApplication::processEvents();
    }
    std::unique_ptr<Services> services;
    std::unique_ptr<frmChartDatalogs> form;
};

// Loading a site's records into the chart and painting the first view.
void BM_DrawSite(benchmark::State& state)
{
    OpenChart chart(int(state.range(0)));
    for (auto _ : state) {
        chart.form->GraphData();
        paint(*chart.form);
    }
    state.counters["records"] = double(chart.form->recordCount());
}
BENCHMARK(BM_DrawSite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One button press or scroll step at 100,000 records, painted. Each press starts from the view
// it changes: No Zoom from Zoom All, Zoom All from the first 20 points, Zoom Out from 10 points
// (to every point), Zoom In from 20, a scroll step by 4,999 points in a view of 20.
void BM_ViewStep(benchmark::State& state)
{
    OpenChart chart(100000);
    frmChartDatalogs& form = *chart.form;
    const int step = int(state.range(0));
    const int before[] = {1, 0, 2, 0, 0};
    int at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.cmdZoom_Click(0);
        if (before[step] != 0)
            form.cmdZoom_Click(before[step]);
        paint(form);
        state.ResumeTiming();
        if (step < 4) {
            form.cmdZoom_Click(step);
        } else {
            at = (at + 4999) % 99000;
            form.scrPoints->setValue(at);
        }
        paint(form);
    }
    state.counters["points_shown"] = form.visibleWindow().count;
    state.SetLabel(std::array{"No Zoom", "Zoom All", "Zoom Out", "Zoom In", "scroll"}[step]);
}
BENCHMARK(BM_ViewStep)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Print Graph to a PDF at 100,000 records, in the widest view (Zoom All) and the default one.
void BM_PrintGraph(benchmark::State& state)
{
    OpenChart chart(100000);
    frmChartDatalogs& form = *chart.form;
    if (state.range(0))
        form.cmdZoom_Click(1);
    QTemporaryDir pdfs;
    chart.services->printer().setPdfFolder(pdfs.path());
    for (auto _ : state) {
        if (!form.printGraph(PrinterChoice{}))
            state.SkipWithError("printing failed");
    }
    state.counters["pdf_bytes"] =
        double(QFileInfo(chart.services->printer().jobFiles().last()).size());
    state.SetLabel(state.range(0) ? "Zoom All" : "20 points");
}
BENCHMARK(BM_PrintGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

bool copyAndSync(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDWR);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
#else
    return true;
#endif
}

// The compaction of a database of N rows; the baseline is a plain copy of the same file
// synced to disk.
void BM_Compact(benchmark::State& state)
{
    History& h = history(int(state.range(0)));
    for (auto _ : state) {
        if (!CompactDatabase(h.path()).ok())
            state.SkipWithError("compaction failed");
    }
    state.counters["file_bytes"] = double(QFileInfo(h.path()).size());
}
BENCHMARK(BM_Compact)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyAndSync(benchmark::State& state)
{
    History& h = history(int(state.range(0)));
    const QString copy = h.path() + QStringLiteral(".copy");
    for (auto _ : state) {
        if (!copyAndSync(h.path(), copy))
            state.SkipWithError("copy failed");
    }
    QFile::remove(copy);
}
BENCHMARK(BM_CopyAndSync)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
