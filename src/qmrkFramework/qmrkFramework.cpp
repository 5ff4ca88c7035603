#include "qmrkFramework.h"
#include "vx_FrameworkLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QtDebug>

#include "AboutDialog.h"
#include "SplashScreen.h"
#include "SupportDialog.h"
#include "qmrkLanguage.h"
#include "qmrkPaths.h"
#include "qmrkStyle.h"
#include "qmrkUpdatePanel.h"
#include "qmrkUpdateServices.h"

namespace {
qmrkFramework* refToSelf = nullptr;
} // namespace

qmrkFramework::qmrkFramework() : QObject(nullptr), m_language(QLocale::system().name().left(2))
{
    if (!QCoreApplication::instance()) {
        // A host that is not itself a Qt application: it gets one of its own.
        QCoreApplication::setAttribute(Qt::AA_PluginApplication);
        static int argc = 0;
        new QApplication(argc, nullptr);
    }
    m_contentsPath = qmrkContentsPath();
    m_prefsPath = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    const QString resources = qmrkResourcesPath();
    m_styleDoc = qmrkReadStyleDocument(resources);

    m_productName = qmrkFindStyleElement(QStringLiteral("product"));
    qCDebug(vxFramework, "%s uses Qt version %s", qPrintable(m_productName), qVersion());
    m_vendorName = qmrkFindStyleElement(QStringLiteral("vendor"));
    if (m_vendorName.isEmpty()) m_vendorName = QStringLiteral("Quellmarke");

    QCoreApplication::setApplicationName(m_productName);
    QCoreApplication::setOrganizationName(m_vendorName);
    QCoreApplication::setOrganizationDomain(m_vendorName + "." + qmrkFindStyleElement(QStringLiteral("prefdomain")));

    m_language = qmrkChooseLanguage(store(false), qmrkFindStyleElement(QStringLiteral("language")),
                                    QLocale::system().name());
    qCDebug(vxFramework, "Setting language to %s", qPrintable(m_language));
    QLocale::setDefault(QLocale(m_language));

    qmrkInstallTranslator(m_frameworkTranslator, resources, "/libqmrkFramework/qmrkFramework_", m_language);
    // The framework's own texts of Qt (dialog buttons and the like): what ships beside the
    // program is Qt's "qtbase" catalogue; the old "qt_" one is only a list of the others.
    qmrkInstallTranslator(m_qtTranslator, resources, "/qtbase_", m_language);
    qmrkInstallTranslator(m_productTranslator, resources, "/" + m_productName + "_", m_language);
    qmrkInstallTranslator(m_customTranslator, resources, "/custom_", m_language);

    // From now on the update check reads the style configuration and the stores of this object.
    qmrkUpdateServices services;
    services.styleValue = [this](const QString& key) { return qmrkFindStyleElement(key); };
    services.vendorName = [this] { return m_vendorName; };
    services.productPref = [this](const QString& key) { return qmrkGetPrefsValue(key, false); };
    services.setProductPref = [this](const QString& key, const QString& value) { qmrkSetPrefsValue(key, value, false); };
    services.openFrameworkStore = [this] { return openStore(true); };
    qmrkSetUpdateServices(services);
}

// The services must not outlive the object they call.
qmrkFramework::~qmrkFramework() { qmrkSetUpdateServices(qmrkDefaultUpdateServices()); }

qmrkFramework* qmrkFramework::instance()
{
    if (!refToSelf) refToSelf = new qmrkFramework;
    return refToSelf;
}

QString qmrkFramework::qmrkFindStyleElement(const QString& key) const
{
    return qmrkFindStyle(m_styleDoc, qmrkResourcesPath(), m_productName, m_language, key);
}

QString qmrkFramework::qmrkFindCustomElement(const QString& key, const QString& fileName) const
{
    return qmrkFindCustom(qmrkResourcesPath(), key, fileName);
}

QSettings& qmrkFramework::store(bool framework)
{
    // On Linux a settings file follows the organisation name, not the domain: both stores live
    // under the vendor's name, so the product store is the application's own settings file when
    // the style configuration names the application's product and vendor.
    std::unique_ptr<QSettings>& s = framework ? m_frameworkStore : m_productStore;
    if (!s) s = openStore(framework);
    return *s;
}

std::unique_ptr<QSettings> qmrkFramework::openStore(bool framework) const
{
    return std::make_unique<QSettings>(m_vendorName, framework ? QStringLiteral("qmrkFramework") : m_productName);
}

QString qmrkFramework::qmrkGetPrefsValue(const QString& key, bool framework)
{
    return store(framework).value(key).toString();
}

void qmrkFramework::qmrkSetPrefsValue(const QString& key, const QString& value, bool framework)
{
    store(framework).setValue(key, value);
}

