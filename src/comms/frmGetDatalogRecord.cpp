#include "frmGetDatalogRecord.h"

#include <DeviceCommands.h>
#include <FileRoutines.h>
#include <Forms.h>
#include <SerialLink.h>
#include <Services.h>
#include <TextRoutines.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kReportTitle =
    QString(27, QLatin1Char(' ')) + QStringLiteral("NORVANE KQ-7400 ANNUNCIATOR  DATALOG REPORT");

// Only "0"-"9" are digits here: the device knows no others.
int leadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || value > 999)
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

}  // namespace

std::optional<QString> NormalizeRecordNumber(const QString& typed)
{
    QString text = typed.toUpper();
    // The selector goes to the device as ASCII: anything else would arrive as "?".
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return std::nullopt;
    }
    if (text.size() == 1)
        text = QStringLiteral("00") + text;
    else if (text.size() == 2)
        text = QStringLiteral("0") + text;
    const int value = leadingNumber(text);
    static const QStringList codes{QStringLiteral("00A"), QStringLiteral("00B"),
                                   QStringLiteral("00C"), QStringLiteral("00D")};
    if ((value < 1 || value > 100) && value != 999 && !codes.contains(text))
        return std::nullopt;
    return text;
}

frmGetDatalogRecord::frmGetDatalogRecord(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmGetDatalogRecord"));
    setWindowTitle(QStringLiteral("Retrieve a Datalog Record"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Label1 = NamedLabel("Label1", this);
    Label1->setWordWrap(true);

    txtRecordNumber = new QLineEdit(this);
    txtRecordNumber->setObjectName(QStringLiteral("txtRecordNumber"));
    txtRecordNumber->setMaxLength(3);
    txtRecordNumber->setFixedWidth(
        txtRecordNumber->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    txtRecordNumber->installEventFilter(this);
    connect(txtRecordNumber, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_emptiedByRefusal = false;
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = txtRecordNumber->cursorPosition();
            txtRecordNumber->setText(upper);
            txtRecordNumber->setCursorPosition(cursor);
        }
        txtRecordNumber->repaint();
    });

    auto button = [this](const char* name, const QString& caption, const QString& tip) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    cmdGetData = button("cmdGetData", QStringLiteral("&Get Data"),
                        QStringLiteral("Displays Requested Datalog."));
    cmdPrint = button("cmdPrint", QStringLiteral("&Print"),
                      QStringLiteral("Prints all Datalog text in the text box."));
    cmsGet100DL = button("cmsGet100DL", QStringLiteral("&Log 100 to Database"),
                         QStringLiteral("Retreives current datalog set and saves them to the "
                                        "KQ-7400 Database."));
    cmdCancel = button("cmdCancel", QStringLiteral("&Exit"), QString());
    connect(cmdGetData, &QPushButton::clicked, this, &frmGetDatalogRecord::cmdGetData_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmGetDatalogRecord::cmdPrint_Click);
    connect(cmsGet100DL, &QPushButton::clicked, this, &frmGetDatalogRecord::cmsGet100DL_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmGetDatalogRecord::cmdCancel_Click);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setFont(FixedPitchFont());

    // The number check runs when the focus leaves the box for another control of this window,
    // except for Exit, which must close without a complaint about the number.
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // A box a refusal has just emptied is not refused again on the way out, which
            // would swallow the click that moved the focus.
            if (old == txtRecordNumber && now && now != cmdCancel && isAncestorOf(now) &&
                !(m_emptiedByRefusal && txtRecordNumber->text().isEmpty()))
                txtRecordNumber_Validate();
        });

    auto* number = new QHBoxLayout;
    number->addWidget(txtRecordNumber);
    number->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdGetData, cmdPrint, cmsGet100DL, cmdCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(number);
    layout->addWidget(Text1, 1);
    layout->addLayout(buttons);
    resize(620, 520);

    Form_Load();
}

frmGetDatalogRecord::~frmGetDatalogRecord()
{
    // Hiding during destruction moves the focus; the check must not run on a half-gone window.
    disconnect(m_focusWatch);
    setWaitCursor(false);
}

void frmGetDatalogRecord::Form_Load()
{
    CenterForm(this);
    txtRecordNumber->setText(QStringLiteral("999"));
    m_services.state.gDatalogViewOpen = 0;
    setText(QString());
    Label1->setText(
        QStringLiteral("Enter the Datalog Number you want to view.  Valid values are 1-100, 00A, "
                       "00B, 00C, 00D and 999."));
    Label1->repaint();
}

void frmGetDatalogRecord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtRecordNumber->setFocus();
}

