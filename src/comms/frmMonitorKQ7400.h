#pragma once

#include <WindowOpeners.h>

#include <QDialog>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace kq {

class Services;
class StatusBar;
class Telephony;

// The monitor: connects to one panel, directly on the cable or by a modem call, shows its
// current snapshot with a status lamp, and opens the datalog and database windows. It owns
// the serial port while it is open and gives it back to the main window's port when it closes.
class frmMonitorKQ7400 : public QDialog
{
    Q_OBJECT
public:
    explicit frmMonitorKQ7400(Services& services, QWidget* parent = nullptr);
    ~frmMonitorKQ7400() override;

    QMenuBar* menuBar;
    QMenu* mnuMonitor;
    QAction* mnuConnect;
    QAction* mnuHangup;
    QMenu* mnuDatalogging;
    QAction* mnuGetDLRecords;
    QMenu* mnuKQ7400Utils;
    QMenu* mnuKQ7400Modem;
    QAction* mnuEditConfig;
    QMenu* mnuDLDBTools;
    QAction* mnuDLDBViewEdit;
    QAction* mnuChartDatalogs;
    QAction* mnuCompactDB;
    QAction* mnuExit;
    QToolBar* Toolbar1;

    QLineEdit* txtNodeID;
    // Boxes 1 and 3-15 (labels) and 5-15 (values); the other elements stay empty.
    std::array<QLineEdit*, 16> txtVLabel{};
    std::array<QLineEdit*, 16> txtVValue{};
    QPushButton* cmdGetSnapShot;
    QLabel* imgConnected;
    QLabel* imgNotConnected;
    QLabel* imgRunning;
    QLabel* imgWarning;
    QLabel* imgFault;
    StatusBar* sbMonitorKQ7400;
    // The window's telephony control: places and drops its modem calls.
    std::unique_ptr<Telephony> Tapi1;

    void Form_Load();
    void mnuConnect_Click();
    void mnuHangup_Click();
    void mnuGetDLRecords_Click();
    void mnuEditConfig_Click();
    void mnuDLDBViewEdit_Click();
    void mnuChartDatalogs_Click();
    void mnuCompactDB_Click();
    void mnuExit_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void cmdGetSnapShot_Click();
    // Reads the snapshot (datalog record "000") into the boxes and sets the status lamp.
    void LoadValues();
    // unloadMode 0: the user closed the window from its close box.
    void Form_QueryUnload(int unloadMode);
    void Tapi1_CallState(long state, long parameter);
    void Tapi1_PlaceCallDone(long requestId, long result);

    // 1 while no panel is connected.
    int iHangUp() const { return m_iHangUp; }
    int iProgramPort() const { return m_iProgramPort; }
    // The lamp pictures in front.
    QLabel* connectionLamp() const;
    QLabel* statusLamp() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // Panel 1 of the status bar; every progress text of the window goes through here.
    virtual void showStatus(const QString& text);
    virtual void Beep();

private:
    enum class Busy { None, Dialing, Snapshot, HangingUp };

    void buildMenus();
    void buildToolbar();
    QWidget* buildPanel();
    void setBoxes(const QString& text);
    void setStatusLamp(const QString& statusLine);
    void updateCommands();
    // Marks the window busy (None: free again) and returns what it was before.
    Busy setBusy(Busy busy);
    void openWindow(const WindowOpeners::Opener& opener);
    // Connect from the connection dialog on; the "Already Connected!" check included.
    void connectOnce();
    // Places the call and waits for it; true once it is connected.
    bool dial();
    void runSnapshot();
    void HangUp();
    void unload();
    // Drops a modem call, then gives the port back to the main window's port number.
    void restorePort();
    // Once the window is free again: a close, hang-up or Connect asked for meanwhile runs.
    void runPending();
    // Exit or the close box while busy: ends the wait or request, then closes.
    void requestClose();

    Services& m_services;
    QStackedWidget* m_connectionLamp;
    QStackedWidget* m_statusLamp;
    int m_iHangUp = 1;
    int m_iProgramPort = 0;
    Busy m_busy = Busy::None;
    bool m_abortWait = false;
    bool m_closePending = false;
    bool m_hangupPending = false;
    bool m_connectPending = false;
    bool m_unloaded = false;
    // Counts connections, so that a step that finishes late touches only its own.
    int m_connection = 0;
};

// Opens a new monitor modally, owned by owner, and returns when it has closed.
void openMonitor(Services& services, QWidget* owner);

}  // namespace kq
