/*
 * Tests the chart helpers that need no window. It covers the caption for the element under the
 * mouse, point labels, legends and value parsing, and building ChartData from records. It also
 * covers the zoom button table, the window of points shown, reducing a window to the points handed
 * to a series with gaps splitting lines, and the value axis range.
 */
#include <ChartModel.h>
#include <DatalogDatabase.h>

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace kq;

namespace {

// Any caption that names an element starts with kChartCaption and 22 spaces; with nothing named
// the caption is kChartCaption alone.
const QString kLead = kChartCaption + QString(22, QLatin1Char(' '));

// Values are indexed [subset][point]. Every subset starts as 0 and 1, then subsets 0 to 2 are
// overwritten; values[1][1] is NaN, a gap.
ChartData twoPoints()
{
    ChartData data;
    data.pointLabels = {QStringLiteral("12/07/2001-23:55:00"),
                        QStringLiteral("12/08/2001-10:15:00")};
    for (auto& row : data.values)
        row = {0.0f, 1.0f};
    data.values[0] = {12.5f, -3.25f};
    data.values[1] = {12345678.0f, std::nanf("")};
    data.values[2] = {0.5f, 0.0f};
    data.legends[0] = QStringLiteral("OIL PRESS (PSI)");
    return data;
}

}  // namespace

TEST(ChartCaption, DescribesTheElementUnderTheMouse)
{
    const ChartData data = twoPoints();
    struct Case
    {
        const char* name;
        HotSpot spot;
        QString caption;
    };
    // For a DataPoint spot the numbers are subset then point. A value is written after one space
    // if not negative and after its minus sign if negative: 12345678 becomes 1.234568E+07. Gaps,
    // out-of-range points and subsets past the last give the bare caption, while an empty legend
    // is still named.
    const Case cases[] = {
        {"value", {HotSpotType::DataPoint, 0, 0}, kLead + "DataPoint value  12.5"},
        {"negative value", {HotSpotType::DataPoint, 0, 1}, kLead + "DataPoint value -3.25"},
        {"seven digits", {HotSpotType::DataPoint, 1, 0}, kLead + "DataPoint value  1.234568E+07"},
        {"fraction", {HotSpotType::DataPoint, 2, 0}, kLead + "DataPoint value  0.5"},
        {"zero", {HotSpotType::DataPoint, 2, 1}, kLead + "DataPoint value  0"},
        {"gap", {HotSpotType::DataPoint, 1, 1}, kChartCaption},
        {"point past the end", {HotSpotType::DataPoint, 0, 2}, kChartCaption},
        {"legend", {HotSpotType::SubsetLegend, 0, 0}, kLead + "Subset Legend is OIL PRESS (PSI)"},
        {"empty legend", {HotSpotType::SubsetLegend, 4, 0}, kLead + "Subset Legend is "},
        {"legend past the last", {HotSpotType::SubsetLegend, 11, 0}, kChartCaption},
        {"point label",
         {HotSpotType::PointLabel, 1, 0},
         kLead + "Point Label is 12/08/2001-10:15:00"},
        {"nothing", {HotSpotType::None, 0, 0}, kChartCaption},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotSpotCaption(data, c.spot), c.caption) << c.name;
}

