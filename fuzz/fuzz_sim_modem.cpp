// The simulated modem takes whatever a program writes to its terminal: any bytes, at any
// moment, while the far end calls in or hangs up.

#include <Kq7400Model.h>
#include <ModemModel.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kq::test::Kq7400Model panel;
    kq::test::ModemModel modem(panel);
    modem.setNumber("5551234", kq::test::ModemModel::Outcome::Panel);
    modem.setNumber("5550001", kq::test::ModemModel::Outcome::Busy);
    double now = 0;
    size_t i = 0;
    while (i < size) {
        // A control byte: how much time passes and what the far end does, then a piece.
        const uint8_t control = data[i++];
        now += 50.0 * (control & 0x3F);
        if (control & 0x40)
            modem.incomingCall(now);
        if ((control & 0xC0) == 0xC0)
            modem.remoteHangUp(now);
        const size_t n = std::min<size_t>(size - i, 1 + control % 32);
        modem.receive(
            QByteArray(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(n)), now);
        i += n;
        modem.advance(now);
        for (const auto& out : modem.takeOutput()) {
            if (out.atMs < 0)
                __builtin_trap();
        }
    }
    return 0;
}
