/*
 * Gives tests a clock whose time is a fixed start plus a millisecond counter; sleeps and waits
 * move that counter at once instead of blocking.
 */
#include "TestClock.h"

#include <QCoreApplication>

namespace kq::test {

TestClock::TestClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime TestClock::now() const
{
    return m_start.addMSecs(m_elapsed);
}

void TestClock::sleep(int ms)
{
    // Every pause is logged, negative ones included, though only positive ones move time.
    m_pauses.push_back(ms);
    if (onPause)
        onPause(ms);
    if (ms > 0)
        m_elapsed += ms;
}

void TestClock::DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (onEvents)
        onEvents();
}

bool TestClock::waitUntil(int ms, const std::function<bool()>& done)
{
    // Checks done before each one-millisecond step: waitUntil(3, done) checks at offsets 0 to 3,
    // then returns false.
    const qint64 end = m_elapsed + qMax(ms, 0);
    for (;;) {
        DoEvents();
        if (done())
            return true;
        if (m_elapsed >= end)
            return false;
        ++m_elapsed;
    }
}

}  // namespace kq::test
