#pragma once

#include "ModemSettingsFile.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace kq {

class LogText;
class Services;
class StatusBar;

// Sets up the panel's own modem, plugged into one of the PC's COM ports: finds it with "AT",
// sends it the initialisation string and the four numbers it dials on a fault, lists its
// current settings, and keeps a copy of what was programmed in VOVADAV.LST.
class frmKQ7400ModemConfig : public QDialog
{
    Q_OBJECT
public:
    explicit frmKQ7400ModemConfig(Services& services, QWidget* parent = nullptr);
    ~frmKQ7400ModemConfig() override;

    static inline const QString kDefaultInitString =
        QStringLiteral("AT&F0&D0&Q0E0Q0V1X4S0=1S19=1S30=6N0S37=9&W0&Y0");

    std::array<QRadioButton*, 4> optCom;
    QStackedWidget* lamp;
    QLabel* imgModemConnected;
    QLabel* imgModemNotConnected;
    QLineEdit* txtInitString;
    QLineEdit* Text1;
    QPushButton* cmdReload;
    std::array<QLineEdit*, 4> txtPhoneNumber;
    QPushButton* cmdConfigure;
    QPushButton* cmdCurrentModemSettings;
    LogText* Text2;
    QPushButton* cmdCancel;
    StatusBar* sbKQ7400ModemConfig;

    // The COM port on which a modem answered; 0 before any did.
    int iMCComPort = 0;

    // False when the window closed itself while loading (no settings copy to read).
    bool Form_Load();
    bool loaded() const { return m_loaded; }
    void optCom_Click(int index);
    void cmdConfigure_Click();
    void cmdCurrentModemSettings_Click();
    void cmdReload_Click();
    void cmdCancel_Click();

    // Whether the lamp shows a modem found.
    bool modemShownConnected() const;

    void reject() override;

protected:
    // Panel 1 of the status bar, painted at once.
    virtual void showStatus(const QString& text);

private:
    void showLamp(bool connected);
    // Sends command + CR LF up to sends times, until a reply holds "OK"; the last reply in
    // reply.
    bool sendUntilOk(const QString& command, int expected, QString& reply, int sends = 2);
    void setBusy(bool busy);
    void unload();

    Services& m_services;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_modemFound = false;
};

// Opens a new set-up window modally, owned by owner, and returns when it has closed.
void openKQ7400ModemConfig(Services& services, QWidget* owner);

}  // namespace kq
