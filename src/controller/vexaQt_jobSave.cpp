// Saving and checking the current job, and duplicating, deleting and reloading jobs. A job's file
// is the jobs folder + "/" + its name + ".xml"; a change of the jobs folder reads the files it
// touched into the job list (a studio keeps thousands of jobs: the others stay as they are).
// Names become file names and "|"-joined list entries: a name that cannot be both is refused
// before any file is touched, and files are replaced whole or not at all.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QtDebug>

#include <cerrno>
#include <memory>

#include "CppImageWidget.h"
#include "platform/FileBeside.h"
#include "platform/FolderNames.h"
#include "platform/RegularFile.h"
#include "vx_Application.h"
#include "vx_FileName.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_SavedWithDiskError.h"
#include "vx_Settings.h"
#include "vx_targetInfo.h"
#include "xmlhelper.h"

namespace {

const char* const kCannotSaveJob = QT_TRANSLATE_NOOP("vexaQt", "Cannot Save Job");

QString jobFilePathOf(const QString& name) { return vx_Application::jobsDirPath() + QLatin1Char('/') + name + QStringLiteral(".xml"); }

vx_JobListIF* newJobList()
{
    return vx_JobListIF::create(vx_Application::jobsDirPath(), vx_Application::filmCurvesDirPath(),
                                vx_Application::tempDirPath());
}

// The first job of the list bearing name, or null.
vx_Job* jobNamed(vexaQt& controller, const QString& name)
{
    int index, enabledIndex;
    return qobject_cast<vx_Job*>(controller.findJob(name, index, enabledIndex));
}

// Where the name path, a link (or a chain of them), finally leads, where that is neither in the
// data folder nor in path's own folder (a jobs or sets folder that is itself a link elsewhere);
// empty for a name that is no link, and for one that stays there.
QString linkTargetOutsideTheDataFolder(const QString& path)
{
    const QFileInfo name(path);
    if (!name.isSymLink()) return QString();
    const QString target = name.canonicalFilePath();
    if (target.isEmpty()) return QString();
    for (const QString& folder : {vx_Application::productSharedDirPath(), name.absolutePath()}) {
        const QString inside = QFileInfo(folder).canonicalFilePath();
        if (!inside.isEmpty() && target.startsWith(inside + QLatin1Char('/'))) return QString();
    }
    return target;
}

} // namespace

// ---- names and files ----

bool vexaQt::checkFileName(const QString& name, const QString& title)
{
    // A name of blanks only is as empty as none: it would be listed as no name at all.
    if (vx_isSafeFileName(name + QStringLiteral(".xml")) && !name.contains(QLatin1Char('|')) && !name.trimmed().isEmpty())
        return true;
    if (!title.isEmpty() && vx_isFileNameTooLong(name + QStringLiteral(".xml")))
        alertCritical(title, tr("The name \"%1\" is too long: a file name can hold at most %2 bytes, with \".xml\" at its end.")
                                 .arg(name)
                                 .arg(cMaxFileNameBytes));
    // Blanks between quotes look like a broken quote: such a name is told as none.
    else if (!title.isEmpty() && name.trimmed().isEmpty())
        alertCritical(title, tr("The name is empty or holds only spaces: type a name."));
    else if (!title.isEmpty())
        alertCritical(title, tr("The name \"%1\" cannot be used: it must not be empty, begin with "
                                                 "a dot or hold \"/\", \"\\\", \"|\" or control characters.")
                                      .arg(name));
    return false;
}

bool vexaQt::isNameTaken(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
}

bool vexaQt::isNameWaitingForASave(const QString& path, const QString& title)
{
    QString waiting;
    if (vx_platform::saveHoldingName(path, &waiting) != vx_platform::NameHolder::WaitingSave) return false;
    qCDebug(vxController) << "NOT SAVING: an earlier save that waits holds the name:" << path << waiting;
    alertCritical(title, tr("The name \"%1\" is held by an earlier save of this program that could not finish: the "
                            "hidden file %2 holds what it saved, and the next start puts that at this name. Save "
                            "under another name now, or save again after the next start.")
                             .arg(QFileInfo(path).completeBaseName(), QDir::toNativeSeparators(waiting)));
    return true;
}

