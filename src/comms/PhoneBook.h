#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kq {

// The site phone book: one "site=number" line per site, Latin-1, CR LF line ends.
inline const QString kPhoneBookFile = QStringLiteral("DADido.lst");

// Records the dialog keeps in memory; later lines of a longer file are ignored.
constexpr int kPhoneBookSlots = 101;
// Save refuses to grow the file beyond this many records.
constexpr int kPhoneBookMaxRecords = 100;

struct PhoneRecord
{
    QString site;
    QString number;

    bool operator==(const PhoneRecord&) const = default;
};

// The site is the text before the first "=", the number what follows up to a second "=".
PhoneRecord ParsePhoneLine(const QString& line);

// The records of a phone book file, in file order: empty lines are skipped, at most
// kPhoneBookSlots records. Safe on any bytes.
std::vector<PhoneRecord> ReadPhoneBook(const QByteArray& bytes);

enum class PhoneSave {
    Saved,
    Duplicate,  // the same line is already in the file
    Full,       // the file already holds kPhoneBookMaxRecords records
    EmptySite,
    HasEquals,     // site or number holds "=", which would not read back
    BadCharacter,  // a line break (the record would read back as two) or one the file cannot hold
    WriteFailed,
};

// Appends "site=number" CR LF to the phone book at path (created when missing); nothing is
// written unless the result is Saved. The file's bytes before the new line stay as they were,
// except that a last line without its CR LF gets one.
PhoneSave AppendPhoneRecord(const QString& path, const PhoneRecord& record);

// The node number as it is sent: one or two digits worth 1 to 99, two digits wide ("7" gives
// "07"); nothing for any other text.
std::optional<QString> NodeNumber(const QString& text);

}  // namespace kq
