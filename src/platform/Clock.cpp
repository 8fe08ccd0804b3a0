#include "Clock.h"

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

namespace kq {

namespace {

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Paints every visible window now, without running any other window event.
void PaintWindows()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // Paints what waits to be painted (a status just set, a lamp just switched).
        window->repaint();
        // The screen may have lost what a closed dialog covered; the window's own image of
        // itself is whole, so all of it goes to the screen again. (A window that composes
        // textures, such as the browser's, is left to its own painting.)
        QWindow* handle = window->windowHandle();
        QBackingStore* store = window->backingStore();
        if (handle && store && handle->surfaceType() == QSurface::RasterSurface)
            store->flush(QRegion(window->rect()), handle);
    }
}

}  // namespace

void Clock::pause(int ms)
{
    PaintWindows();
    const int every = std::max(1, paintEveryMs());
    for (; ms > every; ms -= every) {
        sleep(every);
        PaintWindows();
    }
    sleep(ms);
}

SystemClock::SystemClock() : m_origin(monotonicMs()) {}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const
{
    return monotonicMs() - m_origin;
}

void SystemClock::sleep(int ms)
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
