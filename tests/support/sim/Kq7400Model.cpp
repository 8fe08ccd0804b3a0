/*
 * Simulates the device's serial protocol over a 64 KiB byte memory. receive cuts incoming bytes
 * into lines, command logs each line, applies the silence faults and drops noise before ">(", and
 * answer dispatches on the line's shape: a memory read, a datalog page, or a program-row write
 * that store decodes into block 0x8000 + 64 × row. Replies pass through applyFaults on the way
 * out. datalogPage builds a 512-byte page from the stored blocks and a record number.
 */
#include "Kq7400Model.h"

#include <QDateTime>

namespace kq::test {

namespace {

// Values of the fields a row keeps as bytes.
int numberOf(const QByteArray& text, int base = 10)
{
    // Text that does not parse counts as 0, so a blank field stores zero.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, base);
    return ok ? value : 0;
}

int codeOf(const QByteArray& text, std::initializer_list<const char*> codes)
{
    // Returns the index of the matching code; no match also gives 0, so an unknown code stores the
    // same as the first one.
    int code = 0;
    for (const char* c : codes) {
        if (text == c)
            return code;
        ++code;
    }
    return 0;
}

void putLe(QByteArray& block, int offset, int value)
{
    // Only the low 16 bits are kept, little-endian: 300 (0x12C) stores 0x2C, then 0x01.
    block[offset] = static_cast<char>(value & 0xFF);
    block[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

QByteArray printable(QByteArray text)
{
    // Control bytes and DEL turn into blanks so stored text cannot break a page's lines.
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    return text;
}

QByteArray padded(QByteArray text, int width)
{
    // Cuts or blank-pads to exactly width: "AB" at width 4 gives "AB  ".
    text = text.left(width);
    return text + QByteArray(width - text.size(), ' ');
}

// Record 0's timestamp; later records step back from it by the logging interval.
const QDateTime kLogBase(QDate(2001, 9, 18), QTime(14, 0, 0));

}  // namespace

qint64 Kq7400Model::wireMs(qint64 chars)
{
    // Rounds up: 5 characters are 50 bits, and 50000 / 9600 = 5.2, giving 6 ms.
    const qint64 scaled = chars * kBitsPerChar * 1000;
    return (scaled + kBitsPerSecond - 1) / kBitsPerSecond;
}

Kq7400Model::Kq7400Model()
{
    // Memory starts all zero; only the firmware date and the status text are set.
    setFirmwareDate(QByteArrayLiteral("07/23/01"));
    setStatusText(kManualStop);
}

std::vector<Kq7400Model::Reply> Kq7400Model::receive(const QByteArray& bytes)
{
    std::vector<Reply> replies;
    m_pending += bytes;
    // Each complete line is answered in arrival order; a tail with no newline waits for the next
    // call.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end + 1);
        m_pending.remove(0, end + 1);
        if (auto reply = command(line))
            replies.push_back(std::move(*reply));
    }
    // Noise that never ends a line overflows the device's input buffer, as on the real one.
    if (m_pending.size() > kInputBuffer)
        m_pending.remove(0, m_pending.size() - kInputBuffer);
    return replies;
}

std::optional<Kq7400Model::Reply> Kq7400Model::command(const QByteArray& line)
{
    m_commands.append(line);
    // A countdown that has reached zero becomes lasting silence. With silentAfter 2, two more
    // lines are answered and the third is not; silenced lines are still logged but neither stored
    // nor answered.
    if (m_faults.silentAfter == 0) {
        m_faults.silent = true;
        m_faults.silentAfter = -1;
    }
    if (m_faults.silent)
        return std::nullopt;
    if (m_faults.silentAfter > 0)
        --m_faults.silentAfter;

    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    // Whatever came before the command's opening is line noise.
    const qsizetype open = text.indexOf(">(");
    // A line with no ">(" is dropped whole.
    if (open < 0)
        return std::nullopt;
    text = text.mid(open);

    QByteArray reply = answer(text);
    if (reply.isNull())
        return std::nullopt;
    // Only real replies are counted and carry the late-reply delay; row writes yield null and send
    // nothing.
    ++m_replyCount;
    return Reply{reply, m_faults.lateMs};
}

void Kq7400Model::program(const QByteArray& programFile)
{
    // Lines without ">(" are skipped; each command goes through command(), so the log and faults
    // apply as they do on the wire.
    for (const QByteArray& line : programFile.split('\n')) {
        if (line.contains(">("))
            command(line + '\n');
    }
}

QByteArray Kq7400Model::answer(const QByteArray& text)
{
    if (!text.endsWith(')'))
        return {};

    // ">(AAAAA RX nn)"
    if (text.size() == 14 && text.mid(7, 4) == " RX ") {
        bool okAddress = false;
        bool okCount = false;
        const int address = text.mid(2, 5).toInt(&okAddress, 16);
        const int count = text.mid(11, 2).toInt(&okCount, 10);
        if (!okAddress || !okCount)
            return {};
        return applyFaults(readMemory(address, count), address);
    }

    // ">(NN DL sss)"
    if (text.size() == 12 && text.mid(4, 4) == " DL ")
        return applyFaults(datalogPage(text.mid(8, 3)), -1);

    // ">(nnnP...)": no reply
    if (text.size() >= 7 && text.at(5) == 'P') {
        // ">(122PHEADING)" stores "HEADING" in row 122: the fields run from after the P to before
        // the ")". A row number that does not parse is dropped silently.
        bool ok = false;
        const int row = text.mid(2, 3).toInt(&ok, 10);
        if (ok)
            store(row, text.mid(6, text.size() - 7));
    }
    return {};
}

void Kq7400Model::store(int row, const QByteArray& f)
{
    // Row 122, for example, starts at 0x8000 + 64 × 122 = 0x9E80.
    const int base = kConfigBase + kBlockSize * row;
    auto field = [&](int from, int width) { return padded(f.mid(from, width), width); };

    // Rows 0 to 85 share one layout: a code byte, a 16-bit number, a hex digit, then fixed-width
    // text. Each text field is cut or padded to its width, so short input leaves blanks instead of
    // shifting later fields.
    if (row >= 0 && row <= 85) {
        QByteArray b = read(base, kBlockSize);
        b[0] = static_cast<char>(codeOf(f.mid(0, 1), {"A", "B", "C"}));
        putLe(b, 1, numberOf(f.mid(2, 3)));
        b[3] = static_cast<char>(numberOf(f.mid(6, 1), 16));
        // Column 4's first character is a mark the reading side puts back itself.
        b.replace(4, 10, field(8, 10));
        b.replace(14, 1, field(18, 1));
        b.replace(15, 11, field(19, 11));
        b.replace(26, 11, field(30, 11));
        b.replace(37, 7, field(41, 7));
        b.replace(44, 20, field(48, 20));
        write(base, b);
        return;
    }

    switch (row) {
        case 109:
        case 110:
            // Row 109 also puts the two-digit count from field characters 61 and 62 at a fixed
            // address outside its block.
            write(base, field(0, 60));
            if (row == 109)
                poke(kRow109CountAddress, static_cast<quint8>(numberOf(f.mid(61, 2))));
            break;
        case 112: {
            QByteArray b = read(base, 16);
            // Four 6-character outputs at 7-character steps, each packed into 4 bytes: "NCL120"
            // becomes 1, 1, then 120 as 0x78 0x00.
            for (int k = 0; k < 4; ++k) {
                const QByteArray out = field(7 * k, 6);
                b[4 * k] = static_cast<char>(codeOf(out.left(2), {"NO", "NC", "NS"}));
                b[4 * k + 1] = static_cast<char>(codeOf(out.mid(2, 1), {"N", "L"}));
                putLe(b, 4 * k + 2, numberOf(out.mid(3, 3)));
            }
            write(base, b);
            break;
        }
        case 113:
            write(base, field(0, 8));
            break;
        case 114:
            write(base, field(0, 10));
            break;
        case 115: {
            // The sensor list and its closing ")" run on across blocks 124 to 126.
            write(kSensorListAddress, QByteArray(3 * kBlockSize, '\0'));
            write(kSensorListAddress, (f + ')').left(3 * kBlockSize));
            break;
        }
        case 116:
            write(base, field(0, 60));
            break;
        case 117: {
            QByteArray b = read(base, 8);
            // Three 3-digit numbers as 16-bit values, then a decimal digit and a hex digit as
            // single bytes.
            putLe(b, 0, numberOf(f.mid(0, 3)));
            putLe(b, 2, numberOf(f.mid(4, 3)));
            putLe(b, 4, numberOf(f.mid(8, 3)));
            b[6] = static_cast<char>(numberOf(f.mid(12, 1)));
            b[7] = static_cast<char>(numberOf(f.mid(14, 1), 16));
            write(base, b);
            break;
        }
        case 118:
        case 119:
            write(base, field(0, 52));
            break;
        case 122: {
            // The 30-character heading, then the logging interval as 16 bits at byte 30;
            // datalogPage reads both back.
            QByteArray b = field(0, 30) + QByteArray(2, '\0');
            putLe(b, 30, numberOf(f.mid(31, 3)));
            write(base, b);
            break;
        }
        case 123:
            // Row 123 stores nothing in memory; only the exact texts SLEEP and AWAKE change the
            // sleep flag.
            if (f == "SLEEP")
                m_asleep = true;
            else if (f == "AWAKE")
                m_asleep = false;
            break;
        default:
            break;
    }
}

QByteArray Kq7400Model::read(int address, int count) const
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(peek(address + i));
    return bytes;
}

quint8 Kq7400Model::peek(int address) const
{
    // Addresses outside memory read as 0, and poke drops writes to them, so reads and writes near
    // the ends never fail.
    return address >= 0 && address < kMemorySize ? m_memory[static_cast<size_t>(address)] : 0;
}

void Kq7400Model::poke(int address, quint8 value)
{
    if (address >= 0 && address < kMemorySize)
        m_memory[static_cast<size_t>(address)] = value;
}

void Kq7400Model::write(int address, const QByteArray& bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        poke(address + i, static_cast<quint8>(bytes.at(i)));
}

void Kq7400Model::setFirmwareDate(const QByteArray& date)
{
    write(kFirmwareAddress, padded(date, 8));
}

void Kq7400Model::setStatusText(const QByteArray& text)
{
    write(kStatusAddress, padded(text, 20));
}

QByteArray Kq7400Model::readMemory(int address, int count)
{
    QByteArray bytes = read(address, count);
    const int flaky = m_faults.flakyAddress;
    // The counter moves only on reads that cover the flaky byte, so the first such read is true,
    // the second is one higher, and so on in turn.
    if (flaky >= address && flaky < address + count && ++m_flakyReads % 2 == 0)
        bytes[flaky - address] = static_cast<char>(bytes.at(flaky - address) + 1);
    return bytes;
}

QByteArray Kq7400Model::applyFaults(QByteArray reply, int readAddress) const
{
    // Faults apply in a fixed order: a replacement overrides a refusal, garbage keeps whatever
    // length it is given, and the NUL padding comes after any cut.
    if (readAddress >= 0 && readAddress == m_faults.refusedAddress)
        reply = reply.left(m_faults.refusedLength);
    if (m_faults.replacement)
        reply = *m_faults.replacement;
    if (m_faults.garbage) {
        static const char junk[] = "\xA5?#\x01~%\xFF@";
        // Each byte is overwritten from a repeating 8-byte pattern.
        for (int i = 0; i < reply.size(); ++i)
            reply[i] = junk[i % 8];
    }
    if (m_faults.shortLength >= 0)
        reply = reply.left(m_faults.shortLength);
    reply.append(QByteArray(m_faults.nulPadding, '\0'));
    return reply;
}

QByteArray Kq7400Model::datalogPage(const QByteArray& selector) const
{
    bool ok = false;
    // The selector must be three digits naming a record from 0 to m_recordCount inclusive, so the
    // default count of 100 gives 101 pages; anything else yields the no-data page.
    const int record = selector.size() == 3 ? selector.toInt(&ok, 10) : -1;
    QByteArray page;
    if (!ok || record < 0 || record > m_recordCount) {
        page = kNoData + "\r\n";
        return page + QByteArray(kPageSize - page.size(), '\0');
    }

    const QByteArray heading = printable(block(122).left(30)).trimmed();
    // Bytes 30 and 31 of row 122 hold the interval, with 0 falling back to 15 minutes; record 2 at
    // 15 minutes is stamped 13:30:00.
    int interval =
        static_cast<quint8>(block(122).at(30)) + 256 * static_cast<quint8>(block(122).at(31));
    if (interval <= 0)
        interval = 15;
    const QDateTime stamp = kLogBase.addSecs(-60LL * interval * record);

    QByteArray status;
    // Record 0 shows the live status text; other records cycle on their last digit: 0 shutdown, 5
    // timers active, anything else running.
    if (record == 0)
        status = read(kStatusAddress, 20);
    else if (record % 10 == 0)
        status = "STATUS   SHUTDOWN";
    else if (record % 10 == 5)
        status = "STATUS   TIMERS ACTIVE";
    else
        status = "STATUS   RUNNING";

    QList<QByteArray> lines;
    lines << (heading.isEmpty() ? QByteArray("KQ-7400") : heading);
    lines << "RECORD " + selector;
    lines << stamp.toString(QStringLiteral("MM/dd/yyyy  hh:mm:ss")).toLatin1();
    lines << printable(status);

    // The home-screen lines, then both view screens: screen index (2) + label.
    QList<QByteArray> screens;
    // Eleven screens: three 20-byte slices of row 116, then four 13-byte slices each of rows 118
    // and 119. Characters 2 to 12 of each slice are its label.
    for (int i = 0; i < 3; ++i)
        screens << block(116).mid(20 * i, 20);
    for (int row : {118, 119}) {
        for (int i = 0; i < 4; ++i)
            screens << block(row).mid(13 * i, 13);
    }
    static const char* const units[] = {"PSI", "RPM", "F  ", "GPM"};
    for (int i = 0; i < screens.size(); ++i) {
        // Values are made up from record and screen: record 3, screen 1 gives (111 + 53) % 9000 /
        // 10 = 16.4, shown as "  16.4RPM".
        const double value = ((record * 37 + i * 53) % 9000) / 10.0;
        lines << padded(printable(screens.at(i).mid(2, 11)), 11) +
                     QByteArray::number(value, 'f', 1).rightJustified(6, ' ') + units[i % 4];
    }

    // A shutdown page names channel 10 with the 20-byte label at offset 44 of row 0. Other pages
    // fill the same four lines with "NO FAULTS" and blanks, so the line count does not change.
    if (status.contains("SHUTDOWN")) {
        lines << "FIRST FAULT"
              << "10" << printable(block(0).mid(44, 20)).trimmed()
              << stamp.toString(QStringLiteral("hh:mm:ss")).toLatin1();
    } else {
        lines << "NO FAULTS"
              << ""
              << ""
              << "";
    }
    lines << ""
          << ""
          << ""
          << "";

    for (const QByteArray& line : lines)
        page += line + "\r\n";
    // Lines past 512 bytes are lost; a shorter page is NUL-padded to exactly 512.
    page = page.left(kPageSize);
    return page + QByteArray(kPageSize - page.size(), '\0');
}

}  // namespace kq::test
