// Shots dropped on the job pages, the target animation of the drop cycle, the profiling stage and
// the PDF manual.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include "CppImageWidget.h"
#include "OpenWithDesktop.h"
#include "vx_Application.h"
#include "vx_DialogFolders.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_Settings.h"
#include "vx_targetInfo.h"

namespace {

// The job's target at index, null when the index names none.
vx_targetInfo* targetAt(vx_Job* job, int index)
{
    // Callers rely on this check to pass -1 for no target, as setCurrentJob does through
    // setTargets4UIAnimation.
    if (!job || index < 0 || index >= job->mTargets.mTargetInfos.size()) return nullptr;
    return job->mTargets.mTargetInfos[index];
}

// A null job counts as not dual, so getTargetTint can pass on a failed lookup unchecked.
bool hasDualIlluminant(vx_Job* job) { return job && job->expertSettings()->illuminantCameraVal() == 1; }

} // namespace

QString vexaQt::targetIconUrl(const QString& jobName, int index)
{
    // A name may hold "#", "%", "?" or blanks; the provider decodes before it splits at the last ".".
    return QStringLiteral("image://targets/") + QString::fromLatin1(QUrl::toPercentEncoding(jobName)) +
           QLatin1Char('.') + QString::number(index);
}

QString vexaQt::localDropPath(const QString& dropped)
{
    // An absolute path stands for itself; of URLs only local files are taken.
    if (dropped.startsWith(QLatin1Char('/'))) return QDir::cleanPath(dropped);
    const QUrl url(dropped, QUrl::TolerantMode);
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return QDir::cleanPath(url.toLocalFile());
    qCDebug(vxController) << "dropped item refused, not a local file:" << dropped;
    return QString();
}

void vexaQt::dropShot(QString shotPath, QStringList)
{
    qCDebug(vxController) << "dropShot";
    const QString path = localDropPath(shotPath);
    if (path.isEmpty()) return;
    QMutexLocker lock(&m_mutex);
    vx_Job* job = jobInUse();
    vx_targetInfo* target = job ? targetAt(job, job->currentTarget()) : nullptr;
    // Without a current target the drop is ignored and neither the job nor the chart item changes.
    if (!target) return;
    target->mShots.append(path);
    if (!m_chartItem) return;
    // The dropped shot is the one to show, also as a target's second shot; the chart item's load
    // reports back through queued signals, so nothing here waits for a lock of its own.
    m_chartItem->addShot(path);
    // Comes after addShot because the published text includes the shot index asked from the chart
    // item.
    publishCurrentTargetShots(job);
}

void vexaQt::forgetShot(const QString& shot)
{
    QMutexLocker lock(&m_mutex);
    vx_Job* job = jobInUse();
    // The command line's name was for that shot: the next one is named as usual.
    if (!m_outputNameShot.isEmpty() && shot == m_outputNameShot && job) {
        const QString name = commandLineOutputName(false);
        // The name is reset only while both fields still hold the command line's name; one changed
        // since then is kept.
        if (job->profileName() == name && job->profilePrefix() == name) {
            job->setProfileName(QString());
            job->setProfilePrefix(QString());
        }
        m_outputNameJob.clear();
        m_outputNameShot.clear();
    }
    vx_targetInfo* target = job ? targetAt(job, job->currentTarget()) : nullptr;
    // Runs whether or not the name above was reset. A shot the current target does not hold leaves
    // the published texts as they are.
    if (!target || !removeLastShot(target, shot)) return;
    publishCurrentTargetShots(job);
}

// Removes one entry only, the latest, as the same path may have been dropped more than once:
// removing a from a, b, a leaves a, b.
bool vexaQt::removeLastShot(vx_targetInfo* target, const QString& shot)
{
    const int i = target->mShots.lastIndexOf(shot);
    if (i < 0) return false;
    target->mShots.removeAt(i);
    return true;
}

// Needs a job that is not null. The target count and current target are left out, since adding or
// removing a shot changes neither.
void vexaQt::publishCurrentTargetShots(vx_Job* job)
{
    m_currentJob.insert(QStringLiteral("targets"), job->mTargets.makeUIXMLString(job->currentTarget()));
    m_currentJob.insert(QStringLiteral("currentTargetShots"),
                        job->makeUIXMLString4CurrentTargetShots(currentShotIndex()));
}