bool frmGetDatalogRecord::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtRecordNumber && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // While a request runs, Enter starts nothing: the number waits for its turn.
            if (m_busy)
                return true;
            txtRecordNumber_Validate();
            if (!txtRecordNumber->text().isEmpty())
                cmdGetData_Click();
            return true;
        }
        // A key typed into a full box starts a new number; keys that move the focus or close
        // the window type nothing.
        const bool types = !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
                           key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Escape;
        if (types && txtRecordNumber->text().size() == 3) {
            txtRecordNumber->setSelection(0, 2);
            txtRecordNumber->clear();
            repaint();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmGetDatalogRecord::txtRecordNumber_Validate()
{
    const auto number = NormalizeRecordNumber(txtRecordNumber->text());
    if (number) {
        if (*number != txtRecordNumber->text())
            txtRecordNumber->setText(*number);
        return true;
    }
    m_services.state.gbInvalidEntry = true;
    m_services.prompts().MsgBox(QStringLiteral("Invalid Record Number!"), mbOKOnly,
                                QStringLiteral("Invalid Record"));
    txtRecordNumber->setSelection(0, 3);
    txtRecordNumber->clear();
    m_emptiedByRefusal = true;
    repaint();
    return false;
}

void frmGetDatalogRecord::cmdGetData_Click()
{
    if (m_busy)
        return;
    // The button's accelerator clicks it without taking the focus from the box: check the
    // number as leaving the box would, so that only a complete number goes to the device.
    if (txtRecordNumber->hasFocus())
        txtRecordNumber_Validate();
    if (txtRecordNumber->text().isEmpty())
        return;
    AppState& s = m_services.state;
    setBusy(true);
    setWaitCursor(true);
    const QString number = txtRecordNumber->text();
    RequestDatalogRecord(m_services, number, s.gIndex);
    setBusy(false);
    // Exit or the close box ended the request: no page, the window closes.
    if (m_closePending) {
        setWaitCursor(false);
        cmdCancel_Click();
        return;
    }
    // The call went during the request: what came is no page.
    if (TransactionEnded(m_services)) {
        setWaitCursor(false);
        return;
    }
    ReplaceChar(s.gReply, QChar(0), QLatin1Char(' '));
    if (m_text.size() > kTextLimit) {
        m_services.prompts().MsgBox(
            QStringLiteral("Datalog Text Exceed's Limit. Press OK to Clear Text."), mbOKOnly,
            QStringLiteral("Text Limit Reached"));
        setText(QString());
    }
    if (s.gIndex == 0) {
        setText(Trim(s.gReply) + m_text);
    } else {
        setText(Trim(s.gReply) + kCrLf + QStringLiteral("Record ") + number +
                QStringLiteral(" not logged yet!") + kCrLf + kCrLf + m_text);
    }
    Text1->repaint();
    txtRecordNumber->setFocus();
    setWaitCursor(false);
}

void frmGetDatalogRecord::cmdPrint_Click()
{
    // The title line, then a line holding CR LF (two empty lines), then the text exactly as
    // the box holds it.
    const QString document = kReportTitle + kCrLf + kCrLf + kCrLf + m_text;
    const QFont font = FixedPitchFont();
    PrintCopies(m_services, [&](const PrinterChoice& choice) {
        return m_services.printer().printText(choice, QStringLiteral("KQ-7400 Datalog Report"),
                                              document, font);
    });
}

void frmGetDatalogRecord::cmsGet100DL_Click()
{
    if (m_busy)
        return;
    setText(QString());
    Text1->repaint();
    setBusy(true);
    setWaitCursor(true);
    m_services.state.gRetrievalFailed = false;
    if (m_services.windows.frmtblDatalogs)
        m_services.windows.frmtblDatalogs(m_services, this, true);
    setWaitCursor(false);
    setBusy(false);
    if (m_closePending) {
        cmdCancel_Click();
        return;
    }
    // The error box has said why; nothing here claims the run completed.
    if (m_services.state.gRetrievalFailed)
        return;
    setText(QStringLiteral("Database Operation Completed."));
    Text1->repaint();
}

void frmGetDatalogRecord::cmdCancel_Click()
{
    if (m_busy) {
        // The running request ends within a moment and the window closes then.
        m_closePending = true;
        EndTransaction(m_services);
        return;
    }
    m_closePending = false;
    setText(QString());
    QDialog::done(QDialog::Accepted);
}

void frmGetDatalogRecord::reject()
{
    cmdCancel_Click();
}

void frmGetDatalogRecord::setText(const QString& text)
{
    m_text = text;
    // The box shows lines; the CR LF pairs stay in m_text, where the limit counts them.
    Text1->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n")));
}

void frmGetDatalogRecord::setBusy(bool busy)
{
    m_busy = busy;
    cmdGetData->setEnabled(!busy);
    cmsGet100DL->setEnabled(!busy);
}

void frmGetDatalogRecord::setWaitCursor(bool on)
{
    m_waitCursor.set(on);
}

void openGetDatalogRecord(Services& services, QWidget* owner)
{
    frmGetDatalogRecord form(services, owner);
    form.exec();
}

}  // namespace kq
