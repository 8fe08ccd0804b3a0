/*
 * Draws one site's datalog history as a line chart, in a dialog with a site box, zoom and scroll
 * buttons, two scroll bars and printing. The database is opened only once the window has been
 * shown (Form_Activate), which fills the site box and calls GraphData. GraphData reads the site's
 * legends and points into a ChartData and hands them to showWindow. showWindow takes the visible
 * window of points from ZoomPoints and m_windowStart, thins it to buckets, splits it into runs at
 * gaps, and refills the axes and series. Zoom, the scroll bars and the subset buttons only change
 * that state and call showWindow again. Mouse moves become a HotSpot, whose caption replaces the
 * window title.
 */
#include "frmChartDatalogs.h"

#include "DatalogDatabase.h"

#include <Forms.h>
#include <Services.h>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kq {

namespace {

// A wide window is drawn as the extremes of this many buckets: more than a screen's width of
// points would add nothing but time.
constexpr int kBuckets = 600;
// Markers only where there is room to see them.
constexpr int kMarkerLimit = 200;
// Upper bound on the date/time labels under the plot; labelSlots never returns fewer than 1 or
// more than this.
constexpr int kMaxAxisLabels = 10;
// How near (in pixels) the mouse must be to a point or a point label to name it.
constexpr qreal kHitRadius = 6;
// Point labels are matched on x alone, within this many pixels of their tick, and the plot's left
// and right edges are widened by the same amount for that test.
constexpr qreal kLabelHitRadius = 12;

const QString kMainTitle = QStringLiteral("Norvane KQ-7400");

// The graph view tells the window where the mouse is, after the graph has handled the move
// (so the legend's hover state is current).
class GraphView : public QChartView
{
public:
    // Mouse tracking delivers moves with no button held, so hovering alone updates the caption.
    GraphView(QChart* chart, QWidget* parent) : QChartView(chart, parent)
    {
        setMouseTracking(true);
    }
    // Left empty until the window sets it; a move is then still handled by the chart view.
    std::function<void(const QPoint&)> mouseMoved;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QChartView::mouseMoveEvent(event);
        if (mouseMoved)
            mouseMoved(event->position().toPoint());
    }
};

