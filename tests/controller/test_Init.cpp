// The controller's initialisation: the maps' start values, the jobs folder, the working
// directory, the job list and the first stored disabled list.

#include "ControllerTestSupport.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QMetaType>
#include <QScopeGuard>
#include <QSettings>

#include "Config.h"
#include "platform/ColorSyncFolders.h"
#include "platform/UserFolders.h"
#include "vx_DialogFolders.h"
#include "vx_SampleJob.h"
#include "vx_kill_during_save.h"
#include "vx_stopped_save.h"

#include <fcntl.h>
#include <atomic>
#include <functional>

namespace {

TEST_F(ControllerTest, PropsHoldExactlyTheLayoutKeys)
{
    notFirstStart();
    vexaQt& c = start();
    QStringList expected;
    for (int n : {10, 12, 13, 14, 15, 16, 18, 20, 22, 24, 30, 40, 60}) expected << QStringLiteral("FT_%1").arg(n);
    expected << QStringLiteral("test");
    for (int n = 0; n <= 1200; n += 5) expected << QStringLiteral("u%1").arg(n);
    for (int n = 0; n <= 1200; n += 5) expected << QStringLiteral("p%1").arg(n);
    ASSERT_EQ(expected.size(), 496);
    EXPECT_EQ(c.m_props.keys(), expected);

    for (const QString& key : c.m_props.keys()) {
        const QVariant v = c.m_props.value(key);
        const int type = key.startsWith('u') ? QMetaType::Double : key == "test" ? QMetaType::Bool : QMetaType::Int;
        EXPECT_EQ(int(v.type()), type) << key.toStdString();
    }
    EXPECT_EQ(c.m_props.value("FT_14").toInt(), 14);
    EXPECT_EQ(c.m_props.value("u20").toDouble(), 20.0);
    EXPECT_EQ(c.m_props.value("u1200").toDouble(), 1200.0);
    EXPECT_EQ(c.m_props.value("p35").toInt(), 35);
    EXPECT_FALSE(c.m_props.value("test").toBool());
    EXPECT_EQ(c.refWidth(), 1200);
    EXPECT_EQ(c.refHeight(), 800);
    EXPECT_EQ(c.applyRatio(1), 2); // never below 2
    EXPECT_EQ(c.applyRatio(7), 7);
    EXPECT_EQ(c.applyFontRatio(13), 13);
}

TEST_F(ControllerTest, CurrentJobStartsWithItsValuesInOrder)
{
    notFirstStart();
    vexaQt& c = start();
    const QStringList order = {"name", "profileName", "progressValue", "targets", "currentTargetShots", "currentTarget",
                               "previousTint", "currentTint", "previousTargetIcon", "currentTargetIcon", "targetCount",
                               "info", "expertSetName", "expert", "C1TifProgress", "WhiteProgress", "imageProgress",
                               "profileNameTag"};
    EXPECT_EQ(c.m_currentJob.keys(), order);
    EXPECT_EQ(c.m_currentJob.value("name").toString(), "unnamed");
    EXPECT_EQ(c.m_currentJob.value("profileName").toString(), "unnamed");
    for (const char* key : {"progressValue", "currentTarget", "targetCount", "C1TifProgress", "WhiteProgress", "imageProgress"}) {
        EXPECT_EQ(int(c.m_currentJob.value(key).type()), int(QMetaType::Int)) << key;
        EXPECT_EQ(c.m_currentJob.value(key).toInt(), 0) << key;
    }
    EXPECT_EQ(c.m_allTargets.value("firstSelectedIndex").toInt(), 0);
    EXPECT_EQ(c.m_allTargets.value("xml").toString(), "<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n</targets>\n");
    EXPECT_EQ(c.m_allSets.value("list").toString(), "");
    EXPECT_EQ(c.m_allProfiles.value("list").toString(), "");
    EXPECT_EQ(c.currentJobObject(), nullptr);
    ASSERT_NE(c.jobInUse(), nullptr);

    // The quality view's limits from the settings, and the hidden picker.
    EXPECT_EQ(c.m_qaPatchInfo.keys(), QStringList({"limLG", "limCG", "limEG", "limE1", "limE2"}));
    EXPECT_EQ(c.m_qaPatchInfo.value("limLG").toDouble(), 2.0);
    EXPECT_EQ(c.m_qaPatchInfo.value("limCG").toDouble(), 2.0);
    EXPECT_EQ(c.m_qaPatchInfo.value("limEG").toDouble(), 2.828);
    EXPECT_EQ(c.m_qaPatchInfo.value("limE1").toDouble(), 5.0);
    EXPECT_EQ(c.m_qaPatchInfo.value("limE2").toDouble(), 10.0);
    EXPECT_EQ(c.m_qaColorPicker.keys(), QStringList({"visible", "x", "y"}));
    EXPECT_FALSE(c.m_qaColorPicker.value("visible").toBool());
}

TEST_F(ControllerTest, JobsFolderIsMadeAndTheWorkingFolderIsPrivate)
{
    notFirstStart();
    ASSERT_FALSE(QFileInfo::exists(jobsDir()));
    DebugCapture log;
    vexaQt& c = start();
    EXPECT_TRUE(QFileInfo(jobsDir()).isDir());
    EXPECT_EQ(c.jobList()->size(), 0);
    EXPECT_EQ(QDir::currentPath(), vx_Application::tempDirPath());
    EXPECT_EQ(ConfigIF::instance()->mornelPath(), vx_Application::tempDirPath() + "/tmpvexa");
    EXPECT_TRUE(log.has("DATA FOLDER="));
    EXPECT_TRUE(log.has("changed applicationPath to: <>")); // no bundle in the program's path
}

// What a save killed halfway left goes at the next start, and nothing else: files of the
// temporaries' form the program did not make stay, in every folder saves write to, behind a
// folder that is a link and in the home folder.
TEST_F(ControllerTest, TheStartRemovesWhatKilledSavesLeftAndNothingElse)
{
    notFirstStart();
    writeJob("A");
    const QString icc = vx_platform::colorSyncFolder(vx_platform::ColorSyncDomain::User);
    ASSERT_FALSE(icc.isEmpty());
    // The camera profiles' folder is a link to a folder elsewhere.
    const QString elsewhere = QString::fromStdString(vxTestSandbox()) + "/shared profiles";
    QDir().mkpath(elsewhere);
    QDir().mkpath(icc);
    const QString linked = QDir::cleanPath(icc + "/" + vx_platform::qmrkProfileSubFolder(vx_platform::QmrkProfileFolder::Camera));
    QDir().mkpath(QFileInfo(linked).absolutePath());
    QDir(linked).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    const QStringList folders = {jobsDir(),
                                 vx_Application::setsDirPath(),
                                 vx_Application::templatesDirPath(),
                                 vx_Application::filmCurvesDirPath(),
                                 vx_Application::tempDirPath(),
                                 vx_platform::cameraProfileFolder(),
                                 vx_DialogFolders::startFolder(vx_DialogFolders::eReports),
                                 icc,
                                 linked,
                                 QDir::homePath()};
    for (const QString& folder : folders) {
        ASSERT_FALSE(folder.isEmpty());
        QDir().mkpath(folder);
        ASSERT_FALSE(vxWriteFile(folder + "/.vx-0badf00d.tmp", "the user's own").isEmpty()) << folder.toStdString();
    }
    // A save of job A killed while it wrote, in a child process.
    const pid_t child = vxSaveHeldInAChild(jobsDir() + "/A.xml");
    ASSERT_GT(child, 0);
    vxKillChild(child);
    const auto temporaries = [&] {
        return QDir(jobsDir()).entryList({".vx-*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    ASSERT_EQ(temporaries().size(), 2);

    start();
    for (const QString& folder : folders)
        EXPECT_EQ(vxReadFile(folder + "/.vx-0badf00d.tmp"), "the user's own") << folder.toStdString();
    EXPECT_EQ(temporaries(), QStringList{".vx-0badf00d.tmp"});
    EXPECT_EQ(jobNames(), QStringList{"A"});
    QFile::remove(QDir::homePath() + "/.vx-0badf00d.tmp");
}

// A save of a job killed while it wrote, then the jobs folder replaced by a copy a sync tool made
// (the job's file anew, the hidden file left out; the folder it replaced moved away): the old job
// is whole at its name and nothing of the user's is in the hidden file, so the start tells nothing
// and leaves no entry in the register to wait for that folder.
TEST_F(ControllerTest, TheStartAfterASyncCopyOfTheJobsFolderTellsNothingAndLeavesNothingOfAPartSave)
{
    notFirstStart();
    writeJob("A");
    const QByteArray job = vxReadFile(jobsDir() + "/A.xml");
    const pid_t child = vxSaveHeldInAChild(jobsDir() + "/A.xml");
    ASSERT_GT(child, 0);
    vxKillChild(child);
    const QString away = QString::fromStdString(vxTestSandbox()) + "/jobs moved away";
    ASSERT_TRUE(QDir().rename(jobsDir(), away));
    ASSERT_TRUE(QDir().mkpath(jobsDir()));
    ASSERT_TRUE(QFile::copy(away + "/A.xml", jobsDir() + "/A.xml"));

    vexaQt& c = start();
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "");
    EXPECT_EQ(jobNames(), QStringList{"A"});
    EXPECT_EQ(vxReadFile(jobsDir() + "/A.xml"), job);
    EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList());
}

// A save of a job killed right after the system refused its temporary the name of a file of the
// user's of the temporaries' form; the user's program then replaces that file, and the new one gets
// the inode the save's file had. The start keeps the user's file.
TEST_F(ControllerTest, TheStartKeepsAUsersFileThatGotTheInodeOfAKilledSavesFile)
{
    notFirstStart();
    QDir().mkpath(jobsDir());
    QString users;
    // Another program of a busy machine may have the inode first: then the save is made again.
    for (int round = 0; round < 5 && users.isEmpty(); ++round) {
        const quint32 id = 0x1dea0101 + quint32(round);
        const QString named = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0'));
        ASSERT_FALSE(vxWriteFile(named, "the user's older").isEmpty());
        const std::optional<bool> reused = vxAKilledSavesInodeToAUsersFile(jobsDir(), id, named);
        ASSERT_TRUE(reused.has_value());
        if (*reused)
            users = named;
        else
            vx_platform::cleanUpUnfinishedSaves();
    }
    if (users.isEmpty())
        GTEST_SKIP() << "no file of the test's got the freed inode";
    start();
    EXPECT_EQ(vxReadFile(users).toStdString(), "the user's newer");
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// On a disk through FUSE (FAT, exFAT, NTFS) a remount gives another file the inode and handle a
// killed save's temporary had, and there is no birth time: a save of a job killed there, the disk
// mounted again, a file of the user's at the temporary's name. The start keeps it.
TEST_F(ControllerTest, TheStartKeepsAUsersFileThatARemountPutAtAKilledSavesTemporary)
{
    notFirstStart();
    writeJob("A");
    const quint32 id = 0xf05e0101;
    const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0'));
    const QByteArray name = QFile::encodeName(QFileInfo(temp).fileName());
    vxRepeatingIdentities = 1;
    const auto realIdentities = qScopeGuard([] { vxRepeatingIdentities = 0; });
    // Stopped once the temporary's identity is listed (its name alone is listed before it is made).
    const char stop = vxSaveStoppedAndKilled(jobsDir() + "/A.xml", id, true, [name](int tell) {
        vxAfterPwrite = [tell, name](const char* data, size_t size) {
            if (memmem(data, size, name.constData(), size_t(name.size())) && !memmem(data, size, "\0p ", 3))
                vxStopHere(tell, "l");
        };
    });
    ASSERT_EQ(stop, 'l');
    ASSERT_TRUE(QFile::remove(temp));
    ASSERT_FALSE(vxWriteFile(temp, "the user's own").isEmpty());
    start();
    EXPECT_EQ(vxReadFile(temp).toStdString(), "the user's own");
    EXPECT_EQ(jobNames(), QStringList{"A"});
    // Nothing tells it from the killed save's: it is named at every start while it is there.
    EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    ASSERT_TRUE(QFile::remove(temp));
    start();
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// A first start on a FAT or exFAT disk through FUSE killed while it installed the sample's shot:
// the hidden file of the copy it was writing, which nothing on such a disk proves the save's, is
// the program's own. The next start removes it without a word and installs the sample; no later
// start says anything either. Killed with the copy whole before it took its name, cut short
// while it was written, whole once it had listed the name it was about to take, whole while it
// wrote the register's copy of it (nothing of which is left in the register), and whole once it
// took that name with its empty file (the token not written yet), which goes too, also where that
// was the sample job's own file; a file of other bytes at the copy's name (the user's) is kept and
// told, as any.
TEST_F(ControllerTest, AFirstStartKilledInstallingTheSampleOnFatLeavesNothingToTell)
{
    enum Kill { BeforeItsName, WhileWriting, OnceItsNameIsListed, WhileItsCopyIsWritten, OnceItTookItsName,
                ThenTheUsersFileThere };
    const struct
    {
        const char* what;
        Kill kill;
        bool job = false; // killed in the save of the sample job's file, else in that of the shot
    } cases[] = {
        {"the copy whole, before it took its name", BeforeItsName},
        {"the copy cut short while it was written", WhileWriting},
        {"the copy whole, once it listed the name it was about to take", OnceItsNameIsListed},
        {"the copy whole, while the register's copy of it was written", WhileItsCopyIsWritten},
        {"the copy whole, once it took its name with an empty file", OnceItTookItsName},
        {"the sample job whole, once it took its name with an empty file", OnceItTookItsName, true},
        {"a file of the user's at the copy's name since", ThenTheUsersFileThere},
    };
    static int round = 0; // a folder of its own for each case of each run
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        firstStartIn(QStringLiteral("killed-installing-%1").arg(++round));
        const QString samples = vx_Application::templatesDirPath() + "/Samples";
        const QString shot = samples + "/" + cSampleShotFile;
        const QString folder = k.job ? jobsDir() : samples;
        const QString target = k.job ? jobsDir() + "/" + cSampleJobName + ".xml" : shot;
        const QByteArray name = QFile::encodeName(target);
        const VxDiskWithoutProof fat;
        const char stop = vxSaveStoppedAndKilled(
            shot, 0x5a3b1e01 + quint32(round), true,
            [&](int tell) {
                vxNoReplaceRefusal = EINVAL;
                vxLinkRefusal = EPERM;
                if (k.kill == OnceItsNameIsListed || k.kill == OnceItTookItsName) {
                    vxAfterPwrite = [tell, name](const char* data, size_t size) {
                        if (memmem(data, size, name.constData(), size_t(name.size()))) vxStopHere(tell, "i");
                    };
                } else if (k.kill == WhileItsCopyIsWritten) {
                    const QByteArray head =
                        vxReadFile(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile).left(64);
                    vxAfterPwrite = [tell, head](const char* data, size_t size) {
                        if (size >= size_t(head.size()) && memcmp(data, head.constData(), size_t(head.size())) == 0)
                            vxStopHere(tell, "w");
                    };
                } else {
                    vxBeforeRename = [tell, name](const char* to) {
                        if (name == to) vxStopHere(tell, "r");
                    };
                }
            },
            [&] {
                // as the start installs it: under the lock of the installation
                const std::unique_ptr<QLockFile> lock = vx_lockSampleInstallation(vx_Application::templatesDirPath());
                QDir().mkpath(jobsDir());
                return vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(),
                                                  vx_Application::templatesDirPath())
                               && (!k.job
                                   || vx_installSampleJob(vx_Application::templatesDirPath(), jobsDir(),
                                                          vx_Application::filmCurvesDirPath(),
                                                          vx_Application::tempDirPath()))
                           ? 0
                           : 1;
            });
        const bool listed = k.kill == OnceItsNameIsListed || k.kill == OnceItTookItsName;
        ASSERT_EQ(stop, listed ? 'i' : k.kill == WhileItsCopyIsWritten ? 'w' : 'r');
        // The file the save takes its name with, as it makes it, before its token is in it.
        if (k.kill == OnceItTookItsName) {
            const int held = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0400);
            ASSERT_GE(held, 0);
            close(held);
        }
        const QStringList left = QDir(folder).entryList({".vx-*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
        ASSERT_EQ(left.size(), 1);
        const QString temp = folder + "/" + left.first();
        QByteArray whole = vxReadFile(vx_Application::shippedTemplatesDirPath() + "/Samples/" + cSampleShotFile);
        if (k.job) {
            // the job as an installation that ends writes it
            const QString elsewhere = QString::fromStdString(vxTestSandbox()) + QStringLiteral("/whole-job-%1").arg(round);
            QDir().mkpath(elsewhere);
            ASSERT_TRUE(vx_installSampleJob(vx_Application::templatesDirPath(), elsewhere,
                                            vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath()));
            whole = vxReadFile(elsewhere + "/" + cSampleJobName + ".xml");
        }
        ASSERT_EQ(vxReadFile(temp), whole);
        if (k.kill == WhileWriting) {
            ASSERT_TRUE(QFile::resize(temp, whole.size() / 2));
        }
        if (k.kill == ThenTheUsersFileThere) {
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_FALSE(vxWriteFile(temp, "the user's own").isEmpty());
        }
        // the disk mounted again, the program started again on it
        ++vxMountNumber;
        vxNoReplaceRefusal = EINVAL;
        vxLinkRefusal = EPERM;
        for (int later = 0; later < 2; ++later) {
            SCOPED_TRACE(later ? "a later start" : "the next start");
            vexaQt& c = start();
            const QString told = c.m_currentJob.value("alertWarningTitle").toString();
            EXPECT_EQ(jobNames(), QStringList({"Sample"}));
            EXPECT_EQ(vxReadFile(target), whole);
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(vx_Application::templatesDirPath()).path()
                                           + "/.Templates.installing.lock"));
            if (k.kill == ThenTheUsersFileThere) {
                EXPECT_EQ(told.toStdString(), "Unfinished Save Kept");
                EXPECT_EQ(vxReadFile(temp), "the user's own");
                continue;
            }
            EXPECT_EQ(told.toStdString(), "") << c.m_currentJob.value("alertWarningMessage").toString().toStdString();
            EXPECT_FALSE(QFileInfo::exists(temp));
        }
        EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size(),
                  k.kill == ThenTheUsersFileThere ? 1 : 0);
        EXPECT_EQ(QDir(vx_platform::handedOverCopiesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList());
        mController->releaseJobs();
    }
}

// The copy of the whole new file of the killed save of id, to be saved under the file name, where a
// start that told it put it.
QString keptCopyOf(quint32 id, const QString& fileName)
{
    return vx_platform::handedOverCopiesFolder() + QStringLiteral("/%1/").arg(id, 8, 16, QLatin1Char('0')) + fileName;
}

// Jobs A and B, and B's file gone: a save of B as new (target, job) is to be killed while the
// file that takes its name holds it.
class StartAfterASaveKilledHoldingItsName : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        notFirstStart();
        writeJob("A");
        writeJob("B");
        target = jobsDir() + "/B.xml";
        job = vxReadFile(target);
        ASSERT_TRUE(QFile::remove(target));
    }
    QString target;
    QByteArray job;
};

