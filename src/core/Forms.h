#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QStyle>
#include <functional>
#include <vector>

class QMenuBar;
class QToolBar;
class QWidget;

namespace kq {

class Services;
struct PrinterChoice;
struct AppState;

// Panel styles of a status bar; only plain text panels take texts.
enum PanelStyle {
    sbrText = 0,
    sbrCaps = 1,
    sbrNum = 2,
    sbrIns = 3,
    sbrScrl = 4,
    sbrTime = 5,
    sbrDate = 6
};

// A status bar of numbered panels (1, 2, ...).
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Adds a panel; returns its number.
    int addPanel(PanelStyle style = sbrText, const QString& text = {}, int stretch = 0);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    PanelStyle panelStyle(int panel) const;
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

private:
    struct Panel
    {
        PanelStyle style;
        QLabel* label;
    };
    std::vector<Panel> m_panels;
};

inline const QString kTitleLine = QStringLiteral("Norvane KQ-7400 Annunciator System   User: ");

// Puts text into a plain text panel, or with title the title line with the user's name.
void SetStatusText(const AppState& state, StatusBar* bar, int panel, const QString& text,
                   bool title = false);
void SetStatusText(Services& services, StatusBar* bar, int panel, const QString& text,
                   bool title = false);

// A label that tests and accessibility tools find by its name.
QLabel* NamedLabel(const char* name, QWidget* parent);
// A named button that Enter in a text box does not press.
QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent);
// A named label showing a round lamp of the given colour.
QLabel* LampLabel(const char* name, const QColor& colour, QWidget* parent);

// "Version : " + version + three blanks + release date, as the splash and About show it.
QString VersionText(const AppState& state);

// Gives a text box, combo box or text page the least width that shows text (one line) whole, in
// the box's own font.
void WideEnoughFor(QWidget* box, const QString& text);

// Centres the window in the desktop's work area, frame included: a window not shown yet when it
// first shows, on the size its layout gives it then, made wide enough for its title and no
// larger than the work area.
void CenterForm(QWidget* form);

// From now on a window that closes hands the focus back to the window that opened it (or to
// the modal window now on top), even when the focus left it for a message box just before.
void ReturnFocusOnClose();

// A pointer shape set over the whole application: on and off as often as the work needs, and
// off at the latest when the object goes. Only its own setting is taken back.
class PointerOverride
{
public:
    explicit PointerOverride(Qt::CursorShape shape) : m_shape(shape) {}
    ~PointerOverride() { set(false); }
    PointerOverride(const PointerOverride&) = delete;
    PointerOverride& operator=(const PointerOverride&) = delete;

    void set(bool on);
    bool isOn() const { return m_on; }

private:
    Qt::CursorShape m_shape;
    bool m_on = false;
};

// A window's hourglass.
class WaitCursor : public PointerOverride
{
public:
    WaitCursor() : PointerOverride(Qt::WaitCursor) {}
    explicit WaitCursor(bool on) : WaitCursor() { set(on); }
};

// The hourglass an opener shows until the window it opens has loaded. That window's load step
// ends it (EndHandedWaitCursor); if no window does, it ends with the opener's scope. Only this
// hourglass is taken off: one that other work has set stays.
class HandedWaitCursor
{
public:
    explicit HandedWaitCursor(Services& services);
    ~HandedWaitCursor();
    HandedWaitCursor(const HandedWaitCursor&) = delete;
    HandedWaitCursor& operator=(const HandedWaitCursor&) = delete;

private:
    friend void EndHandedWaitCursor(Services& services);
    Services& m_services;
    HandedWaitCursor* m_outer;
    WaitCursor m_cursor{true};
};
void EndHandedWaitCursor(Services& services);

// A normal pointer over a window opened while other work shows the hourglass (from inside a
// wait), for as long as it is on; nothing is set when no other pointer is.
class NormalPointer : public PointerOverride
{
public:
    NormalPointer() : PointerOverride(Qt::ArrowCursor) {}
    void set(bool on);
};

// One toolbar button: its caption (with its "&" letter), the key its click hands on, its tool
// tip and its picture.
struct ToolButton
{
    const char* caption;
    const char* key;
    const char* tip;
    QStyle::StandardPixmap icon;
};

// A standard picture centred on a transparent square of the toolbar's picture size, so that
// pictures drawn in other proportions take the same room and captions below them line up.
QIcon ToolbarIcon(const QToolBar* toolbar, QStyle::StandardPixmap picture);

// Fills a toolbar: the buttons named by their keys, one picture size, and each button's
// Alt+letter as a shortcut (tool buttons drop the "&" of their captions) unless a title of
// menuBar or an earlier button already answers to that letter. A click hands the button's key
// to onClick.
void FillToolbar(QToolBar* toolbar, const QMenuBar* menuBar,
                 std::initializer_list<ToolButton> buttons,
                 const std::function<void(const QString& key)>& onClick);

// The printer dialog, its answers kept in gBeginPage, gEndPage and gNumCopies, then print
// with the dialog's choice (the print service makes its copies), under the hourglass. A print
// that fails ends the command, with a "Print Error" box unless the command ends quietly. False
// when the dialog was cancelled or printing failed.
enum class PrintFailure { Report, Quiet };
bool PrintCopies(Services& services, const std::function<bool(const PrinterChoice&)>& print,
                 PrintFailure onFailure = PrintFailure::Report);
// One copy on the system's default printer, without the printer dialog, under the hourglass;
// a failure is handled as in PrintCopies.
bool PrintOnDefaultPrinter(Services& services,
                           const std::function<bool(const PrinterChoice&)>& print,
                           PrintFailure onFailure = PrintFailure::Report);

// A fixed-pitch font of the given point size (0: the default size): the system's fixed font
// when it really is one, else the first fixed-pitch family installed, asked for as monospace.
QFont FixedPitchFont(qreal pointSize = 0);

// Characters of codes 0-127 refused in device labels (those IsDeviceLabelChar refuses).
void BuildInvalidChars(AppState& state);

// Orderly end: waits until the serial output is sent, closes the port, ends the program.
void ExitProgram(Services& services);

}  // namespace kq
