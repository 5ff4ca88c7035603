// Lookups of the style configuration, pictures, language choice and translators, the windows'
// texts: the parts of the framework that need no process-wide framework object.
#include <gtest/gtest.h>

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QSettings>
#include <QSysInfo>
#include <QTranslator>
#include <QWindow>

#include "AboutDialog.h"
#include "SplashScreen.h"
#include "SupportDialog.h"
#include "XMLController.h"
#include "fw_fixtures.h"
#include "qmrkLanguage.h"
#include "qmrkPaths.h"
#include "qmrkStyle.h"
#include "vx_wait.h"

namespace {

// Writes a main style file and its language overrides into one folder, then asks for keys through
// a table of product and language pairs. Both lookups answer an absent key or file with an empty
// string, so callers get no separate sign of failure.
TEST(FrameworkStyle, KeysOverridesAndCustomFiles)
{
    const QString res = fwMakePrefix("style");
    // "build" appears twice to show that the search goes on past an empty element. "version" is
    // present but empty, so its value has to come from an override file.
    fwWriteStyle(res + "/style.xml", {{"build", ""}, {"build", "42"}, {"version", ""}, {"vendor", "V"},
                                      {"manual", " spaced "}});
    fwWriteStyle(res + "/P_de.xml", {{"version", "5.3.1-de"}, {"copyright", "de"}});
    fwWriteStyle(res + "/P_en.xml", {{"version", "5.3.1-en"}, {"copyright", "en"}, {"suppemail", "en@x"}});
    // Override files are named product, underscore, language. With an empty product that leaves
    // "_de.xml", which can supply the product name itself.
    fwWriteStyle(res + "/_de.xml", {{"product", "from-de"}});
    const QDomDocument doc = qmrkReadStyleDocument(res);

    struct Case
    {
        QString product, language, key, expected;
    } cases[] = {
        {"P", "de", "build", "42"},            // an empty first occurrence is passed over
        {"P", "de", "manual", " spaced "},     // not trimmed
        {"P", "de", "version", "5.3.1-de"},    // the language's override
        {"P", "fr", "version", "5.3.1-en"},    // no French file: the English override
        {"P", "de", "suppemail", "en@x"},      // only the English override holds it
        {"P", "de", "absent", ""},
        {"", "de", "product", "from-de"},      // no product yet: "_de.xml"
        {"P", "../x", "version", "5.3.1-en"},  // a language that is no code reads as English
    };
    // The main document is read once and passed in, while the overrides are found from the folder,
    // product and language of the case. For P, fr and "version" the main value is empty and
    // P_fr.xml does not exist, so P_en.xml answers 5.3.1-en.
    for (const Case& c : cases)
        EXPECT_EQ(qmrkFindStyle(doc, res, c.product, c.language, c.key), c.expected)
            << c.product.toStdString() << " " << c.language.toStdString() << " " << c.key.toStdString();

    // Another file: a bare name lies in the resources folder, a path with "/" is taken as it is.
    fwWriteStyle(res + "/extra.xml", {{"k", "in resources"}});
    const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/elsewhere.xml";
    fwWriteStyle(elsewhere, {{"k", "elsewhere"}});
    EXPECT_EQ(qmrkFindCustom(res, "k", "extra.xml"), "in resources");
    EXPECT_EQ(qmrkFindCustom(res, "k", elsewhere), "elsewhere");
    EXPECT_EQ(qmrkFindCustom(res, "k", "missing.xml"), "");
    // The element k is complete but its parent is never closed. A file that does not parse counts
    // as empty as a whole, so the 1 read before the error is not returned.
    vxWriteFile(res + "/broken.xml", "<a><k>1</k>");
    EXPECT_EQ(qmrkFindCustom(res, "k", "broken.xml"), "");
}

TEST(FrameworkStyle, MissingStyleFileReadsEmpty)
{
    // No style.xml is written into this folder. Reading it still gives a document that can be
    // searched, and the lookup ends in an empty string.
    const QString res = fwMakePrefix("nostyle");
    const QDomDocument doc = qmrkReadStyleDocument(res);
    EXPECT_EQ(qmrkFindStyle(doc, res, "", "en", "vendor"), "");
}

TEST(FrameworkStyle, XMLControllerReadsTheFileAtEachConstruction)
{
    QString prefix;
    const QString res = fwMakePrefix("xmlcontroller", &prefix);
    // Points the resource lookup at this test's folder; it must be set before a controller is
    // constructed.
    qputenv("VEXA5_SHARE_DIR", res.toUtf8());
    fwWriteStyle(res + "/style.xml", {{"product", "P"}, {"vendor", "V"}, {"prefdomain", "com"}});
    fwWriteStyle(res + "/P_fr.xml", {{"productid", "fr-id"}});
    fwWriteStyle(res + "/P_en.xml", {{"productid", "en-id"}});
    // The controller finds the user's language in the settings store named by the vendor and
    // product of style.xml, here V and P. That is why P_fr.xml answers the next lookup.
    QSettings("V", "P").setValue("languageCode", "fr");
    EXPECT_EQ(XMLController().findStyleElement("productid"), "fr-id");
    // The vendor changes on disk between two constructions. A document kept from the first
    // controller would still answer "V" below.
    fwWriteStyle(res + "/style.xml", {{"product", "P"}, {"vendor", "V2"}});
    const XMLController second;
    EXPECT_EQ(second.findStyleElement("vendor"), "V2");
    EXPECT_EQ(second.findStyleElement("productid"), "en-id"); // V2's store names no language
    // Naming the file bypasses the language choice, so the French value is found although this
    // controller reads English.
    EXPECT_EQ(second.findCustomElement("productid", "P_fr.xml"), "fr-id");
    // The environment outlives the test, so the variable is removed to keep later tests off this
    // folder.
    qunsetenv("VEXA5_SHARE_DIR");
}

// The pictures are added from the last folder searched to the first and none is removed, so each
// new file must win over those already there: the resources folder itself, then pics_oem, then
// Images.
TEST(FrameworkStyle, PicturesAreLookedUpInThreeFolders)
{
    QString prefix;
    const QString res = fwMakePrefix("pictures", &prefix);
    qputenv("VEXA5_SHARE_DIR", res.toUtf8());
    EXPECT_EQ(qmrkPictureFile("splash.png"), res + "/Images/splash.png"); // taken without a test
    fwWritePicture(res + "/Images/splash.png", 8, 8, Qt::red);
    EXPECT_EQ(qmrkPictureFile("splash.png"), res + "/Images/splash.png");
    fwWritePicture(res + "/pics_oem/splash.png", 8, 8, Qt::green);
    EXPECT_EQ(qmrkPictureFile("splash.png"), res + "/pics_oem/splash.png");
    fwWritePicture(res + "/splash.png", 8, 8, Qt::blue);
    EXPECT_EQ(qmrkPictureFile("splash.png"), res + "/splash.png");
    qunsetenv("VEXA5_SHARE_DIR");
}

// The language is taken from the first source that has one: stored "language", stored
// "languageCode", the style's value, then the system locale cut to its language part, as de_CH
// gives de. An empty style value is passed over, but an empty stored value is not.
TEST(FrameworkLanguage, ChoiceOrder)
{
    struct Case
    {
        const char* language;     // stored "language" (null: absent)
        const char* languageCode; // stored "languageCode" (null: absent)
        const char* style;
        const char* locale;
        const char* expected;
    } cases[] = {
        {"de", "fr", "it", "ja_JP", "de"},
        {nullptr, "fr", "it", "ja_JP", "fr"},
        {nullptr, nullptr, "it", "ja_JP", "it"},
        {nullptr, nullptr, "", "de_CH", "de"},
        {"", "fr", "it", "ja_JP", ""}, // a stored value is taken even when empty
    };
    int n = 0;
    for (const Case& c : cases) {
        // A store of its own for each case keeps keys written by one case from appearing in the
        // next. The counter moves on here, so a failure in store "case0" is reported as 1.
        QSettings store("LangTest", QString("case%1").arg(n++));
        // Null leaves the key out, while "" writes an empty value; the last case depends on that
        // difference.
        if (c.language) store.setValue("language", c.language);
        if (c.languageCode) store.setValue("languageCode", c.languageCode);
        EXPECT_EQ(qmrkChooseLanguage(store, c.style, c.locale), c.expected) << n;
    }
    EXPECT_EQ(qmrkFileLanguage("de"), "de");
    // A language becomes part of a file name, so what is not a plain lower-case two-letter code
    // turns into "en". "d/" has the right length but holds a separator, and "DE" fails by case
    // alone.
    for (const char* odd : {"../x", "", "DE", "deu", "d/", "é"}) EXPECT_EQ(qmrkFileLanguage(odd), "en") << odd;
}

TEST(FrameworkLanguage, TranslatorsFallBackToEnglishAndLastInstalledWins)
{
    const QString res = fwMakePrefix("translations");
    ASSERT_TRUE(fwWriteQm(res + "/libqmrkFramework/qmrkFramework_en.qm", "Ctx", "Hello", "Hello-en"));
    ASSERT_TRUE(fwWriteQm(res + "/P_de.qm", "Ctx", "Text", "product's"));
    ASSERT_TRUE(fwWriteQm(res + "/custom_de.qm", "Ctx", "Text", "custom's"));
    // A file a hostile language code would reach outside the folder's naming.
    ASSERT_TRUE(fwWriteQm(res + "/custom_../x.qm", "Ctx", "Out", "outside"));
    ASSERT_TRUE(fwWriteQm(res + "/custom_en.qm", "Ctx", "Out", "english"));

    {
        // The translators live in blocks of their own because a QTranslator removes itself from
        // the application when destroyed. Otherwise one block's texts could answer the lookups of
        // the next.
        QTranslator framework;
        // There is no Japanese file, so the English one is loaded, and the result is true because
        // a file was installed.
        EXPECT_TRUE(qmrkInstallTranslator(framework, res, "/libqmrkFramework/qmrkFramework_", "ja"));
        EXPECT_EQ(QCoreApplication::translate("Ctx", "Hello"), "Hello-en");
    }
    {
        QTranslator product, custom;
        EXPECT_TRUE(qmrkInstallTranslator(product, res, "/P_", "de"));
        // Both files translate the same text, and Qt asks the translator installed last first.
        // Swapping these two calls would let the product's text win over the custom one.
        EXPECT_TRUE(qmrkInstallTranslator(custom, res, "/custom_", "de"));
        EXPECT_EQ(QCoreApplication::translate("Ctx", "Text"), "custom's");
    }
    {
        QTranslator custom;
        EXPECT_TRUE(qmrkInstallTranslator(custom, res, "/custom_", "../x"));
        EXPECT_EQ(QCoreApplication::translate("Ctx", "Out"), "english");
    }
    QTranslator none;
    // Neither a German nor an English file with this prefix exists, so the fallback fails as well
    // and the result is false.
    EXPECT_FALSE(qmrkInstallTranslator(none, res, "/qt_", "de"));
}

TEST(FrameworkWindows, SplashClosesBySingleShotTimer)
{
    QPixmap picture(40, 20);
    picture.fill(Qt::darkBlue);
    // The splash shows itself in its constructor and frees itself after closing, so the test never
    // deletes it. The QPointer turns null once the object is gone.
    QPointer<SplashScreen> splash = new SplashScreen(picture);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    const auto timers = splash->findChildren<QTimer*>();
    // An assertion that ends the test, since front() on an empty list would be undefined.
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers.front()->isSingleShot());
    EXPECT_TRUE(timers.front()->isActive());
    EXPECT_EQ(timers.front()->interval(), 4000);
    // Expiry, without waiting four seconds.
    QMetaObject::invokeMethod(timers.front(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(splash->isVisible());
    // The deletion is posted as an event and no event loop runs here, so it has to be delivered by
    // hand before the pointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull()); // closing frees it
}

// The program ends when the user closes the splash, not when its time runs out.
TEST(FrameworkWindows, SplashTellsOnlyTheUsersClose)
{
    QPixmap picture(40, 20);
    picture.fill(Qt::darkBlue);
    // One counter serves all three splashes: it stays 0 after the timeout, becomes 1 with the
    // user's close and 2 with the close that was waiting.
    int told = 0;
    QPointer<SplashScreen> timed = new SplashScreen(picture, [&told] { ++told; });
    QMetaObject::invokeMethod(timed->findChild<QTimer*>(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(timed->isVisible());
    EXPECT_EQ(told, 0);
    QPointer<SplashScreen> closed = new SplashScreen(picture, [&told] { ++told; });
    // Closing the native window takes the path of a close from outside, which the splash must tell
    // apart from its own close on timeout. The window handle exists because the constructor has
    // already shown the widget.
    closed->windowHandle()->close(); // as the window system closes it
    EXPECT_FALSE(closed->isVisible());
    EXPECT_EQ(told, 1);
    // The user's close waits, unread, while the program is too busy to read events (loading its
    // main window), when the time runs out: it is read first, and told.
    QPointer<SplashScreen> busy = new SplashScreen(picture, [&told] { ++told; });
    // Posting only queues the event, and the queue takes ownership of it. The timer's handler must
    // therefore deliver waiting events before it closes the splash, or this close would go untold.
    QCoreApplication::postEvent(busy->windowHandle(), new QCloseEvent);
    QMetaObject::invokeMethod(busy->findChild<QTimer*>(), "timeout", Qt::DirectConnection);
    EXPECT_FALSE(busy->isVisible());
    // Up by exactly one: the close by timeout that follows the user's is not told a second time.
    EXPECT_EQ(told, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timed.isNull());
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(busy.isNull());
}

// Checks the texts built from the parameters, with a picture path that does not exist, so the
// dialog has to work without its picture. An empty profiler version drops that line's wording but
// keeps the line break before it.
TEST(FrameworkWindows, AboutTexts)
{
    struct Case
    {
        const char* profiler;
        const char* expected;
    } cases[] = {
        {"2.0.0", "Version: 5.3.1, build 42\nProfiler version: 2.0.0"},
        {"", "Version: 5.3.1, build 42\n"},
    };
    for (const Case& c : cases) {
        AboutDialog d(nullptr, "/nonexistent/about.png");
        d.setParameters("V", "P", "5.3.1", "42", c.profiler, "line one<br>line two");
        EXPECT_EQ(d.findChild<QLabel*>("label_2")->text(), "V P");
        EXPECT_EQ(d.findChild<QLabel*>("label_3")->text(), c.expected);
        const QLabel* copyright = d.findChild<QLabel*>("label_4");
        // The format is set explicitly so that <br> is drawn as a line break; text() still returns
        // the markup as it was given.
        EXPECT_EQ(copyright->textFormat(), Qt::RichText);
        EXPECT_EQ(copyright->text(), "line one<br>line two");
        EXPECT_EQ(d.windowTitle(), "About");
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        EXPECT_EQ(d.minimumSize(), QSize(280, 200));
        EXPECT_EQ(d.maximumSize(), QSize(280, 200));
    }
}

// Returns a program's standard output without surrounding white space, so that the newline after
// uname's answer does not spoil a comparison. The wait is bounded by kVxWaitMs, and a program that
// cannot be started gives an empty string.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(kVxWaitMs);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

TEST(FrameworkWindows, SystemVersionAndArchitecture)
{
    QString pretty;
    QFile osRelease("/etc/os-release");
    // The prefix PRETTY_NAME= is 12 characters long, so mid(12) starts at the value. The quotes
    // around it are not part of the name and are removed.
    if (osRelease.open(QIODevice::ReadOnly))
        for (const QByteArray& line : osRelease.readAll().split('\n'))
            if (line.startsWith("PRETTY_NAME=")) pretty = QString::fromUtf8(line.mid(12)).remove('"');
    // Without a name from the system there is nothing to compare with, so the test stops here.
    ASSERT_FALSE(pretty.isEmpty());
    const QString system = SupportDialog::getSystemVersion();
    // The expected text is put together from independent sources: the distribution's name, the
    // kernel release and the machine type, separated by single spaces.
    EXPECT_EQ(system, pretty + " " + run("uname", {"-r"}) + " " + run("uname", {"-m"}));
    EXPECT_EQ(SupportDialog::getAppArch(), run("uname", {"-m"}));
}

} // namespace
