#pragma once

#include <ProgramLauncher.h>

#include <QDialog>

class QLabel;
class QPushButton;

namespace kq {

class Services;

// Key and value that name the system-information program.
inline const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString kSysInfoValue = QStringLiteral("PATH");
inline const QString kSysInfoLocationKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString kSysInfoLocationValue = QStringLiteral("MSINFO");

// The program's and the device's versions; starts the system-information program.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(Services& services, QWidget* parent = nullptr);

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();
    bool GetKeyValue(long KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal);

    // How other programs are found and started; a test puts its own here.
    ProgramLauncher launcher = ProgramLauncher::system();

    QLabel* picIcon;
    QLabel* Image1;
    QLabel* lblProductName;
    QLabel* lblVersion;
    QLabel* lblDBMicro;
    QLabel* lblPlatform;
    QLabel* lblCompany;
    QLabel* lblCompanyInfo;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;

private:
    Services& m_services;
};

}  // namespace kq
