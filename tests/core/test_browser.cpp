/*
 * Tests frmBrowser's navigation, address history and toolbar against real QWebEngine loads of two
 * local pages, and the main window command that opens the browser. The fixture writes a.html and
 * b.html into the test folder and builds the browser from its services. Tests set StartingAddress
 * before show, then wait on loadFinished and the busy timer. CountingPage replaces the view's page
 * so main-frame navigation requests can be counted directly. The last test relies on the toolbar
 * command running an event loop while the browser is open, so a timer polls for the window,
 * records state and closes it.
 */
#include "UiFakes.h"

#include <TestEnv.h>

#include <Services.h>
#include <frmBrowser.h>
#include <frmMain.h>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace kq;
using namespace kq::test;

namespace {

class BrowserTest : public ::testing::Test
{
protected:
    // env is declared before browser, so member order builds env first and its services exist when
    // the browser is constructed.
    BrowserTest() : browser(env.services())
    {
        env.writeFile(QStringLiteral("a.html"), page("Page A"));
        env.writeFile(QStringLiteral("b.html"), page("Page B"));
    }

    // The title appears both in <title> and in the body, so windowTitle shows which page loaded.
    static QByteArray page(const char* title)
    {
        return QByteArray("<html><head><title>") + title + "</title></head><body>" + title +
               "</body></html>";
    }

    // Gives the file URL in the same string form that the history entries and url() are compared
    // against.
    QString address(const char* name) const
    {
        return QUrl::fromLocalFile(env.path(QLatin1String(name))).toString();
    }

    // Lists the combo items from top to bottom, the order that holds the latest address first.
    QStringList history() const
    {
        QStringList entries;
        for (int i = 0; i < browser.cboAddress->count(); ++i)
            entries << browser.cboAddress->itemText(i);
        return entries;
    }

    // Waits until the browser has finished n loads and its busy caption is gone.
    bool waitForLoads(QSignalSpy& finished, int n)
    {
        // Needs at least n finished loads and a stopped busy timer. It gives up after 20000 ms and
        // returns false, which ASSERT turns into a failure instead of a hang.
        return QTest::qWaitFor(
            [&] { return finished.count() >= n && !browser.timTimer->isActive(); }, 20000);
    }

    TestEnv env;
    frmBrowser browser;
};

// Counts the navigations the page is asked for.
class CountingPage : public QWebEnginePage
{
public:
    CountingPage(int& count, QObject* parent) : QWebEnginePage(parent), m_count(count) {}

protected:
    // Only main-frame requests are counted, and each is accepted so navigation carries on.
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            ++m_count;
        return true;
    }

private:
    int& m_count;
};

}  // namespace

TEST_F(BrowserTest, EmptyStartingAddressOpensWithoutNavigating)
{
    // With no StartingAddress, after 100 ms no load has started, the history is empty and the busy
    // timer is off.
    QSignalSpy started(browser.brwWebBrowser, &QWebEngineView::loadStarted);
    browser.show();
    QTest::qWait(100);
    EXPECT_TRUE(browser.cboAddress->currentText().isEmpty());
    EXPECT_EQ(browser.cboAddress->count(), 0);
    EXPECT_FALSE(browser.timTimer->isActive());
    EXPECT_TRUE(browser.brwWebBrowser->url().isEmpty());
    EXPECT_EQ(started.count(), 0);
}

TEST_F(BrowserTest, HistoryKeepsEachAddressOnceLatestOnTop)
{
    QSignalSpy started(browser.brwWebBrowser, &QWebEngineView::loadStarted);
    QSignalSpy finished(browser.brwWebBrowser, &QWebEngineView::loadFinished);
    browser.StartingAddress = address("a.html");
    browser.show();
    // The busy timer ticks every 5 ms.
    EXPECT_EQ(browser.timTimer->interval(), 5);
    ASSERT_TRUE(waitForLoads(finished, 1));
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Page A"));
    EXPECT_EQ(history(), QStringList{address("a.html")});

    // Typed address and Enter.
    browser.cboAddress->setEditText(address("b.html"));
    QTest::keyClick(browser.cboAddress->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitForLoads(finished, 2));
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Page B"));
    // A new address goes on top of the history.
    EXPECT_EQ(history(), (QStringList{address("b.html"), address("a.html")}));

    // Picked from the list.
    browser.cboAddress->setCurrentIndex(1);
    emit browser.cboAddress->activated(1);
    ASSERT_TRUE(waitForLoads(finished, 3));
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Page A"));
    // The picked address moves to the top instead of being added twice, so the list still has two
    // entries.
    EXPECT_EQ(history(), (QStringList{address("a.html"), address("b.html")}));
    EXPECT_EQ(browser.cboAddress->currentIndex(), 0);

    // Rebuilding the list selected entry 0 each time without navigating again.
    QTest::qWait(200);
    // Still three loads after the wait, so rebuilding the list started no navigation, and the
    // suppression flag is cleared afterwards.
    EXPECT_EQ(started.count(), 3);
    EXPECT_FALSE(browser.NavigateSuppressed);
}

