#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QToolBar;
class QUrl;
class QWebEngineView;

namespace kq {

class ProgramFolder;
class Services;

// The page about this program shipped in the program folder: the browser's home page and the
// main window's start address.
QString HomePageAddress(const ProgramFolder& folder);
// The browser's search page, also shipped in the program folder.
QString SearchPageAddress(const ProgramFolder& folder);

// Sets up what the embedded browser needs before the application object exists: shared GL
// contexts, no GPU, and no sandbox when running as the superuser (it refuses to start then).
void PrepareBrowserEnvironment();

// A small web browser: address box with history, toolbar, page.
class frmBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit frmBrowser(Services& services, QWidget* parent = nullptr);

    // The address opened when the window loads; empty opens none.
    QString StartingAddress;
    // True only while the address list is being rebuilt.
    bool NavigateSuppressed = false;

    void Form_Load();
    void Form_Resize();
    void cboAddress_Click();
    void cboAddress_KeyPress(int KeyAscii);
    void timTimer_Timer();
    void tbToolBar_ButtonClick(const QString& key);
    void brwWebBrowser_DownloadComplete();
    void brwWebBrowser_NavigateComplete2(const QUrl& URL);

    // The browser is fetching a page.
    bool Busy() const { return m_busy; }

    QWidget* picAddress;
    QLabel* lblAddress;
    QComboBox* cboAddress;
    QToolBar* tbToolBar;
    QWebEngineView* brwWebBrowser;
    QTimer* timTimer;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void navigate(const QString& address);
    QString pageName() const;
    int twipsToX(int twips) const;
    int twipsToY(int twips) const;

    Services& m_services;
    bool m_loaded = false;
    bool m_busy = false;
};

}  // namespace kq
