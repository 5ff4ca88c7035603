#include "vx_SampleJob.h"
#include "vx_ControllerLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QtDebug>

#include "platform/FileBeside.h"
#include "platform/RegularFile.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_targetInfo.h"

#include <cerrno>
#include <optional>
#include <csignal>
#include <sys/stat.h>

const char* const cSampleJobName = "Sample";
const char* const cSampleTemplateName = "Sample 4x6";
const char* const cSampleShotFile = "Sample 4x6 shot.tif";

// How long a lock of the sample's installation may be before any start takes it over: an
// installation, on a disk through FUSE too, is done in seconds, so a lock this old is one its
// holder left (killed, its computer off, its network gone), also one whose holder no start here
// can look for (another computer that shares the data folder). An empty file that held a name
// for a save as long is no save's either.
constexpr int kSampleLockStaleMs = 60000;

namespace {

const char* const kSampleFilesMissing = QT_TRANSLATE_NOOP("vexaQt", "the program's sample files cannot be read");
const char* const kSampleFilesBusy =
    QT_TRANSLATE_NOOP("vexaQt", "another program was writing the sample's files at the same moment");
const char* const kEmptyFileInTheWay = QT_TRANSLATE_NOOP(
    "vexaQt", "the file \"%1\" is empty and holds the name of one of the sample's files; remove it");

// A new job as saving makes one: its ID is its name.
class NewJob : public vx_Job
{
public:
    NewJob(const QString& name, const QString& filmCurvesDirPath, const QString& tempDirPath)
        : vx_Job(filmCurvesDirPath, tempDirPath)
    {
        mJobID = name;
        mHumanReadableJobName = name;
    }
};

void failed(const QString& why) { qCDebug(vxController).noquote() << QStringLiteral("Sample job not installed: ") + why; }

// The reason for the user, where the caller asks for it; false, for returning.
bool failedBecause(QString* why, const QString& reason)
{
    if (why) *why = reason;
    return false;
}

// Whether a save's new file is in place; one whose folder the disk failed to record is noted in
// *notRecorded (when given) for the caller to tell.
bool isInPlace(int failure, const QString& path, QStringList* notRecorded)
{
    if (failure != vx_platform::kSaveNotRecorded) return failure == 0;
    qCDebug(vxController).noquote() << QStringLiteral("saved, the disk failed to record its folder: ") + path;
    if (notRecorded) *notRecorded << path;
    return true;
}

// Whether the file at path is an empty file (no link) unchanged for longer than any save holds a
// name with one, and no save of this program holds the name with it: nothing is to be waited for.
bool isEmptyAndLeftLongAgo(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0
           && QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()) > kSampleLockStaleMs
           && vx_platform::saveHoldingName(path) == vx_platform::NameHolder::None;
}

// How long a start waits for a save that holds a name it would install at.
constexpr qint64 kHeldNameWaitMs = 5000;