// With autoDefault off, a focused button does not become the Enter target, so Enter keeps going to
// cmdExit.
QPushButton* makeButton(const QString& name, const QString& caption, const QString& tip,
                        QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The database is not opened here but in Form_Activate, after the window has shown.
frmChartDatalogs::frmChartDatalogs(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmChartDatalogs"));
    setWindowTitle(kChartCaption);
    setSizeGripEnabled(true);

    Label1 = NamedLabel("Label1", this);
    Label1->setText(QStringLiteral("Select Site to graph: "));
    cboSite = new QComboBox(this);
    cboSite->setObjectName(QStringLiteral("cboSite"));
    // Editable, so a site can be typed; NoInsert keeps typed text out of the list.
    cboSite->setEditable(true);
    cboSite->setInsertPolicy(QComboBox::NoInsert);
    cboSite->setMinimumContentsLength(30);
    cboSite->setToolTip(QStringLiteral("Selects site from database to graph."));
    cboScrollQty = new QComboBox(this);
    cboScrollQty->setObjectName(QStringLiteral("cboScrollQty"));
    cboScrollQty->setToolTip(QStringLiteral("Amount of subsets to display on graph."));
    Label2 = NamedLabel("Label2", this);
    Label2->setText(QStringLiteral("Subsets to view."));

    // The index of each zoom button is what cmdZoom_Click passes to ZoomStep, and it selects the
    // entry of zoom.enabled that enables that button.
    cmdZoom[0] = makeButton(QStringLiteral("cmdZoom0"), QStringLiteral("&No Zoom"),
                            QStringLiteral("No zoom of graph data."), this);
    cmdZoom[1] = makeButton(QStringLiteral("cmdZoom1"), QStringLiteral("&Zoom All"),
                            QStringLiteral("Zooms to display all data from database."), this);
    cmdZoom[2] =
        makeButton(QStringLiteral("cmdZoom2"), QStringLiteral("Zoom &Out"),
                   QStringLiteral("Zooms out 10 steps to display data from database."), this);
    cmdZoom[3] =
        makeButton(QStringLiteral("cmdZoom3"), QStringLiteral("Zoom &In"),
                   QStringLiteral("Zooms in 10 steps to display data from database."), this);
    cmdScrollSeries[0] = makeButton(QStringLiteral("cmdScrollSeries0"), QStringLiteral("&All Data"),
                                    QStringLiteral("Graph all datasets on the same graph."), this);
    cmdScrollSeries[1] =
        makeButton(QStringLiteral("cmdScrollSeries1"), QStringLiteral("&Scroll Subsets"),
                   QStringLiteral("Graph each subset of data independently."), this);
    cmdPrint = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print Graph"),
                          QStringLiteral("Prints the current graph view."), this);
    cmdExit = makeButton(QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                         QStringLiteral("Exits graph program."), this);
    // Enter anywhere in the dialog presses Exit, except the one press that keyPressEvent takes
    // from the site box.
    cmdExit->setDefault(true);

    // Must come before the view is made, since the view is built on m_chart.
    buildChart();
    auto* view = new GraphView(m_chart, this);
    view->mouseMoved = [this](const QPoint& pos) { showCaption(hotSpotAt(pos)); };
    PEGraph1 = view;
    PEGraph1->setObjectName(QStringLiteral("PEGraph1"));
    PEGraph1->setRenderHint(QPainter::Antialiasing);
    PEGraph1->setMinimumSize(640, 400);
    scrPoints = new QScrollBar(Qt::Horizontal, this);
    scrPoints->setObjectName(QStringLiteral("scrPoints"));
    // Its room is kept while hidden: the window, centred as it opens, keeps its size once a
    // site with more points than shown is drawn.
    QSizePolicy keepRoom = scrPoints->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    scrPoints->setSizePolicy(keepRoom);
    scrPoints->hide();
    scrSubsets = new QScrollBar(Qt::Vertical, this);
    scrSubsets->setObjectName(QStringLiteral("scrSubsets"));
    scrSubsets->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(cboSite, 1);
    top->addSpacing(20);
    top->addWidget(cboScrollQty);
    top->addWidget(Label2);
    auto* graph = new QGridLayout;
    graph->addWidget(PEGraph1, 0, 0);
    graph->addWidget(scrSubsets, 0, 1);
    graph->addWidget(scrPoints, 1, 0);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : cmdZoom)
        buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton* b : cmdScrollSeries)
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(graph, 1);
    layout->addLayout(buttons);

    for (int i = 0; i < 4; ++i)
        connect(cmdZoom[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdZoom_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(cmdScrollSeries[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdScrollSeries_Click(i); });
    connect(cmdPrint, &QPushButton::clicked, this, &frmChartDatalogs::cmdPrint_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmChartDatalogs::cmdExit_Click);
    // A pick from the list, or Enter or leaving the box after typing; not every key, so a
    // site can be typed without its prefixes being looked up.
    connect(cboSite, &QComboBox::activated, this, [this] { cboSite_Change(); });
    connect(cboSite->lineEdit(), &QLineEdit::editingFinished, this, [this] { cboSite_Change(); });
    // The line edit reports returnPressed before the dialog sees the same key press; the
    // zero-delay timer clears the flag after that event, so a later Enter elsewhere still reaches
    // Exit.
    connect(cboSite->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Only for the key press that is on its way to the window now.
        m_enterInSiteBox = true;
        QTimer::singleShot(0, this, [this] { m_enterInSiteBox = false; });
    });
    connect(scrPoints, &QScrollBar::valueChanged, this, &frmChartDatalogs::scrollPointsTo);
    connect(scrSubsets, &QScrollBar::valueChanged, this, &frmChartDatalogs::scrollSubsetsTo);

    // m_loaded stays 0 until Form_Activate has drawn the first site, so site changes before then
    // chart nothing.
    Form_Load();
}

frmChartDatalogs::~frmChartDatalogs()
{
    // The site box reports losing the focus while the window's widgets are torn down; by then
    // there is no window left to chart anything.
    cboSite->lineEdit()->disconnect(this);
    cboSite->disconnect(this);
}

