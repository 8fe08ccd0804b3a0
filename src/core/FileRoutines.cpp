/*
 * FileTable holds the open files under numbers that CSFOpen hands out, and the read, write, seek
 * and close calls look them up. A number not in the table gives empty text, false, or true for
 * FEof, and closing it does nothing. The free functions are 1-based string searches, character
 * checks and whole-file helpers.
 */
#include "FileRoutines.h"

#include <ProgramFolder.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kq {

FileTable::FileTable() = default;
FileTable::~FileTable() = default;

QFile* FileTable::file(int number) const
{
    const auto it = m_files.find(number);
    return it == m_files.end() ? nullptr : it->second.get();
}

bool FileTable::FCreate(const QString& name)
{
    // The file is created or emptied, then closed when f goes out of scope. It is not added to the
    // table.
    QFile f(resolveFileName(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

int FileTable::CSFOpen(const QString& name)
{
    const QString path = resolveFileName(name);
    // An empty path, a missing file or a directory gives -1.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return -1;
    auto f = std::make_unique<QFile>(path);
    // A file that cannot be opened for writing is still opened read-only.
    if (!f->open(QIODevice::ReadWrite) && !f->open(QIODevice::ReadOnly))
        return -1;
    // Numbers are never reused: a stale number kept by a caller can never close another file.
    const int number = m_nextNumber++;
    m_files[number] = std::move(f);
    return number;
}

QString FileTable::FLInput(int number)
{
    QFile* f = file(number);
    if (!f)
        return {};
    QByteArray line;
    char c;
    // Reading stops after LF, which is used up but not returned, and a CR before it is dropped. At
    // end of file the partial line is returned, or empty text.
    while (f->getChar(&c)) {
        if (c == '\n')
            break;
        line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return fromBytes(line);
}

bool FileTable::FEof(int number)
{
    QFile* f = file(number);
    // An unknown number counts as at the end, so read loops on it stop.
    return !f || f->atEnd();
}

bool FileTable::FPut(int number, const QString& text)
{
    QFile* f = file(number);
    if (!f)
        return false;
    const QByteArray bytes = toBytes(text);
    // A short write gives false.
    return f->write(bytes) == bytes.size();
}

bool FileTable::FSeek(int number, qint64 position)
{
    QFile* f = file(number);
    return f && f->seek(position);
}

void FileTable::FClose(int number)
{
    // Erasing destroys the QFile, which closes the file.
    m_files.erase(number);
}

bool FileTable::isOpen(int number) const
{
    return file(number) != nullptr;
}

void FileTable::closeAll()
{
    m_files.clear();
}

bool Exist(const QString& name)
{
    return QFileInfo(resolveFileName(name)).isFile();
}

qint64 FileSize(const QString& name)
{
    const QFileInfo info(resolveFileName(name));
    return info.isFile() ? info.size() : -1;
}

QString ParseString(int& position, const QString& text, const QString& delimiters)
{
    // position is 1-based; 0 or less is treated as 1. For "ab,cd" with "," from 1, the first call
    // returns "ab" and sets position to 4. The next returns "cd" and sets position to 6, one past
    // the end.
    const int start = qMax(position, 1);
    for (int i = start - 1; i < text.size(); ++i) {
        if (delimiters.contains(text[i])) {
            position = i + 2;
            return text.mid(start - 1, i - (start - 1));
        }
    }
    position = static_cast<int>(text.size()) + 1;
    return start - 1 < text.size() ? text.mid(start - 1) : QString();
}

int InCount2(const QString& text, const QString& search)
{
    if (search.isEmpty())
        return 0;
    int count = 0;
    // Matches do not overlap, so "aaaa" with "aa" counts 2.
    for (qsizetype at = text.indexOf(search); at >= 0;
         at = text.indexOf(search, at + search.size()))
        ++count;
    return count;
}

int InstrTbl(int start, const QString& text, const QString& table)
{
    // Returns the 1-based position of the first character found in table, or 0: InstrTbl(1,
    // "ab,c", ",") gives 3.
    for (int i = qMax(start, 1) - 1; i < text.size(); ++i) {
        if (table.contains(text[i]))
            return i + 1;
    }
    return 0;
}

bool IsDeviceLabelChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           (u >= 128 && u <= 0xFF) || QLatin1String(" #%+-./").contains(c);
}

bool IsFileOrDeviceChar(QChar c)
{
    return c.unicode() <= 0xFF;
}

int FirstRefusedChar(const QString& text, const QString& refused)
{
    for (int i = 0; i < text.size(); ++i) {
        // Characters above 0xFF are refused whatever the list holds.
        if (!IsFileOrDeviceChar(text[i]) || refused.contains(text[i]))
            return i + 1;
    }
    return 0;
}

QChar FirstInvalidLabelChar(const QString& text, const QString& invalidChars)
{
    const int position = FirstRefusedChar(text, invalidChars);
    return position > 0 ? text[position - 1] : QChar();
}

void ReplaceChar(QString& text, QChar oldChar, QChar newChar)
{
    text.replace(oldChar, newChar);
}

int Bin2Num(const QString& bits)
{
    int value = 0;
    // Reading stops at the first character that is not 0 or 1: "101x1" gives 5.
    for (QChar c : bits.left(31)) {  // more digits than an int holds are not a number here
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            break;
        value = value * 2 + (c == QLatin1Char('1') ? 1 : 0);
    }
    return value;
}

QStringList FileLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    // Lines split at LF and a trailing CR is dropped. "a\r\nb\n" gives ["a", "b"], with no empty
    // last line, while "a\n\nb" keeps the empty middle line.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << fromBytes(line);
        start = end + 1;
    }
    return lines;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. After
    // cancelWriting or a failure, the old file is left unchanged.
    QSaveFile f(resolveFileName(path));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace kq
