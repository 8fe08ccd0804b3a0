/*
 * Edits the channel rows of gProgramTable one channel at a time, as the wizard step between the
 * global screen and the home screen. showRow fills the controls from row gChannel, and SaveChannel
 * writes them back. Next, Previous, a pick in the channel list, Save and Previous Screen first run
 * the pending field checks, then save the shown row, and only then change gChannel or leave. Rows
 * up to 31 are switch or sensor channels; higher rows are module channels whose class and delay
 * are fixed and whose outputs are kept only on a module head. Picking the switch type on a module
 * head rewrites its member rows in the table at once, not on save.
 */
#include "frmProgramChannels.h"

#include "ChannelRules.h"
#include "WizardSteps.h"

#include <FileRoutines.h>
#include <Forms.h>
#include <NumberingMaps.h>
#include <Services.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace kq {

namespace {

// Width of a user label: the label box is sized for it, longer labels are refused, and shorter
// ones are space-padded to it when stored.
constexpr int kLabelWidth = 20;
// Type texts as cboType shows them; rows up to 31 offer the first two, module rows offer kModule.
const QString kSwitch = QStringLiteral("SWITCH");
const QString kSensor = QStringLiteral("DSG-DUS");
const QString kModule = QStringLiteral("DSM");
// Captions for LblTime: class C delays are in minutes, all others in seconds.
const QString kSeconds = QStringLiteral("Time in Seconds");
const QString kMinutes = QStringLiteral("Time in Minutes");

QComboBox* list(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

}  // namespace

// Builds the controls and loads the first channel at once; openNext leads to the home screen and
// openPrevious back to the global step.
frmProgramChannels::frmProgramChannels(Services& services, QWidget* parent)
    : WizardStep(services, parent), openNext(openHomeScreen), openPrevious(openProgramGlobal)
{
    setObjectName(QStringLiteral("frmProgramChannels"));
    setWindowTitle(QStringLiteral("Program Channels"));
    build();
    Form_Load();
}

void frmProgramChannels::build()
{
    auto* frame = new QGroupBox(QStringLiteral("Channel Selections"), this);
    frame->setObjectName(QStringLiteral("frmChannelSelections"));
    auto* g = new QGridLayout(frame);
    cboChannelNumber = list("cboChannelNumber", frame);
    cboClass = list("cboClass", frame);
    cboType = list("cboType", frame);
    cboUserLabel = list("cboUserLabel", frame);
    // The label box takes typed text but never adds it to its list itself, and offers no
    // completion; labels join the list only through cmdSaveLabel.
    cboUserLabel->setEditable(true);
    cboUserLabel->setInsertPolicy(QComboBox::NoInsert);
    cboUserLabel->setCompleter(nullptr);
    cboUserLabel->setMinimumContentsLength(kLabelWidth);
    medNodeNumber = new NumericBox(2, frame);
    medNodeNumber->setObjectName(QStringLiteral("medNodeNumber"));
    medTime = new NumericBox(3, frame);
    medTime->setObjectName(QStringLiteral("medTime"));
    // Its text is set per class by showDelayForClass.
    LblTime = NamedLabel("LblTime", frame);

    auto caption = [frame](const char* name, const char* text) {
        QLabel* label = NamedLabel(name, frame);
        label->setText(QLatin1String(text));
        return label;
    };
    g->addWidget(caption("LblChannel", "Channel Number"), 0, 0);
    g->addWidget(cboChannelNumber, 1, 0);
    g->addWidget(caption("LblClass", "Input Class"), 0, 1);
    g->addWidget(cboClass, 1, 1);
    g->addWidget(LblTime, 0, 2);
    g->addWidget(medTime, 1, 2);
    g->addWidget(caption("LblType", "Input Type"), 2, 0);
    g->addWidget(cboType, 3, 0);
    g->addWidget(caption("LblNode", "Node Number"), 2, 1);
    g->addWidget(medNodeNumber, 3, 1);
    g->addWidget(caption("LblLabel", "User Label"), 4, 0);
    g->addWidget(cboUserLabel, 5, 0, 1, 2);

    frmOutputs = new QGroupBox(QStringLiteral("Output Assignments"), frame);
    frmOutputs->setObjectName(QStringLiteral("frmOutputs"));
    auto* ol = new QVBoxLayout(frmOutputs);
    for (int k = 0; k < 4; ++k) {
        auto* box = new QCheckBox(QStringLiteral("Output %1").arg(k + 1), frmOutputs);
        box->setObjectName(QStringLiteral("chkOutput%1").arg(k));
        chkOutput[static_cast<size_t>(k)] = box;
        ol->addWidget(box);
    }
    g->addWidget(frmOutputs, 0, 3, 6, 1);

    cmdPrevChannel = makeButton("cmdPrevChannel", QStringLiteral("Previous &Channel"),
                                QStringLiteral("Displays previous channel data."));
    cmdNextChannel = makeButton("cmdNextChannel", QStringLiteral("   &Next   Channel"),
                                QStringLiteral("Displays the next channels data."));
    cmdSaveLabel = makeButton("cmdSaveLabel", QStringLiteral("s&ave"),
                              QStringLiteral("Saves current user label to the Label.DEF file."));
    cmdSave = makeButton("cmdSave", QStringLiteral("&Save Channel          Data"),
                         QStringLiteral("Saves ALL current channel data."));
    cmdBackAScreen = makeButton("cmdBackAScreen", QStringLiteral("&Previous Screen"),
                                QStringLiteral("Returns to program Global Screen."));
    cmdCancel = makeButton("cmdCancel", QStringLiteral("&Cancel"),
                           QStringLiteral("Cancels KQ-7400 Programming."));
    // The Save Label button sits beside the label box, not in the button row.
    g->addWidget(cmdSaveLabel, 5, 2);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdPrevChannel, cmdNextChannel, cmdSave, cmdBackAScreen, cmdCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // activated fires only on user picks, so setCurrentIndex from code never runs
    // cboChannelNumber_Click.
    connect(cboChannelNumber, &QComboBox::activated, this,
            &frmProgramChannels::cboChannelNumber_Click);
    connect(cboClass, &QComboBox::activated, this, [this] { cboClass_Click(); });
    connect(cboType, &QComboBox::activated, this, [this] { cboType_Click(); });
    OnPick(cboUserLabel, this, [this](int) { cboUserLabel_Click(); });
    connect(cmdPrevChannel, &QPushButton::clicked, this, &frmProgramChannels::cmdPrevChannel_Click);
    connect(cmdNextChannel, &QPushButton::clicked, this, &frmProgramChannels::cmdNextChannel_Click);
    connect(cmdSaveLabel, &QPushButton::clicked, this, &frmProgramChannels::cmdSaveLabel_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmProgramChannels::cmdSave_Click);
    connect(cmdBackAScreen, &QPushButton::clicked, this, &frmProgramChannels::cmdBackAScreen_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProgramChannels::cmdCancel_Click);

    checks.add(cboType, [this] {
        // Leaving the box applies the rule of a type not yet applied; re-applying it would
        // give a sensor sharing the node before it its own node again.
        if (cboType->currentText() != m_typeApplied)
            cboType_Validate();
        return FieldChecks::Accepted;
    });
    checks.add(cboUserLabel, [this] { return cboUserLabel_Validate(); });
    checks.add(medNodeNumber, [this] { return medNodeNumber_Validate(); });
    checks.add(medTime, [this] { return medTime_Validate(); });
    checks.exempt(cmdCancel);

    // For a character IsLabelKeyChar rejects, the handler sets gbInvalidEntry and shows the
    // character in a message.
    auto* filter = new CharFilter(cboUserLabel, IsLabelKeyChar, [this](QChar c) {
        m_services.state.gbInvalidEntry = true;
        ShowInvalidCharacter(m_services, c);
    });
    // Enter (code 13) in the label box checks the label as a pick does, including the NOT USED
    // handling.
    filter->onControlCode(13, [this] { cboUserLabel_Click(); });
}

void frmProgramChannels::Form_Load()
{
    AppState& s = m_services.state;
    adjustSize();
    CenterForm(this);
    s.gRunFlag = 1;
    s.gChannel = 0;

    cboChannelNumber->clear();
    // One list entry per row 0..gChannelLimit, taken from column 16, so a list index equals a row
    // number; showRow and cboChannelNumber_Click rely on that.
    for (int row = 0; row <= s.gChannelLimit; ++row)
        cboChannelNumber->addItem(s.gProgramTable.text(row, 16));
    cboType->clear();
    cboType->addItems({kSwitch, kSensor});
    cboClass->clear();
    cboClass->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});

    cboUserLabel->clear();
    QStringList labels;
    // Without the list the editor still starts on the first channel, with an empty list.
    ReadLabelList(m_services, labels);
    cboUserLabel->addItems(labels);

    // Set only once the lists are filled; cboChannelNumber_Click ignores picks while gFormLoaded
    // is not 1.
    s.gFormLoaded = 1;
    showRow(true);
    s.gChannel = 0;
    repaint();
}