// Both axes go in before any series, because ensureRuns attaches each new series to both; one run
// per subset is made now so every subset has a legend marker to hover.
void frmChartDatalogs::buildChart()
{
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_axisX = new QCategoryAxis;
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisX->setTitleText(QStringLiteral("Date/Time"));
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(QStringLiteral("Y Axis"));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    connect(m_chart, &QChart::plotAreaChanged, this, [this] {
        // Labels are rebuilt only when the number that fits changes (on a resize, for instance),
        // not on every layout.
        if (labelSlots() != m_labelSlots)
            updatePointAxis();
    });
    for (int s = 0; s < kSubsetCount; ++s) {
        // The front series of each subset carries its legend marker; markers of later runs are
        // hidden by ensureRuns.
        ensureRuns(s, 1);
        QLegendMarker* marker =
            m_chart->legend()->markers(m_series[static_cast<size_t>(s)].front()).value(0);
        if (marker)
            connect(marker, &QLegendMarker::hovered, this, [this, s](bool on) {
                // Leaving a marker clears the hover only if it was this subset, so when subset 3
                // is entered before subset 2's leave arrives, 3 stays hovered.
                m_hoveredLegend = on ? s : (m_hoveredLegend == s ? -1 : m_hoveredLegend);
                showCaption(on ? HotSpot{HotSpotType::SubsetLegend, s, 0} : HotSpot{});
            });
    }
    setSubtitle(QStringLiteral("Site"));
}

// Only ever adds series; showWindow clears all of them first, so series beyond the runs now needed
// stay in the chart empty.
void frmChartDatalogs::ensureRuns(int subset, size_t runs)
{
    auto& list = m_series[static_cast<size_t>(subset)];
    while (list.size() < runs) {
        auto* series = new QLineSeries;
        series->setColor(SubsetColors()[static_cast<size_t>(subset)]);
        series->setPointsVisible(m_markers);
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
        // Runs after a gap belong to the subset's one legend entry.
        if (!list.empty()) {
            for (QLegendMarker* marker : m_chart->legend()->markers(series))
                marker->setVisible(false);
        }
        list.push_back(series);
    }
}

void frmChartDatalogs::Form_Load()
{
    adjustSize();
    CenterForm(this);
    m_services.folder().makeCurrent();
    for (int i = 1; i <= kSubsetCount; ++i)
        cboScrollQty->addItem(QString::number(i));
    cboScrollQty->setCurrentIndex(0);
    m_loaded = 0;
}

void frmChartDatalogs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Deferred to the event loop so the window is up before the database is opened and any message
    // box appears; m_activated makes later shows do nothing.
    if (!m_activated)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmChartDatalogs::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    m_db = OpenDatalogDatabase(m_services);
    // OpenDatalogDatabase has already shown the reason, so the window just closes.
    if (!m_db) {
        done(QDialog::Rejected);
        return;
    }
    const QStringList sites = m_db->sites();
    if (sites.isEmpty()) {
        m_services.prompts().MsgBox(QStringLiteral("No records in Database"), mbOKOnly,
                                    QStringLiteral("Database Error"));
        m_db.reset();
        done(QDialog::Rejected);
        return;
    }
    {
        // Blocked so filling the box raises no site change; the first site is charted directly
        // below.
        const QSignalBlocker block(cboSite);
        cboSite->clear();
        cboSite->addItems(sites);
        cboSite->setCurrentIndex(0);
    }
    cboSite->repaint();
    // m_handledSite is set too, so an Enter or a focus loss on the unchanged first site does not
    // read it again.
    m_site = m_handledSite = cboSite->currentText();
    m_scrollSetting = 0;
    ZoomPoints = kDefaultZoomPoints;
    GraphData();
    m_loaded = 1;
}

void frmChartDatalogs::cboSite_Change()
{
    const QString site = cboSite->currentText();
    // Enter raises both the pick and the end of editing; one look-up is enough.
    if (site == m_handledSite)
        return;
    m_handledSite = site;
    m_site = site;
    cboSite->repaint();
    if (!m_site.isEmpty() && m_loaded == 1)
        GraphData();
}

// Reads into a local ChartData so that a failed or empty read leaves the chart showing the
// previous site. The first pass reads only the legends of one record (the first by date, time and
// ID); the second reads the date, time and values of every record.
void frmChartDatalogs::GraphData()
{
    ChartData data;
    data.site = m_site;
    // The database is released after a failed read, so it is opened again here for the next site.
    if (!m_db)
        m_db = OpenDatalogDatabase(m_services);
    if (!m_db)
        return;
    bool read = false;
    {
        const WaitCursor hourglass(true);
        read = m_db->visitSiteRecords(
                   m_site, [&data](const DatalogRecord& r) { data.setLegends(r); },
                   SiteFields::Legends, 1) &&
               m_db->visitSiteRecords(
                   m_site, [&data](const DatalogRecord& r) { data.append(r); }, SiteFields::Points);
    }
    // A read that worked but found no points is reported as an empty database; a failed read shows
    // the database's own error.
    if (!read || data.pointCount() == 0) {
        m_services.prompts().MsgBox(
            read ? QStringLiteral("No records in Database") : m_db->lastError(), mbOKOnly,
            QStringLiteral("Database Error"));
        // The graph keeps what it showed; the next site opens the database again.
        m_db.reset();
        return;
    }

    m_data = std::move(data);
    // A new site always starts at its first point, whatever was scrolled before.
    m_windowStart = 0;
    // Every legend is set anew, so a channel without a label never shows another site's.
    for (int s = 0; s < kSubsetCount; ++s)
        m_series[static_cast<size_t>(s)].front()->setName(m_data.legends[static_cast<size_t>(s)]);
    setSubtitle(QStringLiteral("Site - ") + m_data.site);
    showWindow();
}

