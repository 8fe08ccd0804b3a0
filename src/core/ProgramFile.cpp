/*
 * Writes and reads the device program file: the user's comment text, then one line per command row
 * that starts with ">(", the three-digit number and "P", and ends with ")". Saving first runs
 * ProgramFileFault, whose widths from fixedFields mirror what buildLine concatenates, then builds
 * the bytes and writes them atomically. Loading reads line by line: readCommandLine cuts each line
 * holding ">(" into cells at fixed 1-based positions, and other lines become the comments. The
 * date and time rows are written from the clock, and on loading they come from the file unless
 * clock flag 1 asks for the clock.
 */
#include "ProgramFile.h"

#include "DateText.h"
#include "FileRoutines.h"
#include "NumberingMaps.h"
#include "Services.h"

#include <vector>

namespace kq {

namespace {

// A slice by 1-based position, cut short at the end, empty when it starts past the end.
QString mid(const QString& s, int start, int length = -1)
{
    // Position 1 is the first character: mid("ABC", 2, 5) gives "BC", and mid("ABC", 4) gives
    // empty text.
    if (start < 1 || start > s.size())
        return {};
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

QString buildLine(const ProgramTable& t, int row, int channelLimit, bool newFirmware,
                  const QDateTime& now)
{
    // An absent cell adds nothing, so a cell of the wrong length shifts every later field on the
    // line; ProgramFileFault checks the widths for this reason.
    auto c = [&](int col) { return t.text(row, col); };
    const QString head = QStringLiteral(">(") + ThreeDigits(row) + QLatin1Char('P');
    const QChar sp(QLatin1Char(' '));

    // A channel line takes its number from column 0, not from the row index.
    if (row <= channelLimit) {
        return QStringLiteral(">(") + c(0) + QLatin1Char('P') + c(1) + sp + c(2) + sp + c(3) +
               c(4) + c(5) + c(6) + c(7) + c(8) + c(9) + QLatin1Char(')');
    }
    switch (row) {
    case 109:
    case 110: {
        // Rows 109 and 110 exist only for new firmware; the empty text makes ProgramFileBytes skip
        // the row.
        if (!newFirmware)
            return {};
        QString line = head;
        for (int k = 1; k <= 12; ++k)
            line += c(k);
        if (row == 109)
            line += sp + c(13);
        return line + QLatin1Char(')');
    }
    case 112:
        return head + c(1) + c(2) + c(3) + sp + c(4) + c(5) + c(6) + sp + c(7) + c(8) + c(9) +
               sp + c(10) + c(11) + c(12) + QLatin1Char(')');
    // The time and date rows ignore their cells and carry the moment of writing.
    case 113: return head + FormatTime(now.time()) + QLatin1Char(')');
    case 114: return head + FormatDate(now.date()) + QLatin1Char(')');
    case 115: return head + c(1) + QLatin1Char(')');
    case 116: return head + c(1) + c(2) + c(3) + QLatin1Char(')');
    case 117:
        return head + c(1) + sp + c(2) + sp + c(3) + sp + c(4) + sp + c(5) + QLatin1Char(')');
    case 118:
    case 119: return head + c(1) + c(2) + c(3) + c(4) + QLatin1Char(')');
    case 122: return head + c(1) + sp + c(2) + QLatin1Char(')');
    default: return {};
    }
}

// The columns a row's line carries at fixed places, with their widths; none for a row the
// writer leaves out.
std::vector<std::pair<int, int>> fixedFields(int row, int channelLimit, bool newFirmware)
{
    std::vector<std::pair<int, int>> fields;
    if (row <= channelLimit)
        return {{0, 3}, {1, 1}, {2, 3}, {3, 1}, {4, 11}, {5, 1}, {6, 11}, {7, 11}, {8, 7}, {9, 20}};
    switch (row) {
        case 109:
        case 110:
            if (!newFirmware)
                break;
            for (int k = 1; k <= 12; ++k)
                fields.emplace_back(k, 5);
            if (row == 109)
                fields.emplace_back(13, 2);
            break;
        case 112:
            for (int k = 1; k <= 4; ++k)
                fields.insert(fields.end(), {{3 * k - 2, 2}, {3 * k - 1, 1}, {3 * k, 3}});
            break;
        case 116:
            return {{1, 20}, {2, 20}, {3, 20}};
        case 117:
            return {{1, 3}, {2, 3}, {3, 3}, {4, 1}, {5, 1}};
        case 118:
        case 119:
            return {{1, 13}, {2, 13}, {3, 13}, {4, 13}};
        case 122:
            return {{1, 30}, {2, 3}};
        // Rows 113 and 114 come from the clock, and row 115 has no fixed width, so they get no
        // fields here.
        default:
            break;
    }
    return fields;
}

QString quoted(QChar c)
{
    return QLatin1Char('"') + c + QLatin1Char('"');
}

void storeSlices(ProgramTable& t, int row, const QString& line,
                 std::initializer_list<std::pair<int, int>> slices)
{
    // Slices fill columns 1, 2 and onward in the order given.
    int col = 1;
    for (const auto& [pos, len] : slices)
        t.set(row, col++, mid(line, pos, len));
}

// The text from position 7 up to the next ")".
QString bodyOf(const QString& line)
{
    int position = 7;
    return ParseString(position, line, QStringLiteral(")"));
}

void readCommandLine(AppState& s, const QString& line, int counter, bool newFirmware,
                     int clockFlag, const QDateTime& now)
{
    ProgramTable& t = s.gProgramTable;
    // The number sits at positions 3-5 and is read leniently, so a line too short or out of range
    // is dropped; the caller still advances its counter.
    const QString numberText = mid(line, 3, 3);
    const int value = LeadingNumber(numberText);
    if (numberText.isEmpty() || value < 0 || value > 122)
        return;

    // Column 16 gets the channel name, which is "-1" for rows 86-108 and 120-122; column 0 gets
    // the three-digit text for rows below 86 and that name otherwise.
    const QString name = CommandNumberToChannelName(numberText);
    // Channel data lands at counter, the line's place among command lines, whatever number it
    // bears; global rows below land at their own number.
    t.set(counter, 16, name);
    t.set(counter, 0, value < 86 ? numberText : name);

    if (value <= s.gChannelLimit) {
        storeSlices(t, counter, line,
                    {{7, 1}, {9, 3}, {13, 1}, {14, 11}, {25, 1}, {26, 11}, {37, 11}, {48, 7},
                     {55, 20}});
        return;
    }
    switch (value) {
    case 109:
    case 110:
        if (!newFirmware)
            return;
        for (int k = 1; k <= 12; ++k)
            t.set(value, k, mid(line, 7 + 5 * (k - 1), 5));
        if (value == 109)
            t.set(109, 13, mid(line, 68, 2));
        return;
    case 112:
        storeSlices(t, 112, line,
                    {{7, 2}, {9, 1}, {10, 3}, {14, 2}, {16, 1}, {17, 3}, {21, 2}, {23, 1},
                     {24, 3}, {28, 2}, {30, 1}, {31, 3}});
        return;
    case 113:
        // With clock flag 1 the file's time is ignored.
        t.set(113, 1, clockFlag == 1 ? FormatTime(now.time()) : FormatTimeText(mid(line, 7, 8)));
        return;
    case 114:
        t.set(114, 1, clockFlag == 1 ? FormatDate(now.date()) : FormatDateText(mid(line, 7, 10)));
        return;
    case 115: t.set(115, 1, bodyOf(line)); return;
    case 116: {
        const QString body = bodyOf(line);
        // The body is counted from its own start: columns 1-3 take positions 1-20, 21-40 and
        // 41-60.
        storeSlices(t, 116, body, {{1, 20}, {21, 20}, {41, 20}});
        return;
    }
    // Row 117 is written with blanks between its fields, so fields start at 7, 11, 15, 19 and 21.
    case 117: storeSlices(t, 117, line, {{7, 3}, {11, 3}, {15, 3}, {19, 1}, {21, 1}}); return;
    case 118:
    case 119: {
        const QString body = bodyOf(line);
        storeSlices(t, value, body, {{1, 13}, {14, 13}, {27, 13}, {40, 13}});
        return;
    }
    case 122: {
        const QString body = bodyOf(line);
        // The 30-character text, a blank at 31, then three characters at 32-34.
        t.set(122, 1, mid(body, 1, 30));
        t.set(122, 2, mid(body, 32, 3));
        return;
    }
    default: return;
    }
}

}  // namespace

QByteArray ProgramFileBytes(Services& services)
{
    const AppState& s = services.state;
    const bool newFirmware = IsNewFirmware(s.gFirmwareDate);
    // One reading of the clock serves both the time and date rows, so they agree.
    const QDateTime now = services.clock().now();
    QString out = s.gUserComments;
    // Comments without their line end would glue onto the first command line.
    if (!out.isEmpty() && !out.endsWith(kCrLf))
        out += kCrLf;
    for (int row = 0; row < ProgramTable::kRows; ++row) {
        // Only rows with an address are written: 0-85, 109, 110 and 112-122.
        if (CommandNumberToAddress(row) < 0)
            continue;
        QString line = buildLine(s.gProgramTable, row, s.gChannelLimit, newFirmware, now);
        if (line.isEmpty())
            continue;
        // A line end inside a cell would split the line and shift every later row on reading.
        line.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += line + kCrLf;
    }
    return toBytes(out);
}

QString ProgramFileFault(const AppState& s)
{
    // The comments are checked before any row, so their fault is the one reported.
    if (const QChar c = FirstInvalidLabelChar(s.gUserComments); !c.isNull())
        return QStringLiteral("The comments hold the character ") + quoted(c) +
               QStringLiteral(", which a program file cannot hold.");

    const bool newFirmware = IsNewFirmware(s.gFirmwareDate);
    for (int row = 0; row < ProgramTable::kRows; ++row) {
        if (CommandNumberToAddress(row) < 0)
            continue;
        QString name = QStringLiteral("Row ") + ThreeDigits(row);
        if (row <= s.gChannelLimit)
            name += QStringLiteral(" (channel ") + CommandNumberToChannelName(ThreeDigits(row)) +
                    QLatin1Char(')');
        auto fields = fixedFields(row, s.gChannelLimit, newFirmware);
        // Width -1 skips the length test, so row 115 is checked only for its characters.
        if (row == 115)
            fields.emplace_back(1, -1);  // the sensor list has no fixed width
        for (const auto& [column, width] : fields) {
            const QString cell = s.gProgramTable.text(row, column);
            const QString field = name + QStringLiteral(", field ") + QString::number(column);
            // For example, a two-character cell in row 117, field 4 gives "Row 117, field 4 holds
            // 2 characters where 1 belongs."
            if (width >= 0 && cell.size() != width)
                return field + QStringLiteral(" holds ") + QString::number(cell.size()) +
                       (cell.size() == 1 ? QStringLiteral(" character")
                                         : QStringLiteral(" characters")) +
                       QStringLiteral(" where ") + QString::number(width) +
                       (width == 1 ? QStringLiteral(" belongs.") : QStringLiteral(" belong."));
            if (const QChar c = FirstInvalidLabelChar(cell); !c.isNull())
                return field + QStringLiteral(" holds the character ") + quoted(c) +
                       QStringLiteral(", which a program file cannot hold.");
        }
    }
    return {};
}

bool SaveProgramFile(Services& services, const QString& fileName)
{
    // Refused before anything is written, so the file keeps its previous content.
    if (const QString fault = ProgramFileFault(services.state); !fault.isEmpty()) {
        services.prompts().MsgBox(QStringLiteral("Error - ") + fileName +
                                      QStringLiteral(" file was not written.") + kCrLf + kCrLf +
                                      fault,
                                  mbOKOnly, kAppTitle);
        return false;
    }
    if (WriteFileAtomically(fileName, ProgramFileBytes(services)))
        return true;
    services.prompts().MsgBox(
        QStringLiteral("Error - ") + fileName + QStringLiteral(" file Cannot be Opened."),
        mbOKOnly, kAppTitle);
    return false;
}

void LoadProgramFile(Services& services, QString& fileName, int clockFlag)
{
    AppState& s = services.state;
    // The handle goes into the shared gFileNum, which ShowCommError closes when it is positive.
    s.gFileNum = services.files.CSFOpen(fileName);
    if (s.gFileNum < 0) {
        services.prompts().MsgBox(
            QStringLiteral("Error!  Cannot Open ") + fileName + QStringLiteral(" File."),
            mbOKOnly, kAppTitle);
        fileName.clear();
        return;
    }

    const bool newFirmware = IsNewFirmware(s.gFirmwareDate);
    const QDateTime now = services.clock().now();
    int counter = 0;
    // The body runs once before the first end-of-file test.
    do {
        // Slices are taken from the line without its end, so a short line leaves no CR or LF
        // in a cell.
        const QString line = services.files.FLInput(s.gFileNum);
        if (line.contains(QLatin1String(">("))) {
            readCommandLine(s, line, counter, newFirmware, clockFlag, now);
            ++counter;
        } else {
            // Each non-command line replaces the comments, so only the last one stays; counter
            // restarts at 0, and channel lines after it fill rows from 0 again. Nothing here
            // clears the table, so cells the file does not set keep their earlier text.
            s.gUserComments = line + kCrLf;
            counter = 0;
        }
        // Window events run between lines, so a long file does not freeze the windows.
        services.clock().DoEvents();
    } while (!services.files.FEof(s.gFileNum));

    services.files.FClose(s.gFileNum);
    // Zero marks no open file for the closers that test for a positive number.
    s.gFileNum = 0;
}

}  // namespace kq
