/*
 * Checks the application object from outside: identity, choice of language, menu bar, command-line
 * switches, data folders and the private temporary folder. A fixture test first writes the stored
 * settings with presetSettings and then calls makeApp, which builds argv, starts capturing log
 * messages and constructs the application; the order matters because construction reads the
 * language and loads the translators. The tests share process-wide state: the settings store, the
 * environment, Qt's message handler and the list of captured lines. Tests that depend on the
 * system locale run in a process of their own.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PrivateTempFolder.h"
#include "vx_Application.h"
#include "vx_Settings.h"
#include "vx_test_env.h"

namespace {

// Holds argv storage for an application object made from a list of arguments.
struct AppArgs
{
    // The pointers refer to the buffers of the stored strings, so they are taken after the move,
    // and the strings must not change afterwards. The closing null pointer follows the argv
    // convention and is not counted in argc.
    explicit AppArgs(std::vector<std::string> a) : strings(std::move(a))
    {
        for (auto& s : strings) ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
        argc = int(strings.size());
    }
    std::vector<std::string> strings;
    std::vector<char*> ptrs;
    // Qt takes argc by reference and needs it, like the pointers, for as long as the application
    // lives, so it is a member and not a temporary.
    int argc;
};

// Global because Qt's message handler is a plain function pointer and cannot carry a reference to
// the fixture.
QStringList gDebugLines;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& msg) { gDebugLines << msg; }

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override { gDebugLines.clear(); }
    void TearDown() override
    {
        // A null handler brings back Qt's default one, and the empty rules undo the switched-on
        // debug categories, so tests without this fixture are not affected.
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    }

    // A fresh settings store for the identity of the application, with given stored values.
    static void presetSettings(const QString& language)
    {
        // Organisation and name are given explicitly since no application object exists yet. They
        // must equal the identity the application sets, or it would read a different store. The
        // local object writes its values out when it is destroyed, before makeApp runs.
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, "Quellmarke", "vexa5");
        raw.clear();
        // A null string leaves the key out altogether, which is how a test asks for the system
        // locale. The clear() above also drops values left by earlier tests, such as a changed
        // intro setting.
        if (!language.isNull()) raw.setValue("language", language);
    }

    std::unique_ptr<vx_Application> makeApp(std::vector<std::string> args = {"vexa5"})
    {
        // Replaces the argument storage of an earlier call, so the application made with it must
        // already be destroyed. A test's local application goes before this member does.
        m_args = std::make_unique<AppArgs>(std::move(args));
        // The debug lines read here are off unless switched on.
        QLoggingCategory::setFilterRules(QStringLiteral("vx.*.debug=true"));
        // Installed before the construction, because the messages about translators that failed to
        // load are issued there.
        qInstallMessageHandler(captureMessages);
        return std::make_unique<vx_Application>(m_args->argc, m_args->ptrs.data());
    }

    // Qt reads the system locale once per process, at the first application object: a test of
    // what the program makes of a given locale runs in a fresh start of this test program (the
    // "threadsafe" death-test style executes the program anew), whatever ran before it.
    template <class Body>
    static void inFreshProcess(Body body)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Failed expectations in the child process are not reported to the parent. The body
        // therefore ends the child with code 1 if anything failed, and the parent accepts nothing
        // but 0.
        EXPECT_EXIT(
            {
                body();
                std::exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    std::unique_ptr<AppArgs> m_args;
};

QString tr(const char* context, const char* text, const char* disambiguation = nullptr)
{
    // Gives back the source text when no loaded translator knows it, so an English result means
    // that no translation was found.
    return QCoreApplication::translate(context, text, disambiguation);
}

TEST_F(ApplicationTest, IdentityIsSet)
{
    presetSettings("en");
    auto app = makeApp();
    EXPECT_EQ(QCoreApplication::organizationName(), "Quellmarke");
    EXPECT_EQ(QCoreApplication::applicationName(), "vexa5");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "vexa 5");
    EXPECT_EQ(QCoreApplication::applicationVersion(), "5.3.1");
    EXPECT_TRUE(QCoreApplication::organizationDomain().startsWith("quellmarke."));
    EXPECT_TRUE(vx_Settings::hasInstance());
    // Destroyed by hand to check the state after the application has gone.
    app.reset();
    EXPECT_FALSE(vx_Settings::hasInstance()); // the destructor closes the store
}

TEST_F(ApplicationTest, EmptyLanguageTakesSystemLocaleAndLoadsGermanTranslations)
{
    inFreshProcess([this] {
        // Set before the application is made, since Qt reads the locale at that point. No language
        // is stored, so de_DE.UTF-8 has to be reduced to de.
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        presetSettings(QString());
        auto app = makeApp();
        EXPECT_EQ(vx_Settings::instance()->language(), "de");
        // Product translation and Debian's Qt translations from the resource folder.
        EXPECT_EQ(tr("vx_Application", "Quit", "Menu entry"), "Beenden");
        // This text belongs to Qt and not to the product, so it shows that the second translator
        // was loaded too.
        EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Abbrechen");
        for (const QString& l : gDebugLines) EXPECT_FALSE(l.startsWith("failed to load")) << l.toStdString();
        EXPECT_TRUE(gDebugLines.contains("main::actual locale: <de>"));
    });
}

TEST_F(ApplicationTest, PosixLocaleGivesEnglish)
{
    for (const char* name : {"C", "POSIX"}) {
        // Each name needs its own process: within one, the first application object would fix the
        // locale for the second name.
        inFreshProcess([this, name] {
            setenv("LC_ALL", name, 1);
            presetSettings(QString());
            auto app = makeApp();
            EXPECT_EQ(vx_Settings::instance()->language(), "en") << name;
        });
    }
}

TEST_F(ApplicationTest, EnglishLooksForNoQtTranslator)
{
    presetSettings("en");
    auto app = makeApp();
    EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(tr("vx_Application", "Quit", "Menu entry"), "Quit");
    // English is the language of the source texts, so no translation file is needed and none may
    // be reported as missing.
    for (const QString& l : gDebugLines) EXPECT_FALSE(l.startsWith("failed to load")) << l.toStdString();
}

TEST_F(ApplicationTest, MissingProductTranslationFallsBackToEnglish)
{
    presetSettings("fr");
    auto app = makeApp();
    const QString expected = "failed to load vexa-translator <" + vx_Application::translationsDirPath() + "/vexa_fr>";
    EXPECT_TRUE(gDebugLines.contains(expected)) << gDebugLines.join("\n").toStdString();
    EXPECT_EQ(tr("vx_Application", "Quit", "Menu entry"), "Quit");
    // The texts fall back to English, but the stored choice stays as it was.
    EXPECT_EQ(vx_Settings::instance()->language(), "fr");
}

TEST_F(ApplicationTest, MenuBarHasTheEntriesAndShowIntroTogglesTheSetting)
{
    presetSettings("en");
    auto app = makeApp();
    // The caller owns the menu bar. Declared after the application, it is destroyed before it.
    std::unique_ptr<QMenuBar> bar(app->createMenuBar());
    const QList<QAction*> menus = bar->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "App");
    EXPECT_EQ(menus[1]->text(), "Help");
    const QList<QAction*> appEntries = menus[0]->menu()->actions();
    const QList<QAction*> helpEntries = menus[1]->menu()->actions();
    ASSERT_EQ(appEntries.size(), 2);
    ASSERT_EQ(helpEntries.size(), 4);
    EXPECT_EQ(appEntries[0]->text(), "Preferences...");
    EXPECT_EQ(appEntries[0]->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(appEntries[1]->text(), "Quit");
    EXPECT_EQ(appEntries[1]->menuRole(), QAction::QuitRole);
    EXPECT_EQ(helpEntries[0]->text(), "Search for Updates...");
    EXPECT_EQ(helpEntries[1]->text(), "Support...");
    EXPECT_EQ(helpEntries[3]->text(), "About Quellmarke vexa");
    EXPECT_EQ(helpEntries[3]->menuRole(), QAction::AboutRole);

    QAction* intro = helpEntries[2];
    EXPECT_EQ(intro->text(), "Show Intro");
    EXPECT_TRUE(intro->isCheckable());
    // The cleared store holds no intro setting, so this is the default.
    EXPECT_TRUE(intro->isChecked());
    QSignalSpy spy(app.get(), &vx_Application::setShowIntroMessage);
    // Triggering flips the check mark first. The setting must follow it, and the signal must carry
    // the new state, false here and true after the second trigger.
    intro->trigger();
    EXPECT_FALSE(vx_Settings::instance()->showIntro());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    intro->trigger();
    EXPECT_TRUE(vx_Settings::instance()->showIntro());
    EXPECT_TRUE(spy.at(1).at(0).toBool());

    // Called directly (no QAction sender): nothing changes.
    app->catchActionSwitchIntro();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(vx_Settings::instance()->showIntro());
}

TEST_F(ApplicationTest, VersionAndCopyrightLine)
{
    presetSettings("en");
    auto app = makeApp();
    struct Case { int n; const char* expected; } cases[] = {{0, "5"}, {1, "5"}, {2, "5.3"}, {3, "5.3.1"}, {7, "5.3.1"}};
    // The number of parts is limited to 1 to 3, so 0 gives "5" and 7 gives the full "5.3.1".
    for (const auto& c : cases) EXPECT_EQ(vx_Application::versionStr(c.n), c.expected) << c.n;

    const QString with = vx_Application::makeCopyRightStr("812");
    EXPECT_TRUE(with.startsWith("Quellmarke vexa v5.3.1, build 812 - ")) << with.toStdString();
    const QString without = vx_Application::makeCopyRightStr(QString());
    EXPECT_TRUE(without.startsWith("Quellmarke vexa v5.3.1 - ")) << without.toStdString();
    // Something must follow the dash; the text itself is left open.
    EXPECT_GT(without.size(), QString("Quellmarke vexa v5.3.1 - ").size());
    EXPECT_EQ(vx_Application::copyRightStr(), vx_Application::makeCopyRightStr(vx_Application::buildNumber()));
}

TEST_F(ApplicationTest, CommandLineSwitches)
{
    presetSettings("en");
    struct Case
    {
        // The first word stands for the program name, as in a real argv.
        std::vector<std::string> args;
        const char* chartImage;
        const char* jobName;
        const char* outputName;
    } cases[] = {
        {{"vexa5", "-jobName", "Museum A"}, "", "Museum A", ""},
        {{"vexa5", "-jobName"}, "", "", ""},                          // switch as last argument
        {{"vexa5", "-chartImage", "-jobName", "J"}, "-jobName", "J", ""}, // a value may start with "-"
        {{"vexa5", "-JOBNAME", "J"}, "", "", ""},                     // case-sensitive
        {{"vexa5", "-outputName", "first", "-outputName", "second"}, "", "", "first"},
    };
    for (const auto& c : cases) {
        // The application is destroyed at the end of each pass, before the next call replaces the
        // argument storage it points to.
        auto app = makeApp(c.args);
        EXPECT_EQ(vx_Application::argumentChartImage(), c.chartImage);
        EXPECT_EQ(vx_Application::argumentJobName(), c.jobName);
        EXPECT_EQ(vx_Application::argumentOutputName(), c.outputName);
    }
    auto app = makeApp({"vexa5", "-useLastJob"});
    EXPECT_TRUE(vx_Application::argumentUseLastJob());
    // Indexes count from the program name at 0, so the first switch is 1; -1 means not found.
    EXPECT_EQ(vx_Application::findArgumentIndex("-useLastJob"), 1);
    EXPECT_EQ(vx_Application::findArgumentIndex("-nothing"), -1);
}

TEST_F(ApplicationTest, DataFoldersLieInThePerUserDataFolderAndAreNotCreated)
{
    presetSettings("en");
    auto app = makeApp();
    const QString data = QString::fromStdString(vxTestSandbox()) + "/home/.local/share";
    EXPECT_EQ(vx_Application::sharedDirPath(), data);
    EXPECT_EQ(vx_Application::productSharedDirPath(), data + "/Quellmarke Jobs/Jobs vexa 5");
    EXPECT_EQ(vx_Application::jobsDirPath(), data + "/Quellmarke Jobs/Jobs vexa 5/Jobs");
    EXPECT_EQ(vx_Application::filmCurvesDirPath(), data + "/Quellmarke Jobs/Jobs vexa 5/Templates/Film Curves");
    EXPECT_EQ(vx_Application::illuminantsDirPath(), data + "/Quellmarke Jobs/Jobs vexa 5/Templates/Illuminants");
    EXPECT_EQ(vx_Application::setsDirPath(), data + "/Quellmarke Jobs/Jobs vexa 5/Templates/Sets");
    EXPECT_EQ(vx_Application::jobsDirPath(), vx_Application::jobsDirPath());
    // Asking for the paths must not create anything on disk.
    EXPECT_FALSE(QFileInfo::exists(vx_Application::productSharedDirPath()));
    EXPECT_EQ(vx_Application::translationsDirPath(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/vexa5"));
    EXPECT_EQ(vx_Application::resourcesDirPath(), vx_Application::translationsDirPath());

    // One variable moves every file that ships with the program.
    qputenv("VEXA5_SHARE_DIR", "/opt/elsewhere/res/");
    EXPECT_EQ(vx_Application::resourcesDirPath(), "/opt/elsewhere/res");
    EXPECT_EQ(vx_Application::translationsDirPath(), "/opt/elsewhere/res");
    EXPECT_EQ(vx_Application::pdfManualsDirPath(), "/opt/elsewhere/res/PDF Manuals");
    EXPECT_EQ(vx_Application::shippedTemplatesDirPath(), "/opt/elsewhere/res/Templates");
    qputenv("VEXA5_SHARE_DIR", "");
    EXPECT_EQ(vx_Application::resourcesDirPath(), vx_Application::translationsDirPath());
    EXPECT_TRUE(vx_Application::resourcesDirPath().endsWith("/share/vexa5"));
    // The environment outlives the test, so the variable is removed for the tests that follow.
    qunsetenv("VEXA5_SHARE_DIR");
}

TEST_F(ApplicationTest, TemporaryFolderIsPrivate)
{
    presetSettings("en");
    auto app = makeApp();
    const QString temp = vx_Application::tempDirPath();
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/vexa5-" +
                             QString::number(getuid());
    EXPECT_EQ(temp, expected);
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(temp).constData(), &st), 0);
    // The mask leaves the permission bits: full access for the owner and none for group or others.
    // The user id in the name keeps the folders of different users apart.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PrivateTempFolder, RefusesAFolderOthersCanEnterOrALink)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString wanted = base + "/vexa5-" + QString::number(getuid());
    // Someone prepared the fixed name with open permissions: it must not be used.
    QDir(wanted).removeRecursively();
    ASSERT_EQ(mkdir(QFile::encodeName(wanted).constData(), 0777), 0);
    // The umask reduces the mode given to mkdir, for instance 0777 to 0755 with a umask of 022.
    // chmod is not subject to it and really opens the folder.
    chmod(QFile::encodeName(wanted).constData(), 0777);
    const QString got = vx_platform::privateTempFolder();
    // A different folder is handed out in place of the prepared one, and it has to pass the same
    // check of privacy.
    EXPECT_NE(got, wanted);
    EXPECT_TRUE(vx_platform::isPrivateFolder(got));
    EXPECT_FALSE(vx_platform::isPrivateFolder(wanted));

    // A link to a private folder is refused as well.
    const QString target = base + "/elsewhere";
    ASSERT_EQ(mkdir(QFile::encodeName(target).constData(), 0700), 0);
    const QString link = base + "/link";
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    // The target has mode 0700, so a check that followed the link would accept it. The next line
    // confirms that the target itself passes and that the link is the reason for the refusal.
    EXPECT_FALSE(vx_platform::isPrivateFolder(link));
    EXPECT_TRUE(vx_platform::isPrivateFolder(target));
}

} // namespace
