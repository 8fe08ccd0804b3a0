/*
 * Edits the global settings of gProgramTable as the wizard step before the channel step: output
 * contacts and delays in row 112; timers, annunciator node, logging choice and stop mask in row
 * 117; the date in row 114; the time, written on save only, in row 113; and the data-log heading
 * and interval in row 122. Form_Load reads them into the controls, and cmdSave_Click runs the
 * pending field checks, writes them back and opens the channel step. A timer refreshes the shown
 * clock until the dialog finishes, and the heading field checks itself on click, with
 * m_headingMessageShown keeping to one message per edit.
 */
#include "frmProgramGlobal.h"

#include "WizardSteps.h"

#include <DateText.h>
#include <FileRoutines.h>
#include <Forms.h>
#include <NumberingMaps.h>
#include <Services.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kq {

namespace {

constexpr int kHeadingWidth = 30;
// Contact codes by option index: 0 is N/O, 1 N/C, 2 the ignition/fuel valve option, which only
// outputs 1 and 2 have.
const QString kContacts[] = {QStringLiteral("NO"), QStringLiteral("NC"), QStringLiteral("NS")};

QString mmddyyyy(const QString& text)
{
    return FormatDateText(text);
}

}  // namespace

frmProgramGlobal::frmProgramGlobal(Services& services, QWidget* parent)
    : WizardStep(services, parent), openNext(openProgramChannels)
{
    setObjectName(QStringLiteral("frmProgramGlobal"));
    setWindowTitle(QStringLiteral("Program Global Variables"));
    build();
    Form_Load();
}

