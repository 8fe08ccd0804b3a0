#pragma once

#include <NumberingMaps.h>
#include <ProgramFile.h>
#include <ProgramFileLines.h>
#include <TestEnv.h>

#include <gtest/gtest.h>
#include <QFile>

namespace kq::test {

// A channel line as the program file holds it.
inline QByteArray channelLine(int row, char cls, const char* delay, char outputs, char type,
                              const QByteArray& label)
{
    return ">(" + ThreeDigits(row).toLatin1() + 'P' + cls + ' ' + delay + ' ' + outputs +
           "*          " + type + QByteArray(29, ' ') + label.leftJustified(20, ' ') + ')';
}

// default.pgm with the lines that begin like a replacement replaced by it.
inline QByteArray fixture(const QList<QByteArray>& replacements)
{
    QFile f(dataFile(QStringLiteral("default.pgm")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray out;
    for (QByteArray line : linesOf(f.readAll())) {
        for (const QByteArray& r : replacements) {
            if (line.startsWith(r.left(6)))
                line = r;
        }
        out += line + "\r\n";
    }
    return out;
}

// Loads bytes as a program file into the table, with the newer firmware's 85 channel rows
// unless told otherwise.
inline void load(TestEnv& env, const QByteArray& bytes, int channelLimit = 85)
{
    env.state().gChannelLimit = channelLimit;
    env.state().gFirmwareDate =
        channelLimit == 85 ? QStringLiteral("07/23/2001") : QStringLiteral("05/18/2000");
    env.writeFile(QStringLiteral("fixture.pgm"), bytes);
    QString name = env.path(QStringLiteral("fixture.pgm"));
    LoadProgramFile(env.services(), name, 0);
    ASSERT_FALSE(name.isEmpty());
}

}  // namespace kq::test