// Waits while a save holds path (vx_platform::isNameHeldForASave): a save as new on a disk that
// cannot refuse in a rename (FAT through FUSE) takes its name with a small file of its own that
// holds its token (or, killed in the moment it made it, leaves it empty), then renames its whole
// file over it. So another instance's first start, installing the same files, looks for a moment;
// its rename follows at once. False where the name is still held at the wait's bound (an empty
// file of the user's, which stays empty, or a file whose reads keep going wrong): what is there is
// not the file to install from.
bool waitWhileASaveHoldsTheName(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    while (vx_platform::isNameHeldForASave(path)) {
        if (isEmptyAndLeftLongAgo(path)) {
            failed(path + QStringLiteral(" is an empty file that no save holds"));
            return false;
        }
        if (clock.hasExpired(kHeldNameWaitMs)) {
            failed(path + QStringLiteral(" is still held for a save"));
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

// Why the installation cannot put its file at path, where a file holds that name as a save does
// and went on holding it through the wait: an empty file that no save of this program holds the
// name with, which nobody else is seen putting anything in place of (a file of the user's, or left
// by an earlier version or a killed save that nothing proves), is named for the user to remove;
// else another program is writing it.
QString whyTheNameStaysHeld(const QString& path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0
        && vx_platform::saveHoldingName(path) == vx_platform::NameHolder::None)
        return QCoreApplication::translate("vexaQt", kEmptyFileInTheWay).arg(path);
    return QCoreApplication::translate("vexaQt", kSampleFilesBusy);
}

// Whether the file at path, once no save holds its name, is a regular file holding bytes: what
// another instance, starting for the first time as well, installed there a moment earlier.
bool holdsAlready(const QString& path, const QByteArray& bytes)
{
    waitWhileASaveHoldsTheName(path);
    QFile file;
    return vx_platform::openRegularFile(path, file) && file.size() == bytes.size() && file.readAll() == bytes;
}

const char* const kTemplateUnreadable = QT_TRANSLATE_NOOP(
    "vexaQt", "the chart template \"%1\" cannot be read; move it elsewhere so that the program's own can be installed");
const char* const kFileInTheWay =
    QT_TRANSLATE_NOOP("vexaQt", "the file \"%1\" is in the way of a folder the sample needs; move or rename that file");
const char* const kFolderNotMade = QT_TRANSLATE_NOOP("vexaQt", "the folder \"%1\" cannot be made: %2");
const char* const kSampleJobPlaceTaken =
    QT_TRANSLATE_NOOP("vexaQt", "\"%1\" is there already and is not the sample job; move or rename it");

// Why folder cannot be made, with the path of what is in its way: a file at its path or at that of
// a folder above it.
QString folderNotMade(const QString& folder, const QString& why)
{
    for (QString at = QDir::cleanPath(folder); !at.isEmpty() && at != QLatin1String("/");
         at = QFileInfo(at).path()) {
        struct stat st;
        if (lstat(QFile::encodeName(at).constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) break;
            return QCoreApplication::translate("vexaQt", kFileInTheWay).arg(at);
        }
    }
    return QCoreApplication::translate("vexaQt", kFolderNotMade).arg(folder, why);
}

// The job file of the template templateName of the folder targets, as an installation writes it;
// empty where the template does not read.
QByteArray templateJobBytes(const QString& targets, const QString& templateName, const QString& jobName,
                            const QString& filmCurvesDirPath, const QString& tempDirPath)
{
    auto* target = new vx_targetInfo();
    if (!target->readFromXML(targets + QLatin1Char('/') + templateName + QStringLiteral(".xml"))) {
        delete target;
        return QByteArray();
    }
    NewJob job(jobName, filmCurvesDirPath, tempDirPath);
    job.setProfileName(jobName);
    job.mTargets.setTargetInfo(target);
    return job.makeExportXMLString().toUtf8();
}

} // namespace

namespace {

// Whether the holder of lock (which this start could not take) is a process running on this
// computer, as far as a look can tell: one of another computer cannot be looked for.
bool holderRunsHere(const QLockFile& lock, qint64* pid, QString* host)
{
    QString application;
    if (!lock.getLockInfo(pid, host, &application)) return false;
    if (!host->isEmpty() && *host != QSysInfo::machineHostName()) return false;
    return *pid > 0 && (kill(pid_t(*pid), 0) == 0 || errno == EPERM);
}

} // namespace

namespace {

QString sampleLockPath(const QString& templatesDirPath)
{
    const QFileInfo templates(templatesDirPath);
    return templates.absolutePath() + QStringLiteral("/.") + templates.fileName() + QStringLiteral(".installing.lock");
}

} // namespace

void vx_removeLeftSampleLock(const QString& templatesDirPath)
{
    const QString path = sampleLockPath(templatesDirPath);
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0) return;
    QLockFile lock(path);
    lock.setStaleLockTime(kSampleLockStaleMs);
    if (!lock.tryLock(0)) {
        qCDebug(vxController).noquote() << QStringLiteral("the lock of the sample's installation is held, left as it is: ")
                                               + path;
        return;
    }
    lock.unlock();
    qCDebug(vxController).noquote() << QStringLiteral("removed the lock an installation of the sample left: ") + path;
}

