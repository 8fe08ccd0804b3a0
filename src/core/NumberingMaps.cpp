/*
 * Converts between a row's command number, its device memory-block address, its channel name and
 * its screen index. Channel rows 0-31 take two-digit names by groups of eight, and rows 32-85 fall
 * into four lettered modules whose first rows (32, 42, 52, 62) are the bare letters. Global rows
 * 109, 110 and 112 onward have no channel name and pass through as their own three-digit text.
 * Some entry points read their text strictly as three digits, and others leniently from its start.
 */
#include "NumberingMaps.h"

#include <algorithm>
#include <limits>

namespace kq {

namespace {

bool rowHasBlockNumber(int n)
{
    // Rows 0-85, 109, 110 and 112-127 own a memory block; rows 86-108 and 111 do not.
    return (n >= 0 && n <= 85) || n == 109 || n == 110 || (n >= 112 && n <= 127);
}

bool rowHasAddress(int n)
{
    return (n >= 0 && n <= 85) || n == 109 || n == 110 || (n >= 112 && n <= 122);
}

// The whole text must be exactly three decimal digits.
int threeDigitValue(const QString& text)
{
    // Any other length, empty included, gives -1, so "15" and "0015" are refused.
    if (text.size() != 3)
        return -1;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

constexpr int kModuleHeads[] = {32, 42, 52, 62};

}  // namespace

QString ThreeDigits(int value)
{
    return QString::number(value).rightJustified(3, QLatin1Char('0'));
}

int LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // An overlong digit run saturates, so it reads as out of range rather than wrapping.
    constexpr long long kLimit = 1LL + std::numeric_limits<int>::max();
    long long value = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        value = std::min(kLimit, value * 10 + (text[i].unicode() - '0'));
        ++i;
    }
    // kLimit is one past int's maximum so a negative run can reach int's minimum exactly:
    // "-99999999999" saturates at 2147483648 and returns -2147483648, while the positive case is
    // held to the maximum below.
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, std::numeric_limits<int>::max()));
}

QString ChannelNameOfRow(int row)
{
    // Two digits: the group of eight plus one, then the place in it; row 13 gives "25", row 31
    // gives "47".
    if (row >= 0 && row <= 31)
        return QString::number(1 + row / 8) + QString::number(row % 8);
    // Modules are tried from D down, so the first head not above the row wins; A-C span ten rows,
    // and D runs to 85. Row 45 gives "B3", and row 42 gives the bare "B".
    for (int m = 3; m >= 0; --m) {
        const int head = kModuleHeads[m];
        const int last = m == 3 ? 85 : head + 9;
        if (row >= head && row <= last) {
            const QString letter = QString(QChar('A' + m));
            return row == head ? letter : letter + QString::number(row - head);
        }
    }
    return {};
}

QString AddressToCommandNumber(int address)
{
    const int offset = address - kBlockBase;
    // Only an exact block start maps: 0x8040 gives "001", while 0x8041 or anything below
    // kBlockBase gives empty text.
    if (offset < 0 || offset % kBlockSize != 0)
        return {};
    const int n = offset / kBlockSize;
    return rowHasBlockNumber(n) ? ThreeDigits(n) : QString();
}

int CommandNumberToAddress(int n)
{
    return rowHasAddress(n) ? kBlockBase + kBlockSize * n : -1;
}

int CommandNumberToAddress(const QString& commandNumber)
{
    return CommandNumberToAddress(LeadingNumber(commandNumber));
}

QString CommandNumberToChannelName(const QString& commandNumber)
{
    const int n = threeDigitValue(commandNumber);
    if (n >= 0 && n <= 85)
        return ChannelNameOfRow(n);
    if (n == 109 || n == 110 || (n >= 112 && n <= 119))
        return commandNumber;
    return QStringLiteral("-1");
}

int ChannelNameToScreenIndex(const QString& name)
{
    for (int row = 0; row <= 85; ++row) {
        if (ChannelNameOfRow(row) != name)
            continue;
        if (row <= 31)
            return row;
        for (int head : kModuleHeads) {
            if (row == head)
                return -1;  // a module head has no screen index of its own
        }
        // Rows past 31 sit one place lower on the screen: row 45 ("B3") has screen index 44.
        return row - 1;
    }
    return -1;
}

QString ScreenIndexToChannelName(const QString& code)
{
    const int n = threeDigitValue(code);
    if (n >= 0 && n <= 31)
        return ChannelNameOfRow(n);
    if (n >= 32 && n <= 84) {
        for (int head : kModuleHeads) {
            // Indices 32-84 stand for rows 33-85; an index whose row is a module head, such as 41,
            // names nothing.
            if (n + 1 == head)
                return QStringLiteral("-1");  // the place of a module head
        }
        return ChannelNameOfRow(n + 1);
    }
    if (n == 109 || n == 110 || (n >= 112 && n <= 122))
        return code;
    return QStringLiteral("-1");
}

}  // namespace kq