QString vexaQt::whyNotListed(const QString& path, ListedItem item, const QString& holdsNoItem)
{
    QString waiting;
    switch (vx_platform::saveHoldingName(path, &waiting)) {
    case vx_platform::NameHolder::RunningSave: return QString();
    case vx_platform::NameHolder::WaitingSave:
        return tr("it holds the name for an earlier save of this program that waits to be finished: leave it; the "
                  "next start puts what the hidden file %1 holds here")
            .arg(QDir::toNativeSeparators(waiting));
    case vx_platform::NameHolder::None: break;
    }
    if (const QString why = whyNoItemFile(path, item); !why.isEmpty()) return why;
    if (vx_platform::nameKind(path) != vx_platform::NameKind::RegularFile) return QString();
    QFile file;
    if (!vx_platform::openRegularFile(path, file)) return QString();
    if (file.size() == 0) return tr("it is empty");
    // The file a save as new holds a name with while it puts its file there, which no save waits
    // for any more (its hidden file removed, or the register of saves lost). A little more than
    // its text is read: a longer file is none.
    if (vx_platform::isNameClaimText(file.read(128)))
        return tr("it is the mark a save of this program puts at a name while it saves, and no save waits for it");
    return holdsNoItem;
}

QString vexaQt::whyNoItemFile(const QString& path, ListedItem item)
{
    // A save follows a link of the user's and writes the file it leads to: through a link to
    // nothing it would make a file elsewhere, under another name, which the next start lists beside
    // the link (or never, outside the folder); through one that leads out of the data folder it
    // would write a file the user keeps elsewhere, which no question here names.
    switch (vx_platform::nameKind(path)) {
    case vx_platform::NameKind::Nothing: return QString();
    case vx_platform::NameKind::LinkToNothing: return tr("it is a link to a file that is not there");
    default: break;
    }
    if (const QString target = linkTargetOutsideTheDataFolder(path); !target.isEmpty())
        return tr("it is a link to a file outside the data folder: %1").arg(QDir::toNativeSeparators(target));
    switch (vx_platform::nameKind(path)) {
    case vx_platform::NameKind::Nothing:
    case vx_platform::NameKind::LinkToNothing: return QString();
    case vx_platform::NameKind::Folder: return tr("it is a folder");
    case vx_platform::NameKind::Pipe: return tr("it is not a regular file (a pipe)");
    case vx_platform::NameKind::Device: return tr("it is not a regular file (a device)");
    case vx_platform::NameKind::Socket: return tr("it is not a regular file (a socket)");
    case vx_platform::NameKind::RegularFile: break;
    }
    QFile file;
    QString words;
    int error = 0;
    if (!vx_platform::openRegularFile(path, file, &words, &error)) {
        // Swapped for something else since it was looked at: told as what it is now.
        if (!error) return tr("it is not a regular file");
        if (error == ENOENT) return QString();
        return error == EACCES || error == EPERM ? tr("it cannot be read: permission denied")
                                                 : tr("it cannot be read: %1").arg(words);
    }
    // Never read: a reader takes no file larger than a job's or set's largest.
    if (file.size() > cMaxJobModelFileSize)
        return (item == ListedItem::Job ? tr("it is too large to be a job (%1)") : tr("it is too large to be a set (%1)"))
            .arg(QLocale().formattedDataSize(file.size(), 1));
    return QString();
}