std::unique_ptr<QLockFile> vx_lockSampleInstallation(const QString& templatesDirPath, const vx_SampleLockWaits& waits)
{
    const QString path = sampleLockPath(templatesDirPath);
    auto lock = std::make_unique<QLockFile>(path);
    // A holder that is gone (on this computer) or a lock older than the stale time is taken over
    // at once, and the lock goes with this start's installation: no lock stays to hold up every
    // later first start.
    lock->setStaleLockTime(kSampleLockStaleMs);
    if (lock->tryLock(0)) return lock;
    // A holder running here is installing: it is waited for. One that cannot be looked for is
    // waited for briefly: it may be a leftover that is not stale yet.
    qint64 pid = 0;
    QString host;
    const bool here = holderRunsHere(*lock, &pid, &host);
    qCDebug(vxController).noquote() << QStringLiteral("the sample's installation waits for ") + path
                                           + (here ? QStringLiteral(", held by process %1 on this computer").arg(pid)
                                                   : QStringLiteral(", held by process %1 of \"%2\", which cannot be looked "
                                                                    "for from here").arg(pid).arg(host));
    // in steps, so that one who gives up is heard at once
    constexpr int kStepMs = 100;
    const QDeadlineTimer until(here ? waits.runningHereMs : waits.cannotBeCheckedMs);
    do {
        if (lock->tryLock(waits.givenUp ? int(qBound<qint64>(0, until.remainingTime(), kStepMs))
                                        : int(until.remainingTime())))
            return lock;
        if (waits.givenUp && waits.givenUp()) {
            qCDebug(vxController).noquote() << QStringLiteral("the wait for the sample's lock was given up: ") + path;
            return nullptr;
        }
    } while (!until.hasExpired());
    qCDebug(vxController).noquote() << QStringLiteral("the sample's installation goes on without its lock: ")
                                           + path + QStringLiteral(" error %1").arg(int(lock->error()));
    return nullptr;
}

bool vx_hasJobFiles(const QString& jobsDirPath)
{
    // As the job list reads them: not hidden; name filters match without regard to letter case.
    return !QDir(jobsDirPath).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty();
}

bool vx_installShippedTemplates(const QString& shippedDirPath, const QString& templatesDirPath, QString* why,
                                QStringList* notRecorded)
{
    const QDir shipped(shippedDirPath);
    if (!shipped.exists()) {
        failed(QStringLiteral("no shipped templates in ") + shippedDirPath);
        return failedBecause(why, QCoreApplication::translate("vexaQt", kSampleFilesMissing));
    }
    bool ok = true;
    QDirIterator it(shippedDirPath, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = templatesDirPath + QLatin1Char('/') + shipped.relativeFilePath(from);
        if (QFileInfo::exists(to)) {
            // Read once it is whole, where another instance is putting it in place.
            if (QFileInfo(from).size() == 0 || waitWhileASaveHoldsTheName(to)) continue;
            if (ok) failedBecause(why, whyTheNameStaysHeld(to));
            ok = false;
            continue;
        }
        // Through the safe writer: a full disk leaves no cut copy that a later start would keep.
        // Put in place only where no file (nor link) of the name is there: one the user or another
        // instance made meanwhile is theirs, and stays.
        QFile source(from);
        int failure = 0;
        QString reason;
        if (!source.open(QIODevice::ReadOnly)) {
            reason = QCoreApplication::translate("vexaQt", kSampleFilesMissing);
        } else if (QString made; !vx_Application::makeDataFolder(QFileInfo(to).absolutePath(), &made)) {
            reason = folderNotMade(QFileInfo(to).absolutePath(), made);
        } else if (failure = vx_platform::saveNewFileBeside(to, source.readAll());
                   failure != vx_platform::kSaveNameTaken && !isInPlace(failure, to, notRecorded)) {
            reason = vx_platform::saveFailureText(failure);
        } else if (failure != vx_platform::kSaveNameTaken || source.size() == 0 || waitWhileASaveHoldsTheName(to)) {
            continue;
        } else {
            reason = whyTheNameStaysHeld(to);
        }
        failed(QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to + QStringLiteral(": ") + reason);
        if (ok) failedBecause(why, reason);
        ok = false;
    }
    return ok;
}

