// The framework object and its C entries. The object is built once per process and changes the
// application's identity, locale and translators, so each scenario runs in a child process of this
// program (the disabled test FrameworkChild.DISABLED_Run, chosen by VX_FW_SCENARIO).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSplashScreen>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>
#include <map>

#include "SupportDialog.h"
#include "fc_entries.h"
#include "fw_fixtures.h"
#include "qmrkFramework.h"
#include "qmrkUpdateServices.h"
#include "vx_PreferencesDialog.h"
#include "vx_Settings.h"
#include "vx_recording_opener.h"

// Records the URLs the program asks the desktop to open.
class FwUrlRecorder : public QObject
{
    Q_OBJECT
public:
    // A URL handler replaces the desktop's own opening for the whole process, so while a recorder
    // lives, a URL of its scheme lands in urls and starts no viewer.
    explicit FwUrlRecorder(const QString& scheme) : m_scheme(scheme)
    {
        // Qt calls the handler by this name through the meta-object. Renaming record, or making it
        // an ordinary method, would still compile but break the recording.
        QDesktopServices::setUrlHandler(scheme, this, "record");
    }
    // Handlers are registered per scheme, so the scheme is kept to undo exactly the registration
    // made in the constructor.
    ~FwUrlRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    std::vector<QUrl> urls;
public slots:
    void record(const QUrl& url) { urls.push_back(url); }

private:
    QString m_scheme;
};

