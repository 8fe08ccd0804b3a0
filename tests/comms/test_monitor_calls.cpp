// The monitor's call events: the flags they keep, the texts they show and their pauses.

#include "MonitorTestSupport.h"

#include <Telephony.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QPushButton>

using namespace kq;
using namespace kq::test;

namespace {

// Gathers the three call flags of AppState into one value, so a single EXPECT_EQ compares them all
// and a failure shows each of them.
struct Flags
{
    int placing;
    int ended;
    bool connected;
    bool operator==(const Flags&) const = default;
};

// Lets gtest print a Flags value in failure messages as its three numbers rather than as raw
// bytes.
void PrintTo(const Flags& f, std::ostream* os)
{
    *os << "placing " << f.placing << ", ended " << f.ended << ", connected " << f.connected;
}

// One call-state event: state and parameter go to Tapi1_CallState, statuses lists every status
// text the monitor shows in order, and pauses holds, in milliseconds, only the pauses taken during
// that event.
struct StateCase
{
    const char* name;
    long state;
    long parameter;
    QStringList statuses;
    Flags flags;  // from placing 1, ended -1, connected true
    std::vector<int> pauses;
};

// Failure messages name a case by its name alone; the suite's name generator uses the same field,
// so each name must be unique and valid as a test name.
void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two statuses that follow the Idle event's own text when that event goes on to hang up.
const QStringList kHangUp = {kDisconnecting, kSelectOption};
// Equal to the flags each test sets before the event, for events expected to leave them alone.
const Flags kUnchanged{1, -1, true};

class CallStateEvent : public ::testing::TestWithParam<StateCase>
{
};

}  // namespace

TEST_P(CallStateEvent, FlagsTextsAndPauses)
{
    const StateCase& c = GetParam();
    TestEnv env;
    AppState& s = env.state();
    WatchedMonitor m(env.services());
    s.gConnectType = QStringLiteral("M");
    s.gPlacingCall = 1;
    s.gCallEnded = -1;
    s.gbCallConnected = true;
    // The forwarded-disconnect case expects this text back as its first status, which shows that
    // this disconnect mode leaves the text as it was.
    s.gText = QStringLiteral("text before");
    // Pauses taken while setting up are skipped by the slice below, so only the event's own pauses
    // are compared.
    const auto pausesBefore = env.clock().pauses().size();

    m.Tapi1_CallState(c.state, c.parameter);

    EXPECT_EQ(m.statuses, c.statuses);
    EXPECT_EQ((Flags{s.gPlacingCall, s.gCallEnded, s.gbCallConnected}), c.flags);
    EXPECT_EQ(
        std::vector<int>(env.clock().pauses().begin() + pausesBefore, env.clock().pauses().end()),
        c.pauses);
}

// Each case runs in a fresh environment. The last two cases match no known state: the status then
// shows state and parameter in hex one after the other, so state 3 with parameter 0x1F reads
// "PlaceCall 31F", and two state bits or'ed together match neither state.
INSTANTIATE_TEST_SUITE_P(
    Monitor, CallStateEvent,
    ::testing::Values(
        StateCase{"Idle",
                  LINECALLSTATE_IDLE,
                  0,
                  QStringList{QStringLiteral("No call exists.")} + kHangUp,
                  Flags{0, 1, false},
                  {500, 1000}},
        StateCase{"Accepted",
                  LINECALLSTATE_ACCEPTED,
                  0,
                  {"Call accepted by remote."},
                  kUnchanged,
                  {1000}},
        StateCase{"Busy", LINECALLSTATE_BUSY, 0, {"Line is busy"}, Flags{1, 1, false}, {1000}},
        StateCase{"Connected",
                  LINECALLSTATE_CONNECTED,
                  0,
                  {"Call has established a connection!"},
                  Flags{0, 0, true},
                  {1000}},
        StateCase{"DisconnectedNormal",
                  LINECALLSTATE_DISCONNECTED,
                  LINEDISCONNECTMODE_NORMAL,
                  {"LINE DISCONNECT  NORMAL", "Remote location disconnected the call."},
                  Flags{0, 1, false},
                  {1000, 1000}},
        StateCase{"DisconnectedForwardedKeepsTheText",
                  LINECALLSTATE_DISCONNECTED,
                  LINEDISCONNECTMODE_FORWARDED,
                  {"text before", "Remote location disconnected the call."},
                  Flags{0, 1, false},
                  {1000, 1000}},
        StateCase{"OutsideTheTable", 3, 0x1F, {"PlaceCall 31F"}, kUnchanged, {1000}},
        StateCase{"BitsAreNotASet",
                  LINECALLSTATE_CONNECTED | LINECALLSTATE_BUSY,
                  0,
                  {"PlaceCall 1400"},
                  kUnchanged,
                  {1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// The failed text and cleared flags come only when the result is nonzero while a call is being
// placed; any other pair shows the in-process text and leaves all three flags as they were set.
TEST(PlaceCallDoneEvent, FailsOnlyWhilePlacing)
{
    struct Case
    {
        long result;
        int placing;
        const char* status;
        Flags flags;
    };
    const Case cases[] = {
        {1, 1, "Place Call Failed.", Flags{0, 0, false}},
        {1, 0, "Place Call in Process", Flags{0, -1, true}},
        {0, 1, "Place Call in Process", Flags{1, -1, true}},
    };
    for (const Case& c : cases) {
        TestEnv env;
        AppState& s = env.state();
        WatchedMonitor m(env.services());
        s.gPlacingCall = c.placing;
        s.gCallEnded = -1;
        s.gbCallConnected = true;
        m.Tapi1_PlaceCallDone(7, c.result);
        EXPECT_EQ(m.statuses, QStringList{QLatin1String(c.status)}) << c.result << c.placing;
        EXPECT_EQ((Flags{s.gPlacingCall, s.gCallEnded, s.gbCallConnected}), c.flags);
        // Every case ends on a one-second pause, whichever text it shows.
        EXPECT_EQ(env.clock().pauses().back(), 1000);
    }
}

// A line-in-use result from placing the call ends the connect straight away: no event pauses, no
// hang-up sent to the line, and the window reads as hung up.
TEST(MonitorDial, ALineInUseEndsTheConnectAtOnceWithoutHangingUp)
{
    TestEnv env;
    DeviceList* line = nullptr;
    // The factory hands the monitor a device list whose place attempt returns kLineInUse and keeps
    // a raw pointer to it, so its hang-up count can be read after the connect.
    env.services().telephonyFactory = [&line](Services&) {
        auto tapi = std::make_unique<DeviceList>(QStringList{QStringLiteral("Modem")});
        tapi->placeResult = Telephony::kLineInUse;
        line = tapi.get();
        return tapi;
    };
    WatchedMonitor m(env.services());
    // Registered before mnuConnect_Click, which shows the connection dialog; the callback fills in
    // the number and presses Dial.
    whenPropertiesShown([](frmProperties& d) {
        d.txtNumber->setText(QStringLiteral("5551234"));
        d.cmdDial->click();
    });
    m.mnuConnect_Click();

    const AppState& s = env.state();
    EXPECT_EQ(m.statuses, (QStringList{"Dialing 5551234",
                                       "PC Modem already in use.  Disconnect before using."}));
    EXPECT_EQ(s.gTapiResult, Telephony::kLineInUse);
    EXPECT_EQ(s.gCallEnded, 1);
    EXPECT_FALSE(s.gbCallConnected);
    EXPECT_TRUE(env.clock().pauses().empty());
    EXPECT_EQ(line->hangUps, 0);
    EXPECT_EQ(m.iHangUp(), 1);
}