bool vx_installSampleJob(const QString& templatesDirPath, const QString& jobsDirPath, const QString& filmCurvesDirPath,
                         const QString& tempDirPath, QString* why, QStringList* notRecorded)
{
    return vx_installTemplateJob(templatesDirPath, QLatin1String(cSampleTemplateName), QLatin1String(cSampleJobName),
                                 jobsDirPath, filmCurvesDirPath, tempDirPath, why, notRecorded);
}

bool vx_installTemplateJob(const QString& templatesDirPath, const QString& templateName, const QString& jobName,
                           const QString& jobsDirPath, const QString& filmCurvesDirPath, const QString& tempDirPath,
                           QString* why, QStringList* notRecorded)
{
    const QString targets = templatesDirPath + QStringLiteral("/Targets");
    const QByteArray bytes = templateJobBytes(targets, templateName, jobName, filmCurvesDirPath, tempDirPath);
    if (bytes.isEmpty()) {
        const QString templateFile = targets + QLatin1Char('/') + templateName + QStringLiteral(".xml");
        failed(QStringLiteral("the template does not read: ") + templateFile);
        return failedBecause(why, QFileInfo::exists(templateFile)
                                      ? QCoreApplication::translate("vexaQt", kTemplateUnreadable).arg(templateFile)
                                      : QCoreApplication::translate("vexaQt", kSampleFilesMissing));
    }

    const QString path = jobsDirPath + QLatin1Char('/') + jobName + QStringLiteral(".xml");
    // Put in place only where no file (nor link) of the name is there, also one made meanwhile.
    const int failure = vx_platform::saveNewFileBeside(path, bytes);
    // Another instance starting for the first time at the same moment may have put the very same
    // job there since the start looked: the job is installed.
    const bool theirs = failure == vx_platform::kSaveNameTaken && holdsAlready(path, bytes);
    if (theirs) qCDebug(vxController).noquote() << path + QStringLiteral(" was installed by another instance");
    if (failure == vx_platform::kSaveNameTaken && !theirs) {
        failed(path + QStringLiteral(" exists"));
        return failedBecause(why, QCoreApplication::translate("vexaQt", kSampleJobPlaceTaken).arg(path));
    }
    if (!theirs && !isInPlace(failure, path, notRecorded)) {
        failed(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + vx_platform::saveFailureText(failure));
        return failedBecause(why, vx_platform::saveFailureText(failure));
    }
    // Installed only where the template's files, read again now, make the very same job: a file of
    // the template that another instance was putting in place while it was read (its own small
    // file at the name, or bytes a read through FUSE handed amiss) made a job without its picture
    // or its reference data. Such a job, where it is still the one written here, goes again, and
    // the next start installs the sample anew.
    if (templateJobBytes(targets, templateName, jobName, filmCurvesDirPath, tempDirPath) == bytes) return true;
    failed(QStringLiteral("the template changed while it was read: ") + path + QStringLiteral(" is not kept"));
    QFile written;
    if (!theirs && vx_platform::openRegularFile(path, written) && written.size() == bytes.size()
        && written.readAll() == bytes) {
        written.close();
        QFile::remove(path);
    }
    return failedBecause(why, QCoreApplication::translate("vexaQt", kSampleFilesBusy));
}

namespace {

// Whether the file at path holds the beginning of bytes (all of them where whole): bytes the
// program has of its own. A file that cannot be read whole does not.
bool holdsTheBeginningOf(const QString& path, const QByteArray& bytes, bool whole)
{
    QFile file;
    if (QFileInfo(path).isSymLink() || !vx_platform::openRegularFile(path, file)) return false;
    const qint64 size = file.size();
    if (size > bytes.size() || (whole && size != bytes.size())) return false;
    const QByteArray read = file.readAll();
    return read.size() == size && bytes.startsWith(read);
}

// Removes the empty file at path where it is one still (a regular file, no link) and no save of
// this program, running or waiting, holds the name with it.
bool removeEmptyNameHolder(const QString& path)
{
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0
        || vx_platform::saveHoldingName(path) != vx_platform::NameHolder::None || !QFile::remove(path))
        return false;
    qCDebug(vxController).noquote() << QStringLiteral("removed ") + path
                                           + QStringLiteral(", the empty file an installation of the sample stopped "
                                                            "halfway took the name with");
    return true;
}

} // namespace

