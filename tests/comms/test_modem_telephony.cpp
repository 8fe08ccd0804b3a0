/*
 * Tests ModemTelephony, the Telephony control that places and answers calls through a modem port
 * and attaches the connected call to Comm1. Most tests run against ModemEnv, whose simulated modem
 * and remote panel advance only as the test clock is waited on. They record the CallState and
 * PlaceCallDone signals in arrival order as Ev pairs. Later tests use FedPort, where the test
 * hands the control bytes read by read and answers what it writes, to show how the modem's NO
 * CARRIER line, carrier detect and the hang-up escape are told apart from call data. The last test
 * holds a real pseudo-terminal from a child process.
 */
#include <ModemEnv.h>
#include <ModemTelephony.h>
#include <NoDeviceSerial.h>
#include <QtSerialControl.h>
#include <SerialLink.h>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QSerialPort>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace kq;
using namespace kq::test;

namespace {

// An event as the windows receive it: CallState, or PlaceCallDone as ("done", result).
struct Ev
{
    long state;
    long parameter;
    bool operator==(const Ev&) const = default;
};
// Stored in Ev::state for a PlaceCallDone, so one vector keeps both signals in the order they
// came, with the call's result in the parameter.
constexpr long kDone = -1;
// Lets gtest show a mismatch as "done/1" or "state/parameter" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Ev& e)
{
    return os << (e.state == kDone ? std::string("done") : std::to_string(e.state)) << "/"
              << e.parameter;
}

// Each test gets a fresh ModemEnv and a control made by its services, every signal appended to
// events as it arrives.
class ModemTelephonyTest : public ::testing::Test
{
protected:
    // A fatal ASSERT here ends SetUp, and gtest then does not run the test body.
    void SetUp() override
    {
        tapi = env.services().NewTelephony();
        ASSERT_TRUE(tapi);
        QObject::connect(tapi.get(), &Telephony::CallState, [this](long s, long p) {
            events.push_back({s, p});
        });
        // The first argument is ignored; only the result is kept, paired with kDone.
        QObject::connect(tapi.get(), &Telephony::PlaceCallDone, [this](long, long r) {
            events.push_back({kDone, r});
        });
    }

    // Runs window events on the clock until pred holds or ms have passed.
    bool runUntil(const std::function<bool()>& pred, int ms = 120000)
    {
        // Returns whether pred held before ms of test time passed; the simulations move only while
        // this waits.
        return env.clock().waitUntil(ms, pred);
    }
    // True if any event so far, wherever it stands, carries this state.
    bool sawState(long state) const
    {
        return std::any_of(events.begin(), events.end(),
                           [state](const Ev& e) { return e.state == state; });
    }
    // These ASSERTs return only from this void helper, so a caller carries on after a failed dial
    // until its own checks fail.
    void dialPanel()
    {
        ASSERT_EQ(tapi->PlaceCall(ModemEnv::kPanelDialString, env.services().Comm1()), 0);
        ASSERT_TRUE(runUntil([this] { return tapi->CallConnected(); }));
    }
    // The expected reply length goes in through status. A reply comes back on status 0, anything
    // else as "status N", so a failure shows plainly in the caller's comparison.
    QString request(const QString& command, int expected)
    {
        QString reply;
        int status = expected;
        QString error;
        SendDeviceCommand(env.services(), command, reply, status, error);
        return status == 0 ? reply : QStringLiteral("status %1").arg(status);
    }

    ModemEnv env;
    std::unique_ptr<Telephony> tapi;
    std::vector<Ev> events;
};

// The usual start of a dial: PlaceCallDone with 0 comes before any call state, then DIALING.
const Ev kDoneOk{kDone, 0};
const Ev kDialing{LINECALLSTATE_DIALING, 0};
const Ev kIdle{LINECALLSTATE_IDLE, 0};

}  // namespace

// ParseModemResult maps a modem line, word or digit code, to a result, and any other text, such as
// an echoed command, "CONNECTED", an empty line or "100", is None. DialResultEvents turns a result
// met while dialling into the CallState pairs to emit. A connect is one event, busy and each
// failure are followed by IDLE, and Ok, Ring and None emit nothing.
TEST(ModemResults, LinesMapToResultsAndDialEvents)
{
    using R = ModemResult;
    // "connect 2400/arq" and "CONNECT 9600" both count, so the match ignores case and what follows
    // the word, yet "CONNECTED" does not.
    const std::pair<const char*, R> lines[] = {
        {"OK", R::Ok},
        {"0", R::Ok},
        {"CONNECT", R::Connect},
        {"CONNECT 9600", R::Connect},
        {"connect 2400/arq", R::Connect},
        {"12", R::Connect},
        {"RING", R::Ring},
        {"2", R::Ring},
        {"NO CARRIER", R::NoCarrier},
        {"3", R::NoCarrier},
        {"ERROR", R::Error},
        {"NO DIALTONE", R::NoDialTone},
        {"NO DIAL TONE", R::NoDialTone},
        {"BUSY", R::Busy},
        {"7", R::Busy},
        {"NO ANSWER", R::NoAnswer},
        {"ATDT5551234", R::None},
        {"CONNECTED", R::None},
        {"", R::None},
        {"100", R::None},
    };
    // Each line is given with its CR LF, as it comes off the port.
    for (const auto& [line, result] : lines)
        EXPECT_EQ(ParseModemResult(QByteArray(line) + "\r\n"), result) << line;

    using E = std::vector<std::pair<long, long>>;
    // Each failure is a DISCONNECTED with its own mode, or BUSY, and then IDLE; the mode tells the
    // windows why the dial ended.
    const std::pair<R, E> events[] = {
        {R::Connect, {{LINECALLSTATE_CONNECTED, 0}}},
        {R::Busy, {{LINECALLSTATE_BUSY, 0}, {LINECALLSTATE_IDLE, 0}}},
        {R::NoDialTone,
         {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE}, {LINECALLSTATE_IDLE, 0}}},
        {R::NoAnswer,
         {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}, {LINECALLSTATE_IDLE, 0}}},
        {R::NoCarrier,
         {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNREACHABLE}, {LINECALLSTATE_IDLE, 0}}},
        {R::Error,
         {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL}, {LINECALLSTATE_IDLE, 0}}},
        {R::Ok, {}},
        {R::Ring, {}},
        {R::None, {}},
    };
    for (const auto& [result, expected] : events)
        EXPECT_EQ(DialResultEvents(result), expected) << static_cast<int>(result);
}

