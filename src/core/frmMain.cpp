/*
 * Runs the program's main window: menus, plus a toolbar whose keys lead to the same handlers, two
 * status bars, a one-second clock and a carrier check every five seconds. Each device command
 * stops the carrier timer through TimerOff, sets the AppState flags its window reads and opens
 * that window through the Services' WindowOpeners. After the window closes, the configuration,
 * download, print and monitor paths clear the program table and user comments. ShowModal runs a
 * local event loop until closeEvent has unloaded the window, then ends the program. Unloading
 * closes the other top-level windows and saves the frame geometry in twips.
 */
#include "frmMain.h"

#include "DateText.h"
#include "DeviceCommands.h"
#include "FileRoutines.h"
#include "Forms.h"
#include "ProgramFile.h"
#include "SerialLink.h"
#include "Services.h"
#include "frmAbout.h"
#include "frmBrowser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kq {

namespace {

// Milliseconds between carrier checks, used by Timer1 and by TimerOff's restart.
constexpr int kCarrierInterval = 5000;

// Description and pattern separated by "|".
const QString kPgmFilter = QStringLiteral("KQ7400 (*.pgm)|*.pgm");

// Keeps the carrier timer off while a command's window has the port, and on again however
// the command ends.
class TimerOff
{
public:
    // Stops the carrier check at construction and restarts it with the full interval at
    // destruction, early returns included.
    explicit TimerOff(QTimer* timer) : m_timer(timer) { m_timer->stop(); }
    ~TimerOff() { m_timer->start(kCarrierInterval); }
    TimerOff(const TimerOff&) = delete;
    TimerOff& operator=(const TimerOff&) = delete;

private:
    QTimer* m_timer;
};

// A file name with its last three characters replaced by "pgm".
QString withPgmEnding(const QString& name)
{
    // For example "site.txt" becomes "site.pgm"; a name shorter than three characters becomes just
    // "pgm".
    return name.left(qMax(0, name.size() - 3)) + QStringLiteral("pgm");
}

int toTwips(int pixels, int dpi)
{
    // 1440 twips to an inch, so 96 pixels at 96 dpi is 1440. A zero dpi falls back to 15 twips per
    // pixel.
    return dpi > 0 ? pixels * 1440 / dpi : pixels * 15;
}

void restoreCursor()
{
    // Pops every stacked override cursor, however many were pushed.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

}  // namespace

frmMain::frmMain(Services& services, QWidget* parent) : QMainWindow(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Norvane KQ-7400 Annunciator"));

    buildMenus();
    buildToolbar();
    buildStatusBars();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &frmMain::showClock);

    resize(720, 480);
    // Runs last, once the menus, status bars and both timers exist.
    Form_Load();
}

frmMain::~frmMain() = default;

