/*
 * Turns datalog records into chart series and works out what the chart view shows. fromRecords
 * takes the legends from the first record; append then reads each record's eleven value fields
 * into float arrays, using NaN for anything that is not a number, and adds one point label. The
 * zoom and scroll helpers choose a window of points. WindowPoints reduces that window to each
 * bucket's extremes, and LineRuns splits the result at NaN gaps. ValueAxisRange and HotSpotCaption
 * supply the axis limits and the window caption.
 */
#include "ChartModel.h"

#include "DatalogDatabase.h"

#include <DateText.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kq {

namespace {
// Marks a missing value. Callers must test for it with isnan, because NaN never compares equal,
// not even to itself.
constexpr float kGap = std::numeric_limits<float>::quiet_NaN();
}

const std::array<QColor, kSubsetCount>& SubsetColors()
{
    // Built once, on the first call; the index is the subset number.
    static const std::array<QColor, kSubsetCount> colors{
        QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 255, 0),  QColor(0, 255, 255),
        QColor(255, 0, 255), QColor(255, 255, 0), QColor(0, 0, 128),  QColor(0, 128, 0),
        QColor(0, 128, 128), QColor(128, 0, 0),   QColor(128, 0, 128)};
    return colors;
}

namespace {
// "mm/dd/yyyy" already: the usual case, and far cheaper than reading the date.
bool isDateForm(const QString& text)
{
    // Only the shape is checked: a slash at positions 2 and 5 and digits elsewhere. So
    // "13/45/2020" passes unchanged.
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!text[i].isDigit())
            return false;
    }
    return true;
}
}  // namespace

QString PointLabel(const QString& date, const QString& time)
{
    const QString d = date.trimmed();
    return (isDateForm(d) ? d : FormatDateText(d)) + QLatin1Char('-') + time.trimmed();
}

QString LegendText(const QString& label, const QString& units)
{
    const QString name = label.trimmed();
    // A blank label gives an empty legend even when units are present.
    if (name.isEmpty())
        return {};
    return name + QStringLiteral(" (") + units.trimmed() + QLatin1Char(')');
}

float ChartValue(const QString& stored)
{
    // Only the panel's own form is a value: blanks around an optional sign, digits and at most
    // one decimal point. A comma (typed by a user whose decimal mark it is), an exponent or a
    // word is not.
    qsizetype from = 0, to = stored.size();
    while (from < to && stored[from].isSpace())
        ++from;
    while (to > from && stored[to - 1].isSpace())
        --to;
    const bool negative = from < to && stored[from] == u'-';
    // Only one sign is taken, so in "--5" the second '-' fails the digit loop below.
    if (from < to && (negative || stored[from] == u'+'))
        ++from;
    char digits[64];
    // Longer text can never fit the buffer and is treated as a gap.
    if (to - from > qsizetype(sizeof digits))
        return kGap;
    bool anyDigit = false, point = false;
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = stored[i].unicode();
        if (c >= u'0' && c <= u'9')
            anyDigit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return kGap;
        // The sign is left out of the buffer; from_chars reads only the unsigned digits and the
        // sign is applied afterwards.
        digits[i - from] = char(c);
    }
    // Text such as "." or "+", which has no digit, is a gap.
    if (!anyDigit)
        return kGap;
    double value = 0;
    const char* const last = digits + (to - from);
    const auto [end, error] = std::from_chars(digits, last, value);
    // Narrowing to float turns a value too large for a float (a 40-digit number, say) into
    // infinity, which the isfinite test rejects.
    const float single = float(negative ? -value : value);
    return error == std::errc() && end == last && std::isfinite(single) ? single : kGap;
}

ValueRange ValueAxisRange(double low, double high)
{
    // The negated comparison also catches NaN; bad input gives the default range of 0 to 1.
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high))
        return {};
    const double size = std::max(std::abs(low), std::abs(high));
    // The test is relative: low=high=1000 gives size 1000, so the margin is 100 and the axis runs
    // from 900 to 1100. low=high=5 gets the minimum margin of 1, giving 4 to 6.
    if (high - low > size * 1e-9)
        return {low, high};
    // A fixed margin vanishes at large sizes: the axis would have no extent at all.
    const double middle = low / 2 + high / 2;
    const double margin = std::max(1.0, size / 10);
    return {middle - margin, middle + margin};
}

QString SingleText(float value)
{
    // -0 compares equal to 0, so this assignment turns it into +0.
    if (value == 0.0f)
        value = 0.0f;  // no "-0"
    // toUpper writes the exponent as "E"; for example, 1234.5 becomes " 1234.5".
    QString text = QString::number(double(value), 'g', 7).toUpper();
    return value < 0 ? text : QLatin1Char(' ') + text;
}

namespace {
int valueField(int subset)
{
    // Each subset uses three fields in a row (label, value, units) starting at kFirstChannel, so
    // subset 2's value is at kFirstChannel+7; setLegends reads the fields at -1 and +1.
    return DatalogRecord::kFirstChannel + 3 * subset + 1;
}
}  // namespace

void ChartData::setLegends(const DatalogRecord& first)
{
    for (int s = 0; s < kSubsetCount; ++s)
        legends[static_cast<size_t>(s)] =
            LegendText(first[valueField(s) - 1], first[valueField(s) + 1]);
}

void ChartData::append(const DatalogRecord& record)
{
    // One value per subset and one label are added on every call, so each values array stays as
    // long as pointCount.
    for (int s = 0; s < kSubsetCount; ++s)
        values[static_cast<size_t>(s)].push_back(ChartValue(record[valueField(s)]));
    pointLabels << PointLabel(record[DatalogRecord::kDate], record[DatalogRecord::kTime]);
}