// Selects the entry whose text matches exactly, case included, and returns false with the
// selection unchanged when none does; "a" does not find class "A".
bool frmProgramChannels::setComboText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        combo->setCurrentIndex(index);
    return index >= 0;
}

// Setting the type or the class from code runs its rule, as a pick does; a text the list does
// not hold changes nothing.
void frmProgramChannels::setType(const QString& type)
{
    if (setComboText(cboType, type))
        cboType_Validate();
}

void frmProgramChannels::setClass(const QString& cls)
{
    if (setComboText(cboClass, cls))
        cboClass_Click();
}

// Class A is fixed at 0 seconds and class C shows the Class C timer of row 117 column 1 in
// minutes, both locked; any other class, B included, shows delayText editable in seconds.
void frmProgramChannels::showDelayForClass(const QString& cls, const QString& delayText)
{
    const ProgramTable& t = m_services.state.gProgramTable;
    if (cls == QLatin1String("A")) {
        medTime->setText(QStringLiteral("0"));
        SwitchField(medTime, false);
        LblTime->setText(kSeconds);
    } else if (cls == QLatin1String("C")) {
        medTime->setText(QString::number(LeadingNumber(t.text(117, 1))));
        SwitchField(medTime, false);
        LblTime->setText(kMinutes);
    } else {
        medTime->setText(delayText);
        SwitchField(medTime, true);
        LblTime->setText(kSeconds);
    }
}

