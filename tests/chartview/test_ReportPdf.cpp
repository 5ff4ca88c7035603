// The QA report printed to PDF (offscreen), read back with poppler's tools: creator, A4 portrait
// pages, texts, pixels of the row and swatch colours, and the files left in both folders.
#include "FileBeside.h"
#include "PrivateTempFolder.h"
#include "ReportTestSupport.h"
#include "vx_Application.h"
#include "vx_Report.h"
#include "vx_full_disk.h"
#include "vx_kill_during_save.h"
#include "vx_save_keeps_file.h"
#include "vx_test_env.h"
#include "vx_wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString pdfText(const QString& path)
{
    return QString::fromUtf8(runTool("pdftotext", {"-layout", path, "-"}).out);
}

struct PageSize
{
    double width;
    double height;
    bool a4;
};

// The size of every page as pdfinfo gives it.
QVector<PageSize> pageSizes(const QString& path)
{
    const QString info = QString::fromUtf8(runTool("pdfinfo", {"-f", "1", "-l", "100000", path}).out);
    QVector<PageSize> pages;
    auto it = QRegularExpression("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts( \\(A4\\))?").globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), !m.captured(3).isEmpty()});
    }
    return pages;
}

// Every colour of every page rendered at 150 dpi.
QSet<QRgb> pageColours(const QString& pdf, const QString& workDir)
{
    const QString prefix = workDir + "/render";
    runTool("pdftoppm", {"-r", "150", "-png", pdf, prefix});
    QSet<QRgb> colours;
    for (const QString& name : entries(workDir)) {
        if (!name.startsWith("render")) continue;
        const QImage page = QImage(workDir + "/" + name).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < page.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) colours.insert(line[x] & 0xFFFFFF);
        }
        QFile::remove(workDir + "/" + name);
    }
    return colours;
}

bool havePoppler() { return haveTool("pdfinfo") && haveTool("pdftotext") && haveTool("pdftoppm"); }

class ReportPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm) is not installed";
        m_appName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("vexa5");
        m_dir = QString::fromStdString(vxTestSandbox()) + "/reports";
        QDir(m_dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir));
        m_work = QString::fromStdString(vxTestSandbox()) + "/pages";
        QDir(m_work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_work));
        m_private = vx_platform::privateWorkFolder();
        m_privateBefore = entries(m_private);
    }
    void TearDown() override
    {
        if (m_appName.isEmpty()) return;
        QCoreApplication::setApplicationName(m_appName);
        // Nothing of a report stays in the private working folder.
        EXPECT_EQ(entries(m_private), m_privateBefore);
    }

    bool save(const vx_ReportRecord& record, const QString& path, QString* error = nullptr)
    {
        vx_Report report;
        report.setRecord(record);
        return report.save(path, error);
    }

    QString m_appName;
    QString m_dir;
    QString m_work;
    QString m_private;
    QStringList m_privateBefore;
};

} // namespace

