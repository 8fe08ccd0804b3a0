#pragma once

#include "EditorKit.h"
#include "WindowOpeners.h"

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTimer;

namespace kq {

// First step of the wizard: the global settings of the program table (outputs, timers, node,
// STOP outputs, data logging heading and interval, date and time).
class frmProgramGlobal : public WizardStep
{
    Q_OBJECT
public:
    explicit frmProgramGlobal(Services& services, QWidget* parent = nullptr);

    // Index 2 ("Ign./Fuel Valve") exists for outputs 1 and 2 only.
    std::array<std::array<QRadioButton*, 3>, 4> optOutputType{};
    std::array<QCheckBox*, 4> chkStop{};
    // 0-3 output delays, 4 class C timer, 5 test timer.
    std::array<NumericBox*, 6> medOutputDelayTime{};
    NumericBox* medAnnNodeNumber;
    QComboBox* cboTime;
    QComboBox* cboDate;
    QTimer* Timer2;
    QLineEdit* txtDataLogHeader;
    NumericBox* medDLInterval;
    std::array<QRadioButton*, 2> optBarGraph{};
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The next step; a test may put a recorder here.
    WindowOpeners::Opener openNext;

    void Form_Load();
    void Timer2_Timer();
    void cmdSave_Click();
    FieldChecks::Verdict medOutputDelayTime_Validate(int index);
    FieldChecks::Verdict medAnnNodeNumber_Validate();
    FieldChecks::Verdict medDLInterval_Validate();
    FieldChecks::Verdict txtDataLogHeader_Validate();
    void txtDataLogHeader_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    int checkedOption(int output) const;
    void selectOption(int output, int option);

    // Set by a heading message until the text changes, so a click into the box right after it
    // does not repeat it.
    bool m_headingMessageShown = false;
};

}  // namespace kq
