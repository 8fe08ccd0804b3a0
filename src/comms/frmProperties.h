#pragma once

#include "PhoneBook.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kq {

class Services;
class Telephony;

// The connection dialog: the panel's node number, then a direct connection on the login's
// port or a modem call to a site of the phone book. The answer goes back in gConnectType,
// gNodeId, gDialString, gSiteName and gValue; the dialog itself opens no port and dials nothing.
class frmProperties : public QDialog
{
    Q_OBJECT
public:
    // tapi: the caller's telephony control, whose line devices are offered (may be null: no
    // modem then).
    frmProperties(Services& services, Telephony* tapi, QWidget* parent = nullptr);
    ~frmProperties() override;

    QLineEdit* txtNodeID;
    QLabel* lblComPort;
    QPushButton* cmdConnect;
    QComboBox* cboSiteName;
    QLineEdit* txtNumber;
    QPushButton* cmdSaveNumber;
    QComboBox* cboDevice;
    QPushButton* cmdConfigDev;
    QPushButton* cmdDial;
    QPushButton* cmdCancel;

    void Form_Load();
    void cboSiteName_Click(int index);
    // False when the node box does not hold a valid node number (it is then emptied).
    bool txtNodeID_Validate();
    // False when the chosen modem cannot be selected (after the "Invalid Modem Selection" box).
    bool cboDevice_Validate();
    void cmdConfigDev_Click();
    void cmdConnect_Click();
    void cmdDial_Click();
    void cmdCancel_Click();
    void cmdSaveNumber_Click();

    // The phone book's records as read, plus those saved since.
    const std::vector<PhoneRecord>& records() const { return m_records; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QString phoneBookPath() const;
    void unload();

    Services& m_services;
    Telephony* m_tapi;
    std::vector<PhoneRecord> m_records;
    bool m_unloaded = false;
};

}  // namespace kq
