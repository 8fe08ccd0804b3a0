#pragma once

#include <ModemTelephony.h>

#include <QString>

namespace kq {

// Whether the modem's reply to command holds result as a result line of its own: a line that
// is, trimmed, the result's word ("OK", "NO CARRIER"), or its number (verbal results off) as
// the reply's last line. The command's echo never counts, nor does a word inside a line, so
// text the user typed into the command (an initialisation string, a number) is never taken
// for the modem's answer.
bool HasModemResult(const QString& reply, const QString& command, ModemResult result);

}  // namespace kq
