#include <QtSerialControl.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace kq;

namespace {

// A pseudo-terminal whose far end stands in for COM port 1; the line settings the control
// gives its end can be read back on this one.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0)
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            qputenv("KQ7400_COM1", ptsname(m_master));
    }
    ~PseudoTerminal()
    {
        qunsetenv("KQ7400_COM1");
        if (m_master >= 0)
            close(m_master);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return m_master >= 0; }
    // What the control has sent, as far as it has arrived.
    QByteArray received() const
    {
        QByteArray bytes;
        char buffer[256];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return bytes;
            bytes.append(buffer, n);
        }
    }
    termios line() const
    {
        termios t{};
        tcgetattr(m_master, &t);
        return t;
    }

private:
    int m_master = -1;
};

}  // namespace

TEST(QtSerialControlTest, LineSettingsReachAnOpenPortAtOnce)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    QtSerialControl comm;
    comm.setCommPort(1);
    comm.setSettings(QStringLiteral("9600,N,8,1"));
    ASSERT_TRUE(comm.setPortOpen(true)) << comm.errorString().toStdString();

    termios t = pty.line();
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_FALSE(t.c_cflag & CSTOPB);

    comm.setSettings(QStringLiteral("2400,E,7,2"));
    t = pty.line();
    // A pseudo-terminal keeps 8 bits without parity whatever it is told; speed and stop bits
    // show the change.
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(comm.portOpen());
    comm.setPortOpen(false);
}

TEST(QtSerialControlTest, SentCommandSurvivesTheNextDiscardAndCountsAsSent)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    QtSerialControl comm;
    comm.setCommPort(1);
    ASSERT_TRUE(comm.setPortOpen(true)) << comm.errorString().toStdString();

    // The far end has not read the line yet when the next transaction starts with a discard.
    comm.output(">(000PA 000 1*)\r\n");
    EXPECT_EQ(comm.outBufferCount(), 0);
    comm.discardOutBuffer();
    EXPECT_EQ(pty.received(), QByteArray(">(000PA 000 1*)\r\n"));
    comm.setPortOpen(false);
}
