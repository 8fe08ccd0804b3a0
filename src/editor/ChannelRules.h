#pragma once

#include <QString>
#include <QStringList>

namespace kq {

class ProgramTable;
class Services;

inline const QString kNotUsed = QStringLiteral("NOT USED");
// The label of a module member that is not in use.
inline const QString kNotUsedLabel = QStringLiteral(" NOT USED           ");

// Rows 32, 42, 52 and 62: the first row of modules A to D.
bool IsModuleHead(int row);
// "50", "60", "70" or "80" for a module row; empty for a single input.
QString ModuleNode(int row);
// The members of the module whose first row is head, up to the channel limit.
int LastMember(int head, int channelLimit);

// The type code a channel row is stored with, from the type and node shown and the label just
// stored. A sensor whose node is the channel before it ("17" on channel "20") shares that node.
QString ChannelTypeCode(const ProgramTable& table, int row, const QString& type,
                        const QString& nodeText, const QString& label);
// Row 115: the command numbers' last two digits of every channel row typed "S".
QString SensorList(const ProgramTable& table, int channelLimit);
// Row 109 field 13: "23" when a channel row from 72 up is in use, else "00".
QString HighChannelsInUse(const ProgramTable& table, int channelLimit);

// The label list file beside the program.
QString LabelListPath(Services& services);
// The labels the list offers: the first 20 characters of every non-empty line, in file order,
// duplicates kept.
QStringList ParseLabelList(const QByteArray& bytes);
// Reads the label list: the first 20 characters of every non-empty line, in file order. A file
// that cannot be opened shows its message, clears gFileName and gives false.
bool ReadLabelList(Services& services, QStringList& labels);
// Appends the label, upper-cased and padded to 20 characters, unless the file holds it already.
// Gives the line added, or empty text when nothing was added (after its message).
QString SaveLabelToList(Services& services, const QString& label);

}  // namespace kq