namespace {

// What a child process left behind. The parent judges a scenario by the exit code and, for some,
// by counting messages in err.
struct ChildResult
{
    int exitCode = -1;
    QString out, err;
};

// Starts this same program again with the scenario's name in its environment and collects its
// result. A fresh process gives each scenario a framework object, locale and translators that no
// other scenario has touched.
ChildResult runScenario(const char* scenario, const std::map<QString, QString>& env = {},
                        const QStringList& unset = {})
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("VX_FW_SCENARIO", scenario);
    // the framework's debug lines, which the scenarios read, are off unless asked for
    e.insert("QT_LOGGING_RULES", "vx.framework.debug=true");
    // The order matters: env comes after the fixed entries and can override them, and unset comes
    // last, so a name given in both ends up absent from the child's environment.
    for (const auto& kv : env) e.insert(kv.first, kv.second);
    for (const QString& name : unset) e.remove(name);
    QProcess p;
    p.setProcessEnvironment(e);
    // The filter picks the one test that dispatches scenarios. Its DISABLED_ prefix keeps it out
    // of a normal run, so the child must also be told to run disabled tests.
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=FrameworkChild.DISABLED_Run"});
    p.waitForFinished(kVxChildMs);
    ChildResult r;
    // A child that crashed has no meaningful exit code. It is mapped to -1, so that it cannot pass
    // for the 0 that the tests expect.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Points the framework at a fresh prefix whose style.xml holds keys; returns its resources path.
QString usePrefix(const StyleKeys& keys)
{
    QString prefix;
    const QString res = fwMakePrefix("prefix", &prefix);
    // Set before the scenario makes its first fc_ call: the framework object is built once per
    // process, so a prefix named later would come too late for it.
    qputenv("VEXA5_SHARE_DIR", res.toUtf8());
    fwWriteStyle(res + "/style.xml", keys);
    return res;
}

// The identity vx_Application gives the program.
void programIdentity()
{
    QCoreApplication::setOrganizationName("Quellmarke");
    QCoreApplication::setOrganizationDomain("quellmarke.com");
    QCoreApplication::setApplicationName("vexa5");
}

// What an empty application name reads as: Qt answers with the program's file name.
QString emptyName() { return QFileInfo(QCoreApplication::applicationFilePath()).baseName(); }

// Opens the about window and returns its version text. The reader has to be handed to fwWhileModal
// first, because fc_aboutPanel blocks while the window is open. The text stays empty if the reader
// did not run, which makes the callers' comparisons fail.
QString aboutText(const char* version)
{
    QString text;
    fwWhileModal([&](QWidget* w) { text = w->findChild<QLabel*>("label_3")->text(); });
    fc_aboutPanel(version);
    return text;
}

// ---- scenarios (run in the child) ----

void noStyle()
{
    // The prefix is made but no style.xml is written into it, which is the whole point of this
    // scenario.
    const QString res = fwMakePrefix("prefix");
    qputenv("VEXA5_SHARE_DIR", res.toUtf8());
    programIdentity();
    // A missing key is answered with an empty string, not a null pointer, so callers can use the
    // result without a check.
    EXPECT_STREQ(fc_findStyleElement("vendor"), "");
    // With no product name to be had, the name set by programIdentity is expected to be gone,
    // while the organisation name stays.
    EXPECT_EQ(QCoreApplication::applicationName(), emptyName());
    EXPECT_EQ(QCoreApplication::organizationName(), "Quellmarke");
    // The domain was set to quellmarke.com and is expected to read as the kept organisation name
    // and a dot, with nothing after it.
    EXPECT_EQ(QCoreApplication::organizationDomain(), "Quellmarke.");
    // Releasing and then calling another entry provokes the second load message. The parent test
    // counts two of them in the child's error output, so adding or dropping a release here changes
    // that count.
    fc_release();
    EXPECT_STRNE(fc_getPrefsPath(), ""); // a second C-interface object: a second message
    QString support;
    fwWhileModal([&](QWidget* w) {
        QTextDocument doc;
        doc.setHtml(w->findChild<QLabel*>("label")->text());
        support = doc.toPlainText();
    });
    // A null version is allowed. As there is no style configuration to take a version from either,
    // the window shows N/A.
    fc_supportPanel(nullptr);
    EXPECT_TRUE(support.contains("Profiler version: N/A")) << support.toStdString();
}

void shippedStyle()
{
    QString prefix;
    const QString res = fwMakePrefix("prefix", &prefix);
    qputenv("VEXA5_SHARE_DIR", res.toUtf8());
    ASSERT_TRUE(QFile::copy(VX_SHIPPED_STYLE, res + "/style.xml"));
    // The program's translations lie in the same resources folder: the languages offered.
    const QDir shipped(QCoreApplication::applicationDirPath() + "/../share/vexa5");
    // Without these copies the preferences dialog below would have no "de" entry to choose, since
    // its language list follows the translation files in the resources folder.
    for (const QString& qm : shipped.entryList({"vexa_*.qm"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(qm), res + "/" + qm));
    programIdentity();
    // Remembered before the framework starts and compared afterwards: if the identity taken from
    // the shipped style differed from the program's own, the settings would move to another file
    // and the user's stored choices would seem lost.
    const QString settingsFile = QSettings().fileName();
    {
        // The language chosen in the preferences dialog is the framework's at the next start.
        vx_Settings::instance()->setLanguage("en");
        vx_PreferencesDialog d;
        auto* lang = d.findChild<QComboBox*>("cbbLanguage");
        // findData answers -1 for a missing entry, so this stops the scenario before a meaningless
        // index is passed to the signal.
        ASSERT_GE(lang->findData("de"), 0);
        // QComboBox sends activated for a choice made by the user, not for setCurrentIndex, so the
        // signal is emitted by hand to imitate the user's pick.
        emit lang->activated(lang->findData("de"));
        vx_Settings::destroyInstance();
    }
    // The first call here that needs the framework, and so the point where it starts. It must come
    // after the dialog stored "de", or the language checks below would not show that the choice
    // was picked up.
    EXPECT_TRUE(aboutText("2.0.0").endsWith("\nProfiler version: 2.0.0"));
    EXPECT_EQ(QCoreApplication::applicationName(), "vexa5");
    EXPECT_EQ(QCoreApplication::organizationName(), "Quellmarke");
    EXPECT_EQ(QSettings().fileName(), settingsFile);
    EXPECT_EQ(qmrkFramework::instance()->language(), "de");
    // A default-constructed QLocale is a copy of the application's default locale, so this checks
    // that the language reached number and date formats too, not just the framework's own field.
    EXPECT_EQ(QLocale().name().left(2), "de");
}

void emptyStyle()
{
    // The style has a language but no product or vendor. With the language "de", a key absent from
    // style.xml is looked up in _de.xml: "manual" exists there alone and is found.
    const QString res = usePrefix({{"language", "de"}});
    fwWriteStyle(res + "/_de.xml", {{"manual", "from _de"}});
    programIdentity();
    EXPECT_STREQ(fc_findStyleElement("manual"), "from _de");
    EXPECT_EQ(QCoreApplication::applicationName(), emptyName());
    EXPECT_EQ(QCoreApplication::organizationName(), "Quellmarke");
    EXPECT_EQ(QCoreApplication::organizationDomain(), "Quellmarke.");
    // After fc_release the next entry builds a new C-interface object and keeps the framework
    // object: no second identity change.
    fc_release();
    // A marker value: building the framework object again would change the application name as it
    // did above, so "kept" surviving the next entries shows that the object was not rebuilt.
    QCoreApplication::setApplicationName("kept");
    aboutText("1");
    EXPECT_EQ(QCoreApplication::applicationName(), "kept");
    EXPECT_EQ(fc_initsys(), true);
    EXPECT_EQ(QCoreApplication::applicationName(), "kept");
}

void entries()
{
    // The non-ASCII value checks the encoding of the C strings: one character in the style file
    // has to come back as the two UTF-8 bytes C3 A9.
    const QString res = usePrefix({{"product", "P"}, {"vendor", "V"}, {"prefdomain", "com"}, {"key", "é"}});
    fwWriteStyle(res + "/extra.xml", {{"k", "bare"}});
    const QString other = QString::fromStdString(vxTestSandbox()) + "/other.xml";
    fwWriteStyle(other, {{"k", "path"}});
    EXPECT_STREQ(fc_findStyleElement("key"), "\xc3\xa9"); // UTF-8
    // A bare file name is looked up in the resources folder, while the next check passes a full
    // path to a file outside it. The different values, "bare" and "path", tell which file was
    // read.
    EXPECT_STREQ(fc_findCustomElement("extra.xml", "k"), "bare");
    // The byte array made by toLatin1 lives until the end of this statement, so the pointer is
    // valid during the call but must not be kept in a variable for later.
    EXPECT_STREQ(fc_findCustomElement(other.toLatin1().constData(), "k"), "path");
    EXPECT_STREQ(fc_findCustomElement(nullptr, nullptr), "");
    // The content path is expected two folders above the resources folder, with the ".." parts
    // resolved.
    EXPECT_EQ(QString::fromUtf8(fc_getAppContentPath()), QFileInfo(res + "/../..").absoluteFilePath());
    EXPECT_EQ(QString::fromUtf8(fc_getPrefsPath()), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
    // The last argument chooses the store: false is the product's, true the framework's. The
    // QSettings checks below show where each lies, V/P and V/qmrkFramework, and "phost" reading
    // empty from the product store shows that the two are not mixed.
    fc_setPrefsValue("checkUpdate", "1", false);
    fc_setPrefsValue("phost", "proxy.example", true);
    EXPECT_STREQ(fc_getPrefsValue("checkUpdate", false), "1");
    EXPECT_STREQ(fc_getPrefsValue("phost", true), "proxy.example");
    EXPECT_STREQ(fc_getPrefsValue("phost", false), "");
    EXPECT_EQ(QSettings("V", "qmrkFramework").value("phost").toString(), "proxy.example");
    EXPECT_EQ(QSettings("V", "P").value("checkUpdate").toString(), "1");
    // The update check reads this framework's style configuration and stores.
    const qmrkUpdateServices& update = qmrkCurrentUpdateServices();
    EXPECT_EQ(update.styleValue("product"), "P");
    EXPECT_EQ(update.vendorName(), "V");
    EXPECT_EQ(update.productPref("checkUpdate"), "1");
    // Written through the update services and read back through the C entry, which shows that both
    // work on the same store and that neither holds on to the earlier "1".
    update.setProductPref("checkUpdate", "0");
    EXPECT_STREQ(fc_getPrefsValue("checkUpdate", false), "0");
    EXPECT_EQ(update.openFrameworkStore()->value("phost").toString(), "proxy.example");
}

void languageFromLocale()
{
    usePrefix({{"product", "P"}, {"vendor", "V"}});
    // The path itself is of no interest: any entry builds the framework object, and instance() is
    // asked for the language after that.
    fc_getPrefsPath();
    EXPECT_EQ(qmrkFramework::instance()->language(), "de");
}

void translators()
{
    const QString res = usePrefix({{"product", "P"}, {"vendor", "V"}});
    // Japanese is chosen, but of the three catalogues written below just the product's exists in
    // Japanese. The framework's and the custom one exist in English alone and have to be loaded as
    // fallbacks.
    QSettings("V", "P").setValue("language", "ja");
    ASSERT_TRUE(fwWriteQm(res + "/libqmrkFramework/qmrkFramework_en.qm", "Ctx", "Hello", "framework-en"));
    ASSERT_TRUE(fwWriteQm(res + "/P_ja.qm", "Ctx", "Text", "product's"));
    ASSERT_TRUE(fwWriteQm(res + "/custom_en.qm", "Ctx", "Text", "custom's"));
    fc_getPrefsPath();
    EXPECT_EQ(QCoreApplication::translate("Ctx", "Hello"), "framework-en");
    // Both the product's and the custom catalogue translate "Text". The custom one is expected to
    // win, although it is the English fallback and the product's is in the chosen language. The
    // order in which translators are installed decides this, as Qt asks the latest one first.
    EXPECT_EQ(QCoreApplication::translate("Ctx", "Text"), "custom's");
}

// Qt's own texts of the framework's dialogs come from the catalogue that ships beside the
// program, "qtbase_<language>.qm"; "qt_<language>.qm" was looked for and never found.
void qtTranslator()
{
    const QString res = usePrefix({{"product", "P"}, {"vendor", "V"}});
    QSettings("V", "P").setValue("language", "de");
    // The marked text differs from Qt's usual German one, so a catalogue installed with Qt on the
    // machine cannot make this check pass by accident.
    ASSERT_TRUE(fwWriteQm(res + "/qtbase_de.qm", "QDialogButtonBox", "Cancel", "Abbrechen (shipped)"));
    fc_getPrefsPath();
    EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "Cancel"), "Abbrechen (shipped)");
}

void splash()
{
    const QString res = usePrefix({{"product", "P"}, {"vendor", "V"}});
    // The odd picture size serves as a fingerprint: the 30 x 20 pixmap checked below can be told
    // from any other splash picture.
    ASSERT_TRUE(fwWritePicture(res + "/pics_oem/splash.png", 30, 20, Qt::red));
    fc_splashPanel();
    QSplashScreen* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<QSplashScreen*>(w)) shown = s;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pixmap().size(), QSize(30, 20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // the silent update check shows nothing
}

void help()
{
    const QString res = usePrefix({{"product", "P"}, {"vendor", "V"}, {"manual", "the manual.pdf"}});
    // Takes over the "file" scheme before the first call, so that no PDF viewer is started on the
    // machine running the tests.
    FwUrlRecorder files("file");
    // The first place is named after vendor and product, here "manual V P.pdf". The second is the
    // file named by the style's "manual" key in the folder "PDF Manuals".
    const QString first = res + "/manual V P.pdf";
    const QString second = res + "/PDF Manuals/the manual.pdf";
    vxWriteFile(first, "%PDF");
    QDir().mkpath(res + "/PDF Manuals");
    vxWriteFile(second, "%PDF");
    // Three calls with one file fewer each time: both manuals exist and the first is opened, then
    // the second alone is left and opened, then none is left and nothing is opened. Hence two URLs
    // after three calls.
    fc_helpPanel();
    QFile::remove(first);
    fc_helpPanel();
    QFile::remove(second);
    fc_helpPanel();
    ASSERT_EQ(files.urls.size(), 2u);
    EXPECT_EQ(files.urls[0], QUrl::fromLocalFile(first));
    EXPECT_EQ(files.urls[1], QUrl::fromLocalFile(second));
}

// The first link of a label's rich text, as the label hands it on when clicked.
QString firstLink(const QString& html)
{
    // Parsing the text as HTML also resolves its entities, so an "&amp;" in the link comes back as
    // "&", as it would from a real click. A text without a link gives an empty string.
    QTextDocument doc;
    doc.setHtml(html);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) return it.fragment().charFormat().anchorHref();
    return QString();
}

