// Controller initialisation: the data side of the interface, set up once before the QML engine
// exists, the sorting option, and the UI metrics of the "props" map.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>

#include "Config.h"
#include "platform/FileBeside.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_SampleJob.h"
#include "vx_SavedWithDiskError.h"
#include "vx_Settings.h"
#include "vx_targetInfo.h"

namespace {

// A save killed halfway leaves its temporary beside the file it was to replace, and a save as new
// may leave the file that held its name. The saves list what they make while they run; at start,
// after saves that ended without cleaning up (vx_platform::cleanUpUnfinishedSaves), a temporary
// proven a save's whose new file was never whole, or was to replace a file that is still there, is
// removed; the whole new file of a save as new is put over the file that held its name (the save
// finished); a file that held a name for a new file that is gone is removed; a file that may hold
// a killed save's data and cannot be put in place is kept under its hidden name, and named in the
// log as a warning at every start while it is there; what lies in a folder that cannot be reached
// now (its disk absent) or is not proven the save's (another disk at its path) waits for a later
// start. No other file is touched. What the user is to be told, the returned list, is also told
// in the window, with the copy the program kept of a whole new file, until the user ends the note.
QList<vx_platform::KeptSave> cleanUpUnfinishedSaves()
{
    vx_platform::UnfinishedSavesCleanUp done = vx_platform::cleanUpUnfinishedSaves();
    // What a first start killed while it installed the sample left is the program's own: it goes
    // without a word, and this start installs the sample again.
    for (const QString& sample :
         vx_removeSampleLeftovers(&done.toTell, vx_Application::shippedTemplatesDirPath(),
                                  vx_Application::templatesDirPath(), vx_Application::jobsDirPath(),
                                  vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath()))
        done.kept.removeAll(sample);
    if (done.removed)
        qCDebug(vxController, "removed %d temporary file(s) of unfinished saves", done.removed);
    if (done.finished)
        qCDebug(vxController, "finished %d unfinished save(s) as new: put the whole new file over the file "
                              "that held its name", done.finished);
    if (done.emptied)
        qCDebug(vxController, "removed %d file(s) that held a name for an unfinished save whose new file is gone",
                done.emptied);
    if (!done.kept.isEmpty())
        qCWarning(vxController, "kept %d file(s) that may hold the data of unfinished saves: %s", int(done.kept.size()),
                  qPrintable(done.kept.join(QLatin1String(", "))));
    if (!done.waiting.isEmpty())
        qCWarning(vxController, "%d unfinished save(s) wait for a folder that cannot be reached now or is not proven "
                                "theirs: %s",
                  int(done.waiting.size()), qPrintable(done.waiting.join(QLatin1String(", "))));
    return done.toTell;
}

// One kept file in the note of kept saves: its path, then what it holds and what the user can do.
QString keptSaveNote(const vx_platform::KeptSave& kept)
{
    // A job by its name, as the job list shows it; another file by its path.
    const auto whatOf = [](const QString& path, bool* job) {
        const QFileInfo file(path);
        *job = file.absolutePath() == QDir(vx_Application::jobsDirPath()).absolutePath()
               && file.suffix() == QLatin1String("xml");
        return *job ? vexaQt::tr("the job \"%1\"").arg(file.completeBaseName()) : vexaQt::tr("the file %1").arg(path);
    };
    bool job = false;
    if (!kept.whole)
        return kept.saving.isEmpty()
                   ? vexaQt::tr("%1\nIt may hold part of a file that was being saved.").arg(kept.file)
                   : vexaQt::tr("%1\nIt may hold part of %2 as it was being saved.").arg(kept.file, whatOf(kept.saving, &job));
    const QString what = whatOf(kept.savedAs, &job);
    QString note;
    if (!kept.reachable) {
        note = vexaQt::tr("%1\nIt holds the whole of %2 as it was being saved. Its folder cannot be reached now, or the "
                          "folder at its path is not proven the one it was saved in (its disk is not connected, another "
                          "disk is there, or the folder was moved or removed). Every start looks for it again: where it "
                          "is found, the save is finished, or the file is kept and told.")
                   .arg(kept.file, what);
    } else {
        note = vexaQt::tr("%1\nIt holds the whole of %2 as it was being saved.").arg(kept.file, what);
        if (kept.nameEmpty)
            note += QLatin1Char(' ')
                    + (job ? vexaQt::tr("The job's file %1 is empty: put the hidden file in its place to keep the job.")
                           : vexaQt::tr("The file %1 is empty: put the hidden file in its place to keep what was saved."))
                          .arg(kept.savedAs);
    }
    // Where the program kept a copy, the user has what was saved whatever became of the folder.
    if (!kept.copy.isEmpty())
        note += QLatin1Char(' ')
                + vexaQt::tr("A copy of it is kept at %1, and stays there when this note ends.").arg(kept.copy);
    return note;
}

// Why the settings file could not be used, as the end of a sentence.
QString settingsNotReadWhy(const vx_Settings::NotRead& found)
{
    switch (found.why) {
    case vx_Settings::NotRead::Folder:
        return vexaQt::tr("a folder bears its name");
    case vx_Settings::NotRead::NotAFile:
        return vexaQt::tr("it is no file but a pipe, a device or a socket");
    case vx_Settings::NotRead::Unreadable:
        return found.error == EACCES || found.error == EPERM
                   ? vexaQt::tr("the program may not read it")
                   : vexaQt::tr("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(found.error)));
    case vx_Settings::NotRead::NoSettings:
        return vexaQt::tr("it holds no settings the program can read");
    case vx_Settings::NotRead::None:
        break;
    }
    return QString();
}

// The user ended the note of the saves told: their entries go, and no later start tells them. Their
// hidden files and copies stay where the note said.
void endKeptSavesNote(const QList<vx_platform::KeptSave>& told)
{
    const int ended = vx_platform::forgetKeptSaves(told);
    qCDebug(vxController, "the user ended the note of %d unfinished save(s)", ended);
}

} // namespace

bool vexaQt::init(const QString& programPath, const std::function<bool()>& endedByUser)
{
    // the switches are acted on once per run, relative paths taken from where the run started
    m_startFolder = QDir::currentPath();
    m_commandLineDone = false;
    // The first page shows what this start met (a warning over whatever page opens): no message
    // an earlier run of this process left.
    clearAlerts();
    // Before any data folder is made: a folder made now at the path of one an unfinished save
    // waits for (its disk absent) would pass for that folder emptied.
    const QList<vx_platform::KeptSave> kept = cleanUpUnfinishedSaves();
    m_workingJob = new vx_Job(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath());
    loadOptions();
    initRatios();
    initProperties();
    initPatchInfo();
    initColorPicker();

    // A settings file the store could not use (the log has said it): the user, who finds the
    // language, the order of the jobs and the quality limits back at their defaults, is told why
    // and where what was there is kept.
    if (const vx_Settings::NotRead found = vx_Settings::instance()->notRead(); found.why != vx_Settings::NotRead::None) {
        const QString why = settingsNotReadWhy(found);
        alertWarning(tr("Settings Not Read"),
                     found.keptAs.isEmpty()
                         ? tr("The settings file \"%1\" cannot be used: %2. The program starts with its default "
                              "settings. What is there cannot be moved aside (%3), so settings changed now may not be "
                              "kept.")
                               .arg(found.file, why, vx_platform::saveFailureText(found.moveError))
                         : tr("The settings file \"%1\" cannot be used: %2. The program starts with its default "
                              "settings and keeps what you set from now on in a new file of that name. What was there "
                              "is kept as \"%3\".")
                               .arg(found.file, why, found.keptAs));
    }

    // Said once here, in the log and on the first page: every save would fail for the same reason.
    const QString jobs = vx_Application::jobsDirPath();
    QString why;
    if (!vx_Application::makeDataFolder(jobs, &why)) {
        qCWarning(vxController, "cannot create the jobs folder <%s>: %s", qPrintable(jobs), qPrintable(why));
        alertCritical(tr("Data Folder Missing"),
                      tr("The jobs folder \"%1\" cannot be made: %2. Jobs and sets cannot be saved until it can.")
                          .arg(jobs, why));
    }
    // Said in the window at every start while such a file is there: a user who starts the program
    // from the desktop never sees the log.
    if (!kept.isEmpty()) {
        QStringList notes;
        bool allWait = true;
        for (const vx_platform::KeptSave& save : kept) {
            notes << keptSaveNote(save);
            allWait = allWait && !save.reachable;
        }
        // A file on a disk that cannot be reached now can be neither renamed nor removed: the save
        // waits for it. Nothing here may tell the user's own folder from another at its path, nor
        // whether the disk ever comes back: the user, who knows, ends the note.
        const QString text = allWait ? tr("A save was stopped before it could finish, and a hidden file it made waits in "
                                          "its folder:\n%1\n\nThis note comes at every start while the save waits, "
                                          "until you choose END NOTE, which removes no file.")
                                     : tr("A save was stopped before it could finish, and a hidden file it made is "
                                          "kept:\n%1\n\nRename the file to keep it, or remove it. This note comes at "
                                          "every start while the file is there, until you choose END NOTE, which "
                                          "removes no file.");
        alertWarning(tr("Unfinished Save Kept"), text.arg(notes.join(QLatin1String("\n\n"))), tr("END NOTE"),
                     [kept] { endKeptSavesNote(kept); });
    }

    if (!OldGui_initJobs(programPath, endedByUser)) return false;
    // The files of the jobs folder the job list left out as they hold no job, each with why, told
    // in the window: a user who starts the program from the desktop never sees the log, and each
    // holds a name no job can be saved under. A file a save running now holds its name with is
    // not: that save says what became of it.
    QStringList notJobs;
    for (const QString& path : m_jobList->filesNotRead())
        if (const QString why = whyNotListed(path, ListedItem::Job, tr("it holds no job")); !why.isEmpty())
            notJobs << notListedLine(path, why);
    notJobs << namesNotListedForTheirBytes(vx_Application::jobsDirPath(), false);
    tellNotListed(ListedItem::Job, notJobs);
    loadAndApplyDisabledJobsList();
    loadAndApplySortedJobsList(false);
    // No job is current yet, also when an earlier run of this process left one: the job overview
    // makes its job current once it sees none.
    m_allJobs.clear(QStringLiteral("currentIndex"));
    m_allEnabledJobs.clear(QStringLiteral("currentIndex"));
    publishJobLists();
    m_allSets.insert(QStringLiteral("list"), parseSets());
    parseAvailableTargets();
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
    makeCompareProfilesList(false);

    if (!m_createdProfilePath.isEmpty()) m_createdProfilePath.clear();
    if (!m_compareProfile.isEmpty()) m_compareProfile.clear();
    m_compareActive = false;
    m_afterSaveGuard = false;
    writeCurrentJobStartValues();
    return true;
}

bool vexaQt::OldGui_initJobs(const QString& programPath, const std::function<bool()>& endedByUser)
{
    // The bundle paths of the program only name it in the log: the working directory is the
    // private working folder, where the profile computation's relative files ("ScanPrefs") lie
    // and where no other user can place one.
    QString path = QDir::fromNativeSeparators(programPath);
    const int contents = path.indexOf(QLatin1String("/Contents/"));
    qCDebug(vxController, "changed contentsPath to: <%s>", qPrintable(contents >= 0 ? path.left(contents + 9) : QString()));
    path = contents > 0 ? path.left(contents) : contents < 0 ? QString() : path;
    const int folder = path.lastIndexOf(QLatin1Char('/'));
    if (folder > 0) path.truncate(folder);
    qCDebug(vxController, "changed applicationPath to: <%s>", qPrintable(path));
    const QString work = vx_Application::tempDirPath();
    if (!work.isEmpty() && !QDir::setCurrent(work)) qCDebug(vxController, "cannot change the working directory to <%s>", qPrintable(work));

    ConfigIF::instance()->setPaths(work, vx_Application::templatesDirPath(), vx_Application::copyRightStr());
    const QString jobs = vx_Application::jobsDirPath();
    qCDebug(vxController) << "DATA FOLDER=" << jobs << "\n";

    // A first start (no disabled list stored, no job file) gets the sample job, before the list
    // is read, so that it is one of the jobs. A first start that could not write it (a full
    // disk) says why, and each later start tries again until one can; a job of the user's under
    // the sample's name ends the tries without a word.
    vx_Settings* settings = vx_Settings::instance();
    const bool pending = settings->sampleJobPending();
    const QString sample = jobs + QLatin1Char('/') + QLatin1String(cSampleJobName) + QStringLiteral(".xml");
    const bool firstStart = !settings->containsDisabledJobsList();
    // Another instance starting for the first time at the same moment installs the same files: the
    // two would read each other's half-made files and the names each other's saves hold. So one
    // installs while the other waits, and then finds the sample job there.
    const auto toInstall = [&] { return pending || (firstStart && !vx_hasJobFiles(jobs)); };
    std::unique_ptr<QLockFile> installing;
    if (toInstall() && QFileInfo(jobs).isDir()) {
        vx_SampleLockWaits waits;
        waits.givenUp = endedByUser;
        installing = vx_lockSampleInstallation(vx_Application::templatesDirPath(), waits);
        // A user who closed the program while it waited: nothing is installed, the next start does it.
        if (!installing && endedByUser && endedByUser()) return false;
    }
    if (pending && QFileInfo::exists(sample)) {
        settings->setSampleJobPending(false);
    } else if (toInstall()) {
        QString why;
        QStringList notRecorded;
        // Without the jobs folder the start has said why already.
        const bool installed = QFileInfo(jobs).isDir()
                               && vx_installShippedTemplates(vx_Application::shippedTemplatesDirPath(),
                                                             vx_Application::templatesDirPath(), &why, &notRecorded)
                               && vx_installSampleJob(vx_Application::templatesDirPath(), jobs,
                                                      vx_Application::filmCurvesDirPath(), work, &why, &notRecorded);
        settings->setSampleJobPending(!installed);
        // Files in place whose folder the disk failed to record are the sample's, as saved jobs
        // are; that they may be lost is told as for those.
        if (installed && !notRecorded.isEmpty()) {
            qCWarning(vxController, "the sample job's files were saved with a disk error: %s",
                      qPrintable(notRecorded.join(QStringLiteral(", "))));
            alertWarning(vx_savedWithDiskErrorTitle(), vx_savedWithDiskErrorText(notRecorded));
        }
        if (!installed && !why.isEmpty()) {
            qCWarning(vxController, "the sample job cannot be installed: %s", qPrintable(why));
            alertCritical(tr("Sample Job Not Installed"),
                          tr("The sample job cannot be installed: %1. It will be installed at the next start that "
                             "can.")
                              .arg(why));
        }
    }

    // The lock goes with the installation; one an installation stopped halfway left, or one made
    // by a start that waited for its holder in vain, goes with the first start that can take it.
    if (installing)
        installing.reset();
    else
        vx_removeLeftSampleLock(vx_Application::templatesDirPath());

    m_jobList = vx_JobListIF::create(jobs, vx_Application::filmCurvesDirPath(), work);
    if (!settings->containsDisabledJobsList()) saveDisabledJobsList(true);
    return true;
}

void vexaQt::writeCurrentJobStartValues()
{
    m_currentJob.insert(QStringLiteral("name"), QStringLiteral("unnamed"));
    m_currentJob.insert(QStringLiteral("profileName"), QStringLiteral("unnamed"));
    m_currentJob.insert(QStringLiteral("progressValue"), 0);
    m_currentJob.insert(QStringLiteral("targets"), QString());
    m_currentJob.insert(QStringLiteral("currentTargetShots"), QString());
    m_currentJob.insert(QStringLiteral("currentTarget"), 0);
    setTargets4UIAnimation(-1, -1);
    m_currentJob.insert(QStringLiteral("targetCount"), 0);
    m_currentJob.insert(QStringLiteral("info"), QString());
    m_currentJob.insert(QStringLiteral("expertSetName"), QString());
    m_currentJob.insert(QStringLiteral("expert"), QString());
    m_currentJob.insert(QStringLiteral("C1TifProgress"), 0);
    m_currentJob.insert(QStringLiteral("WhiteProgress"), 0);
    m_currentJob.insert(QStringLiteral("imageProgress"), 0);
    m_currentJob.insert(QStringLiteral("profileNameTag"), QString());
}

void vexaQt::loadOptions()
{
    vx_Settings* settings = vx_Settings::instance();
    if (settings->containsSortingJobsAuto()) m_sortingJobsAuto = settings->sortingJobsAuto();
}

void vexaQt::saveOptions() { vx_Settings::instance()->setSortingJobsAuto(m_sortingJobsAuto); }

// ---- UI metrics ----

void vexaQt::initRatios()
{
    m_refResolution = 72.0;
    m_refWidth = 1200.0;
    m_refHeight = 800.0;
    m_sizeRatio = 1.0;
    m_fontRatio = 1.0;
}

void vexaQt::initProperties()
{
    for (int n : {10, 12, 13, 14, 15, 16, 18, 20, 22, 24, 30, 40, 60})
        m_props.insert(QStringLiteral("FT_%1").arg(n), int(n * m_fontRatio));
    m_props.insert(QStringLiteral("test"), false);
    const double largest = qMax(m_refWidth, m_refHeight);
    for (int n = 0; double(n) <= largest; n += 5) m_props.insert(QStringLiteral("u%1").arg(n), n * m_sizeRatio);
    for (int n = 0; double(n) <= largest; n += 5) m_props.insert(QStringLiteral("p%1").arg(n), n);
}

int vexaQt::applyFontRatio(int n) const { return int(n * m_fontRatio); }

int vexaQt::applyRatio(int n) const { return qMax(2, int(n * m_sizeRatio)); }

