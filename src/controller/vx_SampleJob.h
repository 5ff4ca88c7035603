// The sample job a first start offers: a 4 x 6 chart template with published reference values,
// its picture and a shot of it, made at build time into the shipped templates ("Targets",
// "Samples"), and the job "Sample" that uses the template.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/FileBeside.h"

class QLockFile;

// The names of the sample's files.
extern const char* const cSampleJobName;       // "Sample": the job, and its file name + ".xml"
extern const char* const cSampleTemplateName;  // "Sample 4x6": the template, its files' base name
extern const char* const cSampleShotFile;      // "Sample 4x6 shot.tif"

// Whether the jobs folder holds a job file (a "*.xml" file that is not hidden, any letter case).
bool vx_hasJobFiles(const QString& jobsDirPath);

// How long a start waits for another's installation of the sample: for a holder of its lock
// running on this computer (on a disk through FUSE the copies and their checks take seconds, the
// waits for names another save holds among them), and for one it cannot look for (another
// computer sharing the data folder, or a holder gone there), whose lock may be a leftover.
struct vx_SampleLockWaits
{
    int runningHereMs = 30000;
    int cannotBeCheckedMs = 5000;
    // Asked again and again while the wait lasts (a user who closes the starting program waits for
    // nobody): true ends the wait at once, without the lock.
    std::function<bool()> givenUp;
};

// Held while a start looks whether the sample is to be installed and installs it, so that two
// instances starting for the first time at once install it one after the other: the second, once
// the first is done, finds the sample job installed. A lock file beside the templates folder (the
// data folder both use), removed when the lock is released. A lock whose holder on this computer
// is gone, and any lock older than its stale time (a minute: far longer than an installation
// takes), is taken over at once; else the holder is waited for, at most as long as waits says.
// Null where no lock can be made there or the wait ends first: the start then goes on without.
std::unique_ptr<QLockFile> vx_lockSampleInstallation(const QString& templatesDirPath,
                                                     const vx_SampleLockWaits& waits = vx_SampleLockWaits());

// Removes the lock of the sample's installation where one is there that the lock above takes over
// at once (its holder gone, or older than its stale time): a start killed while it installed
// leaves it, and a start that installs nothing would never look at it again. A lock held now stays.
void vx_removeLeftSampleLock(const QString& templatesDirPath);

// Copies every file of the shipped templates folder that the user's templates folder lacks, keeping
// the sub-folders; files there already are kept, also one made there while its copy was written,
// and each copy is written whole or not at all. A file there that another instance's save holds
// with an empty file is waited for, a little, so that what follows reads it whole. False, with a
// debug line and the reason in words (translated) in *why when given, when one cannot be copied.
// A copy in place whose folder the disk failed to record is a copy: its path is added to
// *notRecorded, when given, for the caller to tell.
bool vx_installShippedTemplates(const QString& shippedDirPath, const QString& templatesDirPath, QString* why = nullptr,
                                QStringList* notRecorded = nullptr);

// Writes the job file "Sample.xml", through the job model, into the jobs folder: the job of the
// sample template in the templates folder's "Targets". False, with a debug line and the reason in
// words (translated) in *why when given, when the template does not read or the file exists (also
// one made at the name while the job is written) or cannot be written; nothing is overwritten. A
// file made at the name meanwhile that holds this very job (another instance's first start, whose
// save is waited for where it holds the name with an empty file) is the job installed: true. A
// job file in place whose folder the disk failed to record is written, its path added to
// *notRecorded as above.
bool vx_installSampleJob(const QString& templatesDirPath, const QString& jobsDirPath, const QString& filmCurvesDirPath,
                         const QString& tempDirPath, QString* why = nullptr, QStringList* notRecorded = nullptr);

// The same for any template of the templates folder's "Targets" ("<templateName>.xml"): the job
// jobName, whose profile bears its name, in the file jobName + ".xml".
bool vx_installTemplateJob(const QString& templatesDirPath, const QString& templateName, const QString& jobName,
                           const QString& jobsDirPath, const QString& filmCurvesDirPath, const QString& tempDirPath,
                           QString* why = nullptr, QStringList* notRecorded = nullptr);

// A first start killed while it installed the sample leaves, where the disk proves no file a
// save's (a disk through FUSE: FAT, exFAT), the hidden file of a copy it was writing, which the
// clean-up of unfinished saves keeps for the user. Such a file holds nothing of the user's: it is
// the program's own, and it is no save of the user's to be told about. Removes from *kept each
// file in a folder of the templates folder that holds the beginning of the shipped templates'
// file of that folder (the one it was to be saved as, where listed; all of it where it held the
// whole new file), and the file itself; where that save had taken the name it was to give the file
// with an empty file and was killed before it wrote its token there, that empty file too, where no
// save holds the name with it now. The same for a kept file that was to be saved as the sample
// job's file in jobsDirPath and holds the beginning of the job the templates in place make (all of
// it where whole). Their paths. Any other file stays in *kept, also one whose bytes cannot be read.
QStringList vx_removeSampleLeftovers(QList<vx_platform::KeptSave>* kept, const QString& shippedDirPath,
                                     const QString& templatesDirPath, const QString& jobsDirPath,
                                     const QString& filmCurvesDirPath, const QString& tempDirPath);
