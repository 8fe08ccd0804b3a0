/*
 * Login dialog that proposes the signed-in user's name, offers four serial ports and, on OK, opens
 * the chosen one. The radio buttons write the 1-based port number straight into AppState.iComPort.
 * A successful OK also stores the user name, sets OK and turns on a wait cursor for what follows.
 * When the port fails to open, the user can try again or end the program; Cancel calls
 * ExitProgram.
 */
#include "frmLogin.h"

#include "Forms.h"
#include "SerialLink.h"
#include "Services.h"

#include <SystemUser.h>

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kq {

namespace {

// The system call fills a buffer of 10 characters, its terminator included.
constexpr int kLongestProposedName = 9;

// Caption i belongs to port i + 1.
const char* const kComCaptions[] = {"Comport 1 (3F8h)", "Comport 2 (2F8h)", "Comport 3 (3E8h)",
                                    "Comport 4 (2E8h)"};

}  // namespace

// With no name source given, the system's signed-in user name is used.
frmLogin::frmLogin(Services& services, QWidget* parent, std::function<QString()> userName)
    : QDialog(parent),
      m_services(services),
      m_userName(userName ? std::move(userName) : std::function<QString()>(SignedInUserName))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    lblUserName = new QLabel(QStringLiteral("&User Name:"), this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    lblUserName->setBuddy(txtUserName);

    fraComPort = new QGroupBox(QStringLiteral("Please Select Com Port"), this);
    fraComPort->setObjectName(QStringLiteral("fraComPort"));
    auto* ports = new QVBoxLayout(fraComPort);
    for (int i = 0; i < 4; ++i) {
        optCom[i] = new QRadioButton(QLatin1String(kComCaptions[i]), fraComPort);
        optCom[i]->setObjectName(QStringLiteral("optCom%1").arg(i));
        ports->addWidget(optCom[i]);
        // Each button passes its 0-based index.
        connect(optCom[i], &QRadioButton::clicked, this, [this, i] { optCom_Click(i); });
    }

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    sbLogin = new StatusBar(this);
    sbLogin->setObjectName(QStringLiteral("sbLogin"));
    // One stretching text panel, which the status messages address as panel 1.
    sbLogin->addPanel(sbrText, {}, 1);

    auto* name = new QHBoxLayout;
    name->addWidget(lblUserName);
    name->addWidget(txtUserName, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(fraComPort, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addLayout(body);
    layout->addWidget(sbLogin);

    Form_Load();
}

void frmLogin::Form_Load()
{
    const QString name = m_userName();
    // A name is proposed only when it has 1 to 9 characters; a 12-character name leaves the box
    // empty.
    txtUserName->setText(!name.isEmpty() && name.size() <= kLongestProposedName ? name : QString());
    // setChecked does not emit clicked, so optCom_Click is called directly so that iComPort is 1
    // before any user choice.
    optCom[0]->setChecked(true);
    optCom_Click(0);
    adjustSize();
    CenterForm(this);
}

void frmLogin::optCom_Click(int index)
{
    m_services.state.iComPort = index + 1;
}

void frmLogin::cmdOK_Click()
{
    AppState& s = m_services.state;
    // Both a name and a port are required; the branches below report the missing name first, then
    // the port.
    if (!txtUserName->text().isEmpty() && s.iComPort > 0) {
        s.gUserName = txtUserName->text();
        // On failure the dialog stays open with OK false so the user can pick another port; Cancel
        // in the message box ends the program.
        if (!OpenPort(m_services, s.iComPort)) {
            s.gMsgAnswer = m_services.prompts().MsgBox(QStringLiteral("Port is invalid, try again"),
                                                       mbOKCancel, QStringLiteral("Login"));
            SetStatusText(m_services, sbLogin, 1, QStringLiteral("Port is Invalid! "));
            if (s.gMsgAnswer == mbCancel) {
                ExitProgram(m_services);
                // Only reached where ending the program does not end the process (tests).
                done(QDialog::Rejected);
                return;
            }
            OK = false;
            return;
        }
        SetStatusText(
            m_services, sbLogin, 1,
            QStringLiteral("ComPort") + Str(s.iComPort) + QStringLiteral(" Opened Successfully!"));
        // The success text stays visible for half a second before the dialog closes.
        m_services.clock().pause(500);
        OK = true;
        // The wait cursor stays on through the firmware read and the main window's start-up, until
        // the main window's load removes every override cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        accept();
    } else if (txtUserName->text().isEmpty()) {
        SetStatusText(m_services, sbLogin, 1,
                      QStringLiteral("Error! Invalid User Name. Please Re-enter."));
        m_services.prompts().MsgBox(QStringLiteral("Invalid User Name, try again!"), mbOKOnly,
                                    QStringLiteral("Login"));
        txtUserName->setFocus();
        txtUserName->setCursorPosition(0);
    } else {
        m_services.prompts().MsgBox(QStringLiteral("Invalid iComPort Selection, try again!"),
                                    mbOKOnly, QStringLiteral("Login"));
    }
}

void frmLogin::cmdCancel_Click()
{
    OK = false;
    // The dialog is closed first, with OK false, and then ExitProgram is called.
    done(QDialog::Rejected);
    ExitProgram(m_services);
}

}  // namespace kq
