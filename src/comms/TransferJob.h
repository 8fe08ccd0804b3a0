#pragma once

#include <QString>

namespace kq {

class Services;

// What a transfer shows while it runs; the transfer window implements it.
class TransferView
{
public:
    virtual ~TransferView() = default;

    // Panel 1 of the window's status bar.
    virtual void showStatus(const QString& text) = 0;
    // The progress text box.
    virtual void showProgress(const QString& text) = 0;
    // Paints the window now: the job keeps the event loop busy.
    virtual void refresh() = 0;
    // Lets pending window events run; Cancel can arrive here.
    virtual void DoEvents() = 0;
};

inline const QString kUploadFile = QStringLiteral("UPLOAD.PGM");
inline const QString kUpload1File = QStringLiteral("UPLOAD1.PGM");

// Programming the device from a program file and reading its configuration back. The job
// stops at its check points once gRunFlag is 0; its verdict is left in gUploadCheck.
class TransferJob
{
public:
    TransferJob(Services& services, TransferView& view);

    // Sends the file's command lines (the first line is the header and stays here), then the
    // PC's date and time, wakes the device and reads it back. False when the file could not
    // be opened: nothing was sent and gUploadCheck is 0.
    bool DownloadProgramFile(QString& fileName);

    // check 0: compares the sent file with UPLOAD.PGM; any other value: UPLOAD.PGM with
    // UPLOAD1.PGM. Out 1 equal, 0 different; a stopped comparison leaves it as it came in.
    void CompareProgramFiles(int& check);

    // Reads the configuration memory twice (a second time when the readings differ), then in
    // the programming jobs compares the sent file with the reading.
    void UploadEPromData();

    // Reading cycles done by the last UploadEPromData.
    int UploadRound = 0;

private:
    // A reading that cannot be trusted whatever its file says: a block was refused, so its
    // row kept older contents, or the file could not be written. line and text take the
    // place of the two differing lines in the error box.
    struct Doubt
    {
        bool any = false;
        QString line;
        QString text;
    };

    void sendLine(const QString& line);
    // False after a link error, which ends the read-back.
    bool readPass(int pass, Doubt& doubt);
    bool linkFailed();
    // Fails a comparison without running it.
    void failOnDoubt(int& check, const Doubt& doubt);
    void showProgrammingError(const QString& sourceFile, const QString& uploadFile);
    void pause(int ms);

    Services& m_services;
    TransferView& m_view;
};

// Cancel's work, also done by the window's close box: closes the transfer's files and asks the
// running job to stop.
void CancelTransfer(Services& services);

}  // namespace kq
