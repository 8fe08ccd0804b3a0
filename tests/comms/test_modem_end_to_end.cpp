// A modem call through the real serial control, over a pseudo-terminal, to the simulated
// device program playing a modem with the panel behind it, in real time.

#include <DeviceCommands.h>
#include <RealSerialEnv.h>
#include <SerialLink.h>
#include <Services.h>
#include <SimProcess.h>

#include <gtest/gtest.h>
#include <QProcess>
#include <csignal>

using namespace kq;
using namespace kq::test;

TEST(ModemEndToEnd, DialReadsADatalogPageThroughTheCallAndSeesTheFarEndHangUp)
{
    SimProcess sim = SimProcess::modem(QStringLiteral(KQ_SIM_PATH));
    ASSERT_TRUE(sim.terminal().startsWith("/dev/")) << sim.terminal().toStdString();
    RealSerialEnv env;
    Services& services = env.services();

    std::vector<std::pair<long, long>> events;
    {
        auto tapi = services.NewTelephony();
        QObject::connect(tapi.get(), &Telephony::CallState,
                         [&](long s, long p) { events.emplace_back(s, p); });
        const QString name = QStringLiteral("Modem 1 (%1)").arg(QLatin1String(sim.terminal()));
        ASSERT_TRUE(tapi->SelectLineDevice(name));

        ASSERT_EQ(tapi->PlaceCall(QStringLiteral("T555-1234"), services.Comm1()), 0);
        ASSERT_TRUE(services.clock().waitUntil(10000, [&] { return tapi->CallConnected(); }));

        int noData = -1;
        RequestDatalogRecord(services, QStringLiteral("000"), noData);
        EXPECT_EQ(services.state.iStatus, 0);
        EXPECT_EQ(noData, 0);
        EXPECT_EQ(services.state.gReply.size(), 512);
        EXPECT_TRUE(DatalogReply::parse(services.state.gReply).running());

        ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR2);
        ASSERT_TRUE(services.clock().waitUntil(5000, [&] { return events.size() >= 4; }));
        EXPECT_EQ(events, (std::vector<std::pair<long, long>>{
                              {LINECALLSTATE_DIALING, 0},
                              {LINECALLSTATE_CONNECTED, 0},
                              {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL},
                              {LINECALLSTATE_IDLE, 0}}));
        EXPECT_EQ(tapi->HangUp(), 0);

        // A second call, hung up from this end: the modem confirms going on hook.
        ASSERT_EQ(tapi->PlaceCall(QStringLiteral("T5551234"), services.Comm1()), 0);
        ASSERT_TRUE(services.clock().waitUntil(10000, [&] { return tapi->CallConnected(); }));
        EXPECT_EQ(tapi->HangUp(), 0);
        EXPECT_FALSE(services.Comm1().callAttached());

        // A third, left up when the control goes: it hangs up on its way out, without window
        // events to read the modem's answers by.
        ASSERT_EQ(tapi->PlaceCall(QStringLiteral("T5551234"), services.Comm1()), 0);
        ASSERT_TRUE(services.clock().waitUntil(10000, [&] { return tapi->CallConnected(); }));
        tapi.reset();
        EXPECT_FALSE(services.Comm1().callAttached());
    }
    // The modem was left on hook: a new control initialises it and connects again.
    auto again = services.NewTelephony();
    ASSERT_TRUE(
        again->SelectLineDevice(QStringLiteral("Modem 1 (%1)").arg(QLatin1String(sim.terminal()))));
    ASSERT_EQ(again->PlaceCall(QStringLiteral("T5551234"), services.Comm1()), 0);
    EXPECT_TRUE(services.clock().waitUntil(10000, [&] { return again->CallConnected(); }));
    EXPECT_EQ(again->HangUp(), 0);
    again.reset();
    sim.stop();
    EXPECT_EQ(sim.process().exitCode(), 0);
}
