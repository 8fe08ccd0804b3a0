#pragma once

#include "DatalogDatabase.h"

namespace kq {

class Services;

// One datalog reply page as a stored record: fields trimmed and cut to their widths, a value
// that is not a number stored as "-9999".
DatalogRecord RecordFromPage(const QString& page);

// Whether a reply is the page of record number `record`: at most 512 characters of text in
// CR LF lines (every character a label may hold passes, NULs read as blanks, control codes
// refused), a date and time on line 3 that read as such, and, where line 2 holds a number, the
// number asked for. Anything else is garbled, cut or meant for another request.
bool IsRecordPage(const QString& reply, int record);

// What the retrieval shows while it runs; the record form implements it.
class RetrievalView
{
public:
    virtual ~RetrievalView() = default;
    // The record about to be stored, in the form's boxes.
    virtual void showRecord(const DatalogRecord& record) = 0;
    // The record has been stored under record.ID.
    virtual void recordStored(const DatalogRecord& record) = 0;
    // Runs pending window events, so that closing the form can stop the run.
    virtual void DoEvents() = 0;
};

// Asks the connected device for records "001" to "100" and stores each page of the record asked
// for as one record in its own transaction; a reply that is not such a page is asked for again
// as the link retries a missing one. Runs until the device has no more, the form closes
// (gDatalogViewOpen 0), a record is already stored, a page fails to arrive, the database
// refuses a record, or record 100 is stored.
class DatalogRetrieval
{
public:
    enum class End { AllDone, NoData, FormClosed, Duplicate, LinkError, DatabaseError };

    static constexpr int kLastRecord = 100;

    DatalogRetrieval(Services& services, DatalogDatabase& database, RetrievalView& view);

    End run();
    int stored() const { return m_stored; }

    // "001" ... "100".
    static QString selector(int record);

private:
    Services& m_services;
    DatalogDatabase& m_database;
    RetrievalView& m_view;
    int m_stored = 0;
};

}  // namespace kq
