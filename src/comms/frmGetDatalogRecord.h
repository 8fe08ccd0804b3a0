#pragma once

#include <Forms.h>

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kq {

class Services;

// The datalog record viewer: reads single records of the connected device as text, newest on
// top, prints them, and has records 1-100 logged into the database through the record form.
class frmGetDatalogRecord : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTextLimit = 52000;

    explicit frmGetDatalogRecord(Services& services, QWidget* parent = nullptr);
    ~frmGetDatalogRecord() override;

    QLineEdit* txtRecordNumber;
    QPushButton* cmdGetData;
    QPushButton* cmdPrint;
    QPushButton* cmsGet100DL;
    QPushButton* cmdCancel;
    QLabel* Label1;
    QPlainTextEdit* Text1;

    void Form_Load();
    void cmdGetData_Click();
    void cmdPrint_Click();
    void cmsGet100DL_Click();
    void cmdCancel_Click();
    // The record number check; false when the number was refused.
    bool txtRecordNumber_Validate();

    // The text box's contents with CR LF line ends, as the 52,000-character limit counts them.
    const QString& text() const { return m_text; }

    // Escape and the close box: as Exit.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setText(const QString& text);
    void setWaitCursor(bool on);
    // While a request or the logging runs, nothing else asks the device.
    void setBusy(bool busy);

    Services& m_services;
    QString m_text;
    WaitCursor m_waitCursor;
    QMetaObject::Connection m_focusWatch;
    bool m_busy = false;
    bool m_closePending = false;
    bool m_emptiedByRefusal = false;
};

// The record number as typed, made three characters long ("7" -> "007", "a" -> "00A"), or
// nothing when it is not one of 001-100, 00A-00D or 999.
std::optional<QString> NormalizeRecordNumber(const QString& typed);

// Opens a new viewer modally, owned by owner, and returns when it has closed.
void openGetDatalogRecord(Services& services, QWidget* owner);

}  // namespace kq
