#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class QFile;

namespace kq {

inline const QString kCrLf = QStringLiteral("\r\n");

// Text files held by number, as the windows have always used them: a number above 0 is an
// open file. Files are 8-bit text (Latin-1); names are matched without regard to letter case
// when the exact name does not exist.
class FileTable
{
public:
    FileTable();
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    // Creates the file empty, replacing one of that name.
    bool FCreate(const QString& name);
    // Opens an existing file for reading and writing (read-only when that is all it allows);
    // its number, or -1.
    int CSFOpen(const QString& name);
    // The next line without its line end (CR LF, or LF alone); a line is returned whole
    // whatever its length.
    QString FLInput(int number);
    // True once the read position is at the end of the file (or the number is not open).
    bool FEof(int number);
    // Writes the text at the current position, adding nothing.
    bool FPut(int number, const QString& text);
    bool FSeek(int number, qint64 position);
    void FClose(int number);
    bool isOpen(int number) const;
    void closeAll();

private:
    QFile* file(int number) const;
    std::map<int, std::unique_ptr<QFile>> m_files;
    int m_nextNumber = 1;
};

bool Exist(const QString& name);
// -1 when the file does not exist.
qint64 FileSize(const QString& name);

// The text from position (1-based) up to, not including, the next character that occurs in
// delimiters; position then stands after that character (past the end when there is none).
QString ParseString(int& position, const QString& text, const QString& delimiters);
// How often search occurs in text, counting non-overlapping occurrences; 0 for an empty search.
int InCount2(const QString& text, const QString& search);
// 1-based position of the first character at or after start that occurs in table; 0 when none.
int InstrTbl(int start, const QString& text, const QString& table);
void ReplaceChar(QString& text, QChar oldChar, QChar newChar);
// "1010" gives 10; characters other than 0 and 1 end the number.
int Bin2Num(const QString& bits);

// The lines of a file's bytes, as FLInput reads them: broken at LF, a CR before it dropped; a
// last line without an end counts too.
QStringList FileLines(const QByteArray& bytes);

// Writes the bytes to a temporary file beside path and renames it into place, so the old file
// survives a failed write. False when the file could not be written.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Whether a device label or the report heading may hold this character: the blank, "#%+-./",
// digits, letters and codes 128-255. The device echoes labels in its pages, so a page is never
// refused for one of these. Backspace is an editing key, never a character of a label.
bool IsDeviceLabelChar(QChar c);

// Whether a typed character may go into text that reaches a file or the device. Both hold
// 8-bit (Latin-1) text, where a character above 255 would turn into "?".
bool IsFileOrDeviceChar(QChar c);
// 1-based position of the first character of text that a box reaching a file or the device
// refuses: one of refused (such as gInvalidChars) or one above 255; 0 when there is none.
int FirstRefusedChar(const QString& text, const QString& refused = {});
// That character itself (a device label's: invalidChars is gInvalidChars); a null character
// when there is none.
QChar FirstInvalidLabelChar(const QString& text, const QString& invalidChars = {});

// Latin-1 conversions for file and device text.
inline QByteArray toBytes(const QString& text)
{
    return text.toLatin1();
}
inline QString fromBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

}  // namespace kq
