#include "ModemReply.h"

#include <FileRoutines.h>

#include <QList>
#include <algorithm>

namespace kq {

namespace {

// A result number as the modem writes it: digits, no leading zero. "000" is a register's
// value, not a result.
bool isResultNumber(const QByteArray& line)
{
    bool ok = false;
    const int value = line.toInt(&ok);
    return ok && QByteArray::number(value) == line;
}

}  // namespace

bool HasModemResult(const QString& reply, const QString& command, ModemResult result)
{
    const QByteArray echo = toBytes(command).trimmed();
    QByteArray text = toBytes(reply);
    // Results are framed by CR LF, numbers end with CR alone, an echo ends with the sent CR.
    text.replace('\r', '\n');
    QList<QByteArray> lines;
    for (const QByteArray& part : text.split('\n')) {
        const QByteArray line = part.trimmed();
        if (!line.isEmpty() && line != echo)
            lines << line;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        // A number elsewhere is information the command asked for (a register, an identity).
        const bool number =
            std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number && (i + 1 != lines.size() || !isResultNumber(line)))
            continue;
        if (ParseModemResult(line) == result)
            return true;
    }
    return false;
}

}  // namespace kq