// A save of a new job on a disk without a rename that refuses and without second names, killed
// while the file of mode 0400 that takes the name first holds it: the start shows the job whole,
// no job without a name, and the job saves again.
TEST_F(StartAfterASaveKilledHoldingItsName, ShowsNoEmptyJob)
{
    const char stop = vxSaveAsNewKilledHoldingItsName(target, 0xc1a10101, false, job);
    ASSERT_EQ(stop, 'c');
    ASSERT_TRUE(vx_platform::isNameHeldForASave(target));

    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"A", "B"}));
    EXPECT_EQ(vxReadFile(target), job);
    ASSERT_TRUE(c.setCurrentJob("B", "tileView", false));
    c.refreshCurrentJob4UI();
    c.m_currentJob.insert("name", "B");
    EXPECT_TRUE(c.saveCurrentJob(false)) << c.m_currentJob.value("alertCriticalMessage").toString().toStdString();
    EXPECT_EQ(QDir(jobsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"A.xml", "B.xml"}));
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// The same kill on a disk through FUSE (FAT, exFAT, NTFS), where no birth time proves a file the
// save's, the disk mounted again before the start (every node numbered anew): the start finishes
// the save, the job whole at its name and no job without a name, and the job saves again.
TEST_F(StartAfterASaveKilledHoldingItsName, ShowsTheWholeJobOnADiskWithoutProof)
{
    const quint32 id = 0xc1a1f101;
    const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0'));
    const VxDiskWithoutProof fuse;
    const char stop = vxSaveAsNewKilledHoldingItsName(target, id, true, job);
    ASSERT_EQ(stop, 'c');
    ASSERT_TRUE(vx_platform::isNameHeldForASave(target));
    ++vxMountNumber;

    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"A", "B"}));
    EXPECT_EQ(vxReadFile(target), job);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    ASSERT_TRUE(c.setCurrentJob("B", "tileView", false));
    c.refreshCurrentJob4UI();
    c.m_currentJob.insert("name", "B");
    EXPECT_TRUE(c.saveCurrentJob(false)) << c.m_currentJob.value("alertCriticalMessage").toString().toStdString();
}

