#include "frmHostMode.h"

#include "CallText.h"
#include "LogText.h"
#include "ModemReply.h"

#include <FileRoutines.h>
#include <Forms.h>
#include <SerialLink.h>
#include <Services.h>
#include <Telephony.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kOn = QStringLiteral("ON");
const QString kOff = QStringLiteral("OFF");
const QString kCheckingText = QStringLiteral("Checking Modem Auto Answer Status");
const QString kSettingText = QStringLiteral("Setting Modem to Auto Answer Mode");
const QString kInvalidModem = QStringLiteral("Invalid Modem Selection");
const QString kSwitchOn = QStringLiteral("ATS0=1");
const QString kSwitchOff = QStringLiteral("ATS0=0");

QLabel* caption(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

}  // namespace

QString HostModeReportText(const QString& log)
{
    // The title line, then a line holding CR LF: two empty lines before the log.
    return QString(27, QLatin1Char(' ')) + frmHostMode::kReportTitle + kCrLf + kCrLf + kCrLf + log;
}

frmHostMode::frmHostMode(Services& services, QWidget* parent)
    : QDialog(parent), Tapi1(services.NewTelephony()), m_services(services)
{
    setObjectName(QStringLiteral("frmHostMode"));
    setWindowTitle(QStringLiteral("Host Mode"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    cboDevice = new QComboBox(this);
    cboDevice->setObjectName(QStringLiteral("cboDevice"));
    connect(cboDevice, &QComboBox::activated, this, [this] { cboDevice_Validate(); });
    cmdConfigDev = NamedButton("cmdConfigDev", QStringLiteral("&Configure"), this);
    connect(cmdConfigDev, &QPushButton::clicked, this, &frmHostMode::cmdConfigDev_Click);

    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setReadOnly(true);
    Text2->setMaximumWidth(60);
    Text1 = new LogText(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // A report's columns line up only in a fixed-pitch font, as in the printed report.
    Text1->setFont(FixedPitchFont());

    cmdEnable = NamedButton("cmdEnable", QStringLiteral("&Enable"), this);
    cmdHangup = NamedButton("cmdHangup", QStringLiteral("&Hangup"), this);
    cmdPrint = NamedButton("cmdPrint", QStringLiteral("&Print"), this);
    cmdCancel = NamedButton("cmdCancel", QStringLiteral("&Exit"), this);
    connect(cmdEnable, &QPushButton::clicked, this, &frmHostMode::cmdEnable_Click);
    connect(cmdHangup, &QPushButton::clicked, this, &frmHostMode::cmdHangup_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmHostMode::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHostMode::cmdCancel_Click);

    sbHostMode = new StatusBar(this);
    sbHostMode->setObjectName(QStringLiteral("sbHostMode"));
    sbHostMode->addPanel(sbrText, QString(), 1);

    if (Tapi1) {
        connect(Tapi1.get(), &Telephony::CallState, this, &frmHostMode::Tapi1_CallState);
        connect(Tapi1.get(), &Telephony::PlaceCallDone, this, &frmHostMode::Tapi1_PlaceCallDone);
    }

    auto* top = new QGridLayout;
    top->addWidget(caption(QStringLiteral("Connect Using:"), this), 0, 0);
    top->addWidget(cboDevice, 0, 1);
    top->addWidget(cmdConfigDev, 0, 2);
    top->addWidget(caption(QStringLiteral("PC Modem Baud Rate :"), this), 1, 0);
    top->addWidget(caption(QStringLiteral("Auto   Answer   Status :"), this), 2, 0);
    top->addWidget(Text2, 2, 1, Qt::AlignLeft);
    top->addWidget(caption(QStringLiteral("Connection Established"), this), 3, 0);
    // Shown as the window has it; nothing here lights it.
    top->addWidget(LampLabel("imgConnection", QColor(110, 110, 110), this), 3, 1, Qt::AlignLeft);
    top->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdEnable, cmdHangup, cmdPrint, cmdCancel})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Text1, 1);
    layout->addLayout(buttons);
    layout->addWidget(sbHostMode);
    layout->setContentsMargins(8, 8, 8, 0);
    resize(560, 480);

    Form_Load();
}

