// The chart item's REPORT: the save dialog (answered by setting its file), the PDF written for the
// overlay's record and read back with poppler, ".pdf" added when missing, a failed save alerted
// and not revealed, a report whose folder the disk failed to record told so and shown, and the
// written file revealed (a fake file manager on a private session
// bus) and opened (a recording opener first on PATH). Runs under dbus-run-session and Xvfb (see
// CMakeLists.txt): the desktop services need a real platform plugin.
#include "ChartItemTestSupport.h"
#include "PrivateTempFolder.h"
#include "vx_Settings.h"
#include "ReportTestSupport.h"
#include "vx_fake_file_manager.h"
#include "vx_recording_opener.h"
#include "vx_folder_sync_fault.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include <unistd.h>

#include <functional>
#include <memory>

namespace {

QString sandbox() { return QString::fromStdString(vxTestSandbox()); }

// Answers every save dialog that opens while it lives: first runs during (while the dialog is
// shown), then sets the file and accepts, or rejects for an empty file.
class DialogAnswer
{
public:
    DialogAnswer(const QString& file, std::function<void()> during = {}) : mFile(file), mDuring(std::move(during))
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            ++dialogs;
            caption = dialog->windowTitle();
            proposed = dialog->selectedFiles().value(0);
            filters = dialog->nameFilters();
            if (mDuring) mDuring();
            if (mFile.isEmpty()) {
                dialog->reject();
                return;
            }
            // The folder first: a whole path is resolved against the folder the dialog shows,
            // which it may still be changing to.
            dialog->setDirectory(QFileInfo(mFile).absolutePath());
            // selectFile leaves a name field that has the focus alone: the name is typed there.
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QFileInfo(mFile).fileName());
            else
                dialog->selectFile(QFileInfo(mFile).fileName());
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept checks the file
        });
        mTimer.start(20);
    }
    int dialogs = 0;
    QString caption, proposed;
    QStringList filters;

private:
    QString mFile;
    std::function<void()> mDuring;
    QTimer mTimer;
};

class Report : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveTool("pdfinfo") || !haveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
        ASSERT_TRUE(manager.registered()) << "run under dbus-run-session";
        // The PDF's creator is the program: "Quellmarke " and its name.
        QCoreApplication::setApplicationName("vexa5");
        RecordingOpener::instance().clear();
        // The report dialog starts in Documents while no report was saved yet.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        vx_Settings::instance()->remove("lastReportFolder");
        host.list = &list;
        job = std::make_unique<ItemJob>("J");
        job->setProfileName("Studio Raw 5");
        list.jobs << job.get();
        item.setJobByName("J");
        ASSERT_NE(item.overlay(), nullptr);
        item.overlay()->measureStatistics();
        ASSERT_EQ(item.overlay()->reportRecord().profileName, "Studio Raw 5");
        out = sandbox() + "/reports-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir().mkpath(out);
    }
    // Waits until the file manager and the opener were both asked for the test's reports so far
    // (one each by default): a reveal still unanswered when the test ends would fall back to the
    // opener in the next one.
    void waitShown(int reports = 1) const
    {
        EXPECT_TRUE(processEventsUntil([&] {
            return manager.items.size() >= reports && RecordingOpener::instance().calls().size() >= reports;
        }));
    }
    // What the file manager and the opener were asked to show, as local paths.
    QStringList revealed() const
    {
        QStringList paths;
        for (const QStringList& items : manager.items)
            for (const QString& url : items) paths << QUrl(url).toLocalFile();
        return paths;
    }
    QStringList opened() const
    {
        QStringList paths;
        for (const QString& url : RecordingOpener::instance().calls()) paths << QUrl(url).toLocalFile();
        return paths;
    }

    FakeFileManager manager;
    FakeHost host;
    FakeJobList list;
    std::unique_ptr<ItemJob> job;
    TestItem item;
    QString out;
};

} // namespace

