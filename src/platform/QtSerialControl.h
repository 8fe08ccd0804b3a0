#pragma once

#include "SerialControl.h"

#include <QSerialPort>

namespace kq {

// The serial control on a real port. COM port n is the device named by KQ7400_COM<n> when
// that is set, else the system's n-th serial port.
class QtSerialControl : public SerialControl
{
public:
    QtSerialControl();
    ~QtSerialControl() override;

    // The device behind COM port n.
    static QString deviceForPort(int port);

    // Opens this device in place of the one of the port number (a modem line device).
    void setDevicePath(const QString& path) { m_devicePath = path; }

    void setSettings(const QString& settings) override;
    void setInBufferSize(int size) override;
    void setOutBufferSize(int size) override;
    void setCommPort(int port) override;
    int commPort() const override { return m_port; }
    bool setPortOpen(bool open) override;
    bool portOpen() const override;
    QString errorString() const override { return m_error; }
    bool portInUse() const override { return m_inUse; }
    int inBufferCount() override;
    void discardInBuffer() override;
    int outBufferCount() override;
    void discardOutBuffer() override;
    void output(const QByteArray& data) override;
    QByteArray input() override;
    bool carrierDetect() override;

private:
    void onError(QSerialPort::SerialPortError error);
    void applySettings();
    // Characters the system's driver holds for sending.
    int systemOutCount() const;

    QSerialPort m_serial;
    int m_port = 1;
    QString m_settings = QStringLiteral("9600,N,8,1");
    QString m_error;
    bool m_inUse = false;
    QString m_devicePath;
};

}  // namespace kq