// The same kill, and the user removed the file that held the name before the start: the start
// keeps the killed save's whole job, the only copy, under its hidden name and names it in the log
// as a warning (shown without debug lines) and in the window, at every start while it is there;
// no job without a name. Once the user renamed it to a job's name, the job is there and nothing
// is said.
TEST_F(StartAfterASaveKilledHoldingItsName, KeepsTheWholeJobWhoseFileAtTheNameTheUserRemovedAndSaysWhere)
{
    const quint32 id = 0xc1a10102;
    const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0'));
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, false, job), 'c');
    ASSERT_TRUE(QFile::remove(target));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        vx_LogCapture log(QStringLiteral("vx.*.debug=false"));
        vexaQt& c = start();
        EXPECT_EQ(jobNames(), QStringList({"A"}));
        EXPECT_EQ(listedJobs(c.m_allJobs), QStringList({"A"}));
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(vxReadFile(temp), job);
        EXPECT_TRUE(log.has("kept <" + temp + ">")) << log.text().toStdString();
        EXPECT_TRUE(log.has("kept 1 file(s) that may hold the data of unfinished saves: " + temp)) << log.text().toStdString();
        EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "Unfinished Save Kept");
        EXPECT_TRUE(c.m_currentJob.value("alertWarningMessage").toString().contains("\n" + temp + "\n"))
            << c.m_currentJob.value("alertWarningMessage").toString().toStdString();
        EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }
    ASSERT_TRUE(QFile::rename(temp, target));
    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "");
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// The note of a kept save names what the hidden file holds: the whole of a job, by the job's name,
// whose file at that name is empty where the kill left it so (killed in the moment between taking
// the name and writing its token there: the job list shows an empty job); and the whole of a
// file in a folder that cannot be reached now (its disk not connected), which is finished once it
// can. A file that holds nothing is not named at all.
TEST_F(StartAfterASaveKilledHoldingItsName, TheNoteSaysWhichJobOrFileTheHiddenFileHolds)
{
    struct Case
    {
        const char* what;
        bool elsewhere; // a file outside the jobs folder, whose folder is then away
        QString told;   // what the note says after the hidden file's path
    };
    const QString stick = QString::fromStdString(vxTestSandbox()) + "/stick";
    const Case cases[] = {
        {"a job whose file is empty", false,
         "\nIt holds the whole of the job \"B\" as it was being saved. The job's file " + target
             + " is empty: put the hidden file in its place to keep the job."},
        {"a file whose folder is away", true,
         "\nIt holds the whole of the file " + stick + "/Copy.xml as it was being saved. Its folder cannot be reached "
             "now, or the folder at its path is not proven the one it was saved in (its disk is not connected, another "
             "disk is there, or the folder was moved or removed). Every start looks for it again: where it is found, "
             "the save is finished, or the file is kept and told."},
    };
    quint32 id = 0xc1a10200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString savedAs = c.elsewhere ? stick + "/Copy.xml" : target;
        const QString folder = QFileInfo(savedAs).absolutePath();
        const QString temp = folder + QStringLiteral("/.vx-%1.tmp").arg(++id, 8, 16, QLatin1Char('0'));
        QDir().mkpath(folder);
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(savedAs, id, false, job), 'c');
        if (c.elsewhere) {
            ASSERT_TRUE(QDir().rename(stick, stick + " away"));
        } else {
            ASSERT_TRUE(QFile::remove(target));
            const int made = open(QFile::encodeName(target).constData(), O_RDONLY | O_CREAT | O_EXCL, 0400);
            ASSERT_GE(made, 0);
            close(made);
        }
        vexaQt& c2 = start();
        EXPECT_EQ(c2.m_currentJob.value("alertWarningTitle").toString().toStdString(), "Unfinished Save Kept");
        const QString message = c2.m_currentJob.value("alertWarningMessage").toString();
        // and where the copy the program kept of it is
        const QString copy = keptCopyOf(id, QFileInfo(savedAs).fileName());
        EXPECT_TRUE(message.contains(temp + c.told + " A copy of it is kept at " + copy
                                     + ", and stays there when this note ends.\n"))
            << message.toStdString();
        EXPECT_EQ(vxReadFile(copy), job);
        if (c.elsewhere) {
            ASSERT_TRUE(QDir().rename(stick + " away", stick));
            start();
            EXPECT_EQ(vxReadFile(savedAs), job);
        } else {
            EXPECT_EQ(vxReadFile(temp), job);
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_TRUE(QFile::remove(target));
            start();
        }
        EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    }
}

