#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kq {

struct DatalogRecord;

// The eleven channel values of a datalog record, each drawn as one subset of the chart.
inline constexpr int kSubsetCount = 11;

inline const QString kChartCaption = QStringLiteral("Chart KQ-7400 Datalogs");

// Subset colours in field order (home screen 1-3, then view screens 1-8).
const std::array<QColor, kSubsetCount>& SubsetColors();

// One site's values as the chart holds them. Values are kept in plain arrays so a long history
// costs one float per value; a value that is not a number is NaN and drawn as a gap.
struct ChartData
{
    QString site;
    std::array<std::vector<float>, kSubsetCount> values;  // values[subset][point]
    QStringList pointLabels;                              // one per point
    std::array<QString, kSubsetCount> legends;            // empty: the channel has no label

    int pointCount() const { return static_cast<int>(pointLabels.size()); }
    // Adds a record as the next point.
    void append(const DatalogRecord& record);
    // Every legend from the site's first record.
    void setLegends(const DatalogRecord& first);
    static ChartData fromRecords(const QString& site, const std::vector<DatalogRecord>& records);
};

// date + "-" + time, the date in mm/dd/yyyy form when it reads as a date.
QString PointLabel(const QString& date, const QString& time);
// label + " (" + units + ")"; empty when the label is.
QString LegendText(const QString& label, const QString& units);
// The stored text as a value, read as the panel writes one (blanks around an optional sign,
// digits and a decimal point); NaN for any other text.
float ChartValue(const QString& stored);
// A single-precision value as messages show numbers: seven significant digits, a leading
// blank when not negative.
QString SingleText(float value);

// The value axis for the lowest and highest value shown: values all equal, or too close to tell
// apart at their size, get room around them in proportion to that size (at least 1 either
// side); no values give 0 to 1.
struct ValueRange
{
    double low = 0;
    double high = 1;
};
ValueRange ValueAxisRange(double low, double high);

// What lies under the mouse: a subset legend (w1 = subset), a point label (w1 = point) or a
// data point (w1 = subset, w2 = point).
enum class HotSpotType { None = 0, SubsetLegend = 1, PointLabel = 2, DataPoint = 5 };
struct HotSpot
{
    HotSpotType type = HotSpotType::None;
    int w1 = 0;
    int w2 = 0;
};
// The window caption that describes the hot spot.
QString HotSpotCaption(const ChartData& data, const HotSpot& spot);

// Zoom buttons: 0 No Zoom, 1 Zoom All, 2 Zoom Out, 3 Zoom In.
inline constexpr int kDefaultZoomPoints = 20;
struct ZoomState
{
    int zoomPoints = kDefaultZoomPoints;
    std::array<bool, 4> enabled{true, true, true, true};
};
ZoomState ZoomStep(int zoomPoints, int button, int recordCount);

// The points shown at once: zoomPoints of them from first on; 0 points, or more than there
// are, show every point.
struct PointWindow
{
    int first = 0;
    int count = 0;
};
int VisiblePointCount(int pointCount, int zoomPoints);
// The last first point a scroll can reach.
int MaxWindowStart(int pointCount, int zoomPoints);
PointWindow VisibleWindow(int pointCount, int zoomPoints, int start);

// The points of one subset that a series is given for the window, x = point index. A window
// of more than 2 * buckets points is reduced to each bucket's lowest and highest value (in
// their order), so peaks survive; a bucket without any number yields one NaN point (a gap).
std::vector<QPointF> WindowPoints(const std::vector<float>& values, PointWindow window,
                                  int buckets);

// Splits points at NaN values into the runs a line is drawn through.
std::vector<std::vector<QPointF>> LineRuns(const std::vector<QPointF>& points);

}  // namespace kq
