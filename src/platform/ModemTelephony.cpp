#include "ModemTelephony.h"

#include "Clock.h"
#include "QtSerialControl.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <utility>

namespace kq {

namespace {

constexpr int kMaxDevices = 16;
// The modem's result when the far end has gone, framed as it frames every verbal result. Its
// closing line break may be cut off by a line that stalls: the silence after it counts too.
const QByteArray kNoCarrierLine = QByteArrayLiteral("\r\nNO CARRIER\r\n");
constexpr qsizetype kNoCarrierWord = 12;  // "\r\nNO CARRIER" without the closing break
// The modem's escape guard time (S12 = 50, 1 s): it answers "+++" only after that much silence.
constexpr int kModemGuardMs = 1000;
// How long we keep silence before the escape sequence: the guard time and a margin.
constexpr int kGuardMs = kModemGuardMs + 100;
constexpr int kEscapeReplyMs = 2500;
constexpr int kHangUpReplyMs = 3000;
constexpr qsizetype kMaxUnreadData = 65536;

bool isDigits(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The device's initialisation string as sent; an empty one would get no answer at all.
QByteArray initCommand(const LineDevice& d)
{
    const QByteArray init = d.init.trimmed().toLatin1();
    return (init.isEmpty() ? QByteArrayLiteral("AT") : init) + '\r';
}

}  // namespace

std::vector<LineDevice> ConfiguredLineDevices(const SettingsStore& settings)
{
    std::vector<LineDevice> devices;
    auto applySettings = [&](LineDevice& d) {
        if (auto init = settings.value(d.section, QStringLiteral("Init")); init && !init->isEmpty())
            d.init = *init;
        if (auto speed = settings.value(d.section, QStringLiteral("Speed"))) {
            const int value = speed->toInt();
            if (value > 0)
                d.speed = value;
        }
    };
    for (int n = 1; n <= kMaxDevices; ++n) {
        LineDevice d;
        d.section = QStringLiteral("LineDevice%1").arg(n);
        const auto port = settings.value(d.section, QStringLiteral("Port"));
        if (!port || port->isEmpty())
            continue;
        d.port = *port;
        d.name = settings.value(d.section, QStringLiteral("Name")).value_or(QString());
        if (d.name.isEmpty())
            d.name = QStringLiteral("Modem on %1").arg(d.port);
        applySettings(d);
        devices.push_back(d);
    }
    for (int n = 1; n <= kMaxDevices; ++n) {
        const QString variable = QStringLiteral("KQ7400_MODEM%1").arg(n);
        const QString path = qEnvironmentVariable(qPrintable(variable));
        if (path.isEmpty())
            continue;
        LineDevice d;
        d.port = path;
        d.name = QStringLiteral("Modem %1 (%2)").arg(n).arg(path);
        d.section = variable;
        applySettings(d);
        devices.push_back(d);
    }
    return devices;
}

ModemResult ParseModemResult(const QByteArray& line)
{
    const QByteArray t = line.trimmed().toUpper();
    if (isDigits(t)) {
        const int code = t.toInt();
        switch (code) {
            case 0:
                return ModemResult::Ok;
            case 2:
                return ModemResult::Ring;
            case 3:
                return ModemResult::NoCarrier;
            case 4:
                return ModemResult::Error;
            case 6:
                return ModemResult::NoDialTone;
            case 7:
                return ModemResult::Busy;
            case 8:
                return ModemResult::NoAnswer;
            default:
                // 1, 5 and 9 upward are the CONNECT codes of the speeds.
                return code == 1 || code == 5 || (code >= 9 && code <= 99) ? ModemResult::Connect
                                                                           : ModemResult::None;
        }
    }
    if (t == "OK")
        return ModemResult::Ok;
    if (t == "CONNECT" || t.startsWith("CONNECT "))
        return ModemResult::Connect;
    if (t == "RING")
        return ModemResult::Ring;
    if (t == "NO CARRIER")
        return ModemResult::NoCarrier;
    if (t == "ERROR")
        return ModemResult::Error;
    if (t == "NO DIALTONE" || t == "NO DIAL TONE")
        return ModemResult::NoDialTone;
    if (t == "BUSY")
        return ModemResult::Busy;
    if (t == "NO ANSWER")
        return ModemResult::NoAnswer;
    return ModemResult::None;
}

std::vector<std::pair<long, long>> DialResultEvents(ModemResult result)
{
    auto ended = [](long mode) -> std::vector<std::pair<long, long>> {
        return {{LINECALLSTATE_DISCONNECTED, mode}, {LINECALLSTATE_IDLE, 0}};
    };
    switch (result) {
        case ModemResult::Connect:
            return {{LINECALLSTATE_CONNECTED, 0}};
        case ModemResult::Busy:
            return {{LINECALLSTATE_BUSY, 0}, {LINECALLSTATE_IDLE, 0}};
        case ModemResult::NoDialTone:
            return ended(LINEDISCONNECTMODE_NODIALTONE);
        case ModemResult::NoAnswer:
            return ended(LINEDISCONNECTMODE_NOANSWER);
        case ModemResult::NoCarrier:
            return ended(LINEDISCONNECTMODE_UNREACHABLE);
        case ModemResult::Error:
            return ended(LINEDISCONNECTMODE_UNAVAIL);
        case ModemResult::None:
        case ModemResult::Ok:
        case ModemResult::Ring:
            break;
    }
    return {};
}

// What Comm1 reads and writes while a call is attached: the call's data, with the modem's
// own "NO CARRIER" taken out.
class ModemTelephony::CallLine : public SerialControl
{
public:
    explicit CallLine(ModemTelephony& t) : m_t(t) {}