// The same kill on a disk through FUSE, whose folders nothing proves, and the data folder's disk
// absent at the next start (the jobs' folders gone from the data folder): the start does not make
// the jobs folder before it looks for the killed save's, so the save waits and is told with its
// job; at the start after, the jobs folder that start made is there and proves nothing, and the
// save still waits. Once the disk is back (mounted again: every node numbered anew), the start
// finishes the save: the job is whole at its name. The note asks neither to rename nor to remove
// the hidden file, which cannot be reached.
TEST_F(StartAfterASaveKilledHoldingItsName, WaitsForItsDataFolderAndIsFinishedWhenItIsBack)
{
    const quint32 id = 0xc1a1a101;
    const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0'));
    const VxDiskWithoutProof fuse;
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, job), 'c');
    // The folders of the jobs and templates, on the absent disk.
    const QString onTheDisk = QFileInfo(vx_Application::companySharedDirPath()).absoluteFilePath();
    const QString away = onTheDisk + " away";
    ASSERT_TRUE(QDir().rename(onTheDisk, away));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        vexaQt& c = start();
        EXPECT_TRUE(QFileInfo(jobsDir()).isDir());
        EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "Unfinished Save Kept");
        const QString message = c.m_currentJob.value("alertWarningMessage").toString();
        EXPECT_TRUE(message.contains(temp + "\nIt holds the whole of the job \"B\" as it was being saved. Its folder "
                                            "cannot be reached now"))
            << message.toStdString();
        // A file on an absent disk can be neither renamed nor removed: the note asks for neither.
        EXPECT_TRUE(message.startsWith("A save was stopped before it could finish, and a hidden file it made waits in "
                                       "its folder:\n"))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith("\n\nThis note comes at every start while the save waits, until you choose END "
                                     "NOTE, which removes no file."))
            << message.toStdString();
        EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }
    ASSERT_TRUE(QDir(onTheDisk).removeRecursively());
    ASSERT_TRUE(QDir().rename(away, onTheDisk));
    ++vxMountNumber;
    vexaQt& c = start();
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "");
    EXPECT_EQ(vxReadFile(target), job);
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// The same kill on a disk through FUSE, and the user removed the file that held the name and pulled
// the stick out. Then another stick of the same label at the data folder's path, whose folders
// nothing tells from the save's: first without the jobs folder (the start makes it, and the next
// start finds it), then with a jobs folder of its own holding its own job, two starts each. At
// every start the save is told with its job and the copy the program kept of it, and the other
// stick's job is listed, untouched. Its own stick back (mounted again), the start tells the hidden
// file kept there; once the user removed it, nothing is said and the save's entry is gone. (Where a
// start had told the hidden file kept in its folder before another stick came, that stick ends the
// note: nothing tells it from the folder the user removed the file from, and the copy was told.)
TEST_F(StartAfterASaveKilledHoldingItsName, WaitsWhileAnotherStickIsAtItsDataFolderAndIsToldWhenItsOwnIsBack)
{
    const quint32 id = 0xc1a1b101;
    const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(id, 8, 16, QLatin1Char('0'));
    const VxDiskWithoutProof fuse;
    ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, job), 'c');
    ASSERT_TRUE(QFile::remove(target));
    const auto toldKept = [&](vexaQt& c, const char* how) {
        EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "Unfinished Save Kept");
        const QString message = c.m_currentJob.value("alertWarningMessage").toString();
        EXPECT_TRUE(message.contains(temp + "\nIt holds the whole of the job \"B\" as it was being saved." + how))
            << message.toStdString();
        EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    };
    const QString onTheDisk = QFileInfo(vx_Application::companySharedDirPath()).absoluteFilePath();
    const QString away = onTheDisk + " away";
    ASSERT_TRUE(QDir().rename(onTheDisk, away));
    ++vxMountNumber;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        toldKept(start(), " Its folder cannot be reached now");
        EXPECT_EQ(vxReadFile(keptCopyOf(id, "B.xml")), job);
        EXPECT_TRUE(QFileInfo(jobsDir()).isDir());
    }
    ASSERT_TRUE(QFile::copy(away + jobsDir().mid(onTheDisk.size()) + "/A.xml", jobsDir() + "/Other.xml"));
    const QByteArray other = vxReadFile(jobsDir() + "/Other.xml");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        toldKept(start(), " Its folder cannot be reached now");
        EXPECT_EQ(jobNames(), QStringList({"Other"}));
        EXPECT_EQ(vxReadFile(jobsDir() + "/Other.xml"), other);
    }

    ASSERT_TRUE(QDir(onTheDisk).removeRecursively());
    ASSERT_TRUE(QDir().rename(away, onTheDisk));
    ++vxMountNumber;
    toldKept(start(), " A copy of it is kept at ");
    EXPECT_EQ(vxReadFile(temp), job);
    ASSERT_TRUE(QFile::remove(temp));
    vexaQt& c = start();
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "");
    EXPECT_EQ(jobNames(), QStringList({"A"}));
    EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

