/*
 * Simulates an AT-command modem in front of a Kq7400Model, on a millisecond timeline that each
 * call supplies. In command state, receive feeds characters through commandChar into lines that
 * executeLine and execute parse. Online, the bytes go to the panel and its replies come back with
 * their delays. One pending event time, m_eventMs, drives dialling, ringing, answering and the
 * panel's hang-up, and advance fires whatever has come due. Each output is queued in m_out with a
 * send time that never goes backwards, and takeOutput collects it.
 */
#include "ModemModel.h"

#include <algorithm>

namespace kq::test {

namespace {

// Event time that means nothing is scheduled; any real time stays below it.
constexpr double kNever = 1e300;
constexpr int kRegisters = 38;

QByteArray digitsOf(const QByteArray& number)
{
    // Keeps only the digits, so "(12) 34-56" and "123456" find the same table entry.
    QByteArray digits;
    for (char c : number) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

QByteArray three(int value)
{
    // Zero-pads to three digits: 7 gives "007"; larger values are not cut.
    return QByteArray::number(value).rightJustified(3, '0');
}

}  // namespace

ModemModel::ModemModel(Kq7400Model& panel) : m_panel(panel)
{
    auto& s = m_factory.s;
    // Every register starts at 0 except those set below.
    s.fill(0);
    s[2] = 43;  // escape character "+"
    s[3] = 13;  // line end
    s[4] = 10;
    s[5] = 8;  // backspace
    s[6] = 2;
    s[7] = 50;  // seconds to wait for a carrier
    s[8] = 2;
    s[9] = 6;
    s[10] = 14;
    s[11] = 95;
    s[12] = 50;  // escape guard time, fiftieths of a second
    // Stored and active profiles start as copies of the factory one; &W, &F and Z later copy
    // between the three.
    m_stored = m_factory;
    m_active = m_factory;
}

void ModemModel::setNumber(const QByteArray& number, Outcome outcome)
{
    m_table.insert(digitsOf(number), outcome);
}

std::vector<ModemModel::Output> ModemModel::takeOutput()
{
    std::vector<Output> out;
    // The swap hands over every queued output and leaves the queue empty.
    out.swap(m_out);
    return out;
}

double ModemModel::nextEventMs() const
{
    double next = m_eventMs;
    // After three escape characters online, the guard's end competes with the scheduled event:
    // with S12 = 50 it falls 1000 ms after the last "+".
    if (m_state == State::Online && m_plusCount == 3)
        next = std::min(next, m_lastPlusMs + 20.0 * m_active.s[12]);
    return next;
}

void ModemModel::send(const QByteArray& bytes, double atMs)
{
    // Empty sends queue nothing.
    if (bytes.isEmpty())
        return;
    // Start times never decrease: a send asked for at 500 ms after one at 800 ms also goes out at
    // 800 ms.
    atMs = std::max(atMs, m_sendFreeMs);
    m_sendFreeMs = atMs;
    m_out.push_back({bytes, atMs});
}

void ModemModel::result(Code code, double atMs)
{
    // Quiet mode drops every result code; numeric mode sends the code's value and a CR, with
    // CONNECT reported as 12 when X is above 0.
    if (m_active.quiet)
        return;
    if (!m_active.verbose) {
        int number = code;
        if (code == CONNECT && m_active.x > 0)
            number = 12;  // CONNECT 9600
        send(QByteArray::number(number) + '\r', atMs);
        return;
    }
    QByteArray text;
    switch (code) {
        case OK:
            text = "OK";
            break;
        case CONNECT:
            text = m_active.x > 0 ? "CONNECT 9600" : "CONNECT";
            break;
        case RING:
            text = "RING";
            break;
        case NO_CARRIER:
            text = "NO CARRIER";
            break;
        case ERROR:
            text = "ERROR";
            break;
        case NO_DIALTONE:
            text = "NO DIALTONE";
            break;
        case BUSY:
            text = "BUSY";
            break;
        case NO_ANSWER:
            text = "NO ANSWER";
            break;
    }
    send("\r\n" + text + "\r\n", atMs);
}

void ModemModel::info(const QByteArray& text, double atMs)
{
    // Verbose mode puts a CR LF before the text as well as after it.
    if (m_active.verbose)
        send("\r\n" + text + "\r\n", atMs);
    else
        send(text + "\r\n", atMs);
}

void ModemModel::receive(const QByteArray& bytes, double nowMs)
{
    // A silent modem ignores input and does not even fire events that are due.
    if (m_faults.silent)
        return;
    // Events due by now fire first, so a call that has already ended is back in command state
    // before these bytes are read.
    advance(nowMs);
    if (m_state == State::Online) {
        onlineBytes(bytes, nowMs);
        return;
    }
    for (char c : bytes)
        commandChar(c, nowMs);
}

void ModemModel::onlineBytes(const QByteArray& bytes, double nowMs)
{
    const double guard = 20.0 * m_active.s[12];
    const char escape = static_cast<char>(m_active.s[2]);
    for (char c : bytes) {
        // Guard-time escape: the first escape must follow at least one guard time without data,
        // and the next two must each come within a guard of the one before; any other byte resets
        // the count. The pluses still reach the panel below.
        if (c == escape && ((m_plusCount == 0 && nowMs - m_lastDataMs >= guard) ||
                            (m_plusCount > 0 && m_plusCount < 3 && nowMs - m_lastPlusMs < guard))) {
            ++m_plusCount;
            m_lastPlusMs = nowMs;
        } else {
            m_plusCount = 0;
        }
        m_lastDataMs = nowMs;
    }
    // Each panel reply goes out after its own delay, and send keeps the order.
    for (const Kq7400Model::Reply& reply : m_panel.receive(bytes))
        send(reply.bytes, nowMs + reply.delayMs);
}

void ModemModel::commandChar(char c, double nowMs)
{
    // The key that aborts is swallowed: it is neither echoed nor added to the line.
    if (m_state == State::Dialling || m_state == State::Answering) {
        // Any key aborts a dial or an answer in progress.
        m_state = State::Command;
        m_eventMs = kNever;
        result(NO_CARRIER, nowMs);
        return;
    }
    // Echo comes before handling, so the closing CR is echoed as well.
    if (m_active.echo)
        send(QByteArray(1, c), nowMs);
    if (c == static_cast<char>(m_active.s[3])) {
        const QByteArray line = m_line;
        m_line.clear();
        executeLine(line, nowMs);
        return;
    }
    if (c == static_cast<char>(m_active.s[5])) {
        // Backspace removes the last character, and does nothing on an empty line; the S4
        // character and NUL are ignored.
        m_line.chop(1);
        return;
    }
    if (c == static_cast<char>(m_active.s[4]) || c == '\0')
        return;
    m_line += c;
    // Only the last 255 characters of an unfinished line are kept.
    if (m_line.size() > 255)
        m_line.remove(0, m_line.size() - 255);
    // "A/" repeats the last command line at once.
    if (m_line.size() >= 2 && m_line.right(2).toUpper() == "A/") {
        m_line.clear();
        executeLine(m_lastLine, nowMs);
    }
}

void ModemModel::executeLine(const QByteArray& raw, double nowMs)
{
    // "AT" may appear anywhere, in either case; whatever comes before it is dropped. The line is
    // logged and kept for "A/" even when it ends in ERROR.
    const qsizetype at = raw.toUpper().indexOf("AT");
    if (at < 0)
        return;  // not a command: ignored
    const QByteArray line = raw.mid(at);
    m_lines.append(line);
    m_lastLine = line;
    if (!m_faults.errorOn.isEmpty() && line.toUpper().contains(m_faults.errorOn)) {
        result(ERROR, nowMs);
        return;
    }
    // Commands that produce their own result code, such as answer, dial and O, set resultDone so
    // no OK follows them.
    bool resultDone = false;
    if (!execute(line.mid(2), nowMs, resultDone))
        result(ERROR, nowMs);
    else if (!resultDone)
        result(OK, nowMs);
}

// One letter's number: the digits that follow it, or 0 when none do.
static int numberAt(const QByteArray& cmds, qsizetype& i, bool& present)
{
    int value = 0;
    present = false;
    while (i < cmds.size() && cmds.at(i) == ' ')
        ++i;
    // Skips blanks, then reads digits, capped at 100000 so a long run cannot overflow; no digits
    // gives 0 with present false, so "E" alone means E0.
    while (i < cmds.size() && cmds.at(i) >= '0' && cmds.at(i) <= '9') {
        value = std::min(value * 10 + (cmds.at(i) - '0'), 100000);
        present = true;
        ++i;
    }
    return value;
}

bool ModemModel::execute(const QByteArray& line, double nowMs, bool& resultDone)
{
    // Parsing runs on an upper-case copy; line keeps the original case so stored and dialled
    // numbers stay as typed.
    const QByteArray cmds = line.toUpper();
    qsizetype i = 0;
    bool present = false;
    auto inRange = [&](int value, int high) { return value >= 0 && value <= high; };
    while (i < cmds.size()) {
        const char c = cmds.at(i++);
        if (c == ' ')
            continue;
        switch (c) {
            case 'E':
            case 'V':
            case 'Q':
            case 'X':
            case 'N':
            case 'L':
            case 'M':
            case 'B':
            case 'H':
            case 'Z':
            case 'I':
            case 'O':
            case 'C': {
                const int n = numberAt(cmds, i, present);
                // X takes 0 to 4, L and M 0 to 3, I 0 to 7, the rest 0 or 1. A number out of range
                // fails the line, but commands before it have already taken effect: "ATE0X9" turns
                // echo off and still answers ERROR.
                const int high = c == 'X' ? 4 : (c == 'L' || c == 'M') ? 3 : c == 'I' ? 7 : 1;
                if (!inRange(n, high))
                    return false;
                if (c == 'E')
                    m_active.echo = n == 1;
                else if (c == 'V')
                    m_active.verbose = n == 1;
                else if (c == 'Q')
                    m_active.quiet = n == 1;
                else if (c == 'X')
                    m_active.x = n;
                else if (c == 'N')
                    m_active.negotiate = n;
                else if (c == 'L')
                    m_active.volume = n;
                else if (c == 'M')
                    m_active.speaker = n;
                else if (c == 'H') {
                    // H0 drops a carrier or stops the ringing; H1 and B, like C, are accepted with
                    // no effect.
                    if (n == 0 && carrier()) {
                        m_state = State::Command;
                        m_eventMs = kNever;
                        m_incoming = false;
                    }
                    if (n == 0 && m_state == State::Ringing) {
                        m_state = State::Command;
                        m_eventMs = kNever;
                    }
                } else if (c == 'Z') {
                    // Z reloads the stored profile and stops parsing, so "ATZE1" leaves echo as it
                    // was stored; the stored numbers are kept.
                    const auto keepS = m_stored;
                    resetTo(keepS);
                    return true;  // the rest of the line is not read
                } else if (c == 'I') {
                    static const char* const texts[] = {"9600",
                                                        "255",
                                                        "OK",
                                                        "SIMULATED MODEM V1.00",
                                                        "DATA ONLY 9600",
                                                        "COUNTRY 0",
                                                        "LINK DIAGNOSTICS: NONE",
                                                        "PRODUCT: 9600 BPS DATA MODEM"};
                    // The range check above keeps n within the eight texts.
                    info(texts[n], nowMs);
                } else if (c == 'O') {
                    // O goes back online only from online command state, and otherwise answers NO
                    // CARRIER; either way its result replaces OK and the rest of the line is
                    // ignored.
                    if (m_state != State::OnlineCommand) {
                        result(NO_CARRIER, nowMs);
                        resultDone = true;
                        return true;
                    }
                    m_state = State::Online;
                    // Escape counting restarts, and the data time is reset, so a new guard period
                    // begins.
                    m_plusCount = 0;
                    m_lastDataMs = nowMs;
                    result(CONNECT, nowMs);
                    resultDone = true;
                    return true;
                }
                break;
            }
            case 'S': {
                const int reg = numberAt(cmds, i, present);
                // S needs a register from 0 to 37; "?" reports it as three digits and "=" sets 0
                // to 255. "S7" alone is accepted and changes nothing, and "S7=" with no digits
                // sets 0.
                if (!present || !inRange(reg, kRegisters - 1))
                    return false;
                auto& s = m_active.s[static_cast<std::size_t>(reg)];
                while (i < cmds.size() && cmds.at(i) == ' ')
                    ++i;
                if (i < cmds.size() && cmds.at(i) == '?') {
                    ++i;
                    info(three(s), nowMs);
                } else if (i < cmds.size() && cmds.at(i) == '=') {
                    ++i;
                    const int v = numberAt(cmds, i, present);
                    if (!inRange(v, 255))
                        return false;
                    s = v;
                }
                break;
            }
            case '&': {
                if (i >= cmds.size())
                    return false;
                const char a = cmds.at(i++);
                if (a == 'Z') {
                    int n = numberAt(cmds, i, present);
                    // &Zn= stores the rest of the line as typed, trimmed, for DS=n, and ends
                    // parsing.
                    if (!inRange(n, 3) || i >= cmds.size() || cmds.at(i) != '=')
                        return false;
                    // The number runs to the end of the line, as typed.
                    m_numbers[static_cast<std::size_t>(n)] = line.mid(i + 1).trimmed();
                    return true;
                }
                const int n = numberAt(cmds, i, present);
                switch (a) {
                    // &F takes only 0; &W0 and &W1 both save into the one stored profile; &Y and
                    // &K are only range-checked.
                    case 'F':
                        if (n != 0)
                            return false;
                        resetTo(m_factory);
                        break;
                    case 'W':
                        if (!inRange(n, 1))
                            return false;
                        m_stored = m_active;
                        break;
                    case 'Y':
                        if (!inRange(n, 1))
                            return false;
                        break;
                    case 'D':
                        if (!inRange(n, 3))
                            return false;
                        m_active.dtr = n;
                        break;
                    case 'Q':
                        if (!inRange(n, 6))
                            return false;
                        m_active.flow = n;
                        break;
                    case 'C':
                        if (!inRange(n, 1))
                            return false;
                        m_active.dcd = n;
                        break;
                    case 'K':
                        if (!inRange(n, 6))
                            return false;
                        break;
                    case 'V':
                        if (!inRange(n, 1))
                            return false;
                        info("ACTIVE PROFILE:\r\n" + profileText(m_active) +
                                 "\r\n\r\nSTORED PROFILE 0:\r\n" + profileText(m_stored) +
                                 "\r\n\r\nTELEPHONE NUMBERS:\r\n0=" + m_numbers[0] + "\r\n1=" +
                                 m_numbers[1] + "\r\n2=" + m_numbers[2] + "\r\n3=" + m_numbers[3],
                             nowMs);
                        break;
                    default:
                        return false;
                }
                break;
            }
            case 'A':
                // An answer is timed to answerMs when a call is ringing and to S7 seconds (50 by
                // default) otherwise. advance then connects only if a call is incoming, and
                // otherwise ends with NO CARRIER.
                if (m_state == State::OnlineCommand || m_state == State::Online)
                    return false;
                m_state = State::Answering;
                m_eventMs = m_incoming || m_rings > 0 ? nowMs + m_timing.answerMs
                                                      : nowMs + 1000.0 * m_active.s[7];
                resultDone = true;
                return true;
            case 'D': {
                if (carrier())
                    return false;
                // Everything after D is the number; "DS=2" dials stored number 2 and "DS" alone
                // dials stored number 0.
                QByteArray number = line.mid(i);
                const QByteArray upper = number.toUpper().trimmed();
                if (upper.startsWith("S=") || upper == "S") {
                    bool ok = true;
                    const int n = upper.size() > 2 ? upper.mid(2).toInt(&ok) : 0;
                    if (!ok || !inRange(n, 3))
                        return false;
                    number = m_numbers[static_cast<std::size_t>(n)];
                }
                dial(number, nowMs);
                // Unless the number ends in ";", the outcome comes later from advance, so the
                // immediate OK is suppressed.
                resultDone = !number.trimmed().endsWith(';');
                return true;
            }
            default:
                return false;
        }
    }
    return true;
}

void ModemModel::resetTo(const Profile& p)
{
    m_active = p;
}

QByteArray ModemModel::profileText(const Profile& p) const
{
    QByteArray text = "B0 E" + QByteArray::number(p.echo) + " L" + QByteArray::number(p.volume) +
                      " M" + QByteArray::number(p.speaker) + " N" +
                      QByteArray::number(p.negotiate) + " Q" + QByteArray::number(p.quiet) + " V" +
                      QByteArray::number(p.verbose) + " X" + QByteArray::number(p.x) + " &C" +
                      QByteArray::number(p.dcd) + " &D" + QByteArray::number(p.dtr) + " &Q" +
                      QByteArray::number(p.flow) + "\r\n";
    for (int r = 0; r < kRegisters; ++r) {
        // Registers print as "S07:050", eight to a line; the trim drops the blank after the last
        // one.
        text += 'S' + three(r).right(2) + ':' + three(p.s[static_cast<std::size_t>(r)]);
        text += (r % 8 == 7) ? "\r\n" : " ";
    }
    return text.trimmed();
}

void ModemModel::dial(const QByteArray& number, double nowMs)
{
    m_dialled.append(number);
    // A dial ending in ";" answers OK a second later and stays in command state.
    if (number.trimmed().endsWith(';')) {
        result(OK, nowMs + 1000);  // dial, then back to command state
        return;
    }
    const QByteArray digits = digitsOf(number);
    const auto found = m_table.constFind(digits);
    // An unknown or empty number waits S7 seconds and then reports NO CARRIER.
    const bool known = found != m_table.constEnd() && !digits.isEmpty();
    m_state = State::Dialling;
    m_dialConnects = false;
    const int x = m_active.x;
    double after = 1000.0 * m_active.s[7];
    m_dialResult = NO_CARRIER;
    // X picks the result: BUSY only at X3 or X4, NO DIALTONE at X2 or X4, NO ANSWER at X1 and
    // above, and NO CARRIER otherwise. No-answer keeps the S7 wait; with X4, a busy number reports
    // BUSY after busyMs.
    if (known) {
        switch (*found) {
            case Outcome::Panel:
                m_dialConnects = true;
                after = m_timing.connectMs;
                break;
            case Outcome::Busy:
                after = m_timing.busyMs;
                m_dialResult = x >= 3 ? BUSY : NO_CARRIER;
                break;
            case Outcome::NoDialTone:
                after = m_timing.dialToneMs;
                m_dialResult = x == 2 || x == 4 ? NO_DIALTONE : NO_CARRIER;
                break;
            case Outcome::NoAnswer:
                m_dialResult = x > 0 ? NO_ANSWER : NO_CARRIER;
                break;
        }
    }
    m_eventMs = nowMs + after;
}

void ModemModel::connect(double nowMs, bool fromIncoming)
{
    m_state = State::Online;
    m_incoming = fromIncoming;
    m_plusCount = 0;
    m_lastDataMs = nowMs;
    // Connecting clears the ring count kept in S1.
    m_active.s[1] = 0;
    m_rings = 0;
    result(CONNECT, nowMs);
    m_eventMs = kNever;
    if (fromIncoming) {
        // The panel sends its report page, then hangs up.
        const QByteArray page = m_panel.datalogPage("000");
        send(page, nowMs + 500);
        m_eventMs = nowMs + 1000 + static_cast<double>(Kq7400Model::wireMs(page.size()));
    }
}

void ModemModel::endCall(double nowMs, Code code)
{
    m_state = State::Command;
    m_eventMs = kNever;
    m_incoming = false;
    m_plusCount = 0;
    result(code, nowMs);
}

void ModemModel::advance(double nowMs)
{
    if (m_faults.silent)
        return;
    // Fires every due event in time order, each at its own time t and not at nowMs, so ring,
    // answer and connect can all catch up in one call.
    for (;;) {
        const double guard = 20.0 * m_active.s[12];
        if (m_state == State::Online && m_plusCount == 3 && nowMs - m_lastPlusMs >= guard) {
            m_plusCount = 0;
            m_state = State::OnlineCommand;
            // The escape's OK is timed at the end of the guard, not at the time of the call.
            result(OK, m_lastPlusMs + guard);
            continue;
        }
        if (nowMs < m_eventMs)
            return;
        const double t = m_eventMs;
        m_eventMs = kNever;
        switch (m_state) {
            case State::Dialling:
                if (m_dialConnects)
                    connect(t, false);
                else
                    endCall(t, m_dialResult);
                break;
            case State::Ringing:
                result(RING, t);
                ++m_rings;
                m_active.s[1] = m_rings;
                // Auto-answer starts once the rings reach S0; with S0 = 0, ringing goes on until
                // ringsBeforeGivingUp is reached.
                if (m_active.s[0] > 0 && m_rings >= m_active.s[0]) {
                    m_state = State::Answering;
                    m_eventMs = t + m_timing.answerMs;
                } else if (m_rings >= m_timing.ringsBeforeGivingUp) {
                    m_state = State::Command;  // the caller gave up
                    m_rings = 0;
                    m_active.s[1] = 0;
                    m_incoming = false;
                } else {
                    m_eventMs = t + m_timing.ringPeriodMs;
                }
                break;
            case State::Answering:
                if (m_incoming)
                    connect(t, true);
                else
                    endCall(t, NO_CARRIER);
                break;
            case State::Online:
            case State::OnlineCommand:
                // An online event is only ever the panel's hang-up that connect schedules after
                // its report.
                endCall(t, NO_CARRIER);  // the panel hung up after its report
                break;
            case State::Command:
                break;
        }
    }
}

void ModemModel::incomingCall(double nowMs)
{
    advance(nowMs);
    // A call rings only while the modem is idle in command state; the event set for now makes the
    // second advance send the first RING at once.
    if (m_faults.silent || m_state != State::Command)
        return;
    m_state = State::Ringing;
    m_incoming = true;
    m_rings = 0;
    m_eventMs = nowMs;
    advance(nowMs);
}

void ModemModel::remoteHangUp(double nowMs)
{
    advance(nowMs);
    // Nothing happens unless carrier() reports a connection.
    if (carrier())
        endCall(nowMs, NO_CARRIER);
}

}  // namespace kq::test
