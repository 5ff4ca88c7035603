// The PDF manual opens through the desktop's default handler (xdg-open here), chosen by the
// interface language: a recording xdg-open put first on PATH logs what it was asked to open, so
// that no viewer starts. Both ways to the manual are followed to the manuals the build typesets:
// the intro's OPEN PDF MANUAL (vexaQt::openPDFManual) and the framework's manual panel of the Help
// menu's handler (fc_helpPanel), the latter in a child process, since the framework takes the
// interface language once per process.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

#include "fc_entries.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Settings.h"
#include "vx_test_env.h"
#include "vx_tool_run.h"
#include "vx_wait.h"

namespace {

// The local files of the URLs xdg-open was called with, once the recorder has written its line
// (none when it has not within waitMs).
std::vector<std::string> recorded(const QString& record, int waitMs)
{
    QByteArray text;
    const bool written = QTest::qWaitFor(
        [&] {
            QFile f(record);
            text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return text.endsWith('\n');
        },
        waitMs);
    std::vector<std::string> files;
    if (!written)
        return files;
    for (const QString& url : QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts))
        files.push_back(QUrl(url).toLocalFile().toStdString());
    return files;
}

TEST(Manual, OpensTheManualOfTheLanguageElseEnglishElseNothing)
{
    static char arg0[] = "vexa5";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    vx_Application app(argc, argv);

    const QString root = QString::fromStdString(vxTestSandbox()) + "/manual-run";
    QDir(root).removeRecursively();
    const QString bin = root + "/bin", share = root + "/share", manuals = share + "/PDF Manuals";
    const QString record = root + "/opened.txt";
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(manuals));
    QFile script(bin + "/xdg-open");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    qputenv("VEXA5_SHARE_DIR", share.toUtf8());
    auto touch = [&](const QString& name) {
        QFile f(manuals + "/" + name);
        return f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n") > 0;
    };
    const std::vector<std::string> de = {(manuals + "/DE - Quellmarke vexa.pdf").toStdString()};
    const std::vector<std::string> en = {(manuals + "/EN - Quellmarke vexa.pdf").toStdString()};

    vx_Settings::instance()->setLanguage("de");
    vexaSingleton.openPDFManual(); // neither manual: no call
    EXPECT_TRUE(recorded(record, 1000).empty()); // a detached start of the opener takes a while

    ASSERT_TRUE(touch("EN - Quellmarke vexa.pdf"));
    vexaSingleton.openPDFManual(); // no German one: the English one
    EXPECT_EQ(recorded(record, kVxWaitMs), en);
    QFile::remove(record);

    ASSERT_TRUE(touch("DE - Quellmarke vexa.pdf"));
    vexaSingleton.openPDFManual();
    EXPECT_EQ(recorded(record, kVxWaitMs), de);
    QFile::remove(record);

    vx_Settings::instance()->setLanguage("../x"); // no language code: English
    vexaSingleton.openPDFManual();
    EXPECT_EQ(recorded(record, kVxWaitMs), en);

    // The manuals the build typesets into the program's resources: the language's own; a language
    // without one of its own gets the English one. The framework's manual panel opens the same.
    struct Shipped
    {
        const char* language;
        const char* file;
        const char* subtitle;
    };
    const QString shipped = QStringLiteral(VX_SHARE_DIR "/PDF Manuals/");
    qputenv("VEXA5_SHARE_DIR", VX_SHARE_DIR);
    for (const Shipped& c : {Shipped{"de", "DE - Quellmarke vexa.pdf", "Benutzerhandbuch"},
                             Shipped{"en", "EN - Quellmarke vexa.pdf", "User Manual"},
                             Shipped{"fr", "EN - Quellmarke vexa.pdf", "User Manual"}}) {
        SCOPED_TRACE(c.language);
        const std::vector<std::string> manual = {(shipped + c.file).toStdString()};
        QFile::remove(record);
        vx_Settings::instance()->setLanguage(c.language);
        vexaSingleton.openPDFManual();
        EXPECT_EQ(recorded(record, kVxWaitMs), manual);
        const QString title = QString::fromUtf8(runTool("pdftotext", {"-f", "1", "-l", "1", shipped + c.file, "-"}).out);
        EXPECT_TRUE(title.contains(c.subtitle)) << title.toStdString();

        QFile::remove(record);
        QProcess help;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VX_MANUAL_LANGUAGE", c.language);
        help.setProcessEnvironment(env);
        help.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_also_run_disabled_tests", "--gtest_filter=ManualChild.DISABLED_HelpPanel"});
        ASSERT_TRUE(help.waitForFinished(kVxChildMs));
        EXPECT_EQ(help.exitCode(), 0) << help.readAllStandardOutput().toStdString() << help.readAllStandardError().toStdString();
        EXPECT_EQ(recorded(record, kVxWaitMs), manual);
    }

    vx_Settings::instance()->setLanguage("en");
    qputenv("PATH", oldPath);
    qunsetenv("VEXA5_SHARE_DIR");
}

// The framework's manual panel in a program whose interface language is VX_MANUAL_LANGUAGE (run
// by the test above, with its opener and resources).
TEST(ManualChild, DISABLED_HelpPanel)
{
    static char arg0[] = "vexa5";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    vx_Application app(argc, argv);
    vx_Settings::instance()->setLanguage(qEnvironmentVariable("VX_MANUAL_LANGUAGE"));
    fc_helpPanel();
}

} // namespace