TEST_F(ReportPdf, CreatorPagesAndTexts)
{
    vx_ReportRecord r = reportRecord(3);
    r.cameraName = "Cam <one> & two";
    r.metamorfozeActive = true;
    r.patches[1].passed = false;
    r.deltaEWhite = {0.42, 0.84, 0.21, 2};
    const QString pdf = m_dir + "/report.pdf";
    QString error;
    ASSERT_TRUE(save(r, pdf, &error)) << error.toStdString();
    EXPECT_TRUE(vxReadFile(pdf).startsWith("%PDF"));

    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).out);
    EXPECT_TRUE(QRegularExpression("(^|\n)Creator: +Quellmarke vexa5\n").match(info).hasMatch()) << info.toStdString();
    const QVector<PageSize> pages = pageSizes(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].a4);
    EXPECT_LT(pages[0].width, pages[0].height);

    const QString text = pdfText(pdf);
    for (const char* expected : {"Camera Model:", "Cam <one> & two", "Target File Name:", "chart.tif", "Exposure Time:",
                                 "1/125", "ISO Speed:", "Profile Name:", "Studio Profile", "Uniformity", "0.42", "0.84",
                                 "Reflection", "Std.Dev.", "Color Difference", "Metamorfoze failed", "P1", "P3", "-12.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(text.contains(QString::fromUtf8("ΔE*00"))) << text.toStdString();
    EXPECT_EQ(entries(m_dir), QStringList{"report.pdf"});
}

// A chart without uniformity and reflection patches: their rows say so instead of showing zeros.
TEST_F(ReportPdf, GroupsWithoutPatchesReadNotMeasured)
{
    const vx_ReportRecord r = reportRecord(3);
    ASSERT_EQ(r.deltaEWhite.count, 0);
    ASSERT_EQ(r.deltaEBlack.count, 0);
    const QString pdf = m_dir + "/plain.pdf";
    ASSERT_TRUE(save(r, pdf));
    const QString text = pdfText(pdf);
    for (const char* label : {"Uniformity", "Reflection"}) {
        const QRegularExpression row(QString("%1\\s+not measured\\s+–\\s+–").arg(label));
        EXPECT_TRUE(row.match(text).hasMatch()) << label << "\n" << text.toStdString();
        EXPECT_FALSE(QRegularExpression(QString("%1\\s+0\\.00").arg(label)).match(text).hasMatch()) << label;
    }
}

// A German report of three shots: the decimal comma is part of the figures, so the values of the
// shots must be kept apart by something else, or "6,3, 8" reads as one list of 6, 3 and 8.
TEST_F(ReportPdf, GermanExifValuesOfSeveralShotsReadApart)
{
    using R = ExifInfo::Rational;
    vx_ReportRecord r = reportRecord(1);
    r.exifInfos.clear();
    r.exifInfos << exif(R(1, 125), R(63, 10), 100, R(355, 10)) << exif(R(1, 60), R(8, 1), 200, R(50, 1))
                << exif(R(), R(63, 10), 0, R(355, 10), R(-1, 2)); // t = 2^(1/2) s from the APEX value
    QTranslator german;
    ASSERT_TRUE(german.load(vx_Application::translationsDirPath() + "/vexa_de.qm"));
    QCoreApplication::installTranslator(&german);
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString pdf = m_dir + "/Bericht.pdf";
    QString error;
    const bool saved = save(r, pdf, &error);
    QLocale::setDefault(previous);
    QCoreApplication::removeTranslator(&german);
    ASSERT_TRUE(saved) << error.toStdString();

    const QString text = pdfText(pdf);
    const struct
    {
        const char* label;
        QStringList values;
    } rows[] = {
        {"Belichtungszeit:", {"1/125", "1/60", "1,4"}},
        {"Blende:", {"6,3", "8", "6,3"}},
        {"ISO-Empfindlichkeit:", {"100", "200", "?"}},
        {"Brennweite:", {"35,5", "50", "35,5"}},
    };
    for (const auto& row : rows) {
        const QRegularExpression line("^\\s*" + QRegularExpression::escape(row.label) + "\\s+(\\S.*?)\\s*$",
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(text);
        ASSERT_TRUE(m.hasMatch()) << row.label << "\n" << text.toStdString();
        const QString printed = m.captured(1);
        // Every comma is a decimal comma: a digit follows it.
        EXPECT_FALSE(printed.contains(QRegularExpression(",(?!\\d)"))) << row.label << " " << printed.toStdString();
        EXPECT_EQ(printed.toStdString(), row.values.join("; ").toStdString()) << row.label;
    }
}

TEST_F(ReportPdf, LongTablesRunOverFurtherA4Pages)
{
    const QString pdf = m_dir + "/long.pdf";
    ASSERT_TRUE(save(reportRecord(140), pdf));
    const QVector<PageSize> pages = pageSizes(pdf);
    EXPECT_GE(pages.size(), 2);
    for (const PageSize& p : pages) {
        EXPECT_TRUE(p.a4);
        EXPECT_LT(p.width, p.height);
    }
    const QString text = pdfText(pdf);
    for (int i = 1; i <= 140; ++i)
        EXPECT_TRUE(QRegularExpression(QString("\\bP%1\\b").arg(i)).match(text).hasMatch()) << "P" << i;
}

TEST_F(ReportPdf, PagesShowTheRowAndSwatchColours)
{
    vx_ReportRecord r = reportRecord(3);
    r.metamorfozeActive = true;
    r.patches[1].passed = false;
    r.patches[0].toleranceColor = QColor(0, 170, 0);
    r.patches[1].toleranceColor = QColor(230, 200, 0);
    r.patches[2].toleranceColor = QColor(200, 0, 0);
    r.patches[2].referenceDeviceColor[0] = 0.2;
    r.patches[2].referenceDeviceColor[1] = 0.6;
    r.patches[2].referenceDeviceColor[2] = 0.4;
    const QString pdf = m_dir + "/colours.pdf";
    ASSERT_TRUE(save(r, pdf));
    const QSet<QRgb> colours = pageColours(pdf, m_work);
    const struct
    {
        QRgb colour;
        bool used;
    } cases[] = {
        {0xEEEEEE, true},  // odd rows
        {0xCC4444, true},  // the failed even row
        {0xEE5555, false}, // no odd row failed
        {0xFF8000, true},  // reference swatch rgb(255,128,0)
        {0x339966, true},  // reference swatch rgb(51,153,102)
        {0x0066CC, true},  // measured swatch rgb(0,102,204)
        {0x00AA00, true},  // tolerance bars
        {0xE6C800, true},
        {0xC80000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(colours.contains(c.colour), c.used) << std::hex << c.colour;

    // Without failed rows: only the plain row colours.
    r.patches[1].passed = true;
    ASSERT_TRUE(save(r, pdf));
    const QSet<QRgb> plain = pageColours(pdf, m_work);
    EXPECT_TRUE(plain.contains(0xEEEEEE));
    EXPECT_TRUE(plain.contains(0xCCCCCC));
    EXPECT_FALSE(plain.contains(0xCC4444));
    EXPECT_FALSE(plain.contains(0xEE5555));
}

TEST_F(ReportPdf, FilesOfTheUserStayUntouched)
{
    // A page of the user's beside the PDF.
    const QByteArray userPage = "<html><body>my own page</body></html>\n";
    ASSERT_FALSE(vxWriteFile(m_dir + "/report.html", userPage).isEmpty());
    ASSERT_TRUE(save(reportRecord(2), m_dir + "/report.pdf"));
    EXPECT_EQ(vxReadFile(m_dir + "/report.html"), userPage);
    EXPECT_EQ(entries(m_dir), (QStringList{"report.html", "report.pdf"}));

    // An upper-case suffix.
    ASSERT_TRUE(save(reportRecord(2), m_dir + "/R.PDF"));
    EXPECT_TRUE(vxReadFile(m_dir + "/R.PDF").startsWith("%PDF"));
    EXPECT_EQ(entries(m_dir), (QStringList{"R.PDF", "report.html", "report.pdf"}));

    // A PDF already at the path is replaced by the new one.
    ASSERT_FALSE(vxWriteFile(m_dir + "/R.PDF", "old").isEmpty());
    ASSERT_TRUE(save(reportRecord(1), m_dir + "/R.PDF"));
    EXPECT_TRUE(vxReadFile(m_dir + "/R.PDF").startsWith("%PDF"));
    EXPECT_EQ(entries(m_dir), (QStringList{"R.PDF", "report.html", "report.pdf"}));
}

// A report keeps what the user set on the one it replaces (its mode, its group, a link to it), as
// every file the program saves; a new one is made as any new file of the user.
TEST_F(ReportPdf, TheReportKeepsTheModeAndLinksOfTheOlderOne)
{
    const QString elsewhere = m_work + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString path = m_dir + "/Report.pdf";
    const QStringList faults = vxSaveKeepsModeAndLinks(path, elsewhere, [&] { return save(reportRecord(1), path); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Someone who may write into the report's folder (a folder shared with a group) swaps each
// temporary there for a link to another file of the user's, over and over, while reports are
// saved, 30 times: that file is never written, and a save that says it succeeded left a whole
// report of its own, no link.
TEST_F(ReportPdf, ALinkSwappedInNeverRedirectsTheReport)
{
    const QString victim = m_work + "/Studio.icc";
    const QByteArray profile = "the user's own profile\n";
    ASSERT_FALSE(vxWriteFile(victim, profile).isEmpty());
    const QString path = m_dir + "/Report.pdf";
    ASSERT_TRUE(save(reportRecord(1), path));
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const QByteArray folder = QFile::encodeName(m_dir);
        const QByteArray target = QFile::encodeName(victim);
        while (!stop) {
            DIR* listing = opendir(folder.constData());
            if (!listing) continue;
            while (const dirent* e = readdir(listing)) {
                if (!vx_platform::isFileBesideName(QString::fromLatin1(e->d_name))) continue;
                const QByteArray name = folder + '/' + e->d_name;
                struct stat st;
                if (lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
                if (unlink(name.constData()) == 0 && symlink(target.constData(), name.constData()) == 0) ++swaps;
            }
            closedir(listing);
        }
    });
    QStringList faults;
    int saved = 0;
    for (int round = 0; round < 30; ++round) {
        // A swap just before the rename leaves the swapper's link at the report's name (and the
        // save says so). Made by another account, it would be replaced as a name by the next
        // save; made by this test's own account, the next save would follow it as the user's own
        // link: it is taken away.
        if (QFileInfo(path).isSymLink()) QFile::remove(path);
        QString error;
        const bool ok = save(reportRecord(round % 2 ? 30 : 1), path, &error);
        struct stat st;
        if (ok) {
            ++saved;
            if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
                || runTool("pdfinfo", {path}).exitCode != 0)
                faults << QStringLiteral("round %1 said it saved, but left no whole report").arg(round);
        } else if (error.isEmpty()) {
            faults << QStringLiteral("round %1 failed without a reason").arg(round);
        }
        if (vxReadFile(victim) != profile) faults << QStringLiteral("round %1 wrote into another file").arg(round);
    }
    stop = true;
    swapper.join();
    std::printf("%d of 30 reports saved, %d temporaries swapped for links\n", saved, swaps.load());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(vxReadFile(victim), profile);
    for (const QString& name : entries(m_dir))
        if (vx_platform::isFileBesideName(name)) QFile::remove(m_dir + "/" + name); // the swapper's links
}

TEST_F(ReportPdf, FailuresWriteNothing)
{
    const QByteArray older = "%PDF-1.4 an older report\n";
    ASSERT_FALSE(vxWriteFile(m_dir + "/old.pdf", older).isEmpty());
    ASSERT_TRUE(QDir().mkpath(m_dir + "/folder.pdf"));
    struct Case
    {
        QString path;
        const char* what;
    } cases[] = {
        {QString(), "empty path"},
        {m_dir + "/missing/report.pdf", "missing folder"},
        {m_dir + "/folder.pdf", "a folder as path"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(save(reportRecord(1), c.path, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // A page that does not load gives no PDF and leaves the older one as it was.
    QString error;
    EXPECT_FALSE(vx_Report::printHtmlFile(m_work + "/no-such-page.html", m_dir + "/old.pdf", &error));
    EXPECT_EQ(error.toStdString(), "The report page could not be loaded.");
    EXPECT_EQ(vxReadFile(m_dir + "/old.pdf"), older);
    EXPECT_EQ(entries(m_dir), (QStringList{"folder.pdf", "old.pdf"}));
    EXPECT_TRUE(entries(m_dir + "/folder.pdf").isEmpty());
}

// On a disk that cannot hold the new report the older one stays whole (pdfinfo still reads it)
// and the reason is said; nothing of the print is left beside it.
TEST_F(ReportPdf, AFullDiskKeepsTheOlderReportAndSaysWhy)
{
    // The sizes of the new report's page and PDF: the size limit must let the page through.
    ASSERT_TRUE(save(reportRecord(30), m_work + "/measure.pdf"));
    const qint64 pdfSize = QFileInfo(m_work + "/measure.pdf").size();
    vx_Report measure;
    measure.setRecord(reportRecord(30));
    const qint64 pageSize = measure.document().toUtf8().size();
    for (const VxFullDiskKind kind : VxFullDisk::kinds(m_work + "/probe")) {
        SCOPED_TRACE(vxFullDiskName(kind));
        if (kind == VxFullDiskKind::SizeLimit && pageSize >= pdfSize) continue;
        const QString dir = m_dir + "/full";
        VxFullDisk disk(kind, dir, 1024 * 1024);
        ASSERT_TRUE(disk.ready());
        const QString path = dir + "/Report.pdf";
        ASSERT_TRUE(save(reportRecord(1), path));
        const QByteArray older = vxReadFile(path);
        ASSERT_TRUE(disk.fill(kind == VxFullDiskKind::Mount ? pdfSize / 2 : (pageSize + pdfSize) / 2));
        QString error;
        EXPECT_FALSE(save(reportRecord(30), path, &error));
        EXPECT_TRUE(error.endsWith(": " + vx_platform::saveFailureText(disk.error()) + ".")) << error.toStdString();
        EXPECT_EQ(vxReadFile(path), older);
        EXPECT_EQ(runTool("pdfinfo", {path}).exitCode, 0);
        EXPECT_EQ(disk.files(), QStringList{"Report.pdf"});
    }
}

// A read-only report is not replaced, as a read-only job or profile is not; the reason is said.
TEST_F(ReportPdf, AReadOnlyReportIsRefused)
{
    const QString path = m_dir + "/Locked.pdf";
    ASSERT_TRUE(save(reportRecord(1), path));
    const QByteArray older = vxReadFile(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QString error;
    EXPECT_FALSE(save(reportRecord(2), path, &error));
    EXPECT_TRUE(error.endsWith(": the file is read-only.")) << error.toStdString();
    EXPECT_EQ(vxReadFile(path), older);
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(entries(m_dir), QStringList{"Locked.pdf"});
}

// The child of the kill test below: saves the report at the path it is given over and over, a
// short and a long one in turn, and says so after each save. It first says where its data and
// private working folders are (those of its own test run), where a kill leaves what the next
// start cleans up.
TEST(ReportKillChild, DISABLED_SavesForEver)
{
    const QString path = qEnvironmentVariable("VX_REPORT_KILL_PATH");
    ASSERT_FALSE(path.isEmpty());
    QCoreApplication::setApplicationName("vexa5");
    std::printf("data: %s\nprivate: %s\n", qgetenv("XDG_DATA_HOME").constData(),
                QFile::encodeName(vx_platform::privateWorkFolder()).constData());
    for (int i = 0;; ++i) {
        vx_Report report;
        report.setRecord(reportRecord(i % 2 ? 30 : 1));
        QString error;
        if (!report.save(path, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::_Exit(3);
        }
        std::fputs("saved\n", stdout);
        std::fflush(stdout);
    }
}

// Killed at a random moment among its saves, 30 times: the report is a whole PDF, and after the
// next start's clean-up of its folder nothing else is left there. The children run six at a time,
// each on a report of its own, as most of a round is the start of the page engine. The kill falls
// within one round of saves as long as the child takes for one on this machine now (a loaded
// machine under the sanitizers takes many times longer than a quiet one), and where no kill of
// the 30 fell inside a save itself, more rounds follow, up to five times as many.
TEST_F(ReportPdf, AKillAtAnyMomentLeavesAWholeReport)
{
    constexpr int kRounds = 30, kAtOnce = 6;
    QStringList faults;
    int inside = 0, first = 0;
    for (; first < kRounds || (inside == 0 && first < 5 * kRounds); first += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> children;
        QStringList folders;
        for (int round = first; round < first + kAtOnce; ++round) {
            const QString dir = m_dir + QStringLiteral("/kill%1").arg(round);
            ASSERT_TRUE(QDir().mkpath(dir));
            ASSERT_TRUE(save(reportRecord(1), dir + "/Report.pdf"));
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VX_REPORT_KILL_PATH", dir + "/Report.pdf");
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(env);
            child->start(QCoreApplication::applicationFilePath(),
                         {"--gtest_also_run_disabled_tests", "--gtest_filter=ReportKillChild.DISABLED_SavesForEver"});
            children.push_back(std::move(child));
            folders << dir;
        }
        for (size_t i = 0; i < children.size(); ++i) {
            QProcess& child = *children[i];
            // Once a first save ended (the page engine is up), the kill falls among the saves:
            // within the time the next one takes.
            QByteArray out;
            const auto savedOrEnded = [&](int saves) {
                return [&out, &child, saves] {
                    out += child.readAllStandardOutput();
                    return out.count("saved\n") >= saves || child.state() == QProcess::NotRunning;
                };
            };
            ASSERT_TRUE(QTest::qWaitFor(savedOrEnded(1), kVxChildMs));
            QElapsedTimer cycle;
            cycle.start();
            ASSERT_TRUE(QTest::qWaitFor(savedOrEnded(2), kVxChildMs));
            ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
            QThread::msleep(QRandomGenerator::global()->bounded(quint32(std::max<qint64>(cycle.elapsed(), 1))));
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished();

            // The next start in the child's own folders (it said which) cleans up after it.
            const QString& dir = folders.at(int(i));
            const auto told = [&out](const QByteArray& what) {
                const int at = out.indexOf(what + ": ");
                return at < 0 ? QString() : QString::fromUtf8(out.mid(at + what.size() + 2, out.indexOf('\n', at) - at - what.size() - 2));
            };
            const QString childPrivate = told("private");
            ASSERT_FALSE(childPrivate.isEmpty() || told("data").isEmpty()) << out.toStdString();
            const QByteArray ownData = qgetenv("XDG_DATA_HOME");
            qputenv("XDG_DATA_HOME", QFile::encodeName(told("data")));
            if (!vxLeftForTheCleanUp(dir, dir + "/Report.pdf", childPrivate).isEmpty()) ++inside;
            vx_platform::cleanUpUnfinishedSaves();
            const QStringList left = vxLeftForTheCleanUp(dir, dir + "/Report.pdf", childPrivate);
            qputenv("XDG_DATA_HOME", ownData);
            if (!left.isEmpty()) faults << QStringLiteral("%1 left %2").arg(dir, left.join(' '));
            if (runTool("pdfinfo", {dir + "/Report.pdf"}).exitCode != 0)
                faults << QStringLiteral("%1: a report pdfinfo does not read").arg(dir);
        }
    }
    vxCountKillsInsideSaves("Report.pdf", inside, first, &faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ReportPdf, ThePageRunsNoScriptAndLoadsNothingElse)
{
    ASSERT_FALSE(vxWriteFile(m_work + "/style.css", "body { background: #FF0000; }\n").isEmpty());
    ASSERT_FALSE(vxWriteFile(m_work + "/other.html", "<html><body>OTHERFILE</body></html>\n").isEmpty());
    ASSERT_FALSE(vxWriteFile(m_work + "/page.html",
                             "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"></head><body>"
                             "<p>PAGETEXT</p><script type=\"text/javascript\">document.write('SCRIPTRAN');</script>"
                             "<iframe src=\"other.html\"></iframe><object data=\"other.html\" type=\"text/html\"></object>"
                             "</body></html>\n")
                     .isEmpty());
    const QString pdf = m_dir + "/page.pdf";
    QString error;
    ASSERT_TRUE(vx_Report::printHtmlFile(m_work + "/page.html", pdf, &error)) << error.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("PAGETEXT"));
    EXPECT_FALSE(text.contains("SCRIPTRAN"));
    EXPECT_FALSE(text.contains("OTHERFILE"));
    EXPECT_FALSE(pageColours(pdf, m_work).contains(0xFF0000));
}
