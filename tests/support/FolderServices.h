#pragma once

#include <Services.h>

#include <QString>
#include <memory>

namespace kq::test {

// Services over a program folder, with their settings file in it, on the clock given (the
// wall clock unless a test gives its virtual one).
inline std::unique_ptr<Services> ServicesIn(
    const QString& folder, std::unique_ptr<SerialControl> comm, std::unique_ptr<Prompts> prompts,
    std::unique_ptr<Clock> clock = std::make_unique<SystemClock>())
{
    return std::make_unique<Services>(
        std::move(comm), std::move(prompts), std::move(clock),
        std::make_unique<SettingsStore>(folder + QStringLiteral("/settings.ini")),
        ProgramFolder(folder));
}

}  // namespace kq::test