QUrl vexaQt::dialogFolder(QString kind)
{
    vx_DialogFolders::Kind k;
    // k has no value until kindFromName succeeds, so it is read only in that branch; an unknown
    // kind opens the home folder.
    const QString folder = vx_DialogFolders::kindFromName(kind, &k) ? vx_DialogFolders::startFolder(k) : QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

void vexaQt::rememberDialogFolder(QString kind, QString chosen)
{
    vx_DialogFolders::Kind k;
    const QString path = localDropPath(chosen);
    // The order of the conditions matters: k is filled by the second one and used only when both
    // hold.
    if (!path.isEmpty() && vx_DialogFolders::kindFromName(kind, &k)) vx_DialogFolders::remember(k, path);
}

// Hands the file to the chart item only; unlike dropShot it adds nothing to the job's targets.
void vexaQt::dropC1Tif(QString path)
{
    const QString local = localDropPath(path);
    if (!local.isEmpty() && m_chartItem) m_chartItem->addC1Tif(local);
}

void vexaQt::dropWhite(QString path)
{
    const QString local = localDropPath(path);
    if (!local.isEmpty() && m_chartItem) m_chartItem->addWhite(local);
}

// The stage is compared with the exact untranslated text; any other value, an empty one included,
// gets the settings for profiling.
void vexaQt::setProfilingStage(QString stage)
{
    m_profilingStage = stage;
    const bool quality = stage == QLatin1String("Quality Control");
    if (quality) hideColorPicker();
    if (m_chartItem) {
        m_chartItem->setGridMovable(!quality);
        m_chartItem->setLightnessControlVisible(!quality);
        // Relative colorimetric maps the medium's white to the white of Lab, while absolute
        // colorimetric keeps the medium's own white.
        m_chartItem->setRenderingIntentToLab(quality ? qmrk_ColorWorldIF::eRenderingIntent_AbsoluteColorimetric
                                                     : qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric);
        // Leaving quality control takes the image profile from the shot again; entering it does
        // not touch the profile here.
        if (!quality) m_chartItem->setImageProfileFromShot();
    }
    qCDebug(vxController) << "PROFILING STAGE:" << stage;
}

// Publishes icon and tint for both ends of the animation. For a dual job whose target 0 is a
// clone, the call with -1 and 0 gives an empty previous icon with a blue tint, and a current icon
// ending in ".0" with a yellow tint. For other jobs both tints are empty.
void vexaQt::setTargets4UIAnimation(int previous, int current)
{
    vx_Job* job = jobInUse();
    const bool dual = hasDualIlluminant(job);
    const QString name = job ? job->humanReadableJobName() : QString();
    auto describe = [&](int index, QString& icon, QString& tint) {
        if (const vx_targetInfo* target = targetAt(job, index)) {
            icon = targetIconUrl(name, index);
            tint = dual ? (target->mIsClone ? QStringLiteral("yellow") : QStringLiteral("blue")) : QString();
        }
        // Reached with an empty tint when the index names no target: a dual job still gets a
        // colour.
        if (dual && tint.isEmpty()) tint = QStringLiteral("blue");
    };
    QString previousIcon, previousTint, currentIcon, currentTint;
    describe(previous, previousIcon, previousTint);
    describe(current, currentIcon, currentTint);
    m_currentJob.insert(QStringLiteral("previousTint"), previousTint);
    m_currentJob.insert(QStringLiteral("currentTint"), currentTint);
    // The job's own current target is published, not the argument, which may differ from it.
    m_currentJob.insert(QStringLiteral("currentTarget"), job ? job->currentTarget() : 0);
    m_currentJob.insert(QStringLiteral("previousTargetIcon"), previousIcon);
    m_currentJob.insert(QStringLiteral("currentTargetIcon"), currentIcon);
}

// Works for any listed job, not just the current one. Here no tint is the word "transparent",
// where the animation uses an empty text.
QString vexaQt::getTargetTint(QString jobName, int targetIndex)
{
    int index = -1, enabledIndex = -1;
    auto* job = qobject_cast<vx_Job*>(findJob(jobName, index, enabledIndex));
    const vx_targetInfo* target = hasDualIlluminant(job) ? targetAt(job, targetIndex) : nullptr;
    if (!target) return QStringLiteral("transparent");
    return target->mIsClone ? QStringLiteral("yellow") : QStringLiteral("blue");
}

// False while no listed job is current; the working job is not asked.
bool vexaQt::isChartImageFileICC() { return m_job && m_job->isChartImageFileICC(); }

QString vexaQt::manualFileName(const QString& language)
{
    // Only a plain language code names a file; anything else would reach outside the folder.
    static const QRegularExpression code(QStringLiteral("^[a-zA-Z]{2}$"));
    // "de" gives a name beginning with "DE", while "de_DE" does not match and falls back to "EN".
    const QString upper = code.match(language).hasMatch() ? language.toUpper() : QStringLiteral("EN");
    return QStringLiteral("%1 - Quellmarke vexa.pdf").arg(upper);
}

QString vexaQt::findPDFManual(const QString& folder, const QString& language)
{
    const QDir dir(folder);
    if (!dir.exists()) return QString();
    // The requested language is tried first, then English. A folder bearing the manual's name is
    // passed over, and an empty result means neither file exists.
    for (const QString& name : {manualFileName(language), manualFileName(QStringLiteral("EN"))}) {
        const QFileInfo file(dir.filePath(name));
        if (file.isFile()) return file.absoluteFilePath();
    }
    return QString();
}

void vexaQt::openPDFManual()
{
    // Told on the introduction, the one page that offers the manual, under keys of its own.
    const auto tell = [this](const QString& title, const QString& message) {
        m_currentJob.insert(QStringLiteral("alertManualMessage"), message);
        m_currentJob.insert(QStringLiteral("alertManualTitle"), title);
    };
    const QString folder = vx_Application::pdfManualsDirPath();
    const QString manual = findPDFManual(folder, vx_Settings::instance()->language());
    if (manual.isEmpty()) {
        tell(tr("Manual not found"), tr("The manual was not found in the folder '%1'.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The callback may run after the controller is gone. tell holds a bare this, so the guarded
    // pointer must be checked before it is called.
    const QPointer<vexaQt> self(this);
    vx_platform::openWithDesktop(manual, [self, manual, tell] {
        if (self) tell(tr("Manual not opened"), self->notOpenedText(manual));
    });
}