// showWindow writes w.first back into m_windowStart, so any adjustment VisibleWindow makes to the
// start is kept.
PointWindow frmChartDatalogs::visibleWindow() const
{
    return VisibleWindow(m_data.pointCount(), ZoomPoints, m_windowStart);
}

// A setting of 0 (All Data) shows every subset; otherwise m_scrollSetting subsets from
// m_subsetTop, e.g. setting 3 with top 2 shows subsets 2, 3 and 4.
bool frmChartDatalogs::isSubsetShown(int subset) const
{
    return m_scrollSetting <= 0 ||
           (subset >= m_subsetTop && subset < m_subsetTop + m_scrollSetting);
}

const std::vector<QLineSeries*>& frmChartDatalogs::subsetSeries(int subset) const
{
    return m_series[static_cast<size_t>(subset)];
}

void frmChartDatalogs::showWindow()
{
    const int n = m_data.pointCount();
    const PointWindow w = visibleWindow();
    m_windowStart = w.first;
    // Point markers are drawn only when the window holds at most kMarkerLimit points.
    m_markers = w.count <= kMarkerLimit;
    // Starting at +infinity and -infinity lets the first point shown set both bounds.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;

    std::array<std::vector<std::vector<QPointF>>, kSubsetCount> runs;
    for (int s = 0; s < kSubsetCount; ++s) {
        const size_t si = static_cast<size_t>(s);
        // Hidden subsets get no runs: their series end up empty and they add nothing to the value
        // range.
        if (isSubsetShown(s))
            runs[si] = LineRuns(WindowPoints(m_data.values[si], w, kBuckets));
        auto& hits = m_shownPoints[si];
        hits.clear();
        for (const auto& run : runs[si]) {
            for (const QPointF& p : run) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
            // Each subset's shown points in one flat list, which hotSpotAt searches by x with
            // lower_bound; that search needs the runs to come in ascending x.
            hits.insert(hits.end(), run.begin(), run.end());
        }
    }

    // Every change of an axis makes each series lay out its points again: empty the series
    // first and fill them once the axes stand, so each point is placed once.
    for (auto& list : m_series) {
        for (QLineSeries* series : list) {
            series->clear();
            series->setPointsVisible(m_markers);
        }
    }

    // The category axis is set while the series are empty, so the points are laid out only once.
    updatePointAxis();

    const ValueRange range = ValueAxisRange(low, high);
    // Round numbers around the values shown.
    m_axisY->setTickCount(6);
    // The range is then widened to round numbers at six ticks.
    m_axisY->setRange(range.low, range.high);
    m_axisY->applyNiceNumbers();

    for (int s = 0; s < kSubsetCount; ++s) {
        const size_t si = static_cast<size_t>(s);
        // More gaps than before means more runs, and ensureRuns adds the series for them.
        ensureRuns(s, runs[si].size());
        for (size_t r = 0; r < runs[si].size(); ++r)
            m_series[si][r]->replace(QList<QPointF>(runs[si][r].begin(), runs[si][r].end()));
        // A hidden subset's legend entry is hidden too.
        for (QLegendMarker* marker : m_chart->legend()->markers(m_series[si].front()))
            marker->setVisible(isSubsetShown(s));
    }

    {
        // Signals are blocked so that setting range and value does not call scrollPointsTo and
        // redraw again.
        const QSignalBlocker block(scrPoints);
        scrPoints->setRange(0, MaxWindowStart(n, ZoomPoints));
        scrPoints->setPageStep(std::max(1, w.count));
        scrPoints->setValue(w.first);
        scrPoints->setVisible(scrPoints->maximum() > 0);
    }
    {
        const QSignalBlocker block(scrSubsets);
        // A bar is needed only when fewer subsets than there are are shown; a setting equal to
        // kSubsetCount shows all of them with no bar.
        const bool scrolling = m_scrollSetting > 0 && m_scrollSetting < kSubsetCount;
        scrSubsets->setRange(0, scrolling ? kSubsetCount - m_scrollSetting : 0);
        scrSubsets->setPageStep(std::max(1, m_scrollSetting));
        scrSubsets->setValue(m_subsetTop);
        scrSubsets->setVisible(scrolling);
    }
}

