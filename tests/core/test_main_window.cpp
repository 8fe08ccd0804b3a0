/*
 * Drives frmMain through its menus, toolbar, status bar, timer, key chords and close handling with
 * Google Test. Each MainWindowTest builds a TestEnv with a SilentSerial port and creates the
 * window on its services. It then replaces the later windows' openers with OpenedWindows
 * recorders. These log each opening and whether Timer1 was running, and stand in for the window by
 * reading or writing AppState. Every message box and file dialog must be scripted through
 * env.prompts() with its answer before the command runs. Tests then check which windows opened, in
 * what order, and what state was left behind.
 */
#include "UiFakes.h"

#include <SimulatedDevice.h>
#include <TestEnv.h>

#include <DateText.h>
#include <Forms.h>
#include <Services.h>
#include <frmMain.h>

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace kq;
using namespace kq::test;

namespace {

// Records which of the later subsystems' windows were opened and whether the carrier timer
// was running meanwhile.
struct OpenedWindows
{
    // One log entry per opening: the window's name and whether Timer1 was active at that moment.
    struct Opening
    {
        QString window;
        bool timerOn;
    };

    void install(Services& services, frmMain& main)
    {
        // record builds an opener for name. The opener checks that the owner is the main window,
        // logs the name with Timer1's state, then runs act on the services' AppState to play the
        // window's part.
        auto record = [this, &main](const char* name, std::function<void(AppState&)> act = {}) {
            return [this, &main, name, act](Services& s, QWidget* owner) {
                EXPECT_EQ(owner, &main);
                log.push_back({QLatin1String(name), main.Timer1->isActive()});
                if (act)
                    act(s.state);
            };
        };
        WindowOpeners& w = services.windows;
        // As the chooser does: the answer copied for the caller, the instance released.
        w.frm3Button = record("frm3Button", [this](AppState& s) {
            // gChoice is overwritten with 3 after the answer is copied, so only gDefaultChoice
            // carries it. Answers 0, 1 and 2 are Create New, Retrieve from the device and Retrieve
            // from File; the default 3 acts as a cancel.
            s.gDefaultChoice = chooserAnswer;
            s.gChoice = 3;
            s.g3ButtonMode = 0;
        });
        w.frmProgramGlobal = record("frmProgramGlobal", [this](AppState& s) {
            seenFileName = s.gFileName;
            seenTable = s.gProgramTable;
        });
        // Plays the transfer window: it records the mode it was opened in and sets the upload
        // verdict from uploadVerdict.
        w.frmTransferData = record("frmTransferData", [this](AppState& s) {
            seenTransferMode = s.gTransferMode;
            s.gUploadCheck = uploadVerdict;
            s.iStatus = 0;
            // A reading fills the table whatever its verdict.
            s.gProgramTable.set(0, 0, QStringLiteral("read back"));
        });
        w.frmDisplayConfig = record("frmDisplayConfig", [this](AppState& s) {
            seenRet = s.gRet;
            seenFileName = s.gFileName;
            seenTable = s.gProgramTable;
        });
        w.frmMonitorKQ7400 = record("frmMonitorKQ7400");
        w.frmHostMode = record(
            "frmHostMode", [&main, this](AppState&) { hiddenDuringHostMode = !main.isVisible(); });
    }

    QStringList names() const
    {
        QStringList n;
        for (const Opening& o : log)
            n << o.window;
        return n;
    }

    std::vector<Opening> log;
    // The tests treat chooserAnswer 3 as cancelling. For uploadVerdict, 1 is verified and 0 and 3
    // are not.
    int chooserAnswer = 3;
    int uploadVerdict = 0;
    QString seenFileName;
    ProgramTable seenTable;
    // -1 means no opener has recorded a value.
    int seenTransferMode = -1;
    int seenRet = -1;
    bool hiddenDuringHostMode = false;
};

class MainWindowTest : public ::testing::Test
{
protected:
    // The comma expression sets gUserName before frmMain is built, so the title line ends in
    // "tester". env is declared before main, so it exists first.
    MainWindowTest()
        : env(makeSerial()),
          main((env.state().gUserName = QStringLiteral("tester"), env.services()))
    {
        opened.install(env.services(), main);
    }

    // Gives the env a SilentSerial to own and keeps a raw pointer so tests can set carrier and
    // port state.
    std::unique_ptr<SerialControl> makeSerial()
    {
        auto s = std::make_unique<SilentSerial>();
        serial = s.get();
        return s;
    }

