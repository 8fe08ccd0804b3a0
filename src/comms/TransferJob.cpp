/*
 * Drives a programming job on the device. It sends a program file line by line and stamps the date
 * and time. It then reads the whole configuration memory back twice into two upload files and
 * compares them, for at most two rounds, and finally compares the upload with the source file. All
 * progress lives in the shared AppState: file handles, the current line and reply, the run flag
 * that CancelTransfer clears, and gUploadCheck, which ends at 1 only when a comparison of real
 * command lines matched.
 */
#include "TransferJob.h"

#include "EPromBlock.h"

#include <DateText.h>
#include <DeviceCommands.h>
#include <NumberingMaps.h>
#include <ProgramFile.h>
#include <SerialLink.h>
#include <Services.h>

namespace kq {

namespace {

const QString kProgrammingErrorTitle = QStringLiteral("Programming Error");

// The time and date lines carry the moment of writing, so they never match.
bool isSkippedLine(const QString& line)
{
    // Only the start is checked, so any line beginning with the time or date command is skipped,
    // whatever value it sets.
    return line.startsWith(QLatin1String(">(113P")) || line.startsWith(QLatin1String(">(114P"));
}

}  // namespace

TransferJob::TransferJob(Services& services, TransferView& view)
    : m_services(services), m_view(view)
{
}

void TransferJob::pause(int ms)
{
    m_services.clock().pause(ms);
}

void TransferJob::sendLine(const QString& line)
{
    AppState& s = m_services.state;
    s.gLine = line;
    s.iStatus = 0;
    // A positive status means the send failed: the error is shown and the line is not reported as
    // progress, but the caller goes on to the next line.
    SendDeviceCommand(m_services, s.gLine, s.gReply, s.iStatus, s.gErrorText);
    if (s.iStatus > 0) {
        ShowRequestError(m_services, s.iStatus, s.gErrorText);
        return;
    }
    m_view.showProgress(s.gLine);
    m_view.refresh();
}

bool TransferJob::DownloadProgramFile(QString& fileName)
{
    AppState& s = m_services.state;
    FileTable& files = m_services.files;
    m_view.showStatus(QStringLiteral("Programming KQ-7400"));
    // A negative handle means the open failed; it is reset to 0 so CancelTransfer will not try to
    // close it.
    s.gFileNum = files.CSFOpen(fileName);
    if (s.gFileNum < 0) {
        s.gFileNum = 0;
        s.gUploadCheck = 0;
        m_services.prompts().MsgBox(
            QStringLiteral("Error!  Cannot Open ") + fileName + QStringLiteral(" File."), mbOKOnly,
            kAppTitle);
        return false;
    }
    s.gChoice = 0;
    while (!files.FEof(s.gFileNum)) {
        m_view.DoEvents();
        // The run flag is checked before each line, so Cancel stops the sending between lines.
        if (s.gRunFlag == 0)
            break;
        const QString line = files.FLInput(s.gFileNum) + kCrLf;
        // The first line read is the header and is never sent; gChoice becomes 1 after it, so
        // every later line goes to the device.
        if (s.gChoice == 1) {
            sendLine(line);
        } else {
            // The header carries the user's comments into the upload files.
            s.gUserComments = line;
            s.gChoice = 1;
        }
    }
    files.FClose(s.gFileNum);
    s.gFileNum = 0;
    s.gChoice = 0;

    if (s.gRunFlag == 0) {
        // Part of the program went out: whatever an earlier job verified no longer holds.
        s.gUploadCheck = 0;
        // A cancelled download sends no date and time lines and skips the read-back.
        SetDeviceSleep(m_services, 0);
        return true;
    }
    // One reading for both lines: the day may turn while the date line is on its way.
    const QDateTime stamp = m_services.clock().now();
    sendLine(QStringLiteral(">(114P") + FormatDate(stamp.date()) + QStringLiteral(")") + kCrLf);
    sendLine(QStringLiteral(">(113P") + FormatTime(stamp.time()) + QStringLiteral(")") + kCrLf);
    m_view.showStatus(QStringLiteral("KQ-7400 Programming Completed!"));
    SetDeviceSleep(m_services, 0);
    pause(1000);
    UploadEPromData();
    return true;
}

void TransferJob::CompareProgramFiles(int& check)
{
    AppState& s = m_services.state;
    FileTable& files = m_services.files;
    const int entry = check;
    QString first;
    QString second;
    // check picks the pair: 0 compares the source program with the upload, any other value
    // compares the two upload files.
    if (check == 0) {
        first = s.gFileName;
        second = m_services.folder().file(kUploadFile);
        m_view.showStatus(QStringLiteral("Validating KQ-7400 Programming"));
    } else {
        first = m_services.folder().file(kUploadFile);
        second = m_services.folder().file(kUpload1File);
        m_view.showStatus(QStringLiteral("Validating Upload Files"));
    }

    s.gFileNum3 = files.CSFOpen(first);
    s.gFileNum4 = files.CSFOpen(second);
    // On a failed open the verdict becomes 0 and the message names the first file that failed to
    // open.
    if (s.gFileNum3 < 0 || s.gFileNum4 < 0) {
        const QString missing = s.gFileNum3 < 0 ? first : second;
        files.FClose(s.gFileNum4);
        files.FClose(s.gFileNum3);
        s.gFileNum3 = 0;
        s.gFileNum4 = 0;
        check = 0;
        s.gLine.clear();
        s.gText.clear();
        m_services.prompts().MsgBox(
            QStringLiteral("Error!  Cannot Open ") + missing + QStringLiteral(" File."), mbOKOnly,
            kAppTitle);
        return;
    }

    // Equal headers alone prove nothing about the device, even a header that looks like a
    // command line: the first line is never sent.
    int comparedCommands = 0;
    bool header = true;
    // Only the first file's end stops the loop, so extra lines at the end of the second file are
    // never compared.
    while (!files.FEof(s.gFileNum3)) {
        s.gLine.clear();
        s.gText.clear();
        m_view.DoEvents();
        if (s.gRunFlag == 0) {
            // A stopped comparison has verified nothing.
            check = entry;
            break;
        }
        s.gLine = files.FLInput(s.gFileNum3) + kCrLf;
        s.gText = files.FLInput(s.gFileNum4) + kCrLf;
        // Skipped time and date lines still set check to 1 and end the header, but never count as
        // compared commands.
        if (!isSkippedLine(s.gLine)) {
            if (s.gText != s.gLine) {
                check = 0;
                break;
            }
            // Only lines after the header that contain ">(" count, so files that match but hold
            // only a header, skipped lines and plain text end with check 0.
            if (!header && s.gLine.contains(QLatin1String(">(")))
                ++comparedCommands;
            m_view.showProgress(QStringLiteral("Source = ") + s.gLine + kCrLf + kCrLf +
                                QStringLiteral("Upload = ") + s.gText);
            m_view.refresh();
        }
        check = 1;
        header = false;
    }
    if (check == 1 && comparedCommands == 0)
        check = 0;
    files.FClose(s.gFileNum4);
    files.FClose(s.gFileNum3);
    s.gFileNum4 = 0;
    s.gFileNum3 = 0;
}

bool TransferJob::linkFailed()
{
    AppState& s = m_services.state;
    // A status of zero or below means the last command went through.
    if (s.iStatus <= 0)
        return false;
    ShowCommError(m_services, s.iStatus, s.gErrorText);
    // An older verdict must not outlive a reading that broke off.
    s.gUploadCheck = 0;
    return true;
}

bool TransferJob::readPass(int pass, Doubt& doubt)
{
    AppState& s = m_services.state;
    m_view.showStatus(QStringLiteral("Uploading E\u00B2Prom Data  #") + QString::number(pass) +
                      QStringLiteral(" from KQ-7400"));
    // A fresh decoder for each pass, so the sensor-list count never carries over from one pass to
    // the next.
    EPromBlockDecoder decoder(s.gProgramTable, s.gChannelLimit, IsNewFirmware(s.gFirmwareDate));

    for (int n = 0; n < kEPromBlocks; ++n) {
        const int address = kBlockBase + kBlockSize * n;
        m_view.DoEvents();
        if (s.gRunFlag == 0)
            break;
        s.gCommand = EPromBlockRead(address);
        // iStatus goes in as the reply length wanted, 64 here and 1 for the row-109 byte, and
        // linkFailed reads it afterwards as the outcome.
        s.iStatus = kEPromBlockLength;
        SendDeviceCommand(m_services);
        if (linkFailed())
            return false;
        // Only the first doubt of a pass is kept, holding the command and the reply that caused
        // it.
        if (!IsAcceptedBlock(s.gReply)) {
            // The row keeps older contents, so this reading proves nothing about it.
            if (!doubt.any)
                doubt = {true, s.gCommand, s.gReply + kCrLf};
            continue;
        }
        s.gLine = s.gReply;
        m_view.showProgress(
            QStringLiteral("Reading Address - ") +
            QString::number(address, 16).toUpper().rightJustified(5, QLatin1Char('0')) + kCrLf +
            kCrLf + QStringLiteral("Data - ") + s.gReply.mid(4));
        m_view.refresh();
        decoder.decode(n, s.gLine, m_services.clock().now());
        // With new firmware, row 109's extra byte is fetched right after its block, so it lands in
        // the same pass.
        if (n == 109 && IsNewFirmware(s.gFirmwareDate)) {
            s.gCommand = kRow109ByteRead;
            s.iStatus = 1;
            SendDeviceCommand(m_services);
            if (linkFailed())
                return false;
            decoder.decodeRow109Byte(s.gReply);
        }
    }

    // Pass 1 writes the second upload file and pass 2 the first, so the second pass's file is the
    // one later compared with the source.
    const QString fileName = m_services.folder().file(pass == 1 ? kUpload1File : kUploadFile);
    m_view.showStatus(QStringLiteral("Creating ") + fileName);
    m_view.refresh();
    // A pass Cancel cut short, or one with a refused block, may leave rows unread, which the
    // writer refuses; the reading fails with its own error box, so that refusal is not shown
    // as well.
    const bool unreadRows = (s.gRunFlag == 0 || doubt.any) && !ProgramFileFault(s).isEmpty();
    // A failed or refused save becomes a doubt naming the file, unless the pass already holds one.
    if (!unreadRows && SaveProgramFile(m_services, fileName)) {
        m_view.showStatus(fileName + QStringLiteral(" Created Successfully!"));
    } else if (!doubt.any) {
        // The comparison would only see an older file.
        doubt = {true, fileName + kCrLf, kCrLf};
    }
    m_view.refresh();
    pause(2000);
    return true;
}

void TransferJob::failOnDoubt(int& check, const Doubt& doubt)
{
    check = 0;
    m_services.state.gLine = doubt.line;
    m_services.state.gText = doubt.text;
}

void TransferJob::showProgrammingError(const QString& sourceFile, const QString& uploadFile)
{
    const AppState& s = m_services.state;
    m_view.showStatus(QStringLiteral("Programming Error Occurred!!"));
    SetDeviceSleep(m_services, 1);
    m_services.prompts().MsgBox(QStringLiteral("Programming Error Occurred!") + kCrLf + kCrLf +
                                    QStringLiteral("Source File = ") + sourceFile + kCrLf +
                                    QStringLiteral("Upload file = ") + uploadFile + kCrLf + kCrLf +
                                    QStringLiteral("Source = ") + s.gLine +
                                    QStringLiteral("Upload = ") + s.gText + kCrLf + kCrLf +
                                    QStringLiteral("Please Reprogram the KQ-7400"),
                                mbOKOnly, kProgrammingErrorTitle);
}

void TransferJob::UploadEPromData()
{
    AppState& s = m_services.state;
    const QString uploadPath = m_services.folder().file(kUploadFile);
    const QString upload1Path = m_services.folder().file(kUpload1File);

    UploadRound = 0;
    Doubt lastReading;
    // At most two rounds: the loop ends on a match or after round 2, so a mismatch followed by a
    // match ends with 1 after two rounds.
    do {
        Doubt first;
        Doubt second;
        // A broken link in either pass ends the job at once; linkFailed has already shown the
        // error and reset gUploadCheck to 0.
        if (!readPass(1, first) || !readPass(2, second))
            return;
        lastReading = second;
        ++UploadRound;
        s.gUploadCheck = 3;
        // Pass 1's doubt wins over pass 2's, and any doubt fails the round without comparing
        // files.
        const Doubt& doubt = first.any ? first : second;
        if (doubt.any && s.gRunFlag != 0)
            failOnDoubt(s.gUploadCheck, doubt);
        else if (s.gRunFlag != 0)  // stopped, a comparison would end at once, leaving it at 3
            CompareProgramFiles(s.gUploadCheck);
        if (s.gUploadCheck == 0) {
            m_view.showStatus(QStringLiteral("Upload Validation Failed! Wait for Retry..."));
            m_view.refresh();
            pause(2000);
        }
    } while (s.gUploadCheck != 1 && UploadRound != 2);

    // A cancelled job that did not match gets the general upload error instead of the
    // file-comparison error.
    if (s.gUploadCheck != 1) {
        if (s.gRunFlag == 0) {
            m_services.prompts().MsgBox(QStringLiteral("Upload Error Occurred! Check for device "
                                                       "faults. Clear Faults and Retry."),
                                        mbOKOnly, QStringLiteral("Upload Error"));
            return;
        }
        showProgrammingError(uploadPath, upload1Path);
    } else {
        m_view.showStatus(QStringLiteral("Data Upload Completed!"));
        m_view.refresh();
        pause(2000);
    }

    // Transfer mode 1 stops after the upload check, with no comparison against the source file.
    if (s.gRunFlag == 0 || s.gTransferMode == 1)
        return;
    s.gUploadCheck = 0;
    // Only the last round's second pass decides here: a doubt from it fails the final check
    // without comparing files.
    if (lastReading.any)
        failOnDoubt(s.gUploadCheck, lastReading);
    else
        CompareProgramFiles(s.gUploadCheck);
    // Cancel during the comparison: the job ends unverified, the device stays awake.
    if (s.gRunFlag == 0)
        return;
    m_view.refresh();
    pause(2000);
    if (s.gUploadCheck == 0) {
        showProgrammingError(s.gFileName, uploadPath);
    } else {
        m_view.showStatus(QStringLiteral("Programming Completed Successfully!"));
        m_view.refresh();
        pause(2000);
    }
}

void CancelTransfer(Services& services)
{
    AppState& s = services.state;
    // Only positive handles are open; 0 marks a closed slot and is skipped.
    for (int number : {s.gFileNum, s.gFileNum3, s.gFileNum4}) {
        if (number > 0)
            services.files.FClose(number);
    }
    // Clearing the flag is what stops the job's loops at their next check.
    s.gRunFlag = 0;
}

}  // namespace kq
