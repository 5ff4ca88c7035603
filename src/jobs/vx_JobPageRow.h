// What the job pages show of one job: its entry in the job lists (the overview's cards and strip,
// the list of rows, the job editor's tiles). The texts are those of the job's element in the
// job-list document (vx_Job::makeUIXMLString); a job without targets has only its enabled flag.
#pragma once

#include <QString>

struct vx_JobPageRow
{
    QString jobName;
    QString isC1InsteadOfDCP;   // "true" or "false"
    bool enabled = false;
    QString cameraModel;        // of the current target
    QString reference;          // the current target's reference name
    QString profileType;
    QString calculationSet;     // the expert set's name, else "Unnamed" in the interface language
    QString qcSet;
    QString targetIcon;
    QString targetTint;         // "yellow" (a clone) or "blue" with the camera's illuminant, else empty
    QString targetsCount;
    QString currentTargetIndex;

    bool operator==(const vx_JobPageRow& o) const
    {
        return jobName == o.jobName && isC1InsteadOfDCP == o.isC1InsteadOfDCP && enabled == o.enabled
            && cameraModel == o.cameraModel && reference == o.reference && profileType == o.profileType
            && calculationSet == o.calculationSet && qcSet == o.qcSet && targetIcon == o.targetIcon
            && targetTint == o.targetTint && targetsCount == o.targetsCount
            && currentTargetIndex == o.currentTargetIndex;
    }
    bool operator!=(const vx_JobPageRow& o) const { return !(*this == o); }
};
