/*
 * Reads and writes the modem settings copy as key=value lines for the initialisation string and
 * four phone numbers. Every value passes through ModemValue on both sides, so no written value
 * holds a CR or LF that could split its line.
 */
#include "ModemSettingsFile.h"

#include <FileRoutines.h>

#include <algorithm>

namespace kq {

namespace {

const QString kConfigKey = QStringLiteral("CONFIG=");

QString phoneKey(int index)
{
    return QStringLiteral("PHONE%1=").arg(index + 1);
}

bool isModemCharacter(QChar c)
{
    // Keeps Latin-1 characters other than CR and LF; a character above 0xFF cannot be written as
    // one byte.
    return c != QLatin1Char('\r') && c != QLatin1Char('\n') && c.unicode() <= 0xFF;
}

}  // namespace

QString ModemValue(const QString& text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        if (isModemCharacter(c))
            value += c;
    }
    return value;
}

bool IsModemValue(const QString& text)
{
    return std::all_of(text.begin(), text.end(), isModemCharacter);
}

ModemSettingsRead ParseModemSettings(const QByteArray& bytes)
{
    ModemSettingsRead read;
    for (const QString& line : FileLines(bytes)) {
        // Without an "=", indexOf gives -1 and mid(0) takes the whole line, but such a line holds
        // no key and is ignored anyway.
        const QString value = ModemValue(line.mid(line.indexOf(QLatin1Char('=')) + 1));
        if (line.contains(kConfigKey)) {
            read.config = value;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            // Keys are tested in the order CONFIG=, PHONE1= to PHONE4=, not by where they sit in
            // the line, so a line holding both PHONE3= and PHONE1= sets phone 1.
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
    QString text = kConfigKey + ModemValue(settings.config) + kCrLf;
    for (int i = 0; i < 4; ++i)
        text += phoneKey(i) + ModemValue(settings.phone[static_cast<size_t>(i)]) + kCrLf;
    return toBytes(text);
}

}  // namespace kq
