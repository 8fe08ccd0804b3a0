/*
 * Holds the non-virtual helpers of the telephony layer: one filters a dial string down to what a
 * modem is given, the others list or select line devices by name through the virtual device list.
 */
#include "Telephony.h"

#include <QComboBox>

namespace kq {

std::optional<QString> DialCharacters(const QString& dialString)
{
    if (dialString.contains(QLatin1Char(';')))
        return std::nullopt;
    static const QString kModifiers = QStringLiteral("*#,TPW!@");
    QString kept;
    bool digit = false;
    for (QChar c : dialString) {
        const QChar u = c.toUpper();
        if (u >= QLatin1Char('0') && u <= QLatin1Char('9')) {
            kept += u;
            digit = true;
        } else if (kModifiers.contains(u)) {
            kept += u;
        }
    }
    if (!digit)
        return std::nullopt;
    return kept;
}

void Telephony::ListLineDevices(QComboBox& box) const
{
    box.clear();
    box.addItems(LineDeviceNames());
}

bool Telephony::SelectLineDevice(const QString& name)
{
    const QStringList names = LineDeviceNames();
    qsizetype index = names.indexOf(name);
    for (qsizetype i = 0; index < 0 && i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    }
    // An empty name is refused even when some device is listed with an empty name.
    if (index < 0 || name.isEmpty())
        return false;
    setLineDeviceIndex(static_cast<int>(index));
    // Success is judged by reading the index back, because setLineDeviceIndex ignores the request
    // while a call is placed, connected or being answered.
    return LineDeviceIndex() == index;
}

}  // namespace kq
