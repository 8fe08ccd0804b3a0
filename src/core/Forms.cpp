#include "Forms.h"

#include "FileRoutines.h"
#include "SerialLink.h"
#include "Services.h"

#include <QtPrompts.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOption>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <cmath>

namespace kq {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

int StatusBar::addPanel(PanelStyle style, const QString& text, int stretch)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("panel%1").arg(m_panels.size() + 1));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    addPermanentWidget(label, stretch);
    m_panels.push_back({style, label});
    return panelCount();
}

PanelStyle StatusBar::panelStyle(int panel) const
{
    if (panel < 1 || panel > panelCount())
        return sbrText;
    return m_panels[static_cast<size_t>(panel - 1)].style;
}

QString StatusBar::panelText(int panel) const
{
    if (panel < 1 || panel > panelCount())
        return {};
    return m_panels[static_cast<size_t>(panel - 1)].label->text();
}

void StatusBar::setPanelText(int panel, const QString& text)
{
    if (panel < 1 || panel > panelCount())
        return;
    QLabel* label = m_panels[static_cast<size_t>(panel - 1)].label;
    label->setText(text);
    // Painted now: callers often pause or block right after setting a status.
    if (label->isVisible())
        label->repaint();
}

void SetStatusText(const AppState& state, StatusBar* bar, int panel, const QString& text,
                   bool title)
{
    if (!bar || panel < 1 || panel > bar->panelCount() || bar->panelStyle(panel) != sbrText)
        return;
    bar->setPanelText(panel, title ? kTitleLine + state.gUserName : text);
}

void SetStatusText(Services& services, StatusBar* bar, int panel, const QString& text, bool title)
{
    SetStatusText(services.state, bar, panel, text, title);
}

QLabel* NamedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* LampLabel(const char* name, const QColor& colour, QWidget* parent)
{
    constexpr int size = 28;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(size * 0.4, size * 0.35, size * 0.6);
    glow.setColorAt(0, colour.lighter(170));
    glow.setColorAt(1, colour);
    painter.setPen(QPen(QColor(30, 30, 30), 1.5));
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    QLabel* label = NamedLabel(name, parent);
    label->setPixmap(picture);
    return label;
}

QString VersionText(const AppState& state)
{
    return QStringLiteral("Version : ") + state.gVersion + QStringLiteral("   ") +
           state.gVersionDate;
}

void WideEnoughFor(QWidget* box, const QString& text)
{
    const QFontMetrics metrics = box->fontMetrics();
    // Two pixels a line edit keeps clear on either side of its text, and room for the cursor.
    constexpr int textMargins = 2 * 2 + 2;
    QSize contents(metrics.horizontalAdvance(text) + textMargins, metrics.height());
    QSize needed;
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        needed = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo);
    } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        const QMargins margins = edit->textMargins();
        contents.rwidth() += margins.left() + margins.right();
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        needed = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit);
    } else if (auto* page = qobject_cast<QPlainTextEdit*>(box)) {
        const int margin = static_cast<int>(std::ceil(page->document()->documentMargin()));
        needed = contents + QSize(2 * margin + 2 * page->frameWidth() +
                                      page->verticalScrollBar()->sizeHint().width(),
                                  0);
    } else {
        needed = contents;
    }
    box->setMinimumWidth(std::max(box->minimumWidth(), needed.width()));
}

namespace {

// The frame round a window, or none while the window manager has not framed it yet.
QMargins frameMargins(const QWidget* w)
{
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(),
                     outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    return m;
}

// The frame the window manager last put round a window of ours.
QMargins& lastFrame()
{
    static QMargins frame;
    return frame;
}

// The frame a window manager puts round a window. Until the window manager has framed it, a
// window reports none: take the frame of a framed window on screen, its owner's first, else
// the last one seen.
QMargins expectedFrame(const QWidget* form)
{
    if (form->windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QMargins own = frameMargins(form); !own.isNull())
        return own;
    QWidgetList framed;
    if (const QWidget* owner = form->parentWidget())
        framed << owner->window();
    framed << QApplication::topLevelWidgets();
    for (const QWidget* w : framed) {
        if (w != form && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint)) {
            if (const QMargins other = frameMargins(w); !other.isNull())
                return other;
        }
    }
    return lastFrame();
}