frmHostMode::~frmHostMode()
{
    if (Tapi1 && waiting())
        Tapi1->AnswerCalls(nullptr);
}

void frmHostMode::Form_Load()
{
    CenterForm(this);
    gHostIdle = 1;
    if (!Tapi1)
        return;
    Tapi1->ListLineDevices(*cboDevice);
    cboDevice->setCurrentIndex(Tapi1->LineDeviceIndex());
}

bool frmHostMode::cboDevice_Validate()
{
    bool accepted = false;
    if (Tapi1) {
        const int index = cboDevice->currentIndex();
        if (index >= 0) {
            Tapi1->setLineDeviceIndex(index);
            accepted = Tapi1->LineDeviceIndex() == index;
        } else {
            accepted = Tapi1->SelectLineDevice(cboDevice->currentText());
        }
    }
    if (!accepted) {
        m_services.prompts().MsgBox(kInvalidModem, mbOKOnly, kInvalidModem);
        cboDevice->setFocus();
        return false;
    }
    m_services.state.gValue = Tapi1->LineDeviceIndex();
    return true;
}

void frmHostMode::cmdConfigDev_Click()
{
    if (cboDevice_Validate())
        Tapi1->ShowConfigDialog();
}

bool frmHostMode::sendAutoAnswer(const QString& command, QString& reply)
{
    AppState& s = m_services.state;
    SerialControl* port = Tapi1 ? Tapi1->LendPort() : nullptr;
    // Exit or the close box while the port was being lent: nothing more is sent.
    if (port && m_closePending) {
        Tapi1->ReturnPort();
        port = nullptr;
    }
    if (!port) {
        reply.clear();
        s.iStatus = 4;
        s.gErrorText = kRetryError;
        return false;
    }
    // Once the command is on its way the modem acts on it, even if the wait for its answer is
    // ended: from then on auto-answer may be on, and leaving must switch it off.
    if (command == kSwitchOn)
        m_autoAnswerMayBeOn = true;
    // The modem's own port carries the command through the ordinary transaction.
    SerialControl& comm = m_services.Comm1();
    comm.attachCall(*port, {});
    s.gCommand = command + kCrLf;
    s.iStatus = 2;
    SendDeviceCommand(m_services);
    comm.detachCall();
    Tapi1->ReturnPort();
    reply = s.gReply;
    return s.iStatus == 0;
}

bool frmHostMode::CheckAutoAnswer(int want)
{
    Text1->setText(kCheckingText);
    Text1->repaint();
    showStatus(kCheckingText);

    QString reply;
    if (!sendAutoAnswer(QStringLiteral("ATS0?"), reply)) {
        // Silence is no answer at all, not an "ON": nothing would ever take a call. A request
        // Exit or the close box ended is no failure to report.
        if (!m_closePending)
            ShowCommError(m_services, m_services.state.iStatus, m_services.state.gErrorText);
        return false;
    }
    Text2->setText(reply.contains(QLatin1String("000")) ? kOff : kOn);
    Text2->repaint();
    m_autoAnswerMayBeOn = false;

    const bool switchOn = Text2->text() == kOff && want == 0;
    const bool switchOff = Text2->text() == kOn && want == 1;
    if (switchOn || switchOff) {
        showStatus(kSettingText);
        Text1->setText(kSettingText);
        Text1->repaint();
        const QString& command = switchOn ? kSwitchOn : kSwitchOff;
        if (sendAutoAnswer(command, reply) && HasModemResult(reply, command, ModemResult::Ok))
            Text2->setText(switchOn ? kOn : kOff);
    }
    return true;
}

