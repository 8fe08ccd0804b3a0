#pragma once

#include "ChartModel.h"

#include <Prompts.h>

#include <QDialog>
#include <QVariant>
#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;
class QScrollBar;
class QChart;
class QChartView;
class QLineSeries;
class QCategoryAxis;
class QValueAxis;

namespace kq {

class Services;
class DatalogDatabase;

// Plots the eleven channel values of every stored record of one site, one point per record.
// The values live in arrays (ChartData); the series are given only the points of the visible
// window, reduced to each bucket's extremes when the window is wide, so a history of hundreds
// of thousands of records scrolls and zooms as quickly as a short one.
class frmChartDatalogs : public QDialog
{
    Q_OBJECT
public:
    explicit frmChartDatalogs(Services& services, QWidget* parent = nullptr);
    ~frmChartDatalogs() override;

    // Set by the opener; the window reads neither.
    QVariant OK;
    bool KeepFocus = false;

    QComboBox* cboSite;
    QLabel* Label1;
    QComboBox* cboScrollQty;
    QLabel* Label2;
    std::array<QPushButton*, 4> cmdZoom;
    std::array<QPushButton*, 2> cmdScrollSeries;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;
    QChartView* PEGraph1;
    QScrollBar* scrPoints;   // through the points of the site
    QScrollBar* scrSubsets;  // through the subsets, while scrolling subsets

    // Points shown at once; 0 shows them all.
    int ZoomPoints = kDefaultZoomPoints;

    void Form_Load();
    void Form_Activate();
    void GraphData();
    // A site picked from the list, or the box left after typing.
    void cboSite_Change();
    void cmdZoom_Click(int index);
    void cmdScrollSeries_Click(int index);
    void cmdPrint_Click();
    void cmdExit_Click();

    // What the graph holds and shows.
    const ChartData& data() const { return m_data; }
    int recordCount() const { return m_data.pointCount(); }
    PointWindow visibleWindow() const;
    // 0: every subset on one graph; n: n subsets at a time.
    int scrollSetting() const { return m_scrollSetting; }
    int firstSubsetShown() const { return m_subsetTop; }
    bool isSubsetShown(int subset) const;
    // The subset's series (the one its legend names) and any further runs after gaps.
    const std::vector<QLineSeries*>& subsetSeries(int subset) const;
    QString mainTitle() const;
    QString subtitle() const { return m_subtitle; }
    // The point labels on the date/time axis, left to right.
    QStringList pointAxisLabels() const;
    QChart* chart() const { return m_chart; }

    void scrollPointsTo(int first);
    void scrollSubsetsTo(int top);
    // The graph element at a position of the graph view.
    HotSpot hotSpotAt(const QPoint& viewPos) const;
    // Paints the graph as shown into target.
    void paintGraph(QPainter& painter, const QRectF& target);
    // One print job of the graph as shown, on a landscape page.
    bool printGraph(const PrinterChoice& choice);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void buildChart();
    void ensureRuns(int subset, size_t runs);
    void showWindow();
    int labelSlots() const;
    void updatePointAxis();
    void setSubtitle(const QString& text);
    void showCaption(const HotSpot& spot);

    Services& m_services;
    std::unique_ptr<DatalogDatabase> m_db;
    bool m_activated = false;
    bool m_enterInSiteBox = false;
    int m_loaded = 0;
    QString m_site;
    QString m_handledSite;
    int m_scrollSetting = 0;
    int m_subsetTop = 0;
    int m_windowStart = 0;
    ChartData m_data;
    QString m_subtitle;

    QChart* m_chart = nullptr;
    QCategoryAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    std::array<std::vector<QLineSeries*>, kSubsetCount> m_series;
    // The points each subset was given (no gaps), sorted by point index: what the mouse hits.
    std::array<std::vector<QPointF>, kSubsetCount> m_shownPoints;
    std::vector<int> m_tickPoints;
    int m_labelSlots = 0;
    bool m_markers = true;
    int m_hoveredLegend = -1;
};

void openChartDatalogs(Services& services, QWidget* owner);

}  // namespace kq
