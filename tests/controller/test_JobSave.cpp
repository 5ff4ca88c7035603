// Saving the current job (new and renamed jobs, refused names, failed writes, the run-time state
// a renamed job keeps), the checks before a save, and duplicating, deleting and reloading jobs.

#include "ControllerTestSupport.h"
#include "NamesOfNoFile.h"

#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <tiffio.h>

#include <atomic>
#include <functional>
#include <vector>
#include "platform/FileBeside.h"
#include "vx_full_disk.h"
#include "vx_name_held.h"
#include "vx_test_tiff.h"
#include "vx_wait.h"

// The seams of vx_rename_race.h, which one file of the test program brings.
extern std::atomic<int> vxNoReplaceRefusal;
extern std::atomic<int> vxLinkRefusal;
extern std::function<int(int fd)> vxBeforeLease;

namespace {

class JobSaveTest : public ControllerTest
{
protected:
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QString xpath(const QString& file, const QString& path)
    {
        const ToolRun run = runTool("xmllint", {"--xpath", "string(" + path + ")", file});
        if (run.exitCode != 0) return "<xmllint failed>";
        return QString::fromUtf8(run.out).trimmed();
    }
    static bool wellFormed(const QString& file) { return runTool("xmllint", {"--noout", file}).exitCode == 0; }
    vx_Job* job(const QString& name) const
    {
        int index, enabled;
        return qobject_cast<vx_Job*>(mController->findJob(name, index, enabled));
    }
    vx_Job* current() const { return qobject_cast<vx_Job*>(mController->currentJobObject()); }
    QString jobFile(const QString& name) const { return jobsDir() + "/" + name + ".xml"; }
    void makeCurrent(const QString& name)
    {
        ASSERT_TRUE(mController->setCurrentJob(name, "tileView", false));
        mController->refreshCurrentJob4UI();
    }
    bool save(const QString& name)
    {
        mController->m_currentJob.insert("name", name);
        return mController->saveCurrentJob(false);
    }
    QVariant key(const char* name) const { return mController->m_currentJob.value(QLatin1String(name)); }
};


TEST_F(JobSaveTest, ANewJobFromTheWorkingJob)
{
    notFirstStart();
    vexaQt& c = start();
    c.setCurrentJob("New Job", "new job", true);
    auto* t = new vx_targetInfo();
    t->mName = t->mModel = "W";
    c.jobInUse()->mTargets.setTargetInfo(t);
    c.jobInUse()->mInfo.mCreator = "Ann";
    vx_JobListIF* before = c.jobList();

    ASSERT_TRUE(save("Studio"));
    EXPECT_TRUE(wellFormed(jobFile("Studio")));
    EXPECT_EQ(xpath(jobFile("Studio"), "/Job/Job_ID"), "Studio");
    EXPECT_EQ(c.jobList(), before) << "the list is kept: only the new file is read into it";
    EXPECT_EQ(jobNames(), QStringList({"Studio"}));
    ASSERT_TRUE(current());
    EXPECT_EQ(current()->humanReadableJobName(), "Studio");
    EXPECT_EQ(current()->mInfo.mCreator, "Ann");
    ASSERT_EQ(current()->mTargets.mTargetInfos.size(), 1);
    EXPECT_EQ(current()->mTargets.mTargetInfos[0]->mName, "W");
    // The script's return to the overview right after is ignored.
    EXPECT_TRUE(c.setCurrentJob("other", "afterSave", false));
    EXPECT_EQ(current()->humanReadableJobName(), "Studio");

    // A dotted name is written whole and read back whole.
    ASSERT_TRUE(save("A.B"));
    EXPECT_TRUE(QFileInfo::exists(jobFile("A.B")));
    EXPECT_TRUE(job("A.B"));
    EXPECT_EQ(current()->humanReadableJobName(), "A.B");
}

// A new job saved on a disk that keeps no modes and cannot refuse in a rename (FAT, exFAT through
// FUSE) while another program has its name open to write: the save fails with its cause, its
// whole file waiting beside the name for the next start. Saved again under that name, at once or
// after OVERWRITE, or copied to it, the name is no job's: the save says an earlier save of the
// program's own holds it and names the hidden file, and nothing changes. A start while the other
// program still has the name open tells that file among the files not listed, as the waiting
// save's; once it let go, the next start puts the job in place and it saves again.
TEST_F(JobSaveTest, ASaveUnderTheNameAnEarlierSaveWaitsWithSaysSo)
{
    notFirstStart();
    writeJob("Day");
    vexaQt& c = start();
    c.setCurrentJob("New Job", "new job", true);
    const vxNameHeldByAnotherProgram nameHeld;
    ASSERT_FALSE(save("Night"));
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
    EXPECT_TRUE(key("alertCriticalMessage").toString().contains("another program opened the name to write"));
    const QStringList hidden = QDir(jobsDir()).entryList({".vx-*.tmp"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(hidden.size(), 1);
    const QString temp = jobsDir() + "/" + hidden.first();
    const QByteArray held = read(jobFile("Night"));
    const std::string told = ("The name \"Night\" is held by an earlier save of this program that could not finish: "
                              "the hidden file " + temp + " holds what it saved, and the next start puts that at this "
                              "name. Save under another name now, or save again after the next start.")
                                 .toStdString();
    EXPECT_FALSE(c.doesJobExist("Night"));
    for (const char* road : {"save", "save after OVERWRITE", "duplicate"}) {
        SCOPED_TRACE(road);
        c.alertClosed("Critical");
        if (std::string(road) == "save after OVERWRITE") c.consentToSaveJobOver("Night");
        EXPECT_FALSE(std::string(road) == "duplicate" ? c.duplicateJob("Day", "Night") : save("Night"));
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
        EXPECT_EQ(key("alertCriticalMessage").toString().toStdString(), told);
        EXPECT_EQ(read(jobFile("Night")), held);
        EXPECT_EQ(read(temp).isEmpty(), false);
    }

    vexaQt& waiting = start();
    EXPECT_EQ(jobNames(), QStringList({"Day"}));
    EXPECT_EQ(waiting.m_currentJob.value("alertWarningTitle").toString(), "Unfinished Save Kept");
    waiting.alertClosed("Warning");
    EXPECT_EQ(waiting.m_currentJob.value("alertWarningTitle").toString(), "Jobs Not Listed");
    EXPECT_TRUE(waiting.m_currentJob.value("alertWarningMessage").toString().contains(
        jobFile("Night") + " (it holds the name for an earlier save of this program that waits to be finished: leave "
                           "it; the next start puts what the hidden file " + temp + " holds here)"))
        << waiting.m_currentJob.value("alertWarningMessage").toString().toStdString();

    vxBeforeLease = nullptr;
    vexaQt& later = start();
    EXPECT_EQ(jobNames(), QStringList({"Day", "Night"}));
    EXPECT_EQ(later.m_currentJob.value("alertWarningTitle").toString(), "");
    later.setCurrentJob("Night", "tileView", false);
    later.refreshCurrentJob4UI();
    EXPECT_TRUE(save("Night")) << key("alertCriticalMessage").toString().toStdString();
}

TEST_F(JobSaveTest, ARenameKeepsTheOldJobAndItsFile)
{
    writeJob("A");
    vexaQt& c = start();
    makeCurrent("A");
    current()->expertSettings()->valueChanged("observer", "10-Degree", false);
    current()->mInfo.mCompany = "Museum";
    const QByteArray old = read(jobFile("A"));

    ASSERT_TRUE(save("B"));
    EXPECT_EQ(read(jobFile("A")), old);
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
    vx_Job* b = job("B");
    ASSERT_TRUE(b);
    EXPECT_EQ(current(), b);
    EXPECT_EQ(b->expertSettings()->getItemValue("ExpertObserver"), "10-Degree");
    EXPECT_EQ(b->mInfo.mCompany, "Museum");
    ASSERT_EQ(b->mTargets.mTargetInfos.size(), 1);
    EXPECT_EQ(b->mTargets.mTargetInfos[0]->mName, "T");
    EXPECT_TRUE(wellFormed(jobFile("B")));

    // Saved under its own name: the list and its objects stay.
    vx_JobListIF* list = c.jobList();
    ASSERT_TRUE(save("B"));
    EXPECT_EQ(c.jobList(), list);
    EXPECT_EQ(current(), b);
    EXPECT_FALSE(c.isJobModified("B"));
}

TEST_F(JobSaveTest, RefusedNamesTouchNoFile)
{
    writeJob("A");
    vexaQt& c = start();
    makeCurrent("A");
    const QString data = jobsDir() + "/..";
    const QStringList before = checksums(data);
    vx_JobListIF* list = c.jobList();
    for (const QString& name : {QString(""), QString("."), QString("../x"), QString("a/b"), QString("a|b"), QString("a\x1f"),
                               // blanks only, listed as no name at all
                               QString("   "), QString(" ")}) {
        SCOPED_TRACE(name.toStdString());
        // the user closed the alerts of the name before, each in turn
        while (!key("alertCriticalTitle").toString().isEmpty()) {
            c.m_currentJob.insert("alertCriticalTitle", QString());
            c.alertClosed("Critical");
        }
        EXPECT_FALSE(save(name));
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
        // a name of blanks is told as none, not shown between quotes
        if (name.trimmed().isEmpty())
            EXPECT_EQ(key("alertCriticalMessage").toString(), "The name is empty or holds only spaces: type a name.");
        else
            EXPECT_TRUE(key("alertCriticalMessage").toString().contains(name));
        EXPECT_FALSE(c.duplicateJob("A", name));
        EXPECT_EQ(checksums(data), before);
        EXPECT_EQ(c.jobList(), list);
        EXPECT_EQ(current(), job("A"));
    }
}

// A save as new or a copy under the name of what no job can be read from nor saved over (a
// folder, a FIFO, a file that cannot be read, one too large to be read) is not asked about as a
// job that is there, nor written over once the user said OVERWRITE: it is refused, saying what is
// there and where. Nothing in the folder changes.
TEST_F(JobSaveTest, ASaveUnderTheNameOfWhatHoldsNoJobSaysWhatIsThere)
{
    writeJob("A");
    ASSERT_NO_FATAL_FAILURE(makeNamesOfNoFile(jobsDir()));
    notFirstStart();
    vexaQt& c = start();
    makeCurrent("A");
    // the start told them: read
    c.alertClosed("Warning");
    expectSavesRefused(
        c, jobsDir(), "job", [&](const QString& name) { return c.doesJobExist(name); },
        [&](const QString& name) { c.consentToSaveJobOver(name); },
        {{"save as new", [&](const QString& name) { return save(name); }},
         {"duplicate", [&](const QString& name) { return c.duplicateJob("A", name); }}});
    EXPECT_EQ(jobNames(), QStringList({"A"}));
}

TEST_F(JobSaveTest, AFailedWriteIsNoSave)
{
    writeJob("A");
    vexaQt& c = start();
    makeCurrent("A");
    // A folder in the way of the file: no user, root included, can write it.
    ASSERT_TRUE(QDir().mkpath(jobFile("B")));
    const QStringList before = checksums(jobsDir());
    vx_JobListIF* list = c.jobList();
    vx_Job* a = current();
    // Something of the name is there: only the user's OVERWRITE leads to the write.
    c.consentToSaveJobOver("B");
    EXPECT_FALSE(save("B"));
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
    EXPECT_EQ(c.jobList(), list);
    EXPECT_EQ(current(), a);
    EXPECT_EQ(jobNames(), QStringList({"A"}));
    EXPECT_EQ(checksums(jobsDir()), before);
    // Nor is a duplicate onto it.
    c.m_currentJob.insert("alertCriticalTitle", QString());
    c.alertClosed("Critical");
    c.consentToSaveJobOver("B");
    EXPECT_FALSE(c.duplicateJob("A", "B"));
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
    EXPECT_EQ(c.jobList(), list);
}

// On a full disk a job or set save keeps the file as it was and says why in words; nothing of the
// save is left in the folders.
TEST_F(JobSaveTest, AFullDiskKeepsJobsAndSetsAndSaysWhy)
{
    const QString base = QString::fromStdString(vxTestSandbox()) + "/fulldisk-jobs";
    for (const VxFullDiskKind kind : VxFullDisk::kinds(base + "/probe")) {
        SCOPED_TRACE(vxFullDiskName(kind));
        if (mController) mController->releaseJobs();
        const QString data = base + "/" + vxFullDiskName(kind);
        qputenv("XDG_DATA_HOME", data.toUtf8());
        VxFullDisk disk(kind, data, 1024 * 1024);
        ASSERT_TRUE(disk.ready());
        notFirstStart();
        writeJob("A");
        vexaQt& c = start();
        ASSERT_TRUE(c.duplicateSet(QString(), "Studio"));
        makeCurrent("A");
        const QString setFile = vx_Application::setsDirPath() + "/Studio.xml";
        const QByteArray job = read(jobFile("A")), set = read(setFile);
        ASSERT_TRUE(disk.fill(0));
        const QString reason = ": " + vx_platform::saveFailureText(disk.error()) + ".";

        EXPECT_FALSE(save("A"));
        EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
        EXPECT_TRUE(key("alertCriticalMessage").toString().endsWith(reason)) << key("alertCriticalMessage").toString().toStdString();
        EXPECT_EQ(read(jobFile("A")), job);
        // the user closed it
        c.m_currentJob.insert("alertCriticalMessage", QString());
        c.m_currentJob.insert("alertCriticalTitle", QString());
        c.alertClosed("Critical");
        c.consentToSaveSetOver("Studio");
        EXPECT_FALSE(c.duplicateSet(QString(), "Studio"));
        EXPECT_TRUE(key("alertCriticalMessage").toString().endsWith(reason)) << key("alertCriticalMessage").toString().toStdString();
        EXPECT_EQ(read(setFile), set);
        EXPECT_EQ(QDir(jobsDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"A.xml"});
        EXPECT_EQ(QDir(vx_Application::setsDirPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"Studio.xml"});
        mController->releaseJobs();
        mController.reset();
    }
}

// A name of the longest length saves again and again; one past it is refused with the limit.
TEST_F(JobSaveTest, NamesOfTheLongestLengthSaveEveryTime)
{
    writeJob("A");
    vexaQt& c = start();
    makeCurrent("A");
    const QString longest(255 - 4, QLatin1Char('n'));
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(save(longest)) << round << " " << key("alertCriticalMessage").toString().toStdString();
        // the copies after the first go over the one before, as the user said
        c.consentToSaveSetOver(longest);
        EXPECT_TRUE(c.duplicateSet(QString(), longest)) << round;
    }
    c.m_currentJob.insert("alertCriticalMessage", QString());
    EXPECT_FALSE(save(longest + "n"));
    EXPECT_TRUE(key("alertCriticalMessage").toString().contains("is too long: a file name can hold at most 255 bytes"))
        << key("alertCriticalMessage").toString().toStdString();
}

TEST_F(JobSaveTest, ARenamedJobKeepsItsLoadedShot)
{
    writeJob("A");
    start();
    makeCurrent("A");
    const QString shot = write16BitTiff(QString::fromStdString(vxTestSandbox()) + "/save-shot.tif", 40, 30);
    ASSERT_FALSE(shot.isEmpty());
    current()->mTargets.mTargetInfos[0]->addShot(shot);
    QSignalSpy loaded(current(), &vx_JobIF::chartImageLoaded);
    current()->setChartImageFilePath(shot);
    ASSERT_TRUE(loaded.wait(kVxWaitMs));
    ASSERT_TRUE(loaded.takeFirst().at(0).toBool());
    current()->setProfileName("Profile One");

    ASSERT_TRUE(save("Renamed"));
    vx_Job* renamed = current();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->humanReadableJobName(), "Renamed");
    EXPECT_EQ(renamed->chartImageFilePath(0), shot);
    EXPECT_EQ(renamed->imageSize(), QSize(40, 30));
    EXPECT_EQ(renamed->profileName(), "Profile One");
    EXPECT_EQ(renamed->mTargets.mTargetInfos[0]->mShots, QStringList({shot}));
    // The job it was saved from is still in the list, read from its file.
    ASSERT_TRUE(job("A"));
    EXPECT_TRUE(job("A")->chartImageFilePath(0).isEmpty());
}

TEST_F(JobSaveTest, ChecksBeforeASave)
{
    writeJob("A");
    writeJob("B");
    vexaQt& c = start();
    EXPECT_TRUE(c.doesJobExist("A"));
    EXPECT_FALSE(c.doesJobExist("Z"));
    EXPECT_FALSE(c.isJobModified("A"));
    EXPECT_FALSE(c.isJobModified("Z"));
    job("A")->expertSettings()->lockChanged("observer", true);
    EXPECT_TRUE(c.isJobModified("A"));
    // Job files keep the info texts: an edit of one is a change.
    EXPECT_FALSE(c.isJobModified("B"));
    job("B")->mInfo.mCity = "Bern";
    EXPECT_TRUE(c.isJobModified("B"));
    ASSERT_TRUE(QFile::remove(jobFile("B")));
    EXPECT_FALSE(c.doesJobExist("B"));
    EXPECT_TRUE(c.isJobModified("B"));

    struct Case
    {
        const char* illuminant;
        int fields;
        bool refused;
    };
    const Case table[] = {{"As Shot", 4, false}, {"As Shot", 36, false},
                          {"D65 + Std. Illuminant A", 4, true}, {"D65 + Std. Illuminant A", 36, false}};
    makeCurrent("A");
    for (const Case& k : table) {
        SCOPED_TRACE(std::string(k.illuminant) + " " + std::to_string(k.fields));
        current()->expertSettings()->valueChanged("cameraIlluminant", k.illuminant, false);
        current()->mTargets.mTargetInfos[0]->mReferenceData = QString("CGATS.17\nNUMBER_OF_FIELDS %1\n").arg(k.fields);
        EXPECT_EQ(c.isJobD65StdAWithoutSpectral("ignored"), k.refused);
    }
}

TEST_F(JobSaveTest, DuplicateDeleteAndReload)
{
    writeJob("A");
    writeJob("B");
    vexaQt& c = start();
    c.jobDisabled("B");
    c.saveSortedJobsList();

    ASSERT_TRUE(c.duplicateJob("A", "A Copy"));
    EXPECT_EQ(xpath(jobFile("A Copy"), "/Job/Job_ID"), "A");
    EXPECT_EQ(xpath(jobFile("A Copy"), "/Job/Job_HumanReadable"), "A Copy");
    ASSERT_TRUE(job("A Copy"));
    EXPECT_TRUE(job("A Copy")->mEnabled);
    EXPECT_EQ(current(), job("A Copy"));
    // Both sorted lists end with the copy, in the settings file itself.
    const QString conf = QSettings().fileName();
    vx_Settings::destroyInstance();
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << conf.toStdString();
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("autoJobsList=A|B|A Copy\n")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("fixedJobsList=A|B|A Copy\n")) << stored.toStdString();