    // Finds a toolbar action by the key held in its data(), or returns nullptr.
    QAction* toolbarButton(const QString& key)
    {
        for (QAction* a : main.Toolbar1->actions()) {
            if (a->data().toString() == key)
                return a;
        }
        return nullptr;
    }

    // Puts a copy of the shipped template into the program folder under name.
    QString programFile(const QString& name)
    {
        // The template is always copied first, because any other name is written from its
        // contents.
        env.copyDataFile(QStringLiteral("default.pgm"));
        if (name != QLatin1String("default.pgm"))
            env.writeFile(name, env.readFile(QStringLiteral("default.pgm")));
        return env.path(name);
    }

    // serial is declared before env: its nullptr initialiser runs before makeSerial assigns it.
    // Declared after env, it would be reset to nullptr.
    SilentSerial* serial = nullptr;
    TestEnv env;
    frmMain main;
    OpenedWindows opened;
};

}  // namespace

TEST_F(MainWindowTest, LoadShowsTitleLineAndCarrierAndStartsTheTimer)
{
    EXPECT_EQ(main.sbMain->panelText(1), kTitleLine + QStringLiteral("tester"));
    EXPECT_EQ(main.sbMain->panelText(2), QStringLiteral("Status"));
    EXPECT_EQ(main.sbMain->panelText(3), FormatDate(env.clock().now().date()));
    EXPECT_EQ(main.sbMain1->panelText(1), QStringLiteral("Communication Status:"));
    EXPECT_EQ(main.sbMain1->panelText(2),
              QStringLiteral("Make sure KQ-7400 is powered and cables are connected."));
    EXPECT_TRUE(main.Timer1->isActive());
    EXPECT_EQ(main.Timer1->interval(), 5000);

    // With carrier up, one timer tick changes the communication panel and leaves the timer
    // running.
    serial->carrier = true;
    main.Timer1_Timer();
    EXPECT_EQ(main.sbMain1->panelText(2), QStringLiteral("Carrier Detected."));
    EXPECT_TRUE(main.Timer1->isActive());
}

TEST_F(MainWindowTest, MenusAndToolbarCarryTheirCaptionsNamesKeysAndTips)
{
    struct Item
    {
        const char* name;
        const char* caption;
    };
    struct Menu
    {
        const char* name;
        const char* title;
        std::vector<Item> items;
    };
    const Menu menus[] = {
        {"mnufile",
         "&File",
         {{"mnuProgramKQ7400", "&Configure KQ-7400"},
          {"mnuDownloadFile", "&Download Configuration File"},
          {"mnuFilePrint", "&Print Program File"},
          {"mnuMonitorKQ7400", "&Monitor KQ-7400 Operation"},
          {"mnuHostMode", "&Host Mode"},
          {"mnuFileExit", "E&xit"}}},
        {"mnuView", "&View", {{"mnuViewRefresh", "&Refresh"}, {"mnuViewBrowser", "&Web Browser"}}},
        {"mnuHelp", "&Help", {{"mnuHelpAbout", "&About KQ-7400..."}}},
    };
    const QList<QAction*> bar = main.menuBar()->actions();
    ASSERT_EQ(bar.size(), std::size(menus));
    for (size_t m = 0; m < std::size(menus); ++m) {
        const Menu& expected = menus[m];
        SCOPED_TRACE(expected.name);
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QLatin1String(expected.name));
        EXPECT_EQ(menu->title(), QLatin1String(expected.title));
        QList<QAction*> items = menu->actions();
        // Separators are dropped so that only commands are compared with the expected list.
        items.removeIf([](const QAction* a) { return a->isSeparator(); });
        ASSERT_EQ(items.size(), expected.items.size());
        for (size_t i = 0; i < expected.items.size(); ++i) {
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->objectName(),
                      QLatin1String(expected.items[i].name));
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->text(),
                      QLatin1String(expected.items[i].caption));
        }
    }

    struct Button
    {
        const char* caption;
        const char* key;
        const char* tip;
        const char* shortcut;  // "": the letter belongs to a menu title
    };
    const Button buttons[] = {
        {"&Configure", "Configure", "Configure KQ-7400.", "Alt+C"},
        {"&Download", "Download", "Download Config File from PC to KQ-7400.", "Alt+D"},
        {"&Print", "Print", "Print KQ-7400 Data.", "Alt+P"},
        {"&Monitor", "Monitor", "Monitor KQ-7400 Operation.", "Alt+M"},
        {"&Host", "HostMode", "Host Mode. Monitors for incoming report.", ""},
        {"&Web Page", "WebPage", "Norvane Inc. Web Page.", "Alt+W"},
        {"&Exit", "Exit", "Exit Program.", "Alt+E"},
    };
    const QList<QAction*> tools = main.Toolbar1->actions();
    ASSERT_EQ(tools.size(), std::size(buttons));
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const Button& b = buttons[i];
        const QAction* a = tools[static_cast<qsizetype>(i)];
        SCOPED_TRACE(b.key);
        EXPECT_EQ(a->text(), QLatin1String(b.caption));
        EXPECT_EQ(a->data().toString(), QLatin1String(b.key));
        EXPECT_EQ(a->objectName(), QLatin1String(b.key));
        EXPECT_EQ(a->toolTip(), QLatin1String(b.tip));
        // An empty shortcut string makes an empty QKeySequence, so Host has no shortcut of its
        // own.
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(b.shortcut)));
        // Each icon is offered in exactly one size, the toolbar's icon size.
        EXPECT_EQ(a->icon().availableSizes(), QList<QSize>{main.Toolbar1->iconSize()});
    }

    // The accelerator works on the window like a click.
    main.show();
    main.activateWindow();
    // Key clicks go to the active window, so the test waits for activation before sending Alt+M.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(opened.names(), QStringList{QStringLiteral("frmMonitorKQ7400")});
}