// The same kill on a disk through FUSE (a stick), whose folders nothing proves, where an earlier
// version left its mark in the jobs folder, and then what a user does to the stick: deletes that
// mark, or edits it (its count lowered, as two programs counting it up at once left it), and
// removes the hidden file a start told kept; mirrors the data folder to another stick leaving out
// "*.tmp" and uses that one, then brings the first back; never brings the stick back; puts another
// stick there whose jobs folder has a mark of other bits and a higher count. At every start the
// job is whole at its name, or the note tells where the copy the program kept of it is, and that
// copy holds the job; a note offers END NOTE, and once the user chose it no start tells anything
// and no entry is left; the copy stays. Another stick's own job is never touched.
TEST_F(StartAfterASaveKilledHoldingItsName, ANoteOfASaveWhoseStickNothingProvesTellsItsCopyAndEnds)
{
    enum Action { kMarkDeleted, kMarkEdited, kMirrored, kNeverBack, kOtherStick };
    struct Case
    {
        const char* what;
        Action action;
    };
    const Case cases[] = {{"the mark deleted and the kept file removed", kMarkDeleted},
                          {"the mark's count lowered and the kept file removed", kMarkEdited},
                          {"the data folder mirrored without *.tmp, then its own stick back", kMirrored},
                          {"the stick never back", kNeverBack},
                          {"another stick with a mark of other bits and a higher count", kOtherStick}};
    const QString onTheDisk = QFileInfo(vx_Application::companySharedDirPath()).absoluteFilePath();
    const QString away = onTheDisk + " away";
    const QString markPath = jobsDir() + "/.vx-folder";
    const auto markOf = [](const char* bits, const char* count) {
        return QByteArray("vexa 5 marks this folder ") + bits + ' ' + count + '\n';
    };
    quint32 id = 0xc1a1c100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(++id, 8, 16, QLatin1Char('0'));
        const QString copy = keptCopyOf(id, "B.xml");
        const VxDiskWithoutProof fuse;
        ASSERT_FALSE(vxWriteFile(markPath, markOf("0123456789abcdef0123456789abcdef", "0000000000000003")).isEmpty());
        ASSERT_EQ(vxSaveAsNewKilledHoldingItsName(target, id, true, job), 'c');
        // What a start shows: the job at its name, or the note with the copy; and the user's answer.
        bool toldCopy = false;
        const auto shows = [&](const char* when, bool endNote) {
            SCOPED_TRACE(when);
            vexaQt& started = start();
            const QString message = started.m_currentJob.value("alertWarningMessage").toString();
            const bool told = started.m_currentJob.value("alertWarningTitle").toString() == "Unfinished Save Kept";
            if (told) {
                EXPECT_TRUE(message.contains(" A copy of it is kept at " + copy + ", and stays there when this note ends."))
                    << message.toStdString();
                EXPECT_EQ(started.m_currentJob.value("alertWarningAction").toString().toStdString(), "END NOTE");
                toldCopy = true;
            }
            EXPECT_TRUE(vxReadFile(target) == job || told || toldCopy) << "neither at its name nor told";
            if (toldCopy) {
                EXPECT_EQ(vxReadFile(copy), job);
            }
            if (told && endNote) {
                started.alertAction("Warning");
                started.alertClosed("Warning");
            }
        };
        const auto pullOut = [&] {
            ASSERT_TRUE(QDir().rename(onTheDisk, away));
            ++vxMountNumber;
        };
        const auto putBack = [&] {
            ASSERT_TRUE(QDir(onTheDisk).removeRecursively());
            ASSERT_TRUE(QDir().rename(away, onTheDisk));
            ++vxMountNumber;
        };
        switch (c.action) {
        case kMarkDeleted:
        case kMarkEdited:
            ASSERT_TRUE(QFile::remove(target));
            shows("its own stick, the hidden file told kept", false);
            if (c.action == kMarkDeleted) {
                ASSERT_TRUE(QFile::remove(markPath));
            } else {
                ASSERT_FALSE(vxWriteFile(markPath, markOf("0123456789abcdef0123456789abcdef", "0000000000000002")).isEmpty());
            }
            ASSERT_TRUE(QFile::remove(temp));
            shows("after the user's changes", false);
            shows("after the user's changes, again", true);
            break;
        case kMirrored: {
            const QString mirror = onTheDisk + " mirror";
            for (QDirIterator it(onTheDisk, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
                const QString file = it.next();
                if (file.endsWith(".tmp"))
                    continue;
                const QString to = mirror + file.mid(onTheDisk.size());
                QDir().mkpath(QFileInfo(to).path());
                ASSERT_FALSE(vxWriteFile(to, vxReadFile(file)).isEmpty());
            }
            pullOut();
            ASSERT_TRUE(QDir().rename(mirror, onTheDisk));
            shows("the mirror at the path", false);
            shows("the mirror at the path, again", false);
            putBack();
            shows("its own stick back", true);
            EXPECT_EQ(vxReadFile(target), job);
            EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
            break;
        }
        case kNeverBack:
            pullOut();
            shows("its stick absent", false);
            shows("its stick absent, again", true);
            ASSERT_TRUE(QDir(onTheDisk).removeRecursively());
            ASSERT_TRUE(QDir().rename(away, onTheDisk)); // for the next case: the stick, not the save's
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_TRUE(QFile::remove(target));
            break;
        case kOtherStick: {
            pullOut();
            ASSERT_TRUE(QDir().mkpath(jobsDir()));
            ASSERT_FALSE(vxWriteFile(markPath, markOf("fedcba9876543210fedcba9876543210", "00000000000000ff")).isEmpty());
            ASSERT_TRUE(QFile::copy(away + jobsDir().mid(onTheDisk.size()) + "/A.xml", jobsDir() + "/Other.xml"));
            const QByteArray other = vxReadFile(jobsDir() + "/Other.xml");
            shows("another stick", false);
            shows("another stick, again", true);
            EXPECT_EQ(vxReadFile(jobsDir() + "/Other.xml"), other);
            putBack();
            ASSERT_TRUE(QFile::remove(temp));
            ASSERT_TRUE(QFile::remove(target));
            break;
        }
        }
        vexaQt& after = start();
        EXPECT_EQ(after.m_currentJob.value("alertWarningTitle").toString().toStdString(), "");
        EXPECT_TRUE(QDir(vx_platform::unfinishedSavesFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        if (toldCopy) {
            EXPECT_EQ(vxReadFile(copy), job);
        }
        // The next case begins as this one did: jobs A and B, B's file gone.
        QFile::remove(target);
        QFile::remove(markPath);
        EXPECT_EQ(QDir(jobsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"A.xml"}));
    }
}

TEST_F(ControllerTest, AJobsFolderThatCannotBeMadeIsLogged)
{
    notFirstStart();
    QDir().mkpath(QFileInfo(jobsDir()).path());
    ASSERT_FALSE(vxWriteFile(jobsDir(), "not a folder").isEmpty());
    DebugCapture log;
    vexaQt& c = start();
    EXPECT_TRUE(log.has("cannot create the jobs folder"));
    EXPECT_EQ(c.jobList()->size(), 0);
    EXPECT_EQ(listedJobs(c.m_allJobs), QStringList());
    // Said once, with the folder and the reason, in the log and to the first page.
    EXPECT_EQ(log.lines().filter("cannot create the jobs folder").size(), 1) << log.text().toStdString();
    // in the program's words, which the window's language translates, not the system's English
    EXPECT_TRUE(log.has("a file of that name is in the way")) << log.text().toStdString();
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "Data Folder Missing");
    const QString message = c.m_currentJob.value("alertCriticalMessage").toString();
    EXPECT_TRUE(message.contains(jobsDir()) && message.contains("a file of that name is in the way")) << message.toStdString();
    EXPECT_FALSE(message.contains("Not a directory")) << message.toStdString();

    // A save names the same cause, not the missing file's.
    c.m_currentJob.insert("alertCriticalTitle", QString());
    c.alertClosed("Critical");
    c.m_currentJob.insert("name", "Studio");
    EXPECT_FALSE(c.saveCurrentJob(false));
    const QString saveMessage = c.m_currentJob.value("alertCriticalMessage").toString();
    EXPECT_TRUE(saveMessage.contains("cannot be made: a file of that name is in the way")) << saveMessage.toStdString();
    EXPECT_FALSE(saveMessage.contains("No such file")) << saveMessage.toStdString();
}