// Reads column 3 as a hex mask into gValue and the four boxes, bit k for output k+1: "5" checks
// outputs 1 and 3, and text that is not hex clears all four.
void frmProgramChannels::outputsFromField(int row)
{
    bool ok = false;
    int value = m_services.state.gProgramTable.text(row, 3).toInt(&ok, 16);
    if (!ok)
        value = 0;
    m_services.state.gValue = value;
    for (int k = 0; k < 4; ++k)
        chkOutput[static_cast<size_t>(k)]->setChecked(value & (1 << k));
}

// Only the controls change: outputs 1 and 2 on, no node, class A with a locked delay of 0; the row
// itself is written by the next SaveChannel.
void frmProgramChannels::makeUnusedSwitch()
{
    setType(kSwitch);
    chkOutput[0]->setChecked(true);
    chkOutput[1]->setChecked(true);
    chkOutput[2]->setChecked(false);
    chkOutput[3]->setChecked(false);
    medNodeNumber->setText(QStringLiteral("--"));
    setClass(QStringLiteral("A"));
    medTime->setText(QStringLiteral("0"));
    LblTime->setText(kSeconds);
    SwitchField(medNodeNumber, false);
    SwitchField(medTime, false);
}

void frmProgramChannels::LoadChannel()
{
    showRow(false);
}

