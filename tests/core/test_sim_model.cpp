/*
 * Checks the simulated device's memory layout by writing program lines to it and reading its
 * 64-byte blocks back. The block for row r sits at 0x8000 + 0x40 * r and is fetched with an RX
 * command. decodedLine rebuilds the program line from a block, using a decoding written separately
 * from the model, so a line survives the round trip only when storage and reading agree. Other
 * tests inspect the stored bytes directly through program, block, peek and read, including fields
 * that are not numbers.
 */
#include <FileRoutines.h>
#include <SerialLink.h>
#include <SimulatedDevice.h>

#include <gtest/gtest.h>
#include <QFile>

using namespace kq;
using namespace kq::test;

namespace {

// The read-back's decoding of a 64-byte block, written out independently of the device so
// that a program line survives the trip only when the device stores what the reading expects.
struct Block
{
    // Raw block bytes. byte, le and bytes take 1-based positions, so byte(1) is b.at(0).
    QByteArray b;

    int byte(int k) const { return static_cast<quint8>(b.at(k - 1)); }
    // Little-endian 16-bit value: bytes 0xFA, 0x00 at positions 2 and 3 give le(2) = 250.
    int le(int k) const { return byte(k) + 256 * byte(k + 1); }
    QByteArray bytes(int from, int to) const { return b.mid(from - 1, to - from + 1); }
};

QByteArray threeDigit(int v)
{
    // Zero-pads to three digits, so 7 gives "007". Values of 1000 or more are left longer, not
    // cut.
    return QByteArray::number(v).rightJustified(3, '0');
}

QByteArray hex(int v)
{
    // Upper-case hex without padding: 13 gives "D".
    return QByteArray::number(v, 16).toUpper();
}

// Rows 0 to 85 share one layout: a class letter indexed by byte 1, a little-endian number, a hex
// digit, then text fields. Rows 32, 42, 52 and 62 get | and the rest get *, because the mark
// itself is not stored. Rows above 85 each have their own layout, row 115 takes the sensor text
// read elsewhere, and an unlisted row gives an empty line.
QByteArray decodedLine(int row, const Block& k, const QByteArray& sensorText)
{
    const QByteArray n = threeDigit(row);
    if (row <= 85) {
        const char* cls[] = {"A", "B", "C"};
        const bool moduleHead = row == 32 || row == 42 || row == 52 || row == 62;
        return ">(" + n + "P" + cls[k.byte(1)] + " " + threeDigit(k.le(2)) + " " + hex(k.byte(4)) +
               (moduleHead ? "|" : "*") + k.bytes(5, 14) + k.bytes(15, 15) + k.bytes(16, 26) +
               k.bytes(27, 37) + k.bytes(38, 44) + k.bytes(45, 64) + ")";
    }
    switch (row) {
        case 110:
        case 116:
            return ">(" + n + "P" + k.bytes(1, 60) + ")";
        case 112: {
            const char* contact[] = {"NO", "NC", "NS"};
            const char* mode[] = {"N", "L"};
            QList<QByteArray> outputs;
            for (int o = 1; o <= 4; ++o) {
                // Output o uses bytes 4o-3 to 4o+0: contact index, mode index, then a
                // little-endian number. Output 1 therefore reads bytes 1 and 2 and le(3).
                outputs << QByteArray(contact[k.byte(4 * o - 3)]) + mode[k.byte(4 * o - 2)] +
                               threeDigit(k.le(4 * o - 1));
            }
            return ">(112P" + outputs.join(' ') + ")";
        }
        case 115:
            return ">(115P" + sensorText + ")";
        case 117:
            return ">(117P" + threeDigit(k.le(1)) + " " + threeDigit(k.le(3)) + " " +
                   threeDigit(k.le(5)) + " " + QByteArray::number(k.byte(7)) + " " +
                   hex(k.byte(8)) + ")";
        case 118:
        case 119:
            return ">(" + n + "P" + k.bytes(1, 52) + ")";
        case 122:
            return ">(122P" + k.bytes(1, 30) + " " + threeDigit(k.le(31)) + ")";
    }
    return {};
}

class SimModelTest : public ::testing::Test
{
protected:
    void send(const QByteArray& line, int expected)
    {
        AppState& s = env.state();
        s.gCommand = fromBytes(line);
        s.iStatus = expected;
        SendDeviceCommand(env.services());
    }
    QByteArray readBlock(int row)
    {
        // Row 5 gives address 0x8140 and the command ">(08140 RX 64)".
        send(">(" + QByteArray::number(0x8000 + 0x40 * row, 16).toUpper().rightJustified(5, '0') +
                 " RX 64)\r\n",
             64);
        // A failed read is reported here, but its bytes are still returned to the caller.
        EXPECT_EQ(env.state().iStatus, 0);
        return toBytes(env.state().gReply);
    }

    DeviceEnv env;
};

}  // namespace

