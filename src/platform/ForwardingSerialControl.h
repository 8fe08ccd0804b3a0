#pragma once

#include "SerialControl.h"

#include <memory>

namespace kq {

// Comm1 as the program sees it: its own serial port, or, while a modem call is connected,
// that call's line. Everything reads and writes through here unchanged either way; closing
// it during a call drops the call.
class ForwardingSerialControl : public SerialControl
{
public:
    explicit ForwardingSerialControl(std::unique_ptr<SerialControl> port);
    ~ForwardingSerialControl() override;

    // The control's own serial port.
    SerialControl& port() { return *m_port; }

    void setSettings(const QString& settings) override { m_port->setSettings(settings); }
    void setInBufferSize(int size) override { m_port->setInBufferSize(size); }
    void setOutBufferSize(int size) override { m_port->setOutBufferSize(size); }
    void setCommPort(int port) override { m_port->setCommPort(port); }
    int commPort() const override { return m_port->commPort(); }
    bool setPortOpen(bool open) override;
    bool portOpen() const override;
    QString errorString() const override;
    bool portInUse() const override { return m_line ? m_line->portInUse() : m_port->portInUse(); }
    int inBufferCount() override { return active().inBufferCount(); }
    void discardInBuffer() override { active().discardInBuffer(); }
    int outBufferCount() override { return active().outBufferCount(); }
    void discardOutBuffer() override { active().discardOutBuffer(); }
    void output(const QByteArray& data) override { active().output(data); }
    QByteArray input() override { return active().input(); }
    bool carrierDetect() override { return active().carrierDetect(); }

    bool attachCall(SerialControl& line, std::function<void()> dropCall) override;
    void detachCall() override;
    bool callAttached() const override { return m_line != nullptr; }
    bool callLost() const override
    {
        return m_line ? m_line->callLost() : m_callLost && !m_port->portOpen();
    }

private:
    SerialControl& active() { return m_line ? *m_line : *m_port; }

    std::unique_ptr<SerialControl> m_port;
    SerialControl* m_line = nullptr;
    std::function<void()> m_dropCall;
    bool m_callLost = false;
};

}  // namespace kq