// Each case builds its own ModemEnv and control, so a fault set on one simulated modem cannot
// reach the next case.
TEST_F(ModemTelephonyTest, DialOutcomesAgainstTheSimulatedModem)
{
    struct Case
    {
        const char* name;
        QString dial;
        std::function<void(SimulatedModem&)> setup;
        std::vector<Ev> expected;
    };
    // The panel's dial string connects, and the other numbers are expected to end busy, without a
    // dial tone, unanswered or unreachable. A fault makes the modem answer ERROR to a command
    // containing the given text, or stay silent. A refused initialisation or a silent modem ends
    // in PlaceCallDone with 1 and no call state at all, while a refused ATD still reports DIALING
    // first.
    const Case cases[] = {
        {"panel",
         ModemEnv::kPanelDialString,
         {},
         {kDoneOk, kDialing, {LINECALLSTATE_CONNECTED, 0}}},
        {"busy",
         QStringLiteral("T555-0001"),
         {},
         {kDoneOk, kDialing, {LINECALLSTATE_BUSY, 0}, kIdle}},
        {"no dial tone",
         QStringLiteral("T5550002"),
         {},
         {kDoneOk, kDialing, {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE}, kIdle}},
        {"no answer",
         QStringLiteral("T5550003"),
         {},
         {kDoneOk, kDialing, {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}, kIdle}},
        {"nobody's modem",
         QStringLiteral("T5559999"),
         {},
         {kDoneOk, kDialing, {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNREACHABLE}, kIdle}},
        {"dial refused",
         ModemEnv::kPanelDialString,
         [](SimulatedModem& m) { m.faults().errorOn = "ATD"; },
         {kDoneOk, kDialing, {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL}, kIdle}},
        {"init refused",
         ModemEnv::kPanelDialString,
         [](SimulatedModem& m) { m.faults().errorOn = "E0V1"; },
         {{kDone, 1}}},
        {"silent modem",
         ModemEnv::kPanelDialString,
         [](SimulatedModem& m) { m.faults().silent = true; },
         {{kDone, 1}}},
        {"no result within the dial time-out",
         QStringLiteral("T5550003"),
         [](SimulatedModem& m) { m.modem().receive("ATS7=90\r", 0); },
         {kDoneOk, kDialing, {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}, kIdle}},
        {"not a dial string", QStringLiteral("T555;1234"), {}, {{kDone, 1}}},
    };
    // SCOPED_TRACE tags every failure in this pass with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModemEnv caseEnv;
        auto t = caseEnv.services().NewTelephony();
        std::vector<Ev> seen;
        QObject::connect(t.get(), &Telephony::CallState, [&](long s, long p) {
            seen.push_back({s, p});
        });
        QObject::connect(t.get(), &Telephony::PlaceCallDone, [&](long, long r) {
            seen.push_back({kDone, r});
        });
        // The setup acts on the simulated modem before any call, and the time-out case writes its
        // command straight to the modem, bypassing the control.
        if (c.setup)
            c.setup(caseEnv.modem());
        const long result = t->PlaceCall(c.dial, caseEnv.services().Comm1());
        // Only the dial string with ';' is refused before PlaceCall returns. All others return 0
        // and report their outcome through signals, this one included, as its own PlaceCallDone
        // with 1.
        const bool refusedAtOnce = c.dial.contains(QLatin1Char(';'));
        EXPECT_EQ(result, refusedAtOnce ? Telephony::kRequestFailed : 0);
        // First wait for as many events as expected, up to 70 s of test time. Then run 2 s more
        // with a predicate that never holds, so an extra event would show in the comparison.
        caseEnv.clock().waitUntil(70000, [&] { return seen.size() >= c.expected.size(); });
        caseEnv.clock().waitUntil(2000, [] { return false; });  // nothing more follows
        EXPECT_EQ(seen, c.expected);
        // Hanging up says nothing more and leaves the modem on hook, the line free again.
        const auto before = seen.size();
        t->HangUp();
        // Checked straight after HangUp returns, so HangUp must finish putting the modem on hook
        // before it returns.
        EXPECT_FALSE(caseEnv.modem().carrier());
        caseEnv.clock().waitUntil(100, [] { return false; });
        EXPECT_EQ(seen.size(), before);
        // The line is usable again, since a new dial is accepted.
        EXPECT_EQ(t->PlaceCall(QStringLiteral("T5550001"), caseEnv.services().Comm1()), 0);
    }
}

