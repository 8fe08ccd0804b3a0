/*
 * Runs a modal set-up dialog for a modem plugged into one of the PC's COM ports. Picking a port
 * option opens that port and probes it with "AT". Only a port that answers OK enables Configure
 * and Current Settings. Configure sends the init string and then four phone-number commands, stops
 * at the first one that gets no OK, and writes the settings copy only after all five have
 * succeeded. Every exchange goes through sendUntilOk, and m_busy blocks new clicks and closing
 * while one runs.
 */
#include "frmKQ7400ModemConfig.h"

#include "LogText.h"
#include "ModemReply.h"

#include <FileRoutines.h>
#include <Forms.h>
#include <SerialLink.h>
#include <Services.h>

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace kq {

namespace {

const QString kSettingsTitle = QStringLiteral("Current Modem Settings:");
const QString kConfigError = QStringLiteral("Config Init String Error");

QLineEdit* namedEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Refuses typed or pasted text the modem could not be sent as one command.
class ModemValueValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // IsModemValue judges the whole text and there is no Intermediate state, so QLineEdit
        // refuses any keystroke or paste that would make the text invalid, and the field keeps its
        // last accepted text.
        return IsModemValue(input) ? Acceptable : Invalid;
    }
};

}  // namespace

frmKQ7400ModemConfig::frmKQ7400ModemConfig(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmKQ7400ModemConfig"));
    setWindowTitle(QStringLiteral("Configure KQ-7400 Modem"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* ports = new QGroupBox(
        QStringLiteral("Please Select Com Port that the KQ-7400 Modem is connected to."), this);
    auto* portGroup = new QButtonGroup(this);
    auto* portLayout = new QGridLayout(ports);
    const char* portCaptions[] = {"Comport 1 (3F8h)", "Comport 2 (2F8h)", "Comport 3 (3E8h)",
                                  "Comport 4 (2E8h)"};
    // Button ids 0 to 3 are what optCom_Click receives. The grid puts ports 1 and 2 in column 0
    // and ports 3 and 4 in column 1: for i=2, i%2 gives row 0 and i/2 gives column 1.
    for (int i = 0; i < 4; ++i) {
        QRadioButton* option = new QRadioButton(QLatin1String(portCaptions[i]), ports);
        option->setObjectName(QStringLiteral("optCom%1").arg(i));
        portGroup->addButton(option, i);
        portLayout->addWidget(option, i % 2, i / 2);
        optCom[static_cast<size_t>(i)] = option;
    }
    // idClicked passes the button id, not the button, so the handler gets the 0-based index.
    connect(portGroup, &QButtonGroup::idClicked, this, &frmKQ7400ModemConfig::optCom_Click);

    imgModemConnected = LampLabel("imgModemConnected", Qt::green, this);
    imgModemNotConnected = LampLabel("imgModemNotConnected", Qt::red, this);
    // The red lamp is page 0, so the stack shows "not connected" before showLamp is first called.
    // showLamp and modemShownConnected compare against these two pages.
    lamp = new QStackedWidget(this);
    lamp->addWidget(imgModemNotConnected);
    lamp->addWidget(imgModemConnected);
    lamp->setFixedSize(28, 28);
    // The lamp spans both option rows in column 2, to the right of the four ports.
    portLayout->addWidget(lamp, 0, 2, 2, 1);

    auto* init = new QGroupBox(this);
    auto* initLayout = new QGridLayout(init);
    // One validator, owned by the dialog, serves the init string and all four phone numbers.
    auto* modemValue = new ModemValueValidator(this);
    txtInitString = namedEdit(QStringLiteral("txtInitString"), init);
    txtInitString->setValidator(modemValue);
    Text1 = namedEdit(QStringLiteral("Text1"), init);
    // Text1 only displays the default string. Reload copies it into txtInitString, and nothing is
    // sent until Configure.
    Text1->setReadOnly(true);
    Text1->setText(kDefaultInitString);
    cmdReload = NamedButton("cmdReload", QStringLiteral("&Reload"), init);
    connect(cmdReload, &QPushButton::clicked, this, &frmKQ7400ModemConfig::cmdReload_Click);
    initLayout->addWidget(new QLabel(QStringLiteral("KQ-7400 Modem Initialization String"), init),
                          0, 0, 1, 2);
    initLayout->addWidget(txtInitString, 1, 0, 1, 2);
    initLayout->addWidget(new QLabel(QStringLiteral("Default Initialization String"), init), 2, 0,
                          1, 2);
    initLayout->addWidget(Text1, 3, 0);
    initLayout->addWidget(cmdReload, 3, 1);
    initLayout->addWidget(
        new QLabel(QStringLiteral("AT Commands &Q0 and N0 may not work with all Modems."), init), 4,
        0, 1, 2);

    auto* phones = new QGroupBox(this);
    auto* phoneLayout = new QGridLayout(phones);
    auto* phoneNote = new QLabel(
        QStringLiteral("Please input the phone numbers you want the KQ-7400 to call upon a "
                       "fault.  Enter ALL characters needed to place the call."),
        phones);
    phoneNote->setWordWrap(true);
    phoneLayout->addWidget(phoneNote, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* number = namedEdit(QStringLiteral("txtPhoneNumber%1").arg(i), phones);
        number->setValidator(modemValue);
        txtPhoneNumber[static_cast<size_t>(i)] = number;
        // Labels count 1 to 4 while object names and array slots count 0 to 3. Two pairs share
        // each row: i=3 lands in row 2, with its label in column 2 and its edit in column 3.
        phoneLayout->addWidget(new QLabel(QStringLiteral("Phone # %1").arg(i + 1), phones),
                               1 + i / 2, (i % 2) * 2);
        phoneLayout->addWidget(number, 1 + i / 2, (i % 2) * 2 + 1);
    }

    cmdConfigure = NamedButton("cmdConfigure", QStringLiteral("Configure &Modem"), this);
    cmdCurrentModemSettings =
        NamedButton("cmdCurrentModemSettings", QStringLiteral("&Current Modem Settings"), this);
    cmdCancel = NamedButton("cmdCancel", QStringLiteral("&Exit"), this);
    connect(cmdConfigure, &QPushButton::clicked, this, &frmKQ7400ModemConfig::cmdConfigure_Click);
    connect(cmdCurrentModemSettings, &QPushButton::clicked, this,
            &frmKQ7400ModemConfig::cmdCurrentModemSettings_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmKQ7400ModemConfig::cmdCancel_Click);

    Text2 = new LogText(this);
    Text2->setObjectName(QStringLiteral("Text2"));

    sbKQ7400ModemConfig = new StatusBar(this);
    sbKQ7400ModemConfig->setObjectName(QStringLiteral("sbKQ7400ModemConfig"));
    // This is the single text panel, with stretch 1. showStatus writes to it as panel 1.
    sbKQ7400ModemConfig->addPanel(sbrText, QString(), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdConfigure);
    buttons->addWidget(cmdCurrentModemSettings);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ports);
    layout->addWidget(init);
    layout->addWidget(phones);
    layout->addLayout(buttons);
    // The log gets stretch 1, so it takes any spare height.
    layout->addWidget(Text2, 1);
    layout->addWidget(sbKQ7400ModemConfig);
    layout->setContentsMargins(8, 8, 8, 0);
    resize(560, 600);

    // Form_Load may already have closed the dialog because the settings file was missing. The
    // result is kept so openKQ7400ModemConfig does not exec a form that has already finished.
    m_loaded = Form_Load();
}

frmKQ7400ModemConfig::~frmKQ7400ModemConfig() = default;

bool frmKQ7400ModemConfig::Form_Load()
{
    CenterForm(this);
    for (QRadioButton* option : optCom) {
        // An exclusive group keeps one option checked; all four go clear here.
        option->group()->setExclusive(false);
        option->setChecked(false);
        option->group()->setExclusive(true);
    }
    // Any port left open from before is closed. From here on, a port stays open only after a probe
    // on it has succeeded.
    ClosePort(m_services);
    cmdConfigure->setEnabled(false);
    cmdCurrentModemSettings->setEnabled(false);
    showLamp(false);
    Text2->setText(kSettingsTitle);
    repaint();

    const QString path = m_services.folder().file(kModemSettingsFile);
    QFile file(resolveFileName(path));
    // The error message shows the folder path, not the name that resolveFileName produced.
    if (!file.open(QIODevice::ReadOnly)) {
        m_services.prompts().MsgBox(
            QStringLiteral("Error!  Cannot Open ") + path + QStringLiteral(" File."), mbOKOnly,
            kAppTitle);
        // This ends the dialog while it is still being constructed, and returning false lets the
        // caller skip exec.
        cmdCancel_Click();
        return false;
    }
    const ModemSettingsRead read = ParseModemSettings(file.readAll());
    // A field the file does not hold keeps the empty text it was created with.
    if (read.config)
        txtInitString->setText(*read.config);
    for (size_t i = 0; i < 4; ++i) {
        if (read.phone[i])
            txtPhoneNumber[i]->setText(*read.phone[i]);
    }
    return true;
}

void frmKQ7400ModemConfig::optCom_Click(int index)
{
    // Clicks are ignored while an exchange runs, and so are ids outside 0 to 3. The options are
    // also disabled while busy.
    if (m_busy || index < 0 || index > 3)
        return;
    WaitCursor hourglass(true);
    setBusy(true);
    // Cleared before the probe, so a failed probe ends with setBusy(false) leaving Configure and
    // Current Settings disabled.
    m_modemFound = false;
    // Port numbers are 1-based: option id 0 probes Com1.
    iMCComPort = index + 1;
    showStatus(QStringLiteral("Checking for Modem on Com") + QString::number(iMCComPort));

    ClosePort(m_services);
    // On failure the hourglass is cleared before the message box, and the port is closed again
    // afterwards.
    if (!OpenPort(m_services, iMCComPort)) {
        hourglass.set(false);
        showLamp(false);
        setBusy(false);
        m_services.prompts().MsgBox(QStringLiteral("Port is invalid, try again"), mbOKOnly,
                                    QStringLiteral("Login"));
        showStatus(QStringLiteral("Port is invalid, try again"));
        ClosePort(m_services);
        return;
    }

    // One transaction: its own retries are enough to tell a silent port.
    QString reply;
    if (!sendUntilOk(QStringLiteral("AT"), 2, reply, 1)) {
        hourglass.set(false);
        showLamp(false);
        setBusy(false);
        m_services.prompts().MsgBox(
            QStringLiteral("No Modem Found. Verify Port is correct, try again?"), mbOKOnly,
            QStringLiteral("No Modem Found"));
        showStatus(QStringLiteral("No Modem Found!"));
        ClosePort(m_services);
        return;
    }

    hourglass.set(false);
    showLamp(true);
    m_modemFound = true;
    // m_modemFound is set before setBusy(false), so setBusy enables the two modem buttons in the
    // same step.
    setBusy(false);
    showStatus(QStringLiteral("Found Modem on ComPort ") + QString::number(iMCComPort));
}

void frmKQ7400ModemConfig::cmdConfigure_Click()
{
    // This needs a probe that succeeded. The buttons are disabled otherwise, so this guards calls
    // made from code.
    if (m_busy || !m_modemFound)
        return;
    WaitCursor hourglass(true);
    setBusy(true);
    // What is sent is what the copy records, whatever is typed meanwhile.
    ModemSettings settings;
    settings.config = ModemValue(txtInitString->text());
    for (size_t i = 0; i < 4; ++i)
        settings.phone[i] = ModemValue(txtPhoneNumber[i]->text());
    Clock& clock = m_services.clock();

    QString reply;
    // The init string goes out exactly as recorded. On failure, no phone number is sent, the file
    // is not written, and focus moves to the field.
    if (!sendUntilOk(settings.config, 2, reply)) {
        hourglass.set(false);
        setBusy(false);
        m_services.prompts().MsgBox(
            QStringLiteral("Error Occurred! Init String NOT Programmed! Check for Valid Commands."),
            mbOKOnly, kConfigError);
        showStatus(QStringLiteral("Init String NOT Programmed!"));
        txtInitString->setFocus();
        return;
    }
    showStatus(QStringLiteral("Init String Programmed Successfully"));
    clock.pause(1000);

    // Slots are 0-based in the command and 1-based for the user: n=0 sends "AT&Z0=" plus the first
    // number and reports "Phone # 1". Any failure stops the loop, so later numbers are not sent
    // and the file is not written.
    for (int n = 0; n < 4; ++n) {
        const QString number = QString::number(n + 1);
        if (!sendUntilOk(QStringLiteral("AT&Z%1=").arg(n) + settings.phone[static_cast<size_t>(n)],
                         2, reply)) {
            hourglass.set(false);
            setBusy(false);
            m_services.prompts().MsgBox(QStringLiteral("Error Occurred! Phone # ") + number +
                                            QStringLiteral(" NOT Programmed!"),
                                        mbOKOnly, kConfigError);
            showStatus(QStringLiteral("Phone # ") + number + QStringLiteral(" NOT Programmed!"));
            txtPhoneNumber[static_cast<size_t>(n)]->setFocus();
            return;
        }
        showStatus(QStringLiteral("Phone # ") + number +
                   QStringLiteral(" Programmed Successfully!"));
        clock.pause(500);
    }

    const QString path = m_services.folder().file(kModemSettingsFile);
    // The copy is written only after the modem has answered OK to all five commands.
    if (!WriteFileAtomically(path, ModemSettingsBytes(settings))) {
        hourglass.set(false);
        setBusy(false);
        m_services.prompts().MsgBox(
            QStringLiteral("Error - ") + path + QStringLiteral(" file Cannot be Opened."), mbOKOnly,
            kAppTitle);
        return;
    }
    showStatus(QStringLiteral("VOVADAV.LST File Updated Successfully!"));
    clock.pause(500);
    showStatus(QStringLiteral("Modem Configured Successfully!"));
    setBusy(false);
}

void frmKQ7400ModemConfig::cmdCurrentModemSettings_Click()
{
    if (m_busy || !m_modemFound)
        return;
    WaitCursor hourglass(true);
    setBusy(true);
    // Resetting the log to the title first means each listing replaces the previous one.
    Text2->setText(kSettingsTitle + kCrLf);
    Text2->repaint();

    QStringList commands;
    // ATI0 to ATI7 and then AT&V make nine commands. Each command is logged before its reply.
    for (int n = 0; n <= 7; ++n)
        commands << QStringLiteral("ATI%1").arg(n);
    commands << QStringLiteral("AT&V");
    for (const QString& command : commands) {
        const QString line = command + kCrLf;
        Text2->append(line);
        Text2->repaint();
        QString reply;
        // A modem that never says OK to one of them still has its answer listed.
        sendUntilOk(command, 0, reply);
        Text2->append(reply);
        Text2->repaint();
        showStatus(QStringLiteral("Command: ") + line + QStringLiteral(" Completed Successfully!"));
        m_services.clock().pause(500);
    }
    showStatus(QStringLiteral("Current modem Settings Completed!"));
    setBusy(false);
}

void frmKQ7400ModemConfig::cmdReload_Click()
{
    txtInitString->setText(kDefaultInitString);
    txtInitString->repaint();
}

void frmKQ7400ModemConfig::cmdCancel_Click()
{
    // Refused while an exchange runs. The close box and Escape also come here through reject, so
    // the window cannot close in the middle of a command.
    if (m_busy)
        return;
    // The port opened by a successful probe is released before the dialog ends.
    ClosePort(m_services);
    unload();
}

void frmKQ7400ModemConfig::reject()
{
    // The close box and Escape leave as Exit does, and not while the modem is being talked to.
    cmdCancel_Click();
}

bool frmKQ7400ModemConfig::modemShownConnected() const
{
    // This reads the lamp page rather than m_modemFound. A successful probe sets both together.
    return lamp->currentWidget() == imgModemConnected;
}

void frmKQ7400ModemConfig::showStatus(const QString& text)
{
    SetStatusText(m_services, sbKQ7400ModemConfig, 1, text);
    // Painted now: a pause or a slow modem command usually follows.
    sbKQ7400ModemConfig->repaint();
}

void frmKQ7400ModemConfig::showLamp(bool connected)
{
    lamp->setCurrentWidget(connected ? imgModemConnected : imgModemNotConnected);
}

bool frmKQ7400ModemConfig::sendUntilOk(const QString& command, int expected, QString& reply,
                                       int sends)
{
    AppState& s = m_services.state;
    // Each attempt rewrites gCommand, with CR LF added, and iStatus in AppState, because
    // SendDeviceCommand reads them from there. reply keeps the last attempt's reply even when the
    // result is false. With sends=2, a modem that answers OK only the second time still counts as
    // success.
    for (int send = 0; send < sends; ++send) {
        s.gCommand = command + kCrLf;
        s.iStatus = expected;
        SendDeviceCommand(m_services);
        reply = s.gReply;
        if (HasModemResult(reply, command, ModemResult::Ok))
            return true;
    }
    return false;
}

void frmKQ7400ModemConfig::setBusy(bool busy)
{
    m_busy = busy;
    // The port options and Exit depend on busy alone. The two modem buttons also need
    // m_modemFound, so they stay disabled until a probe succeeds.
    for (QRadioButton* option : optCom)
        option->setEnabled(!busy);
    cmdCancel->setEnabled(!busy);
    cmdConfigure->setEnabled(!busy && m_modemFound);
    cmdCurrentModemSettings->setEnabled(!busy && m_modemFound);
}

void frmKQ7400ModemConfig::unload()
{
    // Sets the result to Rejected and ends a running exec. From the constructor it only marks the
    // dialog finished, which is why loaded() is checked before exec.
    done(QDialog::Rejected);
}

void openKQ7400ModemConfig(Services& services, QWidget* owner)
{
    frmKQ7400ModemConfig form(services, owner);
    // A form whose load failed has already called done, so exec is skipped and the form is not
    // shown again.
    if (form.loaded())
        form.exec();
}

}  // namespace kq
