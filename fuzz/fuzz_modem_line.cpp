// What a modem sends, in any bytes and any pieces: the telephony control reads it as result
// lines while dialling and as call data (watching for the end of the call) once connected.

#include <Clock.h>
#include <ForwardingSerialControl.h>
#include <ModemTelephony.h>
#include <NoDeviceSerial.h>

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

namespace {

class FuzzClock : public kq::Clock
{
public:
    QDateTime now() const override { return {}; }
    qint64 elapsedMs() const override { return m_ms; }
    void sleep(int ms) override { m_ms += ms; }
    void DoEvents() override {}
    bool waitUntil(int ms, const std::function<bool()>& done) override
    {
        m_ms += ms;
        return done();
    }

private:
    qint64 m_ms = 0;
};

// A modem port that hands out the fuzz input a piece at a time.
class FuzzPort : public kq::test::NoDeviceSerial
{
public:
    FuzzPort(const uint8_t* data, size_t size) : m_data(reinterpret_cast<const char*>(data), size)
    {
    }
    bool setPortOpen(bool open) override
    {
        m_open = open;
        return true;
    }
    bool portOpen() const override { return m_open; }
    int inBufferCount() override { return m_open && !m_data.isEmpty() ? 1 : 0; }
    QByteArray input() override
    {
        // The first byte of what is left says how much comes in this piece.
        if (m_data.isEmpty())
            return {};
        const qsizetype n = 1 + static_cast<unsigned char>(m_data.at(0)) % 64;
        const QByteArray piece = m_data.mid(1, n);
        m_data.remove(0, 1 + n);
        return piece;
    }
    bool carrierDetect() override { return m_data.size() % 7 != 0; }

private:
    QByteArray m_data;
    bool m_open = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    FuzzClock clock;
    kq::ForwardingSerialControl comm(std::make_unique<kq::test::NoDeviceSerial>());
    kq::LineDevice device;
    device.name = QStringLiteral("fuzz");
    {
        kq::ModemTelephony tapi(clock, {device}, [&](const kq::LineDevice&) {
            return std::make_unique<FuzzPort>(data, size);
        });
        const bool answer = size > 0 && data[0] % 2 == 1;
        if (answer)
            tapi.AnswerCalls(&comm);
        else
            tapi.PlaceCall(QStringLiteral("T5551234"), comm);
        for (int step = 0; step < 200; ++step) {
            clock.pause(100);
            tapi.Poll();
            comm.input();
        }
    }
    // A control that is gone must have taken its line off Comm1.
    if (comm.callAttached())
        __builtin_trap();
    return 0;
}
