/*
 * Builds a small dialog that offers to compact the datalog database file in the services' folder
 * and reports the outcome in a message box. The constructor lays out the two buttons and calls
 * Form_Load, which records the folder path. A compact click disables both buttons, runs
 * CompactDatabase on that folder plus kDatabaseFileName under a wait cursor, shows either the
 * success text or the failure text, and closes the dialog as accepted in both cases. openCompactDB
 * shows the dialog modally and returns once it closes.
 */
#include "frmCompactDB.h"

#include "DatalogDatabase.h"

#include <Forms.h>
#include <Services.h>

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

frmCompactDB::frmCompactDB(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmCompactDB"));
    setWindowTitle(QStringLiteral("Database Compact"));

    Frame1 = new QGroupBox(QStringLiteral(" Database Options "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frameLayout = new QVBoxLayout(Frame1);
    cmdCompact[0] = new QPushButton(QStringLiteral("&Compact Database"), Frame1);
    cmdCompact[0]->setObjectName(QStringLiteral("cmdCompact0"));
    cmdCompact[0]->setToolTip(QStringLiteral("Compacts Database to JET 4.0"));
    cmdCompact[0]->setAutoDefault(false);
    frameLayout->addWidget(cmdCompact[0]);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), Frame1);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Exits without changes."));
    cmdCancel->setDefault(true);
    frameLayout->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);

    // The index is passed through to keep the handler's indexed signature; the array holds only
    // index 0.
    connect(cmdCompact[0], &QPushButton::clicked, this, [this] { cmdCompact_Click(0); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmCompactDB::cmdCancel_Click);
    Form_Load();
}

void frmCompactDB::Form_Load()
{
    adjustSize();
    CenterForm(this);
    // The trailing slash lets cmdCompact_Click append the file name directly.
    m_folder = m_services.folder().path() + QLatin1Char('/');
}

void frmCompactDB::cmdCompact_Click(int)
{
    // A large database takes a while: show that before the work starts.
    cmdCompact[0]->setEnabled(false);
    // The buttons are never enabled again, because the dialog closes as soon as the work and the
    // message are done.
    cmdCancel->setEnabled(false);
    CompactResult result;
    {
        // The hourglass lives only in this block, so the normal cursor is back before either
        // message box appears.
        const WaitCursor hourglass(true);
        repaint();
        // stepCheck is handed over as it stands; it is an empty std::function unless it was
        // assigned before the click.
        result = CompactDatabase(m_folder + kDatabaseFileName, stepCheck);
    }

    if (result.ok()) {
        m_services.prompts().MsgBox(QStringLiteral("The compact was successful!"), mbOKOnly,
                                    QStringLiteral("Database Compact"));
    } else {
        QString text = QStringLiteral("The compact was not successful. ");
        // A damaged or foreign file is named as every window names it; no open window is to
        // blame.
        if (result.outcome == CompactResult::Outcome::Damaged ||
            result.outcome == CompactResult::Outcome::Foreign) {
            text += result.detail;
        } else {
            text += QStringLiteral("Make sure the database is not open.");
            // Other causes than an open database are named, so the user is not sent looking
            // for a window that is not there.
            if (!result.detail.isEmpty())
                text += QStringLiteral("\r\n\r\n") + result.detail;
        }
        m_services.prompts().MsgBox(text, mbOKOnly | mbExclamation,
                                    QStringLiteral("Database Compact Error"));
    }
    // The dialog is accepted even after a failure, so the exec result does not tell success from
    // failure.
    accept();
}

void frmCompactDB::cmdCancel_Click()
{
    reject();
}

void openCompactDB(Services& services, QWidget* owner)
{
    frmCompactDB form(services, owner);
    // exec blocks until the dialog closes; the form lives on the stack and is destroyed on return.
    form.exec();
}

}  // namespace kq
