/*
 * Runs a modal monitor window that connects to a KQ-7400, either over a direct COM port (connect
 * type "D") or by dialling with the PC modem through Telephony ("M"). It reads a data snapshot
 * into the label and value boxes and hangs up on request or when the call drops. m_busy records
 * which blocking wait is running: a dial, a snapshot or a hang-up. updateCommands enables the
 * menus and toolbar from it, and clicks during a wait set m_abortWait or pending flags instead of
 * nesting a second wait. runPending carries out a pending close, hang-up or connect once the line
 * is idle, and m_connection lets a snapshot notice that its call was replaced.
 */
#include "frmMonitorKQ7400.h"

#include "CallText.h"
#include "frmProperties.h"

#include <DeviceCommands.h>
#include <Forms.h>
#include <SerialLink.h>
#include <Services.h>
#include <Telephony.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kNotConnected = QStringLiteral("NC");
const QString kSelectOption = QStringLiteral("Select Option");
const QString kDisconnecting = QStringLiteral("Disconnecting from KQ-7400.  Please Wait..");
const QString kGettingSnapshot = QStringLiteral("Getting Current Data Snapshot.  Please Wait...");

// The boxes the snapshot fills: labels 1 and 3-15, values 5-15.
constexpr int kFirstChannelLine = 5;
// The dial wait: passes of 500 ms until the counter reaches this.
constexpr int kDialWaitEnd = 200;
// The loop counts 1 to 199 before reaching kDialWaitEnd, so the dial wait lasts at most about 199
// × 500 ms, roughly 100 seconds, plus the time DoEvents takes.
constexpr int kDialPassMs = 500;
// Each call event's text stays this long.
constexpr int kEventPauseMs = 1000;
// Boxes are indexed by line number. Slots with no box stay null, and setBoxes skips them.
constexpr int kLastChannelLine = 15;

bool hasLabelBox(int line)
{
    return line == 1 || (line >= 3 && line <= kLastChannelLine);
}

QLabel* lamp(const char* name, const QColor& colour, const QString& tip, QStackedWidget* stack)
{
    // Each lamp is one page of its stack, and the stack's current page decides which lamp shows.
    QLabel* label = LampLabel(name, colour, stack);
    label->setToolTip(tip);
    label->setAlignment(Qt::AlignCenter);
    stack->addWidget(label);
    return label;
}