    void setSettings(const QString&) override {}
    void setInBufferSize(int) override {}
    void setOutBufferSize(int) override {}
    void setCommPort(int) override {}
    int commPort() const override { return 0; }
    bool setPortOpen(bool) override { return true; }
    bool portOpen() const override { return true; }
    QString errorString() const override { return {}; }
    int inBufferCount() override
    {
        m_t.pull();
        return m_t.deliverable();
    }
    void discardInBuffer() override
    {
        // All of it, a tail held back for a moment included: the modem's line, begun or whole
        // in it, is still found from what was read out.
        m_t.pull();
        m_t.takeData(static_cast<int>(m_t.m_data.size()));
    }
    int outBufferCount() override { return m_t.m_port ? m_t.m_port->outBufferCount() : 0; }
    void discardOutBuffer() override
    {
        m_t.m_heldOut.clear();
        if (m_t.m_port)
            m_t.m_port->discardOutBuffer();
    }
    void output(const QByteArray& data) override
    {
        m_t.pull();
        if (!m_t.CallConnected())
            return;
        // While the modem's line stands undecided, a modem back in command state would echo or
        // answer what we write, and that would follow its line: it goes once the line is data.
        if (m_t.noCarrierUndecided())
            m_t.m_heldOut += data;
        else
            m_t.m_port->output(data);
    }
    QByteArray input() override
    {
        m_t.pull();
        return m_t.takeData(m_t.deliverable());
    }
    bool carrierDetect() override { return m_t.CallConnected(); }
    // The far end has gone and the window has been told (or is about to be).
    bool callLost() const override { return m_t.m_phase == Phase::Ended; }

private:
    ModemTelephony& m_t;
};

ModemTelephony::ModemTelephony(Clock& clock, SettingsStore& settings, QObject* parent)
    : ModemTelephony(
          clock, ConfiguredLineDevices(settings),
          [](const LineDevice& d) -> std::unique_ptr<SerialControl> {
              auto port = std::make_unique<QtSerialControl>();
              port->setDevicePath(d.port);
              return port;
          },
          parent)
{
    m_settings = &settings;
}

ModemTelephony::ModemTelephony(Clock& clock, std::vector<LineDevice> devices, PortOpener opener,
                               QObject* parent)
    : Telephony(parent),
      m_clock(clock),
      m_devices(std::move(devices)),
      m_opener(std::move(opener)),
      m_index(m_devices.empty() ? -1 : 0),
      m_line(std::make_unique<CallLine>(*this))
{
    connect(&m_timer, &QTimer::timeout, this, &ModemTelephony::Poll);
}

ModemTelephony::~ModemTelephony()
{
    m_timer.stop();
    // No window events from here on: the window that owns this may be half gone.
    m_destroying = true;
    m_answering = false;
    hangUp(false);
    closePort();
}

QStringList ModemTelephony::LineDeviceNames() const
{
    QStringList names;
    for (const LineDevice& d : m_devices)
        names << d.name;
    return names;
}

void ModemTelephony::setLineDeviceIndex(int index)
{
    if (m_phase != Phase::Idle || m_answering)
        return;
    m_index = index >= 0 && index < static_cast<int>(m_devices.size()) ? index : -1;
}

void ModemTelephony::ShowConfigDialog()
{
    if (m_index < 0)
        return;
    LineDevice& d = m_devices[static_cast<std::size_t>(m_index)];
    bool changed = false;
    if (configDialog) {
        changed = configDialog(d);
    } else {
        QDialog dialog;
        dialog.setWindowTitle(d.name);
        auto* form = new QFormLayout(&dialog);
        auto* init = new QLineEdit(d.init, &dialog);
        init->setObjectName(QStringLiteral("txtInit"));
        auto* speed = new QComboBox(&dialog);
        speed->setObjectName(QStringLiteral("cboSpeed"));
        for (int s : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
            speed->addItem(QString::number(s), s);
        speed->setCurrentIndex(qMax(0, speed->findData(d.speed)));
        form->addRow(QStringLiteral("Port:"), new QLineEdit(d.port, &dialog));
        form->itemAt(0, QFormLayout::FieldRole)->widget()->setEnabled(false);
        form->addRow(QStringLiteral("Initialization string:"), init);
        form->addRow(QStringLiteral("Speed:"), speed);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        form->addRow(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        if (dialog.exec() == QDialog::Accepted) {
            d.init = init->text().trimmed();
            d.speed = speed->currentData().toInt();
            changed = true;
        }
    }
    if (changed && m_settings && !d.section.isEmpty()) {
        m_settings->setValue(d.section, QStringLiteral("Init"), d.init);
        m_settings->setValue(d.section, QStringLiteral("Speed"), QString::number(d.speed));
        m_settings->sync();
    }
}

void ModemTelephony::setPollInterval(int ms)
{
    m_pollMs = qMax(0, ms);
    if (m_timer.isActive())
        m_timer.start(m_pollMs);
}

void ModemTelephony::startTimer()
{
    if (!m_timer.isActive())
        m_timer.start(m_pollMs);
}

bool ModemTelephony::openPort(long& failure)
{
    failure = kRequestFailed;
    if (m_index < 0 || !m_opener)
        return false;
    const LineDevice& d = m_devices[static_cast<std::size_t>(m_index)];
    m_port = m_opener(d);
    if (!m_port)
        return false;
    m_port->setSettings(QStringLiteral("%1,N,8,1").arg(d.speed));
    m_port->setInBufferSize(4096);
    m_port->setOutBufferSize(4096);
    if (!m_port->setPortOpen(true)) {
        // Another program holding the port is the line in use.
        if (m_port->portInUse())
            failure = kLineInUse;
        m_port.reset();
        return false;
    }
    m_port->discardInBuffer();
    m_lineBuffer.clear();
    m_data.clear();
    m_readOut.clear();
    m_heldOut.clear();
    m_dropped = false;
    m_offered = false;
    m_carrierHeldOn = false;
    startTimer();
    return true;
}

void ModemTelephony::closePort()
{
    if (m_attached && m_comm)
        m_comm->detachCall();
    m_attached = false;
    m_comm = nullptr;
    if (m_port) {
        m_port->setPortOpen(false);
        m_port.reset();
    }
    m_lineBuffer.clear();
    m_data.clear();
    m_readOut.clear();
    m_heldOut.clear();
    m_dropped = false;
    m_offered = false;
}

long ModemTelephony::PlaceCall(const QString& dialString, SerialControl& comm)
{
    if (m_phase != Phase::Idle || m_answering || m_lent)
        return kLineInUse;
    ++m_requestId;
    const auto dial = DialCharacters(dialString);
    long failure = kRequestFailed;
    if (!dial || !openPort(failure)) {
        if (failure == kLineInUse)
            return kLineInUse;
        // Said by the completion event, as for a request the modem refuses.
        queueDone(kRequestFailed);
        startTimer();
        return kRequestFailed;
    }
    m_dial = dial->toLatin1();
    m_comm = &comm;
    const LineDevice& d = m_devices[static_cast<std::size_t>(m_index)];
    m_port->output(initCommand(d));
    m_phase = Phase::Init;
    m_deadline = m_clock.elapsedMs() + kCommandTimeoutMs;
    return 0;
}

long ModemTelephony::AnswerCalls(SerialControl* comm)
{
    if (!comm) {
        if (!m_answering)
            return 0;
        m_answering = false;
        // While the initialisation string is still under way the modem is on hook: there is
        // nothing to hang up, and a modem that has not answered it would only hold the close.
        if (m_phase != Phase::AnswerInit)
            hangUp(false);
        closePort();
        m_phase = Phase::Idle;
        return 0;
    }
    if (m_answering) {
        m_answerComm = comm;
        return 0;
    }
    if (m_phase != Phase::Idle || m_lent)
        return kLineInUse;
    long failure = kRequestFailed;
    if (!openPort(failure))
        return failure;
    m_answering = true;
    m_answerComm = comm;
    const LineDevice& d = m_devices[static_cast<std::size_t>(m_index)];
    m_port->output(initCommand(d));
    m_phase = Phase::AnswerInit;
    m_deadline = m_clock.elapsedMs() + kCommandTimeoutMs;
    return 0;
}

SerialControl* ModemTelephony::LendPort()
{
    if (m_lent || m_busy)
        return nullptr;
    const bool idle = m_phase == Phase::Idle && !m_answering;
    if (m_phase == Phase::AnswerInit) {
        // The initialisation string may reset what the borrower is about to set (an "&F" or
        // "Z" clears the auto-answer register): it is seen through first.
        m_busy = true;
        m_lendWaiting = true;
        m_lendEnded = false;
        waitResult(static_cast<int>(qMax<qint64>(0, m_deadline - m_clock.elapsedMs())));
        const bool ended = m_lendEnded;
        m_lendWaiting = false;
        m_lendEnded = false;
        m_busy = false;
        if (ended || !m_port || m_phase != Phase::AnswerInit)
            return nullptr;
        m_carrierHeldOn = m_port->carrierDetect();
        m_phase = Phase::Listening;
    }
    if (!idle && m_phase != Phase::Listening)
        return nullptr;
    if (idle) {
        long failure = kRequestFailed;
        if (!openPort(failure))
            return nullptr;
    }
    // What the modem said before the loan (a RING, say) is no answer to the borrower's command.
    pull();
    m_lineBuffer.clear();
    m_port->discardInBuffer();
    m_lent = true;
    m_lentOpened = idle;
    return m_port.get();
}

void ModemTelephony::EndLend()
{
    if (m_lendWaiting)
        m_lendEnded = true;
}

void ModemTelephony::ReturnPort()
{
    if (!m_lent)
        return;
    m_lent = false;
    if (m_lentOpened && m_phase == Phase::Idle && !m_answering)
        closePort();
    m_lentOpened = false;
}

long ModemTelephony::HangUp()
{
    return hangUp(false);
}

void ModemTelephony::Poll()
{
    if (m_inPoll || m_busy)
        return;
    m_inPoll = true;
    QPointer<ModemTelephony> self(this);
    step();
    while (!m_events.empty()) {
        const Event e = m_events.front();
        m_events.pop_front();
        if (e.done)
            emit PlaceCallDone(e.a, e.b);
        else
            emit CallState(e.a, e.b);
        if (!self)
            return;  // a handler closed the window that owned this control
    }
    m_inPoll = false;
    if (!m_port && m_events.empty())
        m_timer.stop();
}

void ModemTelephony::step()
{
    if (!m_port || m_lent)
        return;
    pull();
    const qint64 now = m_clock.elapsedMs();
    switch (m_phase) {
        case Phase::Init:
            while (auto line = nextLine()) {
                const ModemResult r = ParseModemResult(*line);
                if (r == ModemResult::Ok) {
                    m_carrierHeldOn = m_port->carrierDetect();
                    m_port->output("ATD" + m_dial + '\r');
                    queueDone(0);
                    queueState(LINECALLSTATE_DIALING);
                    m_phase = Phase::Dialling;
                    m_deadline = now + kDialTimeoutMs;
                    return;
                }
                if (r == ModemResult::Error) {
                    queueDone(kRequestFailed);
                    endAttempt();
                    return;
                }
            }
            if (now >= m_deadline) {
                queueDone(kRequestFailed);
                endAttempt();
            }
            return;
        case Phase::Dialling:
            while (auto line = nextLine()) {
                const ModemResult r = ParseModemResult(*line);
                const auto events = DialResultEvents(r);
                if (events.empty())
                    continue;
                for (const auto& [state, parameter] : events)
                    queueState(state, parameter);
                if (r == ModemResult::Connect)
                    connected(m_comm);
                else
                    endAttempt();
                return;
            }
            if (now >= m_deadline) {
                m_port->output("\r");  // any character ends the dial
                queueState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER);
                queueState(LINECALLSTATE_IDLE);
                endAttempt();
            }
            return;
        case Phase::AnswerInit:
            while (auto line = nextLine()) {
                const ModemResult r = ParseModemResult(*line);
                if (r == ModemResult::Ok || r == ModemResult::Error) {
                    m_carrierHeldOn = m_port->carrierDetect();
                    m_phase = Phase::Listening;
                    break;
                }
            }
            if (m_phase == Phase::AnswerInit && now >= m_deadline)
                m_phase = Phase::Listening;
            if (m_phase == Phase::Listening)
                step();
            return;
        case Phase::Listening:
            while (auto line = nextLine()) {
                const ModemResult r = ParseModemResult(*line);
                if (r == ModemResult::Ring) {
                    m_offered = true;
                    queueState(LINECALLSTATE_OFFERING);
                } else if (r == ModemResult::Connect) {
                    queueState(LINECALLSTATE_ACCEPTED);
                    queueState(LINECALLSTATE_CONNECTED);
                    connected(m_answerComm);
                    return;
                }
            }
            return;
        case Phase::Connected:
            if (m_dropped && (m_data.isEmpty() || now - m_dropMs >= kDeliveryGraceMs)) {
                queueState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL);
                queueState(LINECALLSTATE_IDLE);
                m_phase = Phase::Ended;
            }
            return;
        case Phase::Idle:
        case Phase::Ended:
            return;
    }
}

void ModemTelephony::endAttempt()
{
    m_phase = Phase::Ended;
}

void ModemTelephony::connected(SerialControl* comm)
{
    m_phase = Phase::Connected;
    m_dropped = false;
    m_offered = false;
    m_carrierSeen = carrierUp();
    // What came after the CONNECT line is the call's first data.
    m_data.clear();
    m_readOut.clear();
    m_heldOut.clear();
    m_lastDataMs = m_clock.elapsedMs();
    takeCallData(std::exchange(m_lineBuffer, {}));
    m_comm = comm;
    m_attached = false;
    if (comm) {
        m_attached = comm->attachCall(*m_line, [this] {
            m_attached = false;
            hangUp(true);
        });
    }
    pull();  // a drop already in the data
}

void ModemTelephony::pull()
{
    if (!m_port || !m_port->portOpen())
        return;
    if (m_phase == Phase::Connected && m_dropped)
        return;  // nothing after the drop belongs to the call
    const QByteArray in = m_port->inBufferCount() > 0 ? m_port->input() : QByteArray();
    if (m_phase != Phase::Connected) {
        if (in.isEmpty())
            return;
        m_lineBuffer += in;
        if (m_skipLf && m_lineBuffer.startsWith('\n'))
            m_lineBuffer.remove(0, 1);
        m_skipLf = false;
        if (m_lineBuffer.size() > 4096)
            m_lineBuffer.remove(0, m_lineBuffer.size() - 4096);
        return;
    }
    takeCallData(in);
    findCallEnd();
}

void ModemTelephony::takeCallData(const QByteArray& in)
{
    if (in.isEmpty())
        return;
    m_data += (m_skipLf && in.startsWith('\n')) ? in.mid(1) : in;
    m_skipLf = false;
    m_lastDataMs = m_clock.elapsedMs();
    // Nobody reading: keep what a serial port's receive buffer would, the newest.
    if (m_data.size() > kMaxUnreadData)
        m_data.remove(0, m_data.size() - kMaxUnreadData);
}

void ModemTelephony::findCallEnd()
{
    if (m_dropped)
        return;
    const qsizetype tail = noCarrierTail();
    const bool word = tail >= kNoCarrierWord;
    const bool quiet = m_clock.elapsedMs() - m_lastDataMs >= kHoldBackMs;
    bool ended = false;
    if (carrierUp()) {
        m_carrierSeen = true;
    } else if (m_carrierSeen) {
        // Carrier detect counts only on a port that has shown it up during this call; there it
        // alone tells. Its drop ends the call once a modem's line it may have begun has come.
        ended = word || tail == 0 || quiet;
    } else {
        // Elsewhere the modem's "NO CARRIER" ends the call only as a line of its own with
        // nothing after it: a panel's page goes on within milliseconds, a modem back in
        // command state says nothing more.
        ended = word && quiet;
    }
    if (ended) {
        m_heldOut.clear();
        if (word)
            m_data.chop(qMin(tail, m_data.size()));
        m_dropped = true;
        m_dropMs = m_clock.elapsedMs();
    } else if (!m_heldOut.isEmpty() && !noCarrierUndecided()) {
        m_port->output(std::exchange(m_heldOut, {}));
    }
}

bool ModemTelephony::noCarrierUndecided() const
{
    return !m_carrierSeen && noCarrierTail() >= kNoCarrierWord;
}

bool ModemTelephony::carrierUp()
{
    // A modem left to hold the line on (&C0) shows it up on hook as well.
    return !m_carrierHeldOn && m_port->carrierDetect();
}

qsizetype ModemTelephony::noCarrierTail() const
{
    // Its start may have been read out already, when the line stalled in the middle of it, and
    // all of it when the reader discarded what waited.
    const qsizetype n = kNoCarrierLine.size();
    const QByteArray tail =
        m_data.size() >= n ? m_data.right(n) : m_readOut.right(n - m_data.size()) + m_data;
    for (qsizetype len = tail.size(); len >= 1; --len) {
        if (tail.endsWith(QByteArrayView(kNoCarrierLine.constData(), len)))
            return len;
    }
    return 0;
}

std::optional<QByteArray> ModemTelephony::nextLine()
{
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < m_lineBuffer.size(); ++i) {
            if (m_lineBuffer.at(i) == '\r' || m_lineBuffer.at(i) == '\n') {
                end = i;
                break;
            }
        }
        if (end < 0)
            return std::nullopt;
        QByteArray line = m_lineBuffer.left(end).trimmed();
        // A CR LF pair ends one line: the LF must not start the call's data after CONNECT.
        if (m_lineBuffer.at(end) == '\r' && end + 1 < m_lineBuffer.size() &&
            m_lineBuffer.at(end + 1) == '\n')
            ++end;
        m_skipLf = m_lineBuffer.at(end) == '\r' && end + 1 == m_lineBuffer.size();
        m_lineBuffer.remove(0, end + 1);
        if (!line.isEmpty())
            return line;
    }
}

