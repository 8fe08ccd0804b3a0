#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <functional>
#include <map>
#include <set>
#include <vector>

class QComboBox;
class QPushButton;

namespace kq {

class Services;

// How every editor step stores a number typed into a box: blanks removed, then zeros in front
// up to three digits. An emptied box stores "000": an empty field would shorten its
// program-file line and move every later field of it.
QString ThreeDigitRule(const QString& boxText);

// A field switched off is disabled and painted in the inactive colour; switched on it is
// enabled and painted as a window background.
void SwitchField(QWidget* field, bool on);
bool IsSwitchedOn(const QWidget* field);

// Characters of a label or heading that a key types: a device label's below code 128.
bool IsLabelKeyChar(QChar c);
// "Invalid Character - x - Cannot use this Character!", titled "Invalid Character".
void ShowInvalidCharacter(Services& services, QChar c);

// Runs action with the list position when the user picks an entry of the combo box's list.
// An editable box also reports its typed text as a pick when the focus leaves it and the text
// matches an entry; that is not passed on.
void OnPick(QComboBox* combo, QObject* context, std::function<void(int)> action);

// Whether a box for a number may hold this character: "0" to "9" only, never a digit of
// another script (the file and the device read those as something else).
bool IsNumberChar(QChar c);

// Whether a number box's text is a number: digits only between the blanks at its ends (an
// empty text reads 0).
bool IsNumberText(const QString& text);

// Keeps what the user types, pastes, drops or undoes into a line edit from adding a character
// the box refuses, or from forming a sequence the box must never hold. The resulting text is
// judged against the text before the change: refused characters already there (read from a
// file) neither switch the guard off nor let more of their kind in; the box's check on leaving
// judges them. Text the program puts in is not judged. A refused change is undone, then
// reported through refused.
class InputGuard : public QValidator
{
    Q_OBJECT
public:
    using Allowed = std::function<bool(QChar)>;
    using Refused = std::function<void(QChar)>;
    InputGuard(QLineEdit* edit, Allowed allowed, Refused refused, QString forbidden = {});

    State validate(QString& input, int& pos) const override;

private:
    // The character the change from before to after adds that the box refuses; null if none.
    QChar refusedAddition(const QString& before, const QString& after) const;

    QLineEdit* m_edit;
    Allowed m_allowed;
    Refused m_refused;
    QString m_forbidden;
    QString m_before;
    mutable QChar m_refusal;
};

// A box for a number of a few digits. Only "0" to "9" can be typed, pasted or dropped; code may
// still show other text in it (a switched-off node shows "--").
class NumericBox : public QLineEdit
{
    Q_OBJECT
public:
    NumericBox(int digits, QWidget* parent = nullptr);
};

// Filters the characters typed into a line edit (or an editable combo box), and guards what is
// pasted or dropped into it with an InputGuard. Keys that are not characters (Tab, arrows,
// Delete, Backspace) and editing chords (Ctrl+C, Ctrl+V) pass. A control code given an action
// (Ctrl+L is 12, Enter 13) runs it and is swallowed.
class CharFilter : public QObject
{
    Q_OBJECT
public:
    using Allowed = std::function<bool(QChar)>;
    using Refused = std::function<void(QChar)>;
    CharFilter(QWidget* box, Allowed allowed, Refused refused);
    void onControlCode(int code, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Allowed m_allowed;
    Refused m_refused;
    std::map<int, std::function<void()>> m_controls;
};

// The checks a window runs when the focus leaves one of its boxes, kept so that no route
// stores past a refused box: a mouse click, Tab, Alt+letter or a handler called directly all
// meet the same check, each refusal shows its message once, and the focus goes back to the
// refused box. Focus moving to an exempt widget (Cancel) checks nothing; the check stays
// pending until the focus moves on elsewhere or a handler asks for it. A box whose text the
// user changed without being in it (text dropped on it) is checked too before anything is
// stored.
class FieldChecks : public QObject
{
    Q_OBJECT
public:
    enum Verdict { Accepted, Warned, Refused };
    using Check = std::function<Verdict()>;

    explicit FieldChecks(QWidget* form);
    ~FieldChecks() override;

    void add(QWidget* box, Check check);
    // Runs when the user brings the focus into the box (not when a refusal sends it back).
    void onGotFocus(QWidget* box, std::function<void()> action);
    void exempt(QWidget* widget);
    // The box's check runs before anything is stored, even if the user never enters the box:
    // for text that reached it from elsewhere (a drop, a file).
    void checkBeforeStoring(QWidget* box);

    // Every handler that stores or navigates calls this first and stops on false.
    bool runPending();
    // Off while the window unloads: leaving it checks nothing.
    void setActive(bool active) { m_active = active; }
    QWidget* pending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* boxOf(QWidget* w) const;
    bool inForm(QWidget* w) const;
    bool holdsFocus(QWidget* box) const;
    // Runs the pending box's check; on a refusal sends the focus back to it.
    bool check(bool swallowClick);
    // Checks the boxes changed from outside; a refused one takes the focus and is pending.
    bool checkChangedElsewhere();

    QWidget* m_form;
    std::map<QWidget*, Check> m_checks;
    std::map<QWidget*, std::function<void()>> m_gotFocus;
    std::set<QWidget*> m_exempt;
    std::vector<QWidget*> m_changedElsewhere;
    QPointer<QWidget> m_pending;
    bool m_active = true;
    bool m_busy = false;
    bool m_swallowClick = false;
};

// The range check of a number box: its value outside low-high shows the message (OK only) and
// selects the box's text; verdict is what a refusal means for the focus. A text that is not a
// number (anything but digits between the blanks at its ends) is always refused: it would be
// stored as it is.
FieldChecks::Verdict RangeCheck(Services& services, QLineEdit* box, int low, int high,
                                const QString& message, const QString& title,
                                FieldChecks::Verdict verdict);

// A step of the configuration wizard. Escape asks the Cancel question instead of closing the
// step (closing any step drops the whole configuration); the close box unloads the step and
// stores nothing.
class WizardStep : public QDialog
{
    Q_OBJECT
public:
    WizardStep(Services& services, QWidget* parent);

    virtual void cmdCancel_Click();
    // unloadMode 0: the close box.
    void Form_QueryUnload(int unloadMode);

    FieldChecks checks;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    QPushButton* makeButton(const char* name, const QString& caption, const QString& tip);
    // Hides the step; its modal display ends once the handler that called this returns.
    void unload();
    // Unloads this step, then shows the next one modally over it until it closes.
    void goTo(const std::function<void(Services&, QWidget*)>& opener);

    Services& m_services;

private:
    bool m_unloading = false;
};

// Opens a new instance of a window modally, owned by owner, and releases it when it closes.
template <typename Form>
void OpenModal(Services& services, QWidget* owner)
{
    auto* form = new Form(services, owner);
    form->exec();
    delete form;
}

}  // namespace kq
