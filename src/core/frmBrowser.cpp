/*
 * A small browser window around a QWebEngineView, together with the program-folder page addresses
 * and the process set-up the engine needs. Loading waits for the first show, so a StartingAddress
 * set after construction is opened then. Each navigation from the address box or the toolbar
 * starts a 5 ms timer. While the load signals keep m_busy set, the title reads "Working...", and
 * once m_busy clears it shows the page title. Each URL change moves that address to the top of the
 * combo box's history. Layout is done by hand in twips on every resize.
 */
#include "frmBrowser.h"

#include "Forms.h"
#include "Services.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kq {

// A file URL to web/index.html in the program folder.
QString HomePageAddress(const ProgramFolder& folder)
{
    return QUrl::fromLocalFile(folder.file(QStringLiteral("web/index.html"))).toString();
}

QString SearchPageAddress(const ProgramFolder& folder)
{
    return QUrl::fromLocalFile(folder.file(QStringLiteral("web/search.html"))).toString();
}

// Must run before the application object is created, because the attribute and the environment
// variables are only read at start-up.
void PrepareBrowserEnvironment()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Existing flags are kept; the flag is appended, with a space when other flags are already
    // there, and never added twice.
    if (!flags.contains("--disable-gpu")) {
        flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
#ifdef Q_OS_UNIX
    // Only for an effective user id of 0, and only when the variable has not already been set.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

// A separate top-level window with minimize, maximize and close buttons, not a plain dialog frame.
frmBrowser::frmBrowser(Services& services, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("frmBrowser"));

    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each button's key is its object name, tooltip and data; actionTriggered hands the data to
    // tbToolBar_ButtonClick.
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {
        {"Back", QStyle::SP_ArrowBack},   {"Forward", QStyle::SP_ArrowForward},
        {"Stop", QStyle::SP_BrowserStop}, {"Refresh", QStyle::SP_BrowserReload},
        {"Home", QStyle::SP_DirHomeIcon}, {"Search", QStyle::SP_FileDialogContentsView}};
    for (const auto& [key, icon] : buttons) {
        QAction* action = tbToolBar->addAction(ToolbarIcon(tbToolBar, icon), QLatin1String(key));
        action->setObjectName(QLatin1String(key));
        action->setData(QLatin1String(key));
        action->setToolTip(QLatin1String(key));
    }
    connect(tbToolBar, &QToolBar::actionTriggered, this,
            [this](QAction* button) { tbToolBar_ButtonClick(button->data().toString()); });

    picAddress = new QWidget(this);
    picAddress->setObjectName(QStringLiteral("picAddress"));
    lblAddress = new QLabel(QStringLiteral("&Address:"), picAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    cboAddress = new QComboBox(picAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    // The list is the history the window keeps itself; Enter must not add to it.
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    lblAddress->setBuddy(cboAddress);
    connect(cboAddress, &QComboBox::activated, this, [this] { cboAddress_Click(); });
    // Enter is taken here, once: the line edit would report it, let it travel on to the
    // combo box, which hands it back to the line edit, and the page would load twice.
    cboAddress->lineEdit()->installEventFilter(this);

    brwWebBrowser = new QWebEngineView(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    // m_busy follows the engine's own load signals as well as the flags that navigate and the
    // toolbar set ahead of time.
    connect(brwWebBrowser, &QWebEngineView::loadStarted, this, [this] { m_busy = true; });
    connect(brwWebBrowser, &QWebEngineView::loadFinished, this, [this] {
        m_busy = false;
        brwWebBrowser_DownloadComplete();
    });
    connect(brwWebBrowser, &QWebEngineView::urlChanged, this,
            &frmBrowser::brwWebBrowser_NavigateComplete2);

    timTimer = new QTimer(this);
    timTimer->setObjectName(QStringLiteral("timTimer"));
    // Polls m_busy every 5 ms, and only while a navigation is under way; timTimer_Timer stops it.
    timTimer->setInterval(5);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);

    resize(800, 600);
}

// The first show alone runs Form_Load; later shows, such as after a minimize, do not reload the
// start page.
void frmBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Only Enter and Return in the address line are taken and consumed; every other key passes on.
    if (watched == cboAddress->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cboAddress_KeyPress(13);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmBrowser::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

int frmBrowser::twipsToX(int twips) const
{
    // 1440 twips to an inch. At 96 dpi, 50 twips gives 50*96/1440 = 3 pixels after integer
    // division.
    return twips * logicalDpiX() / 1440;
}

int frmBrowser::twipsToY(int twips) const
{
    return twips * logicalDpiY() / 1440;
}

void frmBrowser::Form_Load()
{
    CenterForm(this);
    tbToolBar->repaint();
    Form_Resize();
    if (!StartingAddress.isEmpty()) {
        cboAddress->setEditText(StartingAddress);
        cboAddress->addItem(StartingAddress);
        timTimer->start();
        navigate(StartingAddress);
    }
}

// Stacks the toolbar, the address panel and the page from the top. The label sits 15 twips below
// the panel's top, the combo box 15 twips under the label, and the panel ends 60 twips below the
// combo box.
void frmBrowser::Form_Resize()
{
    const int w = width();
    const int h = height();
    const QSize bar = tbToolBar->sizeHint();
    tbToolBar->setGeometry(0, 0, w, bar.height());

    const QSize label = lblAddress->sizeHint();
    lblAddress->setGeometry(twipsToX(50), twipsToY(15), label.width(), label.height());
    const int comboTop = lblAddress->geometry().bottom() + 1 + twipsToY(15);
    const int comboHeight = cboAddress->sizeHint().height();
    cboAddress->setGeometry(twipsToX(50), comboTop, qMax(0, w - twipsToX(100)), comboHeight);
    picAddress->setGeometry(0, bar.height(), w, comboTop + comboHeight + twipsToY(60));

    const int top = picAddress->geometry().bottom() + 1;
    // The page fills what is left, with 50-twip side margins and 100 twips at the bottom; qMax
    // keeps widths and heights from going negative when the window is tiny.
    brwWebBrowser->setGeometry(twipsToX(50), top, qMax(0, w - twipsToX(100)),
                               qMax(0, h - top - twipsToY(100)));
}

void frmBrowser::cboAddress_Click()
{
    // Ignored while NavigateComplete2 is rebuilding the list, so reordering the items never starts
    // a load.
    if (NavigateSuppressed)
        return;
    timTimer->start();
    navigate(cboAddress->currentText());
}

void frmBrowser::cboAddress_KeyPress(int KeyAscii)
{
    // Only 13 (Enter) navigates.
    if (KeyAscii == 13)
        cboAddress_Click();
}

void frmBrowser::timTimer_Timer()
{
    // The title reads "Working..." until the load finishes, then the timer stops itself and the
    // page title is shown.
    if (m_busy) {
        setWindowTitle(QStringLiteral("Working..."));
    } else {
        timTimer->stop();
        setWindowTitle(pageName());
    }
}

void frmBrowser::tbToolBar_ButtonClick(const QString& key)
{
    // Started for every key, so a button that does nothing leaves the timer running for just one
    // tick, since m_busy stays false.
    timTimer->start();
    if (key == QLatin1String("Back")) {
        if (brwWebBrowser->history()->canGoBack()) {
            // Set before the call so the first tick already shows "Working...". Back, Forward and
            // Refresh do nothing when there is no history or no page.
            m_busy = true;
            brwWebBrowser->back();
        }
    } else if (key == QLatin1String("Forward")) {
        if (brwWebBrowser->history()->canGoForward()) {
            m_busy = true;
            brwWebBrowser->forward();
        }
    } else if (key == QLatin1String("Refresh")) {
        if (!brwWebBrowser->url().isEmpty()) {
            m_busy = true;
            brwWebBrowser->reload();
        }
    } else if (key == QLatin1String("Home")) {
        navigate(HomePageAddress(m_services.folder()));
    } else if (key == QLatin1String("Search")) {
        navigate(SearchPageAddress(m_services.folder()));
    } else if (key == QLatin1String("Stop")) {
        // Stops the timer first so it cannot overwrite the title after the page title is set.
        timTimer->stop();
        brwWebBrowser->stop();
        m_busy = false;
        setWindowTitle(pageName());
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    setWindowTitle(pageName());
}

void frmBrowser::brwWebBrowser_NavigateComplete2(const QUrl& URL)
{
    Q_UNUSED(URL);
    setWindowTitle(pageName());
    // Keeps each address in the list only once, at the top: with [b, a], arriving at a gives [a,
    // b].
    NavigateSuppressed = true;
    const QString address = brwWebBrowser->url().toString();
    for (int i = 0; i < cboAddress->count(); ++i) {
        if (cboAddress->itemText(i) == address) {
            cboAddress->removeItem(i);
            break;
        }
    }
    cboAddress->insertItem(0, address);
    cboAddress->setCurrentIndex(0);
    NavigateSuppressed = false;
}

void frmBrowser::navigate(const QString& address)
{
    // A relative path is resolved against the current folder. An address that cannot be turned
    // into a valid URL is ignored, and m_busy stays unchanged.
    const QUrl url = QUrl::fromUserInput(address, QDir::currentPath());
    if (!url.isValid())
        return;
    m_busy = true;
    brwWebBrowser->load(url);
}

QString frmBrowser::pageName() const
{
    return brwWebBrowser->title();
}

}  // namespace kq