void support()
{
    // The vendor is full of characters with a meaning elsewhere: "<x>" would vanish as a tag in
    // the rich text, "&" would split the mail link's query and "#" would cut it off. The text and
    // the mail are both checked for the name unharmed.
    usePrefix({{"product", "P"}, {"vendor", "A&B #1 <x>"}, {"version", "5.3.1"}, {"build", "42"},
               {"suppemail", "help@example.org"}, {"suppphone", "+49 30 1234"}, {"libversion", "2.1"}});
    // the desktop's opener gets the mail link, and takes it: nothing more is said
    RecordingOpener& opener = RecordingOpener::instance();
    opener.clear();
    QStringList opened;
    QString plain;
    // Both flags start with the value that fails the test, so a window callback that did not run
    // cannot pass for success.
    bool stillOpen = false, told = true;
    fwWhileModal([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>("label");
        QTextDocument doc;
        doc.setHtml(label->text());
        plain = doc.toPlainText();
        emit label->linkActivated(firstLink(label->text()));
        opened = opener.waitFor(1);
        told = !vxNothingHappens([w] { return w->findChild<QMessageBox*>() != nullptr; });
        stillOpen = w->isVisible();
    });
    // An empty version makes the window fall back to the style's "libversion", here 2.1.
    fc_supportPanel("");
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(plain.startsWith("For Support-Requests please contact A&B #1 <x>")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("Product: A&B #1 <x> P")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("by E-Mail: help@example.org")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("or by Phone: +49 30 1234")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("Profiler version: 2.1")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("OS Version: " + SupportDialog::getSystemVersion())) << plain.toStdString();
    EXPECT_FALSE(told);
    // Has to stop the scenario on failure, because the link is taken by index below.
    ASSERT_EQ(opened.size(), 1);

    // The mail as a mail program reads it, parsed by Python's standard library.
    QProcess py;
    // The link is handed over as an argument of its own, with no shell between that could
    // interpret its "&" or "#".
    py.start("/usr/bin/python3",
             {"-c",
              "import json, sys, urllib.parse as u\n"
              "s = u.urlsplit(sys.argv[1]); q = u.parse_qs(s.query, keep_blank_values=True)\n"
              "print(json.dumps({'scheme': s.scheme, 'to': u.unquote(s.path), 'subject': q['subject'], 'body': q['body']}))",
              opened[0]});
    ASSERT_TRUE(py.waitForFinished(kVxWaitMs));
    const QJsonObject m = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(m["scheme"].toString(), "mailto");
    EXPECT_EQ(m["to"].toString(), "help@example.org");
    // parse_qs gives a list for each key, so comparing with a one-element list also catches a
    // repeated subject. Had the "&" of "A&B" gone into the link unescaped, the subject would end
    // at "Support-Request A".
    EXPECT_EQ(m["subject"].toVariant().toStringList(), QStringList{"Support-Request A&B #1 <x> P 5.3.1"});
    const QString arch = SupportDialog::getAppArch();
    EXPECT_EQ(m["body"].toVariant().toStringList(),
              QStringList{"\n\nProduct: A&B #1 <x> P\nVersion: 5.3.1, build 42 " + arch +
                          "\nProfiler version: 2.1\nOS Version: " + SupportDialog::getSystemVersion()});
}