TEST_F(ControllerTest, BundlePathsOnlyNameTheProgramInTheLog)
{
    notFirstStart();
    struct Case { const char* program; const char* contents; const char* application; } cases[] = {
        {"/Applications/X.app/Contents/MacOS/x", "/Applications/X.app/Contents", "/Applications"},
        {"/X.app/Contents/MacOS/x", "/X.app/Contents", "/X.app"},
        {"/opt/vexa5/bin/vexa5", "", ""},
    };
    for (const Case& k : cases) {
        DebugCapture log;
        vexaQt c;
        c.init(QLatin1String(k.program));
        EXPECT_TRUE(log.has(QStringLiteral("changed contentsPath to: <%1>").arg(k.contents))) << k.program;
        EXPECT_TRUE(log.has(QStringLiteral("changed applicationPath to: <%1>").arg(k.application))) << k.program;
        EXPECT_EQ(QDir::currentPath(), vx_Application::tempDirPath()) << k.program;
        c.releaseJobs();
    }
}

TEST_F(ControllerTest, JobsAreReadInFileNameOrder)
{
    writeJob("Zeta");
    writeJob("Omega");
    writeJob("Alpha");
    start();
    EXPECT_EQ(jobNames(), QStringList({"Alpha", "Omega", "Zeta"}));
}