QStringList vx_removeSampleLeftovers(QList<vx_platform::KeptSave>* kept, const QString& shippedDirPath,
                                     const QString& templatesDirPath, const QString& jobsDirPath,
                                     const QString& filmCurvesDirPath, const QString& tempDirPath)
{
    QStringList removed;
    const QDir templates(templatesDirPath);
    // The sample job's file, as the installation writes it from the templates in place: made only
    // where a kept file was to be saved as that file.
    const QString sampleJob = QDir(jobsDirPath).absoluteFilePath(QLatin1String(cSampleJobName) + QStringLiteral(".xml"));
    std::optional<QByteArray> sampleJobBytes;
    for (auto it = kept->begin(); it != kept->end();) {
        const QFileInfo file(it->file);
        // What the program's own file it was to become holds, and what that is, where it is one.
        QByteArray theirs;
        QString what;
        if (it->reachable && !it->savedAs.isEmpty() && QFileInfo(it->savedAs).absoluteFilePath() == sampleJob
            && file.absolutePath() == QFileInfo(sampleJob).absolutePath()) {
            if (!sampleJobBytes)
                sampleJobBytes = templateJobBytes(templatesDirPath + QStringLiteral("/Targets"),
                                                  QLatin1String(cSampleTemplateName), QLatin1String(cSampleJobName),
                                                  filmCurvesDirPath, tempDirPath);
            if (!sampleJobBytes->isEmpty() && holdsTheBeginningOf(it->file, *sampleJobBytes, it->whole)) {
                theirs = *sampleJobBytes;
                what = QStringLiteral("the sample job");
            }
        }
        // Where an installation of the sample writes the templates: a folder of the templates
        // folder that the shipped templates have too, the name it was to give the file there.
        const QString folder = templates.relativeFilePath(file.absolutePath());
        QStringList candidates;
        if (what.isEmpty() && it->reachable && !folder.startsWith(QLatin1String("..")) && !QDir::isAbsolutePath(folder)) {
            const QDir shipped(shippedDirPath + QLatin1Char('/') + folder);
            if (!it->savedAs.isEmpty() && QFileInfo(it->savedAs).absolutePath() == file.absolutePath())
                candidates << shipped.filePath(QFileInfo(it->savedAs).fileName());
            else if (it->savedAs.isEmpty())
                for (const QString& name : shipped.entryList(QDir::Files)) candidates << shipped.filePath(name);
        }
        for (const QString& shipped : candidates) {
            QFile source;
            if (!QFileInfo(shipped).isFile() || !vx_platform::openRegularFile(shipped, source)) continue;
            const QByteArray bytes = source.readAll();
            if (!holdsTheBeginningOf(it->file, bytes, it->whole)) continue;
            theirs = bytes;
            what = QStringLiteral("the program's own ") + shipped;
        }
        if (what.isEmpty() || !QFile::remove(it->file)) {
            ++it;
            continue;
        }
        qCDebug(vxController).noquote() << QStringLiteral("removed ") + it->file
                                               + QStringLiteral(", which an installation of the sample stopped "
                                                                "halfway left: it held ")
                                               + what;
        // The register's copy of that file holds the program's own bytes too, and the note that would
        // have told it goes: neither is left behind for nobody to end.
        if (!it->copy.isEmpty() && holdsTheBeginningOf(it->copy, theirs, true) && QFile::remove(it->copy))
            QDir().rmdir(QFileInfo(it->copy).absolutePath());
        vx_platform::forgetKeptSaves({*it});
        removed << it->file;
        // Killed after it took the name it was to give the file with an empty file, before it wrote
        // its token there: that file, at the very name the register listed for this save, holds
        // nothing, and left there it would keep the sample from being installed at every start.
        if (it->nameEmpty && !it->savedAs.isEmpty() && removeEmptyNameHolder(it->savedAs)) removed << it->savedAs;
        it = kept->erase(it);
    }
    return removed;
}