// Centres the window with the frame given round it; returns that frame.
QMargins centreNow(QWidget* form)
{
    const QScreen* screen = form->parentWidget() ? form->parentWidget()->screen() : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrame(form);
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Wide enough for its title; no larger than the work area, as far as its layout allows.
    const int titleWidth =
        form->windowFlags() & Qt::FramelessWindowHint ? 0 : WidthForTitle(form->windowTitle());
    const QSize fitting =
        form->size().expandedTo(QSize(titleWidth, 0)).boundedTo(area.size() - frameExtra);
    if (fitting != form->size())
        form->resize(fitting);
    const QSize outer = form->size() + frameExtra;
    // Never above or left of the work area, so the title bar stays within reach.
    const QPoint client(
        area.left() + std::max(0, (area.width() - outer.width()) / 2) + frame.left(),
        area.top() + std::max(0, (area.height() - outer.height()) / 2) + frame.top());
    // move() takes the frame's corner, as far as the toolkit knows the frame yet.
    form->move(client - (form->geometry().topLeft() - form->pos()));
    return frame;
}

// Centres its window when it is first shown, on the size its layout has given it by then (a
// load handler run from the constructor comes too early for that), and once more should the
// window manager frame it otherwise than expected.
class CentreOnFirstShow : public QObject
{
public:
    static constexpr const char* kName = "centreOnFirstShow";

    explicit CentreOnFirstShow(QWidget* form) : QObject(form)
    {
        setObjectName(QLatin1String(kName));
        form->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent() || m_centring)
            return false;
        auto* form = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            centre(form);
            if (form->windowFlags() & Qt::FramelessWindowHint)
                done(form);
        } else if (event->type() == QEvent::Hide) {
            done(form);
        } else if (m_shown && (event->type() == QEvent::Paint || event->type() == QEvent::Move ||
                               event->type() == QEvent::Resize)) {
            // The frame is known once the window manager has framed the window.
            if (const QMargins actual = frameMargins(form); !actual.isNull()) {
                lastFrame() = actual;
                done(form);
                if (actual != m_expected)
                    centre(form);
            }
        }
        return false;
    }

private:
    void done(QWidget* form)
    {
        form->removeEventFilter(this);
        deleteLater();
    }

    void centre(QWidget* form)
    {
        m_centring = true;
        m_expected = centreNow(form);
        m_centring = false;
    }

    bool m_shown = false;
    bool m_centring = false;
    QMargins m_expected;
};

}  // namespace

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    // A window not yet shown is centred as it shows: placed before the system has its window,
    // it would be placed by its frame's corner before the frame's size is known.
    if (form->isVisible())
        centreNow(form);
    else if (!form->findChild<QObject*>(QLatin1String(CentreOnFirstShow::kName),
                                        Qt::FindDirectChildrenOnly))
        new CentreOnFirstShow(form);
}

namespace {

class FocusReturn : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window the system hides (minimised) keeps its place; menus and tips are no windows
        // of their own.
        if (event->type() != QEvent::Hide || event->spontaneous() || !watched->isWidgetType())
            return false;
        const auto* closing = static_cast<QWidget*>(watched);
        const Qt::WindowType type = closing->windowType();
        if ((type != Qt::Dialog && type != Qt::Window) || !closing->parentWidget())
            return false;
        // A window that closes by itself (a finished transfer) while the user works in another
        // program leaves the focus where the user put it.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            return false;
        QPointer<QWidget> owner = closing->parentWidget()->window();
        // Decided once the closing has run its course: a wizard step hides itself to open the
        // next one, which then takes the focus.
        QTimer::singleShot(0, this, [owner] {
            QWidget* target = QApplication::activeModalWidget();
            if (!target)
                target = owner;
            if (target && target->isVisible() && QApplication::activeWindow() != target)
                target->activateWindow();
        });
        return false;
    }
};

}  // namespace