    // Onto another job's name: refused without a word (the page asks), until the user said so.
    const QByteArray b = read(jobFile("B"));
    EXPECT_FALSE(c.duplicateJob("A", "B"));
    EXPECT_EQ(read(jobFile("B")), b);
    EXPECT_EQ(key("alertCriticalTitle").toString(), "");
    EXPECT_FALSE(c.duplicateJob("Z", "Y"));
    EXPECT_FALSE(QFileInfo::exists(jobFile("Y")));

    // A copy onto a name the stored disabled list holds is disabled.
    c.deleteJob("A Copy");
    c.deleteJob("B");
    EXPECT_FALSE(QFileInfo::exists(jobFile("A Copy")));
    EXPECT_FALSE(QFileInfo::exists(jobFile("B")));
    EXPECT_EQ(jobNames(), QStringList({"A"}));
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "B");
    ASSERT_TRUE(c.duplicateJob("A", "B"));
    EXPECT_FALSE(job("B")->mEnabled);
    c.deleteJob("B");
    EXPECT_EQ(vx_Settings::instance()->disabledJobsList(), "B");
    EXPECT_EQ(c.currentJobObject(), nullptr);

    // Reload drops an unsaved selection and makes the job current.
    auto* extra = new vx_targetInfo();
    extra->mName = "Extra";
    job("A")->mTargets.setTargetInfo(extra);
    c.reloadJob("A");
    EXPECT_EQ(current(), job("A"));
    ASSERT_EQ(current()->mTargets.mTargetInfos.size(), 1);
    EXPECT_EQ(current()->mTargets.mTargetInfos[0]->mName, "T");
}

