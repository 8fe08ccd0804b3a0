#pragma once

#include <QString>

namespace kq {

class Services;

// Texts of the transaction's failures.
inline const QString kXmitTimeoutError = QStringLiteral("XMit Timeout Error");
inline const QString kReceiveTimeoutError = QStringLiteral("Receive Timeout Error");
inline const QString kRetryError = QStringLiteral("RS-232 Retry Error");
inline const QString kTransactionEndedError = QStringLiteral("Request Ended");

// A number as messages show it: a leading blank when it is not negative.
QString Str(int number);

// Sets the line settings and buffers and opens COM port 1-4; false when it cannot be opened.
bool OpenPort(Services& services, int port);
// Waits until the transmit buffer is empty (running window events), then closes the port.
void ClosePort(Services& services);

// One request/response transaction. status: the expected reply length in, 0 or 4 out.
void SendDeviceCommand(Services& services, const QString& command, QString& reply, int& status,
                       QString& errorText);
// The same on the shared gCommand, gReply, iStatus and gErrorText.
void SendDeviceCommand(Services& services);

// Asks the running transaction to stop at once (Hangup, Exit, a dropped call): it sends no
// more and returns status 4 with kTransactionEndedError within its current wait, about a
// second at most. Nothing happens when none runs.
void EndTransaction(Services& services);
// True when the last transaction was ended so: its caller shows no error box for it.
bool TransactionEnded(const Services& services);

// The communication-error box; then closes the shared files that are open.
void ShowCommError(Services& services, int status, const QString& errorText);
// The short form, for a request whose failure the caller goes past: no advice, no files closed.
void ShowRequestError(Services& services, int status, const QString& errorText);

}  // namespace kq
