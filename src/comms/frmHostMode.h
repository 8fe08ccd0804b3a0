#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kq {

class LogText;
class Services;
class StatusBar;
class Telephony;

// Host mode: the PC's modem answers, and whatever a calling panel sends is logged, to be
// printed on request. The wait for calls runs inside Enable until Exit or the close box.
class frmHostMode : public QDialog
{
    Q_OBJECT
public:
    explicit frmHostMode(Services& services, QWidget* parent = nullptr);
    ~frmHostMode() override;

    static inline const QString kWaitingText = QStringLiteral("Waiting for call.  Please Wait...");
    static inline const QString kReportTitle =
        QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR HOST MODE REPORT");
    // The wait treats the line as connected from this many passes on.
    static constexpr int kConnectedAfterPasses = 32700;
    // A pass of the wait sleeps this long, so hours of waiting do not keep a core busy.
    static constexpr int kPassMs = 5;

    QComboBox* cboDevice;
    QPushButton* cmdConfigDev;
    QLineEdit* Text2;  // auto-answer status, "ON" or "OFF"
    LogText* Text1;    // the log
    QPushButton* cmdEnable;
    QPushButton* cmdHangup;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;
    StatusBar* sbHostMode;
    std::unique_ptr<Telephony> Tapi1;

    // 1 while not waiting; the wait ends once it is set to 1.
    int gHostIdle = 1;
    // Call flags kept by the call events and read by the wait.
    bool gbCallConnected = false;
    bool gCallEnded = false;
    int gPlacingCall = 0;
    long gTapiResult = 0;
    // Passes of the current wait; stops counting at kConnectedAfterPasses.
    int gCounter = 0;

    void Form_Load();
    // False (with the box shown) when the device box names no modem line device.
    bool cboDevice_Validate();
    void cmdConfigDev_Click();
    // want 0: auto-answer on, 1: off. False when the modem did not answer (box shown).
    bool CheckAutoAnswer(int want);
    void cmdEnable_Click();
    void cmdHangup_Click();
    void cmdPrint_Click();
    void cmdCancel_Click();
    // The close box: the same choice as Exit.
    void Form_QueryUnload();
    void Tapi1_CallState(long state, long parameter);
    void Tapi1_PlaceCallDone(long requestId, long result);

    bool waiting() const { return gHostIdle == 0; }

    // The close box and Escape.
    void reject() override;

protected:
    // Panel 1 of the status bar, painted at once.
    virtual void showStatus(const QString& text);

private:
    // Sends an auto-answer command to the PC's modem over its lent port. False when the port
    // could not be lent or nothing answered.
    bool sendAutoAnswer(const QString& command, QString& reply);
    // On leaving: auto-answer off, so the modem takes no calls nobody reads.
    void autoAnswerOffQuietly();
    void setBusy(bool busy);
    // The log and status of a wait for calls.
    void showWaiting();
    // Exit or the close box came while the modem was being talked to: now it runs.
    void closeIfAsked();
    // Ends the wait, which then leaves by itself, or switches auto-answer off and closes.
    void leave();

    Services& m_services;
    bool m_busy = false;
    bool m_closePending = false;
    // The user chose to leave (Exit, the close box or Escape); the window is on its way out.
    bool m_leaving = false;
    // "ATS0=1" went out and its "OK" was not seen (the user left meanwhile, say).
    bool m_autoAnswerMayBeOn = false;
};

// The host-mode report as printed: the title line, empty lines, then the log as shown.
QString HostModeReportText(const QString& log);

// Opens a new host-mode window modally, owned by owner, and returns when it has closed.
void openHostMode(Services& services, QWidget* owner);

}  // namespace kq