// A save under a name that is not the file this window read (save as, a new job, a duplicate)
// replaces no file of that name unasked, whether the list holds it or another window made it after
// the list was read. Refused without a word of its own, the page asks; once the user said so, the
// file is replaced. A link to nowhere is refused in words, asked or not: a write through it would
// make a file elsewhere.
TEST_F(JobSaveTest, ASaveUnderAnotherNameReplacesAFileOfItOnlyWhenTheUserSaidSo)
{
    writeJob("A");
    for (const char* way : {"save as", "new job", "duplicate"}) writeJob(QString("Listed ") + way);
    vexaQt& c = start();
    const QString nowhere = QString::fromStdString(vxTestSandbox()) + "/nowhere/job.xml";
    struct Way
    {
        const char* name;
        std::function<bool(const QString&)> save;
    };
    // each way writes the company "Mine"
    const Way ways[] = {
        {"save as",
         [&](const QString& name) {
             c.setCurrentJob("A", "tileView", true);
             current()->mInfo.mCompany = "Mine";
             return save(name);
         }},
        {"new job",
         [&](const QString& name) {
             c.setCurrentJob("New Job", "new job", true);
             c.jobInUse()->mInfo.mCompany = "Mine";
             return save(name);
         }},
        {"duplicate",
         [&](const QString& name) {
             job("A")->mInfo.mCompany = "Mine";
             return c.duplicateJob("A", name);
         }},
    };
    for (const Way& way : ways) {
        for (const char* there : {"Listed", "Elsewhere", "Link"}) {
            const QString name = QString(there) + " " + way.name;
            SCOPED_TRACE(name.toStdString());
            const QString file = jobFile(name);
            if (QString(there) == "Elsewhere") writeJob(name);
            if (QString(there) == "Link") {
                ASSERT_TRUE(QFile::link(nowhere, file));
            }
            const bool link = QString(there) == "Link";
            EXPECT_EQ(job(name) != nullptr, QString(there) == "Listed");
            const QByteArray theirs = read(file);
            // a link to nowhere is no job to ask about: the save says what it is
            EXPECT_EQ(c.doesJobExist(name), !link);
            if (!job(name)) {
                EXPECT_TRUE(c.isJobModified(name));
            }
            c.m_currentJob.insert("alertCriticalTitle", QString());
            c.alertClosed("Critical");
            vx_JobListIF* list = c.jobList();

            EXPECT_FALSE(way.save(name));
            EXPECT_EQ(read(file), theirs);
            EXPECT_FALSE(QFileInfo::exists(nowhere));
            EXPECT_EQ(key("alertCriticalTitle").toString(), QString(link ? "Cannot Save Job" : ""));
            EXPECT_EQ(c.jobList(), list);
            // a consent is for the name it was given for, once
            c.consentToSaveJobOver("Other");
            EXPECT_FALSE(way.save(name));
            EXPECT_EQ(read(file), theirs);

            if (link) {
                // OVERWRITE writes nothing through it either: the link stays, and leads nowhere
                c.consentToSaveJobOver(name);
                EXPECT_FALSE(way.save(name));
                EXPECT_FALSE(QFileInfo::exists(nowhere));
                EXPECT_TRUE(QFileInfo(file).isSymLink());
                while (!key("alertCriticalTitle").toString().isEmpty()) c.alertClosed("Critical");
                continue;
            }
            c.consentToSaveJobOver(name);
            ASSERT_TRUE(way.save(name));
            EXPECT_TRUE(wellFormed(file));
            EXPECT_EQ(xpath(file, "/Job/JobInfo/InfoCompany"), "Mine");
            EXPECT_EQ(xpath(file, "/Job/Job_HumanReadable"), name);
            ASSERT_TRUE(job(name));
        }
    }
}

