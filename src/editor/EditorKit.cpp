/*
 * Supplies the shared pieces of the editor's wizard steps: how a number box is padded for storing,
 * how fields are switched on and off, which characters boxes take, and the dialog base every step
 * derives from. Key presses are screened by CharFilter. InputGuard, installed as the line edit's
 * validator, undoes pasted, dropped or undone text that adds a refused character. FieldChecks
 * watches every event of the application, keeps one pending box per form, and runs that box's
 * check when the focus leaves it or a handler calls runPending; it also queues boxes edited from
 * outside. WizardStep turns Escape and the close box into Cancel and unloading, and chains steps
 * through goTo.
 */
#include "EditorKit.h"

#include <FileRoutines.h>
#include <Forms.h>
#include <NumberingMaps.h>
#include <Services.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kq {

// Blanks at either end are dropped, then zeros pad the front: "7 " gives "007" and an empty box
// gives "000". Text of three or more characters is returned as trimmed and never cut, so "1234"
// stays "1234".
QString ThreeDigitRule(const QString& boxText)
{
    const QString t = boxText.trimmed();
    if (t.size() < 3)
        return QString(3 - t.size(), QLatin1Char('0')) + t;
    return t;
}

// A null field is ignored. The switchedOn property is set alongside the enabled state, so
// IsSwitchedOn can tell a field switched on here from one that is merely enabled. The base colour
// comes from the application palette, its Window colour when the field is off.
void SwitchField(QWidget* field, bool on)
{
    if (!field)
        return;
    field->setEnabled(on);
    field->setProperty("switchedOn", on);
    QPalette p = field->palette();
    p.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base)
                                  : QApplication::palette().color(QPalette::Window));
    field->setPalette(p);
}

// Both the enabled state and the switchedOn property must hold. A null field, a field that was
// never switched, or one enabled without SwitchField all read as off.
bool IsSwitchedOn(const QWidget* field)
{
    return field && field->isEnabled() && field->property("switchedOn").toBool();
}

// Anything at code 128 or above is refused, whatever IsDeviceLabelChar says of it.
bool IsLabelKeyChar(QChar c)
{
    return c.unicode() < 128 && IsDeviceLabelChar(c);
}

void ShowInvalidCharacter(Services& services, QChar c)
{
    services.prompts().MsgBox(QStringLiteral("Invalid Character - ") + c +
                                  QStringLiteral(" - Cannot use this Character!"),
                              mbOKOnly, QStringLiteral("Invalid Character"));
}

namespace {

// Marks the time the line edit of a combo box spends handling its focus leaving.
class LeavingFilter : public QObject
{
public:
    using QObject::QObject;
    bool leaving = false;

protected:
    // Delivers the focus-out to the watched object itself, with leaving set for the length of that
    // call, then returns true so the event is not delivered a second time. Any activated signal
    // the box emits while handling it therefore finds leaving set. A focus-out that arrives while
    // leaving is already set, such as one nested inside that call, goes through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut || leaving)
            return false;
        leaving = true;
        watched->event(event);
        leaving = false;
        return true;
    }
};

}  // namespace

void OnPick(QComboBox* combo, QObject* context, std::function<void(int)> action)
{
    // A box without a line edit (not editable) gets no filter, so every activation reaches action.
    LeavingFilter* filter = nullptr;
    if (QLineEdit* edit = combo->lineEdit()) {
        // The focus leaves through the box or its line edit, whichever held it.
        filter = new LeavingFilter(combo);
        edit->installEventFilter(filter);
        combo->installEventFilter(filter);
    }
    // An activation is dropped only while the filter is delivering a focus-out. A pick from the
    // open list arrives outside that and runs action with the list position.
    QObject::connect(combo, &QComboBox::activated, context, [filter, action](int index) {
        if (!filter || !filter->leaving)
            action(index);
    });
}

bool IsNumberChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An empty or all-blank text passes, since all_of is true over no characters. A blank inside the
// number fails, so "1 2" is not a number.
bool IsNumberText(const QString& text)
{
    const QString digits = text.trimmed();
    return std::all_of(digits.cbegin(), digits.cend(), IsNumberChar);
}

// The guard is parented to the edit and replaces any validator the edit had. m_before starts as
// the edit's text at construction.
InputGuard::InputGuard(QLineEdit* edit, Allowed allowed, Refused refused, QString forbidden)
    : QValidator(edit),
      m_edit(edit),
      m_allowed(std::move(allowed)),
      m_refused(std::move(refused)),
      m_forbidden(std::move(forbidden)),
      m_before(edit->text())
{
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // This runs for every change, the program's setText included, so a later user edit is
        // judged against what the box really held.
        m_before = text;
        // Reported once the box shows its text again as it was.
        if (const QChar c = std::exchange(m_refusal, QChar()); !c.isNull())
            m_refused(c);
    });
}

