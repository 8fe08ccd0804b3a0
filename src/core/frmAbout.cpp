/*
 * Shows the About dialog. The constructor builds labels and buttons in nested layouts, then
 * Form_Load fills the texts from AppState's version and firmware date and centres the window once
 * it has been sized. System Info looks for the system-information program under two
 * settings-backed registry keys, falls back to the launcher's own search, and either starts it
 * detached or reports that it is unavailable.
 */
#include "frmAbout.h"

#include "FileRoutines.h"
#include "Forms.h"
#include "Pictures.h"
#include "Services.h"

#include <ProgramFolder.h>
#include <Registry.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

frmAbout::frmAbout(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmAbout"));

    picIcon = NamedLabel("picIcon", this);
    picIcon->setPixmap(DrawPanelPicture(48));
    Image1 = NamedLabel("Image1", this);
    Image1->setPixmap(DrawPanelPicture(96));

    lblProductName = NamedLabel("lblProductName", this);
    QFont big = lblProductName->font();
    // Half as large again as the label's default, for example 8 points becomes 12.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblProductName->setFont(big);
    lblVersion = NamedLabel("lblVersion", this);
    lblDBMicro = NamedLabel("lblDBMicro", this);
    lblDBMicro->setFont(FixedPitchFont());
    lblPlatform = NamedLabel("lblPlatform", this);
    lblCompany = NamedLabel("lblCompany", this);
    lblCompanyInfo = NamedLabel("lblCompanyInfo", this);
    lblCompanyInfo->setWordWrap(true);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblProductName);
    texts->addWidget(lblVersion);
    texts->addWidget(lblDBMicro);
    texts->addWidget(lblPlatform);
    texts->addSpacing(12);
    texts->addWidget(lblCompany);
    texts->addWidget(lblCompanyInfo);
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(picIcon, 0, Qt::AlignHCenter);
    pictures->addWidget(Image1, 0, Qt::AlignHCenter);
    pictures->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Runs inside the constructor, so the texts and the size are set before the caller can show
    // the dialog.
    Form_Load();
}

void frmAbout::Form_Load()
{
    const AppState& s = m_services.state;
    setWindowTitle(QStringLiteral("About KQ-7400"));
    lblProductName->setText(QStringLiteral("KQ-7400 Annunciator"));
    lblVersion->setText(VersionText(s));
    lblDBMicro->setText(QStringLiteral("Display Version : ") + s.gFirmwareDate);
    lblPlatform->setText(QStringLiteral("Windows 95/98/ME/NT4"));
    lblCompany->setText(QStringLiteral("Norvane Inc."));
    lblCompanyInfo->setText(
        QStringLiteral("Companion program for setting up, programming and monitoring the "
                       "KQ-7400 annunciator."));
    // Sizing comes first because CenterForm places the window by its current size.
    adjustSize();
    CenterForm(this);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

// Tries three sources in turn and stops at the first that gives a path.
void frmAbout::StartSysInfo()
{
    QString program;
    QString folder;
    // A registered path is taken as it stands, without checking that the file exists.
    if (GetKeyValue(HKEY_LOCAL_MACHINE, kSysInfoKey, kSysInfoValue, program)) {
        // The path as registered.
    } else if (GetKeyValue(HKEY_LOCAL_MACHINE, kSysInfoLocationKey, kSysInfoLocationValue,
                           folder) &&
               Exist(folder + QStringLiteral("\\MSINFO32.EXE"))) {
        // The location key gives only a folder; it is used only when the program file is really
        // there.
        program = resolveFileName(folder + QStringLiteral("\\MSINFO32.EXE"));
    } else {
        // Nothing registered: look for this platform's own system-information program.
        program = findSystemInfoProgram(launcher);
    }

    // The message appears when no path was found, when the launcher has no start function, or when
    // starting fails.
    if (program.isEmpty() || !launcher.startDetached || !launcher.startDetached(program)) {
        m_services.prompts().MsgBox(
            QStringLiteral("System Information Is Unavailable At This Time"), mbOKOnly, kAppTitle);
    }
}

// Builds a Registry over the settings store on each call and returns whether the value was found;
// KeyVal is the output.
bool frmAbout::GetKeyValue(long KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal)
{
    return Registry(m_services.settings()).GetKeyValue(KeyRoot, KeyName, SubKeyRef, KeyVal);
}

}  // namespace kq
