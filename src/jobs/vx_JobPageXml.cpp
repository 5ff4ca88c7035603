// The job's texts for the QML pages: one "job" element per job, and the shots of the current
// target.

#include "vx_Job.h"

#include "vx_Application.h"
#include "vx_FileName.h"
#include "vx_targetInfo.h"
#include "xmlhelper.h"

#include <QFileInfo>

namespace {
// The name of the job's expert set as the pages show it: a set since deleted (or a name that
// could be no set's file) is none any more; the job keeps the settings it took from it.
QString shownSetName(const QString& name)
{
    const QString file = name + QStringLiteral(".xml");
    if (name.isEmpty() || !vx_isSafeFileName(file)
        || !QFileInfo(vx_Application::setsDirPath() + QLatin1Char('/') + file).isFile())
        return vx_Job::tr("Unnamed");
    return name;
}
} // namespace

QString vx_Job::makeUIXMLString()
{
    QString xml = mEnabled ? QStringLiteral("<job enabled='true'>\n") : QStringLiteral("<job>\n");
    if (!mTargets.mTargetInfos.isEmpty()) {
        const QString set = shownSetName(mExpertSetName);
        xml += QStringLiteral("<jobName>") + vx_xmlText(mHumanReadableJobName) + QStringLiteral("</jobName>\n");
        xml += QStringLiteral("<targetsCount>") + QString::number(mTargets.mTargetInfos.size())
            + QStringLiteral("</targetsCount>\n");
        xml += QStringLiteral("<calculationSet>") + vx_xmlText(set) + QStringLiteral("</calculationSet>\n");
        xml += QStringLiteral("<currentTargetIndex>") + QString::number(mCurrentTarget)
            + QStringLiteral("</currentTargetIndex>\n");
        if (const vx_targetInfo* t = currentTargetInfo())
            xml += t->makeUIXMLString(false, false, 0, mExpertSettings.illuminantCameraVal() == 1);
        xml += mTargets.makeUIXMLString(0);
        xml += QStringLiteral("<targetIlluminant>") + vx_xmlText(mTargetIlluminant)
            + QStringLiteral("</targetIlluminant>\n");
        xml += QStringLiteral("<expertSetName>") + vx_xmlText(mExpertSetName) + QStringLiteral("</expertSetName>\n");
        xml += QStringLiteral("<isC1InsteadOfDCP>") + (mIsC1InsteadOfDCP ? QStringLiteral("true") : QStringLiteral("false"))
            + QStringLiteral("</isC1InsteadOfDCP>\n");
        xml += mExpertSettings.makeUIXMLString(false, isReferenceSpectral(), QString());
        xml += mInfo.makeUIXMLString();
    }
    xml += QStringLiteral("</job>\n");
    return xml;
}

vx_JobPageRow vx_Job::pageRow() const
{
    vx_JobPageRow row;
    row.enabled = mEnabled;
    if (mTargets.mTargetInfos.isEmpty())
        return row;
    row.jobName = mHumanReadableJobName;
    row.targetsCount = QString::number(mTargets.mTargetInfos.size());
    row.calculationSet = shownSetName(mExpertSetName);
    row.currentTargetIndex = QString::number(mCurrentTarget);
    row.isC1InsteadOfDCP = mIsC1InsteadOfDCP ? QStringLiteral("true") : QStringLiteral("false");
    if (const vx_targetInfo* t = currentTargetInfo()) {
        row.cameraModel = t->mModel;
        row.profileType = QStringLiteral("ICC");
        row.reference = t->mReferenceName;
        row.qcSet = QStringLiteral("Unknown");
        row.targetIcon = t->uiIcon();
        row.targetTint = t->uiTint(mExpertSettings.illuminantCameraVal() == 1);
    }
    return row;
}

QString vx_Job::makeUIXMLString4CurrentTargetShots(int currentShot) const
{
    const QList<vx_targetInfo*>& targets = mTargets.mTargetInfos;
    const int i = uint(mCurrentTarget) < uint(targets.size()) ? mCurrentTarget : 0;
    if (i < targets.size() && targets[i])
        return targets[i]->makeUIXMLString4Shots(currentShot);
    return QString();
}
