#pragma once

#include "sim/Kq7400Model.h"
#include "sim/ModemModel.h"

#include <Clock.h>
#include <SerialControl.h>

#include <deque>
#include <memory>

namespace kq::test {

// An AT command modem on a serial port of the test's own process, on the clock's time, with a
// simulated KQ-7400 at the far end of its telephone line. Each port() is one opening of the
// modem's port (the telephony control takes one, Comm1 may take another, as two programs may
// open one terminal); whatever the modem sends goes to whichever reads it first.
class SimulatedModem
{
public:
    // The number the panel answers on, as the tests dial it.
    static inline const QByteArray kPanelNumber = QByteArrayLiteral("5551234");
    static inline const QByteArray kBusyNumber = QByteArrayLiteral("5550001");
    static inline const QByteArray kNoDialToneNumber = QByteArrayLiteral("5550002");
    static inline const QByteArray kNoAnswerNumber = QByteArrayLiteral("5550003");

    explicit SimulatedModem(const Clock& clock);

    Kq7400Model& panel() { return m_panel; }
    ModemModel& modem() { return m_modem; }
    ModemFaults& faults() { return m_modem.faults(); }

    std::unique_ptr<SerialControl> port();

    // The panel calls in / hangs up, now.
    void incomingCall();
    void remoteHangUp();
    // Whether the port's carrier-detect line follows the carrier (a real modem port with
    // &C1); off, it reads false always, as on a pseudo-terminal.
    void setCarrierLine(bool on) { m_carrierLine = on; }
    bool carrier() { return update(), m_modem.carrier(); }

    // Everything the computer sent to the modem, in order.
    const QByteArray& sent() const { return m_sent; }
    int opened() const { return m_openCount; }

private:
    class Port;
    friend class Port;

    void update();
    int available();
    QByteArray take();
    void write(const QByteArray& bytes);

    const Clock& m_clock;
    Kq7400Model m_panel;
    ModemModel m_modem;
    std::deque<ModemModel::Output> m_pending;
    QByteArray m_received;
    QByteArray m_sent;
    bool m_carrierLine = true;
    int m_openCount = 0;
};

}  // namespace kq::test
