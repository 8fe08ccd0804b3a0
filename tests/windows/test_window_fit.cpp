#include <ChartModel.h>
#include <DatalogDatabase.h>
#include <Forms.h>
#include <ProgramFile.h>
#include <ScreenLabels.h>
#include <TestEnv.h>
#include <frm3Button.h>
#include <frmAbout.h>
#include <frmBrowser.h>
#include <frmChartDatalogs.h>
#include <frmCompactDB.h>
#include <frmDeleteDateRange.h>
#include <frmDisplayConfig.h>
#include <frmFindInDatabase.h>
#include <frmGetDatalogRecord.h>
#include <frmHostMode.h>
#include <frmKQ7400ModemConfig.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <frmMonitorKQ7400.h>
#include <frmProgramChannels.h>
#include <frmProgramGlobal.h>
#include <frmProperties.h>
#include <frmSplash.h>
#include <frmTransferData.h>
#include <frmtblDatalogs.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTime>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kq;
using namespace kq::test;
using ::testing::IsEmpty;

namespace {

// The configuration the wizard edits and one stored record, so that every window finds what it
// shows on opening.
class WindowEnv : public TestEnv
{
public:
    WindowEnv()
    {
        state().gChannelLimit = 85;
        state().gFirmwareDate = QStringLiteral("07/23/01");
        state().gUserName = QStringLiteral("tester");
        BuildInvalidChars(state());
        copyDataFile(QStringLiteral("label.def"));
        copyDataFile(QStringLiteral("VOVADAV.LST"));
        QString name = copyDataFile(QStringLiteral("default.pgm"));
        LoadProgramFile(services(), name, 1);

        DatalogDatabase db(DatalogDatabase::pathIn(services().folder().path()));
        EXPECT_TRUE(db.open());
        DatalogRecord r;
        r[DatalogRecord::kSite] = QStringLiteral("NORTH STATION");
        r[DatalogRecord::kDate] = QStringLiteral("12/01/2001");
        r[DatalogRecord::kTime] = QStringLiteral("14:00:00");
        r[DatalogRecord::kRecord] = QStringLiteral("RECORD 001");
        EXPECT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted);
    }
};

struct WindowCase
{
    const char* name;
    std::function<std::unique_ptr<QWidget>(WindowEnv&)> open;
    // False where a box may scroll: an address box holds what the user browses to.
    bool boxesShowAll = true;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

template <typename W>
std::function<std::unique_ptr<QWidget>(WindowEnv&)> plain()
{
    return [](WindowEnv& env) { return std::make_unique<W>(env.services()); };
}

// Sheet modes as the wizard and Print Program File open it.
std::function<std::unique_ptr<QWidget>(WindowEnv&)> sheet(int mode)
{
    return [mode](WindowEnv& env) {
        env.state().gRet = mode;
        if (mode == 7)
            env.state().gFileName = env.path(QStringLiteral("default.pgm"));
        return std::make_unique<frmDisplayConfig>(env.services());
    };
}

const WindowCase kWindows[] = {
    {"splash", plain<frmSplash>()},
    {"login",
     [](WindowEnv& env) {
         return std::make_unique<frmLogin>(env.services(), nullptr,
                                           [] { return QStringLiteral("tester"); });
     }},
    {"main", plain<frmMain>()},
    {"about", plain<frmAbout>()},
    {"browser", plain<frmBrowser>(), false},
    {"chooser",
     [](WindowEnv& env) {
         env.state().g3ButtonMode = 1;
         return std::make_unique<frm3Button>(env.services());
     }},
    {"global_settings", plain<frmProgramGlobal>()},
    {"channels", plain<frmProgramChannels>()},
    {"home_screen", plain<frmHomeScreen>()},
    {"view_screens", plain<frmViewScreens>()},
    {"sheet_from_wizard", sheet(0)},
    {"sheet_of_a_file", sheet(7)},
    {"sheet_blank_form", sheet(8)},
    {"transfer", plain<frmTransferData>()},
    {"monitor", plain<frmMonitorKQ7400>()},
    {"connection",
     [](WindowEnv& env) { return std::make_unique<frmProperties>(env.services(), nullptr); }},
    {"device_modem", plain<frmKQ7400ModemConfig>()},
    {"host_mode", plain<frmHostMode>()},
    {"datalog_viewer", plain<frmGetDatalogRecord>()},
    {"record_form", plain<frmtblDatalogs>()},
    {"find", plain<frmFindInDatabase>()},
    {"delete_by_date", plain<frmDeleteDateRange>()},
    {"compact", plain<frmCompactDB>()},
    {"chart", plain<frmChartDatalogs>()},
};

// Texts of a window's boxes and grid cells that do not show whole.
std::vector<std::string> clippedTexts(const QWidget& window)
{
    std::vector<std::string> clipped;
    for (const QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisible() || box->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth =
            box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box) -
            box->textMargins();
        // A line edit keeps two pixels clear on either side of its text.
        if (box->fontMetrics().horizontalAdvance(box->text()) > contents.width() - 4)
            clipped.push_back((box->objectName() + QLatin1Char('=') + box->text()).toStdString());
    }
    for (const QTableWidget* grid : window.findChildren<QTableWidget*>()) {
        const QFontMetrics metrics = grid->fontMetrics();
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                const QTableWidgetItem* item = grid->item(row, column);
                // A line of dashes is a rule, drawn across whatever width it is given.
                if (!item || item->text().count(QLatin1Char('-')) == item->text().size())
                    continue;
                if (metrics.horizontalAdvance(item->text()) + 6 > grid->columnWidth(column))
                    clipped.push_back(item->text().toStdString());
            }
        }
    }
    return clipped;
}

