// The sample job a first start offers: a 4 x 6 chart template with published reference values,
// its picture and a shot of it, made at build time into the resources folder ("Samples"), and the
// job "Sample" that uses the template.
#pragma once

#include <QString>

// The names of the sample's files.
extern const char* const cSampleJobName;       // "Sample": the job, and its file name + ".xml"
extern const char* const cSampleTemplateName;  // "Sample 4x6": the template, its files' base name
extern const char* const cSampleShotFile;      // "Sample 4x6 shot.tif"

// Whether the jobs folder holds a job file (a "*.xml" file that is not hidden, any letter case).
bool vx_hasJobFiles(const QString& jobsDirPath);

// Installs the sample: the template, its reference data and picture into the templates folder's
// "Targets" (files there already are kept), the shot and its notes into its "Samples", then the
// job file "Sample.xml", written through the job model, into the jobs folder. False, with a debug
// line, when a file is missing or cannot be written; nothing is overwritten.
bool vx_installSampleJob(const QString& samplesDirPath, const QString& templatesDirPath, const QString& jobsDirPath,
                         const QString& filmCurvesDirPath, const QString& tempDirPath);
