/*
 * Feeds arbitrary bytes to the phone book reader and traps if it ever returns more records than
 * the slot limit.
 */
#include <PhoneBook.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto records = kq::ReadPhoneBook(bytes);
    if (records.size() > static_cast<size_t>(kq::kPhoneBookSlots))
        __builtin_trap();
    return 0;
}
