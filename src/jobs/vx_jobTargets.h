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
    // A run measures at most 64 targets; no job's list, clones included, comes near this many
    // entries, and the counts of a job file must not make a million of them (a 1 MB file of
    // 10,000 targets of multiplicity 100 did).
    static constexpr int kMaxAllInstances = 1000;

    vx_jobTargets() = default;
    ~vx_jobTargets();
    vx_jobTargets(const vx_jobTargets&) = delete;
    vx_jobTargets& operator=(const vx_jobTargets&) = delete;

    // Takes ownership of target and appends it, after removing every target of its name (clones
    // too). A target the list holds already, or null, changes nothing.
    void setTargetInfo(vx_targetInfo* target);
    // The same as setTargetInfo for each of targets in turn (of several of one name the last
    // stays, in its place), in one pass: a job file may hold thousands.
    void setTargetInfos(const QList<vx_targetInfo*>& targets);
    // The first target of that name (exact), or null.
    vx_targetInfo* getTargetInfo(const QString& name) const;
    // Every target of that name, clones included, in list order; still owned by the list.
    QList<vx_targetInfo*> getTargetInfos(const QString& name) const;
    void removeTargetInfo(const QString& name);
    // A position outside the list changes nothing.
    void removeTargetInfo(int index);
    // Rebuilds the clones: each target is followed by multiplicity - 1 clones (a multiplicity
    // below 1 counts as 1, one above 100 as 100), twice as many instances in all with dual. Shots stay with their chart
    // and instance number. No clone is made once the list holds kMaxAllInstances entries.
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
