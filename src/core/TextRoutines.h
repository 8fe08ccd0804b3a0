#pragma once

#include <QString>

namespace kq {

// Blanks removed at both ends; tabs, NULs and line breaks are not blanks.
QString Trim(const QString& text);

// A text that converts to a number: digits with an optional sign and decimal point, blanks
// around them allowed. An empty or blank text is not a number.
bool IsNumeric(const QString& text);

}  // namespace kq