void ReturnFocusOnClose()
{
    static constexpr const char* name = "focusReturn";
    if (!qApp || qApp->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new FocusReturn(qApp);
    filter->setObjectName(QLatin1String(name));
    qApp->installEventFilter(filter);
}

QFont FixedPitchFont(qreal pointSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontDatabase::isFixedPitch(QFontInfo(font).family())) {
        // The system's choice resolved to a proportional family: take one that is not.
        const QStringList families = QFontDatabase::families();
        const auto fixed = std::find_if(families.begin(), families.end(), [](const QString& f) {
            return QFontDatabase::isFixedPitch(f);
        });
        if (fixed != families.end())
            font.setFamily(*fixed);
    }
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

void PointerOverride::set(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        QGuiApplication::setOverrideCursor(m_shape);
    else
        QGuiApplication::restoreOverrideCursor();
}

HandedWaitCursor::HandedWaitCursor(Services& services)
    : m_services(services), m_outer(services.handedWaitCursor)
{
    services.handedWaitCursor = this;
}

HandedWaitCursor::~HandedWaitCursor()
{
    if (m_services.handedWaitCursor == this)
        m_services.handedWaitCursor = m_outer;
}

void EndHandedWaitCursor(Services& services)
{
    if (HandedWaitCursor* handed = services.handedWaitCursor) {
        handed->m_cursor.set(false);
        services.handedWaitCursor = handed->m_outer;
    }
}

void NormalPointer::set(bool on)
{
    if (on && !isOn() && !QGuiApplication::overrideCursor())
        return;
    PointerOverride::set(on);
}

QIcon ToolbarIcon(const QToolBar* toolbar, QStyle::StandardPixmap picture)
{
    const QSize size = toolbar->iconSize();
    // In screen pixels: on a scaled screen a picture drawn in fewer pixels would come out smaller.
    const qreal ratio = toolbar->devicePixelRatioF();
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    const QPixmap drawn = toolbar->style()
                              ->standardIcon(picture)
                              .pixmap(size, ratio)
                              .scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap square(pixels);
    square.fill(Qt::transparent);
    {
        QPainter painter(&square);
        painter.drawPixmap((pixels.width() - drawn.width()) / 2,
                           (pixels.height() - drawn.height()) / 2, drawn.width(), drawn.height(),
                           drawn);
    }
    square.setDevicePixelRatio(ratio);
    return QIcon(square);
}

void FillToolbar(QToolBar* toolbar, const QMenuBar* menuBar,
                 std::initializer_list<ToolButton> buttons,
                 const std::function<void(const QString& key)>& onClick)
{
    QList<QKeySequence> taken;
    for (const QAction* menu : menuBar->actions())
        taken << QKeySequence::mnemonic(menu->text());
    toolbar->setIconSize(QSize(24, 24));
    for (const ToolButton& b : buttons) {
        QAction* a =
            toolbar->addAction(ToolbarIcon(toolbar, b.icon), QString::fromLatin1(b.caption));
        a->setObjectName(QLatin1String(b.key));
        a->setData(QLatin1String(b.key));
        if (b.tip)
            a->setToolTip(QString::fromLatin1(b.tip));
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (!key.isEmpty() && !taken.contains(key)) {
            a->setShortcut(key);
            taken << key;
        }
    }
    QObject::connect(toolbar, &QToolBar::actionTriggered, toolbar,
                     [onClick](QAction* button) { onClick(button->data().toString()); });
}

namespace {

bool printUnderHourglass(Services& services, const PrinterChoice& choice,
                         const std::function<bool(const PrinterChoice&)>& print,
                         PrintFailure onFailure)
{
    WaitCursor hourglass(true);
    if (print(choice))
        return true;
    hourglass.set(false);
    if (onFailure == PrintFailure::Report)
        services.prompts().MsgBox(QStringLiteral("The printer could not be started."),
                                  mbOKOnly | mbExclamation, QStringLiteral("Print Error"));
    return false;
}

}  // namespace

bool PrintCopies(Services& services, const std::function<bool(const PrinterChoice&)>& print,
                 PrintFailure onFailure)
{
    const auto choice = services.prompts().ShowPrinter();
    if (!choice)
        return false;
    AppState& s = services.state;
    s.gBeginPage = choice->fromPage;
    s.gEndPage = choice->toPage;
    s.gNumCopies = choice->copies;
    return printUnderHourglass(services, *choice, print, onFailure);
}

bool PrintOnDefaultPrinter(Services& services,
                           const std::function<bool(const PrinterChoice&)>& print,
                           PrintFailure onFailure)
{
    return printUnderHourglass(services, PrinterChoice{}, print, onFailure);
}

void BuildInvalidChars(AppState& state)
{
    state.gInvalidChars.clear();
    for (int c = 0; c < 128; ++c) {
        if (!IsDeviceLabelChar(QChar(c)))
            state.gInvalidChars += QChar(c);
    }
}

void ExitProgram(Services& services)
{
    SerialControl& comm = services.Comm1();
    while (comm.outBufferCount() != 0)
        services.clock().DoEvents();
    if (comm.portOpen())
        ClosePort(services);
    services.settings().sync();
    services.terminate();
}

}  // namespace kq