void frmProgramGlobal::build()
{
    auto* layout = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("      Module Type"), this);
    layout->addWidget(heading, 0, 0, 1, 4);
    const char* optionCaptions[] = {"N/O", "N/C", "Ign./Fuel Valve"};
    for (int k = 0; k < 4; ++k) {
        auto* frame = new QGroupBox(QStringLiteral("Output %1 Selections").arg(k + 1), this);
        auto* v = new QVBoxLayout(frame);
        // Group ids equal the option index, so checkedId maps straight into kContacts.
        auto* group = new QButtonGroup(frame);
        for (int i = 0; i < (k < 2 ? 3 : 2); ++i) {
            auto* opt = new QRadioButton(QLatin1String(optionCaptions[i]), frame);
            opt->setObjectName(QStringLiteral("optOutputType%1_%2").arg(k + 1).arg(i));
            group->addButton(opt, i);
            v->addWidget(opt);
            optOutputType[static_cast<size_t>(k)][static_cast<size_t>(i)] = opt;
        }
        auto* stop = new QCheckBox(QStringLiteral("Assign to STOP Function"), frame);
        stop->setObjectName(QStringLiteral("chkStop%1").arg(k + 1));
        chkStop[static_cast<size_t>(k)] = stop;
        v->addWidget(stop);
        v->addWidget(new QLabel(QStringLiteral("Output Delay Time in seconds"), frame));
        auto* delay = new NumericBox(3, frame);
        delay->setObjectName(QStringLiteral("medOutputDelayTime%1").arg(k));
        medOutputDelayTime[static_cast<size_t>(k)] = delay;
        v->addWidget(delay);
        layout->addWidget(frame, 1, k);
    }

    auto* timers = new QGroupBox(QStringLiteral("Timers"), this);
    auto* tl = new QGridLayout(timers);
    const char* timerCaptions[] = {" Class C (minutes)", "   Test (seconds)"};
    // Boxes 4 and 5 follow the four output delays in the same array: 4 is the Class C timer in
    // minutes, 5 the test time in seconds.
    for (int i = 4; i < 6; ++i) {
        auto* box = new NumericBox(3, timers);
        box->setObjectName(QStringLiteral("medOutputDelayTime%1").arg(i));
        medOutputDelayTime[static_cast<size_t>(i)] = box;
        tl->addWidget(new QLabel(QLatin1String(timerCaptions[i - 4]), timers), i - 4, 0);
        tl->addWidget(box, i - 4, 1);
    }
    // The lower row is laid out on its own, so that its boxes do not widen the outputs' columns.
    auto* lower = new QHBoxLayout;
    lower->addWidget(timers);

    auto* nodeFrame = new QWidget(this);
    auto* nl = new QGridLayout(nodeFrame);
    medAnnNodeNumber = new NumericBox(2, nodeFrame);
    medAnnNodeNumber->setObjectName(QStringLiteral("medAnnNodeNumber"));
    nl->addWidget(new QLabel(QStringLiteral("Annunciator Node Number"), nodeFrame), 0, 0);
    nl->addWidget(medAnnNodeNumber, 0, 1);
    cboTime = new QComboBox(nodeFrame);
    cboTime->setObjectName(QStringLiteral("cboTime"));
    cboTime->setEditable(true);
    cboDate = new QComboBox(nodeFrame);
    cboDate->setObjectName(QStringLiteral("cboDate"));
    cboDate->setEditable(true);
    WideEnoughFor(cboTime, QStringLiteral("00:00:00"));
    WideEnoughFor(cboDate, QStringLiteral("00/00/0000"));
    nl->addWidget(new QLabel(QStringLiteral("Time:"), nodeFrame), 1, 0);
    nl->addWidget(cboTime, 1, 1);
    nl->addWidget(new QLabel(QStringLiteral("Date:"), nodeFrame), 2, 0);
    nl->addWidget(cboDate, 2, 1);
    lower->addWidget(nodeFrame);

    auto* logging = new QGroupBox(QStringLiteral("Data Logging Selections"), this);
    auto* ll = new QGridLayout(logging);
    txtDataLogHeader = new QLineEdit(logging);
    txtDataLogHeader->setObjectName(QStringLiteral("txtDataLogHeader"));
    txtDataLogHeader->setMaxLength(kHeadingWidth);
    // The heading's 30 columns as the device prints them, all in view.
    txtDataLogHeader->setFont(FixedPitchFont());
    WideEnoughFor(txtDataLogHeader, QString(kHeadingWidth, QLatin1Char('M')));
    ll->addWidget(new QLabel(QStringLiteral("Data Logging Report Header"), logging), 0, 0);
    ll->addWidget(txtDataLogHeader, 0, 1);
    medDLInterval = new NumericBox(3, logging);
    medDLInterval->setObjectName(QStringLiteral("medDLInterval"));
    ll->addWidget(new QLabel(QStringLiteral("Data Logging Interval (Min.)"), logging), 1, 0);
    ll->addWidget(medDLInterval, 1, 1);
    ll->addWidget(new QLabel(QStringLiteral("Continue Data Logging After a Shutdown?"), logging), 2,
                  0, 1, 2);
    // Option 0 (Yes) stores "0" and option 1 (No) stores "1" in row 117 column 4.
    auto* barGroup = new QButtonGroup(logging);
    auto* bl = new QHBoxLayout;
    const char* yesNo[] = {"Yes", "No"};
    for (int i = 0; i < 2; ++i) {
        auto* opt = new QRadioButton(QLatin1String(yesNo[i]), logging);
        opt->setObjectName(QStringLiteral("optBarGraph%1").arg(i));
        barGroup->addButton(opt, i);
        bl->addWidget(opt);
        optBarGraph[static_cast<size_t>(i)] = opt;
    }
    bl->addStretch();
    ll->addLayout(bl, 3, 0, 1, 2);
    lower->addWidget(logging, 1);
    layout->addLayout(lower, 2, 0, 1, 4);

    cmdSave = makeButton("cmdSave", QStringLiteral("  &Save Global           Data"),
                         QStringLiteral("Saves Global Data"));
    cmdCancel = makeButton("cmdCancel", QStringLiteral("&Cancel"),
                           QStringLiteral("Cancels KQ-7400 Programming."));
    connect(cmdSave, &QPushButton::clicked, this, &frmProgramGlobal::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProgramGlobal::cmdCancel_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 3, 0, 1, 4);

    Timer2 = new QTimer(this);
    connect(Timer2, &QTimer::timeout, this, &frmProgramGlobal::Timer2_Timer);
    // The clock stops with the window's unload, not when a later step is shown over it.
    connect(this, &QDialog::finished, Timer2, &QTimer::stop);

    // The index is captured so that all six boxes share medOutputDelayTime_Validate.
    for (int i = 0; i < 6; ++i) {
        checks.add(medOutputDelayTime[static_cast<size_t>(i)],
                   [this, i] { return medOutputDelayTime_Validate(i); });
    }
    checks.add(medAnnNodeNumber, [this] { return medAnnNodeNumber_Validate(); });
    checks.add(medDLInterval, [this] { return medDLInterval_Validate(); });
    checks.add(txtDataLogHeader, [this] { return txtDataLogHeader_Validate(); });
    checks.exempt(cmdCancel);

    auto* filter = new CharFilter(txtDataLogHeader, IsLabelKeyChar,
                                  [this](QChar c) { ShowInvalidCharacter(m_services, c); });
    // Control code 12 in the heading field runs the click check.
    filter->onControlCode(12, [this] { txtDataLogHeader_Click(); });
    txtDataLogHeader->installEventFilter(this);
    // Any edit re-arms the click check that a shown message switched off.
    connect(txtDataLogHeader, &QLineEdit::textChanged, this,
            [this] { m_headingMessageShown = false; });
}

