/*
 * Runs one device job in a modal window. The constructor builds the progress box, the Cancel
 * button and the status bar. showEvent queues Form_Activate once, and Form_Activate picks the job
 * from gTransferMode and runs it through m_job, which reports back through showStatus,
 * showProgress, refresh and DoEvents. The window then closes itself with unload. Cancel, Escape
 * and the close box all call CancelTransfer before the window closes.
 */
#include "frmTransferData.h"

#include <DeviceCommands.h>
#include <Forms.h>
#include <Services.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kProgramCaption = QStringLiteral("Program KQ-7400");
const QString kProgrammingStatus = QStringLiteral("Programming KQ-7400");

// The chosen name is sent as a program file unless it is a marker file.
QString programFileName(const QString& chosen)
{
    // The test ignores case. "setup.MKR" is returned unchanged, while "setup.txt" becomes
    // "setup.pgm".
    if (chosen.right(3).toUpper() == QLatin1String("MKR"))
        return chosen;
    // Only the last three characters are replaced, so "a.PGM" becomes "a.pgm".
    return chosen.left(chosen.size() - 3) + QStringLiteral("pgm");
}

}  // namespace

frmTransferData::frmTransferData(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services), m_job(services, *this)
{
    setObjectName(QStringLiteral("frmTransferData"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // "Source =" and "Upload =" lines line up character for character.
    Text1->setFont(FixedPitchFont());
    // A compared line, a program file's longest line behind "Source = ", on one line.
    constexpr int longestProgramLine = 76;
    WideEnoughFor(Text1,
                  QStringLiteral("Source = ") + QString(longestProgramLine, QLatin1Char('M')));

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancels Data Transfer."));
    // Keeping Cancel from becoming the dialog's default button means Enter does not cancel a
    // transfer.
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTransferData::cmdCancel_Click);

    sbTransferData = new StatusBar(this);
    sbTransferData->setObjectName(QStringLiteral("sbTransferData"));
    sbTransferData->addPanel(sbrText, QString(), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1, 1);
    layout->addLayout(buttons);
    layout->addWidget(sbTransferData);
    // There is no bottom margin, so the status bar sits on the window's lower edge.
    layout->setContentsMargins(8, 8, 8, 0);
    resize(520, 260);

    Form_Load();
}

frmTransferData::~frmTransferData()
{
    // The wait cursor is cleared whenever the window is destroyed, however the job ended.
    setWaitCursor(false);
}

void frmTransferData::Form_Load()
{
    CenterForm(this);
}

void frmTransferData::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent can come again, for example after the window is restored, but the job runs only
    // once per opening.
    if (m_activated)
        return;
    m_activated = true;
    // The job runs once the window is on screen, from the event loop of the modal display.
    QTimer::singleShot(0, this, &frmTransferData::Form_Activate);
}

void frmTransferData::Form_Activate()
{
    AppState& s = m_services.state;
    // The retry loop in runProgramFileChoice stops as soon as it reads gRunFlag as 0.
    s.gRunFlag = 1;
    // Any mode other than 1, 2 or 3 runs nothing, and the window closes at once.
    switch (s.gTransferMode) {
        case 1:
            setWindowTitle(QStringLiteral("Upload E\u00B2Prom Data"));
            // The title and status are drawn now, before the job takes over.
            repaint();
            showStatus(QStringLiteral("Uploading E\u00B2Prom Data to KQ-7400"));
            m_job.UploadEPromData();
            break;
        case 2:
            setWindowTitle(kProgramCaption);
            repaint();
            showStatus(kProgrammingStatus);
            m_job.DownloadProgramFile(s.gFileName);
            break;
        case 3:
            runProgramFileChoice();
            break;
        default:
            break;
    }
    // After every mode the window closes itself, so the caller's exec returns.
    setWaitCursor(false);
    unload();
}