// The remote panel and the locally attached device get different status texts. A page holding the
// remote text, with the local device's command list still empty, shows the request went down the
// call.
TEST_F(ModemTelephonyTest, ConnectedCallCarriesTheTransactionThroughComm1)
{
    env.remotePanel().setStatusText(Kq7400Model::kRunning);
    env.device()->model().setStatusText(Kq7400Model::kWarning);
    dialPanel();
    // The modem records what it dialled, and the panel's dial string arrives as "T5551234".
    EXPECT_EQ(env.modem().modem().dialled().value(0), QByteArray("T5551234"));
    EXPECT_TRUE(env.services().Comm1().callAttached());
    const QString page = request(QStringLiteral(">(01 DL 000)\r\n"), 512);
    EXPECT_EQ(page.toLatin1(), env.remotePanel().datalogPage("000"));
    EXPECT_TRUE(page.contains(QLatin1String(Kq7400Model::kRunning)));
    EXPECT_TRUE(env.device()->model().commands().isEmpty());
    // A second dial while a call is up is refused as kLineInUse.
    EXPECT_EQ(tapi->PlaceCall(ModemEnv::kPanelDialString, env.services().Comm1()),
              Telephony::kLineInUse);
}

// The request goes out, 100 ms pass for the page to arrive, then the far end hangs up. For a
// second nothing is reported and the page reads back without the modem's text. Only once it has
// been read do DISCONNECTED and IDLE follow.
TEST_F(ModemTelephonyTest, RemoteHangUpIsReportedAfterTheDataBeforeItWasRead)
{
    dialPanel();
    events.clear();
    SerialControl& comm = env.services().Comm1();
    comm.output(">(01 DL 000)\r\n");
    env.clock().advance(100);
    env.modem().remoteHangUp();
    runUntil([] { return false; }, 1000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(comm.input(), env.remotePanel().datalogPage("000"));  // no "NO CARRIER" in it
    runUntil([this] { return events.size() >= 2; }, 100);
    EXPECT_EQ(events,
              (std::vector<Ev>{{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL}, kIdle}));
    EXPECT_FALSE(tapi->CallConnected());
    // HangUp after a remote drop adds no events, as the final count checks.
    tapi->HangUp();
    EXPECT_FALSE(comm.callAttached());
    EXPECT_EQ(events.size(), 2u);
}

// With nobody reading, the drop is still reported within kDeliveryGraceMs plus a margin, and the
// unread page stays in Comm1's buffer.
TEST_F(ModemTelephonyTest, UnreadDataDoesNotHoldADropForever)
{
    dialPanel();
    events.clear();
    env.services().Comm1().output(">(01 DL 000)\r\n");
    env.clock().advance(100);
    env.modem().remoteHangUp();
    runUntil([this] { return events.size() >= 2; }, ModemTelephony::kDeliveryGraceMs + 500);
    EXPECT_EQ(events.size(), 2u);
    // The page is still there to read until the call is hung up.
    EXPECT_EQ(env.services().Comm1().inBufferCount(), Kq7400Model::kPageSize);
}

TEST_F(ModemTelephonyTest, HangUpEscapesAndPutsTheModemOnHookQuietly)
{
    // With no call, HangUp returns 0 without even opening the modem port.
    EXPECT_EQ(tapi->HangUp(), 0);  // no call: nothing at all
    EXPECT_EQ(env.modem().opened(), 0);
    dialPanel();
    events.clear();
    // With a call, HangUp sends the escape and ATH0, drops carrier, detaches and closes Comm1, and
    // no call-state event follows for 3 s.
    EXPECT_EQ(tapi->HangUp(), 0);
    EXPECT_FALSE(env.modem().carrier());
    EXPECT_TRUE(env.modem().sent().endsWith("+++ATH0\r"));
    EXPECT_FALSE(env.services().Comm1().callAttached());
    EXPECT_FALSE(env.services().Comm1().portOpen());
    runUntil([] { return false; }, 3000);
    EXPECT_TRUE(events.empty());
}

// A page that comes as the escape goes out is the call's data, whatever its lines say: the
// modem answers the escape only after its guard time, and "ATH0" goes out only then.
TEST_F(ModemTelephonyTest, AnOkOrErrorLineInThePageDoesNotAnswerTheEscape)
{
    // Runs each heading word with the page sent at once and 1500 ms late. Either way, everything
    // sent after the dial must be just the request followed by "+++ATH0\r", and ATH0 must never
    // reach the panel.
    for (const char* word : {"OK", "ERROR"}) {
        const QByteArray heading(word);
        for (const int lateMs : {0, 1500}) {
            SCOPED_TRACE(::testing::Message() << word << ", page after " << lateMs);
            // Programs the panel's heading so that the page's first line is the bare word, as the
            // last check confirms.
            env.remotePanel().program(">(122P" + heading.leftJustified(31, ' ') + "015)\r\n");
            env.remotePanel().faults().lateMs = lateMs;
            dialPanel();
            // mid(sentBefore) leaves only what the modem got after the dial, so the comparison
            // covers exactly the request and the hang-up.
            const qsizetype sentBefore = env.modem().sent().size();
            env.services().Comm1().output(">(01 DL 000)\r\n");
            EXPECT_EQ(tapi->HangUp(), 0);
            EXPECT_FALSE(env.modem().carrier());
            EXPECT_EQ(env.modem().sent().mid(sentBefore), ">(01 DL 000)\r\n+++ATH0\r");
            EXPECT_FALSE(env.remotePanel().commands().join().contains("ATH0"));
            EXPECT_TRUE(env.remotePanel().datalogPage("000").startsWith(heading + "\r\n"));
        }
    }
}

TEST_F(ModemTelephonyTest, HangUpDuringTheDialEndsIt)
{
    ASSERT_EQ(tapi->PlaceCall(ModemEnv::kPanelDialString, env.services().Comm1()), 0);
    // The dial is interrupted once DIALING has been reported. Over 20 s more the modem must not
    // connect or keep carrier.
    runUntil([this] { return sawState(LINECALLSTATE_DIALING); });
    EXPECT_EQ(tapi->HangUp(), 0);
    runUntil([] { return false; }, 20000);
    EXPECT_FALSE(env.modem().carrier());
    EXPECT_FALSE(sawState(LINECALLSTATE_CONNECTED));
}

// ClosePort drops the call and detaches Comm1. Port 1 then opens directly as before and a device
// request gets its eight-character reply, so the call left the port usable.
TEST_F(ModemTelephonyTest, ClosingComm1DropsTheCall)
{
    dialPanel();
    ClosePort(env.services());
    EXPECT_FALSE(env.modem().carrier());
    EXPECT_FALSE(env.services().Comm1().callAttached());
    // The port behind Comm1 opens as before.
    EXPECT_TRUE(OpenPort(env.services(), 1));
    EXPECT_EQ(request(QStringLiteral(">(00F00 RX 08)\r\n"), 8), QStringLiteral("07/23/01"));
}

// Destroying the control mid-call must put the modem on hook and detach Comm1 within 3300 ms of
// test time.
TEST_F(ModemTelephonyTest, DestroyingTheControlHangsUpInBoundedTime)
{
    dialPanel();
    const qint64 start = env.clock().elapsedMs();
    tapi.reset();
    EXPECT_FALSE(env.modem().carrier());
    EXPECT_FALSE(env.services().Comm1().callAttached());
    EXPECT_LE(env.clock().elapsedMs() - start, 3300);
}

// AnswerCalls with Comm1 puts the control in answer mode, in which PlaceCall is refused as
// kLineInUse. Each incoming call goes OFFERING, ACCEPTED, CONNECTED, then DISCONNECTED and IDLE.
// What Comm1 reads while connected must equal the panel's page. Two calls in a row show answering
// stays on after a call is hung up. AnswerCalls(nullptr) stops it, so a later ring brings no
// event.
TEST_F(ModemTelephonyTest, AnsweringTakesEachCallOntoComm1)
{
    env.remotePanel().setStatusText(Kq7400Model::kRunning);
    env.modem().modem().receive("ATS0=1\r", 0);
    SerialControl& comm = env.services().Comm1();
    ASSERT_EQ(tapi->AnswerCalls(&comm), 0);
    EXPECT_EQ(tapi->PlaceCall(ModemEnv::kPanelDialString, comm), Telephony::kLineInUse);
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        events.clear();
        env.modem().incomingCall();
        QByteArray log;
        // Comm1 is read only while connected, and every round until IDLE, so the log gathers the
        // whole page.
        runUntil([&] {
            if (tapi->CallConnected())
                log += comm.input();
            return sawState(LINECALLSTATE_IDLE);
        });
        EXPECT_EQ(events, (std::vector<Ev>{{LINECALLSTATE_OFFERING, 0},
                                           {LINECALLSTATE_ACCEPTED, 0},
                                           {LINECALLSTATE_CONNECTED, 0},
                                           {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL},
                                           kIdle}));
        EXPECT_EQ(log, env.remotePanel().datalogPage("000"));
        EXPECT_EQ(tapi->HangUp(), 0);
        EXPECT_FALSE(comm.callAttached());
    }
    EXPECT_EQ(tapi->AnswerCalls(nullptr), 0);
    events.clear();
    env.modem().incomingCall();
    runUntil([] { return false; }, 20000);
    EXPECT_TRUE(events.empty());
}

