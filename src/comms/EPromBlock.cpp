/*
 * Builds the read command for one configuration-memory block and decodes each 64-byte reply into
 * cells of the program table. Bytes come from the reply's characters; positions past the end read
 * as 0 and byte ranges are clipped, so a short block shortens or zeroes fields instead of
 * faulting. Blocks up to the channel limit are channel rows with one fixed layout, while higher
 * blocks each have their own. The sensor list spans blocks 124 to 126, with a count kept in the
 * decoder between calls, so those three blocks must reach the same decoder in order.
 */
#include "EPromBlock.h"

#include <DateText.h>
#include <FileRoutines.h>
#include <NumberingMaps.h>
#include <ProgramTable.h>

namespace kq {

namespace {

// Byte k, counted from 1.
int byteAt(const QString& block, int k)
{
    // Masking with 0xFF keeps the low byte of the character code; k outside 1..size gives 0, so
    // byteAt on a 3-character block at k=4 is 0.
    return k >= 1 && k <= block.size() ? block.at(k - 1).unicode() & 0xFF : 0;
}

int wordAt(const QString& block, int k)
{
    // Little-endian: bytes 0x34 then 0x12 give 0x1234, which is 4660.
    return byteAt(block, k) + 256 * byteAt(block, k + 1);
}

// Bytes from..to, counted from 1.
QString bytes(const QString& block, int from, int to)
{
    // QString::mid clips at the end, so bytes(block, 60, 70) on a 64-character block gives 5
    // characters.
    return block.mid(from - 1, to - from + 1);
}

bool isModuleHead(int row)
{
    // These rows get "|" instead of "*" in front of their name bytes in column 4.
    return row == 32 || row == 42 || row == 52 || row == 62;
}

}  // namespace

QString EPromBlockRead(int address)
{
    // Five hex digits, zero padded, then upper-cased: address 0x9B40 gives ">(09B40 RX 64)"
    // followed by CR LF.
    return QStringLiteral(">(%1 RX 64)\r\n").arg(address, 5, 16, QLatin1Char('0')).toUpper();
}

bool IsAcceptedBlock(const QString& reply)
{
    // Only the length is checked: a longer reply passes, and the content is never examined.
    return reply.size() >= kEPromBlockLength;
}

QString HexText(int value)
{
    return QString::number(value, 16).toUpper();
}

EPromBlockDecoder::EPromBlockDecoder(ProgramTable& table, int channelLimit, bool newFirmware)
    : m_table(table), m_channelLimit(channelLimit), m_newFirmware(newFirmware)
{
}

void EPromBlockDecoder::decode(int n, const QString& block, const QDateTime& now)
{
    // The command number comes from the block's address; an address without one leaves the whole
    // row untouched.
    const QString number = AddressToCommandNumber(kBlockBase + kBlockSize * n);
    if (number.isEmpty())
        return;
    m_table.set(n, 0, number);
    m_table.set(n, 16, CommandNumberToChannelName(number));

    auto set = [&](int column, const QString& text) { m_table.set(n, column, text); };
    // A code the device should never hold leaves the cell as it was.
    auto setCode = [&](int column, int code, std::initializer_list<const char*> texts) {
        // The raw byte indexes the list, so in column 1 byte 2 gives "C" and byte 3 leaves the
        // cell unchanged.
        if (code >= 0 && code < static_cast<int>(texts.size()))
            set(column, QLatin1String(texts.begin()[code]));
    };

    // Channel rows: byte 1 is a letter code, bytes 2-3 a word, byte 4 a hex value, then fixed text
    // fields covering bytes 5 to 64.
    if (n <= m_channelLimit) {
        setCode(1, byteAt(block, 1), {"A", "B", "C"});
        set(2, ThreeDigits(wordAt(block, 2)));
        set(3, HexText(byteAt(block, 4)));
        set(4, (isModuleHead(n) ? QStringLiteral("|") : QStringLiteral("*")) + bytes(block, 5, 14));
        set(5, bytes(block, 15, 15));
        set(6, bytes(block, 16, 26));
        set(7, bytes(block, 27, 37));
        set(8, bytes(block, 38, 44));
        set(9, bytes(block, 45, 64));
        return;
    }
    switch (n) {
        case 109:
        case 110:
            if (!m_newFirmware)
                return;
            // Twelve 5-byte pieces fill columns 1 to 12, piece k covering bytes 5k-4 to 5k, so
            // piece 12 is bytes 56-60; with older firmware both rows stay as they were.
            for (int k = 1; k <= 12; ++k)
                set(k, bytes(block, 5 * k - 4, 5 * k));
            return;
        case 112:
            for (int k = 1; k <= 4; ++k) {
                // Four 4-byte groups, each filling three columns: group 2 puts byte 5 in column 4,
                // byte 6 in column 5 and the word at bytes 7-8 in column 6.
                setCode(3 * k - 2, byteAt(block, 4 * k - 3), {"NO", "NC", "NS"});
                setCode(3 * k - 1, byteAt(block, 4 * k - 2), {"N", "L"});
                set(3 * k, ThreeDigits(wordAt(block, 4 * k - 1)));
            }
            return;
        // The time and date rows show the host clock at decoding time, not anything in the block.
        case 113:
            set(1, FormatTime(now.time()));
            return;
        case 114:
            set(1, FormatDate(now.date()));
            return;
        case 116:
            for (int k = 1; k <= 3; ++k)
                set(k, bytes(block, 20 * k - 19, 20 * k));
            return;
        case 117:
            for (int k = 1; k <= 3; ++k)
                set(k, ThreeDigits(wordAt(block, 2 * k - 1)));
            set(4, QString::number(byteAt(block, 7)));
            set(5, HexText(byteAt(block, 8)));
            return;
        case 118:
        case 119:
            for (int k = 1; k <= 4; ++k)
                set(k, bytes(block, 13 * k - 12, 13 * k));
            return;
        case 122:
            set(1, bytes(block, 1, 30));
            set(2, ThreeDigits(wordAt(block, 31)));
            return;
        case 124:
            // Block 124 always starts a new list and sets the count to 1, whatever came before.
            m_sensorText = block;
            m_sensorBlocks = 1;
            return;
        case 125:
            m_sensorText += block;
            // The count reaches 2 only when block 124 came just before; a block 125 without it
            // resets the count to 0.
            m_sensorBlocks = m_sensorBlocks == 1 ? 2 : 0;
            return;
        case 126: {
            // Only a list whose three blocks were all taken in this reading is whole.
            const bool whole = m_sensorBlocks == 2;
            m_sensorBlocks = 0;
            if (!whole)
                return;
            m_sensorText += block;
            // The list ends at its ")"; without one the blocks hold no list (a blank device's
            // NULs must not become sensor numbers).
            const qsizetype end = m_sensorText.indexOf(QLatin1Char(')'));
            // The stored list is the text before the first ")": three blocks that begin "12,14)"
            // store "12,14", and a list with no ")" clears the cell.
            m_table.set(115, 1, end < 0 ? QString() : m_sensorText.left(end));
            return;
        }
        default:
            return;
    }
}

void EPromBlockDecoder::decodeRow109Byte(const QString& reply)
{
    if (reply.isEmpty())
        return;
    const int value = byteAt(reply, 1);
    // Zero shows as "00", any other byte in plain decimal, so 7 gives "7".
    m_table.set(109, 13, value == 0 ? QStringLiteral("00") : QString::number(value));
}

}  // namespace kq
