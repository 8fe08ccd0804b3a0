#pragma once

#include "TestEnv.h"
#include "sim/Kq7400Model.h"

#include <SerialControl.h>
#include "TestClock.h"

#include <deque>
#include <set>

namespace kq::test {

// A KQ-7400 on the end of a serial cable, in the test's own process. With pacing on, a
// command takes its wire time at 9600 bit/s and the reply trickles in character by character
// in the clock's time; with pacing off a reply is there at once.
class SimulatedDevice : public SerialControl
{
public:
    explicit SimulatedDevice(TestClock& clock);

    Kq7400Model& model() { return m_model; }
    const Kq7400Model& model() const { return m_model; }

    void setPacing(bool on) { m_pacing = on; }
    // Ports that exist (default {1}); a busy port exists but cannot be opened.
    void setPresentPorts(std::set<int> ports) { m_present = std::move(ports); }
    void setBusy(int port, bool busy);
    // The adapter is pulled out: the port vanishes while open, nothing more goes or comes.
    void unplug();
    void setCarrier(bool on) { m_carrier = on; }
    // Bytes the other end sends of its own accord, arriving from now on.
    void deliver(const QByteArray& bytes);

    int sends() const { return m_sends; }

    void setSettings(const QString& settings) override { m_settings = settings; }
    void setInBufferSize(int) override {}
    void setOutBufferSize(int) override {}
    void setCommPort(int port) override { m_port = port; }
    int commPort() const override { return m_port; }
    bool setPortOpen(bool open) override;
    bool portOpen() const override { return m_open; }
    QString errorString() const override { return m_error; }
    int inBufferCount() override;
    void discardInBuffer() override;
    // Characters still going out on the wire. Asking costs a millisecond of virtual time while
    // some are, so the callers' wait loops (which run no pause) see the line drain.
    int outBufferCount() override;
    void discardOutBuffer() override;
    void output(const QByteArray& data) override;
    QByteArray input() override;
    bool carrierDetect() override { return m_open && m_carrier; }

    const QString& settings() const { return m_settings; }

private:
    // Bytes on their way to the receive buffer: character i is readable once the clock has
    // passed startMs plus i + 1 character times.
    struct InFlight
    {
        QByteArray bytes;
        double startMs = 0;
        qsizetype taken = 0;
    };

    void queue(const QByteArray& bytes, double startMs);
    void arrive();

    TestClock& m_clock;
    Kq7400Model m_model;
    std::deque<InFlight> m_inFlight;
    QByteArray m_received;
    double m_lineFreeMs = 0;  // when the device finishes sending what it has queued
    double m_wireFreeMs = 0;  // when the command line to the device is free again
    std::set<int> m_present{1};
    std::set<int> m_busy;
    QString m_settings;
    QString m_error;
    int m_port = 1;
    int m_sends = 0;
    bool m_open = false;
    bool m_pacing = true;
    bool m_carrier = false;
};

// A TestEnv whose Comm1 is a SimulatedDevice paced by the env's own virtual clock.
class DeviceEnv : public TestEnv
{
public:
    DeviceEnv();

    SimulatedDevice& device() { return *m_device; }
    const SimulatedDevice& device() const { return *m_device; }
    Kq7400Model& model() { return m_device->model(); }
    const Kq7400Model& model() const { return m_device->model(); }

private:
    SimulatedDevice* m_device;
};

}  // namespace kq::test
