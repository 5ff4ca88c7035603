// The job and set files the controller saves keep what the user set on the files they replace:
// their mode and group, and a link (a chain of links) stays while the file it names is replaced.
// A save whose folder the disk fails to record is a save, and the error is told: of a job, and of
// the sample job's files at a first start. A save under a new name keeps a file another window
// made at the name while it wrote, and the name is asked about as one found there before; so
// do the sample job's file and the copies of the shipped templates. On a disk that keeps no modes
// jobs and sets save again.

#include "ControllerTestSupport.h"

#include "platform/FileBeside.h"
#include "vx_SampleJob.h"
#include "vx_folder_sync_fault.h"
#include "vx_rename_race.h"
#include "vx_save_keeps_file.h"

namespace {

class SavesKeepTheFile : public ControllerTest
{
protected:
    QString elsewhere(const char* name) const
    {
        const QString dir = QString::fromStdString(vxTestSandbox()) + "/" + name;
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    }
};

} // namespace

TEST_F(SavesKeepTheFile, JobAndSetFiles)
{
    notFirstStart();
    vexaQt& c = start();
    // The job: made by a save, current, and saved again as the job this window read (the file is
    // the user's to change meanwhile: the save goes over it as the user said).
    c.setCurrentJob("New Job", "new job", true);
    c.m_currentJob.insert("name", "Studio");
    ASSERT_TRUE(c.saveCurrentJob(false));
    ASSERT_TRUE(c.setCurrentJob("Studio", "tileView", false));
    c.refreshCurrentJob4UI();
    const QString jobPath = jobsDir() + "/Studio.xml";
    const QStringList jobFaults = vxSaveKeepsModeAndLinks(jobPath, elsewhere("job elsewhere"), [&] {
        c.consentToSaveJobOver("Studio");
        c.m_currentJob.insert("name", "Studio");
        return c.saveCurrentJob(false);
    });
    EXPECT_TRUE(jobFaults.isEmpty()) << jobFaults.join('\n').toStdString();

    const QString setPath = vx_Application::setsDirPath() + "/Night.xml";
    const QStringList setFaults = vxSaveKeepsModeAndLinks(setPath, elsewhere("set elsewhere"), [&] {
        c.consentToSaveSetOver("Night");
        return c.saveSet("Night");
    });
    EXPECT_TRUE(setFaults.isEmpty()) << setFaults.join('\n').toStdString();
}

// A new job, a job saved over its file, a copy of a job, a new set and a copy of a set whose
// folder the disk fails to record after the rename: each file is in place, so it is saved (the
// job listed), and the window says what the disk reported as a warning, which leaves the page's
// road as after any save (a critical alert there ends it).
TEST_F(SavesKeepTheFile, AFolderTheDiskFailsToRecordIsToldWithTheFileSaved)
{
    notFirstStart();
    vexaQt& c = start();
    struct Case
    {
        const char* what;
        QString file;
        std::function<bool()> save;
    };
    const QString sets = vx_Application::setsDirPath();
    const Case cases[] = {
        {"a new job", jobsDir() + "/Studio.xml",
         [&] {
             c.setCurrentJob("New Job", "new job", true);
             c.m_currentJob.insert("name", "Studio");
             return c.saveCurrentJob(false);
         }},
        {"a job saved again", jobsDir() + "/Studio.xml",
         [&] {
             c.jobInUse()->mInfo.mCompany = "Mine";
             return c.saveCurrentJob(false);
         }},
        {"a copy of a job", jobsDir() + "/Studio Copy.xml", [&] { return c.duplicateJob("Studio", "Studio Copy"); }},
        {"a new set", sets + "/Night.xml", [&] { return c.saveSet("Night"); }},
        {"a copy of a set", sets + "/Night Copy.xml", [&] { return c.duplicateSet("Night", "Night Copy"); }},
    };
    QDir().mkpath(sets);
    for (const Case& save : cases) {
        SCOPED_TRACE(save.what);
        c.m_currentJob.insert("alertWarningTitle", QString());
        c.alertClosed("Warning");
        vxFolderSyncError = EIO;
        const bool saved = save.save();
        vxFolderSyncError = 0;
        EXPECT_TRUE(saved);
        EXPECT_TRUE(QFileInfo(save.file).isFile());
        EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "");
        EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "Saved With a Disk Error");
        EXPECT_EQ(c.m_currentJob.value("alertWarningMessage").toString(),
                  "The file \"" + save.file + "\" was written, but the disk reported an error while recording "
                  "it: it may be lost if the computer stops now.");
    }
    EXPECT_EQ(jobNames(), QStringList({"Studio", "Studio Copy"}));
    EXPECT_EQ(c.m_currentJob.value("expertSetName").toString(), "Night");
    EXPECT_EQ(c.m_allSets.value("list").toString(), "Night Copy|Night");
}

