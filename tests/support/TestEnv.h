#pragma once

#include "ScriptedPrompts.h"
#include "TestClock.h"

#include <Services.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kq::test {

// A fresh set of services over a temporary program folder, with scripted prompts, a virtual
// clock and (unless a test gives one) a serial control with no device behind it.
class TestEnv
{
public:
    explicit TestEnv(std::unique_ptr<SerialControl> comm = {});
    // For a serial control that runs on the env's own clock (see DeviceEnv).
    using CommFactory = std::function<std::unique_ptr<SerialControl>(TestClock&)>;
    explicit TestEnv(const CommFactory& makeComm);
    ~TestEnv();

    Services& services() { return *m_services; }
    AppState& state() { return m_services->state; }
    ScriptedPrompts& prompts() { return *m_prompts; }
    TestClock& clock() { return *m_clock; }

    // A path inside the program folder.
    QString path(const QString& name) const;
    // Copies a shipped data file into the program folder; returns its path there.
    QString copyDataFile(const QString& name) const;
    QByteArray readFile(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes) const;

    int terminations = 0;

private:
    QTemporaryDir m_dir;
    ScriptedPrompts* m_prompts;
    TestClock* m_clock;
    std::unique_ptr<Services> m_services;
};

// Path of a file shipped in data/.
QString dataFile(const QString& name);

// The shipped default.pgm with its report heading (up to 30 characters) and, where given,
// channel 10's label (up to 20): the label the simulated device names on a shutdown record's
// fault-label line.
QByteArray DefaultProgramWith(const QByteArray& heading, const QByteArray& faultLabel = {});

}  // namespace kq::test