void frmMain::buildMenus()
{
    // Makes a named menu item wired to a member handler and returns it so it can be kept in a
    // field.
    auto action = [this](QMenu* menu, const char* name, const QString& caption,
                         void (frmMain::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnufile = menuBar()->addMenu(QStringLiteral("&File"));
    mnufile->setObjectName(QStringLiteral("mnufile"));
    mnuProgramKQ7400 = action(mnufile, "mnuProgramKQ7400", QStringLiteral("&Configure KQ-7400"),
                              &frmMain::mnuProgramKQ7400_Click);
    mnufile->addSeparator();
    mnuDownloadFile =
        action(mnufile, "mnuDownloadFile", QStringLiteral("&Download Configuration File"),
               &frmMain::mnuDownloadFile_Click);
    mnufile->addSeparator();
    mnuFilePrint = action(mnufile, "mnuFilePrint", QStringLiteral("&Print Program File"),
                          &frmMain::mnuFilePrint_Click);
    mnufile->addSeparator();
    mnuMonitorKQ7400 =
        action(mnufile, "mnuMonitorKQ7400", QStringLiteral("&Monitor KQ-7400 Operation"),
               &frmMain::mnuMonitorKQ7400_Click);
    mnufile->addSeparator();
    mnuHostMode =
        action(mnufile, "mnuHostMode", QStringLiteral("&Host Mode"), &frmMain::mnuHostMode_Click);
    mnufile->addSeparator();
    mnuFileExit =
        action(mnufile, "mnuFileExit", QStringLiteral("E&xit"), &frmMain::mnuFileExit_Click);

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewRefresh = action(mnuView, "mnuViewRefresh", QStringLiteral("&Refresh"),
                            &frmMain::mnuViewRefresh_Click);
    mnuViewBrowser = action(mnuView, "mnuViewBrowser", QStringLiteral("&Web Browser"),
                            &frmMain::mnuViewBrowser_Click);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpAbout = action(mnuHelp, "mnuHelpAbout", QStringLiteral("&About KQ-7400..."),
                          &frmMain::mnuHelpAbout_Click);
}

void frmMain::buildToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Every key goes to Toolbar1_ButtonClick, which compares it in upper case.
    FillToolbar(
        Toolbar1, menuBar(),
        {
            {"&Configure", "Configure", "Configure KQ-7400.", QStyle::SP_FileDialogDetailedView},
            {"&Download", "Download", "Download Config File from PC to KQ-7400.",
             QStyle::SP_ArrowDown},
            {"&Print", "Print", "Print KQ-7400 Data.", QStyle::SP_FileIcon},
            {"&Monitor", "Monitor", "Monitor KQ-7400 Operation.", QStyle::SP_ComputerIcon},
            {"&Host", "HostMode", "Host Mode. Monitors for incoming report.",
             QStyle::SP_DriveNetIcon},
            {"&Web Page", "WebPage", "Norvane Inc. Web Page.", QStyle::SP_DirLinkIcon},
            {"&Exit", "Exit", "Exit Program.", QStyle::SP_DialogCloseButton},
        },
        [this](const QString& key) { Toolbar1_ButtonClick(key); });
}

void frmMain::buildStatusBars()
{
    sbMain = new StatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    // sbMain panels: 1 stretches for messages, 2 reads "Status", then the date and time panels
    // that showClock fills.
    sbMain->addPanel(sbrText, {}, 1);
    sbMain->addPanel(sbrText, QStringLiteral("Status"));
    m_datePanel = sbMain->addPanel(sbrDate);
    m_timePanel = sbMain->addPanel(sbrTime);
    setStatusBar(sbMain);

    sbMain1 = new StatusBar(this);
    sbMain1->setObjectName(QStringLiteral("sbMain1"));
    // sbMain1 panel 2, after the caption, stretches and holds the carrier text.
    sbMain1->addPanel(sbrText, QStringLiteral("Communication Status:"));
    sbMain1->addPanel(sbrText, {}, 1);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch keeps sbMain1 at the bottom of the central area, just above sbMain.
    layout->addStretch(1);
    layout->addWidget(sbMain1);
    setCentralWidget(central);
}

void frmMain::Form_Load()
{
    CenterForm(this);
    SetStatusText(m_services, sbMain, 1, {}, true);
    SetStatusText(m_services, sbMain1, 2, carrierText());
    showClock();
    m_clockTimer->start();
    Timer1->setInterval(kCarrierInterval);
    Timer1->start();
    // Removes the wait cursor left by a successful login.
    restoreCursor();
}

QString frmMain::carrierText()
{
    return m_services.Comm1().carrierDetect()
               ? QStringLiteral("Carrier Detected.")
               : QStringLiteral("Make sure KQ-7400 is powered and cables are connected.");
}

void frmMain::showClock()
{
    // Date and time panels show the clock themselves; they take no status texts.
    const QDateTime now = m_services.clock().now();
    sbMain->setPanelText(m_datePanel, FormatDate(now.date()));
    sbMain->setPanelText(m_timePanel, FormatTime(now.time()));
}

void frmMain::Timer1_Timer()
{
    // Stopped and restarted so that the next check comes a full interval after this one ends.
    Timer1->stop();
    SetStatusText(m_services, sbMain1, 2, carrierText());
    Timer1->start(kCarrierInterval);
}

QString frmMain::StartAddress() const
{
    return HomePageAddress(m_services.folder());
}

void frmMain::open(const WindowOpeners::Opener& opener)
{
    // An empty opener does nothing, and the caller carries on as if the window had closed.
    if (opener)
        opener(m_services, this);
}

void frmMain::mnuProgramKQ7400_Click()
{
    TimerOff frame(Timer1);
    AppState& s = m_services.state;
    s.g3ButtonMode = 1;
    s.gUsePcClock = 0;
    s.gTransferMode = 0;
    s.gRunFlag = 0;

    // The chooser leaves its answer in gDefaultChoice and is released at once. Without a
    // chooser to answer, the command is cancelled rather than run on an old answer.
    s.gChoice = 3;
    s.gDefaultChoice = 3;
    open(m_services.windows.frm3Button);
    repaint();

    // 0 loads default.pgm with the PC clock, 1 reads the configuration from the device, 2 loads a
    // chosen file; any other answer cancels.
    switch (s.gDefaultChoice) {
        case 0: {
            s.gUsePcClock = 1;
            const QString defaultProgram = m_services.folder().file(QStringLiteral("default.pgm"));
            if (!Exist(defaultProgram)) {
                m_services.prompts().MsgBox(
                    QStringLiteral("Error!!  Default Program does not Exist!!"), mbOKOnly,
                    kAppTitle);
                s.g3ButtonMode = 0;
                s.gRunFlag = 1;
                return;
            }
            s.gFileName = defaultProgram;
            LoadProgramFile(m_services, s.gFileName, s.gUsePcClock);
            // LoadProgramFile empties gFileName when the load fails.
            if (s.gFileName.isEmpty())
                return endUnloaded();
            s.gRunFlag = 1;
            break;
        }
        case 1:
            QApplication::setOverrideCursor(Qt::WaitCursor);
            SetStatusText(m_services, sbMain1, 2, QStringLiteral("Uploading KQ-7400 Data"));
            s.gTransferMode = 1;
            open(m_services.windows.frmTransferData);
            restoreCursor();
            // Only a verified reading goes on to the editor: a read-back stopped by Cancel
            // (3) holds a partly read configuration.
            if (s.gUploadCheck != 1 || s.iStatus > 0) {
                // Rows a later load does not cover must not keep this reading.
                s.gProgramTable.clear();
                s.gUserComments.clear();
                s.g3ButtonMode = 0;
                s.gRunFlag = 0;
                return;
            }
            break;
        case 2: {
            const auto chosen = m_services.prompts().OpenFile({kPgmFilter, {}, {}});
            if (!chosen) {
                s.g3ButtonMode = 0;
                s.gRunFlag = 0;
                return;
            }
            // Whatever the user picked is given a pgm ending before loading.
            s.gFileName = withPgmEnding(*chosen);
            LoadProgramFile(m_services, s.gFileName, s.gUsePcClock);
            if (s.gFileName.isEmpty())
                return endUnloaded();
            s.gRunFlag = 1;
            break;
        }
        default:
            s.gRunFlag = 0;
            s.g3ButtonMode = 0;
            return;
    }

    // The editor opens on the loaded table. Afterwards the table is cleared and the program folder
    // is made current again, which the blank-form print relies on.
    open(m_services.windows.frmProgramGlobal);

    s.gProgramTable.clear();
    s.gUserComments.clear();
    s.g3ButtonMode = 0;
    m_services.folder().makeCurrent();
}

void frmMain::endUnloaded()
{
    // The load has said why it failed; the editor is not opened over an empty table.
    m_services.state.gRunFlag = 0;
    m_services.state.g3ButtonMode = 0;
}

void frmMain::mnuDownloadFile_Click()
{
    TimerOff frame(Timer1);
    AppState& s = m_services.state;
    // 3 makes the transfer window send a file to the device.
    s.gTransferMode = 3;
    open(m_services.windows.frmTransferData);
    s.gProgramTable.clear();
    s.gUserComments.clear();
}

void frmMain::mnuFilePrint_Click()
{
    TimerOff frame(Timer1);
    AppState& s = m_services.state;
    s.gChoice = m_services.prompts().MsgBox(
        QStringLiteral("Select YES to print a file, NO to print a blank form."), mbYesNoCancel,
        QStringLiteral("Print Options"));

    // Yes prints a chosen file, No prints a blank form, and Cancel does nothing.
    if (s.gChoice == mbYes) {
        const auto chosen = m_services.prompts().OpenFile({kPgmFilter, {}, {}});
        if (!chosen)
            return;
        s.gFileName = *chosen;
        // The ending is compared in any case, so "A.PGM" is kept and "a.txt" becomes "a.pgm".
        if (s.gFileName.right(3).toUpper() != QLatin1String("PGM"))
            s.gFileName = withPgmEnding(s.gFileName);
        LoadProgramFile(m_services, s.gFileName, 0);
        // The load has said why it failed; no sheet over an empty table.
        if (s.gFileName.isEmpty())
            return;
        // 7 prints the file and 8 the blank form; gRet returns to 0 after the sheet closes.
        s.gRet = 7;
    } else if (s.gChoice == mbNo) {
        // Relative to the current folder: the program folder since start-up and each Configure.
        QString blankForm = QStringLiteral("default.pgm");
        LoadProgramFile(m_services, blankForm, 0);
        s.gRet = 8;
    } else {
        return;
    }

    open(m_services.windows.frmDisplayConfig);
    s.gRet = 0;
    s.gProgramTable.clear();
    s.gUserComments.clear();
}

void frmMain::mnuMonitorKQ7400_Click()
{
    TimerOff frame(Timer1);
    open(m_services.windows.frmMonitorKQ7400);
    m_services.state.gProgramTable.clear();
    m_services.state.gUserComments.clear();
}

void frmMain::mnuHostMode_Click()
{
    TimerOff frame(Timer1);
    // The main window is hidden and the port is free while host mode runs; afterwards the same
    // port number is reopened.
    hide();
    ClosePort(m_services);
    open(m_services.windows.frmHostMode);
    OpenPort(m_services, m_services.state.iComPort);
    show();
}

void frmMain::mnuViewBrowser_Click()
{
    TimerOff frame(Timer1);
    frmBrowser browser(m_services, this);
    // The browser opens on the program's home page.
    browser.StartingAddress = StartAddress();
    browser.exec();
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(m_services, this);
    about.exec();
}

void frmMain::mnuViewRefresh_Click()
{
    repaint();
}

void frmMain::mnuFileExit_Click()
{
    AppState& s = m_services.state;
    s.gChoice = m_services.prompts().MsgBox(QStringLiteral("Exiting Program. Are YOU Sure?"),
                                            mbOKCancel, QStringLiteral("KQ-7400"));
    if (s.gChoice == mbOK) {
        // close() triggers closeEvent, which unloads, before endProgram ends the program.
        close();
        endProgram();
    }
}

void frmMain::Toolbar1_ButtonClick(const QString& key)
{
    // Keys are compared in upper case; an unknown key does nothing.
    const QString k = key.toUpper();
    if (k == QLatin1String("CONFIGURE"))
        mnuProgramKQ7400_Click();
    else if (k == QLatin1String("DOWNLOAD"))
        mnuDownloadFile_Click();
    else if (k == QLatin1String("PRINT"))
        mnuFilePrint_Click();
    else if (k == QLatin1String("MONITOR"))
        mnuMonitorKQ7400_Click();
    else if (k == QLatin1String("HOSTMODE"))
        mnuHostMode_Click();
    else if (k == QLatin1String("WEBPAGE"))
        mnuViewBrowser_Click();
    else if (k == QLatin1String("EXIT"))
        mnuFileExit_Click();
}

void frmMain::Form_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift)
{
    // Only Ctrl, Alt and Shift count. Exactly Ctrl+Alt is needed, so Ctrl+Alt+Shift+A does
    // nothing; A gives SetDeviceSleep 0, S gives 1.
    const Qt::KeyboardModifiers held =
        Shift & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (held != (Qt::ControlModifier | Qt::AltModifier))
        return;
    if (KeyCode == Qt::Key_A)
        SetDeviceSleep(m_services, 0);
    else if (KeyCode == Qt::Key_S)
        SetDeviceSleep(m_services, 1);
}

