#pragma once

#include <QString>

namespace kq {

struct AppState;
class Services;

// Writes gUserComments and the command lines of gProgramTable into the named file, replacing
// it only once the new content is complete. A table the writer refuses (ProgramFileFault), or
// a file that cannot be written, is reported and gives false; the previous file, and the
// configuration in memory, are left as they were.
bool SaveProgramFile(Services& services, const QString& fileName);

// Reads the named file into gProgramTable and gUserComments. Clock flag 1 gives the date and
// time rows the computer's clock. When the file cannot be opened, shows the error, empties
// fileName and changes nothing else.
void LoadProgramFile(Services& services, QString& fileName, int clockFlag);

// Why the table and comments cannot be written as a program file, naming the row: a fixed
// field longer or shorter than its width, or a character outside the file's 8-bit text. Empty
// text when they can.
QString ProgramFileFault(const AppState& state);

// The command lines the writer would produce, each with its CR LF, after the header text.
QByteArray ProgramFileBytes(Services& services);

}  // namespace kq
