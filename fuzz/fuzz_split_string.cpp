/*
 * Splits fuzzed Latin-1 text on a fuzzed delimiter of one to three characters into a fixed array
 * of 51 fields, checking only that the split does not crash.
 */
#include <SplitString.h>

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the delimiter's length, the rest is split.
    const size_t width = 1 + data[0] % 3;
    // The lead byte and the whole delimiter must be present: a first byte of 5 gives width 3, so
    // at least 4 bytes are needed, and exactly 4 splits an empty text.
    if (size < 1 + width)
        return 0;
    const QString delimiter =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(width));
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 1 + width),
                                             static_cast<qsizetype>(size - 1 - width));
    std::array<QString, 51> fields;
    kq::SplitString(text, delimiter, fields);
    return 0;
}