// Save as, a new job, a copy of a job, a new set and a copy of a set, each under a name whose
// file another window makes after the save looked and before its file is put in place (so also
// where the file system cannot refuse in a rename): that file is kept as it was, the save answers
// false without an alert, and the name is one the page asks about (OVERWRITE or RENAME); after
// OVERWRITE the save goes over it.
TEST_F(SavesKeepTheFile, ANameMadeWhileSavingIsKeptAndAskedAbout)
{
    notFirstStart();
    writeJob("Studio");
    vexaQt& c = start();
    struct Case
    {
        const char* what;
        bool isSet;
        std::function<bool(const QString& name)> save;
    };
    const Case cases[] = {
        {"save as", false,
         [&](const QString& name) {
             c.setCurrentJob("Studio", "tileView", false);
             c.m_currentJob.insert("name", name);
             return c.saveCurrentJob(false);
         }},
        {"a new job", false,
         [&](const QString& name) {
             c.setCurrentJob("New Job", "new job", true);
             c.m_currentJob.insert("name", name);
             return c.saveCurrentJob(false);
         }},
        {"a copy of a job", false, [&](const QString& name) { return c.duplicateJob("Studio", name); }},
        {"a new set", true, [&](const QString& name) { return c.saveSet(name); }},
        {"a copy of a set", true, [&](const QString& name) { return c.duplicateSet(QString(), name); }},
    };
    int n = 0;
    for (const int refusal : {0, EINVAL}) {
        for (const Case& save : cases) {
            SCOPED_TRACE(std::string(save.what) + (refusal ? ", through a link" : ""));
            const QString name = QStringLiteral("Copy %1").arg(++n);
            const QString path = (save.isSet ? vx_Application::setsDirPath() : jobsDir()) + "/" + name + ".xml";
            ASSERT_FALSE(QFileInfo::exists(path));
            c.m_currentJob.insert("alertCriticalTitle", QString());
            c.alertClosed("Critical");
            vxNoReplaceRefusal = refusal;
            vxBeforeRename = [&](const char* to) {
                if (QFile::decodeName(to) == path)
                    vxWriteFile(path, "another window's");
            };
            const bool saved = save.save(name);
            vxBeforeRename = nullptr;
            vxNoReplaceRefusal = 0;
            EXPECT_FALSE(saved);
            EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), QString());
            EXPECT_EQ(vxReadFile(path).toStdString(), "another window's");
            EXPECT_TRUE(save.isSet ? c.doesSetExist(name) : c.doesJobExist(name));
            if (!save.isSet) {
                EXPECT_FALSE(jobNames().contains(name));
            }
            // OVERWRITE
            if (save.isSet)
                c.consentToSaveSetOver(name);
            else
                c.consentToSaveJobOver(name);
            EXPECT_TRUE(save.save(name));
            EXPECT_NE(vxReadFile(path).toStdString(), "another window's");
            if (!save.isSet) {
                EXPECT_TRUE(jobNames().contains(name));
            }
        }
    }
}

// A first start whose disk fails to record the folders of the sample's files: the copies and the
// job file are in place, so the sample job is installed (no later start tries again), and the
// start says what the disk reported, naming each file.
TEST_F(SavesKeepTheFile, ASampleJobTheDiskFailsToRecordIsInstalledAndSaysSo)
{
    vxFolderSyncError = EIO;
    vexaQt& c = start();
    vxFolderSyncError = 0;
    EXPECT_EQ(jobNames(), QStringList{cSampleJobName});
    EXPECT_FALSE(vx_Settings::instance()->sampleJobPending());
    const QString templates = vx_Application::templatesDirPath();
    EXPECT_TRUE(QFileInfo(templates + "/Samples/" + cSampleShotFile).isFile());
    EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString(), "");
    EXPECT_EQ(c.m_currentJob.value("alertWarningTitle").toString(), "Saved With a Disk Error");
    const QString message = c.m_currentJob.value("alertWarningMessage").toString();
    EXPECT_TRUE(message.startsWith("Files were written, but the disk reported an error while recording them: they "
                                   "may be lost if the computer stops now. The files:\n\""))
        << message.toStdString();
    for (const QString& file : {templates + "/Samples/" + cSampleShotFile,
                                templates + "/Targets/" + cSampleTemplateName + ".xml", jobsDir() + "/Sample.xml"})
        // each on a line of its own
        EXPECT_TRUE(message.contains("\n\"" + file + "\"")) << file.toStdString();
}