TEST_F(ControllerTest, FirstStartStoresTheInitiallyDisabledJobs)
{
    writeJob("A", true);
    writeJob("B");
    writeJob("C", true);
    ASSERT_FALSE(vx_Settings::instance()->containsDisabledJobsList());
    ASSERT_FALSE(vx_Settings::instance()->containsSortingJobsAuto());
    vexaQt& c = start();
    EXPECT_TRUE(c.isSortingJobsAuto());
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "A|C");
    // In the settings file itself.
    const QString conf = QSettings().fileName();
    vx_Settings::destroyInstance();
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << conf.toStdString();
    EXPECT_TRUE(file.readAll().contains("disabledJobsList=A|C\n")) << conf.toStdString();
    EXPECT_TRUE(listedJobs(c.m_allJobs).contains("A"));
    EXPECT_FALSE(listedJobs(c.m_allEnabledJobs).contains("A"));
    EXPECT_TRUE(listedJobs(c.m_allEnabledJobs).contains("B"));
    c.releaseJobs();

    // A later start keeps the stored list, whatever the files say.
    vx_Settings::instance()->setDisabledJobsList("B");
    vexaQt& again = start();
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "B");
    EXPECT_FALSE(listedJobs(again.m_allEnabledJobs).contains("B"));
    EXPECT_TRUE(listedJobs(again.m_allEnabledJobs).contains("A"));
}

