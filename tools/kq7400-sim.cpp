// A simulated KQ-7400 on a pseudo-terminal. Prints the terminal's path as its first line,
// then answers on it until SIGTERM or SIGINT. Point the program at it with
// KQ7400_COM1=<path>. With --modem it plays a modem with the panel at the far end of its
// telephone line instead (KQ7400_MODEM1=<path>).

#include "Kq7400Model.h"
#include "ModemModel.h"

#include <QCommandLineParser>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>

using kq::test::Kq7400Model;
using kq::test::ModemModel;

namespace {

// Each flag is set only by onSignal and cleared by the main loop once it has acted on it; volatile
// sig_atomic_t lets a write made in the handler be seen by the loop.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_callIn = 0;
volatile std::sig_atomic_t g_hangUp = 0;

// SIGUSR1 asks for a call from the panel and SIGUSR2 for the far end to hang up; every other
// signal it is installed for (SIGTERM, SIGINT, SIGHUP) ends the loop. It only sets flags; the loop
// does the work.
void onSignal(int sig)
{
    if (sig == SIGUSR1)
        g_callIn = 1;
    else if (sig == SIGUSR2)
        g_hangUp = 1;
    else
        g_stop = 1;
}

// Monotonic milliseconds as a double. This is the scale that ModemModel and Writer compare times
// on, and changes to the wall clock do not move it.
double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Replies waiting to go out; with pacing, character i goes when its stop bit would be in.
struct Outgoing
{
    // The reply's characters in order; the first one may go at startMs.
    QByteArray bytes;
    double startMs = 0;
    // How many characters of bytes have been written so far.
    qsizetype sent = 0;
};

// What goes out on the terminal, in order; with pacing, character i goes when its stop bit
// would be in.
class Writer
{
public:
    Writer(int master, bool pace) : m_master(master), m_pace(pace) {}

    bool pace() const { return m_pace; }

    // Queues bytes whose first character may go at startMs (after what is queued already).
    void queue(const QByteArray& bytes, double startMs)
    {
        if (bytes.isEmpty())
            return;
        // With pacing, replies never overlap on the wire. For example, a 10-character reply queued
        // at 100 holds the line until 100 + 10·kCharMs, so a reply queued at 101 starts at that
        // later time.
        if (m_pace)
            startMs = std::max(startMs, m_lineFreeMs);
        m_lineFreeMs = startMs + static_cast<double>(bytes.size()) * Kq7400Model::kCharMs;
        m_out.push_back({bytes, startMs, 0});
    }

    // Writes what is due; returns ms until the next character is due, or -1 when idle.
    double flush()
    {
        // Only the front reply is written. The loop returns while it is unfinished, so a later
        // reply never overtakes an earlier one.
        while (!m_out.empty()) {
            Outgoing& o = m_out.front();
            const double now = nowMs();
            // due is how many characters should be out by now. Without pacing it is all of them
            // once startMs has passed. With pacing it is floor(elapsed / kCharMs), capped at the
            // reply's length: after 3.5 character times, 3 are due, and character 0 becomes due
            // one full character time after startMs.
            qsizetype due = o.bytes.size();
            if (now < o.startMs)
                due = 0;
            else if (m_pace)
                due = std::min<qsizetype>(
                    o.bytes.size(),
                    static_cast<qsizetype>((now - o.startMs) / Kq7400Model::kCharMs));
            if (due > o.sent) {
                // A partial write advances sent by what was taken; the rest is tried on the next
                // flush.
                const ssize_t n = ::write(m_master, o.bytes.constData() + o.sent,
                                          static_cast<size_t>(due - o.sent));
                // Nobody reading and the terminal's buffer full: the characters are lost, as
                // on a cable with nothing at its end.
                o.sent = n > 0 ? o.sent + n : due;
            }
            // With pacing, the wake-up is when character sent+1 falls due. Without pacing it is
            // startMs, which lies in the past after a partial write, so the max gives 0 and the
            // loop retries at once.
            if (o.sent < o.bytes.size()) {
                const double next =
                    m_pace ? o.startMs + static_cast<double>(o.sent + 1) * Kq7400Model::kCharMs
                           : o.startMs;
                return std::max(0.0, next - nowMs());
            }
            // Done with this reply; move on to the next one in the same call.
            m_out.pop_front();
        }
        // -1 tells the loop that no timeout is needed for output.
        return -1;
    }

private:
    int m_master;
    bool m_pace;
    double m_lineFreeMs = 0;
    std::deque<Outgoing> m_out;
};

// The panel on the end of the cable.
class Line
{
public:
    Line(Writer& writer, Kq7400Model& model) : m_writer(writer), m_model(model) {}

