#pragma once

#include <QByteArray>
#include <QList>
#include <array>
#include <optional>
#include <vector>

namespace kq::test {

// How a simulated device misbehaves. All off by default.
struct DeviceFaults
{
    bool silent = false;   // answers nothing (writes are not stored either)
    int silentAfter = -1;  // goes silent after this many more command lines; -1 never
    int lateMs = 0;        // extra delay before a reply starts
    int shortLength = -1;  // replies cut to this many characters; -1 whole
    int nulPadding = 0;    // NULs appended to every reply
    bool garbage = false;  // replies replaced by junk of the same length
    std::optional<QByteArray> replacement;  // replies replaced by exactly these bytes

    // A memory read starting at refusedAddress gets only refusedLength characters.
    int refusedAddress = -1;
    int refusedLength = 0;

    // The byte at flakyAddress reads one higher on every second read that covers it.
    int flakyAddress = -1;
};

// The KQ-7400 as its serial line sees it: command lines in, replies out. Knows nothing about
// time; the hosts (the in-process serial control, the pseudo-terminal program) pace it.
class Kq7400Model
{
public:
    static constexpr int kMemorySize = 0x10000;
    static constexpr int kConfigBase = 0x8000;
    static constexpr int kBlockSize = 0x40;
    static constexpr int kFirmwareAddress = 0x0F00;
    static constexpr int kStatusAddress = 0x0000;
    static constexpr int kRow109CountAddress = 0x9B7C;
    static constexpr int kSensorListAddress = 0x9F00;  // blocks 124-126
    static constexpr int kPageSize = 512;
    static constexpr int kInputBuffer = 256;  // characters of an unfinished line kept

    // 9600 bit/s, 10 bits a character (start, 8 data, stop).
    static constexpr int kBitsPerSecond = 9600;
    static constexpr int kBitsPerChar = 10;
    static constexpr double kCharMs = 1000.0 * kBitsPerChar / kBitsPerSecond;
    // Whole milliseconds the wire needs for chars characters, rounded up.
    static qint64 wireMs(qint64 chars);

    static inline const QByteArray kManualStop = QByteArrayLiteral("STATUS   MANUAL STOP");
    static inline const QByteArray kRunning = QByteArrayLiteral("STATUS   RUNNING    ");
    static inline const QByteArray kWarning = QByteArrayLiteral("WARNING: THE KQ-7400");
    static inline const QByteArray kNoData = QByteArrayLiteral("NO DATA AVAILABLE");

    struct Reply
    {
        QByteArray bytes;
        int delayMs = 0;  // before the first character goes out
    };

    Kq7400Model();

    // Takes bytes as they come off the wire; answers each line completed by them.
    std::vector<Reply> receive(const QByteArray& bytes);
    // One complete command line, line end included or not.
    std::optional<Reply> command(const QByteArray& line);
    // Sends each command line of a program file through as a write; other lines are skipped.
    void program(const QByteArray& programFile);

    // Memory; addresses outside it read as NUL.
    QByteArray read(int address, int count) const;
    quint8 peek(int address) const;
    void poke(int address, quint8 value);
    void write(int address, const QByteArray& bytes);
    // The 64 bytes of program row n.
    QByteArray block(int row) const { return read(kConfigBase + kBlockSize * row, kBlockSize); }

    // 8 characters as the device sends them; shorter texts are blank-padded.
    void setFirmwareDate(const QByteArray& date);
    // 20 characters; shorter texts are blank-padded.
    void setStatusText(const QByteArray& text);
    void setRecordCount(int count) { m_recordCount = count; }
    int recordCount() const { return m_recordCount; }

    // The datalog page for a selector ("000", "001", ...), NUL-padded to 512.
    QByteArray datalogPage(const QByteArray& selector) const;

    DeviceFaults& faults() { return m_faults; }
    const DeviceFaults& faults() const { return m_faults; }

    bool asleep() const { return m_asleep; }
    // Every complete command line received, line end included.
    const QList<QByteArray>& commands() const { return m_commands; }
    int replyCount() const { return m_replyCount; }

private:
    QByteArray answer(const QByteArray& line);
    void store(int row, const QByteArray& fields);
    QByteArray readMemory(int address, int count);
    QByteArray applyFaults(QByteArray reply, int readAddress) const;

    std::array<quint8, kMemorySize> m_memory{};
    QByteArray m_pending;
    QList<QByteArray> m_commands;
    DeviceFaults m_faults;
    int m_recordCount = 100;
    int m_replyCount = 0;
    int m_flakyReads = 0;
    bool m_asleep = false;
};

}  // namespace kq::test