int ModemTelephony::deliverable() const
{
    const auto size = static_cast<int>(m_data.size());
    if (m_dropped || m_clock.elapsedMs() - m_lastDataMs >= kHoldBackMs)
        return size;
    // A tail that may be the start of the modem's line, its line break alone included, waits a
    // moment for the rest.
    return size - static_cast<int>(qMin(noCarrierTail(), m_data.size()));
}

QByteArray ModemTelephony::takeData(int count)
{
    const QByteArray taken = m_data.left(count);
    m_data.remove(0, count);
    m_readOut = (m_readOut + taken).right(kNoCarrierLine.size());
    return taken;
}

void ModemTelephony::wait(int ms)
{
    if (m_destroying)
        m_clock.sleep(ms);
    else
        m_clock.waitUntil(ms, [] { return false; });
}

bool ModemTelephony::waitResult(int ms)
{
    // Without window events a real port takes nothing in: give the modem its guard time to
    // act on what was sent and go on, so that closing never hangs.
    if (m_destroying)
        ms = qMin(ms, kGuardMs);
    const qint64 end = m_clock.elapsedMs() + ms;
    for (;;) {
        pull();
        while (auto line = nextLine()) {
            const ModemResult r = ParseModemResult(*line);
            if (r == ModemResult::Ok)
                return true;
            if (r == ModemResult::Error)
                return false;
        }
        if (m_clock.elapsedMs() >= end || !m_port || !m_port->portOpen() || m_lendEnded)
            return false;
        wait(10);
    }
}