TEST_F(BrowserTest, EnterNavigatesOnce)
{
    QSignalSpy finished(browser.brwWebBrowser, &QWebEngineView::loadFinished);
    browser.StartingAddress = address("a.html");
    browser.show();
    ASSERT_TRUE(waitForLoads(finished, 1));
    // Every navigation the page is asked for, including one the engine would fold into the
    // one before.
    int loads = 0;
    // The page is parented to the view, and setPage swaps it in so every later main-frame request
    // is counted.
    auto* page = new CountingPage(loads, browser.brwWebBrowser);
    browser.brwWebBrowser->setPage(page);
    QLineEdit* edit = browser.cboAddress->lineEdit();
    // Watches activated to prove Enter is not also handled as a pick from the list.
    QSignalSpy picked(browser.cboAddress, &QComboBox::activated);

    // An address already in the list, and a new one, typed and ended with Enter.
    for (const char* name : {"a.html", "b.html"}) {
        SCOPED_TRACE(name);
        loads = 0;
        edit->clear();
        QTest::keyClicks(edit, address(name));
        QTest::keyClick(edit, Qt::Key_Return);
        // finished counts cumulatively, so the target is one more than the current count.
        ASSERT_TRUE(waitForLoads(finished, static_cast<int>(finished.count()) + 1));
        // The extra wait lets a late second navigation show up in loads.
        QTest::qWait(100);
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(browser.brwWebBrowser->url().toString(), address(name));
    }
    EXPECT_EQ(picked.count(), 0) << "Enter is not also a pick from the list";
}

TEST_F(BrowserTest, ToolbarGoesBackAndStops)
{
    QSignalSpy finished(browser.brwWebBrowser, &QWebEngineView::loadFinished);
    browser.StartingAddress = address("a.html");
    browser.show();
    ASSERT_TRUE(waitForLoads(finished, 1));
    browser.cboAddress->setEditText(address("b.html"));
    // Calls the key handler directly with 13, the ASCII carriage return, in place of a real Enter
    // keystroke.
    browser.cboAddress_KeyPress(13);
    ASSERT_TRUE(waitForLoads(finished, 2));

    browser.tbToolBar_ButtonClick(QStringLiteral("Back"));
    ASSERT_TRUE(waitForLoads(finished, 3));
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Page A"));

    browser.tbToolBar_ButtonClick(QStringLiteral("Stop"));
    // Stop switches the busy timer off and leaves the title as it was.
    EXPECT_FALSE(browser.timTimer->isActive());
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Page A"));

    // Keys are compared exactly.
    browser.tbToolBar_ButtonClick(QStringLiteral("back"));
    QTest::qWait(100);
    EXPECT_EQ(browser.brwWebBrowser->url().toString(), address("a.html"));
}

TEST(BrowserCommand, OpensOnTheProgramsPageWithTheTimerOff)
{
    TestEnv env;
    frmMain main(env.services());
    QString startingAddress;
    bool timerOn = true;
    QTimer poll;
    poll.setInterval(5);
    // Every 5 ms, once the browser is visible, this records its starting address and Timer1's
    // state, then closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* b = visibleWindow<frmBrowser>()) {
            startingAddress = b->StartingAddress;
            timerOn = main.Timer1->isActive();
            b->close();
        }
    });
    poll.start();

    main.Toolbar1_ButtonClick(QStringLiteral("WebPage"));

    // The browser opens on the home page inside the services folder.
    EXPECT_EQ(startingAddress, HomePageAddress(env.services().folder()));
    EXPECT_TRUE(startingAddress.endsWith(QLatin1String("/web/index.html")));
    EXPECT_FALSE(timerOn);
    // Timer1 is running again once the browser has closed.
    EXPECT_TRUE(main.Timer1->isActive());
}
