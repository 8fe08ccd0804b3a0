#pragma once

#include "TransferJob.h"

#include <Forms.h>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kq {

class Services;
class StatusBar;

// The transfer window: one device job per opening, chosen by gTransferMode (1 read back,
// 2 program gFileName, 3 choose a file and program it). The job starts once the window is
// shown and the window closes itself when the job ends; the caller then reads gUploadCheck.
class frmTransferData : public QDialog, private TransferView
{
    Q_OBJECT
public:
    explicit frmTransferData(Services& services, QWidget* parent = nullptr);
    ~frmTransferData() override;

    QPlainTextEdit* Text1;
    QPushButton* cmdCancel;
    StatusBar* sbTransferData;

    void Form_Load();
    void Form_Activate();
    void cmdCancel_Click();
    // unloadMode 0: the user closed the window from its close box.
    void Form_QueryUnload(int unloadMode);

    // Escape stops the job as Cancel does.
    void reject() override;

    // What the progress box shows for a job's text: NULs and control characters as blanks,
    // CR LF as a line break.
    static QString ProgressText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // What the job shows goes to the status bar's panel 1 and Text1.
    void showStatus(const QString& text) override;
    void showProgress(const QString& text) override;
    void refresh() override;
    void DoEvents() override;

private:
    void runProgramFileChoice();
    void unload();
    void setWaitCursor(bool on);

    Services& m_services;
    TransferJob m_job;
    bool m_activated = false;
    WaitCursor m_waitCursor;
};

// Opens a new transfer window modally, owned by owner, and returns when it has closed.
void openTransferData(Services& services, QWidget* owner);

}  // namespace kq
