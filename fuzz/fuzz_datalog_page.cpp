#include <DatalogRetrieval.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes from the device become a record that fits its fields; never a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString page =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const kq::DatalogRecord r = kq::RecordFromPage(page);
    const auto& fields = kq::DatalogRecord::fields();
    for (int i = 1; i < kq::DatalogRecord::kFieldCount; ++i) {
        const QString& value = r[i];
        if (value.size() > fields[static_cast<size_t>(i)].width || value.contains(QChar(0)))
            std::abort();
    }
    return 0;
}