// Line devices come from LineDeviceN groups in the settings store, then from KQ7400_MODEMn
// variables. A group with a Name but no Port is left out, and a Port with no Name becomes "Modem
// on <port>". A variable becomes "Modem n (<path>)" with the default initialisation string, and a
// group's Speed is read as a number.
TEST(LineDevices, FromTheSettingsStoreAndTheEnvironment)
{
    TestEnv env;
    SettingsStore& settings = env.services().settings();
    settings.setValue(QStringLiteral("LineDevice1"), QStringLiteral("Name"),
                      QStringLiteral("Office modem"));
    settings.setValue(QStringLiteral("LineDevice1"), QStringLiteral("Port"),
                      QStringLiteral("/dev/ttyS1"));
    settings.setValue(QStringLiteral("LineDevice1"), QStringLiteral("Init"), QStringLiteral("ATZ"));
    settings.setValue(QStringLiteral("LineDevice2"), QStringLiteral("Name"),
                      QStringLiteral("No port"));
    settings.setValue(QStringLiteral("LineDevice3"), QStringLiteral("Port"),
                      QStringLiteral("/dev/ttyUSB0"));
    settings.setValue(QStringLiteral("LineDevice3"), QStringLiteral("Speed"),
                      QStringLiteral("19200"));
    // Set only around the constructor, and still listed afterwards, so the variable is read when
    // the control is built.
    qputenv("KQ7400_MODEM2", "/dev/pts/9");
    ModemTelephony tapi(env.services().clock(), settings);
    qunsetenv("KQ7400_MODEM2");

    EXPECT_EQ(tapi.LineDeviceNames(),
              (QStringList{QStringLiteral("Office modem"), QStringLiteral("Modem on /dev/ttyUSB0"),
                           QStringLiteral("Modem 2 (/dev/pts/9)")}));
    EXPECT_EQ(tapi.devices()[0].init, QStringLiteral("ATZ"));
    EXPECT_EQ(tapi.devices()[1].speed, 19200);
    EXPECT_EQ(tapi.devices()[2].init, QStringLiteral("ATE0V1Q0X4"));
    // The first device is selected until another is chosen.
    EXPECT_EQ(tapi.LineDeviceIndex(), 0);

    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    // The combo box's items are replaced, not added to: "stale" is gone and three remain.
    tapi.ListLineDevices(box);
    EXPECT_EQ(box.count(), 3);
    // Selection by name ignores case; an unknown or empty name fails and keeps the current
    // selection.
    EXPECT_TRUE(tapi.SelectLineDevice(QStringLiteral("modem 2 (/dev/pts/9)")));
    EXPECT_EQ(tapi.LineDeviceIndex(), 2);
    EXPECT_FALSE(tapi.SelectLineDevice(QStringLiteral("Elsewhere")));
    EXPECT_FALSE(tapi.SelectLineDevice(QString()));
    EXPECT_EQ(tapi.LineDeviceIndex(), 2);

    // The configuration dialog keeps its settings where the next control finds them.
    tapi.configDialog = [](LineDevice& d) {
        d.init = QStringLiteral("AT&F");
        d.speed = 2400;
        return true;
    };
    // The dialog edits the selected device, the third, and returns true. The edits are stored
    // where a second control, built with the same variable, finds them for that device.
    tapi.ShowConfigDialog();
    qputenv("KQ7400_MODEM2", "/dev/pts/9");
    ModemTelephony again(env.services().clock(), settings);
    qunsetenv("KQ7400_MODEM2");
    EXPECT_EQ(again.devices()[2].init, QStringLiteral("AT&F"));
    EXPECT_EQ(again.devices()[2].speed, 2400);
}