// Counts, not positions, decide: a refused character counts only if the new text holds more of it
// than the old. With "#" refused, going from "a#" to "a##" returns "#", but deleting the "a"
// returns nothing, since the "#" was already there. A forbidden sequence is judged the same way,
// and its last character is the one reported.
QChar InputGuard::refusedAddition(const QString& before, const QString& after) const
{
    for (QChar c : after) {
        if (!m_allowed(c) && after.count(c) > before.count(c))
            return c;
    }
    if (!m_forbidden.isEmpty() && after.count(m_forbidden) > before.count(m_forbidden))
        return m_forbidden.back();
    return {};
}

QValidator::State InputGuard::validate(QString& input, int& pos) const
{
    // Only an edit of the user's leaves something to undo; text set by the program does not.
    if (!m_edit->isUndoAvailable())
        return Acceptable;
    const QChar refused = refusedAddition(m_before, input);
    if (refused.isNull())
        return Acceptable;
    // Handing back the text as it was (rather than refusing the input) undoes the change even
    // when the text before it already held a refused character.
    m_refusal = refused;
    // The cursor moves back by the number of characters the change added, kept inside the old
    // text. Pasting "x" at position 1 of "12" leaves pos 2 in "1x2", which becomes 2 - 1 = 1.
    pos = std::clamp(pos - int(input.size() - m_before.size()), 0, int(m_before.size()));
    input = m_before;
    return Acceptable;
}

namespace {

// Navigation and editing keys, and any key held with Ctrl, Alt or Meta, skip the character
// screening. Shift alone does not, so shifted characters are still judged.
bool passesUnfiltered(const QKeyEvent* key)
{
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Escape:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Insert:
            return true;
        default:
            break;
    }
    return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

// The CharFilter is parented to the box, and the InputGuard it adds is parented to the box too, so
// both go with it.
NumericBox::NumericBox(int digits, QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(digits);
    WideEnoughFor(this, QString(digits, QLatin1Char('0')));
    // Other keys are dropped without a message, as a masked box does.
    new CharFilter(this, IsNumberChar, [](QChar) {});
}

// For an editable combo box, both the box and its line edit are watched, and the guard goes on the
// line edit. A combo box without a line edit keeps the key filter on the box but gets no guard.
// Any other widget that is not a line edit is left unfiltered. The guard is made with no forbidden
// sequence.
CharFilter::CharFilter(QWidget* box, Allowed allowed, Refused refused)
    : QObject(box), m_allowed(std::move(allowed)), m_refused(std::move(refused))
{
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        edit = combo->lineEdit();
        combo->installEventFilter(this);
    }
    if (!edit)
        return;
    edit->installEventFilter(this);
    new InputGuard(edit, m_allowed, m_refused);
}

// A second action for the same code replaces the first.
void CharFilter::onControlCode(int code, std::function<void()> action)
{
    m_controls[code] = std::move(action);
}

bool CharFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int code = -1;
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    // Return and Enter map to code 13 whatever the modifiers. Ctrl with a letter maps A to 1
    // through Z to 26, but only when Ctrl is the sole modifier (the keypad one aside), so
    // Ctrl+Shift+L is no control code.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        code = 13;
    else if (mods == Qt::ControlModifier && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
        code = key->key() - Qt::Key_A + 1;
    if (code >= 0) {
        const auto it = m_controls.find(code);
        // A control code with no action is handed on, which is how Ctrl+C and Ctrl+V still reach
        // the edit.
        if (it == m_controls.end())
            return false;
        it->second();
        return true;
    }
    if (passesUnfiltered(key))
        return false;
    // Control characters in the key's text are skipped. The first refused character is reported
    // and the whole key is swallowed, so none of its text is typed.
    for (QChar c : key->text()) {
        if (c.unicode() < 32)
            continue;
        if (!m_allowed(c)) {
            m_refused(c);
            return true;
        }
    }
    return false;
}

// Installed on the application, the filter sees the events of every widget before they reach it;
// eventFilter narrows them to this form. The destructor removes it again.
FieldChecks::FieldChecks(QWidget* form) : QObject(form), m_form(form)
{
    qApp->installEventFilter(this);
}

FieldChecks::~FieldChecks()
{
    qApp->removeEventFilter(this);
}

void FieldChecks::add(QWidget* box, Check check)
{
    // A second check for the same box replaces the first.
    m_checks[box] = std::move(check);
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        edit = combo->lineEdit();
    if (!edit)
        return;
    // Text dropped on a box the focus is not in never meets the check on leaving.
    connect(edit, &QLineEdit::textEdited, this, [this, box] { checkBeforeStoring(box); });
}

