#pragma once

#include <QDate>
#include <QDialog>
#include <optional>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace kq {

class Services;

// The records of one site between two dates (both included).
struct SiteDateRange
{
    QString site;
    QDate start;
    QDate stop;
};

// Asks for a site and a date range to delete; the record form reads range() after it closes
// and does the deleting.
class frmDeleteDateRange : public QDialog
{
    Q_OBJECT
public:
    explicit frmDeleteDateRange(Services& services, QWidget* parent = nullptr);

    QComboBox* cboSite;
    QDateEdit* DTPicker1;  // start
    QDateEdit* DTPicker2;  // stop
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;

    // Nothing unless the user chose Delete.
    const std::optional<SiteDateRange>& range() const { return m_range; }

    void Form_Load();
    void Form_Activate();
    void cmdDelete_Click();
    void cmdCancel_Click();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Services& m_services;
    std::optional<SiteDateRange> m_range;
    bool m_activated = false;
};

}  // namespace kq
