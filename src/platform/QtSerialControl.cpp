#include "QtSerialControl.h"

#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#include <termios.h>
#endif

namespace kq {

namespace {

QSerialPort::Parity parityOf(const QString& p)
{
    const QString u = p.toUpper();
    if (u == QLatin1String("E"))
        return QSerialPort::EvenParity;
    if (u == QLatin1String("O"))
        return QSerialPort::OddParity;
    if (u == QLatin1String("M"))
        return QSerialPort::MarkParity;
    if (u == QLatin1String("S"))
        return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

}  // namespace

QtSerialControl::QtSerialControl()
{
    QObject::connect(&m_serial, &QSerialPort::errorOccurred, &m_serial,
                     [this](QSerialPort::SerialPortError e) { onError(e); });
}

QtSerialControl::~QtSerialControl() = default;

QString QtSerialControl::deviceForPort(int port)
{
    const QString mapped =
        qEnvironmentVariable(qPrintable(QStringLiteral("KQ7400_COM%1").arg(port)));
    if (!mapped.isEmpty())
        return mapped;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
#endif
}

void QtSerialControl::setSettings(const QString& settings)
{
    m_settings = settings;
    // Callers change the line of an open port (the modem set-up, host mode): at once.
    if (m_serial.isOpen())
        applySettings();
}

void QtSerialControl::applySettings()
{
    // "9600,N,8,1"
    const QStringList parts = m_settings.split(QLatin1Char(','));
    m_serial.setBaudRate(parts.value(0, QStringLiteral("9600")).toInt());
    m_serial.setParity(parityOf(parts.value(1, QStringLiteral("N"))));
    m_serial.setDataBits(
        static_cast<QSerialPort::DataBits>(parts.value(2, QStringLiteral("8")).toInt()));
    m_serial.setStopBits(parts.value(3) == QLatin1String("2") ? QSerialPort::TwoStop
                                                              : QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
}

void QtSerialControl::setInBufferSize(int size)
{
    // Takes effect on an open port as well.
    m_serial.setReadBufferSize(qMax(0, size));
}

// The port writes everything it is given; there is no transmit buffer size to keep.
void QtSerialControl::setOutBufferSize(int) {}

void QtSerialControl::setCommPort(int port)
{
    m_port = port;
}

bool QtSerialControl::setPortOpen(bool open)
{
    if (!open) {
        if (m_serial.isOpen())
            m_serial.close();
        return true;
    }
    if (m_serial.isOpen())
        return true;
    m_inUse = false;
    if (m_devicePath.isEmpty() && (m_port < 1 || m_port > 4)) {
        m_error = QStringLiteral("Invalid port number");
        return false;
    }
    m_serial.setPortName(m_devicePath.isEmpty() ? deviceForPort(m_port) : m_devicePath);
    if (!m_serial.open(QIODevice::ReadWrite)) {
        m_error = m_serial.errorString();
        // Busy, locked by another program, or access denied all come back as this code.
        m_inUse = m_serial.error() == QSerialPort::PermissionError;
        return false;
    }
    applySettings();
    m_error.clear();
    return true;
}

bool QtSerialControl::portOpen() const
{
    return m_serial.isOpen();
}

int QtSerialControl::inBufferCount()
{
    if (!m_serial.isOpen())
        return 0;
    return static_cast<int>(qMin<qint64>(m_serial.bytesAvailable(), INT_MAX));
}

void QtSerialControl::discardInBuffer()
{
    if (!m_serial.isOpen())
        return;
    m_serial.clear(QSerialPort::Input);
    m_serial.readAll();
}

int QtSerialControl::systemOutCount() const
{
#ifdef Q_OS_UNIX
    int queued = 0;
    if (m_serial.isOpen() && ::ioctl(static_cast<int>(m_serial.handle()), TIOCOUTQ, &queued) == 0)
        return qMax(0, queued);
#endif
    return 0;
}

int QtSerialControl::outBufferCount()
{
    if (!m_serial.isOpen())
        return 0;
    m_serial.flush();
    // What the driver still holds is not on the wire yet either.
    return static_cast<int>(qMin<qint64>(m_serial.bytesToWrite() + systemOutCount(), INT_MAX));
}

void QtSerialControl::discardOutBuffer()
{
    if (!m_serial.isOpen())
        return;
    // Only characters that have not left are dropped. Flushing a driver queue that reports
    // none would, on a pseudo-terminal, throw away a command the far end simply has not read
    // yet.
    if (m_serial.bytesToWrite() > 0 || systemOutCount() > 0)
        m_serial.clear(QSerialPort::Output);
}

void QtSerialControl::output(const QByteArray& data)
{
    if (m_serial.isOpen()) {
        m_serial.write(data);
        m_serial.flush();
    }
}

QByteArray QtSerialControl::input()
{
    if (!m_serial.isOpen())
        return {};
    return m_serial.readAll();
}

bool QtSerialControl::carrierDetect()
{
    if (!m_serial.isOpen())
        return false;
    // A port without modem lines (a pseudo-terminal) cannot tell; that reads as no carrier.
    const QSerialPort::PinoutSignals pins = m_serial.pinoutSignals();
    return pins.testFlag(QSerialPort::DataCarrierDetectSignal);
}

void QtSerialControl::onError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    m_error = m_serial.errorString();
    // An adapter pulled out while open: close, so that waits end and nothing is left queued.
    if (error == QSerialPort::ResourceError && m_serial.isOpen())
        m_serial.close();
}

}  // namespace kq
