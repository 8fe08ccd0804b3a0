#include <EPromBlock.h>
#include <ProgramTable.h>

#include <QDateTime>
#include <cstddef>
#include <cstdint>

// One reading of the configuration memory from arbitrary device bytes: every block, the
// row-109 byte and the sensor-list blocks, with replies of any length and content.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool newFirmware = data[0] & 1;
    const int channelLimit = data[0] & 2 ? 85 : 71;
    const qsizetype step = 1 + data[1] % 96;  // reply lengths around the block's 64
    const QString bytes = QString::fromLatin1(reinterpret_cast<const char*>(data + 2),
                                              static_cast<qsizetype>(size - 2));
    kq::ProgramTable table;
    kq::EPromBlockDecoder decoder(table, channelLimit, newFirmware);
    const QDateTime now(QDate(2001, 7, 23), QTime(12, 0));
    qsizetype at = 0;
    for (int n = 0; n < kq::kEPromBlocks; ++n) {
        const QString reply = bytes.mid(at % qMax<qsizetype>(1, bytes.size()), step);
        at += step;
        if (kq::IsAcceptedBlock(reply))
            decoder.decode(n, reply, now);
        if (n == 109)
            decoder.decodeRow109Byte(reply.left(1));
    }
    return 0;
}
