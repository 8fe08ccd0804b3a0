#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;

namespace kq {

class SerialControl;

// Call states the CallState event delivers (its first argument). Matched as whole values.
enum : long {
    LINECALLSTATE_IDLE = 1,
    LINECALLSTATE_OFFERING = 2,
    LINECALLSTATE_ACCEPTED = 4,
    LINECALLSTATE_DIALTONE = 8,
    LINECALLSTATE_DIALING = 16,
    LINECALLSTATE_RINGBACK = 32,
    LINECALLSTATE_BUSY = 64,
    LINECALLSTATE_SPECIALINFO = 128,
    LINECALLSTATE_CONNECTED = 256,
    LINECALLSTATE_PROCEEDING = 512,
    LINECALLSTATE_ONHOLD = 1024,
    LINECALLSTATE_CONFERENCED = 2048,
    LINECALLSTATE_ONHOLDPENDCONF = 4096,
    LINECALLSTATE_ONHOLDPENDTRANSFER = 8192,
    LINECALLSTATE_DISCONNECTED = 16384,
    LINECALLSTATE_UNKNOWN = 32768,
};

// Why a call ended: the second argument of a DISCONNECTED CallState event.
enum : long {
    LINEDISCONNECTMODE_NORMAL = 1,
    LINEDISCONNECTMODE_UNKNOWN = 2,
    LINEDISCONNECTMODE_REJECT = 4,
    LINEDISCONNECTMODE_PICKUP = 8,
    LINEDISCONNECTMODE_FORWARDED = 16,
    LINEDISCONNECTMODE_BUSY = 32,
    LINEDISCONNECTMODE_NOANSWER = 64,
    LINEDISCONNECTMODE_BADADDRESS = 128,
    LINEDISCONNECTMODE_UNREACHABLE = 256,
    LINEDISCONNECTMODE_CONGESTION = 512,
    LINEDISCONNECTMODE_INCOMPATIBLE = 1024,
    LINEDISCONNECTMODE_UNAVAIL = 2048,
    LINEDISCONNECTMODE_NODIALTONE = 4096,
};

// The characters of a dial string a modem is given: digits, * # , and the dial modifiers
// T P W ! @ (upper-cased); everything else (blanks, dashes, brackets) is dropped. Nothing when
// the string cannot be dialled: it holds ";" (the modem would stay in command state and never
// connect) or no digit at all.
std::optional<QString> DialCharacters(const QString& dialString);

// The telephony control of a window (the monitor's and host mode's Tapi1): modem line
// devices, placing and answering calls, hanging up. Events are emitted only from the control's
// own poll step, which runs on the window thread whenever window events run (DoEvents
// included); time-outs are measured on the Clock. A connected call's data is carried by the
// serial control handed to PlaceCall or AnswerCalls (Comm1): the call's line is attached to
// it, and closing that control drops the call.
//
// Typical events of a placed call: PlaceCallDone(id, 0), DIALING, CONNECTED; a failed one ends
// with BUSY or DISCONNECTED (mode: NOANSWER, NODIALTONE, UNREACHABLE, UNAVAIL) and then IDLE; a
// modem that refuses or never answers its initialisation gives only PlaceCallDone(id, 1). An
// attempt that has ended keeps the line until HangUp(). A connected call dropped by the far end
// gives DISCONNECTED (NORMAL) and then IDLE, only after the data that came before the drop has been
// read. An answered call gives OFFERING on each ring, then ACCEPTED and CONNECTED.
class Telephony : public QObject
{
    Q_OBJECT
public:
    // PlaceCall's result when a call is already placed, connected or being answered, or the
    // modem's port is held by another program.
    static constexpr long kLineInUse = 4;
    // PlaceCall's and AnswerCalls' result when the request cannot start (no such line device,
    // a dial string DialCharacters refuses, a port that does not open); a PlaceCall refused so
    // is followed by PlaceCallDone with a non-zero result.
    static constexpr long kRequestFailed = 1;

    explicit Telephony(QObject* parent = nullptr) : QObject(parent) {}
    ~Telephony() override = default;

    // Names of the modem line devices, in index order.
    virtual QStringList LineDeviceNames() const = 0;
    // Fills box with the line device names (replacing its entries).
    void ListLineDevices(QComboBox& box) const;

    // The current line device; -1 when there is none.
    virtual int LineDeviceIndex() const = 0;
    // Ignored while a call is placed, connected or being answered; an index out of range makes
    // it -1 (no device).
    virtual void setLineDeviceIndex(int index) = 0;
    // Makes the device of that name (exact, then ignoring case) current; false when none
    // has that name, the current device then stays.
    bool SelectLineDevice(const QString& name);

    // The settings dialog of the current line device (initialisation string, speed).
    virtual void ShowConfigDialog() = 0;

    // Starts an outgoing call on the current device: dialString is "T" + number as the
    // connection dialog builds it. 0: started, events follow; kLineInUse; kRequestFailed.
    virtual long PlaceCall(const QString& dialString, SerialControl& comm) = 0;

    // Drops the current call (placed, connected or just ended) and puts the modem on hook.
    // Emits nothing; with no call it does nothing. Answering, if on, goes on. 0 on success.
    virtual long HangUp() = 0;

    // With a control: answer incoming calls on the current device onto it, until called with
    // none, which stops answering and hangs up. The modem answers by itself after its
    // auto-answer rings (register S0); the control listens.
    // 0: answering; kLineInUse; kRequestFailed.
    virtual long AnswerCalls(SerialControl* comm) = 0;

    // True while a call is connected.
    virtual bool CallConnected() const = 0;

    // The current line device's modem port, lent for AT commands of the caller's own (the
    // auto-answer register) while no call is placed or connected; opened on demand, and read by
    // nothing else until ReturnPort(). When answering has just started, the modem's
    // initialisation string is seen through first, so that what the borrower sets stays in
    // force. Answering, if on, resumes listening then. Nothing when it cannot be lent.
    virtual SerialControl* LendPort() { return nullptr; }
    virtual void ReturnPort() {}
    // The borrower is leaving: a LendPort() still seeing the initialisation string through
    // stops at once and lends nothing.
    virtual void EndLend() {}

    // One poll step now; window events run it too. Tests and loops may call it directly.
    virtual void Poll() = 0;

signals:
    // state: a LINECALLSTATE value; parameter: for DISCONNECTED the LINEDISCONNECTMODE value.
    void CallState(long state, long parameter);
    // requestId: PlaceCall's request (not examined); result: non-zero = the request failed.
    void PlaceCallDone(long requestId, long result);
};

}  // namespace kq
