#pragma once

#include <Clock.h>

#include <vector>

namespace kq::test {

// Virtual time: pauses and waits advance it instantly, so long timeouts cost nothing.
class TestClock : public Clock
{
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2001, 9, 18), QTime(14, 5, 9)));

    QDateTime now() const override;
    qint64 elapsedMs() const override { return m_elapsed; }
    void sleep(int ms) override;
    void DoEvents() override;
    bool waitUntil(int ms, const std::function<bool()>& done) override;

    void advance(qint64 ms) { m_elapsed += ms; }
    // Every plain pause, in order (waits are not included).
    const std::vector<int>& pauses() const { return m_pauses; }
    // Runs at each sleep of a pause, after the windows are painted and before time moves on.
    std::function<void(int ms)> onPause;
    // Runs on each DoEvents, after the window events: a test's hook into a running loop.
    std::function<void()> onEvents;

private:
    QDateTime m_start;
    qint64 m_elapsed = 0;
    std::vector<int> m_pauses;
};

}  // namespace kq::test