// Toolbar buttons whose picture is not of its toolbar's one picture size, or is drawn in a
// corner of it.
std::vector<std::string> oddPictures(const QWidget& window)
{
    std::vector<std::string> odd;
    for (const QToolBar* toolbar : window.findChildren<QToolBar*>()) {
        for (const QAction* button : toolbar->actions()) {
            if (button->isSeparator())
                continue;
            // As drawn on the toolbar's screen, whatever its scale.
            const QPixmap picture =
                button->icon().pixmap(toolbar->iconSize(), toolbar->devicePixelRatioF());
            const QImage image = picture.toImage();
            QRect drawn;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 0)
                        drawn |= QRect(x, y, 1, 1);
                }
            }
            const bool fills =
                4 * std::max(drawn.width() * image.height(), drawn.height() * image.width()) >=
                3 * image.width() * image.height();
            if (picture.deviceIndependentSize() != QSizeF(toolbar->iconSize()) || !fills)
                odd.push_back(button->objectName().toStdString());
        }
    }
    return odd;
}

class WindowFit : public ::testing::TestWithParam<WindowCase>
{
};

// Room the title bar takes besides the title: the window's icon and its three buttons.
constexpr int kTitleBarControls = 120;

// Once shown, each window is centred and whole on the screen, wide enough for its title, with
// its boxes and grid cells showing their texts whole and its toolbar pictures of one size.
TEST_P(WindowFit, OpensCentredWholeAndReadableOnTheSmallScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1024, 768)) << "run on the 1024x768 screen";

    WindowEnv env;
    const std::unique_ptr<QWidget> window = GetParam().open(env);
    window->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " "
                                      << frame.width() << "x" << frame.height();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << frame.center().x();
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << frame.center().y();
    if (!window->windowTitle().isEmpty()) {
        const int titleWidth =
            QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle());
        EXPECT_GE(window->width(), titleWidth + kTitleBarControls)
            << window->windowTitle().toStdString();
    }
    EXPECT_THAT(oddPictures(*window), IsEmpty());
    if (GetParam().boxesShowAll) {
        EXPECT_THAT(clippedTexts(*window), IsEmpty());
    }
    window->hide();
}

// Also run on a screen scaled to twice its pixels, where a picture drawn in too few pixels
// comes out smaller than the others.
TEST(ToolbarPictures, ShareOneSizeAtAnyScreenScale)
{
    WindowEnv env;
    for (const char* name : {"main", "monitor", "browser"}) {
        const auto* found =
            std::find_if(std::begin(kWindows), std::end(kWindows),
                         [name](const WindowCase& c) { return c.name == std::string(name); });
        ASSERT_NE(found, std::end(kWindows));
        const std::unique_ptr<QWidget> window = found->open(env);
        EXPECT_THAT(oddPictures(*window), IsEmpty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFit, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The chart draws its first site only once it is on screen; a site with more points than it
// shows at once brings up the points' scroll bar, and the window stays where it was centred.
TEST(ChartWindowFit, StaysCentredWhenItsFirstSiteScrolls)
{
    WindowEnv env;
    {
        DatalogDatabase db(DatalogDatabase::pathIn(env.services().folder().path()));
        ASSERT_TRUE(db.open());
        for (int p = 1; p <= kDefaultZoomPoints; ++p) {
            DatalogRecord r;
            r[DatalogRecord::kSite] = QStringLiteral("NORTH STATION");
            r[DatalogRecord::kDate] = QStringLiteral("12/02/2001");
            r[DatalogRecord::kTime] = QTime(0, 0).addSecs(300 * p).toString(u"hh:mm:ss");
            r[DatalogRecord::kRecord] = QStringLiteral("RECORD %1").arg(p + 1, 3, 10, QChar(u'0'));
            ASSERT_EQ(db.insert(r), DatalogDatabase::InsertResult::Inserted);
        }
    }
    frmChartDatalogs window(env.services());
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(window.scrPoints->isVisible());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << frame.center().y();
    EXPECT_TRUE(area.contains(frame));
}

}  // namespace
