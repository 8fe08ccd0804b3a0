/*
 * Reads, appends to and checks the site phone book. Reading splits each non-empty line into site
 * and number and stops at the slot limit. Appending checks the record, reads the existing file,
 * refuses a duplicate or a full book, ends an unterminated last line and writes the whole file
 * back atomically. NodeNumber separately turns node text into its two-digit form.
 */
#include "PhoneBook.h"

#include <FileRoutines.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kq {

PhoneRecord ParsePhoneLine(const QString& line)
{
    // The same position goes to both calls, so the number is read from where the site ended.
    int position = 1;
    PhoneRecord record;
    record.site = ParseString(position, line, QStringLiteral("="));
    record.number = ParseString(position, line, QStringLiteral("="));
    return record;
}

std::vector<PhoneRecord> ReadPhoneBook(const QByteArray& bytes)
{
    std::vector<PhoneRecord> records;
    for (const QString& line : FileLines(bytes)) {
        if (!line.isEmpty())
            records.push_back(ParsePhoneLine(line));
        // Checked after each line, so reading stops as soon as the 101st record is taken.
        if (static_cast<int>(records.size()) == kPhoneBookSlots)
            break;
    }
    return records;
}

PhoneSave AppendPhoneRecord(const QString& path, const PhoneRecord& record)
{
    if (record.site.isEmpty())
        return PhoneSave::EmptySite;
    if (record.site.contains(QLatin1Char('=')) || record.number.contains(QLatin1Char('=')))
        return PhoneSave::HasEquals;
    for (const QString& field : {record.site, record.number}) {
        if (FirstRefusedChar(field, QStringLiteral("\r\n")) != 0)
            return PhoneSave::BadCharacter;
    }

    QByteArray bytes;
    if (QFileInfo(path).exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return PhoneSave::WriteFailed;
        bytes = file.readAll();
    }

    // Compared as it will read back from the 8-bit file.
    const QString line = fromBytes(toBytes(record.site + QLatin1Char('=') + record.number));
    const QStringList lines = FileLines(bytes);
    // Duplicates are whole-line matches, so the same site with a different number is still added.
    if (lines.contains(line))
        return PhoneSave::Duplicate;
    const auto count =
        std::count_if(lines.begin(), lines.end(), [](const QString& l) { return !l.isEmpty(); });
    // Empty lines are not counted; a file that already holds 100 non-empty lines refuses the next
    // record.
    if (count >= kPhoneBookMaxRecords)
        return PhoneSave::Full;

    // A last line ending in a lone CR only needs its LF, any other unterminated last line gets a
    // full CR LF, so the new record always starts on its own line.
    if (bytes.endsWith('\r'))
        bytes += '\n';
    else if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    bytes += toBytes(line + kCrLf);
    return WriteFileAtomically(path, bytes) ? PhoneSave::Saved : PhoneSave::WriteFailed;
}

std::optional<QString> NodeNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int value = text.toInt();
    if (value < 1 || value > 99)
        return std::nullopt;
    // Two digits, zero padded: "7" and "07" both give "07", while "0", "00", "-1" and "123" give
    // nothing.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace kq
