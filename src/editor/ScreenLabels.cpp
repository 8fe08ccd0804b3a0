/*
 * Edits the channel-and-label lines of two display screens, the three-line home screen and the
 * eight-line view process screen, through one form class driven by a ScreenKind. Form_Load puts an
 * entry for each table row from 0 to 85 in every line's combo box, then decodes each stored line
 * into a channel name and a label. Picking a list entry records its row in gChannel, and the label
 * check run on leaving copies that row's channel name into the line's channel box. Saving checks
 * every line, encodes each into its table row and field, then unloads the step and opens the next
 * one.
 */
#include "ScreenLabels.h"

#include "WizardSteps.h"
#include "frmDisplayConfig.h"

#include <FileRoutines.h>
#include <Forms.h>
#include <NumberingMaps.h>
#include <Services.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

namespace {

const QString kNA = QStringLiteral("N/A");

}  // namespace

const ScreenKind& ScreenKind::Home()
{
    // Built once, on first use, and shared by every home screen form. The values follow the order
    // in which ScreenKind declares its fields.
    static const ScreenKind kind{
        3,
        20,
        11,
        {QStringLiteral("FxSPEED             "), QStringLiteral("FxSUCTION           "),
         QStringLiteral("FxDISCHARGE         ")},
        QStringLiteral("Not Used"),
        QStringLiteral("NOT USED"),
        84,
        QStringLiteral("A1-A9, B1-B9, C1-C9, D1-D9 or N/A"),
        false,
        QStringLiteral("Program Home Screen Labels"),
        QStringLiteral("Home Screen Labels"),
        QStringLiteral("Returns to Channel Programming screen."),
        QStringLiteral("Saves Home Screen Labels.")};
    return kind;
}

const ScreenKind& ScreenKind::View()
{
    // Eight lines, each starting out with the same not-used text.
    static const ScreenKind kind{8,
                                 13,
                                 7,
                                 QStringList(8, QStringLiteral("FxNOTUSED    ")),
                                 QStringLiteral("NotUsed"),
                                 QStringLiteral("NOTUSED"),
                                 81,
                                 QStringLiteral("A1-A9, B1-B9, C1-C9, D1-D20 or N/A"),
                                 true,
                                 QStringLiteral("Program View Process Screen Labels"),
                                 QStringLiteral("View Process Screen User  Labels"),
                                 QStringLiteral("Returns to Program Home Screens."),
                                 QStringLiteral("Saves Process Screen Labels.")};
    return kind;
}

int ScreenKind::row(int line) const
{
    if (lines == 3)
        return 116;
    return line < 4 ? 118 : 119;
}

int ScreenKind::field(int line) const
{
    return lines == 3 ? line + 1 : line % 4 + 1;
}

ScreenLine DecodeScreenLine(const ProgramTable& t, const ScreenKind& kind, const QString& stored)
{
    ScreenLine line;
    // A stored line starting "Fx" is not in use. Any other line takes its channel from a "0" plus
    // its first two characters, so "12..." names "012", and its label from the characters after
    // them, cut to the label limit.
    if (stored.startsWith(QLatin1String("Fx"))) {
        line = {kNA, kind.notInUseEntry};
    } else {
        line.channel = ScreenIndexToChannelName(QLatin1Char('0') + stored.left(2));
        line.label = stored.mid(2, kind.labelLimit);
    }
    // The line's channel must still be a sensor (row 115 lists their row numbers).
    const QString head = stored.left(2);
    // A head that is not two digits, "Fx" included, leaves n at 0.
    int n = 0;
    if (head.size() == 2 && head[0].isDigit() && head[1].isDigit())
        n = head.toInt();
    if (t.text(n, 5) == QLatin1String("P"))
        n -= 1;
    // Row numbers from 32 up are shifted by one before the lookup. A head of "40" on a row not
    // marked "P" looks for "41", while "05" looks for "05".
    const QString rowNumber =
        QString::number(n < 32 ? n : n + 1).rightJustified(2, QLatin1Char('0'));
    const QString sensors = t.text(115, 1);
    bool listed = false;
    // The list in row 115 is read in pairs of characters. A line whose row number is not among
    // them is reset to not in use, whatever was stored.
    for (int i = 0; i < sensors.size(); i += 2) {
        if (sensors.mid(i, 2) == rowNumber)
            listed = true;
    }
    if (!listed)
        line = {kNA, kind.notInUseEntry};
    return line;
}