// Fills every control from row gChannel without writing the row back. With startUp the delay is
// shown as the file holds it and a P row shows its own node; later calls reduce the delay to its
// leading number.
void frmProgramChannels::showRow(bool startUp)
{
    AppState& s = m_services.state;
    const ProgramTable& t = s.gProgramTable;
    const int r = s.gChannel;
    if (r < 0 || r > s.gChannelLimit)
        return;

    // Held at 0 while the list moves to row r, so the click handler would ignore the change.
    s.gFormLoaded = 0;
    cboChannelNumber->setCurrentIndex(r);
    s.gFormLoaded = 1;
    cboUserLabel->setEditText(t.text(r, 9));
    const QString cls = t.text(r, 1);
    // setClass runs cboClass_Click, which shows a delay from medTime's old text; the next step
    // replaces it with this row's delay.
    setClass(cls);
    const QString delay = t.text(r, 2);
    showDelayForClass(cls, startUp ? delay : QString::number(LeadingNumber(delay)));
    // A delay shown as the file holds it would be stored as it is.
    if (medTime->isEnabled() && !IsNumberText(medTime->text()))
        checks.checkBeforeStoring(medTime);

    // Rows 0 to 31: code N or blank in column 5 is a switch, S or P a sensor; any other code
    // leaves the reloaded type list on its first entry without running the type rule.
    if (r <= 31) {
        cboType->clear();
        cboType->addItems({kSwitch, kSensor});
        SwitchField(cboClass, true);
        const QString code = t.text(r, 5).toUpper();
        if (code == QLatin1String("N") || code == QLatin1String(" ")) {
            setType(kSwitch);
            medNodeNumber->setText(QStringLiteral("--"));
            SwitchField(medNodeNumber, false);
        } else if (code == QLatin1String("S") || code == QLatin1String("P")) {
            // setType runs cboType_Validate, which shows this row's node; for a P row outside
            // start-up the next line replaces it with the node of the row before, which the sensor
            // shares.
            setType(kSensor);
            SwitchField(medNodeNumber, true);
            const bool shared = code == QLatin1String("P") && !startUp && r > 0;
            medNodeNumber->setText(t.text(shared ? r - 1 : r, 16));
        }
        for (QCheckBox* box : chkOutput)
            box->setEnabled(true);
        outputsFromField(r);
    } else {
        cboType->clear();
        cboType->addItem(kModule);
        medNodeNumber->setText(ModuleNode(r));
        setClass(QStringLiteral("A"));
        SwitchField(cboClass, false);
        medTime->setText(QStringLiteral("0"));
        if (IsModuleHead(r)) {
            cboType->addItem(kSwitch);
            for (QCheckBox* box : chkOutput)
                box->setEnabled(true);
            outputsFromField(r);
            const QString code = t.text(r, 5);
            if (code == QLatin1String("N") || code == QLatin1String("S")) {
                setType(kModule);
                SwitchField(medNodeNumber, false);
            } else if (code == QLatin1String(" ")) {
                // On a module head this runs cboType_Validate, which writes the not-used label and
                // code N into its member rows.
                setType(kSwitch);
                medNodeNumber->setText(QStringLiteral("--"));
                SwitchField(medNodeNumber, false);
            }
        } else {
            for (QCheckBox* box : chkOutput) {
                box->setChecked(false);
                box->setEnabled(false);
            }
            setType(kModule);
        }
    }

    // Outside start-up, a channel up to 31 whose label contains kNotUsed is shown with the
    // unused-switch settings, whatever the row held.
    if (!startUp && r <= 31 && cboUserLabel->currentText().toUpper().contains(kNotUsed))
        makeUnusedSwitch();
    repaint();
}