TEST(ChartTexts, PointLabelsLegendsAndValues)
{
    struct Label
    {
        const char *date, *time, *label;
    };
    // A date that parses is rewritten as MM/dd/yyyy, so 12/8/01 becomes 12/08/2001. One that does
    // not parse is kept as typed, and the date and time are always joined by a hyphen, so two
    // empty texts give "-".
    const Label labels[] = {
        {"12/08/2001", "10:15:00", "12/08/2001-10:15:00"},
        {"12/8/01", "10:15:00", "12/08/2001-10:15:00"},
        {"not a date", "10:15:00", "not a date-10:15:00"},
        {"", "", "-"},
    };
    for (const Label& l : labels)
        EXPECT_EQ(PointLabel(QString::fromLatin1(l.date), QString::fromLatin1(l.time)),
                  QString::fromLatin1(l.label))
            << l.date;

    struct Legend
    {
        const char *label, *units, *legend;
    };
    // Trailing blanks of the label are dropped. An empty or blank label gives no legend whatever
    // the units, and empty units still give "()".
    const Legend legends[] = {
        {"OIL PRESS", "PSI", "OIL PRESS (PSI)"},
        {"OIL PRESS  ", "PSI", "OIL PRESS (PSI)"},
        {"TEMP", "", "TEMP ()"},
        {"", "PSI", ""},
        {"   ", "PSI", ""},
    };
    for (const Legend& l : legends)
        EXPECT_EQ(LegendText(QString::fromLatin1(l.label), QString::fromLatin1(l.units)),
                  QString::fromLatin1(l.legend))
            << l.label;

    // A value is what the panel writes in its column: blanks around an optional sign, digits
    // and a decimal point. Anything else, however a person or a locale would read it, is a gap.
    struct Value
    {
        const char* stored;
        float value;  // NaN: a gap
    };
    // Leading zeros, a leading or trailing decimal point and surrounding blanks are accepted.
    // Thousands commas, inner blanks, exponents, hex, inf, nan and trailing units are all gaps.
    const Value values[] = {
        {"12.5", 12.5f}, {" 123.4", 123.4f},  {" 45.5 ", 45.5f}, {"  -3", -3.0f},
        {"-3", -3.0f},   {"-9999", -9999.0f}, {"+2", 2.0f},      {".5", 0.5f},
        {"-.5", -0.5f},  {"5.", 5.0f},        {"007", 7.0f},     {"1.500", 1.5f},
        {"", NAN},       {"   ", NAN},        {"abc", NAN},      {"1,5", NAN},
        {"45,5", NAN},   {"1,500", NAN},      {"-1,500", NAN},   {"1 500", NAN},
        {"1.2.3", NAN},  {".", NAN},          {"-", NAN},        {"+-2", NAN},
        {"- 3", NAN},    {"1e3", NAN},        {"0x10", NAN},     {"inf", NAN},
        {"nan", NAN},    {"12.5PSI", NAN},
    };
    for (const Value& v : values) {
        const float got = ChartValue(QString::fromLatin1(v.stored));
        if (std::isnan(v.value))
            EXPECT_TRUE(std::isnan(got)) << v.stored;
        else
            EXPECT_EQ(got, v.value) << v.stored;
    }
}

// Two records of every subset with values 10*s+p, e.g. subset 10 of point 1 is 101.
TEST(ChartData, LegendsComeFromTheFirstRecordAndTextsThatAreNotNumbersAreGaps)
{
    std::vector<DatalogRecord> records(2);
    for (int p = 0; p < 2; ++p) {
        DatalogRecord& r = records[static_cast<size_t>(p)];
        r[DatalogRecord::kDate] = QStringLiteral("12/0%1/2001").arg(p + 1);
        r[DatalogRecord::kTime] = QStringLiteral("10:15:00");
        for (int s = 0; s < kSubsetCount; ++s) {
            r[DatalogRecord::kFirstChannel + 3 * s] = QStringLiteral("CH%1 REC%2").arg(s).arg(p);
            r[DatalogRecord::kFirstChannel + 3 * s + 1] = QString::number(10 * s + p);
            r[DatalogRecord::kFirstChannel + 3 * s + 2] = QStringLiteral("PSI");
        }
    }
    // Point 1 of subset 0 holds "----", expected as a gap.
    records[1][DatalogRecord::kFirstChannel + 1] = QStringLiteral("----");
    // Subset 10 has no label in the first record, so its legend stays empty even though the second
    // record labels it.
    records[0][DatalogRecord::kFirstChannel + 3 * 10] = QString();

    const ChartData data = ChartData::fromRecords(QStringLiteral("PUMP 1"), records);
    ASSERT_EQ(data.pointCount(), 2);
    EXPECT_EQ(data.pointLabels[1], QStringLiteral("12/02/2001-10:15:00"));
    EXPECT_EQ(data.legends[0], QStringLiteral("CH0 REC0 (PSI)"));
    EXPECT_EQ(data.legends[10], QString());
    EXPECT_EQ(data.values[0][0], 0.0f);
    EXPECT_TRUE(std::isnan(data.values[0][1]));
    EXPECT_EQ(data.values[10][1], 101.0f);
}

