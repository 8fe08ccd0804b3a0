/*
 * Assembles the service container: it takes ownership of the given pieces and wraps the serial
 * control in a ForwardingSerialControl, which Comm1 returns. By default terminate exits the
 * process and the telephony factory builds a ModemTelephony.
 */
#include "Services.h"

#include <ModemTelephony.h>

#include <cstdlib>

namespace kq {

Services::Services(std::unique_ptr<SerialControl> comm, std::unique_ptr<Prompts> prompts,
                   std::unique_ptr<Clock> clock, std::unique_ptr<SettingsStore> settings,
                   ProgramFolder folder)
    : terminate([] { std::exit(0); }),
      m_comm(std::make_unique<ForwardingSerialControl>(std::move(comm))),
      m_prompts(std::move(prompts)),
      m_clock(std::move(clock)),
      m_settings(std::move(settings)),
      m_folder(std::move(folder))
{
    // The factory gets the Services it is called through, so each control uses that object's clock
    // and settings.
    telephonyFactory = [](Services& services) -> std::unique_ptr<Telephony> {
        return std::make_unique<ModemTelephony>(services.clock(), services.settings());
    };
}

Services::~Services() = default;

std::unique_ptr<Telephony> Services::NewTelephony()
{
    // An emptied factory gives a null control.
    return telephonyFactory ? telephonyFactory(*this) : nullptr;
}

}  // namespace kq
