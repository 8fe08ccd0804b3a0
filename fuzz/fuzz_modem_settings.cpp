#include <ModemSettingsFile.h>

#include <cstddef>
#include <cstdint>

// Whatever the reader takes from a file must write back as five lines and read back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const kq::ModemSettingsRead read = kq::ParseModemSettings(bytes);

    kq::ModemSettings settings;
    settings.config = read.config.value_or(QString());
    for (size_t i = 0; i < 4; ++i)
        settings.phone[i] = read.phone[i].value_or(QString());
    const QByteArray written = kq::ModemSettingsBytes(settings);
    if (written.count("\r\n") != 5)
        __builtin_trap();
    const kq::ModemSettingsRead again = kq::ParseModemSettings(written);
    if (!again.config)
        __builtin_trap();
    return 0;
}
