/*
 * Exercises the file and string helpers with Google Test. It covers field parsing, substring
 * counting, character checks, line reading through a FileTable of numbered open files, creating,
 * appending and sizing, name matching that ignores case, and whole-file atomic writes. Each test
 * writes its files into its own QTemporaryDir, so it starts from an empty folder that is removed
 * afterwards. FileTable calls go open, use, close: CSFOpen returns a handle above zero or -1, and
 * FLInput, FPut, FSeek, FEof and FClose take that handle.
 */
#include <FileRoutines.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kq;

namespace {

// Writes bytes to a new or truncated file called name inside dir and returns its full path for the
// test to open.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

}  // namespace

TEST(FileRoutines, ParseStringWalksFields)
{
    const QString text = QStringLiteral("12)ab)c");
    // Positions are 1-based: pos starts at 1, and after "12" is taken it points past the ")" at 4,
    // the first character of "ab".
    int pos = 1;
    EXPECT_EQ(ParseString(pos, text, QStringLiteral(")")), QStringLiteral("12"));
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(ParseString(pos, text, QStringLiteral(")")), QStringLiteral("ab"));
    EXPECT_EQ(ParseString(pos, text, QStringLiteral(")")), QStringLiteral("c"));
    // Once the text is used up, an empty QString comes back rather than an error.
    EXPECT_EQ(ParseString(pos, text, QStringLiteral(")")), QString());

    pos = 1;
    // Each character of the delimiter string separates fields on its own, so both "," and ";"
    // split "a,b;c".
    EXPECT_EQ(ParseString(pos, QStringLiteral("a,b;c"), QStringLiteral(";,")),
              QStringLiteral("a"));
    EXPECT_EQ(ParseString(pos, QStringLiteral("a,b;c"), QStringLiteral(";,")),
              QStringLiteral("b"));
}

TEST(FileRoutines, StringRoutines)
{
    // InCount2 counts the second string in the first. Matches do not overlap: "aaaa" holds "aa"
    // twice, not three times. An empty pattern counts 0.
    EXPECT_EQ(InCount2(QStringLiteral("NO DATA AVAILABLE..NO DATA AVAILABLE"),
                       QStringLiteral("NO DATA AVAILABLE")),
              2);
    EXPECT_EQ(InCount2(QStringLiteral("AT\r\nOK\r\n"), QStringLiteral("OK")), 1);
    EXPECT_EQ(InCount2(QStringLiteral("nothing"), QStringLiteral("OK")), 0);
    EXPECT_EQ(InCount2(QStringLiteral("aaaa"), QStringLiteral("aa")), 2);
    EXPECT_EQ(InCount2(QStringLiteral("abc"), QString()), 0);

    // InstrTbl gives the 1-based position of the first character, at or after the start, that is
    // any one of the table's characters, or 0 if there is none. "_" is the third character of
    // "AB_C", and starting at 4 has already passed it.
    EXPECT_EQ(InstrTbl(1, QStringLiteral("AB_C"), QStringLiteral("_,")), 3);
    EXPECT_EQ(InstrTbl(4, QStringLiteral("AB_C"), QStringLiteral("_,")), 0);
    EXPECT_EQ(InstrTbl(1, QStringLiteral("ABC"), QStringLiteral("_,")), 0);

    // Text for a file or the device: Latin-1 passes, anything above 255 is refused.
    EXPECT_TRUE(IsFileOrDeviceChar(QChar(0xE9)));
    EXPECT_FALSE(IsFileOrDeviceChar(QChar(0x20AC)));
    // FirstRefusedChar gives the 1-based position of the first character that is not allowed, or
    // 0. The second argument adds characters to refuse: in "PUMP_€1" the "_" at 5 is reported
    // before the euro at 6, while in "PUMP €_1" the euro at 6 comes first.
    EXPECT_EQ(FirstRefusedChar(QStringLiteral("PUMP \u00C9 1")), 0);
    EXPECT_EQ(FirstRefusedChar(QStringLiteral("PUMP \u20AC_1"), QStringLiteral("_")), 6);
    EXPECT_EQ(FirstRefusedChar(QStringLiteral("PUMP_\u20AC1"), QStringLiteral("_")), 5);
    EXPECT_EQ(FirstRefusedChar(QStringLiteral("\U0001F600")), 1);  // a surrogate pair

    // The explicit length keeps both NULs; without it the string would end at the first one.
    QString reply = QString::fromLatin1("A\0B\0", 4);
    ReplaceChar(reply, QChar(0), QLatin1Char(' '));
    EXPECT_EQ(reply, QStringLiteral("A B "));

    // Bin2Num reads binary digits, most significant first: "1010" is 8 + 2 = 10. An empty string
    // gives 0.
    EXPECT_EQ(Bin2Num(QStringLiteral("1010")), 10);
    EXPECT_EQ(Bin2Num(QStringLiteral("0001")), 1);
    EXPECT_EQ(Bin2Num(QString()), 0);
}

