#pragma once

#include "CompactDatabase.h"

#include <QDialog>
#include <array>
#include <functional>

class QGroupBox;
class QPushButton;

namespace kq {

class Services;

// Compacts the datalog database and puts the compacted file in its place.
class frmCompactDB : public QDialog
{
    Q_OBJECT
public:
    explicit frmCompactDB(Services& services, QWidget* parent = nullptr);

    QGroupBox* Frame1;
    std::array<QPushButton*, 1> cmdCompact;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdCompact_Click(int index);
    void cmdCancel_Click();

    // Handed to the compaction; tests break a step with it.
    std::function<bool(CompactStep)> stepCheck;

private:
    Services& m_services;
    QString m_folder;
};

void openCompactDB(Services& services, QWidget* owner);

}  // namespace kq
