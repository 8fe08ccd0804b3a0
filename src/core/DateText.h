#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace kq {

// Reads a date the way the platform reads typed dates: month first ("07/23/01", "7-23-2001"),
// ISO "2001-07-23", or with a month name ("Jul 23 2001", "23 July 2001"). Two-digit years fall
// in 1930-2029. Nothing when the text is not a date.
std::optional<QDate> ParseDateText(const QString& text);
// "hh:mm", "hh:mm:ss", optionally with AM or PM.
std::optional<QTime> ParseTimeText(const QString& text);

// "mm/dd/yyyy" and 24-hour "hh:mm:ss".
QString FormatDate(const QDate& date);
QString FormatTime(const QTime& time);

// A date or time text put into the program's form; a text that is not one stays as it is.
QString FormatDateText(const QString& text);
QString FormatTimeText(const QString& text);

// Firmware dated 07/23/2001 or later knows channel rows up to 85 and program rows 109 and 110.
bool IsNewFirmware(const QString& firmwareDate);

}  // namespace kq
