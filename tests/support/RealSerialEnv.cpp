#include "RealSerialEnv.h"

#include <QtSerialControl.h>

namespace kq::test {

RealSerialEnv::RealSerialEnv()
{
    auto prompts = std::make_unique<ScriptedPrompts>();
    m_prompts = prompts.get();
    m_services = std::make_unique<Services>(
        std::make_unique<QtSerialControl>(), std::move(prompts), std::make_unique<SystemClock>(),
        std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini"))),
        ProgramFolder(m_dir.path()));
}

RealSerialEnv::~RealSerialEnv() = default;

}  // namespace kq::test