// Without a mail program the link is not taken (xdg-open ends with its status for "no program"):
// a message in the support window says so and gives the address to copy.
void supportWithoutMailProgram()
{
    usePrefix({{"product", "P"}, {"vendor", "V"}, {"version", "5.3.1"}, {"build", "42"},
               {"suppemail", "help@example.org"}});
    const QString bin = QString::fromStdString(vxTestSandbox()) + "/no mail program";
    QDir().mkpath(bin);
    ASSERT_FALSE(vxWriteFile(bin + "/xdg-open", "#!/bin/sh\nexit 3\n").isEmpty());
    QFile(bin + "/xdg-open").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder comes first so that its xdg-open is found before one installed on the system. The
    // system folders stay for other programs the child may need.
    qputenv("PATH", QFile::encodeName(bin) + ":/bin:/usr/bin");
    QString title, text;
    Qt::TextInteractionFlags flags;
    fwWhileModal([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>("label");
        emit label->linkActivated(firstLink(label->text()));
        QMessageBox* box = nullptr;
        // A failed ASSERT leaves this lambda, not the whole scenario. The panel call then goes on,
        // and the empty title and text fail the checks after it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (box = w->findChild<QMessageBox*>("mailNotStarted")) && box->isVisible(); }, kVxWaitMs));
        title = box->windowTitle();
        text = box->text();
        flags = box->textInteractionFlags();
        // The message box stands on top of the support window and is closed first, so that the
        // support window can end and fc_supportPanel can return.
        box->close();
    });
    fc_supportPanel("2.0.0");
    EXPECT_EQ(title, "Mail not started");
    EXPECT_TRUE(text.contains("write to help@example.org with the mail program of your choice")) << text.toStdString();
    EXPECT_TRUE(flags & Qt::TextSelectableByMouse);
}

