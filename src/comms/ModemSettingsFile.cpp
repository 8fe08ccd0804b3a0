#include "ModemSettingsFile.h"

#include <FileRoutines.h>

namespace kq {

namespace {

const QString kConfigKey = QStringLiteral("CONFIG=");

QString phoneKey(int index)
{
    return QStringLiteral("PHONE%1=").arg(index + 1);
}

}  // namespace

ModemSettingsRead ParseModemSettings(const QByteArray& bytes)
{
    ModemSettingsRead read;
    for (const QString& line : FileLines(bytes)) {
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        if (line.contains(kConfigKey)) {
            read.config = value;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            if (line.contains(phoneKey(i))) {
                read.phone[static_cast<size_t>(i)] = value;
                break;
            }
        }
    }
    return read;
}

QByteArray ModemSettingsBytes(const ModemSettings& settings)
{
    // A line break inside a value would split it into lines of its own.
    const auto oneLine = [](QString value) {
        ReplaceChar(value, QLatin1Char('\r'), QLatin1Char(' '));
        ReplaceChar(value, QLatin1Char('\n'), QLatin1Char(' '));
        return value;
    };
    QString text = kConfigKey + oneLine(settings.config) + kCrLf;
    for (int i = 0; i < 4; ++i)
        text += phoneKey(i) + oneLine(settings.phone[static_cast<size_t>(i)]) + kCrLf;
    return toBytes(text);
}

}  // namespace kq