// A job the user keeps outside the data folder, linked into the jobs folder, is listed; but a save
// as new or a copy under its name is refused in words, naming the link and where it leads, also
// once the user said OVERWRITE: it would replace that outside file. Neither changes it.
TEST_F(JobSaveTest, ALinkOutOfTheDataFolderTakesNoSaveUnderItsName)
{
    writeJob("A");
    writeJob("Shared");
    const QString outside = QString::fromStdString(vxTestSandbox()) + "/shared jobs/Shared.xml";
    QDir().mkpath(QFileInfo(outside).path());
    QFile::remove(outside);
    ASSERT_TRUE(QFile::rename(jobFile("Shared"), outside));
    ASSERT_TRUE(QFile::link(outside, jobFile("Shared")));
    const QByteArray theirs = read(outside);
    notFirstStart();
    vexaQt& c = start();
    EXPECT_EQ(jobNames(), QStringList({"A", "Shared"}));
    EXPECT_FALSE(c.doesJobExist("Shared")) << "nothing to ask: the save says why";
    const QString message = "The name \"Shared\" is held by " + jobFile("Shared")
                            + " (it is a link to a file outside the data folder: " + QFileInfo(outside).canonicalFilePath()
                            + "). A job cannot be saved under the name while it is there: move it out of the jobs "
                              "folder or rename it to use the name, or save under another name.";
    makeCurrent("A");
    for (bool consented : {false, true}) {
        for (bool copy : {false, true}) {
            SCOPED_TRACE(std::string(copy ? "copy" : "save as new") + (consented ? ", OVERWRITE" : ""));
            while (!key("alertCriticalTitle").toString().isEmpty()) c.alertClosed("Critical");
            if (consented) c.consentToSaveJobOver("Shared");
            EXPECT_FALSE(copy ? c.duplicateJob("A", "Shared") : save("Shared"));
            EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Save Job");
            EXPECT_EQ(key("alertCriticalMessage").toString().toStdString(), message.toStdString());
            EXPECT_EQ(read(outside), theirs);
            EXPECT_TRUE(QFileInfo(jobFile("Shared")).isSymLink());
        }
    }
}