QString EncodeScreenLine(const ScreenKind& kind, int line, const QString& channel,
                         const QString& label)
{
    // A channel containing "N/A", in any case, stores the kind's not-used text for that line,
    // which is empty past the end of that list. Otherwise the screen index, padded to two digits
    // (7 becomes "07"), is followed by the label, and the result is padded with blanks to the line
    // width; a longer result is kept whole.
    const QString upper = channel.toUpper();
    if (upper.contains(kNA))
        return kind.notInUseText.value(line);
    QString index = QString::number(ChannelNameToScreenIndex(upper));
    if (index.trimmed().size() == 1)
        index = QLatin1Char('0') + index;
    return (index + label).leftJustified(kind.lineWidth, QLatin1Char(' '));
}

QString InvalidChannelMessage(const ScreenKind& kind)
{
    return QStringLiteral("Invalid Channel Number! ") + kCrLf + kCrLf +
           QStringLiteral("Valid Values are 10-17, 20-27, 30-37, 40-47,") + kCrLf +
           kind.lastRangeLine + kCrLf;
}

frmScreenLabels::frmScreenLabels(Services& services, QWidget* parent, const ScreenKind& kind)
    : WizardStep(services, parent), m_kind(kind)
{
    setWindowTitle(kind.caption);
    cmdBackAScreen =
        makeButton("cmdBackAScreen", QStringLiteral("&Previous Screen"), kind.previousTip);
    cmdProgram = makeButton("cmdProgram", QStringLiteral("&Save  Labels"), kind.saveTip);
    cmdCancel = makeButton("cmdCancel", QStringLiteral("&Cancel"),
                           QStringLiteral("Cancels KQ-7400 Programming."));
    build();
}

