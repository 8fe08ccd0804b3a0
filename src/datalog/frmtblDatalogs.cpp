/*
 * Implements a modal dialog that shows one stored datalog record at a time in a grid of line
 * edits, or, when OK is set before showing, runs a DatalogRetrieval into the database and then
 * closes. Only the ordered list of record IDs (m_ids) and an index into it (m_pos) are kept;
 * showCurrent reads the record at that index from m_db and keeps a copy in m_current. Moves go
 * through moveTo, which first calls leaveRecord to compare the boxes with m_current and write any
 * change back, and refuses the move if that fails. Form_Activate is deferred from the first
 * showEvent by a zero timer. unload clears the shared open flag, the cursors and the record state,
 * and ends the dialog once.
 */
#include "frmtblDatalogs.h"

#include "frmDeleteDateRange.h"
#include "frmFindInDatabase.h"

#include <DateText.h>
#include <FileRoutines.h>
#include <Forms.h>
#include <SerialLink.h>
#include <Services.h>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace kq {

namespace {

// Prefix of the navigation caption; showCurrent shows it alone when no record is current.
const QString kRecordCaption = QStringLiteral("Record: ");

// Channel fields come in triples from kFirstChannel up to kFirstFault; offset 1 in a triple is
// right-aligned as a value. For example, kFirstChannel+4 gives 4 % 3 == 1, the value box of the
// second channel.
bool isValueField(int field)
{
    return field >= DatalogRecord::kFirstChannel && field < DatalogRecord::kFirstFault &&
           (field - DatalogRecord::kFirstChannel) % 3 == 1;
}

// Offset 2 in a channel triple gets the fixed-pitch font. For example, kFirstChannel+5 gives 5 % 3
// == 2.
bool isUnitsField(int field)
{
    return field >= DatalogRecord::kFirstChannel && field < DatalogRecord::kFirstFault &&
           (field - DatalogRecord::kFirstChannel) % 3 == 2;
}

// "mm/dd/yyyy", the form the device and the database write; one-digit months and days too.
std::optional<QDate> parseRecordDate(const QString& text)
{
    // Compiled once. It accepts a one- or two-digit month and day and a four-digit year, with
    // blanks around them.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate takes year, month and day, so the captures are read as 3, 1 and 2. Text such as
    // "2/30/2021" matches the pattern but gives an invalid date, which returns nullopt.
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace

frmtblDatalogs::frmtblDatalogs(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmtblDatalogs"));
    setWindowTitle(QStringLiteral("KQ-7400 Datalog  Database"));
    setModal(true);
    // Removes the title-bar help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* fieldsPage = new QWidget(this);
    buildFields(fieldsPage);

    // Auto-default is turned off so that Enter in a field does not click whichever button last had
    // focus, such as a delete.
    auto button = [](QWidget* owner, const QString& name, const QString& caption,
                     const QString& tip) {
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };

    // Navigation bar: four step buttons around a caption that takes the spare width.
    datPrimaryRS = new QWidget(this);
    datPrimaryRS->setObjectName(QStringLiteral("datPrimaryRS"));
    datFirst = button(datPrimaryRS, QStringLiteral("datFirst"), QStringLiteral("|<"), {});
    datPrevious = button(datPrimaryRS, QStringLiteral("datPrevious"), QStringLiteral("<"), {});
    datNext = button(datPrimaryRS, QStringLiteral("datNext"), QStringLiteral(">"), {});
    datLast = button(datPrimaryRS, QStringLiteral("datLast"), QStringLiteral(">|"), {});
    datCaption = NamedLabel("datCaption", datPrimaryRS);
    datCaption->setAlignment(Qt::AlignCenter);
    datCaption->setFrameShape(QFrame::Panel);
    datCaption->setFrameShadow(QFrame::Sunken);
    auto* nav = new QHBoxLayout(datPrimaryRS);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->addWidget(datFirst);
    nav->addWidget(datPrevious);
    nav->addWidget(datCaption, 1);
    nav->addWidget(datNext);
    nav->addWidget(datLast);
    connect(datFirst, &QPushButton::clicked, this, &frmtblDatalogs::MoveFirst);
    connect(datPrevious, &QPushButton::clicked, this, &frmtblDatalogs::MovePrevious);
    connect(datNext, &QPushButton::clicked, this, &frmtblDatalogs::MoveNext);
    connect(datLast, &QPushButton::clicked, this, &frmtblDatalogs::MoveLast);

    cmdFindRecord =
        button(this, QStringLiteral("cmdFindRecord"), QStringLiteral("&Find Record by ID or Date"),
               QStringLiteral("Sets Current record to search criterea."));
    cmdPrint = button(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"),
                      QStringLiteral("Prints Current Datalog Record."));
    cmdDelete[0] = button(this, QStringLiteral("cmdDelete_0"), QStringLiteral("&Delete Current"),
                          QStringLiteral("Deletes Current Datalog from Database."));
    cmdDelete[1] = button(this, QStringLiteral("cmdDelete_1"), QStringLiteral("Delete &All"),
                          QStringLiteral("Deletes ALL records from database."));
    cmdDelete[2] =
        button(this, QStringLiteral("cmdDelete_2"), QStringLiteral("Delete by &Site/Date"),
               QStringLiteral("Deletes Datalogs by Site/Date from database."));
    cmdClose = button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"),
                      QStringLiteral("Closes and Exits Database View."));
    connect(cmdFindRecord, &QPushButton::clicked, this, &frmtblDatalogs::cmdFindRecord_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmtblDatalogs::cmdPrint_Click);
    // i is captured by value, so each delete button passes its own index 0, 1 or 2.
    for (int i = 0; i < 3; ++i)
        connect(cmdDelete[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdDelete_Click(i); });
    connect(cmdClose, &QPushButton::clicked, this, &frmtblDatalogs::cmdClose_Click);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {cmdFindRecord, cmdPrint, cmdDelete[0], cmdDelete[1], cmdDelete[2], cmdClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsPage);
    layout->addWidget(datPrimaryRS);
    layout->addLayout(buttons);

    // Runs while the dialog is being built, before openDatalogRecordForm sets OK; Form_Load does
    // not read OK.
    Form_Load();
}

// Repeats unload's resets, so the cursors and gDatalogViewOpen are restored even when unload never
// ran.
frmtblDatalogs::~frmtblDatalogs()
{
    setWaitCursor(false);
    m_normalPointer.set(false);
    m_services.state.gDatalogViewOpen = 0;
}

void frmtblDatalogs::buildFields(QWidget* page)
{
    const auto& fields = DatalogRecord::fields();
    const QFont fixed = FixedPitchFont();
    // Box 0 shows the database's ID and is read-only. The other boxes are limited to their field's
    // width, and a label is made only where the field has a caption; otherwise lblLabels stays
    // null.
    for (int i = 0; i < DatalogRecord::kFieldCount; ++i) {
        const DatalogField& f = fields[static_cast<size_t>(i)];
        auto* box = new QLineEdit(page);
        box->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        if (i == 0) {
            box->setReadOnly(true);  // numbered by the database
        } else {
            box->setMaxLength(f.width);
        }
        if (isValueField(i))
            box->setAlignment(Qt::AlignRight);
        if (isUnitsField(i))
            box->setFont(fixed);
        // The width is measured from chars+1 'M's, taken at three quarters, plus 12 pixels. A
        // 10-character field measures 11 'M's; the ID box measures 9.
        const int chars = i == 0 ? 8 : f.width;
        box->setFixedWidth(
            box->fontMetrics().horizontalAdvance(QString(chars + 1, QLatin1Char('M'))) * 3 / 4 +
            12);
        txtFields[static_cast<size_t>(i)] = box;
        if (*f.caption) {
            auto* label = new QLabel(QString::fromLatin1(f.caption), page);
            label->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
            label->setBuddy(box);
            lblLabels[static_cast<size_t>(i)] = label;
        }
    }

    auto box = [this](int i) { return txtFields[static_cast<size_t>(i)]; };
    auto label = [this](int i) { return lblLabels[static_cast<size_t>(i)]; };
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    // Left: the record's head and its channels; right: faults and reserved lines.
    int row = 0;
    grid->addWidget(label(0), row, 0);
    grid->addWidget(box(0), row++, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(label(DatalogRecord::kSite), row, 0);
    grid->addWidget(box(DatalogRecord::kSite), row++, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(label(DatalogRecord::kDate), row, 0);
    auto* dateTime = new QHBoxLayout;
    dateTime->addWidget(box(DatalogRecord::kDate));
    dateTime->addWidget(label(DatalogRecord::kTime));
    dateTime->addWidget(box(DatalogRecord::kTime));
    dateTime->addStretch();
    grid->addLayout(dateTime, row++, 1, 1, 3);
    grid->addWidget(label(DatalogRecord::kRecord), row, 0);
    grid->addWidget(box(DatalogRecord::kRecord), row++, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(label(DatalogRecord::kStatus), row, 0);
    grid->addWidget(box(DatalogRecord::kStatus), row++, 1, 1, 3, Qt::AlignLeft);
    // Each channel row has the first box's label in column 0 and its three boxes in columns 1 to
    // 3.
    for (int k = 0; k < DatalogRecord::kChannels; ++k) {
        const int f = DatalogRecord::kFirstChannel + 3 * k;
        grid->addWidget(label(f), row, 0);
        grid->addWidget(box(f), row, 1);
        grid->addWidget(box(f + 1), row, 2);
        grid->addWidget(box(f + 2), row++, 3);
    }
    // Fault lines restart at row 0 in columns 5 and 6. Column 4 is a 24-pixel gap, and the stretch
    // in column 7 keeps the grid packed to the left.
    row = 0;
    for (int f = DatalogRecord::kFirstFault; f < DatalogRecord::kFieldCount; ++f) {
        grid->addWidget(label(f), row, 5);
        grid->addWidget(box(f), row++, 6);
    }
    grid->setColumnMinimumWidth(4, 24);
    grid->setColumnStretch(7, 1);
}

void frmtblDatalogs::Form_Load()
{
    CenterForm(this);
    // The opener's hourglass ends here; the user browses, finds and deletes with a normal
    // pointer, even when the form was opened from inside other work's wait.
    EndHandedWaitCursor(m_services);
    // The flag is cleared again by unload and the destructor, so it holds only while this form is
    // open.
    m_normalPointer.set(true);
    m_services.state.gDatalogViewOpen = 1;
}

void frmtblDatalogs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show queues activation; a later show, for example after a restore, does not
    // start a second load or retrieval.
    if (m_activated)
        return;
    m_activated = true;
    // Runs once the form is on screen, from the event loop of its modal display.
    QTimer::singleShot(0, this, &frmtblDatalogs::Form_Activate);
}

void frmtblDatalogs::Form_Activate()
{
    // A close between show and the timer has already unloaded the form.
    if (m_unloaded)
        return;
    // A retrieval counts as failed until it has run to an end of its own.
    if (OK)
        m_services.state.gRetrievalFailed = true;
    m_db = OpenDatalogDatabase(m_services);
    // No database: the dialog closes at once.
    if (!m_db) {
        unload();
        return;
    }
    m_ids = m_db->ids();
    // An unreadable table is not an empty one.
    if (m_ids.empty() && m_db->count() < 0) {
        databaseError(m_db->lastError());
        unload();
        return;
    }
    // View mode: an empty database shows a message and closes; otherwise the first record is
    // shown. moveTo(0) is not refused here, because with no m_current leaveRecord returns true.
    if (!OK) {
        if (m_ids.empty()) {
            m_services.prompts().MsgBox(QStringLiteral("No records in Database"), mbOKOnly,
                                        QStringLiteral("Database Message"));
            unload();
            return;
        }
        moveTo(0);
        return;
    }

    // Retrieval mode: every button except Close is disabled and every box is read-only, so the
    // user cannot move or edit while the retrieval writes into the boxes.
    setWaitCursor(true);
    for (QPushButton* b : {cmdDelete[0], cmdDelete[1], cmdDelete[2], cmdFindRecord, cmdPrint,
                           datFirst, datPrevious, datNext, datLast})
        b->setEnabled(false);
    for (QLineEdit* box : txtFields)
        box->setReadOnly(true);
    GetDatabaseRecords();
    unload();
    // If the form was closed during the retrieval, unload already ran with m_retrieving set and
    // kept m_db open, and the unload call above returns early; this releases the database.
    m_db.reset();
}

void frmtblDatalogs::GetDatabaseRecords()
{
    // While set, a close taken during the run's DoEvents ends the device transaction and keeps
    // m_db for the job still using it.
    m_retrieving = true;
    DatalogRetrieval job(m_services, *m_db, *this);
    using End = DatalogRetrieval::End;
    const End end = job.run();
    // Only a link error, a database error or a duplicate counts as failed; any other end clears
    // the flag.
    m_services.state.gRetrievalFailed =
        end == End::LinkError || end == End::DatabaseError || end == End::Duplicate;
    m_retrieving = false;
}

void frmtblDatalogs::showRecord(const DatalogRecord& record)
{
    // Shows a record as it arrives from the device. The ID box is cleared because the record has
    // no ID yet, and repaint draws at once because the retrieval loop is still running.
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        txtFields[static_cast<size_t>(i)]->setText(record[i]);
    txtFields[0]->clear();
    repaint();
}

void frmtblDatalogs::recordStored(const DatalogRecord& record)
{
    // Appends the new ID and makes it current. With 5 IDs loaded before the run, the first stored
    // record gives m_pos 5 and caption "Record: 6".
    m_ids.push_back(record.ID);
    m_pos = static_cast<int>(m_ids.size()) - 1;
    m_current = record;
    txtFields[0]->setText(QString::number(record.ID));
    datCaption->setText(kRecordCaption + QString::number(position()));
    repaint();
}

void frmtblDatalogs::DoEvents()
{
    // Lets the retrieval pump events through the clock service, which is how a close reaches
    // unload during a run.
    m_services.clock().DoEvents();
}

DatalogRecord frmtblDatalogs::boxes() const
{
    // ID stays at its default; leaveRecord copies the shown record's ID in. fitWidths runs before
    // the fields are compared with the stored ones.
    DatalogRecord r;
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        r[i] = txtFields[static_cast<size_t>(i)]->text();
    r.fitWidths();
    return r;
}

bool frmtblDatalogs::leaveRecord()
{
    // True means the record may be left. Retrieval mode, no current record or no database leaves
    // nothing to save.
    if (OK || !m_current || !m_db)
        return true;
    DatalogRecord edited = boxes();
    edited.ID = m_current->ID;
    bool changed = false;
    // Any one differing field makes the record count as changed; identical boxes never cause a
    // write.
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        changed = changed || edited[i] != (*m_current)[i];
    if (!changed)
        return true;
    // Date is a date: a text that is not one would be stored without a date to sort, find or
    // delete it by. An unchanged Date is let be, so older records stay editable.
    QString& date = edited[DatalogRecord::kDate];
    if (date != (*m_current)[DatalogRecord::kDate]) {
        const std::optional<QDate> parsed = parseRecordDate(date);
        if (!parsed) {
            m_services.prompts().MsgBox(QStringLiteral("Data error event hit err:Date \"") +
                                            date.trimmed() +
                                            QStringLiteral("\" is not a date (mm/dd/yyyy)."),
                                        mbOKOnly, kAppTitle);
            // Returning false keeps the user on the record with the text still in the boxes, and
            // m_current is left unchanged.
            return false;
        }
        // The accepted date is stored in FormatDate's form, so "3/7/2022" and "03/07/2022" are
        // written alike.
        date = FormatDate(*parsed);
    }
    if (!m_db->update(edited)) {
        m_services.prompts().MsgBox(QStringLiteral("Data error event hit err:") + m_db->lastError(),
                                    mbOKOnly, kAppTitle);
        return false;
    }
    // From now on the saved text is the baseline, so leaving again does not write a second time.
    m_current = edited;
    return true;
}

void frmtblDatalogs::moveTo(int index)
{
    if (!leaveRecord())
        return;
    m_pos = index;
    showCurrent();
}

void frmtblDatalogs::showCurrent()
{
    m_current.reset();
    // An index out of range, including -1, blanks every box and leaves only the caption prefix.
    if (m_pos >= 0 && m_pos < recordCount())
        m_current = m_db->record(m_ids[static_cast<size_t>(m_pos)]);
    for (int i = 1; i < DatalogRecord::kFieldCount; ++i)
        txtFields[static_cast<size_t>(i)]->setText(m_current ? (*m_current)[i] : QString());
    txtFields[0]->setText(m_current ? QString::number(m_current->ID) : QString());
    datCaption->setText(m_pos >= 0 ? kRecordCaption + QString::number(position()) : kRecordCaption);
}

void frmtblDatalogs::MoveFirst()
{
    if (!m_ids.empty())
        moveTo(0);
}

void frmtblDatalogs::MovePrevious()
{
    if (m_pos > 0)
        moveTo(m_pos - 1);
}

void frmtblDatalogs::MoveNext()
{
    // At the last index, m_pos+1 equals the count, so nothing happens.
    if (m_pos + 1 < recordCount())
        moveTo(m_pos + 1);
}

void frmtblDatalogs::MoveLast()
{
    if (!m_ids.empty())
        moveTo(recordCount() - 1);
}

void frmtblDatalogs::cmdFindRecord_Click()
{
    if (!m_db)
        return;
    std::optional<FindCriterion> criterion;
    {
        frmFindInDatabase find(m_services, this);
        // The find dialog runs even when there are no records; it reports nothing when closed
        // without a criterion.
        find.exec();
        criterion = find.criterion();
    }
    if (m_ids.empty())
        return;
    // Moving to the first record saves the shown record's edits before the search, and a cancelled
    // search leaves the view on the first record.
    MoveFirst();
    if (!criterion)
        return;
    const std::optional<qint64> id = std::holds_alternative<qint64>(*criterion)
                                         ? m_db->findId(std::get<qint64>(*criterion))
                                         : m_db->findDate(std::get<QDate>(*criterion));
    // lower_bound assumes m_ids is ascending. An ID the database finds that is not in the list is
    // reported as missing.
    const auto at = id ? std::lower_bound(m_ids.begin(), m_ids.end(), *id) : m_ids.end();
    if (at == m_ids.end() || *at != *id) {
        m_services.prompts().MsgBox(QStringLiteral("Requested record does not exist"),
                                    mbOKOnly | mbExclamation, QStringLiteral("Record Find Error"));
        MoveFirst();
        return;
    }
    // The distance from begin is the index, so the caption shows index+1.
    moveTo(static_cast<int>(at - m_ids.begin()));
}

void frmtblDatalogs::cmdPrint_Click()
{
    auto text = [this](int field) { return txtFields[static_cast<size_t>(field)]->text(); };
    // Printed from the boxes' text rather than the stored record, so unsaved edits are printed as
    // shown. Channels print one line per triple, and faults one line per field.
    QStringList lines{QStringLiteral("Norvane KQ-7400 Database Datalog"),
                      QString(),
                      text(DatalogRecord::kSite),
                      text(DatalogRecord::kDate) + QLatin1Char(' ') + text(DatalogRecord::kTime),
                      text(DatalogRecord::kRecord),
                      text(DatalogRecord::kStatus)};
    for (int k = 0; k < DatalogRecord::kChannels; ++k) {
        const int f = DatalogRecord::kFirstChannel + 3 * k;
        lines << text(f) + QLatin1Char(' ') + text(f + 1) + QLatin1Char(' ') + text(f + 2);
    }
    for (int f = DatalogRecord::kFirstFault; f < DatalogRecord::kFieldCount; ++f)
        lines << text(f);
    const QString document = lines.join(kCrLf);
    const QFont font = FixedPitchFont();
    // PrintCopies calls the lambda with each printer choice; document and font are captured by
    // reference and outlive the call.
    PrintCopies(m_services, [&](const PrinterChoice& choice) {
        return m_services.printer().printText(choice, QStringLiteral("KQ-7400 Database Datalog"),
                                              document, font);
    });
}

void frmtblDatalogs::cmdDelete_Click(int index)
{
    if (!m_db)
        return;
    AppState& s = m_services.state;
    switch (index) {
        case 0: {
            // Delete Current removes by ID without leaveRecord, so edits in the boxes go with the
            // row.
            if (m_pos < 0 || m_pos >= recordCount())
                return;
            if (!m_db->remove(m_ids[static_cast<size_t>(m_pos)])) {
                databaseError(m_db->lastError());
                return;
            }
            m_current.reset();
            m_ids.erase(m_ids.begin() + m_pos);
            // Keeps the position on a record. Deleting position 3 of 3 (m_pos 2) leaves 2 IDs and
            // m_pos 1; deleting the only record gives -1 and blank boxes.
            m_pos = std::min(m_pos, recordCount() - 1);
            showCurrent();
            return;
        }
        case 1:
            // The answer is kept in the shared state as well as tested here.
            s.gMsgAnswer = m_services.prompts().MsgBox(
                QStringLiteral("This Will DELETE ALL Records, ARE YOU SURE?"), mbOKCancel,
                QStringLiteral("Delete ALL Records Warning"));
            if (s.gMsgAnswer != mbOK)
                return;
            bulkDelete([this] { return m_db->removeAll(); });
            return;
        case 2: {
            std::optional<SiteDateRange> range;
            {
                frmDeleteDateRange window(m_services, this);
                window.exec();
                // range is empty when the dialog was closed without a choice.
                range = window.range();
            }
            if (!range)
                return;
            // The shown record's edit counts as leaving it would, so the number asked about is
            // the number deleted.
            if (!leaveRecord())
                return;
            // A negative count is a read error, not zero matches.
            const qint64 n = m_db->countRange(range->site, range->start, range->stop);
            if (n < 0) {
                databaseError(m_db->lastError());
                return;
            }
            // With n 1 the message reads "1 Record"; any other count uses "Records".
            s.gMsgAnswer = m_services.prompts().MsgBox(
                QStringLiteral("This Will DELETE %1 %2 of Site %3 from %4 to %5, ARE YOU SURE?")
                    .arg(n)
                    .arg(n == 1 ? QStringLiteral("Record") : QStringLiteral("Records"), range->site,
                         FormatDate(range->start), FormatDate(range->stop)),
                mbOKCancel, QStringLiteral("Delete Records Warning"));
            if (s.gMsgAnswer != mbOK)
                return;
            // range is captured by reference; bulkDelete calls the lambda before this function
            // returns.
            bulkDelete([this, &range] {
                return m_db->removeRange(range->site, range->start, range->stop);
            });
            return;
        }
        default:
            return;
    }
}

void frmtblDatalogs::bulkDelete(const std::function<bool()>& remove)
{
    // Edits to the shown record are kept before the rows go.
    leaveRecord();
    // Cleared before the delete so nothing later compares against a row that may be gone.
    m_current.reset();
    if (!remove()) {
        databaseError(m_db->lastError());
        // On failure the form stays open and re-reads the IDs from the database, then clamps the
        // position to the new count.
        m_ids = m_db->ids();
        m_pos = std::min(m_pos, recordCount() - 1);
        showCurrent();
        return;
    }
    // The user reopens the view to see what is left.
    unload();
}

void frmtblDatalogs::databaseError(const QString& description)
{
    m_services.prompts().MsgBox(description, mbOKOnly, QStringLiteral("Database Error"));
}

void frmtblDatalogs::cmdClose_Click()
{
    // If the save is refused, the record is forgotten, so unload does not try it again.
    if (!leaveRecord())
        m_current.reset();  // the refused edit has been shown; closing drops it
    unload();
}

void frmtblDatalogs::reject()
{
    // Escape and the title-bar close come through here, so they save edits the same way as Close.
    cmdClose_Click();
}

void frmtblDatalogs::unload()
{
    // unload can be reached from a close during retrieval and again from Form_Activate; only the
    // first call acts.
    if (m_unloaded)
        return;
    m_unloaded = true;
    setWaitCursor(false);
    m_normalPointer.set(false);
    m_services.state.gDatalogViewOpen = 0;
    // A request the device leaves unanswered would otherwise hold the line through its retries.
    if (m_retrieving)
        EndTransaction(m_services);
    // The file is let go as the form closes; a running retrieval still holds it until it has
    // seen the close, and the form's activation ends it then.
    m_current.reset();
    m_ids.clear();
    m_pos = -1;
    if (!m_retrieving)
        m_db.reset();
    // Ends exec, which then returns in openDatalogRecordForm.
    QDialog::done(QDialog::Accepted);
}

void frmtblDatalogs::setWaitCursor(bool on)
{
    m_waitCursor.set(on);
}

void openDatalogRecordForm(Services& services, QWidget* owner, bool OK)
{
    frmtblDatalogs form(services, owner);
    // OK must be set before exec, because the deferred Form_Activate reads it when the form is
    // first shown.
    form.OK = OK;
    form.exec();
}

}  // namespace kq
