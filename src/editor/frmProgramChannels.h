/*
 * Declares the wizard's channel step, with its controls public so that it can be driven from code;
 * openNext and openPrevious choose the windows it moves to.
 */
#pragma once

#include "EditorKit.h"
#include "WindowOpeners.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

namespace kq {

// Second step of the wizard: the channel rows, one channel at a time, with the label list.
class frmProgramChannels : public WizardStep
{
    Q_OBJECT
public:
    explicit frmProgramChannels(Services& services, QWidget* parent = nullptr);

    QComboBox* cboChannelNumber;
    QComboBox* cboClass;
    QComboBox* cboType;
    QComboBox* cboUserLabel;
    NumericBox* medNodeNumber;
    NumericBox* medTime;
    QLabel* LblTime;
    QGroupBox* frmOutputs;
    // Filled by build; index k is output k+1 and bit k of the stored mask.
    std::array<QCheckBox*, 4> chkOutput{};
    QPushButton* cmdPrevChannel;
    QPushButton* cmdNextChannel;
    QPushButton* cmdSaveLabel;
    QPushButton* cmdSave;
    QPushButton* cmdBackAScreen;
    QPushButton* cmdCancel;

    // The steps before and after; a test may put recorders here.
    WindowOpeners::Opener openNext;
    WindowOpeners::Opener openPrevious;

    void Form_Load();
    // Shows row gChannel.
    void LoadChannel();
    void cboChannelNumber_Click(int index);
    void cboClass_Click();
    void cboType_Click();
    void cboType_Validate();
    void cboUserLabel_Click();
    FieldChecks::Verdict cboUserLabel_Validate();
    FieldChecks::Verdict medNodeNumber_Validate();
    FieldChecks::Verdict medTime_Validate();
    void cmdNextChannel_Click();
    void cmdPrevChannel_Click();
    void cmdSave_Click();
    void cmdBackAScreen_Click();
    void cmdSaveLabel_Click();

private:
    void build();
    void SaveChannel(int& row);
    // startUp is true only on the first call, from Form_Load.
    void showRow(bool startUp);
    void step(int direction);
    bool setComboText(QComboBox* combo, const QString& text);
    void setType(const QString& type);
    void setClass(const QString& cls);
    void showDelayForClass(const QString& cls, const QString& delayText);
    void outputsFromField(int row);
    void makeUnusedSwitch();

    // The type text cboType_Validate last applied; leaving cboType reapplies the rule only when
    // the text differs from it.
    QString m_typeApplied;
};

}  // namespace kq