TEST_F(JobSaveTest, AFileThatCannotBeRemovedKeepsTheList)
{
    writeJob("A");
    vexaQt& c = start();
    vx_JobListIF* list = c.jobList();
    // The job's file went; a folder of its name cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(jobFile("A")));
    ASSERT_TRUE(QDir().mkpath(jobFile("A")));
    c.deleteJob("A");
    EXPECT_EQ(key("alertCriticalTitle").toString(), "Cannot Delete Job");
    EXPECT_EQ(c.jobList(), list);
    EXPECT_EQ(jobNames(), QStringList({"A"}));
}

} // namespace

namespace {

// Two instances on one home folder: this one has read the jobs, the other saves one of them.
class TwoWindowsTest : public JobSaveTest
{
protected:
    // The other instance's save of the job: its company is company.
    QByteArray saveElsewhere(const QString& name, const QString& company)
    {
        vx_Job other(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath());
        other.readFromXML(jobFile(name));
        other.mInfo.mCompany = company;
        const QByteArray bytes = (other.makeExportXMLString() + "\n").toUtf8();
        EXPECT_FALSE(vxWriteFile(jobFile(name), bytes).isEmpty());
        return bytes;
    }
    // The job made current and edited here, then saved elsewhere: the save here is refused
    // without a word of its own (the page asks) and leaves the other's file.
    QByteArray editedHereAndSavedElsewhere(const QString& name)
    {
        makeCurrent(name);
        current()->mInfo.mCompany = "Mine";
        const QByteArray theirs = saveElsewhere(name, "Theirs");
        EXPECT_TRUE(mController->isJobChangedOnDisk(name));
        EXPECT_FALSE(save(name));
        EXPECT_EQ(read(jobFile(name)), theirs);
        EXPECT_EQ(key("alertCriticalTitle").toString(), "");
        return theirs;
    }
};

} // namespace