long ModemTelephony::hangUp(bool fromComm)
{
    // While listening there is only something to end once a call has rung: the modem may be
    // answering it.
    if (m_phase == Phase::Idle || (m_phase == Phase::Listening && !m_offered) || m_busy)
        return 0;
    m_busy = true;
    m_events.clear();
    bool ok = true;
    const Phase phase = m_phase;
    const bool live = phase == Phase::Connected && !m_dropped;
    // From here on, what the modem says is command-state text.
    m_phase = Phase::Ended;
    m_lineBuffer.clear();
    if (m_port && m_port->portOpen()) {
        if (phase == Phase::Init || phase == Phase::Dialling || phase == Phase::AnswerInit ||
            phase == Phase::Listening) {
            // Ends a dial or an answer in progress, which would otherwise take the first
            // character of the next command for that and drop the rest.
            m_port->output("\r");
            wait(200);
            pull();
            m_lineBuffer.clear();
            m_port->output("ATH0\r");
            ok = waitResult(kHangUpReplyMs);
        } else if (live) {
            wait(kGuardMs);
            m_port->output("+++");
            // Until its guard time has passed the modem is still on line: whatever comes is the
            // call's data, an "OK" in a page included, and a command sent now would void the
            // escape.
            const qint64 escapeMs = m_clock.elapsedMs();
            const qint64 guardEnd = escapeMs + kModemGuardMs;
            while (m_clock.elapsedMs() < guardEnd && m_port->portOpen()) {
                pull();
                m_lineBuffer.clear();
                wait(static_cast<int>(qMin<qint64>(10, guardEnd - m_clock.elapsedMs())));
            }
            waitResult(kGuardMs - kModemGuardMs + kEscapeReplyMs);
            // The modem counts its guard time from the last '+' it has received, a moment after
            // we wrote it: an answer read just before (a page's line) must not send the command
            // inside it.
            wait(static_cast<int>(qMax<qint64>(0, escapeMs + kGuardMs - m_clock.elapsedMs())));
            m_port->output("ATH0\r");
            ok = waitResult(kHangUpReplyMs);
        }
    }
    if (fromComm)
        m_attached = false;  // Comm1 has let go already
    if (m_attached && m_comm)
        m_comm->detachCall();
    m_attached = false;
    m_comm = nullptr;
    m_data.clear();
    m_readOut.clear();
    m_heldOut.clear();
    m_dropped = false;
    m_offered = false;
    m_lineBuffer.clear();
    if (m_answering) {
        m_phase = Phase::Listening;
    } else {
        closePort();
        m_phase = Phase::Idle;
    }
    m_events.clear();
    m_busy = false;
    return ok ? 0 : kRequestFailed;
}

}  // namespace kq
