#include "DatalogRetrieval.h"

#include <DateText.h>
#include <DeviceCommands.h>
#include <FileRoutines.h>
#include <NumberingMaps.h>
#include <SerialLink.h>
#include <Services.h>
#include <TextRoutines.h>

namespace kq {

namespace {

const QString kNotANumber = QStringLiteral("-9999");

// The longest page the device sends.
constexpr qsizetype kPageLength = 512;

// As many requests as the link makes for a reply that does not come.
constexpr int kPageAttempts = 4;

// Line 2's wording is the device's; only a number in it must be the one asked for.
bool recordLineFits(const QString& line, int record)
{
    const QString wanted = QString::number(record);
    const auto digit = [&line](qsizetype i) { return line[i] >= u'0' && line[i] <= u'9'; };
    bool anyNumber = false;
    for (qsizetype i = 0; i < line.size();) {
        if (!digit(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && digit(end))
            ++end;
        qsizetype first = i;
        while (first + 1 < end && line[first] == u'0')
            ++first;
        anyNumber = true;
        if (QStringView(line).sliced(first, end - first) == wanted)
            return true;
        i = end;
    }
    return !anyNumber;
}

DatalogRecord recordFromReply(const DatalogReply& reply)
{
    DatalogRecord r;
    r[DatalogRecord::kSite] = Trim(reply.site);
    r[DatalogRecord::kRecord] = Trim(reply.record);
    r[DatalogRecord::kDate] = Trim(reply.date);
    r[DatalogRecord::kTime] = Trim(reply.time);
    r[DatalogRecord::kStatus] = Trim(reply.status);
    for (int k = 0; k < DatalogRecord::kChannels; ++k) {
        const auto& line = reply.channels[static_cast<size_t>(k)];
        const int field = DatalogRecord::kFirstChannel + 3 * k;
        const QString value = Trim(line.value);
        r[field] = Trim(line.label);
        r[field + 1] = IsNumeric(value) ? value : kNotANumber;
        r[field + 2] = Trim(line.units);
    }
    for (int field = DatalogRecord::kFirstFault; field < DatalogRecord::kFieldCount; ++field)
        r[field] = Trim(reply.lines[static_cast<size_t>(field - 23)]);
    r.fitWidths();
    return r;
}

}  // namespace

bool IsRecordPage(const QString& reply, int record)
{
    // More than a page is a late reply run together with this one: its first lines would be
    // read as this record.
    if (reply.size() > kPageLength)
        return false;
    // NULs pad the page, and may pad a field in place of blanks: they are blanks to the reader.
    for (qsizetype i = 0; i < reply.size(); ++i) {
        const char16_t c = reply[i].unicode();
        // A page cut at its full length may end between CR and LF.
        if (c == u'\r' && (i + 1 == reply.size() || reply[i + 1] == u'\n')) {
            ++i;
            continue;
        }
        // The page echoes the labels and the report heading, so whatever they may hold
        // passes; beyond that the device sends printable ASCII. The rest of the C0 set and
        // DEL are line noise.
        if (c != 0 && !IsDeviceLabelChar(QChar(c)) && (c < 0x20 || c >= 0x7F))
            return false;
    }
    const DatalogReply page = DatalogReply::parse(reply);
    return ParseDateText(Trim(page.date)) && ParseTimeText(Trim(page.time)) &&
           recordLineFits(page.record, record);
}

DatalogRecord RecordFromPage(const QString& page)
{
    return recordFromReply(DatalogReply::parse(page));
}

DatalogRetrieval::DatalogRetrieval(Services& services, DatalogDatabase& database,
                                   RetrievalView& view)
    : m_services(services), m_database(database), m_view(view)
{
}

QString DatalogRetrieval::selector(int record)
{
    return ThreeDigits(record);
}

DatalogRetrieval::End DatalogRetrieval::run()
{
    AppState& s = m_services.state;
    for (int n = 1; n <= kLastRecord; ++n) {
        m_view.DoEvents();
        if (s.gDatalogViewOpen == 0)
            return End::FormClosed;
        for (int attempt = 1;; ++attempt) {
            RequestDatalogRecord(m_services, selector(n), s.gIndex);
            // A page that arrives after the form was closed is not stored.
            if (s.gDatalogViewOpen == 0)
                return End::FormClosed;
            // The link error has been shown; an empty or partial page is no record.
            if (s.iStatus > 0)
                return End::LinkError;
            if (s.gIndex != 0)
                return End::NoData;
            if (IsRecordPage(s.gReply, n))
                break;
            if (attempt == kPageAttempts) {
                s.iStatus = 4;
                s.gErrorText = kRetryError;
                ShowRequestError(m_services, s.iStatus, s.gErrorText);
                return End::LinkError;
            }
        }

        const DatalogReply reply = DatalogReply::parse(s.gReply);
        s.gRecordFields = reply.lines;
        DatalogRecord record = recordFromReply(reply);
        m_view.showRecord(record);
        switch (m_database.insert(record)) {
            case DatalogDatabase::InsertResult::Inserted:
                ++m_stored;
                m_view.recordStored(record);
                break;
            case DatalogDatabase::InsertResult::Duplicate:
                m_services.prompts().MsgBox(
                    QStringLiteral(
                        "Record Already Exists in Database. Logging will be discontinued."),
                    mbOKOnly, QStringLiteral("Duplicate Record"));
                return End::Duplicate;
            case DatalogDatabase::InsertResult::Failed:
                m_services.prompts().MsgBox(m_database.lastError(), mbOKOnly, kAppTitle);
                return End::DatabaseError;
        }
    }
    return End::AllDone;
}

}  // namespace kq
