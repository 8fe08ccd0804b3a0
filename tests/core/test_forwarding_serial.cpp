#include <DeviceCommands.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>

#include <gtest/gtest.h>

using namespace kq;
using namespace kq::test;

// A call's line attached to Comm1 carries the transaction; closing Comm1 drops the call once
// and gives Comm1 back to its own port.
TEST(ForwardingSerial, AttachedLineCarriesTheTransactionAndClosingDropsIt)
{
    DeviceEnv env;
    SimulatedDevice remote(env.clock());
    remote.model().setFirmwareDate("11/02/03");
    ASSERT_TRUE(remote.setPortOpen(true));
    int drops = 0;

    SerialControl& comm = env.services().Comm1();
    ASSERT_TRUE(comm.attachCall(remote, [&] { ++drops; }));
    EXPECT_TRUE(comm.callAttached());
    EXPECT_TRUE(comm.portOpen());  // the call's line is open although the port is not

    QString reply;
    int status = 8;
    QString error;
    SendDeviceCommand(env.services(), QStringLiteral(">(00F00 RX 08)\r\n"), reply, status, error);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reply, QStringLiteral("11/02/03"));
    EXPECT_EQ(remote.model().commands().size(), 1);
    EXPECT_TRUE(env.model().commands().isEmpty());

    ClosePort(env.services());
    ClosePort(env.services());
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(comm.callAttached());
    EXPECT_FALSE(comm.portOpen());

    // Detaching (the telephony's own hang-up) drops nothing.
    ASSERT_TRUE(comm.attachCall(remote, [&] { ++drops; }));
    comm.detachCall();
    ASSERT_TRUE(OpenPort(env.services(), 1));
    status = 8;
    SendDeviceCommand(env.services(), QStringLiteral(">(00F00 RX 08)\r\n"), reply, status, error);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(env.model().commands().size(), 1);
    EXPECT_EQ(drops, 1);
}