TEST_F(TwoWindowsTest, OwnSavesAskNothing)
{
    writeJob("A");
    vexaQt& c = start();
    makeCurrent("A");
    EXPECT_FALSE(c.isJobChangedOnDisk("A"));
    for (const char* company : {"One", "Two"}) {
        current()->mInfo.mCompany = company;
        ASSERT_TRUE(save("A")) << company;
        EXPECT_EQ(xpath(jobFile("A"), "/Job/JobInfo/InfoCompany"), company);
        EXPECT_FALSE(c.isJobChangedOnDisk("A")) << company;
    }
    // Another name is a new job: a file of that name is the question of an existing name, asked
    // whether the list holds the file or not.
    writeJob("B");
    const QByteArray theirs = read(jobFile("B"));
    EXPECT_FALSE(c.isJobChangedOnDisk("B"));
    EXPECT_TRUE(c.doesJobExist("B"));
    EXPECT_FALSE(save("B"));
    EXPECT_EQ(read(jobFile("B")), theirs);
    EXPECT_EQ(key("alertCriticalTitle").toString(), "");
}

// A job file another window made after this one read its list is no change of this window's job:
// the question of a change elsewhere is not asked for its name, nor for the job in use, and this
// window's own saves leave that file as it is. (Whether a save may take its name is the question
// of an existing name, tested with the saves under a new name.)
TEST_F(TwoWindowsTest, AFileMadeElsewhereIsNoChangeOfThisWindowsJob)
{
    writeJob("A");
    vexaQt& c = start();
    makeCurrent("A");
    writeJob("B");
    const QByteArray theirs = read(jobFile("B"));
    EXPECT_FALSE(c.isJobChangedOnDisk("B"));
    EXPECT_FALSE(c.isJobChangedOnDisk("A"));
    current()->mInfo.mCompany = "Mine";
    ASSERT_TRUE(save("A"));
    EXPECT_EQ(key("alertCriticalTitle").toString(), "");
    EXPECT_EQ(read(jobFile("B")), theirs);
    EXPECT_FALSE(c.isJobChangedOnDisk("B"));
}

