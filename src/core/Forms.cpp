#include "Forms.h"

#include "SerialLink.h"
#include "Services.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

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

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.left() + (area.width() - size.width()) / 2,
               area.top() + (area.height() - size.height()) / 2);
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

void FillToolbar(QToolBar* toolbar, const QMenuBar* menuBar,
                 std::initializer_list<ToolButton> buttons,
                 const std::function<void(const QString& key)>& onClick)
{
    QList<QKeySequence> taken;
    for (const QAction* menu : menuBar->actions())
        taken << QKeySequence::mnemonic(menu->text());
    const QSize iconSize(24, 24);
    toolbar->setIconSize(iconSize);
    for (const ToolButton& b : buttons) {
        const QPixmap picture = toolbar->style()->standardIcon(b.icon).pixmap(iconSize).scaled(
            iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QAction* a = toolbar->addAction(QIcon(picture), QString::fromLatin1(b.caption));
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
    const std::pair<int, int> ranges[] = {{0, 7},   {9, 31},  {33, 34}, {36, 36},  {38, 42},
                                          {44, 44}, {58, 64}, {91, 96}, {123, 127}};
    for (const auto& [from, to] : ranges) {
        for (int c = from; c <= to; ++c)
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