QStringList vexaQt::namesNotListedForTheirBytes(const QString& folder, bool caseSensitive)
{
    // Their text names another file, or none: no path the program makes opens them, so they can
    // be neither read nor saved over, and the user, who sees them in the folder, is told.
    QStringList lines;
    for (const QString& name : vx_platform::namesNotInTheFileNameEncoding(folder, QByteArrayLiteral(".xml"), caseSensitive))
        lines << notListedLine(folder + QLatin1Char('/') + name,
                               tr("its name is not valid UTF-8 text, the encoding of file names here, so the program "
                                  "cannot open it: rename the file to use it"));
    return lines;
}

QString vexaQt::notListedLine(const QString& path, const QString& why)
{
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), why);
}

void vexaQt::tellNotListed(ListedItem item, const QStringList& lines)
{
    if (lines.isEmpty()) return;
    const QString list = lines.join(QLatin1String("\n\n"));
    if (item == ListedItem::Job)
        alertWarning(tr("Jobs Not Listed"), tr("These files in the jobs folder cannot be read as jobs and are not "
                                               "listed:\n%1\n\nA job cannot be saved under the name of such a file "
                                               "while it is there: move the file out of the folder or rename it to "
                                               "use the name.")
                                                .arg(list));
    else
        alertWarning(tr("Sets Not Listed"), tr("These files in the sets folder cannot be read as sets and are not "
                                               "listed:\n%1\n\nA set cannot be saved under the name of such a file "
                                               "while it is there: move the file out of the folder or rename it to "
                                               "use the name.")
                                                .arg(list));
}

vexaQt::NewName vexaQt::checkNewName(const QString& path, bool consented, ListedItem item, const QString& title)
{
    if (isNameWaitingForASave(path, title)) return NewName::Refused;
    // Consent or not: a folder cannot be saved over, and a pipe, a file that cannot be read or one
    // too large to be read is nothing the user was asked about as a job or set.
    if (const QString why = whyNoItemFile(path, item); !why.isEmpty()) {
        qCDebug(vxController) << "NOT SAVING: the name is held by what no save replaces:" << path << why;
        const QString name = QFileInfo(path).completeBaseName();
        alertCritical(title, (item == ListedItem::Job
                                  ? tr("The name \"%1\" is held by %2. A job cannot be saved under the name while it "
                                       "is there: move it out of the jobs folder or rename it to use the name, or "
                                       "save under another name.")
                                  : tr("The name \"%1\" is held by %2. A set cannot be saved under the name while it "
                                       "is there: move it out of the sets folder or rename it to use the name, or "
                                       "save under another name."))
                                 .arg(name, notListedLine(path, why)));
        return NewName::Refused;
    }
    if (!consented && isNameTaken(path)) {
        qCDebug(vxController) << "NOT SAVING: a file of the name is there:" << path;
        return NewName::Ask;
    }
    return NewName::Write;
}

bool vexaQt::isNameToAskAbout(const QString& path, ListedItem item)
{
    return isNameTaken(path) && vx_platform::saveHoldingName(path) != vx_platform::NameHolder::WaitingSave
           && whyNoItemFile(path, item).isEmpty();
}

bool vexaQt::writeWholeFile(const QString& path, const QString& text, const QString& title, bool asNew,
                            QByteArray* written)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    const int failure = asNew ? vx_platform::saveNewFileBeside(path, bytes) : vx_platform::saveFileBeside(path, bytes);
    if (failure == vx_platform::kSaveNameTaken) {
        qCDebug(vxController) << "NOT SAVING: a file of the name was made meanwhile:" << path;
        return false;
    }
    if (vx_platform::isSaved(failure)) {
        if (written) *written = bytes;
        // The new file is in place and is what the window goes on with; the disk's error is told
        // under a title of its own (the caller's says the save failed, which it did not), as a
        // warning: the pages take a critical alert for the end of what the user was doing.
        if (failure) alertWarning(vx_savedWithDiskErrorTitle(), vx_savedWithDiskErrorText(path));
        return true;
    }
    alertCritical(title, tr("The file \"%1\" cannot be written: %2.").arg(path, vx_platform::saveFailureText(failure)));
    return false;
}