TEST(ChartZoom, ButtonsFollowTheTable)
{
    struct Case
    {
        const char* name;
        int before;
        int button;
        int after;
        std::array<bool, 4> enabled;
    };
    // The last argument to ZoomStep is the point count. No Zoom sets 20 and disables button 0;
    // Zoom All sets the point count (5) and disables button 1. Zoom Out subtracts 10 but never
    // goes below 0, and Zoom In adds 10 with no upper bound; 0 means every point.
    const Case cases[] = {
        {"no zoom", 50, 0, 20, {false, true, true, true}},
        {"zoom all", 20, 1, 5, {true, false, true, true}},
        {"zoom out", 20, 2, 10, {true, true, true, true}},
        {"zoom out to none", 10, 2, 0, {true, true, true, true}},
        {"zoom out stays at none", 0, 2, 0, {true, true, true, true}},
        {"zoom out below ten", 5, 2, 0, {true, true, true, true}},
        {"zoom in", 20, 3, 30, {true, true, true, true}},
        {"zoom in without a limit", 5000, 3, 5010, {true, true, true, true}},
        {"zoom in from none", 0, 3, 10, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        const ZoomState z = ZoomStep(c.before, c.button, 5);
        EXPECT_EQ(z.zoomPoints, c.after) << c.name;
        EXPECT_EQ(z.enabled, c.enabled) << c.name;
    }
}

TEST(ChartZoom, WindowOfPointsShownAtOnce)
{
    struct Case
    {
        const char* name;
        int points, zoom, start;
        int first, count;
    };
    // The count is the smaller of zoom and points, with zoom 0 showing all. The first point is
    // clamped to 0..points-count, so 100 points, zoom 20 and start 95 give first 80.
    const Case cases[] = {
        {"fewer points than the zoom", 5, 20, 0, 0, 5},
        {"the first twenty", 100, 20, 0, 0, 20},
        {"scrolled", 100, 20, 30, 30, 20},
        {"scrolled past the end", 100, 20, 95, 80, 20},
        {"before the start", 100, 20, -4, 0, 20},
        {"zoom 0 shows all", 100, 0, 40, 0, 100},
        {"no points", 0, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PointWindow w = VisibleWindow(c.points, c.zoom, c.start);
        EXPECT_EQ(w.first, c.first) << c.name;
        EXPECT_EQ(w.count, c.count) << c.name;
    }
}

TEST(ChartWindowPoints, WideWindowKeepsEachBucketsExtremesInOrder)
{
    // Values cycle 0 to 6, with one spike, one dip and a 100-point run of gaps.
    std::vector<float> values(1000);
    for (size_t p = 0; p < values.size(); ++p)
        values[p] = float(p % 7);
    values[123] = 500;  // a spike
    values[777] = -40;  // a dip
    for (size_t p = 300; p < 400; ++p)
        values[p] = std::nanf("");  // a whole bucket without numbers

    // With a budget of 10 the 1000 points fall into buckets of 100. At most 20 points come back,
    // i.e. two per bucket, still in x order and keeping the spike at 123 and the dip at 777.
    const std::vector<QPointF> points = WindowPoints(values, {0, 1000}, 10);
    ASSERT_LE(points.size(), 20u);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    auto has = [&](double x, double y) {
        return std::any_of(points.begin(), points.end(),
                           [&](const QPointF& p) { return p.x() == x && p.y() == y; });
    };
    EXPECT_TRUE(has(123, 500));
    EXPECT_TRUE(has(777, -40));
    // The all-gap bucket becomes one NaN point at its first x, 300, which LineRuns uses to split
    // the line in two.
    const auto gap = std::find_if(points.begin(), points.end(),
                                  [](const QPointF& p) { return std::isnan(p.y()); });
    ASSERT_NE(gap, points.end());
    EXPECT_EQ(gap->x(), 300);
    EXPECT_EQ(LineRuns(points).size(), 2u);

    // A narrow window is handed over point by point.
    const std::vector<QPointF> few = WindowPoints(values, {120, 5}, 10);
    ASSERT_EQ(few.size(), 5u);
    EXPECT_EQ(few[3], QPointF(123, 500));
}

TEST(ChartWindowPoints, GapsSplitTheLine)
{
    const float gap = std::nanf("");
    const std::vector<float> values{gap, 1, 2, gap, gap, 5, gap, 7};
    // A budget of 100 keeps all eight points, x being the index. A leading gap makes no empty run,
    // and two gaps in a row make a single break, giving three runs.
    const auto runs = LineRuns(WindowPoints(values, {0, 8}, 100));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (std::vector<QPointF>{{1, 1}, {2, 2}}));
    EXPECT_EQ(runs[1], (std::vector<QPointF>{{5, 5}}));
    EXPECT_EQ(runs[2], (std::vector<QPointF>{{7, 7}}));
}

TEST(ChartValueAxis, AlwaysHasExtentAroundTheValuesShown)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        double low, high;
        double expectLow, expectHigh;
    };
    // No values (infinite low, negative infinite high) give 0 to 1, and distinct values are kept.
    // Equal values widen by the larger of 1 and a tenth of their size each way: 5 gives 4 to 6, 0
    // gives -1 to 1, and 1e20 gives 0.9e20 to 1.1e20.
    const std::vector<Case> cases{
        {"no values", inf, -inf, 0, 1},
        {"distinct values kept", -2.5, 7, -2.5, 7},
        {"equal small values", 5, 5, 4, 6},
        {"equal zeros", 0, 0, -1, 1},
        {"equal large values", 1e20, 1e20, 0.9e20, 1.1e20},
        {"equal large negative values", -3e38, -3e38, -3.3e38, -2.7e38},
    };
    for (const Case& c : cases) {
        const ValueRange r = ValueAxisRange(c.low, c.high);
        EXPECT_DOUBLE_EQ(r.low, c.expectLow) << c.name;
        EXPECT_DOUBLE_EQ(r.high, c.expectHigh) << c.name;
        EXPECT_LT(r.low, r.high) << c.name;
    }
}