TEST_F(TwoWindowsTest, EachAnswerDoesWhatItSays)
{
    for (const char* name : {"Keep", "Reload", "Cancel", "Removed"}) writeJob(name);
    vexaQt& c = start();

    // KEEP MINE: this window's edits go over the other's, once.
    editedHereAndSavedElsewhere("Keep");
    c.consentToSaveJobOver("Keep");
    ASSERT_TRUE(save("Keep"));
    EXPECT_EQ(xpath(jobFile("Keep"), "/Job/JobInfo/InfoCompany"), "Mine");
    EXPECT_FALSE(c.isJobChangedOnDisk("Keep"));
    saveElsewhere("Keep", "Theirs again");
    EXPECT_FALSE(save("Keep")) << "the consent was used up";
    EXPECT_EQ(xpath(jobFile("Keep"), "/Job/JobInfo/InfoCompany"), "Theirs again");

    // RELOAD: the job shows the other's save and is saved without a question after.
    editedHereAndSavedElsewhere("Reload");
    c.reloadJob("Reload");
    EXPECT_EQ(current()->mInfo.mCompany, "Theirs");
    EXPECT_FALSE(c.isJobChangedOnDisk("Reload"));
    current()->mInfo.mCreator = "Ann";
    ASSERT_TRUE(save("Reload"));
    EXPECT_EQ(xpath(jobFile("Reload"), "/Job/JobInfo/InfoCompany"), "Theirs");
    EXPECT_EQ(xpath(jobFile("Reload"), "/Job/JobInfo/InfoCreator"), "Ann");

    // CANCEL: nothing written, the edits stay here, and the next save asks again.
    const QByteArray theirs = editedHereAndSavedElsewhere("Cancel");
    EXPECT_EQ(current()->mInfo.mCompany, "Mine");
    EXPECT_FALSE(save("Cancel"));
    EXPECT_EQ(read(jobFile("Cancel")), theirs);

    // A file removed elsewhere counts as changed; KEEP MINE writes it anew.
    makeCurrent("Removed");
    ASSERT_TRUE(QFile::remove(jobFile("Removed")));
    EXPECT_TRUE(c.isJobChangedOnDisk("Removed"));
    EXPECT_FALSE(save("Removed"));
    EXPECT_FALSE(QFileInfo::exists(jobFile("Removed")));
    c.consentToSaveJobOver("Removed");
    ASSERT_TRUE(save("Removed"));
    EXPECT_TRUE(wellFormed(jobFile("Removed")));
}