QLineEdit* box(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

frmMonitorKQ7400::frmMonitorKQ7400(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmMonitorKQ7400"));
    setWindowTitle(QStringLiteral("Monitor KQ-7400"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMenus();
    layout->setMenuBar(menuBar);
    buildToolbar();
    layout->addWidget(Toolbar1);
    layout->addWidget(buildPanel(), 1);

    sbMonitorKQ7400 = new StatusBar(this);
    sbMonitorKQ7400->setObjectName(QStringLiteral("sbMonitorKQ7400"));
    sbMonitorKQ7400->addPanel(sbrText, {}, 1);
    layout->addWidget(sbMonitorKQ7400);

    Tapi1 = services.NewTelephony();
    // NewTelephony may return nothing. Then no call events are connected, and dial returns false
    // at once.
    if (Tapi1) {
        connect(Tapi1.get(), &Telephony::CallState, this, &frmMonitorKQ7400::Tapi1_CallState);
        connect(Tapi1.get(), &Telephony::PlaceCallDone, this,
                &frmMonitorKQ7400::Tapi1_PlaceCallDone);
    }

    adjustSize();
    // Form_Load runs after adjustSize, so CenterForm works with the final size.
    Form_Load();
}

frmMonitorKQ7400::~frmMonitorKQ7400()
{
    // Whatever the control still reports while it goes reaches no half-destroyed window.
    m_unloaded = true;
    if (Tapi1)
        Tapi1->disconnect(this);
}

void frmMonitorKQ7400::buildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    auto menu = [](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // Each action gets the given object name and triggers a member handler that takes no
    // arguments.
    auto action = [this](QMenu* m, const char* name, const QString& caption,
                         void (frmMonitorKQ7400::*handler)()) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnuMonitor = menuBar->addMenu(QStringLiteral("&Monitor KQ-7400"));
    mnuMonitor->setObjectName(QStringLiteral("mnuMonitor"));
    mnuConnect = action(mnuMonitor, "mnuConnect", QStringLiteral("&Connect to KQ-7400"),
                        &frmMonitorKQ7400::mnuConnect_Click);
    mnuHangup = action(mnuMonitor, "mnuHangup", QStringLiteral("&Hangup from KQ-7400"),
                       &frmMonitorKQ7400::mnuHangup_Click);

    mnuDatalogging = menuBar->addMenu(QStringLiteral("&Datalogging"));
    mnuDatalogging->setObjectName(QStringLiteral("mnuDatalogging"));
    mnuGetDLRecords =
        action(mnuDatalogging, "mnuGetDLRecords", QStringLiteral("&Retrieve Datalog Records"),
               &frmMonitorKQ7400::mnuGetDLRecords_Click);

    mnuKQ7400Utils = menuBar->addMenu(QStringLiteral("&KQ-7400 Utilities"));
    mnuKQ7400Utils->setObjectName(QStringLiteral("mnuKQ7400Utils"));
    mnuKQ7400Modem = menu(mnuKQ7400Utils, "mnuKQ7400Modem", QStringLiteral("&KQ-7400 Modem Setup"));
    mnuEditConfig =
        action(mnuKQ7400Modem, "mnuEditConfig", QStringLiteral("&Edit/Send  Configuration"),
               &frmMonitorKQ7400::mnuEditConfig_Click);
    mnuDLDBTools = menu(mnuKQ7400Utils, "mnuDLDBTools", QStringLiteral("&Datalog Database Tools"));
    mnuDLDBViewEdit = action(mnuDLDBTools, "mnuDLDBViewEdit", QStringLiteral("&View/Edit Database"),
                             &frmMonitorKQ7400::mnuDLDBViewEdit_Click);
    mnuChartDatalogs =
        action(mnuDLDBTools, "mnuChartDatalogs", QStringLiteral("&Chart a Database Site"),
               &frmMonitorKQ7400::mnuChartDatalogs_Click);
    mnuCompactDB = action(mnuDLDBTools, "mnuCompactDB", QStringLiteral("C&ompact Database"),
                          &frmMonitorKQ7400::mnuCompactDB_Click);

    mnuExit = menuBar->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    connect(mnuExit, &QAction::triggered, this, &frmMonitorKQ7400::mnuExit_Click);
}

void frmMonitorKQ7400::buildToolbar()
{
    Toolbar1 = new QToolBar(QStringLiteral("Toolbar1"), this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // updateCommands reads each toolbar action's data as its key, upper-cased. The keys given here
    // must therefore match its comparisons and those in Toolbar1_ButtonClick.
    FillToolbar(Toolbar1, menuBar,
                {
                    {"&Connect", "Connect", nullptr, QStyle::SP_DialogYesButton},
                    {"&Hangup", "Hangup", nullptr, QStyle::SP_DialogNoButton},
                    {"&Datalogs", "Datalog", nullptr, QStyle::SP_FileDialogContentsView},
                    {"&View Database", "ViewDatabase", nullptr, QStyle::SP_FileDialogDetailedView},
                    {"&Chart Database", "ChartDataBase", nullptr, QStyle::SP_FileDialogInfoView},
                    {"&Exit", "Exit", nullptr, QStyle::SP_DialogCloseButton},
                },
                [this](const QString& key) { Toolbar1_ButtonClick(key); });
}

QWidget* frmMonitorKQ7400::buildPanel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);

    auto* connection = new QHBoxLayout;
    connection->addWidget(new QLabel(QStringLiteral("Connect Status to KQ-7400 Node #"), panel));
    txtNodeID = box(QStringLiteral("txtNodeID"), panel);
    txtNodeID->setMaximumWidth(40);
    connection->addWidget(txtNodeID);
    m_connectionLamp = new QStackedWidget(panel);
    imgConnected =
        lamp("imgConnected", QColor(30, 190, 60), QStringLiteral("Connected"), m_connectionLamp);
    imgNotConnected = lamp("imgNotConnected", QColor(110, 110, 110),
                           QStringLiteral("Not connected"), m_connectionLamp);
    m_connectionLamp->setCurrentWidget(imgNotConnected);
    m_connectionLamp->setFixedSize(32, 32);
    connection->addWidget(m_connectionLamp);
    connection->addStretch(1);
    layout->addLayout(connection);

    auto* frame = new QGroupBox(QStringLiteral("KQ-7400 Data Snapshot "), panel);
    frame->setObjectName(QStringLiteral("fraSnapShot"));
    auto* grid = new QGridLayout(frame);
    for (int line = 1; line <= kLastChannelLine; ++line) {
        if (hasLabelBox(line))
            txtVLabel[static_cast<size_t>(line)] =
                box(QStringLiteral("txtVLabel%1").arg(line), frame);
        if (line >= kFirstChannelLine)
            txtVValue[static_cast<size_t>(line)] =
                box(QStringLiteral("txtVValue%1").arg(line), frame);
    }

    grid->addWidget(new QLabel(QStringLiteral("Site Location"), frame), 0, 0);
    grid->addWidget(txtVLabel[1], 0, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Date/Time"), frame), 1, 0);
    grid->addWidget(txtVLabel[3], 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Status"), frame), 2, 0);
    grid->addWidget(txtVLabel[4], 2, 1, 1, 2);
    m_statusLamp = new QStackedWidget(frame);
    imgRunning = lamp("imgRunning", QColor(30, 190, 60), QStringLiteral("Running"), m_statusLamp);
    imgWarning = lamp("imgWarning", QColor(235, 190, 20),
                      QStringLiteral("Manual stop or timers active"), m_statusLamp);
    imgFault = lamp("imgFault", QColor(220, 40, 30), QStringLiteral("Fault"), m_statusLamp);
    // The status lamp starts on the fault page, the same page HangUp leaves it on.
    m_statusLamp->setCurrentWidget(imgFault);
    m_statusLamp->setFixedSize(32, 32);
    grid->addWidget(m_statusLamp, 2, 3);

    // Home-screen channels on the left, both view screens on the right.
    for (int column : {0, 3}) {
        grid->addWidget(new QLabel(QStringLiteral("Label "), frame), 3, column + 1);
        grid->addWidget(new QLabel(QStringLiteral("Value"), frame), 3, column + 2);
    }
    for (int line = kFirstChannelLine; line <= kLastChannelLine; ++line) {
        const bool left = line <= 7;
        const int row = 4 + (left ? line - kFirstChannelLine : line - 8);
        const int column = left ? 1 : 4;
        grid->addWidget(txtVLabel[static_cast<size_t>(line)], row, column);
        grid->addWidget(txtVValue[static_cast<size_t>(line)], row, column + 1);
    }
    layout->addWidget(frame, 1);

    cmdGetSnapShot = new QPushButton(QStringLiteral("GET CURRENT DATA SNAPSHOT"), panel);
    cmdGetSnapShot->setObjectName(QStringLiteral("cmdGetSnapShot"));
    // Not auto-default, so pressing Enter in the dialog does not start a snapshot.
    cmdGetSnapShot->setAutoDefault(false);
    connect(cmdGetSnapShot, &QPushButton::clicked, this, &frmMonitorKQ7400::cmdGetSnapShot_Click);
    layout->addWidget(cmdGetSnapShot, 0, Qt::AlignHCenter);
    return panel;
}

void frmMonitorKQ7400::Form_Load()
{
    AppState& s = m_services.state;
    s.gProgramTable.clear();
    s.gUserComments.clear();
    // m_iHangUp is 1 whenever no connection is up. The snapshot button and the datalog option
    // require 0.
    m_iHangUp = 1;
    CenterForm(this);
    // The program's own port is remembered and closed here. restorePort reopens it when the window
    // leaves.
    m_iProgramPort = s.iComPort;
    ClosePort(m_services);
    setBoxes(kNotConnected);
    repaint();
    cmdGetSnapShot->setEnabled(false);
}

QLabel* frmMonitorKQ7400::connectionLamp() const
{
    // The page that shows is always one of the QLabels added by lamp().
    return static_cast<QLabel*>(m_connectionLamp->currentWidget());
}

QLabel* frmMonitorKQ7400::statusLamp() const
{
    return static_cast<QLabel*>(m_statusLamp->currentWidget());
}

void frmMonitorKQ7400::showStatus(const QString& text)
{
    SetStatusText(m_services, sbMonitorKQ7400, 1, text);
    // Painted now: a pause may follow that lets no event in.
    sbMonitorKQ7400->repaint();
}

void frmMonitorKQ7400::Beep()
{
    QApplication::beep();
}

void frmMonitorKQ7400::setBoxes(const QString& text)
{
    for (QLineEdit* edit : txtVLabel) {
        if (edit)
            edit->setText(text);
    }
    for (QLineEdit* edit : txtVValue) {
        if (edit)
            edit->setText(text);
    }
}

void frmMonitorKQ7400::updateCommands()
{
    const bool idle = m_busy == Busy::None;
    // A Connect during the dial wait ends that wait first and then starts afresh.
    const bool canConnect = idle || m_busy == Busy::Dialing;
    // A hang-up under way cannot be hurried; Exit then closes once it is done.
    const bool canHangUp = m_busy != Busy::HangingUp;
    mnuConnect->setEnabled(canConnect);
    mnuEditConfig->setEnabled(idle);
    mnuGetDLRecords->setEnabled(idle);
    mnuHangup->setEnabled(canHangUp);
    cmdGetSnapShot->setEnabled(idle && m_iHangUp == 0);
    // A database window's modal loop would run inside the dial, snapshot or hang-up under way
    // and hold it, and the call, until the window closed: they wait until the line is free.
    for (QAction* a : {mnuDLDBViewEdit, mnuChartDatalogs, mnuCompactDB})
        a->setEnabled(idle);
    for (QAction* a : Toolbar1->actions()) {
        const QString key = a->data().toString().toUpper();
        if (key == QLatin1String("CONNECT"))
            a->setEnabled(canConnect);
        else if (key == QLatin1String("HANGUP"))
            a->setEnabled(canHangUp);
        else if (key == QLatin1String("DATALOG") || key == QLatin1String("VIEWDATABASE") ||
                 key == QLatin1String("CHARTDATABASE"))
            a->setEnabled(idle);
    }
}

frmMonitorKQ7400::Busy frmMonitorKQ7400::setBusy(Busy busy)
{
    // Returns the previous state so a nested HangUp or restorePort can put back the wait it
    // interrupted.
    const Busy before = m_busy;
    m_busy = busy;
    updateCommands();
    return before;
}

void frmMonitorKQ7400::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toUpper();
    if (k == QLatin1String("CONNECT"))
        mnuConnect_Click();
    else if (k == QLatin1String("HANGUP"))
        mnuHangup_Click();
    else if (k == QLatin1String("DATALOG"))
        mnuGetDLRecords_Click();
    else if (k == QLatin1String("VIEWDATABASE"))
        mnuDLDBViewEdit_Click();
    else if (k == QLatin1String("CHARTDATABASE"))
        mnuChartDatalogs_Click();
    else if (k == QLatin1String("EXIT"))
        mnuExit_Click();
}

void frmMonitorKQ7400::mnuConnect_Click()
{
    if (m_unloaded)
        return;
    if (m_busy == Busy::Dialing) {
        // Ends the running wait, whose failure path hangs up; the new Connect follows.
        m_abortWait = true;
        m_connectPending = true;
        return;
    }
    // A click during a snapshot or hang-up is dropped, not queued.
    if (m_busy != Busy::None)
        return;
    connectOnce();
    // Carries out any close, hang-up or connect that was asked for while this connect's dial or
    // snapshot ran.
    runPending();
}

void frmMonitorKQ7400::connectOnce()
{
    AppState& s = m_services.state;
    if (m_iHangUp == 0) {
        m_services.prompts().MsgBox(QStringLiteral("Already Connected! Hangup before Connecting!"),
                                    mbOKOnly, QStringLiteral("Already Connected!"));
        return;
    }

    {
        // The node id, connect type, dial string and line index used below are read from AppState
        // after this dialog has closed.
        frmProperties dialog(m_services, Tapi1.get(), this);
        dialog.exec();
    }
    txtNodeID->setText(s.gNodeId);
    repaint();

    // A new connection number means a snapshot from an earlier connection that is still unwinding
    // sees the change and leaves the boxes alone.
    ++m_connection;
    if (s.gConnectType == QLatin1String("D")) {
        if (!OpenPort(m_services, m_iProgramPort)) {
            m_services.prompts().MsgBox(QStringLiteral("Port is invalid, try again"), mbOKOnly,
                                        QStringLiteral("Login"));
            showStatus(QStringLiteral("Port is invalid, try again"));
            m_iHangUp = 1;
            ClosePort(m_services);
            return;
        }
    } else if (s.gConnectType == QLatin1String("M")) {
        if (!dial())
            return;
    } else {
        // Any connect type other than D or M goes straight to the hang-up path, which resets the
        // window to not connected.
        HangUp();
        return;
    }
    m_iHangUp = 0;
    m_connectionLamp->setCurrentWidget(imgConnected);
    updateCommands();

    runSnapshot();
}

bool frmMonitorKQ7400::dial()
{
    AppState& s = m_services.state;
    if (!Tapi1)
        return false;
    Tapi1->setLineDeviceIndex(s.gValue);
    // The call flags are reset before dialling. Tapi1_CallState and Tapi1_PlaceCallDone change
    // them while the wait below runs.
    s.gbCallConnected = false;
    s.gPlacingCall = 1;
    s.gCallEnded = 0;
    showStatus(QStringLiteral("Dialing ") + s.gDialString.mid(1));

    // A number that cannot be dialled is not handed to the modem at all; the window then ends
    // as after any other failed call.
    if (!DialCharacters(s.gDialString)) {
        showStatus(kPlaceCallFailedText);
        s.gPlacingCall = 0;
        m_services.clock().pause(kEventPauseMs);
        HangUp();
        return false;
    }

    s.gTapiResult = Tapi1->PlaceCall(s.gDialString, m_services.Comm1());
    // This path neither hangs up nor starts a wait. m_iHangUp is still 1, so the window stays not
    // connected.
    if (!s.gTapiResult || *s.gTapiResult == Telephony::kLineInUse) {
        showStatus(QStringLiteral("PC Modem already in use.  Disconnect before using."));
        s.gCallEnded = 1;
        return false;
    }

    // Cleared so an abort left over from an earlier wait cannot end this one at once.
    m_abortWait = false;
    setBusy(Busy::Dialing);
    Clock& clock = m_services.clock();
    for (int counter = 1; counter < kDialWaitEnd && !s.gbCallConnected && !m_abortWait; ++counter) {
        // DoEvents lets call events and clicks run between passes: CallState sets gbCallConnected,
        // while Hangup, Exit or a new Connect set m_abortWait.
        clock.DoEvents();
        clock.pause(kDialPassMs);
    }
    // Hangup, Exit, the close box or a new Connect during the wait give up the call even if it
    // came.
    const bool connected = s.gbCallConnected && !m_abortWait;
    if (!connected)
        HangUp();
    m_abortWait = false;
    setBusy(Busy::None);
    return connected;
}

void frmMonitorKQ7400::runSnapshot()
{
    // Kept so that a hang-up or a new connection during LoadValues, both of which bump
    // m_connection, can be detected afterwards.
    const int connection = m_connection;
    setBusy(Busy::Snapshot);
    showStatus(kGettingSnapshot);
    {
        // The hourglass is cleared when LoadValues returns, before the window is marked idle
        // again.
        WaitCursor hourglass;
        hourglass.set(true);
        LoadValues();
    }
    setBusy(Busy::None);
    // A hang-up while the snapshot was read (a dropped call) leaves the window not connected;
    // a request ended by the user leaves the rest to what the user asked for.
    if (connection != m_connection || m_iHangUp != 0 || TransactionEnded(m_services))
        return;
    showStatus(kSelectOption);
}

void frmMonitorKQ7400::cmdGetSnapShot_Click()
{
    if (m_busy != Busy::None || m_unloaded || m_iHangUp != 0)
        return;
    cmdGetSnapShot->setEnabled(false);
    // The boxes are emptied first, so a snapshot that returns early leaves them blank rather than
    // stale.
    setBoxes(QString());
    repaint();
    runSnapshot();
    runPending();
}

void frmMonitorKQ7400::runPending()
{
    // Close is checked first. unload sets m_unloaded, which ends the loop even if a hang-up or
    // connect is still pending. Otherwise a pending hang-up runs before a pending connect.
    while (m_busy == Busy::None && !m_unloaded) {
        if (m_closePending) {
            m_closePending = false;
            // Mode 0 makes Form_QueryUnload hang up any call and reopen the program's port before
            // the window closes.
            Form_QueryUnload(0);
            unload();
        } else if (m_hangupPending) {
            m_hangupPending = false;
            HangUp();
        } else if (m_connectPending) {
            m_connectPending = false;
            connectOnce();
        } else {
            return;
        }
    }
}

void frmMonitorKQ7400::LoadValues()
{
    AppState& s = m_services.state;
    const int connection = m_connection;
    int noData = 0;
    // Record "000" is requested. A non-zero noData means no data, and the value is also kept in
    // gIndex.
    RequestDatalogRecord(m_services, QStringLiteral("000"), noData);
    s.gIndex = noData;
    // The request can take a long time and lets events in. A hang-up, new connection, close or
    // ended transaction in that time means the reply is not shown.
    if (connection != m_connection || m_unloaded || TransactionEnded(m_services))
        return;
    if (noData != 0) {
        txtVLabel[1]->setText(QStringLiteral("No Data Available."));
        repaint();
        return;
    }

    // Parsed afresh, so a line the reply did not hold shows empty; the NULs that pad the page
    // are no line of it.
    QString page = s.gReply;
    while (page.endsWith(QChar(0)))
        page.chop(1);
    const DatalogReply reply = DatalogReply::parse(page);
    s.gRecordFields = reply.lines;
    txtVLabel[1]->setText(reply.site);
    txtVLabel[3]->setText(reply.lines[3]);
    txtVLabel[4]->setText(reply.status);
    setStatusLamp(txtVLabel[4]->text());
    for (int i = 0; i < DatalogReply::kChannelLines; ++i) {
        const auto& channel = reply.channels[static_cast<size_t>(i)];
        txtVLabel[static_cast<size_t>(kFirstChannelLine + i)]->setText(channel.label);
        txtVValue[static_cast<size_t>(kFirstChannelLine + i)]->setText(channel.rest);
    }
    repaint();
}

void frmMonitorKQ7400::setStatusLamp(const QString& statusLine)
{
    // Checked in order, so RUNNING wins even if the text also says MANUAL STOP. Anything else,
    // including an empty status, shows the fault lamp and beeps three times.
    if (statusLine.contains(QLatin1String("RUNNING"))) {
        m_statusLamp->setCurrentWidget(imgRunning);
    } else if (statusLine.contains(QLatin1String("MANUAL STOP")) ||
               statusLine.contains(QLatin1String("TIMERS ACTIVE"))) {
        m_statusLamp->setCurrentWidget(imgWarning);
    } else {
        m_statusLamp->setCurrentWidget(imgFault);
        for (int i = 0; i < 3; ++i)
            Beep();
    }
}

void frmMonitorKQ7400::mnuHangup_Click()
{
    if (m_unloaded)
        return;
    switch (m_busy) {
        case Busy::Dialing:
            // Ends the dial wait, whose failure path then hangs up; a Connect asked for
            // meanwhile is given up.
            m_abortWait = true;
            m_connectPending = false;
            return;
        case Busy::Snapshot:
            m_hangupPending = true;
            // EndTransaction makes the running request return. The hang-up itself runs from
            // runPending once the snapshot has let go of the line.
            EndTransaction(m_services);
            return;
        case Busy::HangingUp:
            return;
        case Busy::None:
            break;
    }
    HangUp();
    runPending();
}

void frmMonitorKQ7400::HangUp()
{
    AppState& s = m_services.state;
    // Nothing that uses the line starts until the modem is on hook: that takes seconds.
    const Busy before = setBusy(Busy::HangingUp);
    showStatus(kDisconnecting);
    // D closes the port and M hangs up the call. Any other type only resets the window.
    if (s.gConnectType == QLatin1String("D")) {
        ClosePort(m_services);
    } else if (s.gConnectType == QLatin1String("M")) {
        s.gPlacingCall = 0;
        if (Tapi1)
            s.gTapiResult = Tapi1->HangUp();
    }
    // Bumped so a snapshot still unwinding sees that the call it read from is gone.
    ++m_connection;
    setBoxes(kNotConnected);
    repaint();
    m_connectionLamp->setCurrentWidget(imgNotConnected);
    m_iHangUp = 1;
    m_statusLamp->setCurrentWidget(imgFault);
    m_services.clock().pause(500);
    showStatus(kSelectOption);
    // Puts back the state from before the hang-up. A drop during the dial wait, for example,
    // returns to Dialing, and dial ends its own wait.
    setBusy(before);
}

void frmMonitorKQ7400::Tapi1_CallState(long state, long parameter)
{
    if (m_unloaded)
        return;
    AppState& s = m_services.state;
    switch (state) {
        case LINECALLSTATE_IDLE:
        case LINECALLSTATE_DISCONNECTED:
            s.gPlacingCall = 0;
            s.gCallEnded = 1;
            s.gbCallConnected = false;
            break;
        case LINECALLSTATE_BUSY:
            // BUSY ends the call but leaves gPlacingCall as it was. IDLE and DISCONNECTED clear
            // it.
            s.gCallEnded = 1;
            s.gbCallConnected = false;
            break;
        case LINECALLSTATE_CONNECTED:
            s.gPlacingCall = 0;
            s.gCallEnded = 0;
            s.gbCallConnected = true;
            break;
        default:
            break;
    }

    // The call carried whatever request is running: it cannot be answered any more.
    if (state == LINECALLSTATE_DISCONNECTED || state == LINECALLSTATE_IDLE)
        EndTransaction(m_services);

    if (state == LINECALLSTATE_DISCONNECTED) {
        DisconnectModeText(parameter, s.gText);
        showStatus(s.gText);
        m_services.clock().pause(kEventPauseMs);
    }
    showStatus(CallStateText(state, parameter));
    // The call is gone: the window goes back to not connected by itself, once a snapshot
    // under way has let go of the line.
    if (state == LINECALLSTATE_IDLE) {
        if (m_busy == Busy::Snapshot)
            m_hangupPending = true;
        else if (m_busy != Busy::HangingUp)
            HangUp();
    }
    m_services.clock().pause(kEventPauseMs);
}

void frmMonitorKQ7400::Tapi1_PlaceCallDone(long, long result)
{
    if (m_unloaded)
        return;
    AppState& s = m_services.state;
    // These flags alone do not end the dial wait. That wait runs until gbCallConnected is set, an
    // abort is asked for, or the pass limit is reached.
    if (result != 0 && s.gPlacingCall != 0) {
        showStatus(kPlaceCallFailedText);
        s.gPlacingCall = 0;
        s.gCallEnded = 0;
        s.gbCallConnected = false;
    } else {
        showStatus(kPlaceCallInProcessText);
    }
    m_services.clock().pause(kEventPauseMs);
}

void frmMonitorKQ7400::mnuGetDLRecords_Click()
{
    if (m_busy != Busy::None)
        return;
    // Requires a live connection.
    if (m_iHangUp == 1) {
        m_services.prompts().MsgBox(
            QStringLiteral("User Must Connect to a KQ-7400 for this Option!"), mbOKOnly,
            QStringLiteral("Not Connected"));
        return;
    }
    openWindow(m_services.windows.frmGetDatalogRecord);
}

void frmMonitorKQ7400::mnuEditConfig_Click()
{
    if (m_busy != Busy::None)
        return;
    // Requires no connection, because the modem set-up window opens and closes COM ports itself.
    if (m_iHangUp == 0) {
        m_services.prompts().MsgBox(
            QStringLiteral("User Must be Disconnected from the KQ-7400 for this Option!"), mbOKOnly,
            QStringLiteral("Connected!"));
        return;
    }
    openWindow(m_services.windows.frmKQ7400ModemConfig);
}

void frmMonitorKQ7400::mnuDLDBViewEdit_Click()
{
    if (m_busy != Busy::None)
        return;
    // The record form ends this hourglass once it has loaded; without one it ends here.
    const HandedWaitCursor hourglass(m_services);
    if (m_services.windows.frmtblDatalogs)
        m_services.windows.frmtblDatalogs(m_services, this, false);
}

void frmMonitorKQ7400::mnuChartDatalogs_Click()
{
    // Chart and Compact rely on openWindow to refuse while the line is busy.
    openWindow(m_services.windows.frmChartDatalogs);
}

void frmMonitorKQ7400::mnuCompactDB_Click()
{
    openWindow(m_services.windows.frmCompactDB);
}

void frmMonitorKQ7400::openWindow(const WindowOpeners::Opener& opener)
{
    // Every window opened here is modal: none may open inside a wait on the line.
    if (opener && m_busy == Busy::None)
        opener(m_services, this);
}

void frmMonitorKQ7400::mnuExit_Click()
{
    if (m_unloaded)
        return;
    if (m_busy != Busy::None) {
        requestClose();
        return;
    }
    // When idle, Exit marks the window disconnected, hangs up any modem call and restores the
    // program's port before closing.
    m_iHangUp = 1;
    restorePort();
    unload();
}

void frmMonitorKQ7400::requestClose()
{
    // The wait or request ends within a moment (a hang-up under way finishes first); the
    // window then closes.
    m_abortWait = true;
    m_closePending = true;
    // EndTransaction ends a running request and m_abortWait ends a dial wait. runPending then
    // performs the close.
    EndTransaction(m_services);
}

void frmMonitorKQ7400::Form_QueryUnload(int unloadMode)
{
    // Only mode 0 restores the port. closeEvent and runPending both pass 0.
    if (unloadMode == 0)
        restorePort();
}

void frmMonitorKQ7400::restorePort()
{
    AppState& s = m_services.state;
    // A call is never left off-hook: it goes before the port is given back.
    if (s.gConnectType == QLatin1String("M") && Tapi1) {
        const Busy before = setBusy(Busy::HangingUp);
        // The modem's escape and hang-up take seconds: say why the window stays.
        if (Tapi1->CallConnected())
            showStatus(kDisconnecting);
        s.gPlacingCall = 0;
        s.gTapiResult = Tapi1->HangUp();
        setBusy(before);
    }
    // The port in use is closed, and the one saved at load is recorded in iComPort and reopened.
    ClosePort(m_services);
    s.iComPort = m_iProgramPort;
    OpenPort(m_services, s.iComPort);
}

void frmMonitorKQ7400::closeEvent(QCloseEvent* event)
{
    // An unload done by code has already finished everything, so the event is simply accepted.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // While a wait runs, the close is deferred and the event ignored. The window closes later from
    // runPending.
    if (m_busy != Busy::None) {
        requestClose();
        event->ignore();
        return;
    }
    Form_QueryUnload(0);
    unload();
    event->accept();
}

void frmMonitorKQ7400::reject()
{
    // Escape does not close: a stray key would drop a live call. Exit and the close box do.
}

void frmMonitorKQ7400::unload()
{
    // Set before done, so call events, clicks and runPending arriving afterwards do nothing.
    m_unloaded = true;
    // done() hides without a close event, so unloading by code never counts as the user's.
    QDialog::done(QDialog::Accepted);
}

void openMonitor(Services& services, QWidget* owner)
{
    frmMonitorKQ7400 form(services, owner);
    // exec returns once unload has called done, and the form is destroyed on return, which
    // disconnects it from Telephony.
    form.exec();
}

}  // namespace kq