    // Splits the input into lines that end in '\n' and keep it. It records when the first
    // character of each line arrived, which is what pacing measures the command's wire time from.
    void take(const QByteArray& bytes)
    {
        const double now = nowMs();
        for (char c : bytes) {
            if (m_pending.isEmpty())
                m_lineStartMs = now;
            m_pending += c;
            if (c == '\n') {
                handle(m_pending);
                m_pending.clear();
            }
        }
        // Text with no newline yet is cut to its newest kInputBuffer bytes, dropping the oldest.
        // This is checked only after the whole chunk has been scanned.
        if (m_pending.size() > Kq7400Model::kInputBuffer)
            m_pending.remove(0, m_pending.size() - Kq7400Model::kInputBuffer);
    }

private:
    void handle(const QByteArray& line)
    {
        // No reply means the model stays silent for this line, and nothing is queued.
        const auto reply = m_model.command(line);
        if (!reply)
            return;
        // Worked as now + delayMs. With pacing the reply can start no earlier than the moment the
        // command's last character would have finished arriving.
        double start = nowMs();
        if (m_writer.pace()) {
            // The command itself needed its wire time before the device could answer.
            start = std::max(
                start, m_lineStartMs + static_cast<double>(line.size()) * Kq7400Model::kCharMs);
        }
        m_writer.queue(reply->bytes, start + reply->delayMs);
    }

    Writer& m_writer;
    Kq7400Model& m_model;
    QByteArray m_pending;
    double m_lineStartMs = 0;
};

// A modem on the cable, with the panel at the far end of its telephone line.
class ModemLine
{
public:
    ModemLine(Writer& writer, ModemModel& modem) : m_writer(writer), m_modem(modem) {}

    void take(const QByteArray& bytes)
    {
        // Raw bytes go straight to the modem, which does its own line and escape handling;
        // whatever it wants sent is queued at once.
        m_modem.receive(bytes, nowMs());
        collect();
    }
    // Lets the line's time pass; returns ms until the modem has something to do, or -1.
    double tick()
    {
        const double now = nowMs();
        m_modem.advance(now);
        collect();
        const double next = m_modem.nextEventMs();
        // nextEventMs() gives a huge value when nothing waits, which becomes -1 (idle); otherwise
        // it is ms from now, never negative.
        return next > 1e200 ? -1 : std::max(0.0, next - now);
    }

private:
    void collect()
    {
        // atMs is already on nowMs()'s scale, so it serves directly as the writer's start time;
        // Writer still keeps the order and, with pacing, the spacing.
        for (const ModemModel::Output& o : m_modem.takeOutput())
            m_writer.queue(o.bytes, o.atMs);
    }

    Writer& m_writer;
    ModemModel& m_modem;
};

// Returns the master descriptor, and fills slavePath and slave, on success. On any failure it
// prints the error and returns -1.
int openTerminal(QByteArray& slavePath, int& slave)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("kq7400-sim: pseudo-terminal");
        return -1;
    }
    const char* name = ptsname(master);
    if (!name) {
        std::perror("kq7400-sim: ptsname");
        return -1;
    }
    slavePath = name;
    // Holding the far end open keeps the terminal alive while no program has it open, so
    // a program can close the port and open it again.
    slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror("kq7400-sim: open");
        return -1;
    }
    // Raw mode (no echo, no line editing, no CR/NL translation) at 9600 baud, so a program opening
    // the terminal gets the bytes unchanged.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);
    // The master is non-blocking, so Writer::flush never stalls the loop when the terminal's
    // buffer is full.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

}  // namespace