// The sample job is put in place only where no job file of its name is there: one another
// program makes at the name while the sample's is written stays as it was, and the reason is said.
TEST_F(SavesKeepTheFile, ASampleJobKeepsAJobFileMadeAtItsNameMeanwhile)
{
    notFirstStart();
    start();
    ASSERT_TRUE(vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(), vx_Application::templatesDirPath()));
    const QString path = jobsDir() + "/" + cSampleJobName + ".xml";
    ASSERT_FALSE(QFileInfo::exists(path));
    for (const int refusal : {0, EINVAL}) {
        QFile::remove(path);
        vxNoReplaceRefusal = refusal;
        vxBeforeRename = [&](const char* to) {
            if (QFile::decodeName(to) == path)
                vxWriteFile(path, "the user's own job");
        };
        QString why;
        const bool installed = vx_installSampleJob(vx_Application::templatesDirPath(), jobsDir(),
                                                   vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath(), &why);
        vxBeforeRename = nullptr;
        vxNoReplaceRefusal = 0;
        EXPECT_FALSE(installed) << refusal;
        EXPECT_EQ(vxReadFile(path).toStdString(), "the user's own job") << refusal;
        EXPECT_EQ(why.toStdString(),
                  "\"" + path.toStdString() + "\" is there already and is not the sample job; move or rename it")
            << refusal;
        for (const QString& name : QDir(jobsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_FALSE(vx_platform::isFileBesideName(name)) << name.toStdString();
    }
}

// On a disk that keeps no file modes (FAT answers fchmod with ENOSYS through FUSE, EPERM in the
// kernel) a job and a set are saved again and again, without a word of failure.
TEST_F(SavesKeepTheFile, JobsAndSetsSaveAgainWhereTheDiskKeepsNoModes)
{
    notFirstStart();
    vexaQt& c = start();
    for (const int refusal : {ENOSYS, EPERM}) {
        SCOPED_TRACE(std::strerror(refusal));
        const QString name = refusal == ENOSYS ? "Studio" : "Night";
        vxModeRefusal = refusal;
        c.m_currentJob.insert("alertCriticalTitle", QString());
        c.alertClosed("Critical");
        c.setCurrentJob("New Job", "new job", true);
        c.m_currentJob.insert("name", name);
        EXPECT_TRUE(c.saveCurrentJob(false));
        EXPECT_TRUE(c.setCurrentJob(name, "tileView", false));
        c.refreshCurrentJob4UI();
        for (int again = 0; again < 2; ++again) {
            c.consentToSaveJobOver(name);
            c.m_currentJob.insert("name", name);
            EXPECT_TRUE(c.saveCurrentJob(false)) << again;
        }
        EXPECT_TRUE(c.saveSet(name));
        for (int again = 0; again < 2; ++again) {
            c.consentToSaveSetOver(name);
            EXPECT_TRUE(c.saveSet(name)) << again;
        }
        vxModeRefusal = 0;
        EXPECT_EQ(c.m_currentJob.value("alertCriticalTitle").toString().toStdString(), "");
        EXPECT_TRUE(jobNames().contains(name));
        EXPECT_TRUE(QFileInfo(vx_Application::setsDirPath() + "/" + name + ".xml").isFile());
    }
}

// The shipped templates are copied only where no file of their name is there: one another program
// makes at a copy's name while the copy is written stays as it was (so also where the file system
// cannot refuse in a rename), and the other copies are made.
TEST_F(SavesKeepTheFile, TemplateCopiesKeepAFileMadeAtTheirNameMeanwhile)
{
    notFirstStart();
    start();
    const QString shipped = vx_Application::shippedTemplatesDirPath();
    for (const int refusal : {0, EINVAL}) {
        SCOPED_TRACE(refusal);
        const QString templates = elsewhere(refusal ? "templates through a link" : "templates");
        QString taken;
        vxNoReplaceRefusal = refusal;
        vxBeforeRename = [&](const char* to) {
            if (taken.isEmpty() && QFile::decodeName(to).startsWith(templates + "/")) {
                taken = QFile::decodeName(to);
                vxWriteFile(taken, "the user's own template");
            }
        };
        const bool installed = vx_installShippedTemplates(shipped, templates);
        vxBeforeRename = nullptr;
        vxNoReplaceRefusal = 0;
        EXPECT_TRUE(installed);
        ASSERT_FALSE(taken.isEmpty());
        EXPECT_TRUE(vxReadFile(taken) == "the user's own template") << taken.toStdString();
        QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString copy = templates + "/" + QDir(shipped).relativeFilePath(it.next());
            if (copy != taken) {
                EXPECT_TRUE(vxReadFile(copy) == vxReadFile(it.filePath())) << copy.toStdString();
            }
        }
        QDirIterator left(templates, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (left.hasNext())
            EXPECT_FALSE(vx_platform::isFileBesideName(QFileInfo(left.next()).fileName())) << left.filePath().toStdString();
    }
}