TEST_F(Report, AnA4PdfOfTheRecordIsWrittenWithPdfAddedThenRevealedAndOpened)
{
    DialogAnswer answer(out + "/x");
    item.setAction("writeReport");
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_EQ(answer.caption, "PDF Report File Name");
    EXPECT_EQ(answer.proposed,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Studio Raw 5");
    EXPECT_EQ(answer.filters, QStringList{"PDF Documents (*.pdf)"});
    const QString pdf = out + "/x.pdf";
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(out + "/x"));

    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).out);
    EXPECT_TRUE(QRegularExpression("(^|\n)Creator: +Quellmarke vexa5\n").match(info).hasMatch()) << info.toStdString();
    const auto size = QRegularExpression("Page size: +([\\d.]+) x ([\\d.]+) pts \\(A4\\)").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_LT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "portrait";
    EXPECT_TRUE(QString::fromUtf8(runTool("pdftotext", {pdf, "-"}).out).contains("Studio Raw 5"));

    waitShown();
    EXPECT_EQ(revealed(), QStringList{pdf});
    EXPECT_EQ(opened(), QStringList{pdf});
    EXPECT_TRUE(host.alerts.isEmpty());
}

// In German the dialog offers its filter in German, with the pattern that picks the files as it
// is; the caption stays as it is in every language.
TEST_F(Report, TheFilterIsOfferedInTheInterfacesLanguage)
{
    QTranslator german;
    ASSERT_TRUE(german.load(QCoreApplication::applicationDirPath() + "/../share/vexa5/vexa_de.qm"));
    QCoreApplication::installTranslator(&german);
    struct Back
    {
        QTranslator* t;
        ~Back() { QCoreApplication::removeTranslator(t); }
    } back{&german};
    DialogAnswer answer("");
    item.setAction("writeReport");
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_EQ(answer.caption, "PDF Report File Name");
    EXPECT_EQ(answer.filters, QStringList{QString::fromUtf8("PDF-Dokumente (*.pdf)")});
}

