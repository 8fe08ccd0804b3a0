#pragma once

#include "SerialControl.h"
#include "Telephony.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kq {

class Clock;
class SettingsStore;

// A modem line device: an AT command modem on a serial port.
struct LineDevice
{
    QString name;
    QString port;  // device path
    QString init = QStringLiteral("ATE0V1Q0X4");
    int speed = 9600;
    QString section;  // where the configuration dialog keeps its settings
};

// The line devices: configured entries (settings sections "LineDevice1", "LineDevice2", ...
// with Name, Port, Init, Speed; an entry without Port is skipped), then one per environment
// variable KQ7400_MODEM<n> (a device path; its Init and Speed may be kept in the section
// "KQ7400_MODEM<n>"). Nothing is sent to a port to find them.
std::vector<LineDevice> ConfiguredLineDevices(const SettingsStore& settings);

// What a modem's result line says.
enum class ModemResult { None, Ok, Connect, Ring, NoCarrier, Error, NoDialTone, Busy, NoAnswer };
ModemResult ParseModemResult(const QByteArray& line);

// The call-state events a dial's result gives: (state, parameter) in order. None for a
// result that does not end or connect a dial (OK, RING, other text).
std::vector<std::pair<long, long>> DialResultEvents(ModemResult result);

// The telephony control on AT command modems. Dials with the device's initialisation string
// and then "ATD"; hangs up with the escape sequence (guard times around "+++") and "ATH0";
// finds a dropped call by its carrier-detect line, or where the port has none by the modem's
// "NO CARRIER" standing as a line of its own at the end of what came.
class ModemTelephony : public Telephony
{
    Q_OBJECT
public:
    using PortOpener = std::function<std::unique_ptr<SerialControl>(const LineDevice&)>;

    // The line devices of the settings store and the environment, on real serial ports.
    ModemTelephony(Clock& clock, SettingsStore& settings, QObject* parent = nullptr);
    // Given line devices whose ports come from opener (a test's simulated modem).
    ModemTelephony(Clock& clock, std::vector<LineDevice> devices, PortOpener opener,
                   QObject* parent = nullptr);
    // Hangs up a call still up; bounded by the hang-up's own time-outs (a few seconds).
    ~ModemTelephony() override;

    static constexpr int kCommandTimeoutMs = 5000;
    static constexpr int kDialTimeoutMs = 60000;
    // How long data after the last byte may be held back while it could be the start of the
    // modem's "NO CARRIER" line, and so how long that line must stand with nothing after it
    // to end the call; and how long a drop waits for its data to be read.
    static constexpr int kHoldBackMs = 50;
    static constexpr int kDeliveryGraceMs = 5000;

    QStringList LineDeviceNames() const override;
    int LineDeviceIndex() const override { return m_index; }
    void setLineDeviceIndex(int index) override;
    void ShowConfigDialog() override;
    long PlaceCall(const QString& dialString, SerialControl& comm) override;
    long HangUp() override;
    long AnswerCalls(SerialControl* comm) override;
    bool CallConnected() const override { return m_phase == Phase::Connected && !m_dropped; }
    // Lent only while idle or listening for calls; opened for the loan when idle.
    SerialControl* LendPort() override;
    void ReturnPort() override;
    void EndLend() override;
    void Poll() override;

    const std::vector<LineDevice>& devices() const { return m_devices; }
    // Real milliseconds between poll steps while the control has a port open; 0 runs one on
    // every pass of the window events (tests on the virtual clock).
    void setPollInterval(int ms);
    // The configuration dialog; true when it changed the device. Tests replace it.
    std::function<bool(LineDevice&)> configDialog;

private:
    enum class Phase { Idle, Init, Dialling, Connected, Ended, AnswerInit, Listening };
    struct Event
    {
        bool done;  // PlaceCallDone rather than CallState
        long a;
        long b;
    };
    class CallLine;
    friend class CallLine;

    bool openPort(long& failure);
    void closePort();
    void startTimer();
    void queueState(long state, long parameter = 0)
    {
        m_events.push_back({false, state, parameter});
    }
    void queueDone(long result) { m_events.push_back({true, m_requestId, result}); }
    void step();
    void commandStep(const std::vector<QByteArray>& lines);
    void endAttempt();
    void connected(SerialControl* comm);
    // Reads what the modem sent: into the call's data while connected, else into the
    // command-state text that nextLine() takes apart.
    void pull();
    void takeCallData(const QByteArray& in);
    // Ends the call when the modem says so, taking its words out of the data.
    void findCallEnd();
    // How many of the last bytes of the call's text (some perhaps read out already) are the
    // start of the modem's "NO CARRIER" line, or the whole of it.
    qsizetype noCarrierTail() const;
    // The modem's line stands at the end of what came, not yet known to be the modem's or data.
    bool noCarrierUndecided() const;
    // The port's carrier detect, where it follows the call.
    bool carrierUp();
    std::optional<QByteArray> nextLine();
    int deliverable() const;
    QByteArray takeData(int count);
    void wait(int ms);
    // Waits up to ms for OK (true) or ERROR (false).
    bool waitResult(int ms);
    long hangUp(bool fromComm);

    Clock& m_clock;
    std::vector<LineDevice> m_devices;
    PortOpener m_opener;
    SettingsStore* m_settings = nullptr;
    int m_index = -1;
    std::unique_ptr<SerialControl> m_port;
    std::unique_ptr<CallLine> m_line;
    SerialControl* m_comm = nullptr;        // the control the call is attached to
    SerialControl* m_answerComm = nullptr;  // where answered calls go
    Phase m_phase = Phase::Idle;
    bool m_answering = false;
    bool m_attached = false;
    QByteArray m_dial;
    QByteArray m_lineBuffer;  // command-state text not yet a whole line
    bool m_skipLf = false;    // the last line ended with a CR whose LF is still to come
    QByteArray m_data;        // call data not yet read through Comm1
    QByteArray m_readOut;     // the last bytes read out of it, where the modem's line may lie
    QByteArray m_heldOut;     // written while that line stood: sent once it proves to be data
    qint64 m_lastDataMs = 0;
    bool m_dropped = false;  // the call ended; m_data is what came before
    qint64 m_dropMs = 0;
    bool m_carrierSeen = false;
    bool m_carrierHeldOn = false;  // carrier detect was up with the modem on hook: it tells nothing
    bool m_offered = false;        // a call rang while listening and has not connected
    qint64 m_deadline = 0;
    long m_requestId = 0;
    std::deque<Event> m_events;
    bool m_inPoll = false;
    bool m_busy = false;
    bool m_destroying = false;
    bool m_lent = false;         // the port is someone else's until ReturnPort()
    bool m_lentOpened = false;   // and was opened for the loan
    bool m_lendWaiting = false;  // LendPort() is seeing the initialisation string through
    bool m_lendEnded = false;    // and was asked to give up
    QTimer m_timer;
    int m_pollMs = 20;
};

}  // namespace kq
