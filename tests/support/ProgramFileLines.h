#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace kq::test {

// Lines of a program file with their CR LF removed; a line without its CR LF fails the test.
inline QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    EXPECT_TRUE(lines.back().isEmpty()) << "file must end with a line end";
    lines.removeLast();
    for (QByteArray& l : lines) {
        EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return lines;
}

// The date and time lines carry the moment they were written.
inline QList<QByteArray> withoutClockLines(QList<QByteArray> lines)
{
    lines.removeIf(
        [](const QByteArray& l) { return l.startsWith(">(113P") || l.startsWith(">(114P"); });
    return lines;
}

// A written program file's lines, less its date and time; a missing file has none.
inline QList<QByteArray> programLinesIn(const QString& path)
{
    QFile f(path);
    return withoutClockLines(linesOf(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()));
}

}  // namespace kq::test
