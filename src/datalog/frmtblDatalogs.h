#pragma once

#include "DatalogDatabase.h"
#include "DatalogRetrieval.h"

#include <Forms.h>

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kq {

class Services;

// The record form: one stored datalog record at a time, with navigation, edits (saved when
// the record is left), find, print and the deletes. With OK set it retrieves records 1-100
// from the connected device instead and closes itself.
//
// Only the ordered list of IDs is held; each record is read when it is shown, so a large
// database opens and steps quickly.
class frmtblDatalogs : public QDialog, private RetrievalView
{
    Q_OBJECT
public:
    explicit frmtblDatalogs(Services& services, QWidget* parent = nullptr);
    ~frmtblDatalogs() override;

    // False: view and edit; true: retrieval. Set before the form is shown.
    bool OK = false;

    std::array<QLineEdit*, DatalogRecord::kFieldCount> txtFields{};
    std::array<QLabel*, DatalogRecord::kFieldCount> lblLabels{};  // null where no caption
    QWidget* datPrimaryRS;
    QLabel* datCaption;  // "Record: n"
    QPushButton* datFirst;
    QPushButton* datPrevious;
    QPushButton* datNext;
    QPushButton* datLast;
    QPushButton* cmdFindRecord;
    QPushButton* cmdPrint;
    std::array<QPushButton*, 3> cmdDelete{};
    QPushButton* cmdClose;

    void Form_Load();
    void Form_Activate();
    void GetDatabaseRecords();
    void cmdFindRecord_Click();
    void cmdPrint_Click();
    void cmdDelete_Click(int index);
    void cmdClose_Click();

    // Navigation of the data control; each saves the current record's edits first.
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    // 1-based position of the current record; 0 when there is none.
    int position() const { return m_pos + 1; }
    int recordCount() const { return static_cast<int>(m_ids.size()); }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

    // Retrieval progress.
    void showRecord(const DatalogRecord& record) override;
    void recordStored(const DatalogRecord& record) override;
    void DoEvents() override;

private:
    void buildFields(QWidget* page);
    bool leaveRecord();
    void moveTo(int index);
    void showCurrent();
    DatalogRecord boxes() const;
    void bulkDelete(const std::function<bool()>& remove);
    void unload();
    void setWaitCursor(bool on);
    void databaseError(const QString& description);

    Services& m_services;
    std::unique_ptr<DatalogDatabase> m_db;
    std::vector<qint64> m_ids;
    int m_pos = -1;
    std::optional<DatalogRecord> m_current;  // as stored, to see what the user changed
    bool m_activated = false;
    bool m_unloaded = false;
    bool m_retrieving = false;
    NormalPointer m_normalPointer;
    WaitCursor m_waitCursor;
};

// Opens a new record form modally, owned by owner, in view mode or (OK true) retrieval mode.
void openDatalogRecordForm(Services& services, QWidget* owner, bool OK);

}  // namespace kq