TEST_F(MainWindowTest, ToolbarKeysRunTheirCommandsWhateverTheirCase)
{
    struct Case
    {
        const char* key;
        const char* opens;
    };
    // The keys match whatever their case: "monitor" and "HOSTMODE" still run their commands.
    for (const Case& c : {Case{"Download", "frmTransferData"}, Case{"monitor", "frmMonitorKQ7400"},
                          Case{"HOSTMODE", "frmHostMode"}, Case{"Configure", "frm3Button"}}) {
        SCOPED_TRACE(c.key);
        opened.log.clear();
        main.Toolbar1_ButtonClick(QString::fromLatin1(c.key));
        EXPECT_EQ(opened.names(), QStringList{QString::fromLatin1(c.opens)});
    }

    // The toolbar's own buttons carry the keys.
    opened.log.clear();
    toolbarButton(QStringLiteral("Monitor"))->trigger();
    EXPECT_EQ(opened.names(), QStringList{QStringLiteral("frmMonitorKQ7400")});

    // Print and Exit each ask first; answered with Cancel they open nothing, which gives the two
    // prompts counted at the end.
    env.prompts().expectMsgBox(QStringLiteral("Select YES to print a file"), mbCancel);
    toolbarButton(QStringLiteral("Print"))->trigger();
    env.prompts().expectMsgBox(QStringLiteral("Exiting Program. Are YOU Sure?"), mbCancel);
    main.Toolbar1_ButtonClick(QStringLiteral("exit"));

    opened.log.clear();
    // An unknown key and an empty key open nothing and show no prompt.
    main.Toolbar1_ButtonClick(QStringLiteral("Refresh"));
    main.Toolbar1_ButtonClick(QString());
    EXPECT_TRUE(opened.log.empty());
    EXPECT_EQ(env.prompts().shown().size(), 2u);
}

TEST_F(MainWindowTest, TimerIsOffDuringEveryCommandAndOnAfterItHoweverItEnds)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"configure, chooser cancelled", [&] { main.mnuProgramKQ7400_Click(); }},
        {"configure, file dialog cancelled",
         [&] {
             opened.chooserAnswer = 2;
             env.prompts().expectOpenFile(std::nullopt);
             main.mnuProgramKQ7400_Click();
         }},
        {"configure, upload not verified",
         [&] {
             opened.chooserAnswer = 1;
             main.mnuProgramKQ7400_Click();
         }},
        {"download", [&] { main.mnuDownloadFile_Click(); }},
        {"print, question cancelled",
         [&] {
             env.prompts().expectMsgBox(QStringLiteral("Select YES"), mbCancel);
             main.mnuFilePrint_Click();
         }},
        {"print, file dialog cancelled",
         [&] {
             env.prompts().expectMsgBox(QStringLiteral("Select YES"), mbYes);
             env.prompts().expectOpenFile(std::nullopt);
             main.mnuFilePrint_Click();
         }},
        {"monitor", [&] { main.mnuMonitorKQ7400_Click(); }},
        {"host mode", [&] { main.mnuHostMode_Click(); }},
    };
    main.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the log, the chooser answer and the verdict to their defaults between cases.
        opened = {};
        opened.install(env.services(), main);
        c.run();
        // Every window a command opens must have found Timer1 stopped, and the timer must run
        // again afterwards however the command ended.
        for (const auto& o : opened.log)
            EXPECT_FALSE(o.timerOn) << o.window.toStdString();
        EXPECT_TRUE(main.Timer1->isActive());
        EXPECT_TRUE(main.isVisible());
    }
}

