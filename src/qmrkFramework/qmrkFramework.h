// The framework proper: style configuration, the framework's preferences, language and
// translators, and the panels (splash, about, manual, support, update check). One process-wide
// object, built by the first call of a C entry (qmrk_* below) on the GUI thread and never
// destroyed. Building it gives the application the style configuration's identity (product,
// vendor, vendor + "." + prefdomain), makes the framework's language the default locale and
// installs four translators.
#pragma once

#include <QDomDocument>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <functional>
#include <memory>

class QSettings;
class QWidget;
class SplashScreen;

class qmrkFramework : public QObject
{
    Q_OBJECT

public:
    qmrkFramework();
    ~qmrkFramework() override;

    // The process-wide object, built on first use.
    static qmrkFramework* instance();

    QString qmrkFindStyleElement(const QString& key) const;
    QString qmrkFindCustomElement(const QString& key, const QString& fileName) const;

    // Framework preferences: the framework store when framework is set, else the product store.
    QString qmrkGetPrefsValue(const QString& key, bool framework);
    void qmrkSetPrefsValue(const QString& key, const QString& value, bool framework);

    SplashScreen* qmrkSplashPanel(const std::function<void()>& closedByUser);
    int qmrkAboutPanel(QWidget* parent, const QString& profilerVersion);
    void qmrkHelpPanel();
    int qmrkSupportPanel(QWidget* parent, const QString& profilerVersion);
    // The update check with the framework's services: modal when shown, else silent (the window
    // appears only for a newer version when the preference checkUpdate is "1").
    void qmrkUpdatePanel(QWidget* parent, bool show);

    const QString& vendorName() const { return m_vendorName; }
    const QString& productName() const { return m_productName; }
    const QString& contentsPath() const { return m_contentsPath; }
    const QString& prefsPath() const { return m_prefsPath; }
    const QString& language() const { return m_language; }
    const QString& profilerVersion() const { return m_profilerVersion; }
    void setProfilerVersion(const QString& v) { m_profilerVersion = v; }

private:
    QSettings& store(bool framework);
    // A new handle on the framework store (framework set) or the product store.
    std::unique_ptr<QSettings> openStore(bool framework) const;

    QString m_vendorName;
    QString m_productName;
    QString m_contentsPath;
    QString m_profilerVersion;
    QString m_prefsPath;
    QString m_language;
    QDomDocument m_styleDoc;
    std::unique_ptr<QSettings> m_productStore;
    std::unique_ptr<QSettings> m_frameworkStore;
    QTranslator m_frameworkTranslator;
    QTranslator m_qtTranslator;
    QTranslator m_productTranslator;
    QTranslator m_customTranslator;
};

// The C wrappers of the entries. Each builds the framework object when none exists. Texts are
// read as Latin-1 (null reads as empty); texts returned are UTF-8 and stay valid until the same
// wrapper is called again.
extern "C" {
bool qmrk_init();
const char* qmrk_getAppContentPath();
const char* qmrk_getPrefsPath();
const char* qmrk_findStyleElement(const char* key);
const char* qmrk_findCustomElement(const char* key, const char* fileName);
const char* qmrk_getPrefsValue(const char* key, bool framework);
void qmrk_setPrefsValue(const char* key, const char* value, bool framework);
void qmrk_aboutPanel(const char* profilerVersion);
void qmrk_showHelp();
void qmrk_showSupport(const char* profilerVersion);
void qmrk_searchUpdate();
}
// The splash picture, shown (it frees itself when it closes).
SplashScreen* qmrk_splashPanel(const std::function<void()>& closedByUser);
