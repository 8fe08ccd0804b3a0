/*
 * Asks for one search key, either a record ID typed as digits or a date from a calendar picker,
 * and hands it back as a FindCriterion. Two Enable buttons switch between the modes. On first
 * showing, the ID box is empty, greyed and disabled, and the picker is active on today's date. A
 * date picked by the user is stored as text in m_pickedDate, and cmdFind_Click weighs that
 * together with the ID text to choose what to return. Find always accepts; Cancel, Escape and
 * closing the window reject with no criterion.
 */
#include "frmFindInDatabase.h"

#include <DateText.h>
#include <Forms.h>
#include <Services.h>
#include <TextRoutines.h>

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace kq {

frmFindInDatabase::frmFindInDatabase(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmFindInDatabase"));
    setWindowTitle(QStringLiteral("Find Record in Database"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    medRecordID = new QLineEdit(this);
    medRecordID->setObjectName(QStringLiteral("medRecordID"));
    // Only zero to twelve digits get through, so the text is either empty or a non-negative number
    // far below the qint64 limit (999999999999 is about 10^12, while the limit is about
    // 9.2×10^18).
    medRecordID->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,12}")), medRecordID));
    cmdEnable[0] = button(QStringLiteral("cmdEnable_0"), QStringLiteral("&Enable"));
    cmdEnable[1] = button(QStringLiteral("cmdEnable_1"), QStringLiteral("&Enable"));
    DTPicker1 = new QDateEdit(this);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setCalendarPopup(true);
    DTPicker1->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    cmdFind = button(QStringLiteral("cmdFind"), QStringLiteral("&Find Record"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    connect(cmdEnable[0], &QPushButton::clicked, this, [this] { cmdEnable_Click(0); });
    connect(cmdEnable[1], &QPushButton::clicked, this, [this] { cmdEnable_Click(1); });
    connect(cmdFind, &QPushButton::clicked, this, &frmFindInDatabase::cmdFind_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFindInDatabase::cmdCancel_Click);
    // m_pickedDate marks that the user changed the date; Form_Activate blocks this signal when it
    // sets today's date, so the default date leaves it empty.
    connect(DTPicker1, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { m_pickedDate = FormatDate(date); });

    auto* idFrame = new QGroupBox(QStringLiteral(" Find Record by ID # "), this);
    auto* idLayout = new QHBoxLayout(idFrame);
    idLayout->addWidget(new QLabel(QStringLiteral("Enter Record ID to Find:"), idFrame));
    idLayout->addWidget(medRecordID);
    idLayout->addWidget(cmdEnable[0]);
    auto* dateFrame = new QGroupBox(QStringLiteral(" Find Record by Date "), this);
    auto* dateLayout = new QHBoxLayout(dateFrame);
    dateLayout->addWidget(new QLabel(QStringLiteral("Enter Record Date to Find:"), dateFrame));
    dateLayout->addWidget(DTPicker1);
    dateLayout->addWidget(cmdEnable[1]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(idFrame);
    layout->addWidget(new QLabel(QStringLiteral("OR"), this), 0, Qt::AlignHCenter);
    layout->addWidget(dateFrame);
    layout->addLayout(buttons);

    Form_Load();
}

void frmFindInDatabase::Form_Load()
{
    CenterForm(this);
}

void frmFindInDatabase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    Form_Activate();
}

void frmFindInDatabase::Form_Activate()
{
    // The dialog starts in date mode, with no criterion carried over.
    m_criterion.reset();
    medRecordID->clear();
    setIdBoxEnabled(false);
    DTPicker1->setEnabled(true);
    {
        const QSignalBlocker quiet(DTPicker1);
        DTPicker1->setDate(m_services.clock().now().date());
    }
    DTPicker1->setFocus();
}

void frmFindInDatabase::setIdBoxEnabled(bool on)
{
    medRecordID->setEnabled(on);
    QPalette p = medRecordID->palette();
    // A disabled box takes the window colour instead of the base colour, so it looks greyed; both
    // colours come from the dialog's own palette.
    p.setColor(QPalette::Base,
               on ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    medRecordID->setPalette(p);
}

void frmFindInDatabase::cmdEnable_Click(int index)
{
    if (index == 0) {
        setIdBoxEnabled(true);
        medRecordID->setFocus();
        DTPicker1->setEnabled(false);
        // Switching to ID mode forgets any picked date, so cmdFind_Click takes the ID as long as
        // the box is not empty.
        m_pickedDate.clear();
    } else {
        // Switching to date mode empties the ID box, which makes cmdFind_Click return the picker's
        // date; m_pickedDate keeps whatever it held.
        medRecordID->clear();
        medRecordID->repaint();
        setIdBoxEnabled(false);
        DTPicker1->setEnabled(true);
        DTPicker1->setFocus();
    }
}

void frmFindInDatabase::cmdFind_Click()
{
    const QString id = Trim(medRecordID->text());
    // Example: an empty ID returns the picker's date, whether or not one was picked; ID "42" with
    // no picked date returns 42; an ID together with a picked date sets nothing.
    if (id.isEmpty())
        m_criterion = DTPicker1->date();
    else if (m_pickedDate.isEmpty())
        m_criterion = id.toLongLong();
    else
        m_criterion.reset();
    // The dialog is accepted even when m_criterion is empty, so callers must check criterion()
    // rather than the exec result.
    QDialog::done(QDialog::Accepted);
}

void frmFindInDatabase::cmdCancel_Click()
{
    m_criterion.reset();
    QDialog::done(QDialog::Rejected);
}

void frmFindInDatabase::reject()
{
    // Escape and the window close come through here, so every rejection clears m_criterion.
    cmdCancel_Click();
}

}  // namespace kq
