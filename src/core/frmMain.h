#pragma once

#include "WindowOpeners.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QTimer;
class QToolBar;

namespace kq {

class Services;
class StatusBar;

// The program's home window: menus, toolbar, status bars and the carrier check.
class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(Services& services, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the window modally and returns once it has closed, ending the program.
    void ShowModal();

    // The address the browser opens with.
    QString StartAddress() const;

    void Form_Load();
    void Timer1_Timer();
    void mnuProgramKQ7400_Click();
    void mnuDownloadFile_Click();
    void mnuFilePrint_Click();
    void mnuMonitorKQ7400_Click();
    void mnuHostMode_Click();
    void mnuFileExit_Click();
    void mnuViewRefresh_Click();
    void mnuViewBrowser_Click();
    void mnuHelpAbout_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void Form_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift);
    void Form_Unload();
    void Form_Terminate();

    QMenu* mnufile;
    QAction* mnuProgramKQ7400;
    QAction* mnuDownloadFile;
    QAction* mnuFilePrint;
    QAction* mnuMonitorKQ7400;
    QAction* mnuHostMode;
    QAction* mnuFileExit;
    QMenu* mnuView;
    QAction* mnuViewRefresh;
    QAction* mnuViewBrowser;
    QMenu* mnuHelp;
    QAction* mnuHelpAbout;
    QToolBar* Toolbar1;
    StatusBar* sbMain;
    StatusBar* sbMain1;
    QTimer* Timer1;

signals:
    // The window has been closed (unloaded).
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBars();
    // Opens a window of a later subsystem, if it is there.
    void open(const WindowOpeners::Opener& opener);
    QString carrierText();
    void showClock();
    void endProgram();
    // Ends Configure as after Cancel when the program file could not be loaded.
    void endUnloaded();

    Services& m_services;
    QTimer* m_clockTimer;
    int m_datePanel = 0;
    int m_timePanel = 0;
    bool m_unloaded = false;
    bool m_ended = false;
};

}  // namespace kq