// An out-of-range row writes nothing. The label is stored before the type code, because
// ChannelTypeCode is given the label as just stored, padded to 20.
void frmProgramChannels::SaveChannel(int& row)
{
    AppState& s = m_services.state;
    if (row < 0 || row > s.gChannelLimit)
        return;
    ProgramTable& t = s.gProgramTable;
    const QString label = cboUserLabel->currentText();
    t.set(row, 9,
          label.size() < kLabelWidth ? label.leftJustified(kLabelWidth, QLatin1Char(' ')) : label);
    t.set(row, 1, cboClass->currentText());
    t.set(row, 2, ThreeDigitRule(medTime->text()));
    // Outputs are stored as one upper-case hex digit, bit k for output k+1: outputs 1 and 4 give
    // "9", all four give "F".
    int outputs = 0;
    for (int k = 0; k < 4; ++k) {
        if (chkOutput[static_cast<size_t>(k)]->isChecked())
            outputs |= 1 << k;
    }
    t.set(row, 3, QString::number(outputs, 16).toUpper());
    t.set(row, 5,
          ChannelTypeCode(t, row, cboType->currentText(), medNodeNumber->text(), t.text(row, 9)));
}

void frmProgramChannels::cboClass_Click()
{
    const QString cls = cboClass->currentText();
    showDelayForClass(cls, medTime->text());
    repaint();
}

void frmProgramChannels::cboType_Click()
{
    cboType_Validate();
}

// Records the applied type in m_typeApplied. Switch on a module head writes a blank code for the
// head and the not-used label with code N into each member row up to LastMember, straight into
// gProgramTable; a module shows ModuleNode locked, a sensor shows column 16 of the row unlocked.
void frmProgramChannels::cboType_Validate()
{
    AppState& s = m_services.state;
    const int r = s.gChannel;
    const QString type = cboType->currentText();
    m_typeApplied = type;
    if (type == kSwitch) {
        if (IsModuleHead(r)) {
            s.gProgramTable.set(r, 5, QStringLiteral(" "));
            medNodeNumber->setText(QStringLiteral("--"));
            for (int m = r + 1; m <= LastMember(r, s.gChannelLimit); ++m) {
                s.gProgramTable.set(m, 9, kNotUsedLabel);
                s.gProgramTable.set(m, 5, QStringLiteral("N"));
            }
        }
        SwitchField(medNodeNumber, false);
    } else if (type == kModule) {
        medNodeNumber->setText(ModuleNode(r));
        SwitchField(medNodeNumber, false);
    } else if (type == kSensor) {
        SwitchField(medNodeNumber, true);
        medNodeNumber->setText(s.gProgramTable.text(r, 16));
    }
}

// A refused label changes nothing; an accepted one containing kNotUsed turns a row 0 to 32, or a
// module head, into an unused switch.
void frmProgramChannels::cboUserLabel_Click()
{
    if (cboUserLabel_Validate() == FieldChecks::Refused)
        return;
    const int r = m_services.state.gChannel;
    if (cboUserLabel->currentText().toUpper().contains(kNotUsed) &&
        ((r >= 0 && r <= 32) || IsModuleHead(r)))
        makeUnusedSwitch();
    cboUserLabel->update();
}

FieldChecks::Verdict frmProgramChannels::cboUserLabel_Validate()
{
    QLineEdit* edit = cboUserLabel->lineEdit();
    const QString text = cboUserLabel->currentText();
    const QString title = QStringLiteral("Invalid User Label");
    // Over 20 characters is refused with the first 20 selected; a blank label is refused with the
    // cursor at the start.
    if (text.size() > kLabelWidth) {
        m_services.prompts().MsgBox(QStringLiteral("Invalid User Label, 20 characters Max!"),
                                    mbOKOnly, title);
        edit->setSelection(0, kLabelWidth);
        return FieldChecks::Refused;
    }
    if (text.isEmpty()) {
        m_services.prompts().MsgBox(QStringLiteral("Invalid User Label, Label Cannot be Blank!"),
                                    mbOKOnly, title);
        edit->setCursorPosition(0);
        return FieldChecks::Refused;
    }
    // A ")" or another refused character would cut or corrupt the program-file line.
    const QChar bad = FirstInvalidLabelChar(text, m_services.state.gInvalidChars);
    if (!bad.isNull()) {
        ShowInvalidCharacter(m_services, bad);
        edit->setSelection(0, static_cast<int>(text.size()));
        return FieldChecks::Refused;
    }
    return FieldChecks::Accepted;
}

