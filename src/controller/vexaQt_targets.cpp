// Target templates and target selection: the charts of the "Targets" folder published to QML in
// "allTargets", the job's uses of them added and removed by the target selection page, their
// reference files, and the list of custom illuminant files.

#include "vexaQt.h"
#include "vx_ControllerLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QUrl>
#include <QtDebug>

#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_JobListIF.h"
#include "vx_targetInfo.h"

namespace {

// A folder's readable "*.xml" files, sorted by name.
QFileInfoList xmlFiles(const QString& folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
}

} // namespace

void vexaQt::parseAvailableTargets()
{
    freeAllTargets();
    const QString folder = vx_Application::templatesDirPath() + QStringLiteral("/Targets");
    if (!QDir(folder).exists()) return;
    for (const QFileInfo& file : xmlFiles(folder)) {
        auto* target = new vx_targetInfo();
        // An unreadable template still gets its entry, with the default fields.
        target->readFromXML(file.absoluteFilePath());
        m_targetTemplates.append(target);
    }
}

void vexaQt::freeAllTargets()
{
    qDeleteAll(m_targetTemplates);
    m_targetTemplates.clear();
}

QString vexaQt::makeAllTargetsUIXMLString()
{
    qCDebug(vxController, "----makeAllTargetsUIXMLString start");
    vx_Job* job = jobInUse();
    QString xml = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<targets>\n");
    for (int i = 0; i < m_targetTemplates.size(); ++i) {
        vx_targetInfo* target = m_targetTemplates[i];
        target->mSelected = false;
        if (job && job->mTargets.getTargetInfo(target->mName)) {
            qCDebug(vxController, "----one selected");
            target->mSelected = true;
        }
        xml += target->makeUIXMLString(true, false, i, false, true);
    }
    qCDebug(vxController, "----makeAllTargetsUIXMLString end");
    return xml + QStringLiteral("</targets>\n");
}

int vexaQt::firstSelectedTargetIndex()
{
    vx_Job* job = jobInUse();
    for (int i = 0; job && i < m_targetTemplates.size(); ++i)
        if (job->mTargets.getTargetInfo(m_targetTemplates[i]->mName)) return i;
    return 0;
}

vx_targetInfo* vexaQt::findTargetObject(const QString& name) const
{
    for (vx_targetInfo* target : m_targetTemplates)
        if (target->mName == name) return target;
    return nullptr;
}

void vexaQt::targetSelected(QString name)
{
    qCDebug(vxController, "targetSelected");
    QMutexLocker lock(&m_mutex);
    setSelectTarget(name, true);
}

void vexaQt::targetUnselected(QString name)
{
    qCDebug(vxController, "targetUnselected");
    QMutexLocker lock(&m_mutex);
    setSelectTarget(name, false);
}

int vexaQt::targetMultiplicity(QString name)
{
    QMutexLocker lock(&m_mutex);
    vx_Job* job = jobInUse();
    return job ? int(job->mTargets.getTargetInfos(name).size()) : 0;
}

void vexaQt::setSelectTarget(const QString& name, bool select)
{
    vx_Job* job = jobInUse();
    if (!job) return;
    vx_targetInfo* first = job->mTargets.getTargetInfo(name);
    if (select && first) {
        for (vx_targetInfo* target : job->mTargets.getTargetInfos(name)) ++target->mTargetMultiplicity;
        job->checkCloneTargets();
    } else if (select) {
        // The page offers only template names: a name of none adds nothing and tells nobody.
        const vx_targetInfo* templ = findTargetObject(name);
        if (!templ) return;
        auto* target = new vx_targetInfo();
        target->copyFrom(*templ);
        job->mTargets.setTargetInfo(target);
    } else if (!first) {
        return;
    } else if (first->mTargetMultiplicity >= 2) {
        for (vx_targetInfo* target : job->mTargets.getTargetInfos(name))
            if (target->mTargetMultiplicity >= 2) --target->mTargetMultiplicity;
        job->checkCloneTargets();
    } else {
        job->mTargets.removeTargetInfo(name);
    }
    publishTargetSelection();
}

void vexaQt::publishTargetSelection()
{
    vx_Job* job = jobInUse();
    publishExpertXml();
    m_currentJob.insert(QStringLiteral("targetCount"), int(job->mTargets.mTargetInfos.size()));
    m_currentJob.insert(QStringLiteral("targets"), job->mTargets.makeUIXMLString(0));
    m_currentJob.insert(QStringLiteral("currentTargetShots"), job->makeUIXMLString4CurrentTargetShots(currentShotIndex()));
    publishJobLists();
    emit targetSelectionCompleted();
}

void vexaQt::changeTargetReferenceFile(QString targetName, QString url)
{
    vx_targetInfo* templ = findTargetObject(targetName);
    if (!templ) return;
    // A file that cannot be the target's reference is refused when it is chosen, in words, and
    // the target keeps the data it has.
    const QUrl asUrl(url, QUrl::TolerantMode);
    const QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : url;
    const QString fault = vx_Job::referenceFileFault(*templ, path);
    if (!fault.isEmpty()) {
        alertCritical(tr("Reference data not usable"),
                      tr("The reference data '%1' cannot be used for the target '%2': %3. The target keeps its "
                         "reference data.")
                          .arg(QDir::toNativeSeparators(path), targetName, fault));
        return;
    }
    templ->changeReferenceFile(url);
    vx_Job* job = jobInUse();
    if (job)
        for (vx_targetInfo* target : job->mTargets.getTargetInfos(targetName)) target->changeReferenceFile(url);
    m_allTargets.insert(QStringLiteral("xml"), makeAllTargetsUIXMLString());
    m_allTargets.insert(QStringLiteral("firstSelectedIndex"), firstSelectedTargetIndex());
    if (!job) return;
    // The expert settings offered depend on whether the reference data are spectral.
    qCDebug(vxController) << "Changed target is spectral=" << (job->isReferenceSpectral() ? "yes" : "no");
    publishExpertXml();
}

void vexaQt::overwriteAllTargetReferenceFilesWithJob(vx_Job* job)
{
    qCDebug(vxController, "overwriteAllTargetReferenceFilesWithJob");
    if (!job) return;
    for (const vx_targetInfo* target : job->mTargets.mTargetInfos) {
        if (!target || target->mIsClone) continue;
        qCDebug(vxController) << "looking for target:" << target->mName;
        vx_targetInfo* templ = findTargetObject(target->mName);
        if (!templ) continue;
        qCDebug(vxController) << "changing to:" << target->getReferenceFileUrl(false);
        // A reference the job file holds outside the templates folder is shown by its name, with
        // the data the job embeds: its path is not followed.
        templ->takeReferenceOf(*target);
    }
}

QString vexaQt::getCustomIlluminants()
{
    QString list;
    const QDir folder(vx_Application::illuminantsDirPath());
    if (!folder.exists()) return list;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Readable, QDir::Unsorted)) {
        if (!list.isEmpty()) list += QLatin1Char('|');
        list += file.baseName();
    }
    return list;
}