bool vexaQt::makeDataFolder(const QString& folder, const QString& title)
{
    QString why;
    if (vx_Application::makeDataFolder(folder, &why)) return true;
    alertCritical(title, tr("The folder \"%1\" cannot be made: %2.").arg(folder, why));
    return false;
}

// ---- the job list ----

void vexaQt::detachCurrentJob()
{
    if (m_chartItem) m_chartItem->setJobByName(QString());
    m_job = nullptr;
    disconnectProgress();
}

vx_JobListIF* vexaQt::detachJobList()
{
    detachCurrentJob();
    vx_JobListIF* list = m_jobList;
    m_jobList = nullptr;
    return list;
}

void vexaQt::clearJobsList() { delete detachJobList(); }

std::vector<std::unique_ptr<vx_JobIF>> vexaQt::updateJobList(const QString& name, bool refreshUI)
{
    std::vector<std::unique_ptr<vx_JobIF>> gone;
    vx_JobIF* inUse = m_job;
    detachCurrentJob();
    if (!m_jobList) m_jobList = newJobList();
    const QString disabled = vx_Settings::instance()->disabledJobsList();
    const QStringList disabledNames = disabled.split(QLatin1Char('|'));
    QSet<const vx_JobIF*> changed;
    // The job read from path in place of the one at index (-1: none, added at the end), enabled
    // as the stored list says; none when the file is gone, as a list read anew would have none.
    auto readAnew = [&](int index, const QString& path) {
        if (index >= 0) gone.emplace_back(m_jobList->takeJob(index));
        auto* job = !QFileInfo::exists(path) ? nullptr
                                             : qobject_cast<vx_Job*>(m_jobList->insertJobFromFile(index, path));
        if (job) job->mEnabled = !disabledNames.contains(job->humanReadableJobName());
        changed.insert(job);
        return job;
    };
    int index = -1, enabledIndex = -1;
    const vx_JobIF* before = findJob(name, index, enabledIndex);
    const vx_Job* now = readAnew(index, jobFilePathOf(name));
    if (inUse && inUse != before) {
        for (int i = 0; i < m_jobList->size(); ++i) {
            if (m_jobList->getJob(i) != inUse) continue;
            // The file the job came from: a name read from a file is no path to follow.
            const auto* job = qobject_cast<const vx_Job*>(inUse);
            const QString path = job ? job->jobFilePath() : QString();
            readAnew(i, path.isEmpty() ? jobFilePathOf(inUse->humanReadableJobName()) : path);
            break;
        }
    }
    // Both sorted lists name a new job last, as the list holds it, and forget a job gone; the
    // list keeps its order.
    for (QStringList* sorted : {&m_autoJobsList, &m_fixedJobsList}) {
        if (now && !before && !sorted->contains(name)) sorted->append(name);
        if (!now && before) sorted->removeAll(name);
    }
    changed.remove(nullptr);
    if (refreshUI) {
        publishJobLists(changed);
        setCurrentJobToUI();
        m_listsChanged = false;
    }
    return gone;
}

// ---- saving ----

