#pragma once

#include <ProgramFileLines.h>
#include <TestClock.h>
#include <TransferJob.h>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

namespace kq::test {

inline const QByteArray kWake = ">(123PAWAKE)\r\n";
inline const QByteArray kSleep = ">(123PSLEEP)\r\n";

// The job's view with no window: keeps every status and progress text it was given.
class RecordingView : public TransferView
{
public:
    explicit RecordingView(TestClock& clock) : m_clock(clock) {}

    void showStatus(const QString& text) override { statuses << text; }
    void showProgress(const QString& text) override { progress = text; }
    void refresh() override {}
    void DoEvents() override
    {
        m_clock.DoEvents();
        if (onEvents)
            onEvents();
    }

    QStringList statuses;
    QString progress;
    // Runs at every check point: a test's way to press Cancel mid-job.
    std::function<void()> onEvents;

private:
    TestClock& m_clock;
};

}  // namespace kq::test