TEST_F(MainWindowTest, ConfigureCancelledAtTheChooserOpensNothingElse)
{
    // A leftover gChoice of 0 would mean Create New if read. The chooser's answer 3 cancels, so
    // nothing else opens and gRunFlag stays 0.
    env.state().gChoice = 0;
    main.mnuProgramKQ7400_Click();
    EXPECT_EQ(opened.names(), QStringList{QStringLiteral("frm3Button")});
    EXPECT_EQ(env.state().gDefaultChoice, 3);
    EXPECT_EQ(env.state().g3ButtonMode, 0);
    EXPECT_EQ(env.state().gRunFlag, 0);
}

TEST_F(MainWindowTest, ConfigureWithoutAChooserRunsNoOldAnswer)
{
    // An empty opener stands for a missing chooser; whatever gChoice holds must then not be acted
    // on, and gDefaultChoice ends at 3.
    env.services().windows.frm3Button = {};
    for (int stale : {0, 1, 2}) {  // Create New, Retrieve from the device, Retrieve from File
        opened.log.clear();
        env.state().gChoice = stale;
        main.mnuProgramKQ7400_Click();
        EXPECT_TRUE(opened.names().isEmpty()) << stale;
        EXPECT_EQ(env.state().gDefaultChoice, 3);
    }
}

TEST_F(MainWindowTest, CreateNewWithoutTheDefaultProgramSaysSo)
{
    opened.chooserAnswer = 0;
    // Nothing was copied into the program folder, so the template is missing. The error box
    // carries kAppTitle, and gRunFlag is still set to 1.
    env.prompts().expectMsgBox(QStringLiteral("Error!!  Default Program does not Exist!!"));
    main.mnuProgramKQ7400_Click();
    EXPECT_EQ(env.prompts().last().title, kAppTitle);
    EXPECT_EQ(opened.names(), QStringList{QStringLiteral("frm3Button")});
    EXPECT_EQ(env.state().g3ButtonMode, 0);
    EXPECT_EQ(env.state().gRunFlag, 1);
}

TEST_F(MainWindowTest, CreateNewLoadsTheDefaultProgramWithTheComputersClock)
{
    programFile(QStringLiteral("default.pgm"));
    // Two days in milliseconds: 2 × 24 × 3600 × 1000.
    env.clock().advance(2LL * 24 * 3600 * 1000);  // away from the template's own date
    const QDateTime now = env.clock().now();
    opened.chooserAnswer = 0;

    main.mnuProgramKQ7400_Click();

    EXPECT_EQ(opened.names(),
              (QStringList{QStringLiteral("frm3Button"), QStringLiteral("frmProgramGlobal")}));
    EXPECT_EQ(opened.seenFileName, env.path(QStringLiteral("default.pgm")));
    // For Create New, rows 113 and 114 of column 1 take the clock's time and date. "A" in row 0
    // shows that the template itself was loaded.
    EXPECT_EQ(opened.seenTable.text(113, 1), FormatTime(now.time()));
    EXPECT_EQ(opened.seenTable.text(114, 1), FormatDate(now.date()));
    EXPECT_EQ(opened.seenTable.text(0, 1), QStringLiteral("A"));
    // Afterwards nothing of the program is left.
    EXPECT_EQ(env.state().gProgramTable, ProgramTable());
    EXPECT_TRUE(env.state().gUserComments.isEmpty());
    EXPECT_EQ(env.state().g3ButtonMode, 0);
    EXPECT_EQ(env.state().gRunFlag, 1);
    EXPECT_EQ(env.state().gUsePcClock, 1);
}