TEST(FileRoutines, LinesComeBackWithoutTheirEnds)
{
    QTemporaryDir dir;
    // The length 24 keeps the NUL inside "last\0x". The file mixes CRLF and bare LF ends, has one
    // blank line, and has no end on its last line.
    const QByteArray bytes("one\r\ntwo\nthree\r\n\r\nlast\0x", 24);
    const QString path = writeTemp(dir, QStringLiteral("a.txt"), bytes);
    FileTable files;
    const int n = files.CSFOpen(path);
    ASSERT_GT(n, 0);
    QStringList lines;
    // FEof turns true once the last line has been taken, so the loop reads exactly five lines, the
    // unended last one with its NUL intact.
    while (!files.FEof(n))
        lines << files.FLInput(n);
    EXPECT_EQ(lines, (QStringList{"one", "two", "three", "", QString::fromLatin1("last\0x", 6)}));
    // Read from bytes already in memory: the same lines; a final line end adds no empty line.
    EXPECT_EQ(FileLines(bytes), lines);
    EXPECT_EQ(FileLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    // A lone CR also ends a line, here giving one empty line.
    EXPECT_EQ(FileLines("\r"), QStringList{""});
    EXPECT_TRUE(FileLines({}).isEmpty());
    files.FClose(n);
    // After FClose the handle is no longer open, and FEof reports true for it rather than failing.
    EXPECT_FALSE(files.isOpen(n));
    EXPECT_TRUE(files.FEof(n));
}

TEST(FileRoutines, LongLinesAndHighBytesSurvive)
{
    QTemporaryDir dir;
    QByteArray long1(1000, 'x');
    // A 1000-byte line ending in byte 0xE9 checks that long lines are not cut and that a high byte
    // comes back as the same Latin-1 code point.
    long1[999] = '\xE9';
    const QString path = writeTemp(dir, QStringLiteral("b.txt"), long1 + "\r\nz");
    FileTable files;
    const int n = files.CSFOpen(path);
    const QString first = files.FLInput(n);
    EXPECT_EQ(first.size(), 1000);
    EXPECT_EQ(first.back(), QChar(0xE9));
    EXPECT_EQ(files.FLInput(n), QStringLiteral("z"));
    EXPECT_TRUE(files.FEof(n));
}

TEST(FileRoutines, OpenCreateAppendAndSize)
{
    QTemporaryDir dir;
    FileTable files;
    // CSFOpen does not create a missing file; it returns -1.
    EXPECT_EQ(files.CSFOpen(dir.filePath(QStringLiteral("missing.txt"))), -1);
    EXPECT_EQ(files.CSFOpen(dir.path()), -1);  // a folder is not a file

    const QString path = writeTemp(dir, QStringLiteral("c.txt"), "old contents");
    // FCreate empties the existing file, so "old contents" is gone and the size is 0.
    ASSERT_TRUE(files.FCreate(path));
    EXPECT_EQ(FileSize(path), 0);

    const int n = files.CSFOpen(path);
    ASSERT_GT(n, 0);
    // A fresh open writes from the start, so the second open seeks to FileSize(path), which is 4,
    // before writing "CD\r\n"; without the seek it would overwrite "AB\r\n".
    EXPECT_TRUE(files.FPut(n, QStringLiteral("AB\r\n")));
    files.FClose(n);
    const int m = files.CSFOpen(path);
    EXPECT_NE(m, -1);
    EXPECT_TRUE(files.FSeek(m, FileSize(path)));
    EXPECT_TRUE(files.FPut(m, QStringLiteral("CD\r\n")));
    files.FClose(m);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("AB\r\nCD\r\n"));
    // A missing path gives -1, which is distinct from 0 for an empty file.
    EXPECT_EQ(FileSize(dir.filePath(QStringLiteral("none"))), -1);
}

TEST(FileRoutines, NamesResolveWithoutRegardToCase)
{
    QTemporaryDir dir;
    writeTemp(dir, QStringLiteral("PUMP.PGM"), "x");
    writeTemp(dir, QStringLiteral("upload.pgm"), "y");
    EXPECT_TRUE(Exist(dir.filePath(QStringLiteral("PUMP.pgm"))));
    // A backslash separator is accepted too, and the name still matches "upload.pgm" whatever its
    // case.
    EXPECT_TRUE(Exist(dir.path() + QStringLiteral("\\UPLOAD.PGM")));
    EXPECT_FALSE(Exist(dir.filePath(QStringLiteral("other.pgm"))));
    // resolveFileName returns the path with the name spelled as it is on disk.
    EXPECT_EQ(resolveFileName(dir.filePath(QStringLiteral("Upload.Pgm"))),
              dir.filePath(QStringLiteral("upload.pgm")));
    // Writing through another spelling replaces the existing file rather than adding one.
    ASSERT_TRUE(WriteFileAtomically(dir.filePath(QStringLiteral("UPLOAD.PGM")), "new"));
    // Still two files: the write went into "upload.pgm", which is now 3 bytes long.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(FileSize(dir.filePath(QStringLiteral("upload.pgm"))), 3);
}

TEST(FileRoutines, AtomicWriteKeepsTheOldFileWhenItFails)
{
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("keep.pgm"), "precious");
    // A missing parent folder makes the write report failure.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("no/such/folder/x.pgm")), "x"));
    if (::geteuid() != 0) {  // root writes into read-only folders anyway
        // With the folder read-only the write cannot complete; the permissions are then restored
        // so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(WriteFileAtomically(path, "replacement"));
        QFile::setPermissions(dir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
}
