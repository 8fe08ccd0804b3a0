/*
 * Tests the About dialog and the registry reader it uses. The first test seeds version strings in
 * the shared state, builds the dialog from the environment's services, and checks its label texts,
 * the display-version font and that OK hides the dialog. The second drives the System Info button
 * through a table of cases. Each case seeds two settings-store entries, a tools folder and a fake
 * launcher, then checks which program was started or that the unavailable message box appeared.
 * The third checks how Registry::section builds key paths and how GetKeyValue reports found and
 * absent values.
 */
#include <TestEnv.h>

#include <Registry.h>
#include <Services.h>
#include <frmAbout.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <map>

using namespace kq;
using namespace kq::test;

TEST(About, ShowsTheProgramAndFirmwareVersions)
{
    TestEnv env;
    // The state is set before the dialog is built, and the labels are read right after
    // construction with no show, so the dialog must take these values in its constructor.
    env.state().gVersion = QStringLiteral("2.3");
    env.state().gVersionDate = QStringLiteral("09/18/2001");
    env.state().gFirmwareDate = QStringLiteral("07/23/2001");
    frmAbout about(env.services());

    EXPECT_EQ(about.windowTitle(), QStringLiteral("About KQ-7400"));
    EXPECT_EQ(about.lblProductName->text(), QStringLiteral("KQ-7400 Annunciator"));
    // The version and its date are joined by three blanks.
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version : 2.3   09/18/2001"));
    EXPECT_EQ(about.lblDBMicro->text(), QStringLiteral("Display Version : 07/23/2001"));
    // A family the font database knows as fixed-pitch, asked for as such.
    const QFont chosen = about.lblDBMicro->font();
    // QFontInfo gives the family actually resolved, not the one requested, so this passes only
    // when the system supplies a real fixed-pitch face; the family is printed on failure.
    EXPECT_TRUE(QFontDatabase::isFixedPitch(QFontInfo(chosen).family()))
        << QFontInfo(chosen).family().toStdString();
    // The style hint proves the label asks for monospace rather than landing on a fixed-pitch face
    // by chance.
    EXPECT_EQ(chosen.styleHint(), QFont::Monospace);
    EXPECT_EQ(about.lblPlatform->text(), QStringLiteral("Windows 95/98/ME/NT4"));

    // Showing first means the false isVisible below can only come from OK hiding the dialog.
    about.show();
    about.cmdOK->click();
    EXPECT_FALSE(about.isVisible());
}

namespace {

// A launcher that starts nothing: it finds the programs it is told of and records starts.
struct FakeLauncher
{
    // Maps a program name to its full path; any name not listed is looked up as an empty QString.
    std::map<QString, QString> onPath;
    bool startWorks = true;
    QStringList started;

    // The lambdas capture this, so the FakeLauncher must outlive every use of the returned
    // launcher; in the test it is declared before the dialog and so is destroyed after it.
    ProgramLauncher launcher()
    {
        ProgramLauncher l;
        l.findOnPath = [this](const QString& name) {
            const auto it = onPath.find(name);
            return it == onPath.end() ? QString() : it->second;
        };
        // Every attempt is recorded even when startWorks is false, which is why the "cannot be
        // started" case still expects its path in started.
        l.startDetached = [this](const QString& program) {
            started << program;
            return startWorks;
        };
        return l;
    }
};

}  // namespace

