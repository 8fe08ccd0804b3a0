#include "ModemEnv.h"

namespace kq::test {

ModemEnv::ModemEnv(Comm1Port comm1) : ModemEnv(comm1, std::make_shared<Parts>()) {}

ModemEnv::ModemEnv(Comm1Port comm1, std::shared_ptr<Parts> parts)
    : TestEnv([parts, comm1](const Clock& clock) -> std::unique_ptr<SerialControl> {
          parts->modem = std::make_unique<SimulatedModem>(clock);
          if (comm1 == Comm1Port::Modem)
              return parts->modem->port();
          auto device = std::make_unique<SimulatedDevice>(clock);
          parts->device = device.get();
          return device;
      }),
      m_parts(std::move(parts))
{
}

}  // namespace kq::test
