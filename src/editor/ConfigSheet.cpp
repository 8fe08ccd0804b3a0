/*
 * Builds a configuration sheet as a grid of text cells, either filled from a program table (of) or
 * blank (blankForm). Row 0 holds headings, and table row i goes to sheet row i+1, stopping before
 * row 87. putCaptions then writes the separator rows and captions both forms share. of reads fixed
 * table rows 112 to 122 for the outputs, date, screens and logging settings, and places them in
 * rows 91 to 119. at gives an empty text for any cell outside the grid.
 */
#include "ConfigSheet.h"

#include "ChannelRules.h"

#include <NumberingMaps.h>
#include <ProgramTable.h>

namespace kq {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Leading hexadecimal digits after any blanks; a field without them reads as 0. Only the low
// four bits matter to the callers.
int hexValue(const QString& field)
{
    qsizetype i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' '))
        ++i;
    int value = 0;
    for (; i < field.size() && hexDigit(field[i]) >= 0; ++i)
        value = (value << 4 | hexDigit(field[i])) & 0xFFFF;
    return value;
}

// A home-screen or view-screen line: its channel cell and its label cell.
std::pair<QString, QString> screenLine(const QString& line)
{
    // A line starting with 'F' shows "--". Otherwise its first two characters, with '0' in front,
    // are looked up as a screen index, and the label is the rest of the line. For example,
    // "05SPEED" looks up "005" and shows "SPEED".
    const QString channel = line.startsWith(QLatin1Char('F'))
                                ? QStringLiteral("--")
                                : ScreenIndexToChannelName(QLatin1Char('0') + line.left(2));
    return {channel, line.mid(2)};
}

void putRow(ConfigSheet& sheet, int row, std::initializer_list<std::pair<int, QString>> cells)
{
    // Only the listed columns are written; the others keep their text.
    for (const auto& [column, text] : cells)
        sheet.cells[row][column] = text;
}

// The captions that the filled-in sheet and the blank form share.
void putCaptions(ConfigSheet& sheet)
{
    // Runs after the channel rows, so captions and separators take their fixed rows whatever the
    // channel count.
    for (int row : ConfigSheet::kSeparatorRows)
        sheet.cells[row] = ConfigSheet::separator();
    sheet.cells[88] = {QStringLiteral("Test"),     QStringLiteral("Class C"),
                       QStringLiteral("KQ-7400"),  QStringLiteral("Output 1"),
                       QStringLiteral("Output 2"), QStringLiteral("Output 3"),
                       QStringLiteral("Output 4")};
    const QString selections = QStringLiteral("Selections");
    sheet.cells[89] = {QStringLiteral("Timer(sec)"),
                       QStringLiteral("Timer (min)"),
                       QStringLiteral("Node #"),
                       selections,
                       selections,
                       selections,
                       selections};
    putRow(sheet, 95, {{1, QStringLiteral("Date")}, {2, QStringLiteral("Time")}});
    putRow(sheet, 98, {{1, QStringLiteral("Home Screen")}});
    putRow(sheet, 99, {{0, QStringLiteral("Channel #")}, {1, QStringLiteral("Label")}});
    putRow(sheet, 104, {{1, QStringLiteral("View Process Screens")}});
    putRow(sheet, 105, {{0, QStringLiteral("Channel #")}, {1, QStringLiteral("Label")}});
    putRow(sheet, 115, {{1, QStringLiteral("Data Logging Settings")}});
    putRow(sheet, 116,
           {{0, QStringLiteral("Heading")},
            {3, QStringLiteral("Interval")},
            {5, QStringLiteral("Minutes")}});
    putRow(sheet, 118, {{1, QStringLiteral("Continue Data Logging")}});
    putRow(sheet, 119, {{1, QStringLiteral("After a Shutdown?")}});
}

void putChannel(ConfigSheet& sheet, const ProgramTable& t, int i)
{
    auto& row = sheet.cells[i + 1];
    const QString type = t.text(i, 5);
    row[0] = t.text(i, 16);
    row[1] = t.text(i, 9);
    row[2] = t.text(i, 1);
    // Class "C" delays are shown in minutes and every other class in seconds.
    row[3] = t.text(i, 2) + (t.text(i, 1) == QLatin1String("C") ? QStringLiteral(" min.")
                                                                : QStringLiteral(" sec."));
    row[4] = OutputList(t.text(i, 3));

    // Rows 0-31 are single inputs: "N" shows SWITCH with no node, "S" shows DSG with its own name,
    // and "P" shows DSG with the previous row's name (row 0 uses its own). Other codes leave
    // columns 5 and 6 empty.
    if (i <= 31) {
        if (type == QLatin1String("N")) {
            row[5] = QStringLiteral("SWITCH");
            row[6] = QString();
        } else if (type == QLatin1String("S")) {
            row[5] = QStringLiteral("DSG");
            row[6] = t.text(i, 16);
        } else if (type == QLatin1String("P")) {
            // A sensor sharing the node of the input before it; the first input has none.
            row[5] = QStringLiteral("DSG");
            row[6] = t.text(i > 0 ? i - 1 : 0, 16);
        }
        return;
    }
    // Module rows: " " is SWITCH and "N" or "S" is DSM; any other code leaves the type empty, but
    // the node always comes from ModuleNode.
    if (type == QLatin1String(" "))
        row[5] = QStringLiteral("SWITCH");
    else if (type == QLatin1String("N") || type == QLatin1String("S"))
        row[5] = QStringLiteral("DSM");
    row[6] = ModuleNode(i);
}

}  // namespace