int frmChartDatalogs::labelSlots() const
{
    // As many labels as fit side by side under the plot; a few before the first layout.
    const qreal width = m_chart->plotArea().width();
    if (width <= 0)
        return kMaxAxisLabels / 2;
    const QFontMetricsF metrics(m_axisX->labelsFont());
    // The width of the longest stamp plus two line heights of spacing; e.g. a 700-pixel plot with
    // 140-pixel labels gives 5 slots.
    const qreal labelWidth =
        metrics.horizontalAdvance(QStringLiteral("00/00/0000-00:00:00")) + metrics.height() * 2;
    return std::clamp(int(width / labelWidth), 1, kMaxAxisLabels);
}

void frmChartDatalogs::updatePointAxis()
{
    const PointWindow w = visibleWindow();
    for (const QString& label : m_axisX->categoriesLabels())
        m_axisX->remove(label);
    m_tickPoints.clear();
    const double left = w.first - 0.5;
    // Each point sits in the middle of a unit-wide slot: first 10, count 5 gives a range of 9.5 to
    // 14.5; the max keeps the range from being empty when there are no points.
    const double right = w.first + std::max(w.count, 1) - 0.5;
    m_axisX->setStartValue(left);
    m_labelSlots = labelSlots();
    const int labels = std::min(w.count, m_labelSlots);
    QStringList used;
    for (int t = 0; t < labels; ++t) {
        // Labels spread evenly from the first point to the last: count 101 with 5 labels gives
        // offsets 0, 25, 50, 75 and 100; the qint64 keeps t times (count - 1) from overflowing.
        const int p = w.first + (labels == 1 ? 0 : int(qint64(t) * (w.count - 1) / (labels - 1)));
        const QString& label = m_data.pointLabels[p];
        // The axis needs distinct labels; a repeated stamp is simply not labelled twice.
        if (used.contains(label))
            continue;
        used << label;
        // With labels on value, the label is drawn at point p.
        m_axisX->append(label, p);
        m_tickPoints.push_back(p);
    }
    // The range is set after the labels, over the same half-point margins as the start value.
    m_axisX->setRange(left, right);
}

void frmChartDatalogs::scrollPointsTo(int first)
{
    m_windowStart = first;
    showWindow();
}

void frmChartDatalogs::scrollSubsetsTo(int top)
{
    // Keeps the shown subsets within the subset count, even when the setting has just grown.
    m_subsetTop = std::clamp(top, 0, std::max(0, kSubsetCount - m_scrollSetting));
    showWindow();
}

void frmChartDatalogs::cmdZoom_Click(int index)
{
    // ZoomStep gives the new number of points shown and which of the four zoom buttons stay
    // enabled.
    const ZoomState zoom = ZoomStep(ZoomPoints, index, m_data.pointCount());
    ZoomPoints = zoom.zoomPoints;
    for (size_t i = 0; i < cmdZoom.size(); ++i)
        cmdZoom[i]->setEnabled(zoom.enabled[i]);
    showWindow();
}

void frmChartDatalogs::cmdScrollSeries_Click(int index)
{
    // All Data is 0; Scroll Subsets takes the number picked in cboScrollQty, which holds 1 up to
    // kSubsetCount.
    m_scrollSetting = index == 0 ? 0 : cboScrollQty->currentText().toInt();
    // Clamps the current top for the new setting and redraws.
    scrollSubsetsTo(m_subsetTop);
}

void frmChartDatalogs::cmdPrint_Click()
{
    // The view goes straight to the default printer, as the graph's own print command does.
    PrintOnDefaultPrinter(m_services,
                          [this](const PrinterChoice& choice) { return printGraph(choice); });
}

bool frmChartDatalogs::printGraph(const PrinterChoice& choice)
{
    return m_services.printer().printJob(
        choice, kChartCaption, QPageLayout::Landscape,
        [this](QPrinter& printer, QPainter& painter) {
            // The printable area in printer pixels; the graph is drawn from the painter's origin
            // at that size.
            const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
            paintGraph(painter, QRectF(0, 0, page.width(), page.height()));
        });
}

