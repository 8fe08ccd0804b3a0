/*
 * Maps telephony call states and disconnect modes to the status texts shown to the user.
 * DisconnectModeText writes into the caller's string and leaves it untouched for an unlisted mode,
 * while CallStateText always returns a text, falling back to a hexadecimal dump of the state and
 * its parameter. For a DISCONNECTED call, the mode's text is meant to come before the shared
 * disconnected text.
 */
#include "CallText.h"

#include <Telephony.h>

namespace kq {

namespace {

// As a 32-bit value shows in hexadecimal: a negative number in two's complement.
QString hex32(long value)
{
    // The cast keeps the low 32 bits, so -1 prints as FFFFFFFF rather than with a minus sign or at
    // 64-bit width.
    return QString::number(static_cast<quint32>(value), 16).toUpper();
}

}  // namespace

void DisconnectModeText(long mode, QString& text)
{
    switch (mode) {
        // A zero mode gets its own generic text, distinct from the text of the UNKNOWN mode.
        case 0:
            text = QStringLiteral("Unknown DISCONNECT information");
            break;
        case LINEDISCONNECTMODE_NORMAL:
            text = QStringLiteral("LINE DISCONNECT  NORMAL");
            break;
        case LINEDISCONNECTMODE_UNKNOWN:
            text = QStringLiteral("LINE DISCONNECT UNKNOWN");
            break;
        case LINEDISCONNECTMODE_REJECT:
            text = QStringLiteral("LINE REJECT");
            break;
        case LINEDISCONNECTMODE_PICKUP:
            text = QStringLiteral("LINE PICKUP");
            break;
        case LINEDISCONNECTMODE_BUSY:
            text = QStringLiteral("LINE IS  BUSY");
            break;
        case LINEDISCONNECTMODE_NOANSWER:
            text = QStringLiteral("NO ANSWER");
            break;
        case LINEDISCONNECTMODE_BADADDRESS:
            text = QStringLiteral("BAD ADDRESS");
            break;
        case LINEDISCONNECTMODE_UNREACHABLE:
            text = QStringLiteral("UNREACHABLE");
            break;
        case LINEDISCONNECTMODE_CONGESTION:
            text = QStringLiteral("CONGESTION");
            break;
        case LINEDISCONNECTMODE_INCOMPATIBLE:
            text = QStringLiteral("LINE INCOMPATIBLE");
            break;
        case LINEDISCONNECTMODE_UNAVAIL:
            text = QStringLiteral("LINE UNAVAILABLE");
            break;
        case LINEDISCONNECTMODE_NODIALTONE:
            text = QStringLiteral("NO DIALTONE");
            break;
        // An unlisted mode leaves text as it was, so whatever the caller put there beforehand is
        // what shows.
        default:
            break;
    }
}

QString CallStateText(long state, long parameter)
{
    switch (state) {
        case LINECALLSTATE_IDLE:
            return QStringLiteral("No call exists.");
        case LINECALLSTATE_OFFERING:
            return QStringLiteral(
                "The call is being offered to the station, signaling the arrival of a new call .");
        case LINECALLSTATE_ACCEPTED:
            return QStringLiteral("Call accepted by remote.");
        case LINECALLSTATE_DIALTONE:
            return QStringLiteral("Dialtone detected.");
        case LINECALLSTATE_DIALING:
            return QStringLiteral("Dialing phone number.");
        case LINECALLSTATE_RINGBACK:
            return QStringLiteral("Remote location has been alerted to the call.");
        case LINECALLSTATE_BUSY:
            return QStringLiteral("Line is busy");
        case LINECALLSTATE_SPECIALINFO:
            return QStringLiteral(
                "Network has sent special information.  Usually in response to a failure to "
                "connect");
        case LINECALLSTATE_CONNECTED:
            return QStringLiteral("Call has established a connection!");
        case LINECALLSTATE_PROCEEDING:
            return QStringLiteral(
                "Dial process succeeded, call now proceeding through switch or network.");
        case LINECALLSTATE_ONHOLD:
            return QStringLiteral("No The call is on hold by the switch.");
        case LINECALLSTATE_CONFERENCED:
            return QStringLiteral("The call is part of a multi-party conference call.");
        case LINECALLSTATE_ONHOLDPENDCONF:
            return QStringLiteral(
                "The call is on hold while being transferred to a multi-party conference.");
        case LINECALLSTATE_ONHOLDPENDTRANSFER:
            return QStringLiteral("The call is on hold while being transferred.");
        case LINECALLSTATE_DISCONNECTED:
            // The shared constant, the same text the header offers for showing after
            // DisconnectModeText's output.
            return kRemoteDisconnectedText;
        case LINECALLSTATE_UNKNOWN:
            return QStringLiteral("The state of the call is unknown.");
        default:
            // Both values are appended with no separator or padding: an unlisted state of -1 with
            // parameter 16 gives "PlaceCall FFFFFFFF10".
            return QStringLiteral("PlaceCall ") + hex32(state) + hex32(parameter);
    }
}

}  // namespace kq