void frmProgramGlobal::Form_Load()
{
    adjustSize();
    CenterForm(this);
    // The clock runs from load; the time and date boxes are shown but locked.
    Timer2->start(900);
    cboTime->setEditText(FormatTime(m_services.clock().now().time()));
    cboTime->setEnabled(false);
    cboDate->setEnabled(false);

    const ProgramTable& t = m_services.state.gProgramTable;
    auto number = [&t](int row, int col) {
        return QString::number(LeadingNumber(t.text(row, col)));
    };
    // Row 117 holds Class C in column 1, test in 2, node in 3; for output k, row 112 holds the
    // contact in 3k+1 and the delay in 3k+3, so output 3 (k 2) uses 7 and 9.
    medAnnNodeNumber->setText(number(117, 3));
    medOutputDelayTime[4]->setText(number(117, 1));
    medOutputDelayTime[5]->setText(number(117, 2));
    cboDate->setEditText(mmddyyyy(t.text(114, 1)));
    for (int k = 0; k < 4; ++k)
        medOutputDelayTime[static_cast<size_t>(k)]->setText(number(112, 3 * k + 3));
    for (int k = 0; k < 4; ++k) {
        const QString contact = t.text(112, 3 * k + 1);
        int option = -1;
        // Only the codes an output offers are matched, so NS on output 3 or 4, or an unknown code,
        // selects nothing.
        for (int i = 0; i < (k < 2 ? 3 : 2); ++i) {
            if (contact == kContacts[i])
                option = i;
        }
        selectOption(k, option);
    }
    // Any text but "0" or "1" leaves both Yes and No unchecked.
    const QString logging = t.text(117, 4);
    if (logging == QLatin1String("0"))
        optBarGraph[0]->setChecked(true);
    else if (logging == QLatin1String("1"))
        optBarGraph[1]->setChecked(true);
    // Hex stop mask: bit k checks output k+1's box; text that is not hex clears all four.
    bool ok = false;
    const int stop = t.text(117, 5).toInt(&ok, 16);
    for (int k = 0; k < 4; ++k)
        chkStop[static_cast<size_t>(k)]->setChecked(ok && (stop & (1 << k)));
    txtDataLogHeader->setText(t.text(122, 1));
    medDLInterval->setText(t.text(122, 2));
    // Shown as the file holds it; Save would store it as it is.
    if (!IsNumberText(medDLInterval->text()))
        checks.checkBeforeStoring(medDLInterval);
    m_headingMessageShown = false;
}

// Exclusivity is lifted while clearing because an exclusive group will not uncheck its checked
// button; the null test skips the third slot, which outputs 3 and 4 lack, and option -1 leaves
// none checked.
void frmProgramGlobal::selectOption(int output, int option)
{
    auto& group = optOutputType[static_cast<size_t>(output)];
    QButtonGroup* buttons = group[0]->group();
    buttons->setExclusive(false);
    for (QRadioButton* opt : group) {
        if (opt)
            opt->setChecked(false);
    }
    buttons->setExclusive(true);
    if (option >= 0)
        group[static_cast<size_t>(option)]->setChecked(true);
}

// The checked option's index, or -1 when none is checked.
int frmProgramGlobal::checkedOption(int output) const
{
    return optOutputType[static_cast<size_t>(output)][0]->group()->checkedId();
}

// Stopped while the time is set and restarted, so each tick comes 900 ms after the last refresh.
void frmProgramGlobal::Timer2_Timer()
{
    Timer2->stop();
    cboTime->setEditText(FormatTime(m_services.clock().now().time()));
    Timer2->start(900);
}

