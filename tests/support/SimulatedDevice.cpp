/*
 * Simulates a panel on a serial cable against a virtual test clock. output passes commands to the
 * model and queues its replies as in-flight chunks timed after the command's wire time.
 * inBufferCount and input call arrive to move characters whose time has passed into the receive
 * buffer. With pacing, m_wireFreeMs lines up outgoing commands and m_lineFreeMs lines up replies,
 * so back-to-back sends wait behind each other. Opening, closing and unplugging drop everything in
 * transit.
 */
#include "SimulatedDevice.h"

#include <cmath>

namespace kq::test {

SimulatedDevice::SimulatedDevice(TestClock& clock) : m_clock(clock) {}

void SimulatedDevice::setBusy(int port, bool busy)
{
    if (busy)
        m_busy.insert(port);
    else
        m_busy.erase(port);
}

void SimulatedDevice::unplug()
{
    // The port leaves the present set, so reopening fails until setPresentPorts restores it.
    m_present.erase(m_port);
    m_open = false;
    m_error = QStringLiteral("The device was removed");
    m_received.clear();
    m_inFlight.clear();
}

void SimulatedDevice::deliver(const QByteArray& bytes)
{
    queue(bytes, static_cast<double>(m_clock.elapsedMs()));
}

bool SimulatedDevice::setPortOpen(bool open)
{
    if (!open) {
        m_open = false;
        m_received.clear();
        m_inFlight.clear();
        return true;
    }
    if (m_open)
        return true;
    if (!m_present.contains(m_port)) {
        m_error = QStringLiteral("No such file or directory");
        return false;
    }
    if (m_busy.contains(m_port)) {
        m_error = QStringLiteral("Device or resource busy");
        return false;
    }
    m_open = true;
    m_error.clear();
    m_received.clear();
    m_inFlight.clear();
    return true;
}

int SimulatedDevice::inBufferCount()
{
    if (!m_open)
        return 0;
    arrive();
    return static_cast<int>(m_received.size());
}

void SimulatedDevice::discardInBuffer()
{
    m_received.clear();
    m_inFlight.clear();
    // Pulls the reply line's free time back to now, so the next reply does not wait behind
    // discarded bytes; it never moves it later.
    m_lineFreeMs = std::min(m_lineFreeMs, static_cast<double>(m_clock.elapsedMs()));
}

int SimulatedDevice::outBufferCount()
{
    const double now = static_cast<double>(m_clock.elapsedMs());
    if (!m_open || m_wireFreeMs <= now)
        return 0;
    // Rounds the remaining wire time up to whole characters. The epsilon keeps an exact multiple
    // from gaining one, e.g. exactly 2 character times left gives 2, not 3.
    const int held =
        static_cast<int>(std::ceil((m_wireFreeMs - now) / Kq7400Model::kCharMs - 1e-9));
    m_clock.advance(1);
    return held;
}

void SimulatedDevice::discardOutBuffer()
{
    m_wireFreeMs = std::min(m_wireFreeMs, static_cast<double>(m_clock.elapsedMs()));
}

void SimulatedDevice::output(const QByteArray& data)
{
    ++m_sends;
    if (!m_open)
        return;
    const double now = static_cast<double>(m_clock.elapsedMs());
    double lineEnd = now;
    if (m_pacing) {
        const double start = std::max(now, m_wireFreeMs);
        lineEnd = start + static_cast<double>(data.size()) * Kq7400Model::kCharMs;
        m_wireFreeMs = lineEnd;
    }
    // Replies are timed from the end of the command's wire time plus the model's delay; without
    // pacing, lineEnd is now.
    for (const Kq7400Model::Reply& reply : m_model.receive(data))
        queue(reply.bytes, lineEnd + reply.delayMs);
}

QByteArray SimulatedDevice::input()
{
    if (!m_open)
        return {};
    arrive();
    QByteArray bytes;
    bytes.swap(m_received);
    return bytes;
}

void SimulatedDevice::queue(const QByteArray& bytes, double startMs)
{
    if (!m_open || bytes.isEmpty())
        return;
    if (m_pacing) {
        startMs = std::max(startMs, m_lineFreeMs);
        m_lineFreeMs = startMs + static_cast<double>(bytes.size()) * Kq7400Model::kCharMs;
    }
    m_inFlight.push_back({bytes, startMs, 0});
}

void SimulatedDevice::arrive()
{
    const double now = static_cast<double>(m_clock.elapsedMs());
    while (!m_inFlight.empty()) {
        InFlight& f = m_inFlight.front();
        qsizetype due = 0;
        if (m_pacing) {
            // A character is readable once its stop bit is in.
            const double chars = std::floor((now - f.startMs) / Kq7400Model::kCharMs + 1e-9);
            due =
                static_cast<qsizetype>(std::clamp(chars, 0.0, static_cast<double>(f.bytes.size())));
        } else if (now >= f.startMs) {
            due = f.bytes.size();
        }
        if (due > f.taken) {
            m_received += f.bytes.mid(f.taken, due - f.taken);
            f.taken = due;
        }
        // A partly arrived chunk stops the loop, so chunks are always delivered in queue order.
        if (f.taken < f.bytes.size())
            break;
        m_inFlight.pop_front();
    }
}

DeviceEnv::DeviceEnv()
    : TestEnv([](TestClock& clock) -> std::unique_ptr<SerialControl> {
          return std::make_unique<SimulatedDevice>(clock);
      }),
      m_device(static_cast<SimulatedDevice*>(&services().Comm1()))
{
}

}  // namespace kq::test