// The shipped style configuration has no phone number: no phone line then. The window's own
// button closes it.
void supportWithoutPhone()
{
    // The phone number is a single blank, not an empty value: it has to count as no number as
    // well.
    usePrefix({{"product", "P"}, {"vendor", "V"}, {"version", "5.3.1"}, {"build", "42"},
               {"suppemail", "help@example.org"}, {"suppphone", " "}});
    QString plain;
    bool closedByButton = false;
    fwWhileModal([&](QWidget* w) {
        auto* label = w->findChild<QLabel*>("label");
        QTextDocument doc;
        doc.setHtml(label->text());
        plain = doc.toPlainText();
        auto* close = w->findChild<QPushButton*>("closeButton");
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        // mouseClick delivers the press and release before it returns, so the window's state can
        // be read at once, before anything else could have closed it.
        closedByButton = !w->isVisible();
    });
    fc_supportPanel("2.0.0");
    EXPECT_TRUE(closedByButton);
    // The expected text runs from the mail address straight to the next paragraph, which shows
    // that leaving out the phone line leaves no gap or dangling "or" behind.
    EXPECT_TRUE(plain.contains("by E-Mail: help@example.org\n\nproviding the following information:"))
        << plain.toStdString();
    EXPECT_FALSE(plain.contains("Phone")) << plain.toStdString();
}

