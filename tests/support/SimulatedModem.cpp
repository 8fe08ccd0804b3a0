/*
 * Wraps a modem model, with a panel model behind it, and serves it through any number of serial
 * port objects. Writes reach the model stamped with the clock's time. update advances the model to
 * now, moves its timed output to a pending queue and releases whatever is due into m_received,
 * which the first reader takes. The numbers set in the constructor choose what dialling each one
 * leads to.
 */
#include "SimulatedModem.h"

namespace kq::test {

class SimulatedModem::Port : public SerialControl
{
public:
    explicit Port(SimulatedModem& modem) : m_modem(modem) {}

    void setSettings(const QString&) override {}
    void setInBufferSize(int) override {}
    void setOutBufferSize(int) override {}
    void setCommPort(int port) override { m_port = port; }
    int commPort() const override { return m_port; }
    bool setPortOpen(bool open) override
    {
        // Only a change from closed to open counts, so repeated opens of one port count once.
        if (open && !m_open)
            ++m_modem.m_openCount;
        m_open = open;
        return true;
    }
    bool portOpen() const override { return m_open; }
    QString errorString() const override { return {}; }
    int inBufferCount() override { return m_open ? m_modem.available() : 0; }
    void discardInBuffer() override
    {
        if (m_open)
            m_modem.take();
    }
    int outBufferCount() override { return 0; }
    void discardOutBuffer() override {}
    void output(const QByteArray& data) override
    {
        if (m_open)
            m_modem.write(data);
    }
    QByteArray input() override { return m_open ? m_modem.take() : QByteArray(); }
    bool carrierDetect() override { return m_open && m_modem.m_carrierLine && m_modem.carrier(); }

private:
    SimulatedModem& m_modem;
    int m_port = 1;
    bool m_open = false;
};

// m_modem is built on m_panel, which is declared before it and so is already constructed.
SimulatedModem::SimulatedModem(const Clock& clock) : m_clock(clock), m_modem(m_panel)
{
    m_modem.setNumber(kPanelNumber, ModemModel::Outcome::Panel);
    m_modem.setNumber(kBusyNumber, ModemModel::Outcome::Busy);
    m_modem.setNumber(kNoDialToneNumber, ModemModel::Outcome::NoDialTone);
    m_modem.setNumber(kNoAnswerNumber, ModemModel::Outcome::NoAnswer);
}

std::unique_ptr<SerialControl> SimulatedModem::port()
{
    return std::make_unique<Port>(*this);
}

void SimulatedModem::incomingCall()
{
    m_modem.incomingCall(static_cast<double>(m_clock.elapsedMs()));
}

void SimulatedModem::remoteHangUp()
{
    m_modem.remoteHangUp(static_cast<double>(m_clock.elapsedMs()));
}

void SimulatedModem::update()
{
    const double now = static_cast<double>(m_clock.elapsedMs());
    m_modem.advance(now);
    for (ModemModel::Output& o : m_modem.takeOutput())
        m_pending.push_back(std::move(o));
    // Output is released in queue order: a front item not yet due holds back everything behind it.
    while (!m_pending.empty() && m_pending.front().atMs <= now) {
        m_received += m_pending.front().bytes;
        m_pending.pop_front();
    }
}

int SimulatedModem::available()
{
    update();
    return static_cast<int>(m_received.size());
}

QByteArray SimulatedModem::take()
{
    update();
    QByteArray bytes;
    bytes.swap(m_received);
    return bytes;
}

void SimulatedModem::write(const QByteArray& bytes)
{
    m_sent += bytes;
    // Updating right after the write makes replies timed at or before now readable at once.
    m_modem.receive(bytes, static_cast<double>(m_clock.elapsedMs()));
    update();
}

}  // namespace kq::test