bool vexaQt::saveCurrentJob(bool isC1InsteadOfDCP)
{
    QMutexLocker lock(&m_mutex);
    const QString name = m_currentJob.value(QStringLiteral("name")).toString();
    qCDebug(vxController) << "SAVING JOB: " << name << "-" << m_currentJob.value(QStringLiteral("illuminant")).toString();
    if (!checkFileName(name, tr(kCannotSaveJob))) return false;
    if (!makeDataFolder(vx_Application::jobsDirPath(), tr(kCannotSaveJob))) return false;

    auto* current = qobject_cast<vx_Job*>(m_job);
    const bool isNew = !current || current->humanReadableJobName() != name;
    vx_Job* source = current ? current : m_workingJob;
    // A new job is made beside the list: the list changes only once its file is written.
    std::unique_ptr<vx_Job> made;
    vx_Job* job = current;
    if (isNew) {
        made = std::make_unique<vx_Job>(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath());
        job = made.get();
        job->setJobID(name);
        job->setHumandReadableJobName(name);
        job->setExpertSetName(source->mExpertSetName);
        *job->expertSettings() = *source->expertSettings();
        job->mInfo = source->mInfo;
        for (const vx_targetInfo* target : source->mTargets.mTargetInfos) {
            // Clones are re-made from the multiplicity when the file is read.
            if (!target || target->mIsClone) continue;
            auto* copy = new vx_targetInfo();
            copy->copyFrom(*target);
            job->mTargets.setTargetInfo(copy);
        }
        job->initFromFirstTargetInfo();
    }
    const QString path = jobFilePathOf(name);
    const bool consented = takeOverwriteConsent(path);
    // Another instance's save of this job would be lost without a word; the page asks first.
    if (!isNew && !consented && isJobChangedOnDisk(name)) {
        qCDebug(vxController) << "NOT SAVING JOB: its file was changed elsewhere since it was read:" << name;
        return false;
    }
    // The program's own save that waits holds the name: writing over its file would leave what
    // that save kept to be told at the next start as a file nobody put in place. Under another
    // name the file there is not the one this window read, whether the list holds it or not
    // (another window may have made it since): the page asks first.
    if (isNew && checkNewName(path, consented, ListedItem::Job, tr(kCannotSaveJob)) != NewName::Write) return false;
    job->setC1InsteadOfDCP(isC1InsteadOfDCP);
    job->setTargetIlluminant(m_currentJob.value(QStringLiteral("illuminantCamera")).toString());

    // A new name that no question covered must still be free when the file is put in place.
    if (!writeWholeFile(path, job->makeExportXMLString(), tr(kCannotSaveJob), isNew && !consented)) return false;

    // The jobs whose rows of the pages' lists change: the one saved, and the one it was saved from.
    QSet<const vx_JobIF*> changed;
    if (isNew) {
        saveDisabledJobsList(false);
        // The job read from the new file takes over the shots and images of the job it was saved
        // from before that one goes (it is read anew from its own file), so that profiling goes
        // on with it.
        auto gone = updateJobList(name, false);
        saveSortedJobsList();
        setCurrentJob(name, QStringLiteral("save new"), true);
        if (auto* saved = qobject_cast<vx_Job*>(m_job)) {
            saved->takeOverRuntimeState(*source);
            saved->checkCloneTargets();
        }
        changed = {m_job, jobNamed(*this, source->humanReadableJobName())};
        gone.clear();
        armAfterSaveGuard();
        // Profiling started right after the save works on the chart item's job: the saved one.
        if (m_chartItem) m_chartItem->setJobByName(name);
    } else {
        // Also what the next save compares the file with: what was written here.
        job->readFromXML(path);
        saveSortedJobsList();
        job->checkCloneTargets();
        changed = {job};
    }
    qCDebug(vxController) << "DONE SAVING JOB: " << name;
    changed.remove(nullptr);
    publishJobLists(changed);
    setCurrentJobToUI();
    return true;
}

bool vexaQt::isJobChangedOnDisk(QString name)
{
    const auto* current = qobject_cast<const vx_Job*>(m_job);
    return current && current->humanReadableJobName() == name && checkFileName(name, QString())
           && current->isFileChangedSinceRead(jobFilePathOf(name));
}

void vexaQt::consentToSaveJobOver(QString name)
{
    m_overwriteConsent = checkFileName(name, QString()) ? jobFilePathOf(name) : QString();
}