// With no devices the index is -1, ShowConfigDialog shows nothing, and PlaceCall fails at once.
// The handler is connected only after PlaceCall returns and still sees a failing PlaceCallDone, so
// that signal comes later, not inside the call.
TEST(LineDevices, NoneConfigured)
{
    TestEnv env;
    auto tapi = env.services().NewTelephony();
    ASSERT_TRUE(tapi);
    EXPECT_TRUE(tapi->LineDeviceNames().isEmpty());
    EXPECT_EQ(tapi->LineDeviceIndex(), -1);
    tapi->ShowConfigDialog();  // nothing to configure, nothing shown
    EXPECT_EQ(tapi->PlaceCall(QStringLiteral("T5551234"), env.services().Comm1()),
              Telephony::kRequestFailed);
    bool failed = false;
    QObject::connect(tapi.get(), &Telephony::PlaceCallDone,
                     [&](long, long result) { failed = result != 0; });
    env.clock().waitUntil(100, [&] { return failed; });
    EXPECT_TRUE(failed);
}

// A remote hang-up must be found either from the modem's NO CARRIER text, on a port without a
// carrier line, or from carrier detect when the modem sends numeric results. Each case builds the
// control with one device and a factory handing it the simulated modem's port.
TEST(ModemDrops, FoundByTheTextOrByTheCarrierLine)
{
    struct Case
    {
        const char* name;
        const char* init;
        bool carrierLine;
    };
    const Case cases[] = {
        {"text only, as on a pseudo-terminal", "ATE0V1Q0X4", false},
        {"carrier line only, numeric results", "ATE0V0Q0X4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModemEnv env;
        env.modem().setCarrierLine(c.carrierLine);
        LineDevice device;
        device.name = ModemEnv::kDeviceName;
        device.init = QLatin1String(c.init);
        SimulatedModem& modem = env.modem();
        ModemTelephony tapi(env.services().clock(), {device},
                            [&](const LineDevice&) { return modem.port(); });
        tapi.setPollInterval(0);
        std::vector<Ev> seen;
        QObject::connect(&tapi, &Telephony::CallState, [&](long s, long p) {
            seen.push_back({s, p});
        });
        ASSERT_EQ(tapi.PlaceCall(ModemEnv::kPanelDialString, env.services().Comm1()), 0);
        ASSERT_TRUE(env.clock().waitUntil(20000, [&] { return tapi.CallConnected(); }));
        seen.clear();
        modem.remoteHangUp();
        // Whatever came before the drop is read, as a host-mode log reads it.
        env.clock().waitUntil(1000, [&] {
            env.services().Comm1().input();
            return seen.size() >= 2;
        });
        EXPECT_EQ(seen, (std::vector<Ev>{{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL},
                                         kIdle}));
    }
}

// A modem port whose bytes arrive read by read as the test feeds them.
class FedPort : public NoDeviceSerial
{
public:
    // The comma expression stores the new state and always reports success.
    bool setPortOpen(bool open) override { return m_open = open, true; }
    bool portOpen() const override { return m_open; }
    // Every poll of the port runs beforeRead first, so a test can add bytes timed to the clock at
    // the moment the control looks.
    int inBufferCount() override
    {
        if (beforeRead)
            beforeRead();
        return static_cast<int>(m_in.size());
    }
    void discardInBuffer() override { m_in.clear(); }
    // Hands over everything fed so far and leaves the buffer empty.
    QByteArray input() override { return std::exchange(m_in, {}); }
    // Nothing written reaches a modem; onOutput, if set, sees each write as one whole call.
    void output(const QByteArray& bytes) override
    {
        if (onOutput)
            onOutput(bytes);
    }
    bool carrierDetect() override { return m_carrier; }
    void feed(const QByteArray& bytes) { m_in += bytes; }
    // A port with modem lines; without them carrier detect reads false, as on a pseudo-terminal.
    void setCarrier(bool on) { m_carrier = on; }
    // A test's modem: what arrives as the port is read, and its answers to what is sent.
    std::function<void()> beforeRead;
    std::function<void(const QByteArray&)> onOutput;

private:
    bool m_open = false;
    bool m_carrier = false;
    QByteArray m_in;
};

// The carrier-detect line of a FedPort: none (a pseudo-terminal), up with the call (a modem
// set to &C1), or up always, the modem on hook included (a modem left at &C0).
enum class Carrier { None, WithTheCall, AlwaysOn };

// A call answered on a FedPort, its data read as host mode reads it: whatever may be taken,
// as often as it can.
struct FedCall
{
    // The factory hands the control a new FedPort and keeps a raw pointer to it. AnswerCalls then
    // opens it in answer mode on Comm1, and OK, RING and CONNECT 9600 are fed to bring up an
    // answered call. Carrier is raised for CONNECT unless the case has none, and is already up
    // while ringing only for AlwaysOn.
    explicit FedCall(ModemEnv& env, Carrier carrier = Carrier::None)
        : env(env), tapi(env.clock(), {device()}, [this](const LineDevice&) {
              auto p = std::make_unique<FedPort>();
              port = p.get();
              return p;
          })
    {
        tapi.setPollInterval(0);
        QObject::connect(&tapi, &Telephony::CallState, [this](long s, long p) {
            seen.push_back({s, p});
        });
        EXPECT_EQ(tapi.AnswerCalls(&comm()), 0);
        port->setCarrier(carrier == Carrier::AlwaysOn);
        port->feed("\r\nOK\r\n\r\nRING\r\n");
        read(5);
        port->setCarrier(carrier != Carrier::None);
        port->feed("\r\nCONNECT 9600\r\n");
        read(5);
        EXPECT_TRUE(tapi.CallConnected());
        // Cleared so each test compares only what follows the connect.
        seen.clear();
    }
    static LineDevice device()
    {
        LineDevice d;
        d.name = ModemEnv::kDeviceName;
        return d;
    }
    SerialControl& comm() { return env.services().Comm1(); }
    // Runs the clock for ms with a predicate that never holds, adding whatever Comm1 offers each
    // round to log.
    void read(int ms)
    {
        env.clock().waitUntil(ms, [&] {
            log += comm().input();
            return false;
        });
    }

    ModemEnv& env;
    // Declared before tapi, so this null initialiser runs first and cannot overwrite what the
    // factory later assigns.
    FedPort* port = nullptr;
    ModemTelephony tapi;
    std::vector<Ev> seen;
    QByteArray log;
};

// The pair a remote drop must produce.
const std::vector<Ev> kDropped{{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL}, kIdle};

// A serial line splits the modem's text at any byte, and may stall in the middle of it.
TEST(ModemDrops, FoundHoweverTheModemsTextIsSplitAcrossReads)
{
    // Tries every split point of the trailing NO CARRIER line, from none of it to all of it, with
    // a short and a long stall between the parts. The drop must be reported each time. Below
    // kHoldBackMs the log is exactly the report line; after a longer stall more may come out, but
    // never "CARRIER".
    ModemEnv env;
    const QByteArray report = QByteArrayLiteral("ALARM 10 HIGH TEMP\r\n");
    const QByteArray end = QByteArrayLiteral("\r\nNO CARRIER\r\n");
    for (const int gapMs : {5, 2000}) {
        for (qsizetype split = 0; split <= end.size(); ++split) {
            SCOPED_TRACE(::testing::Message() << "split at " << split << ", gap " << gapMs);
            FedCall call(env);
            call.port->feed(report + end.left(split));
            call.read(gapMs);
            call.port->feed(end.mid(split));
            call.read(100);
            EXPECT_EQ(call.seen, kDropped);
            // Only a line stalled for longer than the hold-back lets the start of the text out.
            if (gapMs < ModemTelephony::kHoldBackMs)
                EXPECT_EQ(call.log, report);
            else
                EXPECT_TRUE(call.log.startsWith(report) && !call.log.contains("CARRIER"))
                    << call.log.data();

            // The next call's texts are the modem's again, not the call's data.
            call.tapi.HangUp();
            call.seen.clear();
            // After HangUp a RING is read as the modem's again and offered as a new call.
            call.port->feed("\r\nRING\r\n");
            call.read(5);
            EXPECT_EQ(call.seen, (std::vector<Ev>{{LINECALLSTATE_OFFERING, 0}}));
            // Stops answering before the next pass builds its own FedCall on the same ModemEnv.
            EXPECT_EQ(call.tapi.AnswerCalls(nullptr), 0);
        }
    }
}

// A panel's labels and heading may be the modem's words ("NO CARRIER" names a lost carrier
// channel in a substation): they are data, delivered whole. Only the modem's own line, standing
// alone after the last data, or the carrier line where the port has one, ends the call.
TEST(ModemDrops, DataHoldingTheModemsWordsIsDeliveredWhole)
{
    // One feed: its bytes, how long to read afterwards, whether Comm1's input is discarded first
    // and whether carrier drops right after.
    struct Read
    {
        QByteArray bytes;
        int thenMs;  // reading on for this long after them
        bool discardFirst = false;
        bool carrierDrops = false;
    };
    // An empty delivered means every fed byte must reach the log unchanged; ends says whether the
    // drop pair must be seen.
    struct Case
    {
        const char* name;
        std::vector<Read> reads;
        Carrier carrier;
        bool ends;
        QByteArray delivered;
    };
    // A fault record with NO CARRIER as one of its lines. left(21) stops inside those words, after
    // "10\r\nNO C", while left(29) stops right after their CR LF. The 20 ms case therefore has the
    // words standing as a whole line until more data comes.
    const QByteArray faultLines = "FIRST FAULT\r\n10\r\nNO CARRIER\r\n11:30:00\r\n";
    // The first case's expected log lacks the CR LF after "RECORD 000", because it had not been
    // delivered when the discard came and went with it. Cases marked control show what does end
    // the call.
    const Case cases[] = {
        {"heading at the start of a reply, after a discard",
         {{"RECORD 000\r\n", 5}, {"NO CARRIER\r\nRECORD 001\r\n", 100, true}},
         Carrier::None,
         false,
         "RECORD 000NO CARRIER\r\nRECORD 001\r\n"},
        {"view label line",
         {{"KQ-7400\r\nNO CARRIER  12.3PSI\r\n", 100}},
         Carrier::None,
         false,
         {}},
        {"fault label line, the rest at once", {{faultLines, 100}}, Carrier::None, false, {}},
        {"fault label cut across reads",
         {{faultLines.left(21), 5}, {faultLines.mid(21), 100}},
         Carrier::None,
         false,
         {}},
        {"the words as a line, more a moment later",
         {{faultLines.left(29), 20}, {faultLines.mid(29), 100}},
         Carrier::None,
         false,
         {}},
        {"the words alone at the end while the carrier is up",
         {{"10\r\nNO CARRIER\r\n", 200}},
         Carrier::WithTheCall,
         false,
         {}},
        {"control: the modem's line after the data",
         {{"ALARM\r\n", 5}, {"\r\nNO CARRIER\r\n", 100}},
         Carrier::None,
         true,
         "ALARM\r\n"},
        {"control: the modem's line, discarded before it had stood alone",
         {{"ALARM\r\n\r\nNO CARRIER\r\n", 10}, {{}, 100, true}},
         Carrier::None,
         true,
         "ALARM\r\n"},
        {"control: the modem's line, its carrier line held on as with the modem on hook",
         {{"ALARM\r\n", 5}, {"\r\nNO CARRIER\r\n", 100}},
         Carrier::AlwaysOn,
         true,
         "ALARM\r\n"},
        {"control: the carrier drops with the modem's line",
         {{"ALARM\r\n\r\nNO CARRIER\r\n", 100, false, true}},
         Carrier::WithTheCall,
         true,
         "ALARM\r\n"},
        {"control: the carrier drops as the modem's line comes",
         {{"ALARM\r\n\r\nNO CAR", 5, false, true}, {"RIER\r\n", 100}},
         Carrier::WithTheCall,
         true,
         "ALARM\r\n"},
    };
    // One ModemEnv serves every case; each gets a fresh FedCall with its own control and port.
    ModemEnv env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FedCall call(env, c.carrier);
        QByteArray sent;
        for (const Read& r : c.reads) {
            if (r.discardFirst)
                call.comm().discardInBuffer();
            call.port->feed(r.bytes);
            if (r.carrierDrops)
                call.port->setCarrier(false);
            sent += r.bytes;
            call.read(r.thenMs);
        }
        EXPECT_EQ(call.log, c.delivered.isEmpty() ? sent : c.delivered);
        EXPECT_EQ(call.seen, c.ends ? kDropped : std::vector<Ev>{});
        EXPECT_EQ(call.tapi.CallConnected(), !c.ends);
        call.tapi.AnswerCalls(nullptr);
    }
}

