#include "SplitString.h"

namespace kq {

namespace {

void store(std::span<QString> fields, qsizetype index, const QString& value)
{
    if (index >= 0 && static_cast<size_t>(index) < fields.size())
        fields[static_cast<size_t>(index)] = value;
}

}  // namespace

void SplitString(const QString& text, const QString& delimiter, std::span<QString> fields)
{
    qsizetype start = 0;  // 0-based start of the current field
    qsizetype index = 1;
    const qsizetype width = delimiter.size();
    if (width > 0) {
        for (qsizetype p = 0; p < text.size(); ++p) {
            if (!delimiter.contains(QStringView(text).mid(p, width)))
                continue;
            // A break found inside the previous delimiter has no field of its own to give.
            if (p >= start)
                store(fields, index, text.mid(start, p - start));
            ++index;
            start = p + width;
        }
    }
    store(fields, index, start < text.size() ? text.mid(start) : QString());
}

}  // namespace kq
