#pragma once

#include "AppState.h"
#include "FileRoutines.h"
#include "WindowOpeners.h"

#include <Clock.h>
#include <ForwardingSerialControl.h>
#include <PrintService.h>
#include <ProgramFolder.h>
#include <Prompts.h>
#include <SerialControl.h>
#include <SettingsStore.h>
#include <Telephony.h>

#include <functional>
#include <memory>

namespace kq {

class HandedWaitCursor;

// Everything a window or procedure needs, handed to each in its constructor. The application
// builds it with the real platform pieces; a test builds it with fakes.
class Services
{
public:
    Services(std::unique_ptr<SerialControl> comm, std::unique_ptr<Prompts> prompts,
             std::unique_ptr<Clock> clock, std::unique_ptr<SettingsStore> settings,
             ProgramFolder folder);
    ~Services();

    AppState state;
    FileTable files;
    WindowOpeners windows;

    // The serial control every transaction uses: the port, or a connected modem call's line.
    SerialControl& Comm1() { return *m_comm; }
    // The serial port behind Comm1 (the control handed to the constructor).
    SerialControl& port() { return m_comm->port(); }
    Prompts& prompts() { return *m_prompts; }
    Clock& clock() { return *m_clock; }
    SettingsStore& settings() { return *m_settings; }
    const ProgramFolder& folder() const { return m_folder; }
    PrintService& printer() { return m_printer; }

    // A new telephony control for a window (the monitor's and host mode's Tapi1). The default
    // drives the modems of the line devices (settings store, KQ7400_MODEM<n>) on their serial
    // ports; a test hands out controls on the simulated modem.
    std::function<std::unique_ptr<Telephony>(Services&)> telephonyFactory;
    std::unique_ptr<Telephony> NewTelephony();

    // Ends the process; a test puts a recorder here.
    std::function<void()> terminate;

    // The hourglass an opener has handed to the window it is opening, if any (Forms.h).
    HandedWaitCursor* handedWaitCursor = nullptr;

private:
    std::unique_ptr<ForwardingSerialControl> m_comm;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<SettingsStore> m_settings;
    ProgramFolder m_folder;
    PrintService m_printer;
};

}  // namespace kq
