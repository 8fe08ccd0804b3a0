#include "SerialLink.h"

#include "FileRoutines.h"
#include "Services.h"

namespace kq {

namespace {

constexpr int kMaxTransmitWait = 20000;
constexpr int kReceiveCycles = 6;

// Once the awaited characters are in, a reply counts as complete when nothing more has come
// for this long (about four characters at 9600 bit/s), so a longer reply is taken whole.
constexpr int kSettleMs = 4;

bool isModemCommand(const QString& command)
{
    return command.startsWith(QLatin1String("AT")) && !command.contains(QLatin1String(">(")) &&
           !command.contains(QLatin1String("RX"));
}

// The longest wait of one receive cycle.
int cyclePause(const QString& command, int expected)
{
    if (isModemCommand(command))
        return 1000;
    if (expected == 0)
        return 100;
    return 5 * expected;
}

// One receive cycle's wait; false when the transaction was asked to end meanwhile. The device
// answers a request with exactly the characters asked for, so its wait ends as soon as they are
// in and the line has gone quiet. A modem echoes the command and answers after a delay of its
// own, and a request that awaits nothing paces the device's writes: both take the whole pause.
bool waitOneCycle(Services& services, int pauseMs, int expected, bool fullPause)
{
    Clock& clock = services.clock();
    SerialControl& comm = services.Comm1();
    const bool& ended = services.state.gTransactionEnded;
    if (fullPause) {
        clock.waitUntil(pauseMs, [&] { return ended; });
        return !ended;
    }
    int lastCount = -1;
    qint64 lastChange = 0;
    clock.waitUntil(pauseMs, [&] {
        if (ended)
            return true;
        const int count = comm.inBufferCount();
        const qint64 now = clock.elapsedMs();
        if (count != lastCount) {
            lastCount = count;
            lastChange = now;
        }
        return count >= expected && now - lastChange >= kSettleMs;
    });
    return !ended;
}

}  // namespace

QString Str(int number)
{
    return number >= 0 ? QLatin1Char(' ') + QString::number(number) : QString::number(number);
}

bool OpenPort(Services& services, int port)
{
    SerialControl& comm = services.Comm1();
    // Output still on its way is sent before the port closes.
    if (comm.portOpen())
        ClosePort(services);
    comm.setSettings(QStringLiteral("9600,N,8,1"));
    comm.setInBufferSize(4096);
    comm.setOutBufferSize(4096);
    comm.setCommPort(port);
    return comm.setPortOpen(true);
}

void ClosePort(Services& services)
{
    SerialControl& comm = services.Comm1();
    int count;
    do {
        services.clock().DoEvents();
        count = comm.outBufferCount();
    } while (count != 0);
    if (comm.portOpen())
        comm.setPortOpen(false);
}

void SendDeviceCommand(Services& services, const QString& command, QString& reply, int& status,
                       QString& errorText)
{
    SerialControl& comm = services.Comm1();
    AppState& s = services.state;
    const int expected = status;
    s.gExpectedLength = expected;
    s.gTransactionRunning = true;
    s.gTransactionEnded = false;
    const int pauseMs = cyclePause(command, expected);
    const bool fullPause = expected == 0 || isModemCommand(command);
    const QByteArray bytes = toBytes(command);

    // The call went (the far end hung up between two requests): a request now would only wait
    // out its retries on a dead line, for a call the window has already reported gone.
    if (comm.callLost()) {
        reply.clear();
        s.gTransactionEnded = true;
    }

    int attempts = 0;
    while (!s.gTransactionEnded) {
        comm.discardInBuffer();
        comm.discardOutBuffer();
        comm.output(bytes);

        int waitCount = 1;
        while (waitCount < kMaxTransmitWait && comm.outBufferCount() != 0)
            ++waitCount;
        if (waitCount >= kMaxTransmitWait) {
            status = 3;
            errorText = kXmitTimeoutError;
        }

        int cycles = 0;
        int received = 0;
        bool going = true;
        do {
            going = waitOneCycle(services, pauseMs, expected, fullPause);
            ++cycles;
            received = comm.inBufferCount();
        } while (going && cycles < kReceiveCycles && received < expected);

        if (!going) {
            // Whatever came is handed back, but the request counts as failed: it was cut short.
            reply = fromBytes(comm.input());
            break;
        }
        if (cycles >= kReceiveCycles) {
            status = 4;
            errorText = kReceiveTimeoutError;
            ++attempts;
            reply = fromBytes(comm.input());
            if (attempts >= 6) {
                errorText = kRetryError;
                break;
            }
        } else {
            reply = fromBytes(comm.input());
            status = 0;
        }
        ++attempts;
        if (status == 0)
            break;
    }
    if (s.gTransactionEnded) {
        status = 4;
        errorText = kTransactionEndedError;
    }
    s.gTransactionRunning = false;
}

void SendDeviceCommand(Services& services)
{
    AppState& s = services.state;
    SendDeviceCommand(services, s.gCommand, s.gReply, s.iStatus, s.gErrorText);
}

void EndTransaction(Services& services)
{
    if (services.state.gTransactionRunning)
        services.state.gTransactionEnded = true;
}

bool TransactionEnded(const Services& services)
{
    return services.state.gTransactionEnded;
}

void ShowCommError(Services& services, int status, const QString& errorText)
{
    services.prompts().MsgBox(QStringLiteral("Communication ERROR Occurred. iStatus = ") +
                                  Str(status) + QStringLiteral(", ") + errorText +
                                  QStringLiteral("\r\nMake sure KQ-7400 is powered, and "
                                                 "communication cable is connected!"),
                              mbOKOnly, QStringLiteral("Communications Error"));
    AppState& s = services.state;
    for (int number : {s.gFileNum, s.gFileNum4, s.gFileNum3, s.gFileNum2}) {
        if (number > 0)
            services.files.FClose(number);
    }
}

void ShowRequestError(Services& services, int status, const QString& errorText)
{
    services.prompts().MsgBox(QStringLiteral("ERROR Occurred. iStatus = ") + Str(status) +
                                  QStringLiteral(", ") + errorText,
                              mbOKOnly, QStringLiteral("Communications Error"));
}

}  // namespace kq