TEST(About, SystemInfoIsLookedForInTheRegistryThenOnThePath)
{
    struct Case
    {
        const char* name;
        QString infoPath;     // first key's value; empty: absent
        QString toolsFolder;  // second key's value; empty: absent
        bool folderHasProgram;
        std::map<QString, QString> onPath;
        bool startWorks;
        QString expectStarted;  // empty: the message instead
    };
    const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");
    const QString kinfo = QStringLiteral("/usr/bin/kinfocenter");
    // Read together, the cases fix the lookup order. A registered path wins even when a folder is
    // also registered. The folder counts only when it holds msinfo32.exe. Otherwise kinfocenter is
    // looked for on the path.
    const Case cases[] = {
        {"registered path",
         QStringLiteral("/opt/info/sysinfo"),
         QStringLiteral("<folder>"),
         true,
         {},
         true,
         QStringLiteral("/opt/info/sysinfo")},
        {"registered folder with the program",
         {},
         QStringLiteral("<folder>"),
         true,
         {},
         true,
         QStringLiteral("<folder>/msinfo32.exe")},
        {"registered folder without the program",
         {},
         QStringLiteral("<folder>"),
         false,
         {},
         true,
         {}},
        {"folder without the program, found on the path",
         {},
         QStringLiteral("<folder>"),
         false,
         {{QStringLiteral("kinfocenter"), kinfo}},
         true,
         kinfo},
        {"nothing registered, found on the path",
         {},
         {},
         false,
         {{QStringLiteral("kinfocenter"), kinfo}},
         true,
         kinfo},
        {"nothing anywhere", {}, {}, false, {}, true, {}},
        {"cannot be started",
         QStringLiteral("/opt/info/sysinfo"),
         {},
         false,
         {},
         false,
         QStringLiteral("/opt/info/sysinfo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh TestEnv per case keeps settings, files and prompts from leaking between cases.
        TestEnv env;
        const QString folder = env.path(QStringLiteral("tools"));
        // The folder always exists, so only folderHasProgram decides whether the program is there.
        QDir().mkpath(folder);
        // The fake launcher never runs this file, so only its presence matters.
        if (c.folderHasProgram)
            env.writeFile(QStringLiteral("tools/msinfo32.exe"), "#!/bin/sh\n");
        SettingsStore& store = env.services().settings();
        if (!c.infoPath.isEmpty())
            store.setValue(Registry::section(HKEY_LOCAL_MACHINE, kSysInfoKey), kSysInfoValue,
                           c.infoPath);
        // "<folder>" stands for the per-case temporary path, which the table cannot know; the
        // QString copy is needed because c is const.
        if (!c.toolsFolder.isEmpty())
            store.setValue(Registry::section(HKEY_LOCAL_MACHINE, kSysInfoLocationKey),
                           kSysInfoLocationValue,
                           QString(c.toolsFolder).replace("<folder>", folder));

        FakeLauncher fake;
        fake.onPath = c.onPath;
        fake.startWorks = c.startWorks;
        frmAbout about(env.services());
        // The launcher is swapped in after construction but before the click that uses it.
        about.launcher = fake.launcher();
        // A message is expected when nothing is found or the start fails. For example, in "cannot
        // be started" expectStarted is non-empty but startWorks is false, so the box appears and
        // one start is still recorded.
        const bool expectMessage = c.expectStarted.isEmpty() || !c.startWorks;
        // The expected box is registered before the click that raises it.
        if (expectMessage)
            env.prompts().expectMsgBox(unavailable);

        about.cmdSysInfo->click();

        // Exactly one start, or none, is allowed. For example, "<folder>/msinfo32.exe" becomes the
        // case's tools path plus "/msinfo32.exe".
        const QStringList expected =
            c.expectStarted.isEmpty()
                ? QStringList()
                : QStringList{QString(c.expectStarted).replace("<folder>", folder)};
        EXPECT_EQ(fake.started, expected);
        if (expectMessage) {
            EXPECT_EQ(env.prompts().last().title, kAppTitle);
        }
    }
}

TEST(Registry, ReadsValuesByKeyPathAndTellsWhenAbsent)
{
    TestEnv env;
    SettingsStore& store = env.services().settings();
    // Backslashes become slashes, the root's name is prefixed, and the trailing separator is
    // dropped.
    EXPECT_EQ(Registry::section(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tools\\Info\\")),
              QStringLiteral("HKEY_LOCAL_MACHINE/SOFTWARE/Tools/Info"));
    store.setValue(QStringLiteral("HKEY_LOCAL_MACHINE/SOFTWARE/Tools/Info"), QStringLiteral("PATH"),
                   QStringLiteral("/opt/info"));

    Registry registry(store);
    // A preset "stale" shows that success overwrites the output.
    QString value = QStringLiteral("stale");
    EXPECT_TRUE(registry.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Tools\\Info"),
                                     QStringLiteral("PATH"), value));
    EXPECT_EQ(value, QStringLiteral("/opt/info"));

    // The four misses are a wrong root, a wrong key, a wrong value name, and root 0, which is no
    // known root; each must return false.
    for (const auto& [root, key, name] :
         {std::tuple{long(HKEY_CURRENT_USER), "SOFTWARE\\Tools\\Info", "PATH"},
          std::tuple{long(HKEY_LOCAL_MACHINE), "SOFTWARE\\Tools\\Other", "PATH"},
          std::tuple{long(HKEY_LOCAL_MACHINE), "SOFTWARE\\Tools\\Info", "FOLDER"},
          std::tuple{0L, "SOFTWARE\\Tools\\Info", "PATH"}}) {
        value = QStringLiteral("stale");
        EXPECT_FALSE(
            registry.GetKeyValue(root, QString::fromLatin1(key), QString::fromLatin1(name), value))
            << key << " " << name;
        // A miss clears the output rather than leaving the old value.
        EXPECT_TRUE(value.isEmpty());
    }
}
