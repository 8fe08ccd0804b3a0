// A fixed pause lets no event in, so what the user sees during it is what was painted before it.

#include <TestClock.h>

#include <gtest/gtest.h>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace kq::test {

namespace {

// What a widget looked like each time it was painted.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            auto* label = qobject_cast<QLabel*>(m_widget);
            shown.push_back({label ? label->text() : QString(), m_widget->width()});
        }
        return false;
    }
    struct Shown
    {
        QString text;
        int width;
    };
    std::vector<Shown> shown;

private:
    QWidget* m_widget;
};

}  // namespace

// A status that just grew, a lamp just switched and the area a dialog just left are all on
// the screen while the pause runs; a timer already due still waits for the pause to end.
TEST(Pause, WindowsArePaintedAsTheyStandBeforeThePause)
{
    QWidget window;
    auto* status = new QLabel(QStringLiteral("Select Option"));
    auto* lamps = new QStackedWidget;
    auto* connectedLamp = new QLabel(QStringLiteral("connected"));
    auto* faultLamp = new QLabel(QStringLiteral("fault"));
    lamps->addWidget(connectedLamp);
    lamps->addWidget(faultLamp);
    auto* row = new QHBoxLayout;
    row->addWidget(status);
    row->addStretch();
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(lamps);
    layout->addLayout(row);
    window.resize(640, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QDialog dialog(&window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    PaintLog statusLog(status);
    PaintLog faultLog(faultLamp);
    PaintLog windowLog(&window);
    bool timerRan = false;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { timerRan = true; });
    due.start(0);

    TestClock clock;
    bool paused = false;
    clock.onPause = [&](int) {
        paused = true;
        ASSERT_FALSE(statusLog.shown.empty());
        EXPECT_EQ(statusLog.shown.back().text,
                  QStringLiteral("Remote location disconnected the call."));
        EXPECT_GE(statusLog.shown.back().width, status->sizeHint().width()) << "text cut";
        EXPECT_FALSE(faultLog.shown.empty());
        EXPECT_FALSE(windowLog.shown.empty()) << "the closed dialog's area is not redrawn";
        EXPECT_FALSE(timerRan);
    };
    status->setText(QStringLiteral("Remote location disconnected the call."));
    lamps->setCurrentWidget(faultLamp);
    dialog.close();
    clock.pause(1000);

    EXPECT_TRUE(paused);
    EXPECT_EQ(clock.pauses(), std::vector<int>{1000});
}

// Through a long pause the windows are painted again every so often, so that what the window
// manager uncovers meanwhile is drawn; the pause still lasts exactly as long.
TEST(Pause, LongPausePaintsAgainMeanwhile)
{
    class SlicedClock : public TestClock
    {
    protected:
        int paintEveryMs() const override { return 100; }
    };
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintLog log(&window);
    SlicedClock clock;
    std::vector<size_t> paintsBySlice;
    clock.onPause = [&](int) { paintsBySlice.push_back(log.shown.size()); };

    clock.pause(250);

    EXPECT_EQ(clock.pauses(), (std::vector<int>{100, 100, 50}));
    EXPECT_EQ(paintsBySlice, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(clock.elapsedMs(), 250);
}

}  // namespace kq::test
