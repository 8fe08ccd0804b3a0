#pragma once

#include <QDateTime>
#include <functional>
#include <limits>

namespace kq {

// Time as the program sees it. The waits of the device link and the windows all go through
// here, so a test clock can run a minute of pauses in a few milliseconds.
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock date and time, for the stamps written into configurations.
    virtual QDateTime now() const = 0;

    // Milliseconds on a monotonic scale; only differences mean anything.
    virtual qint64 elapsedMs() const = 0;

    // A fixed wait that lets no window event in. Every visible window is painted as it stands
    // first, so that a status just set shows, and again every paintEveryMs() meanwhile: the
    // window manager takes a closed dialog's frame away in its own time, and what it uncovers
    // is drawn without waiting for the events the pause keeps out.
    void pause(int ms);

    // The wait alone: no painting, no window event.
    virtual void sleep(int ms) = 0;

    // Runs the window events that are pending, once.
    virtual void DoEvents() = 0;

    // Waits up to ms, running window events, and returns as soon as done() holds.
    // Returns done() as it stood at the end.
    virtual bool waitUntil(int ms, const std::function<bool()>& done) = 0;

protected:
    // How long a pause sleeps between two paintings of the windows.
    virtual int paintEveryMs() const { return std::numeric_limits<int>::max(); }
};

// The real clock of the machine.
class SystemClock : public Clock
{
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;
    void sleep(int ms) override;
    void DoEvents() override;
    bool waitUntil(int ms, const std::function<bool()>& done) override;

protected:
    int paintEveryMs() const override { return 100; }

private:
    qint64 m_origin;
};

}  // namespace kq
