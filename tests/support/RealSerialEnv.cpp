#include "RealSerialEnv.h"

#include "FolderServices.h"

#include <QtSerialControl.h>

namespace kq::test {

RealSerialEnv::RealSerialEnv()
{
    auto prompts = std::make_unique<ScriptedPrompts>();
    m_prompts = prompts.get();
    m_services = ServicesIn(m_dir.path(), std::make_unique<QtSerialControl>(), std::move(prompts));
}

RealSerialEnv::~RealSerialEnv() = default;

}  // namespace kq::test
