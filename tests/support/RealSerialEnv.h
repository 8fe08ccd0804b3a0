#pragma once

#include "ScriptedPrompts.h"

#include <Services.h>

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

namespace kq::test {

// Services as the program builds them, with the real serial control and the wall clock, over
// a temporary program folder, with scripted prompts: for talking in real time to the simulated
// device program on its pseudo-terminal (SimProcess), which must outlive it.
class RealSerialEnv
{
public:
    RealSerialEnv();
    ~RealSerialEnv();

    RealSerialEnv(const RealSerialEnv&) = delete;
    RealSerialEnv& operator=(const RealSerialEnv&) = delete;

    Services& services() { return *m_services; }
    AppState& state() { return m_services->state; }
    ScriptedPrompts& prompts() { return *m_prompts; }

    // Opens the first port and reads the firmware date, as the program does on connecting.
    ::testing::AssertionResult connect();

private:
    QTemporaryDir m_dir;
    ScriptedPrompts* m_prompts;
    std::unique_ptr<Services> m_services;
};

}  // namespace kq::test
