#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>

namespace kq {

namespace {

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SystemClock::SystemClock() : m_origin(monotonicMs()) {}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const
{
    return monotonicMs() - m_origin;
}

void SystemClock::pause(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool SystemClock::waitUntil(int ms, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        DoEvents();
        if (done())
            return true;
        if (timer.elapsed() >= ms)
            return done();
        // Short naps keep the reply latency near the wire time without spinning a core.
        QThread::usleep(250);
    }
}

}  // namespace kq
