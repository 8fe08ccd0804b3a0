#pragma once

#include <QString>

namespace kq {

// The status texts of modem calls, shared by the monitor and host mode.

// Shown after a DISCONNECTED state's disconnect-mode text.
inline const QString kRemoteDisconnectedText =
    QStringLiteral("Remote location disconnected the call.");
inline const QString kPlaceCallFailedText = QStringLiteral("Place Call Failed.");
inline const QString kPlaceCallInProcessText = QStringLiteral("Place Call in Process");

// Sets text to the disconnect mode's text; a mode without one (FORWARDED included) leaves
// text as it was.
void DisconnectModeText(long mode, QString& text);

// The status text of a call state. DISCONNECTED gives kRemoteDisconnectedText (its mode text
// comes first, from DisconnectModeText); a state outside the table gives "PlaceCall" and the
// state and parameter in upper-case hexadecimal.
QString CallStateText(long state, long parameter);

}  // namespace kq
