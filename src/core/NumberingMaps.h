#pragma once

#include <QString>

namespace kq {

// Device address of a row's memory block.
constexpr int kBlockBase = 0x8000;
constexpr int kBlockSize = 0x40;

// "" when the address is not the block of a known row.
QString AddressToCommandNumber(int address);
// -1 for rows without an address.
int CommandNumberToAddress(int commandNumber);
// A text counts by the decimal number at its start ("015" is 15, "x" is 0).
int CommandNumberToAddress(const QString& commandNumber);
// "-1" when the three-digit text names no channel or global row.
QString CommandNumberToChannelName(const QString& commandNumber);
// -1 when the name has no screen index (module heads included).
int ChannelNameToScreenIndex(const QString& channelName);
// "-1" when the code names nothing.
QString ScreenIndexToChannelName(const QString& code);

// The channel name of a channel row 0-85 by the numbering rules; "" outside.
QString ChannelNameOfRow(int row);

// The number at the start of a text as the program reads typed numbers: blanks, an optional
// sign, then decimal digits; 0 when there are none. A number beyond the range of int reads
// as the nearest limit.
int LeadingNumber(const QString& text);

// A number with zeros put in front up to three digits ("005", "085", "1000"): how command
// numbers are written and how the device's byte values are shown.
QString ThreeDigits(int value);

}  // namespace kq
