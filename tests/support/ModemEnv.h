#pragma once

#include "SimulatedDevice.h"
#include "SimulatedModem.h"
#include "TestEnv.h"

#include <memory>

namespace kq::test {

// A TestEnv with a simulated modem (and its remote panel) on the env's clock. Comm1's port is
// either a panel on a direct cable (the monitor's case) or the modem itself (the modem set-up
// and host mode send AT commands through Comm1).
class ModemEnv : public TestEnv
{
public:
    enum class Comm1Port { Panel, Modem };
    // services().NewTelephony() gives controls with one line device, kDeviceName, on the
    // simulated modem, polled on every pass of the window events.
    explicit ModemEnv(Comm1Port comm1 = Comm1Port::Panel);

    static inline const QString kDeviceName = QStringLiteral("Simulated modem");
    // "T" + the number the remote panel answers on.
    static inline const QString kPanelDialString = QStringLiteral("T5551234");

    SimulatedModem& modem() { return *m_parts->modem; }
    // The panel on the direct cable; null when Comm1's port is the modem.
    SimulatedDevice* device() { return m_parts->device; }
    // The panel at the far end of the telephone line.
    Kq7400Model& remotePanel() { return m_parts->modem->panel(); }
    // The line device's initialisation string for the controls made from now on.
    void setLineDeviceInit(const QString& init) { m_parts->init = init; }

private:
    struct Parts
    {
        std::unique_ptr<SimulatedModem> modem;
        SimulatedDevice* device = nullptr;
        QString init;
    };
    ModemEnv(Comm1Port comm1, std::shared_ptr<Parts> parts);

    std::shared_ptr<Parts> m_parts;
};

}  // namespace kq::test