void frmChartDatalogs::paintGraph(QPainter& painter, const QRectF& target)
{
    // Renders what the view shows now, zoom and scroll included, scaled to fit the page without
    // distortion.
    PEGraph1->render(&painter, target, PEGraph1->viewport()->rect(), Qt::KeepAspectRatio);
}

void frmChartDatalogs::keyPressEvent(QKeyEvent* event)
{
    // Enter in the site box ends the typing (the box then charts the site); it is not a press
    // of the default button Exit.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The flag is cleared as it is used, so only the one Enter from the site box is swallowed.
    if (enter && std::exchange(m_enterInSiteBox, false)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmChartDatalogs::cmdExit_Click()
{
    // The database is released before the window closes.
    m_db.reset();
    QDialog::reject();
}

// Escape and closing the window go the same way as Exit.
void frmChartDatalogs::reject()
{
    cmdExit_Click();
}

QString frmChartDatalogs::mainTitle() const
{
    return kMainTitle;
}

void frmChartDatalogs::setSubtitle(const QString& text)
{
    m_subtitle = text;
    // Both parts are escaped because the title is rich text with a line break between them.
    m_chart->setTitle(kMainTitle.toHtmlEscaped() + QStringLiteral("<br>") + text.toHtmlEscaped());
}

QStringList frmChartDatalogs::pointAxisLabels() const
{
    return m_axisX->categoriesLabels();
}

// In order: a hovered legend marker, then the nearest shown point within kHitRadius pixels, then a
// point label under the plot, otherwise nothing.
HotSpot frmChartDatalogs::hotSpotAt(const QPoint& viewPos) const
{
    if (m_hoveredLegend >= 0)
        return {HotSpotType::SubsetLegend, m_hoveredLegend, 0};
    // View position to chart coordinates, the same ones plotArea uses.
    const QPointF pos = m_chart->mapFromScene(PEGraph1->mapToScene(viewPos));
    const QRectF plot = m_chart->plotArea();
    if (plot.width() <= 0 || m_data.pointCount() == 0)
        return {};
    // Every series shares both axes, so any series maps values to positions the same way.
    QLineSeries* reference = m_series.front().front();
    // Axis units per pixel: a range of 9.5 to 109.5 over 500 pixels is 0.2, so the 6-pixel reach
    // covers 1.2 points on either side.
    const qreal perPixel = (m_axisX->max() - m_axisX->min()) / plot.width();

    // The margin lets points at the very edge of the plot be hit from just outside it.
    if (plot.adjusted(-kHitRadius, -kHitRadius, kHitRadius, kHitRadius).contains(pos)) {
        const double x = m_chart->mapToValue(pos, reference).x();
        const double reach = kHitRadius * perPixel;
        HotSpot best;
        qreal bestDistance = kHitRadius;
        for (int s = 0; s < kSubsetCount; ++s) {
            const auto& points = m_shownPoints[static_cast<size_t>(s)];
            // Only points whose x lies within the reach of the mouse are measured.
            auto it = std::lower_bound(points.begin(), points.end(), x - reach,
                                       [](const QPointF& p, double v) { return p.x() < v; });
            for (; it != points.end() && it->x() <= x + reach; ++it) {
                const QPointF at = m_chart->mapToPosition(*it, reference);
                const qreal distance = std::hypot(at.x() - pos.x(), at.y() - pos.y());
                // With <=, a later subset wins a tie at the same distance.
                if (distance <= bestDistance) {
                    bestDistance = distance;
                    best = {HotSpotType::DataPoint, s, int(std::lround(it->x()))};
                }
            }
        }
        // A miss inside the plot ends the search; only in the margin does it go on to the labels.
        if (best.type != HotSpotType::None || plot.contains(pos))
            return best;
    }
    // The point labels stand under the plot.
    if (pos.y() > plot.bottom() && pos.x() >= plot.left() - kLabelHitRadius &&
        pos.x() <= plot.right() + kLabelHitRadius) {
        const double x = m_chart->mapToValue(pos, reference).x();
        for (int p : m_tickPoints) {
            // The distance in pixels between the tick and the mouse, along x only.
            if (std::abs(p - x) / perPixel <= kLabelHitRadius)
                return {HotSpotType::PointLabel, p, 0};
        }
    }
    return {};
}

void frmChartDatalogs::showCaption(const HotSpot& spot)
{
    setWindowTitle(HotSpotCaption(m_data, spot));
}

// The form lives on the stack and exec blocks until it closes.
void openChartDatalogs(Services& services, QWidget* owner)
{
    frmChartDatalogs form(services, owner);
    form.OK = false;
    form.exec();
}

}  // namespace kq
