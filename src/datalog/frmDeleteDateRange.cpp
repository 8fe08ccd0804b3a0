/*
 * Collects a site name and a start/stop date pair for deleting records; the deleting itself is
 * left to the caller. The constructor builds an editable site box and two calendar date pickers,
 * then Form_Load centres the window and sets both dates to today from the services clock. The
 * first showing fills the site list from the database. Delete stores the three values in m_range
 * and accepts, while Cancel, Escape or closing the window clears m_range and rejects, so range()
 * holds a value only after Delete.
 */
#include "frmDeleteDateRange.h"

#include "DatalogDatabase.h"

#include <Forms.h>
#include <Services.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

frmDeleteDateRange::frmDeleteDateRange(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmDeleteDateRange"));
    setWindowTitle(QStringLiteral("Delete Record by Site and Date Range"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    cboSite = new QComboBox(this);
    cboSite->setObjectName(QStringLiteral("cboSite"));
    cboSite->setEditable(true);
    // A name can be typed as well as picked; NoInsert keeps typed text out of the list, and
    // cmdDelete_Click takes the current text as it stands.
    cboSite->setInsertPolicy(QComboBox::NoInsert);
    cboSite->setMinimumContentsLength(30);
    auto picker = [this](const QString& name) {
        auto* p = new QDateEdit(this);
        p->setObjectName(name);
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        return p;
    };
    DTPicker1 = picker(QStringLiteral("DTPicker1"));
    DTPicker2 = picker(QStringLiteral("DTPicker2"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    // Neither button becomes the default just because it has focus.
    cmdDelete->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdDelete, &QPushButton::clicked, this, &frmDeleteDateRange::cmdDelete_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDeleteDateRange::cmdCancel_Click);

    auto* site = new QHBoxLayout;
    site->addWidget(new QLabel(QStringLiteral("Site to Delete: "), this));
    site->addWidget(cboSite, 1);
    auto* frame = new QGroupBox(QStringLiteral("Delete by Date Range"), this);
    auto* dates = new QGridLayout(frame);
    dates->addWidget(new QLabel(QStringLiteral("Start Date"), frame), 0, 0);
    dates->addWidget(new QLabel(QStringLiteral("Stop Date"), frame), 0, 1);
    dates->addWidget(DTPicker1, 1, 0);
    dates->addWidget(DTPicker2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(site);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    Form_Load();
}

void frmDeleteDateRange::Form_Load()
{
    CenterForm(this);
    const QDate today = m_services.clock().now().date();
    DTPicker1->setDate(today);
    DTPicker2->setDate(today);
}

void frmDeleteDateRange::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs every time the window is shown; the flag limits the database read to the
    // first showing.
    if (m_activated)
        return;
    m_activated = true;
    Form_Activate();
}

void frmDeleteDateRange::Form_Activate()
{
    // The site list comes from a connection of this window's own, closed once it is read.
    const auto db = OpenDatalogDatabase(m_services);
    // With no database, the site list stays empty and the dialog stays open.
    if (!db)
        return;
    const QStringList sites = db->sites();
    // The message is shown and the box is left as it was; the user can still type a site or
    // cancel.
    if (sites.isEmpty()) {
        m_services.prompts().MsgBox(QStringLiteral("No records in Database"), mbOKOnly,
                                    QStringLiteral("Database Error"));
        return;
    }
    cboSite->clear();
    cboSite->addItems(sites);
    cboSite->setCurrentIndex(0);
    cboSite->repaint();
}

void frmDeleteDateRange::cmdDelete_Click()
{
    // The values are captured at the moment of the click; the caller reads them through range()
    // after exec returns.
    m_range = SiteDateRange{cboSite->currentText(), DTPicker1->date(), DTPicker2->date()};
    QDialog::done(QDialog::Accepted);
}

void frmDeleteDateRange::cmdCancel_Click()
{
    // Resetting here means every rejection path leaves range() empty, even though Delete would
    // already have closed the dialog.
    m_range.reset();
    QDialog::done(QDialog::Rejected);
}

void frmDeleteDateRange::reject()
{
    // Escape and the title-bar close both come through reject, so routing them here clears m_range
    // the same way the Cancel button does.
    cmdCancel_Click();
}

}  // namespace kq