TEST_F(ControllerTest, PublishedAnswersOfTheController)
{
    notFirstStart();
    QCoreApplication::setApplicationVersion("5.3.1");
    vexaQt& c = start();
    EXPECT_FALSE(c.isVersionVexaRaw());
    EXPECT_TRUE(c.isQMLMenuEnabled()); // the Linux window shows its own menu bar
    EXPECT_EQ(c.versionStr(2), "5.3");
    EXPECT_EQ(c.versionStr(3), "5.3.1");
    EXPECT_EQ(c.versionStr(0), "5");
    EXPECT_EQ(c.getPreviousMainTitle(), "");
    c.storePreviousMainTitle("Jobs");
    EXPECT_EQ(c.getPreviousMainTitle(), "Jobs");
    c.storePreviousMainTitle("");
    EXPECT_EQ(c.getPreviousMainTitle(), "");
    EXPECT_EQ(c.getProfilingStage(), "");
    QCoreApplication::setApplicationVersion(QString());
}

TEST_F(ControllerTest, SortingOptionIsReadOnlyWhenStored)
{
    notFirstStart();
    vx_Settings::instance()->setSortingJobsAuto(false);
    vexaQt& c = start();
    EXPECT_FALSE(c.isSortingJobsAuto());
    c.setSortingJobsAuto(true);
    EXPECT_TRUE(vx_Settings::instance()->sortingJobsAuto());
    vx_Settings::instance()->setSortingJobsAuto(false);
    c.loadOptions();
    EXPECT_FALSE(c.isSortingJobsAuto());
    vx_Settings::instance()->remove("sortingJobsAuto");
    c.loadOptions();
    EXPECT_FALSE(c.isSortingJobsAuto()); // unchanged without a stored value
    c.saveOptions();
    EXPECT_TRUE(vx_Settings::instance()->containsSortingJobsAuto());
    EXPECT_FALSE(vx_Settings::instance()->sortingJobsAuto());
}

} // namespace

// A save of a new job on a FAT stick (a disk through FUSE) killed while it wrote the copy of the job
// that the register keeps, the copy cut short: the start tells the hidden file as the whole of the
// job "B", with a whole copy it wrote anew from that file; once the user chose END NOTE (having
// removed that copy, or not), the next start tells nothing, the register holds no file and no
// folder, and of the copies only the one told and kept by the user is left.
TEST_F(StartAfterASaveKilledHoldingItsName, ASaveKilledWhileItCopiesTheJobIsToldByItsJobAndLeavesNothingBehind)
{
    const QByteArray big = job + QByteArray(100 * 1024, '\n');
    quint32 id = 0xc1a1e100;
    for (const bool copyRemoved : {false, true}) {
        SCOPED_TRACE(copyRemoved ? "the copy removed by the user" : "the copy kept");
        const QString temp = jobsDir() + QStringLiteral("/.vx-%1.tmp").arg(++id, 8, 16, QLatin1Char('0'));
        const QString copy = keptCopyOf(id, "B.xml");
        const VxDiskWithoutProof fuse;
        ASSERT_EQ(vxSaveAsNewKilledWritingItsCopy(target, id, true, big), 'w');
        ++vxMountNumber;
        vexaQt& c = start();
        EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "Unfinished Save Kept");
        const QString message = c.m_currentJob.value("alertWarningMessage").toString();
        EXPECT_TRUE(message.contains(temp + "\nIt holds the whole of the job \"B\" as it was being saved. A copy of it is kept at "
                                     + copy + ", and stays there when this note ends."))
            << message.toStdString();
        EXPECT_EQ(vxReadFile(copy), big);
        if (copyRemoved) {
            ASSERT_TRUE(QFile::remove(copy));
        }
        c.alertAction("Warning");
        c.alertClosed("Warning");
        vexaQt& after = start();
        EXPECT_EQ(after.m_currentJob.value("alertWarningTitle").toString().toStdString(), "");
        EXPECT_EQ(QDir(vx_platform::unfinishedSavesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList());
        EXPECT_EQ(QDir(vx_platform::handedOverCopiesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  copyRemoved ? QStringList() : QStringList{QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'))});
        // The next case begins as this one did.
        ASSERT_TRUE(QFile::remove(temp));
        QDir(vx_platform::handedOverCopiesFolder()).removeRecursively();
        mController->releaseJobs();
    }
}

// A save of job A over its file on a FAT stick (a disk through FUSE, which proves no file the
// save's) killed while it wrote the new file: the start keeps the hidden file, which may hold part
// of the job, and the note names the job it was saving.
TEST_F(StartAfterASaveKilledHoldingItsName, ThePartOfAJobAKilledSaveLeftIsToldByTheJobsName)
{
    const VxDiskWithoutProof fuse;
    const pid_t child = vxSaveHeldInAChild(jobsDir() + "/A.xml");
    ASSERT_GT(child, 0);
    vxKillChild(child);
    const QStringList left = QDir(jobsDir()).entryList({".vx-*.tmp"}, QDir::Files | QDir::Hidden | QDir::System);
    ASSERT_EQ(left.size(), 1);
    vexaQt& c = start();
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString().toStdString(), "Unfinished Save Kept");
    const QString message = c.m_currentJob.value("alertWarningMessage").toString();
    EXPECT_TRUE(message.contains(jobsDir() + "/" + left.first() + "\nIt may hold part of the job \"A\" as it was being saved."))
        << message.toStdString();
}