// The dialog starts where the last report went, in a later run of the program as well; never in
// the program's working folder (its private temporary folder), where a report would be lost.
TEST_F(Report, TheDialogStartsInTheFolderOfTheLastReport)
{
    // The program works in its private folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(vx_platform::privateTempFolder()));
    struct Back
    {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{before};
    {
        DialogAnswer answer(out + "/first");
        item.setAction("writeReport");
        EXPECT_EQ(answer.proposed,
                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Studio Raw 5");
    }
    waitShown();
    vx_Settings::destroyInstance();
    {
        DialogAnswer answer("");
        item.setAction("writeReport");
        EXPECT_EQ(answer.dialogs, 1);
        EXPECT_EQ(answer.proposed, out + "/Studio Raw 5");
    }
    // a report written into the working folder is not where the next dialog starts
    {
        DialogAnswer answer(QDir::currentPath() + "/lost");
        item.setAction("writeReport");
    }
    waitShown(2);
    {
        DialogAnswer answer("");
        item.setAction("writeReport");
        EXPECT_EQ(answer.proposed, out + "/Studio Raw 5");
    }
}

TEST_F(Report, AnyLetterCaseOfTheExtensionIsKept)
{
    DialogAnswer answer(out + "/Upper.PDF");
    item.setAction("writeReport");
    EXPECT_GT(QFileInfo(out + "/Upper.PDF").size(), 0);
    EXPECT_FALSE(QFileInfo::exists(out + "/Upper.PDF.pdf"));
    waitShown();
    EXPECT_EQ(revealed(), QStringList{out + "/Upper.PDF"});
    EXPECT_EQ(opened(), QStringList{out + "/Upper.PDF"});
}

TEST_F(Report, AFailedSaveIsAlertedAndNothingShown)
{
    // Root writes into a folder without write permission: it then takes one where no file can be
    // made at all.
    QString folder = "/proc/self";
    if (geteuid() != 0) {
        folder = out + "/read-only";
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    DialogAnswer answer(folder + "/r.pdf");
    item.setAction("writeReport");
    EXPECT_EQ(answer.dialogs, 1);
    ASSERT_EQ(host.alerts.size(), 1);
    EXPECT_TRUE(host.alerts[0].startsWith("Failed to write report|")) << host.alerts[0].toStdString();
    EXPECT_TRUE(vxNothingHappens([&] { return !manager.items.isEmpty() || !RecordingOpener::instance().calls().isEmpty(); }));
    EXPECT_TRUE(manager.items.isEmpty());
    EXPECT_TRUE(RecordingOpener::instance().calls().isEmpty());
}

// The disk reports an error as it records the report's folder after the rename: the report is in
// place, so it is shown as any other, and the user is told under the jobs' title, in their words,
// as a warning that leaves the quality view open.
TEST_F(Report, AReportWhoseFolderTheDiskFailsToRecordIsShownAndSaysSo)
{
    const QString pdf = out + "/disk error.pdf";
    {
        DialogAnswer answer(pdf);
        vxFolderSyncError = EIO;
        item.setAction("writeReport");
        vxFolderSyncError = 0;
        EXPECT_EQ(answer.dialogs, 1);
    }
    EXPECT_TRUE(QString::fromUtf8(runTool("pdftotext", {pdf, "-"}).out).contains("Studio Raw 5"));
    EXPECT_TRUE(host.alerts.isEmpty()) << host.alerts.join('\n').toStdString();
    EXPECT_EQ(host.warnings, QStringList{"Saved With a Disk Error|The file \"" + pdf + "\" was written, but the disk "
                                         "reported an error while recording it: it may be lost if the computer stops now."});
    waitShown();
    EXPECT_EQ(revealed(), QStringList{pdf});
    EXPECT_EQ(opened(), QStringList{pdf});
}

TEST_F(Report, ASecondRequestWhileOneIsWrittenIsIgnored)
{
    {
        DialogAnswer answer(out + "/once.pdf", [this] { item.setAction("writeReport"); });
        item.setAction("writeReport");
        EXPECT_EQ(answer.dialogs, 1);
    }
    EXPECT_GT(QFileInfo(out + "/once.pdf").size(), 0);
    waitShown();
    EXPECT_EQ(revealed(), QStringList{out + "/once.pdf"});
    EXPECT_EQ(opened(), QStringList{out + "/once.pdf"});
    // The guard is released: a later REPORT asks again.
    DialogAnswer cancel{QString()};
    item.setAction("writeReport");
    EXPECT_EQ(cancel.dialogs, 1);
}

TEST_F(Report, CancellingWritesAndShowsNothing)
{
    DialogAnswer answer{QString()};
    item.setAction("writeReport");
    EXPECT_EQ(answer.dialogs, 1);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(vxNothingHappens([&] { return !manager.items.isEmpty() || !RecordingOpener::instance().calls().isEmpty(); }));
    EXPECT_TRUE(manager.items.isEmpty());
    EXPECT_TRUE(RecordingOpener::instance().calls().isEmpty());
}

TEST_F(Report, OnlyAnExistingNonEmptyFileIsShown)
{
    vxWriteFile(out + "/empty.pdf", QByteArray());
    item.showReport(out + "/empty.pdf");
    item.showReport(out + "/missing.pdf");
    item.showReport(QString());
    item.showReport(out);
    EXPECT_TRUE(vxNothingHappens([&] { return !manager.items.isEmpty() || !RecordingOpener::instance().calls().isEmpty(); }));
    EXPECT_TRUE(manager.items.isEmpty());
    EXPECT_TRUE(RecordingOpener::instance().calls().isEmpty());
}

TEST_F(Report, WithoutAnOverlayNoNameIsAskedFor)
{
    TestItem bare;
    DialogAnswer answer{QString()};
    bare.setAction("writeReport");
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.dialogs, 0);
}
