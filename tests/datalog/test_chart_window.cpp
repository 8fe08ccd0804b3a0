/*
 * Drives frmChartDatalogs against a real datalog database in the test environment's folder.
 * ChartWindowTest stores records through DatalogDatabase; each test then opens the form, calls
 * Form_Activate to draw the first site, and checks series, axes, zoom buttons, scroll bars, mouse
 * hot spots and printing. The fixture's database and the form each read the same file in the
 * environment's folder.
 */
#include <DatalogDatabase.h>
#include <PdfText.h>
#include <TestEnv.h>
#include <frmChartDatalogs.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <functional>

using namespace kq;
using namespace kq::test;

namespace {

// Value of subset s at point p unless a test says otherwise.
QString plainValue(int s, int p)
{
    // Each value shows its subset and point, e.g. subset 3 at point 4 is 304.
    return QString::number(s * 100 + p);
}

class ChartWindowTest : public ::testing::Test
{
protected:
    // Opened on first call and kept. A test that only calls db() gets an open but empty database,
    // and turning off SQLite's synchronous writes speeds up the thousands of inserts some tests
    // make.
    DatalogDatabase& db()
    {
        if (!m_db) {
            m_db = std::make_unique<DatalogDatabase>(
                DatalogDatabase::pathIn(env.services().folder().path()));
            EXPECT_TRUE(m_db->open()) << m_db->lastError().toStdString();
            QSqlQuery(m_db->connection()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        }
        return *m_db;
    }

    // count records of site, five minutes apart from 12/01/2001 00:00; channel s is labelled
    // label(s) with units "PSI".
    void store(
        const QString& site, int count, const std::function<QString(int, int)>& value = plainValue,
        const std::function<QString(int)>& label = [](int s) {
            return QStringLiteral("CH%1").arg(s);
        })
    {
        // Each point is 300 seconds after the one before, written as MM/dd/yyyy and hh:mm:ss.
        for (int p = 0; p < count; ++p) {
            DatalogRecord r;
            const QDateTime at = QDateTime(QDate(2001, 12, 1), QTime(0, 0)).addSecs(300 * p);
            r[DatalogRecord::kSite] = site;
            r[DatalogRecord::kDate] = at.date().toString(QStringLiteral("MM/dd/yyyy"));
            r[DatalogRecord::kTime] = at.time().toString(QStringLiteral("hh:mm:ss"));
            for (int s = 0; s < kSubsetCount; ++s) {
                r[DatalogRecord::kFirstChannel + 3 * s] = label(s);
                r[DatalogRecord::kFirstChannel + 3 * s + 1] = value(s, p);
                r[DatalogRecord::kFirstChannel + 3 * s + 2] = QStringLiteral("PSI");
            }
            // A failing ASSERT here returns only from store, not from the calling test.
            ASSERT_EQ(db().insert(r), DatalogDatabase::InsertResult::Inserted);
        }
    }

    // Types into the site box and leaves it with Enter.
    static void typeSite(frmChartDatalogs& form, const QString& text)
    {
        // The box is cleared so the typed text replaces the current site. Keys are typed one by
        // one so per-key handling runs, and Return leaves the box.
        QLineEdit* edit = form.cboSite->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    static QList<QPointF> pointsOf(QLineSeries* series) { return series->points(); }

    // Declared before m_db, so env is built first and destroyed after the database is closed.
    TestEnv env;

private:
    std::unique_ptr<DatalogDatabase> m_db;
};

}  // namespace

TEST_F(ChartWindowTest, DrawsTheFirstSiteAsElevenColouredSubsets)
{
    // PUMP 2 is stored first, yet PUMP 1 is expected to be drawn, so the form picks the first site
    // in order, not the first stored.
    store(QStringLiteral("PUMP 2"), 3);
    store(QStringLiteral("PUMP 1"), 5, plainValue, [](int s) {
        return s == 0 ? QStringLiteral("OIL PRESS") : QStringLiteral("CH%1").arg(s);
    });
    frmChartDatalogs form(env.services());
    form.Form_Activate();

    EXPECT_EQ(form.cboSite->count(), 2);
    EXPECT_EQ(form.cboSite->currentText(), QStringLiteral("PUMP 1"));
    EXPECT_EQ(form.mainTitle(), QStringLiteral("Norvane KQ-7400"));
    EXPECT_EQ(form.subtitle(), QStringLiteral("Site - PUMP 1"));
    EXPECT_EQ(form.recordCount(), 5);
    // Activation starts at 20 points zoom.
    EXPECT_EQ(form.ZoomPoints, 20);
    const QColor colors[kSubsetCount] = {{255, 0, 0},   {0, 0, 255},   {0, 255, 0},  {0, 255, 255},
                                         {255, 0, 255}, {255, 255, 0}, {0, 0, 128},  {0, 128, 0},
                                         {0, 128, 128}, {128, 0, 0},   {128, 0, 128}};
    for (int s = 0; s < kSubsetCount; ++s) {
        // With no gaps each subset is drawn as exactly one series.
        ASSERT_EQ(form.subsetSeries(s).size(), 1u) << s;
        QLineSeries* series = form.subsetSeries(s).front();
        EXPECT_EQ(series->color(), colors[s]) << s;
        EXPECT_TRUE(series->pointsVisible()) << s;
        const QList<QPointF> points = series->points();
        ASSERT_EQ(points.size(), 5) << s;
        // A point's x is its index and y its value: point 4 of subset s is s*100+4.
        EXPECT_EQ(points[4], QPointF(4, s * 100 + 4)) << s;
    }
    EXPECT_EQ(form.subsetSeries(0).front()->name(), QStringLiteral("OIL PRESS (PSI)"));
    EXPECT_EQ(form.subsetSeries(1).front()->name(), QStringLiteral("CH1 (PSI)"));
    const QStringList labels = form.pointAxisLabels();
    ASSERT_FALSE(labels.isEmpty());
    // Five points five minutes apart label the axis from 00:00:00 to 00:20:00.
    EXPECT_EQ(labels.front(), QStringLiteral("12/01/2001-00:00:00"));
    EXPECT_EQ(labels.back(), QStringLiteral("12/01/2001-00:20:00"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Chart KQ-7400 Datalogs"));
}

TEST_F(ChartWindowTest, EmptyDatabaseSaysSoAndCloses)
{
    // Creates the empty database before the form reads it.
    db();
    env.prompts().expectMsgBox(QStringLiteral("No records in Database"));
    frmChartDatalogs form(env.services());
    form.show();
    // Lets the form's check after showing run, so the message is raised and answered.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Error"));
    EXPECT_EQ(env.prompts().last().style, mbOKOnly);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ChartWindowTest, SiteIsLookedUpWhenPickedOrLeftNotOnEveryKey)
{
    store(QStringLiteral("PUMP 1"), 4);
    store(QStringLiteral("O'NEIL WELL"), 2, [](int s, int p) { return QString::number(s + p); });
    frmChartDatalogs form(env.services());
    form.show();
    form.Form_Activate();
    // O'NEIL WELL comes before PUMP 1 in order, so it is drawn first.
    EXPECT_EQ(form.subtitle(), QStringLiteral("Site - O'NEIL WELL"));

    // Typing a site's name pops nothing until the box is left (the box completes it); a quote
    // is only a character.
    typeSite(form, QStringLiteral("pump 1"));
    EXPECT_TRUE(form.isVisible()) << "Enter in the box is not Exit";
    EXPECT_EQ(form.recordCount(), 4);
    EXPECT_EQ(form.subtitle(), QStringLiteral("Site - PUMP 1"));

    // An unknown site: the message once, and the graph keeps what it showed.
    env.prompts().expectMsgBox(QStringLiteral("No records in Database"));
    typeSite(form, QStringLiteral("PUMP 9"));
    // The message is raised exactly once for the unknown site.
    EXPECT_TRUE(env.prompts().allAnswered());
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("Database Error"));
    EXPECT_EQ(form.recordCount(), 4);
    EXPECT_EQ(form.subtitle(), QStringLiteral("Site - PUMP 1"));
    // No answer is queued here, so leaving the box again must not look the site up a second time.
    form.cboSite->lineEdit()->editingFinished();  // leaving it again asks nothing more

    // The next pick from the list is drawn, the database opened anew.
    form.cboSite->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal a user's pick raises is emitted by
    // hand.
    form.cboSite->activated(0);
    EXPECT_EQ(form.recordCount(), 2);
    // O'NEIL WELL stores s+p, so point 1 of subset 3 is 4.
    EXPECT_EQ(form.subsetSeries(3).front()->points().value(1), QPointF(1, 4));
}

TEST_F(ChartWindowTest, EachDrawSetsEveryLegendAndDrawsNonNumbersAsGaps)
{
    store(QStringLiteral("A SITE"), 3);
    // B SITE has no label on subset 5 and the text "ERR" at point 1 of subset 2.
    store(
        QStringLiteral("B SITE"), 4,
        [](int s, int p) { return s == 2 && p == 1 ? QStringLiteral("ERR") : QString::number(p); },
        [](int s) { return s == 5 ? QString() : QStringLiteral("B%1").arg(s); });
    frmChartDatalogs form(env.services());
    form.Form_Activate();
    EXPECT_EQ(form.subsetSeries(5).front()->name(), QStringLiteral("CH5 (PSI)"));

    form.cboSite->setCurrentIndex(1);
    form.cboSite->activated(1);
    // Drawing B SITE must clear subset 5's legend, not keep A SITE's "CH5 (PSI)".
    EXPECT_EQ(form.subsetSeries(5).front()->name(), QString());
    EXPECT_EQ(form.subsetSeries(4).front()->name(), QStringLiteral("B4 (PSI)"));
    const auto& runs = form.subsetSeries(2);
    // The gap at point 1 splits subset 2 into one series before it and one after.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->points(), (QList<QPointF>{{0, 0}}));
    EXPECT_EQ(runs[1]->points(), (QList<QPointF>{{2, 2}, {3, 3}}));
    // The second run has no legend entry of its own.
    for (QLegendMarker* marker : form.chart()->legend()->markers(runs[1]))
        EXPECT_FALSE(marker->isVisible());
}

TEST_F(ChartWindowTest, EqualLargeValuesAreDrawn)
{
    // The largest value the panel's column holds.
    store(QStringLiteral("SITE"), 3, [](int, int) { return QStringLiteral("999999"); });
    frmChartDatalogs form(env.services());
    form.Form_Activate();
    const auto axes = form.chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    const auto* axis = qobject_cast<QValueAxis*>(axes.front());
    ASSERT_TRUE(axis);
    EXPECT_LT(axis->min(), 999999);
    EXPECT_GT(axis->max(), 999999);
    EXPECT_EQ(form.subsetSeries(0).front()->points().size(), 3);
}

TEST_F(ChartWindowTest, ZoomButtonsAndScrollingMoveTheWindow)
{
    store(QStringLiteral("PUMP 1"), 50);
    frmChartDatalogs form(env.services());
    form.Form_Activate();
    const auto window = [&form] {
        const PointWindow w = form.visibleWindow();
        return std::pair{w.first, w.count};
    };
    EXPECT_EQ(window(), std::pair(0, 20));
    // 50 points at zoom 20 leave a scroll range of 0 to 30.
    EXPECT_EQ(form.scrPoints->maximum(), 30);

    // The scroll value is the first point shown, so the series and axis labels start at point 25.
    form.scrPoints->setValue(25);
    EXPECT_EQ(window(), std::pair(25, 20));
    EXPECT_EQ(form.pointAxisLabels().front(), form.data().pointLabels[25]);
    EXPECT_EQ(form.subsetSeries(0).front()->points().front(), QPointF(25, 25));

    form.cmdZoom[1]->click();  // Zoom All
    EXPECT_EQ(form.ZoomPoints, 50);
    EXPECT_EQ(window(), std::pair(0, 50));
    EXPECT_FALSE(form.cmdZoom[1]->isEnabled());
    EXPECT_TRUE(form.cmdZoom[0]->isEnabled());
    // With every point shown there is nothing left to scroll.
    EXPECT_EQ(form.scrPoints->maximum(), 0);

    form.cmdZoom[0]->click();  // No Zoom
    EXPECT_EQ(form.ZoomPoints, 20);
    EXPECT_FALSE(form.cmdZoom[0]->isEnabled());
    EXPECT_TRUE(form.cmdZoom[1]->isEnabled());

    form.cmdZoom[2]->click();  // Zoom Out: 10
    EXPECT_EQ(window().second, 10);
    // Zoom Out from 10 reaches 0, which shows all 50 points and enables every button.
    form.cmdZoom[2]->click();  // 0: every point
    EXPECT_EQ(form.ZoomPoints, 0);
    EXPECT_EQ(window(), std::pair(0, 50));
    for (QPushButton* b : form.cmdZoom)
        EXPECT_TRUE(b->isEnabled());
    form.cmdZoom[3]->click();  // Zoom In: 10
    EXPECT_EQ(window().second, 10);
}

TEST_F(ChartWindowTest, ALongHistoryGivesTheSeriesOnlyWhatIsShown)
{
    // 3000 points cycling 0 to 9 above s*100, with one peak of 5000 at point 1234.
    store(QStringLiteral("PUMP 1"), 3000,
          [](int s, int p) { return QString::number(p == 1234 ? 5000 : s * 100 + p % 10); });
    frmChartDatalogs form(env.services());
    form.Form_Activate();
    QLineSeries* first = form.subsetSeries(0).front();
    EXPECT_EQ(first->points().size(), 20);
    EXPECT_TRUE(first->pointsVisible());

    // Zoom All: the series gets fewer than half the points, still keeps the peak and both ends,
    // and drops its point markers.
    form.cmdZoom_Click(1);
    const QList<QPointF> points = first->points();
    EXPECT_LT(points.size(), 1500);
    EXPECT_TRUE(points.contains(QPointF(1234, 5000))) << "the peak survives";
    EXPECT_EQ(points.front().x(), 0);
    EXPECT_EQ(points.back().x(), 2999);
    EXPECT_FALSE(first->pointsVisible());
}

TEST_F(ChartWindowTest, ScrollSubsetsShowsThatManyAtATime)
{
    store(QStringLiteral("PUMP 1"), 5);
    frmChartDatalogs form(env.services());
    form.Form_Activate();
    // Typing 3 and pressing the second scroll button shows three subsets at a time; the scroll bar
    // then runs to 11-3 = 8.
    form.cboScrollQty->setCurrentText(QStringLiteral("3"));
    form.cmdScrollSeries[1]->click();
    EXPECT_EQ(form.scrollSetting(), 3);
    const auto shown = [&form] {
        std::vector<int> out;
        for (int s = 0; s < kSubsetCount; ++s) {
            // A hidden subset keeps its series but with no points and no visible legend marker.
            if (!form.subsetSeries(s).front()->points().isEmpty())
                out.push_back(s);
        }
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(form.scrSubsets->maximum(), 8);
    form.scrSubsets->setValue(8);
    EXPECT_EQ(shown(), (std::vector<int>{8, 9, 10}));
    for (QLegendMarker* marker : form.chart()->legend()->markers(form.subsetSeries(0).front()))
        EXPECT_FALSE(marker->isVisible());

    // The first scroll button turns subset scrolling off again, and all 11 subsets are shown.
    form.cmdScrollSeries[0]->click();
    EXPECT_EQ(form.scrollSetting(), 0);
    EXPECT_EQ(shown().size(), 11u);
}

TEST_F(ChartWindowTest, MouseOverAPointOrALabelNamesIt)
{
    // Each value is s*10+p, so point 2 of subset 4 is 42.
    store(QStringLiteral("PUMP 1"), 5, [](int s, int p) { return QString::number(s * 10 + p); });
    frmChartDatalogs form(env.services());
    form.resize(1000, 700);
    form.show();
    form.Form_Activate();
    QApplication::processEvents();

    QChart* chart = form.chart();
    QLineSeries* series = form.subsetSeries(4).front();
    // Chart value to chart position, then scene, then view coordinates, which is what hotSpotAt
    // and the mouse event take.
    const QPoint onPoint =
        form.PEGraph1->mapFromScene(chart->mapToScene(chart->mapToPosition({2, 42}, series)));
    const HotSpot spot = form.hotSpotAt(onPoint);
    EXPECT_EQ(spot.type, HotSpotType::DataPoint);
    // For a data point, w1 is the subset and w2 the point.
    EXPECT_EQ(spot.w1, 4);
    EXPECT_EQ(spot.w2, 2);
    // The mouse moving there names it in the caption.
    QMouseEvent move(QEvent::MouseMove, QPointF(onPoint),
                     form.PEGraph1->viewport()->mapToGlobal(QPointF(onPoint)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.PEGraph1->viewport(), &move);
    // The caption goes into the window title: the chart title, 22 spaces and the value after one
    // space.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Chart KQ-7400 Datalogs") + QString(22, u' ') +
                                      QStringLiteral("DataPoint value  42"));

    const QRectF plot = chart->plotArea();
    // The last point always carries a label.
    const QPointF below(chart->mapToPosition({4, 0}, series).x(), plot.bottom() + 20);
    const HotSpot label = form.hotSpotAt(form.PEGraph1->mapFromScene(chart->mapToScene(below)));
    EXPECT_EQ(label.type, HotSpotType::PointLabel);
    EXPECT_EQ(label.w1, 4);

    EXPECT_EQ(form.hotSpotAt(form.PEGraph1->mapFromScene(
                                 chart->mapToScene(plot.topLeft() + QPointF(3, 3))))
                  .type,
              HotSpotType::None);
}

TEST_F(ChartWindowTest, PrintGraphPrintsTheViewInLandscape)
{
    store(QStringLiteral("PUMP 1"), 30, plainValue, [](int s) {
        return s == 0 ? QStringLiteral("OIL PRESS") : QStringLiteral("CH%1").arg(s);
    });
    QTemporaryDir pdfs;
    // Print jobs are written as PDF files into a temporary folder, where jobFiles lists them.
    env.services().printer().setPdfFolder(pdfs.path());
    frmChartDatalogs form(env.services());
    form.resize(1000, 700);
    form.show();
    form.Form_Activate();
    QApplication::processEvents();

    // Straight to the default printer: no printer dialog is asked for (it would fail here).
    form.cmdPrint->click();
    // No message or dialog is raised while printing.
    EXPECT_TRUE(env.prompts().shown().empty());
    const QStringList jobs = env.services().printer().jobFiles();
    ASSERT_EQ(jobs.size(), 1);
    const QString text = pdfText(jobs[0]);
    // The title, subtitle, a legend, both axis titles and the first point label must appear in the
    // printed text.
    for (const char* part : {"Norvane KQ-7400", "Site - PUMP 1", "OIL PRESS (PSI)", "Date/Time",
                             "Y Axis", "12/01/2001-00:00:00"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(pdfPageCount(jobs[0]), 1);

    // The pdfinfo tool reports the page size as width x height; a width larger than the height
    // means landscape.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {jobs[0]});
    ASSERT_TRUE(info.waitForFinished());
    const QString page = QString::fromUtf8(info.readAllStandardOutput());
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(page);
    ASSERT_TRUE(size.hasMatch()) << page.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
}
