/*
 * Builds program-like services over a temporary folder, with the real serial control and scripted
 * prompts, keeping a raw pointer to the prompts the services own.
 */
#include "RealSerialEnv.h"

#include "FolderServices.h"

#include <DeviceCommands.h>
#include <QtSerialControl.h>
#include <SerialLink.h>

namespace kq::test {

RealSerialEnv::RealSerialEnv()
{
    auto prompts = std::make_unique<ScriptedPrompts>();
    m_prompts = prompts.get();
    m_services = ServicesIn(m_dir.path(), std::make_unique<QtSerialControl>(), std::move(prompts));
}

RealSerialEnv::~RealSerialEnv() = default;

::testing::AssertionResult RealSerialEnv::connect()
{
    // On failure the port's error string becomes the assertion message and the firmware date is
    // not read.
    if (!OpenPort(services(), 1))
        return ::testing::AssertionFailure() << services().Comm1().errorString().toStdString();
    ReadFirmwareDate(services(), state().gFirmwareDate);
    return ::testing::AssertionSuccess();
}

}  // namespace kq::test
