#pragma once

#include <QDateTime>
#include <QString>

namespace kq {

class ProgramTable;

// The device's configuration memory: 128 blocks of 64 bytes from 0x8000.
constexpr int kEPromBlocks = 128;
constexpr int kEPromBlockLength = 64;

// ">(08000 RX 64)" CR LF for the block at address.
QString EPromBlockRead(int address);
// The one byte of row 109 that lies outside its twelve pieces.
inline const QString kRow109ByteRead = QStringLiteral(">(09B7C RX 01)\r\n");

// A block reply is usable only when it holds the whole block.
bool IsAcceptedBlock(const QString& reply);

// Upper-case hexadecimal without leading zeros.
QString HexText(int value);

// Turns the device's blocks back into rows of the program table. Bytes are the reply's
// characters (Latin-1), so byte k of a block is the code of its k-th character.
class EPromBlockDecoder
{
public:
    EPromBlockDecoder(ProgramTable& table, int channelLimit, bool newFirmware);

    // Stores block n (0-127) in row n; blocks without a command number store nothing. Only
    // accepted replies belong here. now stamps the date and time rows.
    void decode(int n, const QString& block, const QDateTime& now);
    // The reply to kRow109ByteRead; an empty one changes nothing.
    void decodeRow109Byte(const QString& reply);

private:
    ProgramTable& m_table;
    int m_channelLimit;
    bool m_newFirmware;
    // The sensor list spans blocks 124-126; m_sensorBlocks counts those taken in a row.
    QString m_sensorText;
    int m_sensorBlocks = 0;
};

}  // namespace kq