bool vexaQt::doesJobExist(QString jobName)
{
    qCDebug(vxController) << "Does Job Exist ? " << jobName;
    auto* job = jobNamed(*this, jobName);
    if (!job) qCDebug(vxController) << "Does Not exist in memory ";
    // The file a save of the name writes counts as well: the list may not hold it. A name an
    // earlier save of the program's holds while it waits is no job's, nor one a folder or a file
    // that cannot be read holds: the save says so.
    // A listed job whose file no save may write under a new name (a link out of the data folder)
    // is none to ask about either: the save says why.
    const bool usable = !checkFileName(jobName, QString()) || whyNoItemFile(jobFilePathOf(jobName), ListedItem::Job).isEmpty();
    const bool exists = (usable && job && !job->jobFilePath().isEmpty() && QFileInfo::exists(job->jobFilePath()))
                        || (checkFileName(jobName, QString()) && isNameToAskAbout(jobFilePathOf(jobName), ListedItem::Job));
    qCDebug(vxController) << (exists ? "yes" : "No");
    return exists;
}

bool vexaQt::isJobModified(QString jobName)
{
    auto* job = jobNamed(*this, jobName);
    if (!job) return checkFileName(jobName, QString()) && isNameTaken(jobFilePathOf(jobName));
    vx_Job stored(vx_Application::filmCurvesDirPath(), vx_Application::tempDirPath());
    // The file the job came from: a name read from a file is no path to follow.
    stored.readFromXML(job->jobFilePath().isEmpty() ? jobFilePathOf(jobName) : job->jobFilePath());
    return job->makeExportXMLString() != stored.makeExportXMLString();
}

bool vexaQt::isJobD65StdAWithoutSpectral(QString)
{
    vx_Job* job = jobInUse();
    return job && job->expertSettings()->illuminantCameraVal() == 1 && !job->isReferenceSpectral();
}

// ---- duplicating, deleting, reloading ----

bool vexaQt::duplicateJob(QString jobName, QString newName)
{
    auto* job = jobNamed(*this, jobName);
    if (!job) {
        qCDebug(vxController) << "Could not duplicate job " << jobName;
        return false;
    }
    if (!checkFileName(newName, tr(kCannotSaveJob))) return false;
    if (!makeDataFolder(vx_Application::jobsDirPath(), tr(kCannotSaveJob))) return false;
    // Writing over a file of the name would lose what it holds (another job, listed here or made
    // by another window since): only once the user said so; the page asks.
    const QString path = jobFilePathOf(newName);
    const bool consented = takeOverwriteConsent(path);
    if (checkNewName(path, consented, ListedItem::Job, tr(kCannotSaveJob)) != NewName::Write) return false;
    job->setHumandReadableJobName(newName);
    const QString text = job->makeExportXMLString();
    job->setHumandReadableJobName(jobName);
    if (!writeWholeFile(path, text, tr(kCannotSaveJob), !consented)) return false;

    updateJobList(newName, true);
    setCurrentJob(newName, QStringLiteral("duplicate"), false);
    saveSortedJobsList();
    return true;
}

void vexaQt::deleteJob(QString name)
{
    qCDebug(vxController) << "DELETING JOB: " << name;
    auto* job = jobNamed(*this, name);
    if (!job) {
        qCDebug(vxController) << "job not found";
        return;
    }
    QFile file(job->jobFilePath());
    if (!file.remove()) {
        // The job would come back from its file; keep the list as it is.
        alertCritical(tr("Cannot Delete Job"),
                           tr("The file \"%1\" cannot be removed: %2.").arg(file.fileName(), file.errorString()));
        return;
    }
    saveDisabledJobsList(false);
    updateJobList(name, true);
    saveSortedJobsList();
}

void vexaQt::reloadJob(QString name)
{
    qCDebug(vxController) << "Reloading job:" << name;
    auto* job = jobNamed(*this, name);
    if (!job) {
        qCDebug(vxController) << "Could not find job " << name;
        return;
    }
    // The file the job came from: a name read from a file is no path to follow.
    const QString path = job->jobFilePath().isEmpty() ? jobFilePathOf(name) : job->jobFilePath();
    qCDebug(vxController) << "path=" << path;
    job->mTargets.freeTargets();
    job->readFromXML(path);
    refreshJobs4UI();
    m_job = job;
    m_allTargets.insert(QStringLiteral("xml"), QString());
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
}
