#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kq::test {

// The simulated device program on its pseudo-terminal, with COM port `port` pointed at it
// (KQ7400_COM<port>) for as long as it runs.
class SimProcess
{
public:
    SimProcess(const QString& program, const QStringList& args, int port = 1)
        : SimProcess(program, args, QStringLiteral("KQ7400_COM%1").arg(port).toLatin1())
    {
    }

    // The same with another variable pointed at the terminal (KQ7400_MODEM1 for --modem).
    SimProcess(const QString& program, const QStringList& args, const QByteArray& variable)
        : m_variable(variable)
    {
        m_process.start(program, args);
        if (!m_process.waitForStarted(5000))
            return;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return;
        }
        m_terminal = m_process.readLine().trimmed();
        qputenv(m_variable.constData(), m_terminal);
    }

    // The program playing a modem that answers at once, with a running panel behind it.
    static SimProcess modem(const QString& program)
    {
        return SimProcess(program,
                          {QStringLiteral("--modem"), QStringLiteral("--quick"),
                           QStringLiteral("--status"), QStringLiteral("running")},
                          QByteArrayLiteral("KQ7400_MODEM1"));
    }

    ~SimProcess() { stop(); }

    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The terminal's path; empty when the program did not start or printed none.
    const QByteArray& terminal() const { return m_terminal; }
    QProcess& process() { return m_process; }

    // Ends the program with SIGTERM (a kill if it does not go) and unmaps the port.
    void stop()
    {
        qunsetenv(m_variable.constData());
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QByteArray m_variable;
    QProcess m_process;
    QByteArray m_terminal;
};

}  // namespace kq::test
