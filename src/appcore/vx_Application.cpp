/*
 * Sets up the application object and answers questions about folders, identity texts and
 * command-line switches. The constructor fixes the identity first, since the settings store is
 * found by it, then installs the translators, then builds the menu bar, whose texts are translated
 * once as the entries are made. Menu entries call the catchAction slots, which open a window
 * through m_panels, quit, or store the intro setting. The folder accessors build on one another:
 * jobs and templates hang below productSharedDirPath, so a change there moves them all.
 */
#include "vx_Application.h"
#include "vx_AppcoreLog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTranslator>
#include <QtDebug>

#include "BundleResources.h"
#include "PrivateTempFolder.h"
#include "UserFolders.h"
#include "vx_BuildInfo.h"
#include "vx_Settings.h"

namespace {
// The version of the profile computation that the about and support windows show.
const char* const cProfilerVersion = "2.0.0";

// Takes the text right after the switch: for "-jobName Test" at positions 1 and 2 it returns
// "Test". A switch that is absent, or that stands last with nothing after it, gives an empty
// string, so callers cannot tell the two apart.
QString argumentAfter(const char* name)
{
    const int i = vx_Application::findArgumentIndex(QLatin1String(name));
    const QStringList args = QCoreApplication::arguments();
    return (i >= 0 && i + 1 < args.size()) ? args.at(i + 1) : QString();
}
} // namespace

vx_Application::vx_Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("Quellmarke"));
    setOrganizationDomain(QStringLiteral(VX_ORGANIZATION_DOMAIN));
    setApplicationName(QStringLiteral("vexa5"));
    setApplicationDisplayName(QStringLiteral("vexa 5"));
    setApplicationVersion(QStringLiteral(VX_VERSION));
    // Before the settings store and the data folders are first looked up.
    vx_platform::ignoreRelativeXdgFolders();
    setupTranslators(); // opens the settings store under the identity just set
    createMenuBar();
}

// This body runs before the QApplication base is destroyed, so the settings store is closed, and
// its pending changes written, while the application object still exists.
vx_Application::~vx_Application() { vx_Settings::destroyInstance(); }

// Settles the interface language, makes it the default locale, then installs Qt's own translations
// and after them the product's. Qt asks the translator installed last first, so the product's
// texts win over Qt's.
void vx_Application::setupTranslators()
{
    vx_Settings* settings = vx_Settings::instance();
    QString lang = settings->language();
    if (lang.isEmpty()) {
        // The system locale is consulted once; from then on the setting decides. Under LANG=C or
        // POSIX the locale's name is "C", which is no language: English is taken.
        const QString name = QLocale::system().name();
        // Locale names have the form language_COUNTRY, so "de_AT" becomes "de", the form the
        // translation file names end in.
        lang = name.left(2);
        if (name == QLatin1String("C") || name == QLatin1String("POSIX") || lang.size() < 2 || lang == QLatin1String("C"))
            lang = QStringLiteral("en");
        settings->setLanguage(lang);
    }
    // Code that creates a plain QLocale(), such as vx_LocaleNumbers.cpp, takes its number format
    // from this default.
    QLocale::setDefault(QLocale(lang));
    qCDebug(vxAppcore, "main::actual locale: <%s>", lang.toUtf8().constData());

    const QString dir = translationsDirPath();
    // Qt's built-in texts are English already, so only other languages need its files.
    if (lang != QLatin1String("en")) {
        // For "de" the pattern is "qt*_de.qm", which takes in names such as "qtbase_de.qm" however
        // many Qt modules ship one.
        const QStringList entries =
            QDir(dir).entryList(QStringList() << QStringLiteral("qt*_%1.qm").arg(lang), QDir::Files);
        for (const QString& entry : entries) {
            const QString path = dir + "/" + entry;
            auto* translator = new QTranslator(); // lives until the process ends
            if (translator->load(path))
                installTranslator(translator);
            else {
                qCDebug(vxAppcore, "failed to load qt-translator <%s>", path.toUtf8().constData());
                delete translator;
            }
        }
    }

    auto* translator = new QTranslator(); // lives until the process ends
    // No ".qm" here: QTranslator::load tries the name with that extension by itself.
    const QString product = dir + "/vexa_" + lang;
    if (translator->load(product)) {
        installTranslator(translator);
    } else {
        qCDebug(vxAppcore, "failed to load vexa-translator <%s>", product.toUtf8().constData());
        // A language without a product file falls back to the English one; if that fails too, the
        // source texts in the code are shown.
        if (translator->load(dir + "/vexa_" + "en"))
            installTranslator(translator);
        else
            delete translator;
    }
}

QMenuBar* vx_Application::createMenuBar()
{
    // Without a parent, as the application-wide menu bar; on Linux desktops the QML window shows
    // the same entries in its own menu bar.
    auto* bar = new QMenuBar(nullptr);
    // The slot arrives as SLOT() text, so a misspelled name is not caught by the compiler: the
    // connection fails at run time and the entry does nothing. The role tells macOS which entries
    // to move into its application menu; NoRole keeps Qt from guessing one from the entry's text.
    auto entry = [this](QMenu* menu, const QString& text, QAction::MenuRole role, const char* slot) {
        QAction* a = new QAction(text, menu);
        a->setMenuRole(role);
        connect(a, SIGNAL(triggered()), this, slot);
        menu->addAction(a);
        return a;
    };
    QMenu* app = bar->addMenu(QStringLiteral("App"));
    entry(app, tr("Preferences...", "Menu entry"), QAction::PreferencesRole, SLOT(catchActionPreferences()));
    entry(app, tr("Quit", "Menu entry"), QAction::QuitRole, SLOT(catchActionQuit()));
    QMenu* help = bar->addMenu(tr("Help", "Menu entry"));
    entry(help, tr("Search for Updates...", "Menu entry"), QAction::NoRole, SLOT(catchActionUpdate()));
    entry(help, tr("Support...", "Menu entry"), QAction::NoRole, SLOT(catchActionSupport()));
    QAction* intro = entry(help, tr("Show Intro", "Menu entry"), QAction::NoRole, SLOT(catchActionSwitchIntro()));
    intro->setCheckable(true);
    // setChecked emits toggled but not triggered, so setting the initial state does not run
    // catchActionSwitchIntro.
    intro->setChecked(vx_Settings::instance()->showIntro());
    entry(help, tr("About Quellmarke vexa", "Menu entry"), QAction::AboutRole, SLOT(catchActionAbout()));
    return bar;
}

