/*
 * Drives TransferJob::CompareProgramFiles over small program files written into a test
 * environment. The check argument picks the pair: 0 compares SENT.PGM with UPLOAD.PGM, 3 compares
 * UPLOAD.PGM with UPLOAD1.PGM. The same argument comes back holding the verdict, 1 when the files
 * match. The tests also check that both file numbers end at zero, which lines are left for the
 * error box, and what a cancel or a missing file does.
 */
#include "TransferTestSupport.h"

#include <TestEnv.h>

#include <gtest/gtest.h>

using namespace kq;
using namespace kq::test;

namespace {

// A header line, two program rows, and the time (113) and date (114) lines, each ending in CR LF.
const QByteArray kHeader = "MY SITE\r\n";
const QByteArray kRow0 =
    ">(000PA 000 1*          N                             INPUT 10            )\r\n";
const QByteArray kRow1 =
    ">(001PA 000 1*          N                             INPUT 11            )\r\n";
const QByteArray kTime = ">(113P12:00:00)\r\n";
const QByteArray kDate = ">(114P09/18/2001)\r\n";

class CompareTest : public ::testing::Test
{
protected:
    // check 0 compares the sent file with UPLOAD.PGM, 3 compares the two readings.
    int compare(int check, const QByteArray& first, const QByteArray& second)
    {
        if (check == 0) {
            env.writeFile(QStringLiteral("SENT.PGM"), first);
            env.writeFile(QStringLiteral("UPLOAD.PGM"), second);
        } else {
            env.writeFile(QStringLiteral("UPLOAD.PGM"), first);
            env.writeFile(QStringLiteral("UPLOAD1.PGM"), second);
        }
        env.state().gFileName = env.path(QStringLiteral("SENT.PGM"));
        // gRunFlag 1 lets the comparison run; clearing it at a check point stops it.
        env.state().gRunFlag = 1;
        job.CompareProgramFiles(check);
        // Both file numbers must be zero afterwards, whatever the verdict.
        EXPECT_EQ(env.state().gFileNum3, 0);
        EXPECT_EQ(env.state().gFileNum4, 0);
        return check;
    }

    TestEnv env;
    RecordingView view{env.clock()};
    TransferJob job{env.services(), view};
};

}  // namespace

TEST_F(CompareTest, Verdicts)
{
    QByteArray labelled = kRow1;
    labelled.replace("INPUT 11", "PUMP 113");
    QByteArray otherDelay = kRow1;
    otherDelay.replace("A 000", "A 005");
    struct Case
    {
        const char* name;
        int check;
        QByteArray first;
        QByteArray second;
        int verdict;
    };
    // Differing time and date lines still match, yet a row merely holding 113 is compared like any
    // other. A file with only the header, or only the header and clock lines, verifies nothing
    // (0). A longer second file passes on check 3, a shorter one fails. With an empty first file,
    // check 3 comes back unchanged.
    const Case cases[] = {
        {"equal", 0, kHeader + kRow0 + kRow1, kHeader + kRow0 + kRow1, 1},
        {"clock lines differ", 0, kHeader + kRow0 + kTime + kDate,
         kHeader + kRow0 + ">(113P14:05:09)\r\n>(114P09/19/2001)\r\n", 1},
        {"differing line holds 113", 3, kHeader + kRow0 + labelled, kHeader + kRow0 + kRow1, 0},
        {"header alone, source", 0, kHeader, kHeader + kRow0, 0},
        {"header and clock lines alone", 0, kHeader + kTime, kHeader + kTime, 0},
        {"second file longer", 3, kHeader + kRow0, kHeader + kRow0 + kRow1, 1},
        {"a field differs", 0, kHeader + kRow0 + otherDelay, kHeader + kRow0 + kRow1, 0},
        {"header differs", 3, kHeader + kRow0, "OTHER\r\n" + kRow0, 0},
        {"second file shorter", 0, kHeader + kRow0 + kRow1, kHeader + kRow0, 0},
        {"empty first file, source", 0, "", kHeader, 0},
        {"empty first file, readings", 3, "", kHeader, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare(c.check, c.first, c.second), c.verdict) << c.name;
}

TEST_F(CompareTest, DifferenceLeavesBothLinesForTheErrorBox)
{
    QByteArray otherLabel = kRow1;
    otherLabel.replace("INPUT 11", "INPUT 99");
    // The differing pair lands in gLine (source) and gText (upload). The progress text still shows
    // the last matching pair, row 0.
    EXPECT_EQ(compare(0, kHeader + kRow0 + kRow1 + kTime, kHeader + kRow0 + otherLabel), 0);
    EXPECT_EQ(env.state().gLine, QString::fromLatin1(kRow1));
    EXPECT_EQ(env.state().gText, QString::fromLatin1(otherLabel));
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Validating KQ-7400 Programming"));
    EXPECT_EQ(view.progress, QStringLiteral("Source = ") + QString::fromLatin1(kRow0) +
                                 QStringLiteral("\r\n\r\nUpload = ") + QString::fromLatin1(kRow0));

    // A truncated row makes check 3 fail, under its own status text.
    EXPECT_EQ(compare(3, kHeader + kRow0, kHeader + kRow0.left(20) + "\r\n"), 0);
    EXPECT_EQ(view.statuses.last(), QStringLiteral("Validating Upload Files"));

    // When the upload ends early, gText holds only a line end.
    EXPECT_EQ(compare(0, kHeader + kRow0 + kRow1, kHeader + kRow0), 0);
    EXPECT_EQ(env.state().gLine, QString::fromLatin1(kRow1));
    EXPECT_EQ(env.state().gText, QStringLiteral("\r\n"));
}

TEST_F(CompareTest, StoppedComparisonVerifiesNothing)
{
    // Cancel after two equal lines: the value that came in stays.
    for (int entry : {0, 3}) {
        int checkPoints = 0;
        // Check points are counted through the view's DoEvents hook, and gRunFlag is cleared on
        // the third. Exactly three are seen, so the comparison stops at that point.
        view.onEvents = [&] {
            if (++checkPoints == 3)
                env.state().gRunFlag = 0;
        };
        EXPECT_EQ(compare(entry, kHeader + kRow0 + kRow1, kHeader + kRow0 + kRow1), entry);
        EXPECT_EQ(checkPoints, 3);
    }
}

TEST_F(CompareTest, MissingFileFailsWithItsName)
{
    env.writeFile(QStringLiteral("UPLOAD.PGM"), kHeader + kRow0);
    env.state().gFileName = env.path(QStringLiteral("GONE.PGM"));
    env.state().gRunFlag = 1;
    // The missing sent file is named with its full path. For check 3 the box names UPLOAD1.PGM,
    // which was never written. Both checks come back 0.
    env.prompts().expectMsgBox(QStringLiteral("Error!  Cannot Open ") +
                               env.path(QStringLiteral("GONE.PGM")) + QStringLiteral(" File."));
    int check = 0;
    job.CompareProgramFiles(check);
    EXPECT_EQ(check, 0);

    env.prompts().expectMsgBox(QStringLiteral("UPLOAD1.PGM File."));
    check = 3;
    job.CompareProgramFiles(check);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(env.state().gFileNum3, 0);
    EXPECT_EQ(env.state().gFileNum4, 0);
}