void frmHostMode::autoAnswerOffQuietly()
{
    if (Text2->text() != kOn && !m_autoAnswerMayBeOn)
        return;
    // A modem that has just begun to answer a call takes the command's first character as the
    // end of that answer and drops the rest: it says NO CARRIER, and the command goes again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString reply;
        if (!sendAutoAnswer(kSwitchOff, reply))
            return;
        if (HasModemResult(reply, kSwitchOff, ModemResult::Ok)) {
            Text2->setText(kOff);
            m_autoAnswerMayBeOn = false;
            return;
        }
        if (!HasModemResult(reply, kSwitchOff, ModemResult::NoCarrier))
            return;
    }
}

void frmHostMode::cmdEnable_Click()
{
    if (m_busy)
        return;
    if (waiting()) {
        // Within the running wait (after a Hangup, say) Enable only switches auto-answer back
        // on: a second wait would nest inside the first.
        setBusy(true);
        const bool modemAnswered = CheckAutoAnswer(0);
        setBusy(false);
        if (m_closePending)
            closeIfAsked();
        else if (modemAnswered)
            showWaiting();
        return;
    }
    if (!cboDevice_Validate())
        return;
    cmdConfigDev->setEnabled(false);

    SerialControl& comm = m_services.Comm1();
    comm.setSettings(QStringLiteral("9600,N,8,1"));
    comm.setInBufferSize(4096);
    comm.setOutBufferSize(4096);
    comm.discardInBuffer();
    comm.discardOutBuffer();

    AppState& s = m_services.state;
    // The modem shown in the box, whatever another window left in gValue.
    Tapi1->setLineDeviceIndex(cboDevice->currentIndex());
    // Answering starts before auto-answer is set: it sends the modem's initialisation string,
    // which may reset the register ("&F", "Z").
    Tapi1->AnswerCalls(&comm);
    setBusy(true);
    const bool modemAnswered = CheckAutoAnswer(0);
    setBusy(false);
    if (!modemAnswered || m_closePending) {
        Tapi1->AnswerCalls(nullptr);
        cmdConfigDev->setEnabled(true);
        closeIfAsked();
        return;
    }

    showWaiting();
    gHostIdle = 0;
    s.gExpectedLength = 0;
    gbCallConnected = false;
    gCallEnded = false;
    setBusy(false);

    Clock& clock = m_services.clock();
    gCounter = 0;
    for (;;) {
        if (gbCallConnected) {
            // Only a call really up brings the window back; the pass-count rule alone does not.
            if (isMinimized() && Tapi1->CallConnected())
                showNormal();
            if (comm.inBufferCount() > 0) {
                const QString received = fromBytes(comm.input());
                s.gReply = received;
                ReplaceChar(s.gReply, QChar(0), QLatin1Char(' '));
                Text1->appendReceived(received);
            }
        } else {
            comm.discardInBuffer();
            comm.discardOutBuffer();
        }
        if (gCallEnded) {
            gTapiResult = Tapi1->HangUp();
            gCallEnded = false;
            Text1->append(kWaitingText + kCrLf + kCrLf);
        }
        if (gHostIdle == 1)
            break;
        clock.waitUntil(kPassMs, [this] { return gHostIdle == 1; });
        if (gCounter < kConnectedAfterPasses)
            ++gCounter;
        if (gCounter >= kConnectedAfterPasses)
            gbCallConnected = true;
    }

    // From here the window is leaving: nothing else may start on the modem meanwhile.
    m_leaving = true;
    setBusy(true);
    gTapiResult = Tapi1->HangUp();
    Tapi1->AnswerCalls(nullptr);
    autoAnswerOffQuietly();
    setBusy(false);
    cmdConfigDev->setEnabled(true);
    ClosePort(m_services);
    done(QDialog::Rejected);
}

void frmHostMode::showWaiting()
{
    Text1->setText(kWaitingText + kCrLf + kCrLf);
    showStatus(kWaitingText);
}