TEST_F(MainWindowTest, RetrieveFromTheDeviceOpensTheEditorOnlyWhenVerified)
{
    opened.chooserAnswer = 1;
    for (int unverified : {0, 3}) {  // differing readings; a read-back stopped by Cancel
        opened.log.clear();
        opened.uploadVerdict = unverified;
        main.mnuProgramKQ7400_Click();
        EXPECT_EQ(opened.names(),
                  (QStringList{QStringLiteral("frm3Button"), QStringLiteral("frmTransferData")}))
            << unverified;
        EXPECT_EQ(opened.seenTransferMode, 1);
        EXPECT_EQ(main.sbMain1->panelText(2), QStringLiteral("Uploading KQ-7400 Data"));
        // The next command starts from nothing, not from an unverified reading.
        EXPECT_EQ(env.state().gProgramTable, ProgramTable()) << unverified;
    }

    opened.log.clear();
    opened.uploadVerdict = 1;
    main.mnuProgramKQ7400_Click();
    EXPECT_EQ(opened.names(),
              (QStringList{QStringLiteral("frm3Button"), QStringLiteral("frmTransferData"),
                           QStringLiteral("frmProgramGlobal")}));
    EXPECT_EQ(opened.seenTable.text(0, 0), QStringLiteral("read back"));
    EXPECT_EQ(env.state().gProgramTable, ProgramTable());
    // No override cursor may be left set once the command returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, ConfigureFromFileAlwaysEndsTheNameInPgm)
{
    struct Case
    {
        const char* chosen;
        const char* loaded;
    };
    // Configure always replaces the chosen name's last three characters with "pgm": "PUMP.txt"
    // becomes "PUMP.pgm", and "PUMPFILE", which has no extension, becomes "PUMPFpgm".
    for (const Case& c : {Case{"PUMP.PGM", "PUMP.pgm"}, Case{"PUMP.txt", "PUMP.pgm"},
                          Case{"PUMPFILE", "PUMPFpgm"}}) {
        SCOPED_TRACE(c.chosen);
        const QString loaded = programFile(QString::fromLatin1(c.loaded));
        opened.log.clear();
        opened.seenTable = {};
        opened.chooserAnswer = 2;
        env.prompts().expectOpenFile(env.path(QString::fromLatin1(c.chosen)));

        main.mnuProgramKQ7400_Click();

        EXPECT_EQ(env.prompts().last().text, QStringLiteral("KQ7400 (*.pgm)|*.pgm"));
        EXPECT_EQ(opened.seenFileName, loaded);
        EXPECT_EQ(opened.seenTable.text(0, 1), QStringLiteral("A"));
        // A loaded file keeps its own time ("12:00:00" in row 113), and gUsePcClock is 0.
        EXPECT_EQ(env.state().gUsePcClock, 0);
        EXPECT_EQ(opened.seenTable.text(113, 1), QStringLiteral("12:00:00"));
        QFile::remove(loaded);
    }
}

TEST_F(MainWindowTest, AFailedLoadOpensNeitherTheEditorNorTheSheet)
{
    struct Case
    {
        const char* name;
        int chooserAnswer;   // -1: Print
        const char* chosen;  // nothing: no file dialog
        QString failed;      // the file named in the load's error
    };
    const QString unreadable = programFile(QStringLiteral("default.pgm"));
    // Empty permissions make the template unreadable except for root, whose case the loop skips.
    QFile::setPermissions(unreadable, {});
    const Case cases[] = {
        {"configure, create new from an unreadable template", 0, nullptr, unreadable},
        {"configure, chosen file gone after the pgm renaming", 2, "GONE.txt",
         env.path(QStringLiteral("GONE.pgm"))},
        {"print, chosen file gone", -1, "GONE.PGM", env.path(QStringLiteral("GONE.PGM"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failed == unreadable && QFile(unreadable).open(QIODevice::ReadOnly))
            continue;  // the file's permissions do not bind this user (root)
        opened.log.clear();
        opened.chooserAnswer = c.chooserAnswer;
        if (c.chooserAnswer < 0)
            env.prompts().expectMsgBox(QStringLiteral("Select YES"), mbYes);
        if (c.chosen)
            env.prompts().expectOpenFile(env.path(QString::fromLatin1(c.chosen)));
        // For Configure the error names the renamed ".pgm" path; for Print it names the path as
        // chosen.
        env.prompts().expectMsgBox(QStringLiteral("Error!  Cannot Open ") + c.failed +
                                   QStringLiteral(" File."));
        if (c.chooserAnswer < 0)
            main.mnuFilePrint_Click();
        else
            main.mnuProgramKQ7400_Click();

        EXPECT_FALSE(opened.names().contains(QStringLiteral("frmProgramGlobal")));
        EXPECT_FALSE(opened.names().contains(QStringLiteral("frmDisplayConfig")));
        EXPECT_EQ(env.state().gRunFlag, 0);
        EXPECT_EQ(env.state().g3ButtonMode, 0);
        EXPECT_EQ(env.state().gRet, 0);
        EXPECT_TRUE(main.Timer1->isActive());
    }
}

TEST_F(MainWindowTest, PrintLoadsAFileOrTheBlankForm)
{
    struct Case
    {
        const char* chosen;  // nothing: a blank form
        const char* loaded;
        int mode;
    };
    // Print keeps a chosen ".PGM" as spelled and replaces only another extension. Answering No
    // loads default.pgm and opens the sheet with gRet 8 instead of 7.
    for (const Case& c : {Case{"SHEET.txt", "SHEET.pgm", 7}, Case{"SHEET.PGM", "SHEET.PGM", 7},
                          Case{nullptr, "default.pgm", 8}}) {
        SCOPED_TRACE(c.loaded);
        programFile(QString::fromLatin1(c.loaded));
        // The blank-form case names no folder, so the program folder is made current before the
        // command runs.
        env.services().folder().makeCurrent();
        opened.log.clear();
        opened.seenTable = {};
        if (c.chosen) {
            env.prompts().expectMsgBox(
                QStringLiteral("Select YES to print a file, NO to print a blank form."), mbYes);
            env.prompts().expectOpenFile(env.path(QString::fromLatin1(c.chosen)));
        } else {
            env.prompts().expectMsgBox(QStringLiteral("Select YES"), mbNo);
        }

        main.mnuFilePrint_Click();

        EXPECT_EQ(opened.names(), QStringList{QStringLiteral("frmDisplayConfig")});
        EXPECT_EQ(opened.seenRet, c.mode);
        if (c.chosen) {
            EXPECT_EQ(opened.seenFileName, env.path(QString::fromLatin1(c.loaded)));
        }
        EXPECT_EQ(opened.seenTable.text(0, 1), QStringLiteral("A"));
        EXPECT_EQ(env.state().gRet, 0);
        EXPECT_EQ(env.state().gProgramTable, ProgramTable());
        EXPECT_TRUE(env.state().gUserComments.isEmpty());
    }
    const auto& question = env.prompts().shown().front();
    EXPECT_EQ(question.title, QStringLiteral("Print Options"));
    // The low four bits of the style are compared with the button-set constant.
    EXPECT_EQ(question.style & 0x0F, mbYesNoCancel);
}

TEST_F(MainWindowTest, DownloadAndMonitorLeaveNoProgramBehind)
{
    env.state().gProgramTable.set(5, 1, QStringLiteral("x"));
    env.state().gUserComments = QStringLiteral("comments");
    main.mnuDownloadFile_Click();
    // Download opens the transfer window in mode 3 and then clears both the table and the
    // comments.
    EXPECT_EQ(opened.seenTransferMode, 3);
    EXPECT_EQ(env.state().gProgramTable, ProgramTable());
    EXPECT_TRUE(env.state().gUserComments.isEmpty());

    env.state().gProgramTable.set(5, 1, QStringLiteral("x"));
    main.mnuMonitorKQ7400_Click();
    EXPECT_EQ(env.state().gProgramTable, ProgramTable());
}

TEST_F(MainWindowTest, HostModeHidesTheWindowAndGivesThePortUpMeanwhile)
{
    // A port number of 2 checks that the port is reopened on the configured port once host mode
    // ends.
    env.state().iComPort = 2;
    bool portOpenDuring = true;
    env.services().windows.frmHostMode = [&](Services& s, QWidget*) {
        portOpenDuring = s.Comm1().portOpen();
        opened.hiddenDuringHostMode = !main.isVisible();
    };
    main.show();
    serial->setPortOpen(true);

    main.mnuHostMode_Click();

    EXPECT_FALSE(portOpenDuring);
    EXPECT_TRUE(opened.hiddenDuringHostMode);
    EXPECT_TRUE(serial->portOpen());
    EXPECT_EQ(serial->commPort(), 2);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(MainWindowTest, ExitAsksFirst)
{
    main.show();
    env.prompts().expectMsgBox(QStringLiteral("Exiting Program. Are YOU Sure?"), mbCancel);
    // Cancel keeps the window and terminates nothing. OK hides it and terminates once. Either way
    // gChoice holds the answer.
    main.mnuFileExit_Click();
    EXPECT_EQ(env.prompts().last().title, QStringLiteral("KQ-7400"));
    EXPECT_EQ(env.prompts().last().style & 0x0F, mbOKCancel);
    EXPECT_EQ(env.state().gChoice, mbCancel);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(env.terminations, 0);

    env.prompts().expectMsgBox(QStringLiteral("Exiting Program. Are YOU Sure?"), mbOK);
    main.mnuFileExit_Click();
    EXPECT_EQ(env.state().gChoice, mbOK);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(env.terminations, 1);
}

TEST_F(MainWindowTest, ClosingSavesThePlacementInTwipsUnlessMinimised)
{
    const QStringList keys{QStringLiteral("MainLeft"), QStringLiteral("MainTop"),
                           QStringLiteral("MainWidth"), QStringLiteral("MainHeight")};
    // Placement is saved in twips, 1440 per inch: at 96 dpi one pixel is 1440 / 96 = 15 twips, so
    // a left edge at 100 pixels is saved as 1500.
    main.setGeometry(100, 50, 640, 480);
    main.show();
    const QRect frame = main.frameGeometry();
    const int dpiX = main.logicalDpiX();
    const int dpiY = main.logicalDpiY();
    main.close();

    SettingsStore& settings = env.services().settings();
    // Integer division truncates, matching whole-number twips.
    const int expected[] = {frame.left() * 1440 / dpiX, frame.top() * 1440 / dpiY,
                            frame.width() * 1440 / dpiX, frame.height() * 1440 / dpiY};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(settings.value(QStringLiteral("Settings"), keys[i]), QString::number(expected[i]))
            << keys[i].toStdString();
    if (dpiX == 96) {
        EXPECT_EQ(settings.value(QStringLiteral("Settings"), QStringLiteral("MainWidth")),
                  QString::number(frame.width() * 15));
    }

    // A separate env, so the first window's saved values cannot be taken for the minimised
    // window's.
    TestEnv other;
    frmMain minimised(other.services());
    minimised.showMinimized();
    ASSERT_TRUE(minimised.isMinimized());
    minimised.close();
    for (const QString& key : keys)
        EXPECT_FALSE(other.services().settings().value(QStringLiteral("Settings"), key));
}

// DeviceEnv backs the window with the simulated device, so sent commands and clock pauses can be
// inspected.
TEST(MainWindowKeys, CtrlAltChordsWakeTheDeviceOrPutItToSleep)
{
    DeviceEnv env;
    ASSERT_TRUE(env.device().setPortOpen(true));
    frmMain main(env.services());
    main.show();

    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        const char* sent;  // nothing: the chord is not one of the two
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const Case cases[] = {
        {"Ctrl+Alt+S", Qt::Key_S, ctrlAlt, ">(123PSLEEP)\r\n"},
        {"Ctrl+Alt+A", Qt::Key_A, ctrlAlt, ">(123PAWAKE)\r\n"},
        {"Shift+Ctrl+Alt+S", Qt::Key_S, ctrlAlt | Qt::ShiftModifier, nullptr},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, nullptr},
        {"Ctrl+Alt+D", Qt::Key_D, ctrlAlt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = env.model().commands().size();
        const auto pausesBefore = env.clock().pauses().size();
        QTest::keyClick(&main, c.key, c.held);
        if (c.sent) {
            ASSERT_EQ(env.model().commands().size(), before + 1);
            EXPECT_EQ(env.model().commands().back(), QByteArray(c.sent));
            ASSERT_EQ(env.clock().pauses().size(), pausesBefore + 1);
            // Each of the two chords sends its command once, then pauses 4000 ms on the env's
            // clock. Adding Shift, leaving out Alt or using another letter sends nothing.
            EXPECT_EQ(env.clock().pauses().back(), 4000);
        } else {
            EXPECT_EQ(env.model().commands().size(), before);
        }
    }
    // Sleep followed by wake leaves the device awake.
    EXPECT_FALSE(env.model().asleep());
}
