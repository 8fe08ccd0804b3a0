#pragma once

#include "Kq7400Model.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <array>
#include <vector>

namespace kq::test {

// How a simulated modem misbehaves. All off by default.
struct ModemFaults
{
    bool silent = false;  // answers nothing, echoes nothing, dials nothing
    QByteArray errorOn;   // a command line holding this text (upper case) answers ERROR
};

// An AT command modem between the computer's serial port and a telephone line, with a
// KQ-7400 at the far end of the line. Knows nothing about clocks: the host passes the time
// (ms on any monotonic scale) with every call and collects what the modem sends.
class ModemModel
{
public:
    // What dialling a number reaches.
    enum class Outcome { Panel, Busy, NoDialTone, NoAnswer };

    struct Output
    {
        QByteArray bytes;
        double atMs = 0;  // when the first byte may go out
    };

    explicit ModemModel(Kq7400Model& panel);

    // Numbers are compared by their digits only; a number not in the table rings out
    // unanswered.
    void setNumber(const QByteArray& number, Outcome outcome);
    ModemFaults& faults() { return m_faults; }

    // Bytes from the computer.
    void receive(const QByteArray& bytes, double nowMs);
    // Lets time pass: dial outcomes, rings, auto-answer, escape guard time, the panel's call.
    void advance(double nowMs);
    // What the modem has sent since the last call, in order.
    std::vector<Output> takeOutput();
    // The next time advance() has something to do; a large value when nothing waits.
    double nextEventMs() const;

    // The panel calls in: RING every ring period until answered (after S0 rings when S0 is
    // not 0, or by ATA) or until it gives up. Once connected it sends its report page and
    // hangs up.
    void incomingCall(double nowMs);
    // The far end hangs up a connected call.
    void remoteHangUp(double nowMs);

    bool carrier() const { return m_state == State::Online || m_state == State::OnlineCommand; }
    bool online() const { return m_state == State::Online; }
    bool ringing() const { return m_state == State::Ringing; }
    int reg(int n) const { return m_active.s.at(static_cast<std::size_t>(n)); }
    QByteArray storedNumber(int n) const { return m_numbers.at(static_cast<std::size_t>(n)); }
    // Every command line received in command state, without its CR.
    const QList<QByteArray>& commandLines() const { return m_lines; }
    // Every number dialled, as dialled.
    const QList<QByteArray>& dialled() const { return m_dialled; }

    // How long the line takes; a demonstration may shorten all of it.
    struct Timing
    {
        double ringPeriodMs = 6000;
        double dialToneMs = 2000;  // until NO DIALTONE
        double busyMs = 4000;      // until BUSY
        double connectMs = 8000;   // dial to CONNECT
        double answerMs = 3000;    // answering to CONNECT
        int ringsBeforeGivingUp = 8;
    };
    Timing& timing() { return m_timing; }

private:
    enum class State { Command, Dialling, Ringing, Answering, Online, OnlineCommand };
    enum Code {
        OK = 0,
        CONNECT = 1,
        RING = 2,
        NO_CARRIER = 3,
        ERROR = 4,
        NO_DIALTONE = 6,
        BUSY = 7,
        NO_ANSWER = 8
    };

    struct Profile
    {
        bool echo = true;
        bool verbose = true;
        bool quiet = false;
        int x = 4;
        int dtr = 2;   // &D
        int flow = 5;  // &Q
        int dcd = 1;   // &C
        int speaker = 1;
        int volume = 2;
        int negotiate = 1;  // N
        std::array<int, 38> s{};
    };

    void commandChar(char c, double nowMs);
    void executeLine(const QByteArray& line, double nowMs);
    // Runs the commands of one line; false when one of them is refused.
    bool execute(const QByteArray& cmds, double nowMs, bool& resultDone);
    void dial(const QByteArray& number, double nowMs);
    void connect(double nowMs, bool fromIncoming);
    void endCall(double nowMs, Code code);
    void result(Code code, double atMs);
    void info(const QByteArray& text, double atMs);
    void send(const QByteArray& bytes, double atMs);
    void resetTo(const Profile& p);
    QByteArray profileText(const Profile& p) const;
    void onlineBytes(const QByteArray& bytes, double nowMs);

    Kq7400Model& m_panel;
    ModemFaults m_faults;
    Timing m_timing;
    QMap<QByteArray, Outcome> m_table;
    State m_state = State::Command;
    Profile m_factory;
    Profile m_stored;
    Profile m_active;
    std::array<QByteArray, 4> m_numbers;
    QByteArray m_line;
    QByteArray m_lastLine;
    QList<QByteArray> m_lines;
    QList<QByteArray> m_dialled;
    std::vector<Output> m_out;
    double m_sendFreeMs = 0;         // output keeps its order
    double m_eventMs = 1e300;        // dial outcome, next ring, answer
    Code m_dialResult = NO_CARRIER;  // what the dial in progress ends with
    bool m_dialConnects = false;
    int m_rings = 0;
    bool m_incoming = false;  // the connected call is the panel's
    // "+++" escape
    double m_lastDataMs = -1e300;
    double m_lastPlusMs = 0;
    int m_plusCount = 0;
};

}  // namespace kq::test
