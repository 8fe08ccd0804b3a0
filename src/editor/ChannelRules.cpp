/*
 * Derives the codes that channel rows are stored with, and the summaries built from a program
 * table's rows, and reads and extends the label list file. Module rows are grouped by their first
 * rows 32, 42, 52 and 62. ChannelTypeCode, SensorList and HighChannelsInUse read table cells by
 * fixed column numbers. ReadLabelList and SaveLabelToList each set gFileName to the list's path
 * before touching the file, and on failure cannotOpen names that file in its message and then
 * clears it.
 */
#include "ChannelRules.h"

#include <FileRoutines.h>
#include <NumberingMaps.h>
#include <ProgramFolder.h>
#include <Services.h>

#include <QFile>
#include <QFileInfo>

namespace kq {

namespace {

constexpr int kLabelWidth = 20;

// Reads gFileName for the message, so callers set it first.
void cannotOpen(Services& services)
{
    AppState& s = services.state;
    services.prompts().MsgBox(
        QStringLiteral("Error!  Cannot Open ") + s.gFileName + QStringLiteral(" File."), mbOKOnly,
        kAppTitle);
    s.gFileName.clear();
}

// Upper case that stays within the 8-bit text of the file: one character for one, and a letter
// whose upper case lies outside it (y with diaeresis, the micro sign) kept as it is.
QString latin1Upper(const QString& text)
{
    QString upper = text;
    // A letter is replaced only when its upper case is a file or device character, so the text
    // keeps its length.
    for (QChar& c : upper) {
        const QChar u = c.toUpper();
        if (IsFileOrDeviceChar(u))
            c = u;
    }
    return upper;
}

bool readFile(const QString& path, QByteArray& bytes)
{
    const QString resolved = resolveFileName(path);
    QFile f(resolved);
    // Both a missing file and a failed open give false.
    if (!QFileInfo::exists(resolved) || !f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

}  // namespace

QStringList ParseLabelList(const QByteArray& bytes)
{
    QStringList labels;
    for (const QString& line : FileLines(bytes)) {
        // Lines are cut to 20 characters; empty lines are skipped.
        if (!line.isEmpty())
            labels << line.left(kLabelWidth);
    }
    return labels;
}

bool IsModuleHead(int row)
{
    return row == 32 || row == 42 || row == 52 || row == 62;
}

QString ModuleNode(int row)
{
    // Rows below 32 give empty text; 62 and above give "80" without an upper bound.
    if (row >= 32 && row <= 41)
        return QStringLiteral("50");
    if (row >= 42 && row <= 51)
        return QStringLiteral("60");
    if (row >= 52 && row <= 61)
        return QStringLiteral("70");
    if (row >= 62)
        return QStringLiteral("80");
    return {};
}

int LastMember(int head, int channelLimit)
{
    // Modules A to C span ten rows, for example head 42 to 51; the last module runs to the channel
    // limit.
    return head == 62 ? channelLimit : head + 9;
}

QString ChannelTypeCode(const ProgramTable& t, int row, const QString& type,
                        const QString& nodeText, const QString& label)
{
    const QString name = t.text(row, 16);
    const bool unused = label.toUpper().contains(kNotUsed);
    if (type == QLatin1String("DSG-DUS")) {
        // A DSG-DUS row is "S" when the node equals its own name in column 16. It is "P" when the
        // node's number is one less, as node "11" on name "12", or on rows 1-31 when the node
        // equals the previous row's name.
        if (nodeText == name)
            return QStringLiteral("S");
        const int node = LeadingNumber(nodeText);
        if (node == LeadingNumber(name) - 1)
            return QStringLiteral("P");
        if (row >= 1 && row <= 31 && nodeText.trimmed() == t.text(row - 1, 16))
            return QStringLiteral("P");
    }
    if (type == QLatin1String("DSM") && !unused && !IsModuleHead(row))
        return QStringLiteral("S");
    if (type == QLatin1String("DSM") && unused)
        return QStringLiteral("N");
    // A DSM module head in use falls through to "N", as does any other type.
    if (type == QLatin1String("SWITCH") && IsModuleHead(row))
        return QStringLiteral(" ");
    return QStringLiteral("N");
}

QString SensorList(const ProgramTable& t, int channelLimit)
{
    QString list;
    for (int row = 0; row <= channelLimit; ++row) {
        // Concatenates the last two characters of column 0 for each sensor row. Rows "12" and "15"
        // typed "S" give "1215".
        if (t.text(row, 5) == QLatin1String("S"))
            list += t.text(row, 0).right(2);
    }
    return list;
}

QString HighChannelsInUse(const ProgramTable& t, int channelLimit)
{
    // Only column 9 of rows 72 and above is checked.
    for (int row = 72; row <= channelLimit; ++row) {
        if (!t.text(row, 9).contains(kNotUsed))
            return QStringLiteral("23");
    }
    return QStringLiteral("00");
}

QString LabelListPath(Services& services)
{
    return services.folder().file(QStringLiteral("\\label.def"));
}

bool ReadLabelList(Services& services, QStringList& labels)
{
    services.state.gFileName = LabelListPath(services);
    labels.clear();
    QByteArray bytes;
    if (!readFile(services.state.gFileName, bytes)) {
        cannotOpen(services);
        return false;
    }
    labels = ParseLabelList(bytes);
    return true;
}

QString SaveLabelToList(Services& services, const QString& label)
{
    // Upper-cased before padding, so that no case mapping changes the line's length.
    const QString line = latin1Upper(label).leftJustified(kLabelWidth, QLatin1Char(' '));
    AppState& s = services.state;
    s.gFileName = LabelListPath(services);
    QByteArray bytes;
    if (!readFile(s.gFileName, bytes)) {
        cannotOpen(services);
        return {};
    }
    // The padded upper-case line is compared with whole file lines, so a label differing only in
    // case or trailing blanks counts as present.
    if (FileLines(bytes).contains(line)) {
        services.prompts().MsgBox(QStringLiteral("Label Already Exists in file."), mbOKOnly,
                                  QStringLiteral("Add Label"));
        return {};
    }
    // A last line without its line end would otherwise run into the new label.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    bytes += toBytes(line + kCrLf);
    // Written to the resolved path as a whole; a failed write shows the same cannot-open message.
    if (!WriteFileAtomically(resolveFileName(s.gFileName), bytes)) {
        cannotOpen(services);
        return {};
    }
    return line;
}

}  // namespace kq
