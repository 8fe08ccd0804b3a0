#pragma once

#include "EditorKit.h"
#include "WindowOpeners.h"

#include <QStringList>
#include <vector>

class QComboBox;

namespace kq {

class ProgramTable;
class StatusBar;

// What differs between the home screen and the view screens.
struct ScreenKind
{
    int lines;
    int lineWidth;   // stored line: index (2) + padded label
    int labelLimit;  // longest label accepted
    QStringList notInUseText;
    QString notInUseEntry;
    QString notInUseMark;
    int highestIndex;  // highest screen index accepted
    QString lastRangeLine;
    bool clearRefused;
    QString caption;
    QString heading;
    QString previousTip;
    QString saveTip;
    // The program row and field of line i.
    int row(int line) const;
    int field(int line) const;

    static const ScreenKind& Home();
    static const ScreenKind& View();
};

// The channel box and label box a stored screen line shows.
struct ScreenLine
{
    QString channel;
    QString label;
};
ScreenLine DecodeScreenLine(const ProgramTable& table, const ScreenKind& kind,
                            const QString& stored);
// The stored text of a line from its channel box and label; the channel must be "N/A" or a
// name with a screen index.
QString EncodeScreenLine(const ScreenKind& kind, int line, const QString& channel,
                         const QString& label);
// The channel message of a refused name.
QString InvalidChannelMessage(const ScreenKind& kind);

// The home-screen and view-screen editors: one line per screen line, a channel box and a label
// box each; Save Labels stores every line as a two-digit screen index and the padded label.
class frmScreenLabels : public WizardStep
{
    Q_OBJECT
public:
    frmScreenLabels(Services& services, QWidget* parent, const ScreenKind& kind);

    std::vector<QLineEdit*> medDeviceNode;
    std::vector<QComboBox*> cboViewLabel;
    QPushButton* cmdBackAScreen;
    QPushButton* cmdProgram;
    QPushButton* cmdCancel;

    // The steps before and after; a test may put recorders here.
    WindowOpeners::Opener openNext;
    WindowOpeners::Opener openPrevious;

    void Form_Load();
    void cboViewLabel_GotFocus(int index);
    void cboViewLabel_Click(int index, int listIndex);
    FieldChecks::Verdict cboViewLabel_Validate(int index);
    FieldChecks::Verdict medDeviceNode_Validate(int index);
    void cmdProgram_Click();
    void cmdBackAScreen_Click();

protected:
    const ScreenKind& m_kind;

private:
    void build();
    // The label refusals (blank, too long, refused character), with their messages.
    bool labelRefused(int index);
    bool channelAccepted(const QString& upperName) const;
};

class frmHomeScreen : public frmScreenLabels
{
    Q_OBJECT
public:
    explicit frmHomeScreen(Services& services, QWidget* parent = nullptr);
    StatusBar* sbHomeScreen;
};

class frmViewScreens : public frmScreenLabels
{
    Q_OBJECT
public:
    explicit frmViewScreens(Services& services, QWidget* parent = nullptr);
};

}  // namespace kq