void frmMain::keyPressEvent(QKeyEvent* event)
{
    Form_KeyDown(event->key(), event->modifiers());
    // Passed on so the base class still handles the key.
    QMainWindow::keyPressEvent(event);
}

void frmMain::Form_Unload()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Other top-level windows and dialogs are closed, newest first; pop-ups, tooltips and the like
    // are left alone.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = *it;
        const Qt::WindowType type = w->windowType();
        if (w != this && (type == Qt::Window || type == Qt::Dialog))
            w->close();
    }

    // A minimized window keeps the settings from the last normal close.
    if (isMinimized())
        return;
    const QRect frame = frameGeometry();
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    SettingsStore& settings = m_services.settings();
    const QString section = QStringLiteral("Settings");
    // Stored in twips under Settings, so the numbers do not depend on screen dpi.
    settings.setValue(section, QStringLiteral("MainLeft"),
                      QString::number(toTwips(frame.left(), dpiX)));
    settings.setValue(section, QStringLiteral("MainTop"),
                      QString::number(toTwips(frame.top(), dpiY)));
    settings.setValue(section, QStringLiteral("MainWidth"),
                      QString::number(toTwips(frame.width(), dpiX)));
    settings.setValue(section, QStringLiteral("MainHeight"),
                      QString::number(toTwips(frame.height(), dpiY)));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Unloading runs once however often the window is closed, but unloaded is emitted each time so
    // a waiting loop always quits.
    if (!m_unloaded) {
        m_unloaded = true;
        Timer1->stop();
        m_clockTimer->stop();
        Form_Unload();
    }
    event->accept();
    emit unloaded();
}

void frmMain::Form_Terminate()
{
    endProgram();
}

void frmMain::endProgram()
{
    // ExitProgram is called only once, whether Exit or ShowModal gets here first.
    if (m_ended)
        return;
    m_ended = true;
    ExitProgram(m_services);
}

void frmMain::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    // A window already unloaded while being shown skips the loop and goes straight to
    // Form_Terminate.
    if (!m_unloaded) {
        QEventLoop loop;
        connect(this, &frmMain::unloaded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Form_Terminate();
}

}  // namespace kq
