/*
 * Behaves as a serial port that does not exist. Opening is refused with a fixed error, every
 * buffer reads as empty, writes are dropped and carrier is never present. Only the chosen port
 * number is kept.
 */
#pragma once

#include <SerialControl.h>

namespace kq::test {

// A serial control with no port behind it: opening fails, nothing ever arrives.
class NoDeviceSerial : public SerialControl
{
public:
    void setSettings(const QString&) override {}
    void setInBufferSize(int) override {}
    void setOutBufferSize(int) override {}
    void setCommPort(int port) override { m_port = port; }
    int commPort() const override { return m_port; }
    // Closing always succeeds and opening always fails, so callers fall through to errorString.
    bool setPortOpen(bool open) override { return !open; }
    bool portOpen() const override { return false; }
    QString errorString() const override { return QStringLiteral("No such port"); }
    int inBufferCount() override { return 0; }
    void discardInBuffer() override {}
    int outBufferCount() override { return 0; }
    void discardOutBuffer() override {}
    void output(const QByteArray&) override {}
    QByteArray input() override { return {}; }
    bool carrierDetect() override { return false; }

private:
    int m_port = 1;
};

}  // namespace kq::test
