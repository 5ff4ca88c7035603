// The command-line switches "-jobName", "-chartImage" and "-outputName": acted on once, shortly
// after the job overview has made a job current, as if the user had dropped the image on the job
// and typed the profile name.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "CppImageWidget.h"
#include "vx_Application.h"
#include "vx_FileName.h"
#include "vx_Job.h"
#include "vx_JobIF.h"

QString vexaQt::commandLineOutputName(bool report)
{
    const QString name = vx_Job::profileNameFrom(vx_Application::argumentOutputName());
    if (name.isEmpty()) return QString();
    // The name becomes the profile's file name in the profiles folder: one that would name
    // another folder, a hidden file or no file at all is not taken.
    if (vx_isSafeFileName(name + QStringLiteral(".icc"))) return name;
    if (report)
        qCWarning(vxController, "vexa: -outputName \"%s\" %s; it is ignored", qPrintable(name),
                  vx_isFileNameTooLong(name + QStringLiteral(".icc")) ? "is too long for a profile file name"
                                                                       : "cannot be a profile file name");
    return QString();
}

QString vexaQt::commandLineChartImage() const
{
    const QString path = vx_Application::argumentChartImage();
    // The working folder is the private one by now: a relative path names a file of the folder
    // the program was started in.
    if (path.isEmpty() || QFileInfo(path).isAbsolute()) return path;
    return QDir::cleanPath(QDir(m_startFolder).absoluteFilePath(path));
}

void vexaQt::processCommandLineArgs()
{
    if (m_commandLineDone) return;
    m_commandLineDone = true;

    QString jobName = vx_Application::argumentJobName();
    int index = -1, enabledIndex = -1;
    if (!jobName.isNull() && !findJob(jobName, index, enabledIndex)) jobName = QString();

    const QString image = commandLineChartImage();
    if (!image.isEmpty()) {
        if (jobName.isEmpty() && m_job) jobName = m_job->humanReadableJobName();
        if (!jobName.isEmpty()) {
            if (setCurrentJob(jobName, QStringLiteral("dropped"), false)) refreshCurrentJob4UI();
            dropShot(image, QStringList(QStringLiteral("tif")));
        }
    }

    const QString outputName = commandLineOutputName(true);
    if (outputName.isEmpty() && vx_Application::findArgumentIndex(QStringLiteral("-outputName")) >= 0) {
        // Said in the window as well: a program started from a desktop has no terminal.
        const QString given = vx_Job::profileNameFrom(vx_Application::argumentOutputName());
        // A name too long is told as the chart page tells it.
        const QString tooLong = CppImageWidget::profileNameTooLongText(given, QStringLiteral("icc"));
        alertWarning(tr("Profile name not taken"),
                     (given.isEmpty()        ? tr("The profile name given with -outputName is empty.")
                      : !tooLong.isEmpty() ? tooLong
                                           : tr("The profile name '%1' given with -outputName cannot be a file name.").arg(given))
                         + QLatin1Char(' ') + tr("The profile is named as usual; the name can be changed on the grid page."));
    }
    if (!outputName.isEmpty() && m_job) {
        m_job->setProfileName(outputName);
        m_job->setProfilePrefix(outputName);
        // The name is the profile's of this run of this job: of the shot the command line named,
        // else of the shot dropped next.
        m_outputNameJob = m_job->humanReadableJobName();
        m_outputNameShot = image.isEmpty() ? QString() : localDropPath(image);
    }
}

bool vexaQt::isReadOnlyProfileName()
{
    if (commandLineOutputName(false).isEmpty()) return false;
    // Before the switches are acted on the name is still to come.
    if (!m_commandLineDone) return true;
    return !m_outputNameJob.isEmpty() && m_job && m_job->humanReadableJobName() == m_outputNameJob;
}

void vexaQt::allowProfileRename()
{
    // The name stays the job's until the user types another; its lock goes, and so does the part
    // of it shown as a fixed prefix, so that the whole name can be changed.
    const QString name = commandLineOutputName(false);
    if (!m_outputNameJob.isEmpty() && m_job && !name.isEmpty() && m_job->profilePrefix() == name) {
        m_job->setProfilePrefix(QString());
        setProfileName(m_job->profileName(), 0);
    }
    m_outputNameJob.clear();
    m_outputNameShot.clear();
}