FieldChecks::Verdict frmProgramChannels::medNodeNumber_Validate()
{
    // Node numbers outside 10 to 80 refuse the field.
    return RangeCheck(m_services, medNodeNumber, 10, 80,
                      QStringLiteral("Invalid Node Number, Valid Values are 10-80!"),
                      QStringLiteral("Invalid Node Number"), FieldChecks::Refused);
}

FieldChecks::Verdict frmProgramChannels::medTime_Validate()
{
    return RangeCheck(m_services, medTime, 0, 999,
                      QStringLiteral("Invalid Time, Valid Values are 0-999!"),
                      QStringLiteral("Invalid Time"), FieldChecks::Refused);
}

// Moves one row forward or back, wrapping: with gChannelLimit 40, Next from 40 goes to 0 and
// Previous from 0 goes to 40. Nothing moves when a pending check fails; the shown row is saved
// before gChannel changes.
void frmProgramChannels::step(int direction)
{
    if (!checks.runPending())
        return;
    AppState& s = m_services.state;
    SaveChannel(s.gChannel);
    if (s.gChannel < 0 || s.gChannel > s.gChannelLimit)
        return;
    if (direction > 0)
        s.gChannel = s.gChannel == s.gChannelLimit ? 0 : s.gChannel + 1;
    else
        s.gChannel = s.gChannel == 0 ? s.gChannelLimit : s.gChannel - 1;
    LoadChannel();
}

void frmProgramChannels::cmdNextChannel_Click()
{
    step(+1);
}

void frmProgramChannels::cmdPrevChannel_Click()
{
    step(-1);
}

// A failed pending check puts the list back on the shown row, since the pick has already moved it;
// an index past either end wraps as in step.
void frmProgramChannels::cboChannelNumber_Click(int index)
{
    AppState& s = m_services.state;
    if (s.gFormLoaded != 1 || s.gChannel < 0 || s.gChannel > s.gChannelLimit)
        return;
    if (!checks.runPending()) {
        cboChannelNumber->setCurrentIndex(s.gChannel);
        return;
    }
    SaveChannel(s.gChannel);
    s.gChannel = index;
    if (s.gChannel > s.gChannelLimit)
        s.gChannel = 0;
    if (s.gChannel < 0)
        s.gChannel = s.gChannelLimit;
    LoadChannel();
}

// After saving the row, the sensor list (row 115 column 1) and the high channels in use (row 109
// column 13) are recomputed from all rows, before the next step opens.
void frmProgramChannels::cmdSave_Click()
{
    if (!checks.runPending())
        return;
    AppState& s = m_services.state;
    SaveChannel(s.gChannel);
    s.gProgramTable.set(115, 1, SensorList(s.gProgramTable, s.gChannelLimit));
    s.gProgramTable.set(109, 13, HighChannelsInUse(s.gProgramTable, s.gChannelLimit));
    goTo(openNext);
}

void frmProgramChannels::cmdBackAScreen_Click()
{
    if (!checks.runPending())
        return;
    // Saved first, so the shown row's edits are in gProgramTable when the global step opens.
    SaveChannel(m_services.state.gChannel);
    goTo(openPrevious);
}

// Adds the label through SaveLabelToList; an empty returned line leaves the box's list as it is.
void frmProgramChannels::cmdSaveLabel_Click()
{
    if (!checks.runPending() || cboUserLabel_Validate() == FieldChecks::Refused)
        return;
    cmdSaveLabel->repaint();
    const QString line = SaveLabelToList(m_services, cboUserLabel->currentText());
    if (!line.isEmpty())
        cboUserLabel->addItem(line);
}

void openProgramChannels(Services& services, QWidget* owner)
{
    OpenModal<frmProgramChannels>(services, owner);
}

}  // namespace kq