void frmScreenLabels::build()
{
    auto* heading = new QLabel(m_kind.heading, this);
    auto* note = new QLabel(QStringLiteral("NOTE:  Only the first %1 label characters will be "
                                           "displayed on the KQ-7400 Display.  Edit your "
                                           "selections accordingly.")
                                .arg(m_kind.labelLimit),
                            this);
    note->setWordWrap(true);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Channel Number"), this), 0, 1);
    grid->addWidget(heading, 0, 2);
    for (int i = 0; i < m_kind.lines; ++i) {
        auto* node = new QLineEdit(this);
        node->setObjectName(QStringLiteral("medDeviceNode%1").arg(i));
        node->setMaxLength(3);
        // Any character a three-place box takes; the check decides on leaving.
        new CharFilter(
            node,
            [](QChar c) {
                return c.unicode() >= 32 && c.unicode() != 127 && IsFileOrDeviceChar(c);
            },
            [](QChar) {});
        auto* label = new QComboBox(this);
        label->setObjectName(QStringLiteral("cboViewLabel%1").arg(i));
        label->setEditable(true);
        // Typed text is never added to the list and no completer runs, so the list stays one entry
        // per table row.
        label->setInsertPolicy(QComboBox::NoInsert);
        label->setCompleter(nullptr);
        label->setMinimumContentsLength(20);
        medDeviceNode.push_back(node);
        cboViewLabel.push_back(label);
        // Only the eight-line kind captions its rows, so column 0 of the home screen's grid stays
        // empty.
        if (m_kind.lines == 8)
            grid->addWidget(new QLabel(QStringLiteral("Label %1").arg(i + 1), this), i + 1, 0);
        grid->addWidget(node, i + 1, 1);
        grid->addWidget(label, i + 1, 2);

        // A pick records the list position, which the label check uses on leaving. The focus
        // action resets it first, so only a pick made since entering the box counts.
        OnPick(label, this, [this, i](int listIndex) { cboViewLabel_Click(i, listIndex); });
        checks.add(label, [this, i] { return cboViewLabel_Validate(i); });
        checks.onGotFocus(label, [this, i] { cboViewLabel_GotFocus(i); });
        checks.add(node, [this, i] { return medDeviceNode_Validate(i); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBackAScreen);
    buttons->addWidget(cmdProgram);
    buttons->addWidget(cmdCancel);
    connect(cmdBackAScreen, &QPushButton::clicked, this, &frmScreenLabels::cmdBackAScreen_Click);
    connect(cmdProgram, &QPushButton::clicked, this, &frmScreenLabels::cmdProgram_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmScreenLabels::cmdCancel_Click);
    // Cancel is exempt, so moving to it from a refused box checks nothing.
    checks.exempt(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

void frmScreenLabels::Form_Load()
{
    AppState& s = m_services.state;
    const ProgramTable& t = s.gProgramTable;
    adjustSize();
    CenterForm(this);
    // gFormLoaded is 0 while the boxes are filled and 1 after.
    s.gFormLoaded = 0;
    QStringList entries;
    // Each row from 0 to 85 gives one entry, in order, so a list position equals a table row. A
    // row coded S or P shows its column 9 text; any other row shows the not-used entry.
    for (int r = 0; r <= 85; ++r) {
        const QString code = t.text(r, 5);
        entries << (code == QLatin1String("S") || code == QLatin1String("P")
                        ? t.text(r, 9)
                        : m_kind.notInUseEntry);
    }
    for (int i = 0; i < m_kind.lines; ++i) {
        QComboBox* label = cboViewLabel[static_cast<size_t>(i)];
        label->clear();
        label->addItems(entries);
        const ScreenLine line = DecodeScreenLine(t, m_kind, t.text(m_kind.row(i), m_kind.field(i)));
        medDeviceNode[static_cast<size_t>(i)]->setText(line.channel);
        // The edit text is set after the items, so a decoded label that is not in the list still
        // shows.
        label->setEditText(line.label);
    }
    s.gFormLoaded = 1;
}

void frmScreenLabels::cboViewLabel_GotFocus(int)
{
    m_services.state.gChannel = -1;
}

void frmScreenLabels::cboViewLabel_Click(int, int listIndex)
{
    m_services.state.gChannel = listIndex;
}

bool frmScreenLabels::labelRefused(int index)
{
    // Returns true on a refusal, after showing its message. Only the first failing rule is
    // reported, checked in this order: blank, too long, invalid character. A label over the limit
    // is cut to the limit and selected, so the refusal leaves the box holding the shortened text.
    QComboBox* box = cboViewLabel[static_cast<size_t>(index)];
    QLineEdit* edit = box->lineEdit();
    const QString text = box->currentText();
    const QString title = QStringLiteral("Invalid Label");
    if (text.isEmpty()) {
        m_services.prompts().MsgBox(QStringLiteral("Invalid Label, Label Cannot be Blank!"),
                                    mbOKOnly, title);
        edit->setCursorPosition(0);
        return true;
    }
    if (text.size() > m_kind.labelLimit) {
        m_services.prompts().MsgBox(
            QStringLiteral("Invalid Label, %1 characters Max!").arg(m_kind.labelLimit), mbOKOnly,
            title);
        edit->setText(text.left(m_kind.labelLimit));
        edit->selectAll();
        box->update();
        return true;
    }
    const QChar bad = FirstInvalidLabelChar(text, m_services.state.gInvalidChars);
    if (!bad.isNull()) {
        ShowInvalidCharacter(m_services, bad);
        return true;
    }
    return false;
}

bool frmScreenLabels::channelAccepted(const QString& upperName) const
{
    // Only the exact text "N/A" is accepted as not used. Any other name must map to a screen index
    // from 0 to the kind's highest.
    if (upperName == kNA)
        return true;
    const int index = ChannelNameToScreenIndex(upperName);
    return index >= 0 && index <= m_kind.highestIndex;
}

FieldChecks::Verdict frmScreenLabels::cboViewLabel_Validate(int index)
{
    AppState& s = m_services.state;
    s.gFormLoaded = 0;
    const bool refused = labelRefused(index);
    s.gFormLoaded = 1;
    if (refused)
        return FieldChecks::Refused;
    // A gChannel from 0 to 85 means a pick made since entering the box. It is consumed before use,
    // so after a refused channel the user must pick again.
    if (s.gChannel >= 0 && s.gChannel <= 85) {
        const int picked = s.gChannel;
        s.gChannel = -1;
        QLineEdit* node = medDeviceNode[static_cast<size_t>(index)];
        // A label containing the kind's not-used mark, in any case, sets the channel to N/A.
        if (cboViewLabel[static_cast<size_t>(index)]->currentText().toUpper().contains(
                m_kind.notInUseMark)) {
            node->setText(kNA);
        } else {
            const QString name = s.gProgramTable.text(picked, 16);
            // A picked sensor this screen cannot show fills in nothing.
            if (!channelAccepted(name)) {
                m_services.prompts().MsgBox(InvalidChannelMessage(m_kind), mbOKOnly,
                                            QStringLiteral("Invalid Channel Number"));
                return FieldChecks::Refused;
            }
            node->setText(name);
        }
    }
    return FieldChecks::Accepted;
}

FieldChecks::Verdict frmScreenLabels::medDeviceNode_Validate(int index)
{
    QLineEdit* box = medDeviceNode[static_cast<size_t>(index)];
    // The box is uppercased in place before it is judged, so "n/a" is accepted as "N/A".
    box->setText(box->text().toUpper());
    const QString text = box->text();
    if (text != kNA)
        m_services.state.gChannel = ChannelNameToScreenIndex(text);
    if (channelAccepted(text))
        return FieldChecks::Accepted;
    m_services.prompts().MsgBox(InvalidChannelMessage(m_kind), mbOKOnly,
                                QStringLiteral("Invalid Channel Number"));
    // A refusal empties the box only for kinds that ask for it, then selects what is left.
    if (m_kind.clearRefused)
        box->clear();
    box->selectAll();
    return FieldChecks::Refused;
}

void frmScreenLabels::cmdProgram_Click()
{
    if (!checks.runPending())
        return;
    // Every line is checked before any is stored: a refusal stores nothing.
    for (int i = 0; i < m_kind.lines; ++i) {
        QLineEdit* node = medDeviceNode[static_cast<size_t>(i)];
        const QString upper = node->text().toUpper();
        // Lines set to N/A skip the label check. A refused channel is reported by running the
        // channel check after focusing its box.
        if (upper != kNA && labelRefused(i)) {
            cboViewLabel[static_cast<size_t>(i)]->setFocus();
            return;
        }
        if (!channelAccepted(upper)) {
            node->setFocus();
            medDeviceNode_Validate(i);
            return;
        }
    }
    ProgramTable& t = m_services.state.gProgramTable;
    for (int i = 0; i < m_kind.lines; ++i) {
        // Each line is encoded into its own row and field; the view screen fills four fields in
        // each of its two rows.
        t.set(m_kind.row(i), m_kind.field(i),
              EncodeScreenLine(m_kind, i, medDeviceNode[static_cast<size_t>(i)]->text(),
                               cboViewLabel[static_cast<size_t>(i)]->currentText()));
    }
    // The step unloads and the next one opens over it.
    goTo(openNext);
}

void frmScreenLabels::cmdBackAScreen_Click()
{
    if (!checks.runPending())
        return;
    // Goes back without storing anything.
    goTo(openPrevious);
}

frmHomeScreen::frmHomeScreen(Services& services, QWidget* parent)
    : frmScreenLabels(services, parent, ScreenKind::Home())
{
    setObjectName(QStringLiteral("frmHomeScreen"));
    // The home screen goes on to the view screens and back to channel programming.
    openNext = openViewScreens;
    openPrevious = openProgramChannels;
    sbHomeScreen = new StatusBar(this);
    sbHomeScreen->setObjectName(QStringLiteral("sbHomeScreen"));
    sbHomeScreen->addPanel(sbrText, {}, 1);
    // The status bar joins the layout before Form_Load, so the adjustSize there sizes the form to
    // include it.
    layout()->addWidget(sbHomeScreen);
    Form_Load();
}

frmViewScreens::frmViewScreens(Services& services, QWidget* parent)
    : frmScreenLabels(services, parent, ScreenKind::View())
{
    setObjectName(QStringLiteral("frmViewScreens"));
    // The view screens go on to the display configuration and back to the home screen, and have no
    // status bar.
    openNext = openDisplayConfig;
    openPrevious = openHomeScreen;
    Form_Load();
}

void openHomeScreen(Services& services, QWidget* owner)
{
    // The form is deleted once its modal display ends.
    OpenModal<frmHomeScreen>(services, owner);
}

void openViewScreens(Services& services, QWidget* owner)
{
    OpenModal<frmViewScreens>(services, owner);
}

}  // namespace kq