TEST_F(SimModelTest, DefaultConfigurationReadsBackAsItWasWritten)
{
    ASSERT_TRUE(OpenPort(env.services(), 1));
    QFile file(dataFile(QStringLiteral("default.pgm")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<int, QByteArray> written;
    for (QByteArray line : file.readAll().split('\n')) {
        // Only lines starting with >( are program lines; every other line of the file is skipped.
        if (!line.startsWith(">("))
            continue;
        send(line + '\n', 0);  // the line still holds its CR
        line.chop(1);
        // Keyed by the three-digit row after ">(", so a repeated row would keep only its last
        // line.
        written[line.mid(2, 3).toInt()] = line;
    }
    EXPECT_EQ(env.device().sends(), static_cast<int>(written.size()));
    EXPECT_EQ(env.model().replyCount(), 0) << "writes are not answered";

    // The sensor list spans blocks 124 to 126 and ends at its first ')'. Row 115 is compared
    // against that text, not against its own block.
    const QByteArray sensors = readBlock(124) + readBlock(125) + readBlock(126);
    const QByteArray sensorText = sensors.left(sensors.indexOf(')'));
    for (const auto& [row, line] : written) {
        // Rows 113 and 114 are not compared; row 109 is checked separately below.
        if (row == 113 || row == 114 || row == 109)
            continue;
        const Block block{row == 115 ? QByteArray() : readBlock(row)};
        EXPECT_EQ(decodedLine(row, block, sensorText), line) << "row " << row;
    }

    // Row 109: twelve pieces in the block, field 13 as one byte of its own.
    const Block b109{readBlock(109)};
    // 0x9B7C is block 109's start, 0x9B40, plus 60: the byte right after its 60 bytes of pieces.
    send(">(09B7C RX 01)\r\n", 1);
    ASSERT_EQ(env.state().gReply.size(), 1);
    const int count = env.state().gReply.at(0).unicode();
    // A count of 0 is written back as "00", any other as plain digits.
    EXPECT_EQ(">(109P" + b109.bytes(1, 60) + " " +
                  (count == 0 ? QByteArray("00") : QByteArray::number(count)) + ")",
              written[109]);
}

TEST_F(SimModelTest, StoredFieldsDecodeToTheLinesValues)
{
    Kq7400Model& m = env.model();
    m.program(
        ">(005PC 250 D*ABCDEFGHIJS12345678901abcdefghijkXYZ1234Pump Pressure       )\r\n"
        ">(042PB 007 F|          N                             MODULE B            )\r\n"
        ">(109P" +
        QByteArray(60, '1') +
        " 23)\r\n"
        ">(112PNSL120 NCN005 NON000 NOL999)\r\n"
        ">(115P0512)\r\n"
        ">(117P030 120 042 1 B)\r\n"
        ">(122PPUMP STATION 4                 999)\r\n");

    const Block ch{m.block(5)};
    // Class C is index 2 among A, B and C, and hex D stores 13.
    EXPECT_EQ(ch.byte(1), 2);
    EXPECT_EQ(ch.le(2), 250);
    EXPECT_EQ(ch.byte(4), 13);
    EXPECT_EQ(ch.bytes(5, 14), "ABCDEFGHIJ") << "the mark is not stored";
    EXPECT_EQ(ch.bytes(15, 15), "S");
    EXPECT_EQ(ch.bytes(16, 44), "12345678901abcdefghijkXYZ1234");
    EXPECT_EQ(ch.bytes(45, 64), "Pump Pressure       ");
    EXPECT_EQ(Block{m.block(42)}.byte(1), 1);

    EXPECT_EQ(m.peek(Kq7400Model::kRow109CountAddress), 23);
    const Block out{m.block(112)};
    // "NSL120" stores 02 01 78 00: NS is contact index 2, L is mode index 1, and 120 is 0x78
    // little-endian. Likewise NON000 stores four zeros and NOL999 stores 00 01 e7 03.
    EXPECT_EQ(out.bytes(1, 16), QByteArray::fromHex("0201780001000500000000000001e703"));
    // The sensor text is stored with its closing ')' and a NUL after it.
    EXPECT_EQ(m.read(Kq7400Model::kSensorListAddress, 6), QByteArray("0512)\0", 6));
    const Block timers{m.block(117)};
    // "030 120 042 1 B" stores 1e00 7800 2a00 as little-endian pairs, then 01 and 0b as single
    // bytes.
    EXPECT_EQ(timers.bytes(1, 8), QByteArray::fromHex("1e0078002a00010b"));
    const Block log{m.block(122)};
    EXPECT_EQ(log.bytes(1, 30), "PUMP STATION 4                ");
    EXPECT_EQ(log.le(31), 999);
}

TEST_F(SimModelTest, FieldsThatAreNotNumbersStoreZero)
{
    Kq7400Model& m = env.model();
    // A non-zero byte at block 0's start shows that bad fields write zero rather than leave memory
    // as it was.
    m.poke(0x8000, 7);
    m.program(
        ">(000PA ABC X*          N                             INPUT 10            )\r\n"
        ">(117PXYZ 010 001 ? Q)\r\n");
    EXPECT_EQ(m.block(0).left(4), QByteArray(4, '\0'));
    // XYZ, ? and Q store 0, while 010 and 001 beside them still store 10 and 1.
    EXPECT_EQ(m.block(117).left(8), QByteArray::fromHex("00000a0001000000"));
}
