#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kq {

class Services;
class StatusBar;

// Names the user and opens the serial port.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    // userName gives the system's name of the signed-in user (a test passes its own).
    explicit frmLogin(Services& services, QWidget* parent = nullptr,
                      std::function<QString()> userName = {});

    // True only after a successful login.
    bool OK = false;

    void Form_Load();
    void optCom_Click(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblUserName;
    QLineEdit* txtUserName;
    QGroupBox* fraComPort;
    std::array<QRadioButton*, 4> optCom{};
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    StatusBar* sbLogin;

private:
    Services& m_services;
    std::function<QString()> m_userName;
};

}  // namespace kq
