/*
 * Reads dates and times typed in several common forms into QDate and QTime, and writes them back
 * in one fixed form. The Format*Text helpers parse and then reformat, keeping text that does not
 * parse. IsNewFirmware compares a parsed firmware date with 23 July 2001.
 */
#include "DateText.h"

#include <QRegularExpression>
#include <QStringList>

namespace kq {

namespace {

int monthFromName(const QString& name)
{
    // Names match by prefix, so "July" and "Sept" work. Fewer than three letters, as in "Ju",
    // gives 0.
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString n = name.toLower();
    if (n.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        if (n.startsWith(QLatin1String(names[m])))
            return m + 1;
    }
    return 0;
}

int fullYear(const QString& digits)
{
    const int y = digits.toInt();
    // A year of one or two digits pivots at 30: "29" gives 2029, "30" gives 1930, and "5" gives
    // 2005. Longer years stay as typed.
    if (digits.size() <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

std::optional<QDate> valid(int y, int m, int d)
{
    // QDate refuses impossible days, so "02/30/2001" gives nothing.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace

std::optional<QDate> ParseDateText(const QString& text)
{
    const QString t = text.trimmed();
    // \2 makes both separators the same: "7/23/2001" matches, but "7/23-2001" does not.
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,4})([/\\-.])(\\d{1,2})\\2(\\d{1,4})$"));
    if (const auto m = numeric.match(t); m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        if (a.size() == 4)  // year first
            return valid(a.toInt(), b.toInt(), c.toInt());
        // A three-digit last group is refused, so "7/23/201" gives nothing.
        if (c.size() == 3)
            return std::nullopt;
        // Month first: "07/23/01" gives valid(2001, 7, 23).
        return valid(fullYear(c), a.toInt(), b.toInt());
    }
    // The pattern has two forms: month name first ("Jul 23, 2001") in groups 1-3, or day first
    // ("23-Jul-01") in groups 4-6.
    static const QRegularExpression named(
        QStringLiteral("^(?:([A-Za-z]+)\\.?\\s+(\\d{1,2}),?\\s+(\\d{2}|\\d{4})|"
                       "(\\d{1,2})[\\s\\-]+([A-Za-z]+)\\.?[\\s\\-,]+(\\d{2}|\\d{4}))$"));
    if (const auto m = named.match(t); m.hasMatch()) {
        if (!m.captured(1).isEmpty()) {
            const int month = monthFromName(m.captured(1));
            if (month == 0)
                return std::nullopt;
            return valid(fullYear(m.captured(3)), month, m.captured(2).toInt());
        }
        const int month = monthFromName(m.captured(5));
        if (month == 0)
            return std::nullopt;
        return valid(fullYear(m.captured(6)), month, m.captured(4).toInt());
    }
    return std::nullopt;
}

std::optional<QTime> ParseTimeText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.captured(1).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // With AM or PM the hour must be 1-12. Then "12:05 AM" gives 0:05, "12:05 PM" gives 12:05,
        // and "1:00 PM" gives 13:00.
        h = (h % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
    }
    const QTime time(h, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    // Out-of-range values such as "25:00" or "10:61" give nothing.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString FormatDate(const QDate& date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString FormatTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString FormatDateText(const QString& text)
{
    const auto date = ParseDateText(text);
    return date ? FormatDate(*date) : text;
}

QString FormatTimeText(const QString& text)
{
    const auto time = ParseTimeText(text);
    return time ? FormatTime(*time) : text;
}

bool IsNewFirmware(const QString& firmwareDate)
{
    const auto date = ParseDateText(firmwareDate);
    // A date that does not parse counts as old firmware.
    return date && *date >= QDate(2001, 7, 23);
}

}  // namespace kq