// A modem back in command state echoes what it is sent when its echo is on (an initialisation
// string without "E0" leaves it so), and answers a request holding "AT" (a label "WATER"): a
// request written as its NO CARRIER line stands must not keep the call up. A label line that
// the page goes on after is data, and the request goes to the panel.
TEST(ModemDrops, ARequestWrittenAsTheModemsLineStandsIsNoDataOfTheCall)
{
    // When modemsLine is set, the modem's line stands last and every write is echoed back as a
    // modem in command state would. The request must then not be written at all and the call must
    // end. Otherwise page data follows 5 ms after the request, so the words were a label: the
    // request reaches the port whole and the call stays up.
    const QByteArray request = ">(01 DL 000)\r\n";
    ModemEnv env;
    for (const bool modemsLine : {true, false}) {
        SCOPED_TRACE(modemsLine ? "the modem's line" : "a label line, the page going on");
        FedCall call(env);
        call.port->feed("ALARM\r\n\r\nNO CARRIER\r\n");
        call.read(10);
        QByteArray written;
        call.port->onOutput = [&](const QByteArray& bytes) {
            written += bytes;
            if (modemsLine)
                call.port->feed(bytes);  // echoed in command state
        };
        call.comm().output(request);
        if (!modemsLine) {
            call.read(5);
            call.port->feed("10.0PSI\r\n");
        }
        call.read(1000);
        EXPECT_EQ(call.seen, modemsLine ? kDropped : std::vector<Ev>{});
        EXPECT_EQ(call.tapi.CallConnected(), !modemsLine);
        EXPECT_EQ(written, modemsLine ? QByteArray() : request);
        call.port->onOutput = {};
        call.tapi.AnswerCalls(nullptr);
    }
}

