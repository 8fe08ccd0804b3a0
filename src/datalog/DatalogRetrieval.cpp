#include "DatalogRetrieval.h"

#include <DeviceCommands.h>
#include <NumberingMaps.h>
#include <Services.h>
#include <TextRoutines.h>

namespace kq {

namespace {

const QString kNotANumber = QStringLiteral("-9999");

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
        RequestDatalogRecord(m_services, selector(n), s.gIndex);
        // A page that arrives after the form was closed is not stored.
        if (s.gDatalogViewOpen == 0)
            return End::FormClosed;
        // The link error has been shown; an empty or partial page is no record.
        if (s.iStatus > 0)
            return End::LinkError;
        if (s.gIndex != 0)
            return End::NoData;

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
                m_services.prompts().MsgBox(m_database.lastError(), mbOKOnly,
                                            QStringLiteral("Database Error"));
                return End::DatabaseError;
        }
    }
    return End::AllDone;
}

}  // namespace kq
