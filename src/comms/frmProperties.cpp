/*
 * Collects how the monitor should reach a panel: a node number, then either the direct cable or a
 * modem call with a phone-book site, number and line device. Form_Load fills the boxes from the
 * shared application state, the telephony control and the phone-book file. Each closing path
 * writes its answer into that state (gConnectType "D", "M" or "N", plus node, dial string, site
 * and device index) and ends through unload. Because unload always reports Accepted, the dialog's
 * result never tells the answers apart; only the state does. A bad node number is caught when the
 * node box loses focus, and again by Connect and Dial.
 */
#include "frmProperties.h"

#include <Forms.h>
#include <ProgramFolder.h>
#include <Services.h>
#include <Telephony.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kAddLabel = QStringLiteral("Add Label");

}  // namespace

// Every widget is built and wired before Form_Load runs last, because Form_Load writes into the
// boxes and the phone book.
frmProperties::frmProperties(Services& services, Telephony* tapi, QWidget* parent)
    : QDialog(parent), m_services(services), m_tapi(tapi)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* node = new QGroupBox(QStringLiteral(" KQ-7400 Node Number "), this);
    auto* nodeLayout = new QHBoxLayout(node);
    txtNodeID = new QLineEdit(node);
    txtNodeID->setObjectName(QStringLiteral("txtNodeID"));
    txtNodeID->setMaximumWidth(50);
    // Lets eventFilter see this box losing focus, which is where a mistyped node number is caught.
    txtNodeID->installEventFilter(this);
    nodeLayout->addWidget(txtNodeID);
    nodeLayout->addWidget(new QLabel(QStringLiteral("Valid Values are 01 - 99."), node));
    nodeLayout->addStretch(1);

    auto* direct = new QGroupBox(QStringLiteral("Direct Connection"), this);
    auto* directLayout = new QHBoxLayout(direct);
    lblComPort = NamedLabel("lblComPort", direct);
    cmdConnect = NamedButton("cmdConnect", QStringLiteral("Co&nnect"), direct);
    directLayout->addWidget(lblComPort);
    directLayout->addStretch(1);
    directLayout->addWidget(cmdConnect);

    auto* modem = new QGroupBox(QStringLiteral("Modem Connection"), this);
    auto* modemLayout = new QGridLayout(modem);
    cboSiteName = new QComboBox(modem);
    cboSiteName->setObjectName(QStringLiteral("cboSiteName"));
    cboSiteName->setEditable(true);
    // No completion: a new site's name is saved exactly as typed, never as an older one.
    cboSiteName->setCompleter(nullptr);
    // The list grows only by Save.
    cboSiteName->setInsertPolicy(QComboBox::NoInsert);
    txtNumber = new QLineEdit(modem);
    txtNumber->setObjectName(QStringLiteral("txtNumber"));
    cmdSaveNumber = NamedButton("cmdSaveNumber", QStringLiteral("&Save"), modem);
    cboDevice = new QComboBox(modem);
    cboDevice->setObjectName(QStringLiteral("cboDevice"));
    cmdConfigDev = NamedButton("cmdConfigDev", QStringLiteral("C&onfigure"), modem);
    cmdDial = NamedButton("cmdDial", QStringLiteral("&Dial"), modem);
    modemLayout->addWidget(new QLabel(QStringLiteral("Site Name:"), modem), 0, 0);
    modemLayout->addWidget(cboSiteName, 0, 1);
    modemLayout->addWidget(new QLabel(QStringLiteral("Telephone Number:"), modem), 1, 0);
    modemLayout->addWidget(txtNumber, 1, 1);
    modemLayout->addWidget(cmdSaveNumber, 1, 2);
    modemLayout->addWidget(new QLabel(QStringLiteral("Connect Using:"), modem), 2, 0);
    modemLayout->addWidget(cboDevice, 2, 1);
    modemLayout->addWidget(cmdConfigDev, 2, 2);
    modemLayout->addWidget(cmdDial, 3, 2);
    modemLayout->setColumnStretch(1, 1);

    cmdCancel = NamedButton("cmdCancel", QStringLiteral("&Cancel"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(node);
    layout->addWidget(direct);
    layout->addWidget(modem);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(cmdConnect, &QPushButton::clicked, this, &frmProperties::cmdConnect_Click);
    connect(cmdDial, &QPushButton::clicked, this, &frmProperties::cmdDial_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProperties::cmdCancel_Click);
    connect(cmdSaveNumber, &QPushButton::clicked, this, &frmProperties::cmdSaveNumber_Click);
    connect(cmdConfigDev, &QPushButton::clicked, this, &frmProperties::cmdConfigDev_Click);
    // activated comes only from a user's pick, so filling the list in Form_Load does not overwrite
    // the number box through this slot.
    connect(cboSiteName, &QComboBox::activated, this, &frmProperties::cboSiteName_Click);
    // A device is checked as soon as it is picked. The result is dropped here, but a refused pick
    // still shows its message.
    connect(cboDevice, &QComboBox::activated, this, [this] { cboDevice_Validate(); });

    // The width is fixed and the height follows the layout, so the three groups are never
    // squeezed.
    resize(440, sizeHint().height());
    Form_Load();
}

frmProperties::~frmProperties()
{
    // Hiding the dialog on its way out moves the focus off the site box, and the box may then
    // report a choice: nothing of this window is left to take it.
    QObject::disconnect(cboSiteName, nullptr, this, nullptr);
    QObject::disconnect(cboDevice, nullptr, this, nullptr);
}

QString frmProperties::phoneBookPath() const
{
    return resolveFileName(m_services.folder().file(kPhoneBookFile));
}

void frmProperties::Form_Load()
{
    AppState& s = m_services.state;
    // While this is 0, cboSiteName_Click ignores picks, so a half-filled list cannot set the
    // number box.
    s.gFormLoaded = 0;
    // Until a button answers, the dialog counts as cancelled.
    s.gConnectType = QStringLiteral("N");
    CenterForm(this);
    lblComPort->setText(QStringLiteral("Comport") + QString::number(s.iComPort));
    txtNodeID->setText(QStringLiteral("01"));
    repaint();

    cboDevice->clear();
    if (m_tapi) {
        m_tapi->ListLineDevices(*cboDevice);
        // The stored device index is only applied if the list actually has that many entries.
        // Otherwise the box keeps whatever the device listing selected.
        const int index = m_tapi->LineDeviceIndex();
        if (index >= 0 && index < cboDevice->count())
            cboDevice->setCurrentIndex(index);
    }

    cboSiteName->clear();
    m_records.clear();
    QFile file(phoneBookPath());
    if (file.open(QIODevice::ReadOnly)) {
        // Sites are added in file order, so a combo index is also an index into m_records;
        // cboSiteName_Click relies on this.
        m_records = ReadPhoneBook(file.readAll());
        for (const PhoneRecord& record : m_records)
            cboSiteName->addItem(record.site);
        if (!m_records.empty()) {
            txtNumber->setText(m_records.front().number);
            cboSiteName->setCurrentIndex(0);
            // The box is editable, so its text is set as well as its index. The first site and its
            // number show together.
            cboSiteName->setEditText(m_records.front().site);
        }
    }
    s.gFormLoaded = 1;
}

void frmProperties::cboSiteName_Click(int index)
{
    if (m_services.state.gFormLoaded != 1)
        return;
    // An editable box can report an index with no record behind it, such as -1 when nothing is
    // selected. Such picks change nothing.
    if (index < 0 || index >= static_cast<int>(m_records.size()))
        return;
    txtNumber->setText(m_records[static_cast<size_t>(index)].number);
}

// NodeNumber gives back the accepted form of the text, which replaces what was typed. A refused
// number empties the box and puts the focus back for retyping.
bool frmProperties::txtNodeID_Validate()
{
    const auto node = NodeNumber(txtNodeID->text());
    if (node) {
        txtNodeID->setText(*node);
        return true;
    }
    txtNodeID->clear();
    txtNodeID->setFocus();
    repaint();
    return false;
}

bool frmProperties::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the node box checks it; a refused number keeps the focus there. Cancel may
    // still take the focus: it never reads the box.
    if (watched == txtNodeID && event->type() == QEvent::FocusOut && !m_unloaded &&
        !cmdCancel->hasFocus() && !NodeNumber(txtNodeID->text())) {
        // Deferred until the focus change has finished. By then the dialog may have closed or
        // Cancel may hold the focus, so both are checked again first.
        QTimer::singleShot(0, this, [this] {
            if (!m_unloaded && !cmdCancel->hasFocus())
                txtNodeID_Validate();
        });
    }
    // The event is never consumed; the box still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

bool frmProperties::cboDevice_Validate()
{
    // Without a telephony control every device is refused. On success the chosen device index goes
    // straight into gValue.
    if (m_tapi && m_tapi->SelectLineDevice(cboDevice->currentText())) {
        m_services.state.gValue = m_tapi->LineDeviceIndex();
        return true;
    }
    m_services.prompts().MsgBox(QStringLiteral("Invalid Modem Selection"), mbOKOnly,
                                QStringLiteral("Invalid Modem Selection"));
    return false;
}

void frmProperties::cmdConfigDev_Click()
{
    if (m_tapi)
        m_tapi->ShowConfigDialog();
}

void frmProperties::cmdConnect_Click()
{
    if (!txtNodeID_Validate())
        return;
    AppState& s = m_services.state;
    s.gNodeId = txtNodeID->text();
    s.gConnectType = QStringLiteral("D");
    unload();
}

void frmProperties::cmdDial_Click()
{
    // The node is checked first, and the device only if the node passes, so at most one complaint
    // shows. A true device check also guarantees m_tapi is set, which the later LineDeviceIndex
    // call needs.
    if (!txtNodeID_Validate() || !cboDevice_Validate())
        return;
    AppState& s = m_services.state;
    s.gNodeId = txtNodeID->text();
    s.gConnectType = QStringLiteral("M");
    // The number is taken as typed with "T" in front; nothing here checks it.
    s.gDialString = QStringLiteral("T") + txtNumber->text();
    s.gSiteName = cboSiteName->currentText();
    s.gValue = m_tapi->LineDeviceIndex();
    unload();
}

void frmProperties::cmdCancel_Click()
{
    m_services.state.gConnectType = QStringLiteral("N");
    unload();
}

void frmProperties::cmdSaveNumber_Click()
{
    // The site is whatever the editable box shows, typed or picked. AppendPhoneRecord alone
    // decides whether it is written.
    const PhoneRecord record{cboSiteName->currentText(), txtNumber->text()};
    Prompts& prompts = m_services.prompts();
    switch (AppendPhoneRecord(phoneBookPath(), record)) {
        case PhoneSave::Saved:
            cboSiteName->addItem(record.site);
            // Kept in step with the list, so picking the new entry shows its number.
            if (static_cast<int>(m_records.size()) < kPhoneBookSlots)
                m_records.push_back(record);
            break;
        case PhoneSave::Duplicate:
            prompts.MsgBox(QStringLiteral("Phone Record Already Exists in file."), mbOKOnly,
                           kAddLabel);
            break;
        case PhoneSave::Full:
            prompts.MsgBox(QStringLiteral("100 Records Max."), mbOKOnly, kAddLabel);
            break;
        case PhoneSave::EmptySite:
            prompts.MsgBox(QStringLiteral("Enter a Site Name to Save."), mbOKOnly, kAddLabel);
            break;
        case PhoneSave::HasEquals:
            prompts.MsgBox(QStringLiteral("Site Name and Telephone Number may not contain \"=\"."),
                           mbOKOnly, kAddLabel);
            break;
        case PhoneSave::BadCharacter:
            prompts.MsgBox(
                QStringLiteral(
                    "Site Name or Telephone Number holds a character that cannot be saved."),
                mbOKOnly, kAddLabel);
            break;
        case PhoneSave::WriteFailed:
            prompts.MsgBox(QStringLiteral("Error - ") + kPhoneBookFile +
                               QStringLiteral(" file Cannot be Opened."),
                           mbOKOnly, kAddLabel);
            break;
    }
}

void frmProperties::closeEvent(QCloseEvent* event)
{
    // The close box counts as Cancel unless a button has already answered. Either way the window
    // is allowed to close.
    if (!m_unloaded)
        cmdCancel_Click();
    event->accept();
}

void frmProperties::reject()
{
    // Escape also goes through Cancel, so the state reads "N" and the dialog still ends through
    // unload.
    cmdCancel_Click();
}

void frmProperties::unload()
{
    // Set before done() so closeEvent and any deferred node check see the dialog as finished and
    // leave it alone.
    m_unloaded = true;
    QDialog::done(QDialog::Accepted);
}

}  // namespace kq