// The modem counts its escape guard time from the last '+' it has received, the three
// characters' time on the line after they were written, and sends its answer only then. A page
// line "OK" or "ERROR" that comes just before is the call's data; "ATH0" sent inside the guard
// time voids the escape and goes down the call as data.
TEST(ModemHangUp, NoCommandGoesInsideTheModemsGuardTime)
{
    // Time for "+++" in ms at the device's speed, 30 bits at 10 bits a character, plus one. At
    // 9600 this would be 30000 / 9600 = 3 in integer division, then 4.
    const qint64 lineMs = 30000 / FedCall::device().speed + 1;  // "+++", 10 bits a character
    const qint64 modemGuardMs = 1000;
    ModemEnv env;
    for (const QByteArray word : {"OK", "ERROR"}) {
        // The page line comes 990 to 999 ms after the escape, just inside the modem's guard time.
        for (const qint64 pageMs : {990, 995, 999}) {
            SCOPED_TRACE(::testing::Message() << word.data() << " at " << pageMs);
            FedCall call(env);
            qint64 escapeMs = -1;
            qint64 commandMs = -1;
            bool pageCame = false;
            bool answered = false;
            // Plays the modem at each poll after the escape and until ATH0 is written. It feeds
            // the page line once pageMs have passed, and its own OK once the guard time plus the
            // line time have.
            call.port->beforeRead = [&] {
                const qint64 since = env.clock().elapsedMs() - escapeMs;
                if (escapeMs < 0 || commandMs >= 0)
                    return;
                if (since >= pageMs && !std::exchange(pageCame, true))
                    call.port->feed("\r\n" + word + "\r\n");
                if (since >= modemGuardMs + lineMs && !std::exchange(answered, true))
                    call.port->feed("\r\nOK\r\n");
            };
            // Notes when "+++" goes out. ATH0 gets an OK only if written after the full guard
            // time, and is otherwise left unanswered.
            call.port->onOutput = [&](const QByteArray& bytes) {
                const qint64 now = env.clock().elapsedMs();
                if (bytes == "+++")
                    escapeMs = now;
                else if (bytes == "ATH0\r" && (commandMs = now) - escapeMs >= modemGuardMs + lineMs)
                    call.port->feed("\r\nOK\r\n");
            };
            EXPECT_EQ(call.tapi.HangUp(), 0);
            // commandMs stays -1 if ATH0 never went out, which fails this check as well.
            EXPECT_GE(commandMs - escapeMs, modemGuardMs + lineMs);
            call.tapi.AnswerCalls(nullptr);
        }
    }
}