void FieldChecks::checkBeforeStoring(QWidget* box)
{
    // The pending box is left out, since leaving it runs its check anyway. A box already queued is
    // not added twice, and the queue keeps the order of first edits.
    if (box != m_pending && std::find(m_changedElsewhere.begin(), m_changedElsewhere.end(), box) ==
                                m_changedElsewhere.end())
        m_changedElsewhere.push_back(box);
}

void FieldChecks::onGotFocus(QWidget* box, std::function<void()> action)
{
    m_gotFocus[box] = std::move(action);
}

void FieldChecks::exempt(QWidget* widget)
{
    m_exempt.insert(widget);
}

bool FieldChecks::inForm(QWidget* w) const
{
    return w && (w == m_form || m_form->isAncestorOf(w));
}

// Walks up from w to the form, not including the form, and returns the first widget that has a
// check or a focus action. A combo box's line edit thus maps to its combo box. A widget outside
// every box gives null.
QWidget* FieldChecks::boxOf(QWidget* w) const
{
    for (QWidget* p = w; p && p != m_form; p = p->parentWidget()) {
        if (m_checks.count(p) || m_gotFocus.count(p))
            return p;
    }
    return nullptr;
}

bool FieldChecks::holdsFocus(QWidget* box) const
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == box || box->isAncestorOf(f));
}

// A pending box with no check, registered only through onGotFocus, is simply cleared. m_busy is
// set around the check so that eventFilter ignores the focus and mouse events caused by the
// check's message box and setFocus. Only Refused sends the focus back and returns false; Warned
// lets the caller go on. The pending box is not cleared here on success; callers do that.
bool FieldChecks::check(bool swallowClick)
{
    QWidget* box = m_pending;
    if (!box)
        return true;
    const auto it = m_checks.find(box);
    if (it == m_checks.end()) {
        m_pending = nullptr;
        return true;
    }
    m_busy = true;
    const Verdict verdict = it->second();
    if (verdict == Refused && box && box->isVisible()) {
        box->setFocus(Qt::OtherFocusReason);
        if (swallowClick) {
            // The click that moved the focus away is still on its way to its widget.
            m_swallowClick = true;
            // The flag clears on the next turn of the event loop, after the press and release
            // already under way have been swallowed.
            QTimer::singleShot(0, this, [this] { m_swallowClick = false; });
        }
    }
    m_busy = false;
    return verdict != Refused;
}

// Boxes leave the queue from the front, and a skipped box stays out of it. On a refusal the call
// stops with the rest still queued for the next call. The refused box becomes pending after its
// setFocus, which ran under m_busy, so no focus action or check fired for it then.
bool FieldChecks::checkChangedElsewhere()
{
    while (!m_changedElsewhere.empty()) {
        QWidget* box = m_changedElsewhere.front();
        m_changedElsewhere.erase(m_changedElsewhere.begin());
        const auto it = m_checks.find(box);
        // A box switched off since holds what the program put there, which the user cannot
        // mend.
        if (it == m_checks.end() || box == m_pending || !box->isEnabled() || !box->isVisible())
            continue;
        m_busy = true;
        // The check runs as it would had the user come into the box and left it.
        if (const auto entered = m_gotFocus.find(box); entered != m_gotFocus.end())
            entered->second();
        const bool refused = it->second() == Refused;
        if (refused) {
            box->setFocus(Qt::OtherFocusReason);
            m_pending = box;
        }
        m_busy = false;
        if (refused)
            return false;
    }
    return true;
}

bool FieldChecks::runPending()
{
    if (!m_active)
        return true;
    // After an accepted check, the box stays pending only while it still holds the focus, so
    // leaving it later checks it again. A handler called while the focus is elsewhere clears it.
    if (QWidget* box = m_pending) {
        if (!check(false))
            return false;
        if (!holdsFocus(box))
            m_pending = nullptr;
    }
    return checkChangedElsewhere();
}

