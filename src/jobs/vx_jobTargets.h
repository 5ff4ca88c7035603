// The ordered targets of a job. A target's position is the index of the job's per-target data.
// Clones are extra instances of a chart, for a multiplicity above 1 and for the second camera
// illuminant; they follow the target they copy and are never written to the job file.
#pragma once

#include <QList>
#include <QString>

class vx_targetInfo;

class vx_jobTargets
{
public:
    vx_jobTargets() = default;
    ~vx_jobTargets();
    vx_jobTargets(const vx_jobTargets&) = delete;
    vx_jobTargets& operator=(const vx_jobTargets&) = delete;

    // Takes ownership of target and appends it, after removing every target of its name (clones
    // too). A target the list holds already, or null, changes nothing.
    void setTargetInfo(vx_targetInfo* target);
    // The first target of that name (exact), or null.
    vx_targetInfo* getTargetInfo(const QString& name) const;
    // Every target of that name, clones included, in list order; still owned by the list.
    QList<vx_targetInfo*> getTargetInfos(const QString& name) const;
    void removeTargetInfo(const QString& name);
    // A position outside the list changes nothing.
    void removeTargetInfo(int index);
    // Rebuilds the clones: each target is followed by multiplicity - 1 clones (a multiplicity
    // below 1 counts as 1, one above 100 as 100), twice as many instances in all with dual. Shots stay with their chart
    // and instance number.
    void cloneTargets(bool dual);
    void uncloneTargets();
    void freeTargets();

    // The Targets element of the job file (no clones).
    QString makeExportXMLString(bool full) const;
    // The "targets" text of the pages.
    QString makeUIXMLString(int current) const;

    // Owned.
    QList<vx_targetInfo*> mTargetInfos;
};
