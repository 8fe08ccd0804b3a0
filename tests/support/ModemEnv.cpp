/*
 * Builds a test environment whose Comm1 is either the simulated modem's own port or a panel on a
 * direct cable, and installs a telephony factory that puts one line device on that same modem. The
 * Comm1 factory fills the shared Parts. The telephony factory holds only a weak reference, so a
 * control outliving the env gets a null port.
 */
#include "ModemEnv.h"

#include <ModemTelephony.h>

namespace kq::test {

ModemEnv::ModemEnv(Comm1Port comm1) : ModemEnv(comm1, std::make_shared<Parts>()) {}

ModemEnv::ModemEnv(Comm1Port comm1, std::shared_ptr<Parts> parts)
    : TestEnv([parts, comm1](TestClock& clock) -> std::unique_ptr<SerialControl> {
          // The modem is made in both cases, since the telephony factory always opens one of its
          // ports.
          parts->modem = std::make_unique<SimulatedModem>(clock);
          if (comm1 == Comm1Port::Modem)
              return parts->modem->port();
          auto device = std::make_unique<SimulatedDevice>(clock);
          parts->device = device.get();
          return device;
      }),
      m_parts(std::move(parts))
{
    std::weak_ptr<Parts> weak = m_parts;
    services().telephonyFactory = [weak](Services& s) -> std::unique_ptr<Telephony> {
        LineDevice device;
        device.name = kDeviceName;
        device.port = QStringLiteral("simulated");
        // An empty init string leaves device.init as LineDevice sets it.
        if (const auto parts = weak.lock(); parts && !parts->init.isEmpty())
            device.init = parts->init;
        auto telephony = std::make_unique<ModemTelephony>(
            s.clock(), std::vector<LineDevice>{device},
            [weak](const LineDevice&) -> std::unique_ptr<SerialControl> {
                const auto parts = weak.lock();
                return parts ? parts->modem->port() : nullptr;
            });
        telephony->setPollInterval(0);
        return telephony;
    };
}

}  // namespace kq::test