void frmTransferData::runProgramFileChoice()
{
    AppState& s = m_services.state;
    setWindowTitle(kProgramCaption);
    repaint();
    CheckDeviceStopped(m_services, s.gDeviceStopped);
    // gDeviceStopped is 1 only when the device's reply shows a manual stop or the warning text.
    if (s.gDeviceStopped != 1) {
        m_services.prompts().MsgBox(QStringLiteral("KQ-7400 MUST be in MANUAL STOP\r\n"
                                                   "Before you can Program the unit."),
                                    mbOKOnly, QStringLiteral("KQ-7400 MUST be in MANUAL STOP!"));
        return;
    }

    const auto chosen = m_services.prompts().OpenFile(
        {QStringLiteral("KQ7400 (*.pgm)|*.pgm"), QString(), QString()});
    // If the user cancels the file choice, nothing is programmed and the window just closes.
    if (!chosen)
        return;
    s.gFileName = programFileName(*chosen);

    repaint();
    showStatus(QStringLiteral("Selected File:") + s.gFileName);
    Text1->setPlainText(QStringLiteral("Press Cancel to abort Download."));
    Text1->repaint();

    // The file is tried at most three times. A file that cannot be opened, or a gRunFlag of 0,
    // ends the loop after that attempt. If gUploadCheck is still not 1 after attempts 1, 2 and 3,
    // gRetryCount is 3 and the error box shows.
    s.gRetryCount = 0;
    do {
        setWaitCursor(true);
        showStatus(kProgrammingStatus);
        const bool opened = m_job.DownloadProgramFile(s.gFileName);
        ++s.gRetryCount;
        // Another attempt cannot open the file either.
        if (s.gRunFlag == 0 || !opened)
            break;
    } while (s.gUploadCheck != 1 && s.gRetryCount < 3);

    // A cancel or an unopenable file ends the loop with fewer than three attempts, so no box is
    // shown.
    if (s.gRetryCount >= 3 && s.gUploadCheck != 1) {
        m_services.prompts().MsgBox(
            QStringLiteral("Programming Error Occurred!\r\nPlease Reprogram the KQ-7400"), mbOKOnly,
            QStringLiteral("Programming Error"));
    }
}

void frmTransferData::cmdCancel_Click()
{
    CancelTransfer(m_services);
    unload();
}

void frmTransferData::Form_QueryUnload(int unloadMode)
{
    // Only a close by the user cancels the job; closes made by code leave it running to its end.
    if (unloadMode == 0)
        CancelTransfer(m_services);
}

void frmTransferData::reject()
{
    cmdCancel_Click();
}

void frmTransferData::closeEvent(QCloseEvent* event)
{
    // Events from the window system are spontaneous, and these count as the user's close (mode 0).
    Form_QueryUnload(event->spontaneous() ? 0 : 1);
    unload();
    event->accept();
}

void frmTransferData::unload()
{
    // done() hides without a close event, so unloading by code never counts as the user's.
    QDialog::done(QDialog::Accepted);
}

void frmTransferData::setWaitCursor(bool on)
{
    m_waitCursor.set(on);
}

void frmTransferData::showStatus(const QString& text)
{
    SetStatusText(m_services, sbTransferData, 1, text);
}

QString frmTransferData::ProgressText(const QString& text)
{
    // Device data holds NULs and control characters: shown as blanks so the columns keep
    // their places; only the line ends break lines.
    QString shown = text;
    // CR LF is turned into LF first. A lone CR then becomes a blank: "A\0B\r\nC" shows as "A
    // B\nC".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : shown) {
        if (c != QLatin1Char('\n') && (c.unicode() < 0x20 || c.unicode() == 0x7F))
            c = QLatin1Char(' ');
    }
    return shown;
}

void frmTransferData::showProgress(const QString& text)
{
    Text1->setPlainText(ProgressText(text));
}

void frmTransferData::refresh()
{
    repaint();
}

void frmTransferData::DoEvents()
{
    m_services.clock().DoEvents();
}

void openTransferData(Services& services, QWidget* owner)
{
    // The window lives on the stack; exec blocks until unload ends it.
    frmTransferData form(services, owner);
    form.exec();
}

}  // namespace kq
