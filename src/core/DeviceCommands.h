#pragma once

#include <QString>
#include <array>

namespace kq {

class Services;

inline const QString kFallbackFirmwareDate = QStringLiteral("05/18/2000");

// Mode 1 puts the device to sleep, any other value wakes it; then waits 4 s.
void SetDeviceSleep(Services& services, int mode);
// result := 1 when the device reports a manual stop or a warning, else 0.
void CheckDeviceStopped(Services& services, int& result);
// Leaves the page in gReply; noDataCount := 1 when it is the device's no-data reply
// (IsNoDataReply), else 0. A failure is reported in a box, unless the request was ended on
// purpose (EndTransaction).
void RequestDatalogRecord(Services& services, const QString& selector, int& noDataCount);
// Whether a datalog page is the device's answer for a record it does not hold: "NO DATA
// AVAILABLE" as the page's whole text, with only NULs, blanks and line breaks around it. The
// heading and the labels are the user's text and come back in every record, so a record whose
// lines hold the words is still a record.
bool IsNoDataReply(const QString& page);
// Reads the firmware date into date and sets gChannelLimit (71 or 85).
void ReadFirmwareDate(Services& services, QString& date);

// One datalog page, split into its lines. Columns count from 1, as on the device's display.
struct DatalogReply
{
    static constexpr int kChannelLines = 11;

    struct ChannelLine
    {
        QString label;  // columns 1-11
        QString value;  // columns 12-17
        QString units;  // columns 18-20
        QString rest;   // column 12 on: value and units as the monitor shows them
    };

    QString site;
    QString record;
    QString date;  // columns 1-10 of line 3
    QString time;  // columns 13-20 of line 3
    QString status;
    std::array<ChannelLine, kChannelLines> channels;
    QString firstFault;
    QString faultChannel;
    QString faultLabel;
    QString faultTime;
    std::array<QString, 4> reserved;
    std::array<QString, 51> lines;  // element n holds line n; 0 unused

    bool running() const;
    bool manualStop() const;
    bool timersActive() const;
    // Any status other than running, manual stop or timers active.
    bool fault() const;

    // NULs become blanks, then the page is split at CR LF.
    static DatalogReply parse(const QString& page);
};

}  // namespace kq