const QString& ConfigSheet::at(int row, int column) const
{
    // Shared empty text, returned by reference for cells outside the grid.
    static const QString none;
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return none;
    return cells[row][column];
}

std::array<QString, ConfigSheet::kColumns> ConfigSheet::headings()
{
    return {QStringLiteral("Channel"),
            QStringLiteral("User Label"),
            QStringLiteral("Class "),
            QStringLiteral("Delay\nTime"),
            QStringLiteral("Output\nAssignment"),
            QStringLiteral("Device Type"),
            QStringLiteral("Node\nNumber")};
}

std::array<QString, ConfigSheet::kColumns> ConfigSheet::separator()
{
    const QString twenty(20, QLatin1Char('-'));
    return {twenty, QString(60, QLatin1Char('-')), twenty, twenty, twenty, twenty, twenty};
}

bool ConfigSheet::isSeparator(int column, const QString& text)
{
    return column >= 0 && column < kColumns && text == separator()[static_cast<size_t>(column)];
}

QString OutputList(const QString& field)
{
    const int bits = hexValue(field);
    QString list;
    // Bits 0 to 3 stand for outputs 1 to 4. The field "5" gives bits 0101 and the list " 1  3 ".
    for (int output = 1; output <= 4; ++output) {
        if (bits & (1 << (output - 1)))
            list += QLatin1Char(' ') + QString::number(output) + QLatin1Char(' ');
    }
    return list;
}

ConfigSheet ConfigSheet::of(const ProgramTable& t, int channelLimit)
{
    ConfigSheet sheet;
    sheet.cells[0] = headings();
    // Sheet row 87 and beyond are reserved for the settings, so at most 86 channels are listed.
    for (int i = 0; i <= channelLimit && i + 1 < 87; ++i)
        putChannel(sheet, t, i);
    putCaptions(sheet);

    auto output = [&](int k) {
        // Output k reads table row 112 columns 3k-2 and 3k-1; column 3k holds its delay, shown in
        // row 92.
        return t.text(112, 3 * k - 2) + QStringLiteral(" / ") + t.text(112, 3 * k - 1);
    };
    sheet.cells[91] = {t.text(117, 2), t.text(117, 1), t.text(117, 3), output(1),
                       output(2),      output(3),      output(4)};
    // Bits 0-3 of row 117 column 5 put STOP under outputs 1-4 in row 93, columns 3-6.
    const int stopMask = hexValue(t.text(117, 5));
    for (int k = 1; k <= 4; ++k) {
        sheet.cells[92][2 + k] = t.text(112, 3 * k) + QStringLiteral(" sec.");
        if (stopMask & (1 << (k - 1)))
            sheet.cells[93][2 + k] = QStringLiteral("STOP");
    }

    putRow(sheet, 96, {{1, t.text(114, 1)}, {2, t.text(113, 1)}});

    auto putLine = [&](int row, const QString& line) {
        const auto [channel, label] = screenLine(line);
        putRow(sheet, row, {{0, channel}, {1, label}});
    };
    // Home-screen lines come from row 116 into sheet rows 100-102; view-screen lines come from
    // rows 118 and 119 into rows 106-109 and 110-113.
    for (int k = 1; k <= 3; ++k)
        putLine(99 + k, t.text(116, k));
    for (int k = 1; k <= 4; ++k) {
        putLine(105 + k, t.text(118, k));
        putLine(109 + k, t.text(119, k));
    }

    putRow(sheet, 116,
           {{1, QString(t.text(122, 1)).replace(QStringLiteral("\r\n"), QStringLiteral("CR"))},
            {4, t.text(122, 2)}});
    putRow(
        sheet, 119,
        {{2, t.text(117, 4) == QLatin1String("1") ? QStringLiteral("NO") : QStringLiteral("YES")}});
    return sheet;
}

ConfigSheet ConfigSheet::blankForm(int channelLimit)
{
    ConfigSheet sheet;
    sheet.cells[0] = headings();
    for (int i = 0; i <= channelLimit && i + 1 < 87; ++i)
        sheet.cells[i + 1][0] = ChannelNameOfRow(i);
    putCaptions(sheet);
    // The blank form offers three preset home-screen labels and the channel names, with no other
    // values.
    putRow(sheet, 100, {{1, QStringLiteral("SPEED")}});
    putRow(sheet, 101, {{1, QStringLiteral("SUCTION")}});
    putRow(sheet, 102, {{1, QStringLiteral("DISCHARGE")}});
    return sheet;
}

}  // namespace kq