void frmProgramGlobal::cmdSave_Click()
{
    if (!checks.runPending())
        return;
    ProgramTable& t = m_services.state.gProgramTable;
    t.set(117, 3, ThreeDigitRule(medAnnNodeNumber->text()));
    t.set(117, 1, ThreeDigitRule(medOutputDelayTime[4]->text()));
    t.set(117, 2, ThreeDigitRule(medOutputDelayTime[5]->text()));
    for (int k = 0; k < 4; ++k)
        t.set(112, 3 * k + 3, ThreeDigitRule(medOutputDelayTime[static_cast<size_t>(k)]->text()));
    t.set(114, 1, mmddyyyy(cboDate->currentText()));
    t.set(113, 1, FormatTimeText(cboTime->currentText()));
    // Column 3k+2 of row 112 is set to N for every output, whatever the form shows.
    for (int k = 0; k < 4; ++k)
        t.set(112, 3 * k + 2, QStringLiteral("N"));
    // An output with no option checked keeps the contact code the row held.
    for (int k = 0; k < 4; ++k) {
        const int option = checkedOption(k);
        if (option >= 0)
            t.set(112, 3 * k + 1, kContacts[option]);
    }
    if (optBarGraph[0]->isChecked())
        t.set(117, 4, QStringLiteral("0"));
    else if (optBarGraph[1]->isChecked())
        t.set(117, 4, QStringLiteral("1"));
    // Built from output 4 down to output 1, the reverse of Form_Load's bit k for output k+1:
    // outputs 1 and 3 give "0101".
    QString bits;
    for (int k = 3; k >= 0; --k)
        bits += chkStop[static_cast<size_t>(k)]->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    t.set(117, 5, QString::number(Bin2Num(bits), 16).toUpper());
    const QString heading = txtDataLogHeader->text();
    // Stored padded to 30 columns; a longer text leaves the field as it was.
    if (heading.size() <= kHeadingWidth)
        t.set(122, 1, heading.leftJustified(kHeadingWidth, QLatin1Char(' ')));
    t.set(122, 2, ThreeDigitRule(medDLInterval->text()));
    goTo(openNext);
}

FieldChecks::Verdict frmProgramGlobal::medOutputDelayTime_Validate(int index)
{
    return RangeCheck(m_services, medOutputDelayTime[static_cast<size_t>(index)], 0, 999,
                      QStringLiteral("Invalid Time, Valid Values are 0-999!"),
                      QStringLiteral("Invalid Time"), FieldChecks::Refused);
}

FieldChecks::Verdict frmProgramGlobal::medAnnNodeNumber_Validate()
{
    return RangeCheck(m_services, medAnnNodeNumber, 1, 99,
                      QStringLiteral("Invalid Node Number, Valid Values are 1-99!"),
                      QStringLiteral("Invalid Node Number"), FieldChecks::Refused);
}

FieldChecks::Verdict frmProgramGlobal::medDLInterval_Validate()
{
    // Unlike the other ranges here, an interval outside 5 to 999 gives Warned, not Refused.
    return RangeCheck(m_services, medDLInterval, 5, 999,
                      QStringLiteral("Invalid Interval Time, Valid Values are 5-999!"),
                      QStringLiteral("Invalid Interval Time"), FieldChecks::Warned);
}

// Blank or too-long headings show a message and return Warned, an invalid character returns
// Refused; each message sets m_headingMessageShown.
FieldChecks::Verdict frmProgramGlobal::txtDataLogHeader_Validate()
{
    const QString text = txtDataLogHeader->text();
    const QString title = QStringLiteral("Invalid Datalog Header");
    if (text.isEmpty()) {
        m_services.prompts().MsgBox(
            QStringLiteral("Invalid Datalog header, Header Cannot be Blank!"), mbOKOnly, title);
        txtDataLogHeader->setCursorPosition(0);
    } else if (text.size() > kHeadingWidth) {
        m_services.prompts().MsgBox(
            QStringLiteral("Invalid Datalog header, Header Cannot be longer than 30 characters!"),
            mbOKOnly, title);
        txtDataLogHeader->setSelection(0, kHeadingWidth);
    } else if (const QChar bad = FirstInvalidLabelChar(text, m_services.state.gInvalidChars);
               !bad.isNull()) {
        // Unlike blank or length, a character the heading line cannot carry is held: Save
        // would store it as it is.
        ShowInvalidCharacter(m_services, bad);
        txtDataLogHeader->selectAll();
        m_headingMessageShown = true;
        return FieldChecks::Refused;
    } else {
        return FieldChecks::Accepted;
    }
    m_headingMessageShown = true;
    return FieldChecks::Warned;
}

void frmProgramGlobal::txtDataLogHeader_Click()
{
    txtDataLogHeader_Validate();
    txtDataLogHeader->update();
}

// A left-button release on the heading checks it only while no message has been shown since the
// last edit, so clicking to correct it does not repeat the message.
bool frmProgramGlobal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtDataLogHeader && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_headingMessageShown)
        txtDataLogHeader_Click();
    return WizardStep::eventFilter(watched, event);
}

void openProgramGlobal(Services& services, QWidget* owner)
{
    OpenModal<frmProgramGlobal>(services, owner);
}

}  // namespace kq
