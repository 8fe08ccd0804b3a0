/*
 * Trim strips only space characters from both ends, and IsNumeric tests the whole text against one
 * shared pattern.
 */
#include "TextRoutines.h"

#include <QRegularExpression>

namespace kq {

QString Trim(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

bool IsNumeric(const QString& text)
{
    // Compiled once, on the first call. Each alternative needs a digit, so empty or blank text
    // never matches.
    static const QRegularExpression number(
        QStringLiteral("^ *[+-]? *(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)? *$"));
    return number.match(text).hasMatch();
}

}  // namespace kq
