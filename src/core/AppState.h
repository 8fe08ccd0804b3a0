#pragma once

#include "ProgramTable.h"

#include <QString>
#include <array>
#include <optional>

namespace kq {

// The values windows hand each other: a caller sets them, opens the next window modally and
// reads them when it closes. Names are the ones every window uses.
struct AppState
{
    // Serial transaction
    QString gCommand;
    QString gReply;
    int iStatus = 0;
    QString gErrorText;
    int gExpectedLength = 0;
    // True while SendDeviceCommand runs; gTransactionEnded: the running one was asked to end,
    // or the last one ended so (cleared when the next starts).
    bool gTransactionRunning = false;
    bool gTransactionEnded = false;

    // Program being edited
    ProgramTable gProgramTable;
    int gChannelLimit = 71;
    QString gFirmwareDate;
    QString gUserComments;
    QString gFileName;

    // Program and user
    QString gVersion;
    QString gVersionDate;
    QString gUserName;
    int iComPort = 0;
    QString gInvalidChars;

    // Numbers of files open in the file table; 0 or less is none.
    int gFileNum = 0;
    int gFileNum2 = 0;
    int gFileNum3 = 0;
    int gFileNum4 = 0;

    // Transfers
    int gTransferMode = 0;
    int gRunFlag = 0;
    int gUploadCheck = 0;
    int gRetryCount = 0;
    int gDeviceStopped = 0;
    // The two lines that last differed in a comparison, shown in its error box.
    QString gLine;
    QString gText;

    // Chooser, questions and editors
    int g3ButtonMode = 0;
    int gChoice = 0;
    int gDefaultChoice = 0;
    int gUsePcClock = 0;
    int gMsgAnswer = 0;
    int gRet = 0;
    int gChannel = 0;
    int gFormLoaded = 0;
    // Set when a text box refuses a key, a pasted text or a datalog number; nothing reads it.
    bool gbInvalidEntry = false;

    // Connections and datalogs
    QString gConnectType;
    QString gNodeId = QStringLiteral("01");
    QString gDialString;
    QString gSiteName;
    int gValue = 0;
    std::array<QString, 51> gRecordFields;
    int gDatalogViewOpen = 0;
    int gIndex = 0;
    // Set by the record form when its retrieval ended on an error box (link, database, a record
    // already stored) or could not start: the viewer then claims no completion.
    bool gRetrievalFailed = false;

    // Modem calls: set by the dial and the call events, read by the waits.
    bool gbCallConnected = false;
    int gPlacingCall = 0;
    int gCallEnded = 0;
    // The result of the last PlaceCall or HangUp; nothing before the first.
    std::optional<long> gTapiResult;

    // Print dialog results
    int gBeginPage = 0;
    int gEndPage = 0;
    int gNumCopies = 0;
};

// The application's title, used on message boxes that carry no title of their own.
inline const QString kAppTitle = QStringLiteral("KQ-7400");

}  // namespace kq
