#pragma once

#include <QDate>
#include <QDialog>
#include <optional>
#include <variant>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace kq {

class Services;

// What to find: a record ID or a record date.
using FindCriterion = std::variant<qint64, QDate>;

// Asks for a record ID or a date; the record form reads criterion() after it closes.
class frmFindInDatabase : public QDialog
{
    Q_OBJECT
public:
    explicit frmFindInDatabase(Services& services, QWidget* parent = nullptr);

    QLineEdit* medRecordID;
    QDateEdit* DTPicker1;
    QPushButton* cmdEnable[2];
    QPushButton* cmdFind;
    QPushButton* cmdCancel;

    // Nothing when the user cancelled (or nothing usable was chosen).
    const std::optional<FindCriterion>& criterion() const { return m_criterion; }

    void Form_Load();
    void Form_Activate();
    void cmdEnable_Click(int index);
    void cmdFind_Click();
    void cmdCancel_Click();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setIdBoxEnabled(bool on);

    Services& m_services;
    std::optional<FindCriterion> m_criterion;
    QString m_pickedDate;  // set when the user picks a date
    bool m_activated = false;
};

}  // namespace kq