// The names are the contract between parent and child: a new scenario needs its entry here and a
// TEST below that passes the same name.
const std::map<std::string, void (*)()> cScenarios = {
    {"no-style", noStyle}, {"shipped", shippedStyle}, {"empty-style", emptyStyle},
    {"entries", entries},  {"locale", languageFromLocale}, {"translators", translators},
    {"qt-translator", qtTranslator},
    {"splash", splash},    {"help", help},                 {"support", support},
    {"support-no-phone", supportWithoutPhone}, {"support-no-mail-program", supportWithoutMailProgram},
};

// Runs the one scenario named in the environment. Checks that fail inside it make the child's exit
// code non-zero, which is how the parent learns of them. With a missing or unknown name it fails
// instead of passing with nothing run.
TEST(FrameworkChild, DISABLED_Run)
{
    const std::string name = qEnvironmentVariable("VX_FW_SCENARIO").toStdString();
    const auto it = cScenarios.find(name);
    ASSERT_NE(it, cScenarios.end()) << name;
    it->second();
}

// Runs a scenario that is judged by its exit code alone, and prints the child's output on failure,
// since the failed checks are reported there and not in this process.
void expectScenario(const char* scenario, const std::map<QString, QString>& env = {}, const QStringList& unset = {})
{
    const ChildResult r = runScenario(scenario, env, unset);
    EXPECT_EQ(r.exitCode, 0) << scenario << "\n" << r.out.toStdString() << r.err.toStdString();
}

TEST(Framework, MissingStyleIsReportedOncePerObjectAndNothingStops)
{
    const ChildResult r = runScenario("no-style");
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // One message for each of the two C-interface objects that the scenario builds, before and
    // after its fc_release. The two lines checked next are expected once each.
    EXPECT_EQ(r.err.count("Could not load 'style.xml'. Error='"), 2) << r.err.toStdString();
    EXPECT_EQ(r.err.count("failed to open "), 1) << r.err.toStdString();
    EXPECT_EQ(r.err.count("failed to parse "), 1) << r.err.toStdString();
}

TEST(Framework, ShippedStyleKeepsTheIdentity) { expectScenario("shipped"); }
TEST(Framework, EmptyStyleAndRelease)
{
    const ChildResult r = runScenario("empty-style");
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.err.count("Could not load"), 0) << r.err.toStdString();
    // A single language change over the whole scenario is the second sign, next to the kept
    // application name, that fc_release leaves the framework object alone.
    EXPECT_EQ(r.err.count("Setting language to de"), 1) << r.err.toStdString();
}
TEST(Framework, Entries) { expectScenario("entries"); }
TEST(Framework, LanguageFromTheSystemLocale)
{
    // The removed variables take precedence over LANG for all or part of the locale, so one
    // inherited from the machine could hide the German setting. The expected language "de" is the
    // first part of de_CH.
    expectScenario("locale", {{"LANG", "de_CH.UTF-8"}}, {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"});
}
TEST(Framework, TranslatorsWithEnglishFallbacks) { expectScenario("translators"); }
TEST(Framework, QtsOwnTextsFromTheShippedCatalogue) { expectScenario("qt-translator"); }
TEST(Framework, Splash) { expectScenario("splash"); }
TEST(Framework, ManualOpensFirstPlaceThenSecondThenNothing) { expectScenario("help"); }
TEST(Framework, SupportMailAndText) { expectScenario("support"); }
TEST(Framework, SupportWithoutPhoneAndItsCloseButton) { expectScenario("support-no-phone"); }
TEST(Framework, SupportMailWithoutAMailProgramGivesTheAddress) { expectScenario("support-no-mail-program"); }

} // namespace

#include "test_Framework.moc"
#include "vx_wait.h"