void frmHostMode::cmdHangup_Click()
{
    if (m_busy)
        return;
    setBusy(true);
    // Off the line first: the auto-answer commands go to the PC's modem, not down the call.
    gPlacingCall = 0;
    if (Tapi1)
        gTapiResult = Tapi1->HangUp();
    CheckAutoAnswer(1);
    setBusy(false);
    Text1->setText(QStringLiteral("Line Hungup! Must Enable to Receive a Call."));
    closeIfAsked();
}

void frmHostMode::closeIfAsked()
{
    if (!m_closePending)
        return;
    m_closePending = false;
    leave();
}

void frmHostMode::cmdPrint_Click()
{
    const QFont font = FixedPitchFont(10);
    const QString report = HostModeReportText(Text1->shownText());
    // Print errors end the command quietly.
    PrintCopies(
        m_services,
        [&](const PrinterChoice& choice) {
            return m_services.printer().printText(choice, QStringLiteral("Host Mode Report"),
                                                  report, font);
        },
        PrintFailure::Quiet);
}

void frmHostMode::cmdCancel_Click()
{
    // Already leaving: a further Exit, close box or Escape only confirms it. Cutting a command
    // short now could leave auto-answer on.
    if (m_leaving)
        return;
    m_leaving = true;
    if (m_busy) {
        // The modem command under way ends at once; the window closes after it.
        m_closePending = true;
        EndTransaction(m_services);
        if (Tapi1)
            Tapi1->EndLend();
        return;
    }
    leave();
}

void frmHostMode::leave()
{
    if (waiting()) {
        // The wait sees this, hangs up and closes the window itself.
        gHostIdle = 1;
        return;
    }
    setBusy(true);
    autoAnswerOffQuietly();
    setBusy(false);
    done(QDialog::Rejected);
}

void frmHostMode::Form_QueryUnload()
{
    cmdCancel_Click();
}

void frmHostMode::reject()
{
    Form_QueryUnload();
}

void frmHostMode::Tapi1_CallState(long state, long parameter)
{
    switch (state) {
        case LINECALLSTATE_IDLE:
            gPlacingCall = 0;
            gCallEnded = true;
            gbCallConnected = false;
            break;
        case LINECALLSTATE_ACCEPTED:
            // An answered call is reported accepted before it is connected.
            gbCallConnected = true;
            break;
        case LINECALLSTATE_BUSY:
            gCallEnded = true;
            gbCallConnected = false;
            break;
        case LINECALLSTATE_CONNECTED:
            gPlacingCall = 0;
            gCallEnded = false;
            gbCallConnected = true;
            break;
        case LINECALLSTATE_DISCONNECTED: {
            gPlacingCall = 0;
            gCallEnded = true;
            gbCallConnected = false;
            QString& text = m_services.state.gText;
            DisconnectModeText(parameter, text);
            showStatus(text);
            m_services.clock().pause(1000);
            break;
        }
        default:
            break;
    }
    showStatus(CallStateText(state, parameter));
}

void frmHostMode::Tapi1_PlaceCallDone(long, long result)
{
    if (result != 0 && gPlacingCall) {
        showStatus(kPlaceCallFailedText);
        gPlacingCall = 0;
        gCallEnded = false;
        gbCallConnected = false;
    } else {
        showStatus(kPlaceCallInProcessText);
    }
}

void frmHostMode::showStatus(const QString& text)
{
    SetStatusText(m_services, sbHostMode, 1, text);
    sbHostMode->repaint();
}

void frmHostMode::setBusy(bool busy)
{
    m_busy = busy;
    const bool idle = !busy && !waiting();
    cboDevice->setEnabled(idle);
    cmdConfigDev->setEnabled(idle);
    cmdEnable->setEnabled(!busy);
    cmdHangup->setEnabled(!busy);
}

void openHostMode(Services& services, QWidget* owner)
{
    frmHostMode form(services, owner);
    form.exec();
}

}  // namespace kq