void vx_Application::catchActionAbout()
{
    if (m_panels.about) m_panels.about(cProfilerVersion);
}

void vx_Application::catchActionHelp()
{
    if (m_panels.help) m_panels.help();
}

void vx_Application::catchActionPreferences()
{
    if (m_panels.preferences) m_panels.preferences();
}

void vx_Application::catchActionQuit() { QCoreApplication::quit(); }

void vx_Application::catchActionSupport()
{
    if (m_panels.support) m_panels.support(cProfilerVersion);
}

void vx_Application::catchActionUpdate()
{
    if (m_panels.update) m_panels.update();
}

// Works only when a QAction's signal calls it: sender() is null on a direct call, and nothing
// happens then. A checkable action flips before it emits triggered, so isChecked() already gives
// the new choice, which is stored before the signal tells listeners.
void vx_Application::catchActionSwitchIntro()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    const bool show = action->isChecked();
    vx_Settings::instance()->setShowIntro(show);
    emit setShowIntroMessage(show);
}

// ---- folders ----

QString vx_Application::homeDirPath() { return vx_platform::homeFolder(); }

QString vx_Application::desktopDirPath() { return vx_platform::desktopFolder(); }

QString vx_Application::tempDirPath() { return vx_platform::privateTempFolder(); }

QString vx_Application::sharedDirPath()
{
    // Jobs and templates live in the user's own data folder, never in one that all users share
    // (see UserFolders.h).
    return QFileInfo(vx_platform::userDataFolder()).absoluteFilePath();
}

QString vx_Application::companySharedDirPath() { return sharedDirPath() + "/" + companyName() + " Jobs"; }

// Only the first part of the version enters the path: "5.1.2" and "5.2.0" both end in "Jobs vexa
// 5" and share their jobs and templates, while a new major version gets a folder of its own.
QString vx_Application::productSharedDirPath()
{
    return companySharedDirPath() + "/Jobs " + productName() + " " + versionStr(1);
}

QString vx_Application::jobsDirPath() { return productSharedDirPath() + "/Jobs"; }

bool vx_Application::makeDataFolder(const QString& folder, QString* why) { return vx_platform::makeFolder(folder, why); }

QString vx_Application::templatesDirPath() { return productSharedDirPath() + "/Templates"; }

QString vx_Application::filmCurvesDirPath() { return templatesDirPath() + "/Film Curves"; }

QString vx_Application::illuminantsDirPath() { return templatesDirPath() + "/Illuminants"; }

QString vx_Application::setsDirPath() { return templatesDirPath() + "/Sets"; }

QString vx_Application::resourcesDirPath() { return vx_platform::resourcesFolder(); }

QString vx_Application::translationsDirPath() { return resourcesDirPath(); }

QString vx_Application::pdfManualsDirPath() { return resourcesDirPath() + "/PDF Manuals"; }

QString vx_Application::shippedTemplatesDirPath() { return resourcesDirPath() + "/Templates"; }

// ---- identity ----

QString vx_Application::companyName() { return QStringLiteral("Quellmarke"); }

QString vx_Application::productName() { return QStringLiteral("vexa"); }

QString vx_Application::productClassName() { return productName(); }

// Keeps the first n dot-separated parts of the version: for "5.1.2", n = 2 gives "5.1". An n above
// the number of parts gives the whole version, and an n below 1 still gives the first part.
QString vx_Application::versionStr(int n)
{
    const QStringList parts = QCoreApplication::applicationVersion().split('.');
    QString s = parts.isEmpty() ? QString() : parts.first();
    for (int i = 1; i < parts.size() && i < n; ++i) s += "." + parts.at(i);
    return s;
}

QString vx_Application::buildNumber() { return QStringLiteral(VX_BUILD_NUMBER); }

QString vx_Application::makeCopyRightStr(const QString& build)
{
    QString s = companyName() + " " + productName() + " v" + QCoreApplication::applicationVersion();
    if (!build.isEmpty()) s += ", build " + build;
    s += " - " + QStringLiteral(VX_COPYRIGHT_NOTICE);
    return s;
}

QString vx_Application::copyRightStr() { return makeCopyRightStr(buildNumber()); }

// ---- command-line switches ----

int vx_Application::findArgumentIndex(const QString& name)
{
    // Compares whole arguments and minds upper and lower case; -1 when the switch is absent.
    // Position 0 is normally the program's own name.
    return QCoreApplication::arguments().indexOf(name);
}

QString vx_Application::argumentChartImage() { return argumentAfter("-chartImage"); }

QString vx_Application::argumentJobName() { return argumentAfter("-jobName"); }

QString vx_Application::argumentOutputName() { return argumentAfter("-outputName"); }

// A bare switch: its presence alone counts, and no value is read after it.
bool vx_Application::argumentUseLastJob() { return findArgumentIndex(QStringLiteral("-useLastJob")) >= 0; }