SplashScreen* qmrkFramework::qmrkSplashPanel(const std::function<void()>& closedByUser)
{
    // It shows itself, and closes and frees itself when its time is over: nothing here holds it.
    // (Showing it and the check handle events: the user may have closed it by the end.)
    const QPointer<SplashScreen> splash =
        new SplashScreen(QPixmap(qmrkPictureFile(QStringLiteral("splash.png"))), closedByUser);
    qmrkUpdatePanel(nullptr, false); // the silent check, with this object's services
    return splash.data();
}

int qmrkFramework::qmrkAboutPanel(QWidget* parent, const QString& profilerVersion)
{
    AboutDialog dialog(parent, qmrkPictureFile(QStringLiteral("about.png")));
    m_profilerVersion = profilerVersion.isEmpty() ? qmrkFindStyleElement(QStringLiteral("libversion")) : profilerVersion;
    dialog.setParameters(m_vendorName, m_productName, qmrkFindStyleElement(QStringLiteral("version")),
                         qmrkFindStyleElement(QStringLiteral("build")), m_profilerVersion,
                         qmrkFindStyleElement(QStringLiteral("copyright")));
    return dialog.exec();
}

void qmrkFramework::qmrkHelpPanel()
{
    const QString resources = qmrkResourcesPath();
    const QString first = resources + "/" + QObject::tr("manual") + " " + m_vendorName + " " + m_productName + ".pdf";
    if (QFileInfo::exists(first)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(first));
        return;
    }
    // The bundle's neighbour folder is the folder of the manuals.
    const QString manual = qmrkFindStyleElement(QStringLiteral("manual"));
    if (manual.isEmpty()) return;
    const QString second = resources + "/PDF Manuals/" + manual;
    if (QFileInfo::exists(second)) QDesktopServices::openUrl(QUrl::fromLocalFile(second));
}

int qmrkFramework::qmrkSupportPanel(QWidget* parent, const QString& profilerVersion)
{
    SupportDialog dialog(parent);
    m_profilerVersion = profilerVersion;
    if (m_profilerVersion.isEmpty()) m_profilerVersion = qmrkFindStyleElement(QStringLiteral("libversion"));
    if (m_profilerVersion.isEmpty()) m_profilerVersion = QStringLiteral("N/A");
    dialog.setValues([this](const QString& key) { return qmrkFindStyleElement(key); }, m_profilerVersion);
    return dialog.exec();
}

void qmrkFramework::qmrkUpdatePanel(QWidget* parent, bool show) { ::qmrkUpdatePanel(&qmrkCurrentUpdateServices(), parent, show); }

// ---- C wrappers ----

namespace {

QString latin1(const char* text) { return QString::fromLatin1(text ? text : ""); }

// Each wrapper keeps its last answer until its next call.
const char* keep(QByteArray& store, const QString& text)
{
    store = text.toUtf8();
    return store.constData();
}

} // namespace

bool qmrk_init()
{
    // A framework object that exists already stays: building a second would change the
    // identity and install the translators once more.
    qmrkFramework::instance();
    return true;
}

const char* qmrk_getAppContentPath()
{
    static QByteArray text;
    return keep(text, QDir::toNativeSeparators(qmrkFramework::instance()->contentsPath()));
}

const char* qmrk_getPrefsPath()
{
    static QByteArray text;
    return keep(text, QDir::toNativeSeparators(qmrkFramework::instance()->prefsPath()));
}

const char* qmrk_findStyleElement(const char* key)
{
    static QByteArray text;
    return keep(text, qmrkFramework::instance()->qmrkFindStyleElement(latin1(key)));
}

const char* qmrk_findCustomElement(const char* key, const char* fileName)
{
    static QByteArray text;
    return keep(text, qmrkFramework::instance()->qmrkFindCustomElement(latin1(key), latin1(fileName)));
}

const char* qmrk_getPrefsValue(const char* key, bool framework)
{
    static QByteArray text;
    return keep(text, qmrkFramework::instance()->qmrkGetPrefsValue(latin1(key), framework));
}

void qmrk_setPrefsValue(const char* key, const char* value, bool framework)
{
    qmrkFramework::instance()->qmrkSetPrefsValue(latin1(key), latin1(value), framework);
}

SplashScreen* qmrk_splashPanel(const std::function<void()>& closedByUser)
{
    return qmrkFramework::instance()->qmrkSplashPanel(closedByUser);
}

void qmrk_aboutPanel(const char* profilerVersion)
{
    qmrkFramework::instance()->qmrkAboutPanel(nullptr, latin1(profilerVersion));
}

void qmrk_showHelp() { qmrkFramework::instance()->qmrkHelpPanel(); }

void qmrk_showSupport(const char* profilerVersion)
{
    qmrkFramework::instance()->qmrkSupportPanel(nullptr, latin1(profilerVersion));
}

// The framework object is built first: it hands the update check its services.
void qmrk_searchUpdate() { qmrkFramework::instance()->qmrkUpdatePanel(nullptr, true); }
