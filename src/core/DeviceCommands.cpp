/*
 * Builds device commands, sends each through SendDeviceCommand and reads the answer from gReply.
 * Each helper treats a positive iStatus after the send as a failure and reports it in a box.
 * DatalogReply::parse cuts one datalog page into fixed lines and 1-based columns.
 */
#include "DeviceCommands.h"

#include "DateText.h"
#include "FileRoutines.h"
#include "SerialLink.h"
#include "Services.h"
#include "SplitString.h"

namespace kq {

namespace {

void transact(Services& services, const QString& command, int expected)
{
    AppState& s = services.state;
    // Each command ends with CR LF. iStatus is loaded with the expected count before the send and
    // read as the result after it.
    s.gCommand = command + kCrLf;
    s.iStatus = expected;
    SendDeviceCommand(services);
}

QString columns(const QString& line, int from, int to)
{
    // Columns are 1-based and inclusive, so columns(line, 13, 20) is mid(12, 8).
    return line.mid(from - 1, to - from + 1);
}

}  // namespace

void SetDeviceSleep(Services& services, int mode)
{
    transact(services, mode == 1 ? QStringLiteral(">(123PSLEEP)") : QStringLiteral(">(123PAWAKE)"),
             0);
    if (services.state.iStatus > 0)
        ShowCommError(services, services.state.iStatus, services.state.gErrorText);
    // The 4 s pause happens even after an error.
    services.clock().pause(4000);
}

void CheckDeviceStopped(Services& services, int& result)
{
    transact(services, QStringLiteral(">(00000 RX 20)"), 20);
    const AppState& s = services.state;
    if (s.iStatus > 0)
        ShowCommError(services, s.iStatus, s.gErrorText);
    // This check still runs after a failed send and reads whatever gReply holds then.
    result = s.gReply.contains(QLatin1String("STATUS   MANUAL STOP")) ||
                     s.gReply.contains(QLatin1String("WARNING: THE KQ-7400"))
                 ? 1
                 : 0;
}

void RequestDatalogRecord(Services& services, const QString& selector, int& noDataCount)
{
    AppState& s = services.state;
    transact(
        services,
        QStringLiteral(">(") + s.gNodeId + QStringLiteral(" DL ") + selector + QLatin1Char(')'),
        512);
    // A request ended on purpose through TransactionEnded shows no error box.
    if (s.iStatus > 0 && !TransactionEnded(services))
        ShowRequestError(services, s.iStatus, s.gErrorText);
    noDataCount = IsNoDataReply(s.gReply) ? 1 : 0;
}

bool IsNoDataReply(const QString& page)
{
    const auto padding = [](QChar c) {
        return c == QChar(0) || c == u' ' || c == u'\r' || c == u'\n';
    };
    qsizetype from = 0;
    qsizetype to = page.size();
    // Only padding is trimmed: "\0\0NO DATA AVAILABLE\r\n" matches, but "NO DATA AVAILABLE X" does
    // not.
    while (from < to && padding(page[from]))
        ++from;
    while (to > from && padding(page[to - 1]))
        --to;
    return QStringView(page).sliced(from, to - from) == QLatin1String("NO DATA AVAILABLE");
}

void ReadFirmwareDate(Services& services, QString& date)
{
    AppState& s = services.state;
    transact(services, QStringLiteral(">(00F00 RX 08)"), 8);
    if (s.iStatus > 0)
        ShowCommError(services, s.iStatus, s.gErrorText);
    QString text = s.gReply.left(8);
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    const auto parsed = ParseDateText(text);
    // The text is kept as the device sent it, not reformatted. Text that does not parse gets the
    // fallback date, which is older than 07/23/2001, so the limit is 71.
    date = parsed ? text : kFallbackFirmwareDate;
    s.gChannelLimit = IsNewFirmware(date) ? 85 : 71;
}

bool DatalogReply::running() const
{
    return status.contains(QLatin1String("RUNNING"));
}

bool DatalogReply::manualStop() const
{
    return status.contains(QLatin1String("MANUAL STOP"));
}

bool DatalogReply::timersActive() const
{
    return status.contains(QLatin1String("TIMERS ACTIVE"));
}

bool DatalogReply::fault() const
{
    return !running() && !manualStop() && !timersActive();
}

DatalogReply DatalogReply::parse(const QString& page)
{
    QString text = page;
    ReplaceChar(text, QChar(0), QLatin1Char(' '));
    DatalogReply r;
    SplitString(text, kCrLf, r.lines);
    r.site = r.lines[1];
    r.record = r.lines[2];
    r.date = columns(r.lines[3], 1, 10);
    r.time = columns(r.lines[3], 13, 20);
    r.status = r.lines[4];
    for (int i = 0; i < kChannelLines; ++i) {
        const QString& line = r.lines[static_cast<size_t>(5 + i)];
        ChannelLine& c = r.channels[static_cast<size_t>(i)];
        c.label = columns(line, 1, 11);
        c.value = columns(line, 12, 17);
        c.units = columns(line, 18, 20);
        // mid(11) starts at column 12, the same column where value begins.
        c.rest = line.mid(11);
    }
    r.firstFault = r.lines[16];
    r.faultChannel = r.lines[17];
    r.faultLabel = r.lines[18];
    r.faultTime = r.lines[19];
    for (int i = 0; i < 4; ++i)
        r.reserved[static_cast<size_t>(i)] = r.lines[static_cast<size_t>(20 + i)];
    return r;
}

}  // namespace kq