int main(int argc, char** argv)
{
    // parse() takes this list directly, so no application object is needed, unlike process().
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated KQ-7400 on a pseudo-terminal. Prints the terminal's path "
                       "as the first line; ends on SIGTERM or SIGINT."));
    parser.addHelpOption();
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Answer at 9600 bit/s, 10 bits a character."));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
                                      QStringLiteral("Firmware date text (default 07/23/01)."),
                                      QStringLiteral("date"));
    const QCommandLineOption status(QStringLiteral("status"),
                                    QStringLiteral("manual (default), running or warning."),
                                    QStringLiteral("state"));
    const QCommandLineOption records(QStringLiteral("records"),
                                     QStringLiteral("Datalog records stored (default 100)."),
                                     QStringLiteral("n"));
    const QCommandLineOption program(
        QStringLiteral("program"),
        QStringLiteral("Start with the configuration of this program file, as if programmed."),
        QStringLiteral("file"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Answer nothing."));
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"),
                                         QStringLiteral("Fall silent after n command lines."),
                                         QStringLiteral("n"));
    const QCommandLineOption late(
        QStringLiteral("late"), QStringLiteral("Start every reply ms late."), QStringLiteral("ms"));
    const QCommandLineOption shortReply(QStringLiteral("short"),
                                        QStringLiteral("Cut every reply to n characters."),
                                        QStringLiteral("n"));
    const QCommandLineOption nul(QStringLiteral("nul"),
                                 QStringLiteral("Append 16 NULs to every reply."));
    const QCommandLineOption garbage(QStringLiteral("garbage"),
                                     QStringLiteral("Send junk in place of every reply."));
    const QCommandLineOption modem(
        QStringLiteral("modem"),
        QStringLiteral("Play an AT command modem with the KQ-7400 at the far end of its "
                       "telephone line. SIGUSR1: the panel calls in; SIGUSR2: it hangs up."));
    const QCommandLineOption number(
        QStringLiteral("number"),
        QStringLiteral("With --modem: what dialling NUMBER reaches: panel, busy, no-dialtone "
                       "or no-answer (repeatable; defaults 5551234=panel, 5550001=busy, "
                       "5550002=no-dialtone, 5550003=no-answer)."),
        QStringLiteral("NUMBER=OUTCOME"));
    const QCommandLineOption callIn(
        QStringLiteral("call-in"),
        QStringLiteral("With --modem: the panel calls in s seconds after the start."),
        QStringLiteral("s"));
    const QCommandLineOption quick(
        QStringLiteral("quick"),
        QStringLiteral("With --modem: the line answers in a fraction of a second."));
    const QCommandLineOption modemSilent(
        QStringLiteral("modem-silent"), QStringLiteral("With --modem: the modem answers nothing."));
    const QCommandLineOption modemError(
        QStringLiteral("modem-error"),
        QStringLiteral("With --modem: a command line holding TEXT answers ERROR."),
        QStringLiteral("TEXT"));
    parser.addOptions({pace, firmware, status, records, program, silent, silentAfter, late,
                       shortReply, nul, garbage, modem, number, callIn, quick, modemSilent,
                       modemError});
    // Exit status 2 is a usage error, 1 a terminal that could not be opened, and 0 a normal end.
    if (!parser.parse(args)) {
        std::fprintf(stderr, "kq7400-sim: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // parse() does not act on --help itself, so the option that addHelpOption registers is checked
    // by name here.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "kq7400-sim: unexpected argument %s\n",
                     qPrintable(parser.positionalArguments().first()));
        return 2;
    }

    Kq7400Model model;
    if (parser.isSet(firmware))
        model.setFirmwareDate(parser.value(firmware).toLatin1());
    if (parser.isSet(status)) {
        const QString s = parser.value(status);
        if (s == QLatin1String("running"))
            model.setStatusText(Kq7400Model::kRunning);
        else if (s == QLatin1String("warning"))
            model.setStatusText(Kq7400Model::kWarning);
        else if (s == QLatin1String("manual"))
            model.setStatusText(Kq7400Model::kManualStop);
        else {
            std::fprintf(stderr, "kq7400-sim: --status takes manual, running or warning\n");
            return 2;
        }
    }
    // toInt() yields 0 for text that is not a number, so a bad count becomes 0 records.
    if (parser.isSet(records))
        model.setRecordCount(parser.value(records).toInt());
    if (parser.isSet(program)) {
        QFile file(parser.value(program));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "kq7400-sim: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        model.program(file.readAll());
    }
    kq::test::DeviceFaults& faults = model.faults();
    faults.silent = parser.isSet(silent);
    if (parser.isSet(silentAfter))
        faults.silentAfter = parser.value(silentAfter).toInt();
    if (parser.isSet(late))
        faults.lateMs = parser.value(late).toInt();
    if (parser.isSet(shortReply))
        faults.shortLength = parser.value(shortReply).toInt();
    if (parser.isSet(nul))
        faults.nulPadding = 16;
    faults.garbage = parser.isSet(garbage);

    // The modem model is built and given its number table even without --modem; only asModem
    // decides which of the two lines is fed. The --number entries are applied after the defaults.
    ModemModel modemModel(model);
    const bool asModem = parser.isSet(modem);
    modemModel.setNumber("5551234", ModemModel::Outcome::Panel);
    modemModel.setNumber("5550001", ModemModel::Outcome::Busy);
    modemModel.setNumber("5550002", ModemModel::Outcome::NoDialTone);
    modemModel.setNumber("5550003", ModemModel::Outcome::NoAnswer);
    for (const QString& entry : parser.values(number)) {
        // An entry without '=' has no outcome and is refused below, before its number is used.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString outcome = eq < 0 ? QString() : entry.mid(eq + 1);
        ModemModel::Outcome o;
        if (outcome == QLatin1String("panel"))
            o = ModemModel::Outcome::Panel;
        else if (outcome == QLatin1String("busy"))
            o = ModemModel::Outcome::Busy;
        else if (outcome == QLatin1String("no-dialtone"))
            o = ModemModel::Outcome::NoDialTone;
        else if (outcome == QLatin1String("no-answer"))
            o = ModemModel::Outcome::NoAnswer;
        else {
            std::fprintf(stderr,
                         "kq7400-sim: --number takes NUMBER=panel, busy, no-dialtone or "
                         "no-answer\n");
            return 2;
        }
        modemModel.setNumber(entry.left(eq).toLatin1(), o);
    }
    // --quick shortens every delay to 300 ms and the ring period to 1 s; the number of rings
    // before giving up is unchanged.
    if (parser.isSet(quick)) {
        ModemModel::Timing& t = modemModel.timing();
        t.ringPeriodMs = 1000;
        t.dialToneMs = 300;
        t.busyMs = 300;
        t.connectMs = 300;
        t.answerMs = 300;
    }
    modemModel.faults().silent = parser.isSet(modemSilent);
    // Upper-cased to match ModemFaults::errorOn, which is compared against upper-case text.
    modemModel.faults().errorOn = parser.value(modemError).toUpper().toLatin1();
    // -1 means no call is scheduled; otherwise it is an absolute time on nowMs()'s scale.
    double callInAtMs = -1;
    if (parser.isSet(callIn))
        callInAtMs = nowMs() + 1000.0 * parser.value(callIn).toDouble();

    // The signals only get through while waiting, so the loop sees them at one place.
    sigset_t blocked;
    sigset_t waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGUSR2);
    // waiting receives the mask in force before blocking, and ppoll installs it only while it
    // waits. A signal that arrives while the loop is working stays pending and cuts the next ppoll
    // short, so no flag is missed between being checked and the wait starting.
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    struct sigaction sa
    {
    };
    // No SA_RESTART: ppoll returns EINTR, and the loop goes round to act on the flags.
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2})
        sigaction(sig, &sa, nullptr);
    // A write on a closed descriptor then fails with an error instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);

    QByteArray path;
    int slave = -1;
    const int master = openTerminal(path, slave);
    if (master < 0)
        return 1;
    // Flushed at once because stdout to a pipe is block-buffered. The reader, such as SimProcess,
    // waits for this first line before setting KQ7400_COM<n> or KQ7400_MODEM1.
    std::printf("%s\n", path.constData());
    std::fflush(stdout);

    // Both lines share the one writer, so all output keeps a single order and pace.
    Writer writer(master, parser.isSet(pace));
    Line line(writer, model);
    ModemLine modemLine(writer, modemModel);
    char buffer[4096];
    while (!g_stop) {
        double wait = -1;
        if (asModem) {
            // A signal or the scheduled --call-in time, whichever comes first, starts the call.
            // Clearing both makes it happen once.
            if (g_callIn || (callInAtMs >= 0 && nowMs() >= callInAtMs)) {
                g_callIn = 0;
                callInAtMs = -1;
                modemModel.incomingCall(nowMs());
            }
            if (g_hangUp) {
                g_hangUp = 0;
                modemModel.remoteHangUp(nowMs());
            }
            // Advances the modem to now and returns the time until its next event, or -1.
            wait = modemLine.tick();
            // A call still waiting to be scheduled also limits how long to sleep.
            if (callInAtMs >= 0) {
                const double untilCall = std::max(0.0, callInAtMs - nowMs());
                wait = wait < 0 ? untilCall : std::min(wait, untilCall);
            }
        }
        // Writes whatever is due. The sleep becomes the shortest of the modem's, the call's and
        // the output's waits; -1 throughout means sleep until input or a signal.
        const double writeWait = writer.flush();
        if (writeWait >= 0)
            wait = wait < 0 ? writeWait : std::min(wait, writeWait);
        timespec timeout{};
        if (wait >= 0) {
            // Milliseconds to a timespec: 2.5 ms gives 2,500,000 ns, which is 0 s and 2,500,000
            // ns.
            const auto ns = static_cast<long long>(wait * 1e6);
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000LL);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000LL);
        }
        pollfd fd{master, POLLIN, 0};
        // Only input on the master, a timeout or a signal, through the waiting mask, wakes the
        // loop.
        const int ready = ppoll(&fd, 1, wait >= 0 ? &timeout : nullptr, &waiting);
        if (ready < 0) {
            // A signal handler ran; go back to the top to act on its flag.
            if (errno == EINTR)
                continue;
            std::perror("kq7400-sim: poll");
            break;
        }
        if (ready > 0 && (fd.revents & POLLIN)) {
            // At most 4096 bytes per pass; the rest stays readable for the next ppoll. A failed or
            // empty read is ignored.
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                const QByteArray bytes(buffer, static_cast<qsizetype>(n));
                if (asModem)
                    modemLine.take(bytes);
                else
                    line.take(bytes);
            }
        } else if (ready > 0) {
            // A hang-up with nothing to read: do not spin on it.
            usleep(10000);
        }
    }
    ::close(slave);
    ::close(master);
    // Reached once g_stop is set or ppoll fails, after both ends of the terminal have been closed.
    return 0;
}