bool FieldChecks::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Shortcut &&
        type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::Wheel && type != QEvent::KeyPress)
        return false;
    // Events are ignored while the filter is inactive, while one of its own checks runs, and for
    // widgets outside the form.
    if (!watched->isWidgetType() || !m_active || m_busy)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!inForm(w))
        return false;

    switch (type) {
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Window switches and popups, such as a combo box's list opening, do not count as
            // leaving the box.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            if (!m_pending || boxOf(w) != m_pending)
                return false;
            QWidget* next = QApplication::focusWidget();
            // Nothing is checked when the focus stays inside the pending box, goes to an exempt
            // widget, or leaves the form. The box then stays pending for the next move.
            if (next && (boxOf(next) == m_pending || m_exempt.count(next) || !inForm(next)))
                return false;
            // A focus move made by the mouse swallows the click that caused it if the check
            // refuses.
            if (check(reason == Qt::MouseFocusReason))
                m_pending = nullptr;
            else
                return true;  // the box keeps its focus and its selection
            return false;
        }
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            QWidget* box = boxOf(w);
            if (m_pending && box != m_pending && !m_exempt.count(w) &&
                reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The focus left the pending box for an exempt widget before coming here.
                if (!check(reason == Qt::MouseFocusReason))
                    return true;
                m_pending = nullptr;
            }
            // A box regained after a refusal is already pending, so its focus action does not run
            // again. A newly entered box is taken off the queue of boxes changed elsewhere, since
            // leaving it will check it.
            if (box && box != m_pending) {
                m_pending = box;
                std::erase(m_changedElsewhere, box);
                if (const auto it = m_gotFocus.find(box); it != m_gotFocus.end())
                    it->second();
            }
            return false;
        }
        case QEvent::Shortcut: {
            // Alt+letter clicks a button: the pending check runs first and may stop it.
            if (!qobject_cast<QAbstractButton*>(w) || m_exempt.count(w))
                return false;
            // With nothing pending, check returns true. A refused pending box, or a refused box
            // changed elsewhere, swallows the shortcut, so the button is never clicked.
            if (!check(false))
                return true;
            m_pending = nullptr;
            return !checkChangedElsewhere();
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // While a refusal's click is still on its way, clicks anywhere but the refused box are
            // dropped.
            return m_swallowClick && boxOf(w) != m_pending;
        case QEvent::Wheel: {
            // A closed list the user is not in does not change under the wheel.
            for (QWidget* p = w; p && p != m_form; p = p->parentWidget()) {
                if (auto* combo = qobject_cast<QComboBox*>(p))
                    return !combo->hasFocus();
            }
            return false;
        }
        case QEvent::KeyPress: {
            // Enter on a focused button presses it; no button is a default one.
            auto* key = static_cast<QKeyEvent*>(event);
            auto* button = qobject_cast<QPushButton*>(w);
            if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // The button is clicked here because the application-wide filter sees the key
                // before the button does. Only Return or Enter with no modifier other than the
                // keypad one counts.
                button->click();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// For example, with low 1 and high 99, "150" shows the message and returns verdict, while "1a" or
// "1 5" also shows it but is always Refused. The whole text is selected so that typing replaces
// it.
FieldChecks::Verdict RangeCheck(Services& services, QLineEdit* box, int low, int high,
                                const QString& message, const QString& title,
                                FieldChecks::Verdict verdict)
{
    const bool number = IsNumberText(box->text());
    const int value = LeadingNumber(box->text().trimmed());
    if (number && value >= low && value <= high)
        return FieldChecks::Accepted;
    services.prompts().MsgBox(message, mbOKOnly, title);
    box->setSelection(0, static_cast<int>(box->text().size()));
    return number ? verdict : FieldChecks::Refused;
}

WizardStep::WizardStep(Services& services, QWidget* parent)
    : QDialog(parent), checks(this), m_services(services)
{
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void WizardStep::cmdCancel_Click()
{
    AppState& s = m_services.state;
    // The answer is kept in gChoice; only Yes unloads the step.
    s.gChoice = m_services.prompts().MsgBox(QStringLiteral("Are You SURE you want to CANCEL?"),
                                            mbYesNo, QStringLiteral("Cancel Operation"));
    if (s.gChoice == mbYes)
        unload();
}

void WizardStep::Form_QueryUnload(int unloadMode)
{
    // Any other mode does nothing.
    if (unloadMode == 0)
        unload();
}

void WizardStep::reject()
{
    // Escape reaches reject and asks the Cancel question. Once unload has begun, reject passes
    // through to QDialog.
    if (m_unloading)
        QDialog::reject();
    else
        cmdCancel_Click();
}

void WizardStep::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload(0);
    // The event is accepted after unload in every case, so the close box cannot be refused.
    event->accept();
}

QPushButton* WizardStep::makeButton(const char* name, const QString& caption, const QString& tip)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // No button is auto-default or default, so Enter presses only a focused button, through
    // FieldChecks.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void WizardStep::unload()
{
    // Checks are switched off first, so the focus leaving as the step hides runs none. m_unloading
    // lets reject through, and done ends the exec the step was shown with.
    checks.setActive(false);
    m_unloading = true;
    done(QDialog::Rejected);
}

void WizardStep::goTo(const std::function<void(Services&, QWidget*)>& opener)
{
    // The opener runs before this step's own exec has returned, so the next step is shown over the
    // hidden one, with this step as its owner. A null opener only unloads.
    unload();
    if (opener)
        opener(m_services, this);
}

}  // namespace kq
