// The sample job a first start offers: a 4 x 6 chart template with published reference values,
// its picture and a shot of it, made at build time into the shipped templates ("Targets",
// "Samples"), and the job "Sample" that uses the template.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// The names of the sample's files.
extern const char* const cSampleJobName;       // "Sample": the job, and its file name + ".xml"
extern const char* const cSampleTemplateName;  // "Sample 4x6": the template, its files' base name
extern const char* const cSampleShotFile;      // "Sample 4x6 shot.tif"

// Whether the jobs folder holds a job file (a "*.xml" file that is not hidden, any letter case).
bool vx_hasJobFiles(const QString& jobsDirPath);

// Held while a start looks whether the sample is to be installed and installs it, so that two
// instances starting for the first time at once install it one after the other: the second, once
// the first is done, finds the sample job installed. A lock file beside the templates folder (the
// data folder both use), taken over where its holder is gone. Waits for another start's
// installation, on a slow disk too; null where no lock can be made there or the other start holds
// it past the wait's bound: the start then goes on without.
std::unique_ptr<QLockFile> vx_lockSampleInstallation(const QString& templatesDirPath);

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