ChartData ChartData::fromRecords(const QString& site, const std::vector<DatalogRecord>& records)
{
    ChartData data;
    data.site = site;
    // An empty record list leaves every legend empty.
    if (!records.empty())
        data.setLegends(records.front());
    for (const DatalogRecord& r : records)
        data.append(r);
    return data;
}

QString HotSpotCaption(const ChartData& data, const HotSpot& spot)
{
    const QString lead = kChartCaption + QString(22, QLatin1Char(' '));
    const bool subsetOk = spot.w1 >= 0 && spot.w1 < kSubsetCount;
    switch (spot.type) {
        case HotSpotType::DataPoint: {
            // values[w1] is indexed by point number, which relies on append keeping the arrays as
            // long as pointLabels.
            if (!subsetOk || spot.w2 < 0 || spot.w2 >= data.pointCount())
                break;
            const float value =
                data.values[static_cast<size_t>(spot.w1)][static_cast<size_t>(spot.w2)];
            if (std::isnan(value))
                break;
            return lead + QStringLiteral("DataPoint value ") + SingleText(value);
        }
        case HotSpotType::SubsetLegend:
            if (!subsetOk)
                break;
            return lead + QStringLiteral("Subset Legend is ") +
                   data.legends[static_cast<size_t>(spot.w1)];
        case HotSpotType::PointLabel:
            if (spot.w1 < 0 || spot.w1 >= data.pointCount())
                break;
            return lead + QStringLiteral("Point Label is ") + data.pointLabels[spot.w1];
        case HotSpotType::None:
            break;
    }
    // A bad index, a NaN value or None all fall back to the bare caption.
    return kChartCaption;
}

ZoomState ZoomStep(int zoomPoints, int button, int recordCount)
{
    // For buttons 2 and 3 and unknown buttons, enabled keeps its default of all true.
    ZoomState z;
    z.zoomPoints = zoomPoints;
    switch (button) {
        case 0:
            z.zoomPoints = kDefaultZoomPoints;
            z.enabled = {false, true, true, true};
            break;
        case 1:
            z.zoomPoints = recordCount;
            z.enabled = {true, false, true, true};
            break;
        case 2:
            // The count stops at 0, which VisiblePointCount treats as every point; button 3 has no
            // upper bound, because a count above pointCount also shows every point.
            z.zoomPoints = std::max(0, zoomPoints - 10);
            break;
        case 3:
            z.zoomPoints = zoomPoints + 10;
            break;
        default:
            break;
    }
    return z;
}

int VisiblePointCount(int pointCount, int zoomPoints)
{
    // With 100 points, zoom 20 shows 20; zoom 0 or 150 shows all 100.
    if (zoomPoints <= 0 || zoomPoints > pointCount)
        return pointCount;
    return zoomPoints;
}

int MaxWindowStart(int pointCount, int zoomPoints)
{
    return std::max(0, pointCount - VisiblePointCount(pointCount, zoomPoints));
}

PointWindow VisibleWindow(int pointCount, int zoomPoints, int start)
{
    // With 100 points and 20 visible, a start of 95 is clamped to 80.
    return {std::clamp(start, 0, MaxWindowStart(pointCount, zoomPoints)),
            VisiblePointCount(pointCount, zoomPoints)};
}

std::vector<QPointF> WindowPoints(const std::vector<float>& values, PointWindow window, int buckets)
{
    std::vector<QPointF> out;
    const int end = std::min(window.first + window.count, static_cast<int>(values.size()));
    const int first = std::max(0, window.first);
    if (first >= end)
        return out;
    const int count = end - first;
    // For example, 500 points with 100 buckets is more than 200, so each bucket of 5 points is
    // reduced to at most 2 points.
    if (buckets <= 0 || count <= 2 * buckets) {
        out.reserve(static_cast<size_t>(count));
        for (int p = first; p < end; ++p)
            out.emplace_back(p, double(values[static_cast<size_t>(p)]));
        return out;
    }
    out.reserve(static_cast<size_t>(2 * buckets));
    for (int b = 0; b < buckets; ++b) {
        // The 64-bit product keeps count*b from overflowing; with count 500 and 100 buckets,
        // bucket 3 covers points 15 to 19.
        const int from = first + int(qint64(count) * b / buckets);
        const int to = first + int(qint64(count) * (b + 1) / buckets);
        int low = -1, high = -1;
        for (int p = from; p < to; ++p) {
            const float v = values[static_cast<size_t>(p)];
            if (std::isnan(v))
                continue;
            // NaN values are skipped, and the strict comparisons keep the earliest index when
            // values tie.
            if (low < 0 || v < values[static_cast<size_t>(low)])
                low = p;
            if (high < 0 || v > values[static_cast<size_t>(high)])
                high = p;
        }
        if (low < 0) {
            out.emplace_back(from, double(kGap));
            continue;
        }
        // The two points are added in index order so the line keeps its time order; a bucket whose
        // lowest and highest values are the same point adds only one.
        const int a = std::min(low, high), z = std::max(low, high);
        out.emplace_back(a, double(values[static_cast<size_t>(a)]));
        if (z != a)
            out.emplace_back(z, double(values[static_cast<size_t>(z)]));
    }
    return out;
}

std::vector<std::vector<QPointF>> LineRuns(const std::vector<QPointF>& points)
{
    std::vector<std::vector<QPointF>> runs;
    // Each NaN closes the current run, and a new run opens only at the next number, so y values 1,
    // NaN, NaN, 2, 3 give [1] and [2,3] with no empty runs.
    bool open = false;
    for (const QPointF& p : points) {
        if (std::isnan(p.y())) {
            open = false;
            continue;
        }
        if (!open) {
            runs.emplace_back();
            open = true;
        }
        runs.back().push_back(p);
    }
    return runs;
}

}  // namespace kq