// An initialisation string of spaces still sends a bare "AT" as the first command line, and the
// dial connects.
TEST(ModemInit, AnEmptyInitialisationStringStillDials)
{
    ModemEnv env;
    LineDevice device;
    device.name = ModemEnv::kDeviceName;
    device.init = QStringLiteral("  ");
    SimulatedModem& modem = env.modem();
    ModemTelephony tapi(env.services().clock(), {device},
                        [&](const LineDevice&) { return modem.port(); });
    tapi.setPollInterval(0);
    ASSERT_EQ(tapi.PlaceCall(ModemEnv::kPanelDialString, env.services().Comm1()), 0);
    EXPECT_TRUE(env.clock().waitUntil(20000, [&] { return tapi.CallConnected(); }));
    EXPECT_EQ(modem.modem().commandLines().value(0), QByteArray("AT"));
}

// A modem port another program holds (its lock taken) is a line in use, whatever words the
// port's error text uses.
TEST(ModemPortInUse, APortLockedByAnotherProcessIsTheLineInUse)
{
    // A pseudo-terminal pair gives a real device path. The child opens it with QSerialPort,
    // reports through ready whether that worked, and holds it until the parent closes release.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString path = QString::fromLatin1(ptsname(master));

    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    // The child keeps only the pipe ends it uses, and _exit leaves without running the parent's
    // atexit handlers.
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        QSerialPort port(path);
        char c = port.open(QIODevice::ReadWrite) ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);  // until the test lets go
        port.close();
        _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char opened = '0';
    // Blocks until the child has tried the open; '1' means it now holds the port.
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ASSERT_EQ(opened, '1');

    // Opening the same path directly must fail and be classed as in use, whatever the error text
    // says.
    QtSerialControl direct;
    direct.setDevicePath(path);
    EXPECT_FALSE(direct.setPortOpen(true));
    EXPECT_TRUE(direct.portInUse()) << direct.errorString().toStdString();

    TestClock clock;
    LineDevice device;
    device.name = QStringLiteral("Held modem");
    device.port = path;
    // The factory opens a QtSerialControl on the device's port, so both PlaceCall and AnswerCalls
    // meet the held port and return kLineInUse.
    ModemTelephony tapi(clock, {device}, [](const LineDevice& d) {
        auto port = std::make_unique<QtSerialControl>();
        port->setDevicePath(d.port);
        return port;
    });
    tapi.setLineDeviceIndex(0);
    QtSerialControl comm;
    EXPECT_EQ(tapi.PlaceCall(QStringLiteral("T5551234"), comm), Telephony::kLineInUse);
    EXPECT_EQ(tapi.AnswerCalls(&comm), Telephony::kLineInUse);

    ::close(release[1]);
    // Closing release's write end ends the child's read, so it closes the port and exits; waitpid
    // waits for that before the port is tried again.
    waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    // Let go, the port is free again.
    EXPECT_TRUE(direct.setPortOpen(true)) << direct.errorString().toStdString();
    EXPECT_FALSE(direct.portInUse());
    direct.setPortOpen(false);
    ::close(master);
}
