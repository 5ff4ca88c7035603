// The ordered targets of a job.

#include "vx_jobTargets.h"

#include "vx_targetInfo.h"

#include <QHash>
#include <QSet>
#include <QPair>

namespace {
// The multiplicity comes from job files: a chart is never picked anywhere near this often, and a
// count from a file must not make millions of clones.
constexpr int kMaxInstances = 100;
} // namespace

vx_jobTargets::~vx_jobTargets() { freeTargets(); }

void vx_jobTargets::setTargetInfo(vx_targetInfo* target)
{
    // Must come before the removal by name, which would otherwise delete the very target being
    // added.
    if (!target || mTargetInfos.contains(target))
        return;
    // The name belongs to the new target, which is not in the list yet, so the reference stays
    // valid while its namesakes are deleted.
    removeTargetInfo(target->mName);
    mTargetInfos.append(target);
}

void vx_jobTargets::setTargetInfos(const QList<vx_targetInfo*>& targets)
{
    const QSet<vx_targetInfo*> held(mTargetInfos.cbegin(), mTargetInfos.cend());
    // Maps each new name to its last index. New targets A, B, A give A=2 and B=1, so the A at
    // index 0 is deleted and the list ends with B, A.
    QHash<QString, int> lastOf;
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i] && !held.contains(targets[i]))
            lastOf.insert(targets[i]->mName, i);
    QList<vx_targetInfo*> rebuilt;
    rebuilt.reserve(mTargetInfos.size() + lastOf.size());
    // Survivors keep their order. Every held target, clone or not, goes if a new one has its name.
    for (vx_targetInfo* t : qAsConst(mTargetInfos)) {
        if (lastOf.contains(t->mName))
            delete t;
        else
            rebuilt.append(t);
    }
    for (int i = 0; i < targets.size(); ++i) {
        vx_targetInfo* t = targets[i];
        // Compares the pointer before mName is read, because a held target may have been deleted
        // in the loop above.
        if (!t || held.contains(t))
            continue;
        if (lastOf.value(t->mName) == i)
            rebuilt.append(t);
        else
            delete t;  // replaced by a later one of its name
    }
    mTargetInfos = rebuilt;
}

vx_targetInfo* vx_jobTargets::getTargetInfo(const QString& name) const
{
    for (vx_targetInfo* t : mTargetInfos)
        if (t->mName == name)
            return t;
    return nullptr;
}

QList<vx_targetInfo*> vx_jobTargets::getTargetInfos(const QString& name) const
{
    QList<vx_targetInfo*> found;
    for (vx_targetInfo* t : mTargetInfos)
        if (t->mName == name)
            found.append(t);
    return found;
}

void vx_jobTargets::removeTargetInfo(const QString& name)
{
    // Runs backwards so that taking an entry out does not shift those still to be visited.
    for (int i = mTargetInfos.size() - 1; i >= 0; --i)
        if (mTargetInfos[i]->mName == name)
            delete mTargetInfos.takeAt(i);
}

void vx_jobTargets::removeTargetInfo(int index)
{
    if (index >= 0 && index < mTargetInfos.size())
        delete mTargetInfos.takeAt(index);
}

void vx_jobTargets::cloneTargets(bool dual)
{
    // Shots belong to a chart instance, not to a position: when an earlier chart gains or loses
    // an instance, the positions after it shift.
    using Instance = QPair<QString, int>;
    // Shots are saved under name and running number: a list A, A, B gives (A,0), (A,1), (B,0).
    // This must happen before uncloneTargets, which deletes the clones along with their shots.
    QHash<Instance, QStringList> shots;
    QHash<QString, int> instances;
    for (const vx_targetInfo* t : mTargetInfos)
        shots.insert(Instance(t->mName, instances[t->mName]++), t->mShots);

    uncloneTargets();
    QList<vx_targetInfo*> rebuilt;
    // Starts at the number of originals, so the limit also counts those not yet reached: 998
    // originals leave room for two clones. Originals are kept even beyond the limit.
    int entries = mTargetInfos.size();
    for (vx_targetInfo* t : mTargetInfos) {
        rebuilt.append(t);
        // Instances including the original: multiplicity 3 with dual gives 6, so five clones; 0
        // without dual gives 1, so none.
        const int n = qBound(1, t->mTargetMultiplicity, kMaxInstances) * (dual ? 2 : 1);
        for (int k = 1; k < n && entries < kMaxAllInstances; ++k, ++entries) {
            auto* clone = new vx_targetInfo();
            clone->copyFrom(*t);
            clone->mIsClone = true;
            rebuilt.append(clone);
        }
    }
    mTargetInfos = rebuilt;

    // Numbering starts again from 0 over the new list, in the same order as when saving, so equal
    // pairs mean the same instance. A new instance without a saved entry keeps what copyFrom left
    // it; saved shots whose instance is gone are dropped.
    instances.clear();
    for (vx_targetInfo* t : mTargetInfos) {
        const auto saved = shots.constFind(Instance(t->mName, instances[t->mName]++));
        if (saved != shots.constEnd())
            t->mShots = *saved;
    }
}

void vx_jobTargets::uncloneTargets()
{
    for (int i = mTargetInfos.size() - 1; i >= 0; --i)
        if (mTargetInfos[i]->mIsClone)
            delete mTargetInfos.takeAt(i);
}

void vx_jobTargets::freeTargets()
{
    // The list is cleared afterwards so that it holds no deleted pointers and a second call does
    // nothing.
    qDeleteAll(mTargetInfos);
    mTargetInfos.clear();
}

QString vx_jobTargets::makeExportXMLString(bool full) const
{
    QString xml = QStringLiteral("\t<Targets>\n");
    for (const vx_targetInfo* t : mTargetInfos)
        if (!t->mIsClone)
            xml += t->makeExportXMLString(full);
    xml += QStringLiteral("\t</Targets>\n");
    return xml;
}

QString vx_jobTargets::makeUIXMLString(int current) const
{
    QString xml = QStringLiteral("<targets>\n");
    // Clones are listed here, so the index passed on is the position in the full list. A current
    // outside the list, such as -1, marks no target.
    for (int i = 0; i < mTargetInfos.size(); ++i)
        xml += mTargetInfos[i]->makeUIXMLString(true, i == current, i, false);
    xml += QStringLiteral("</targets>\n");
    return xml;
}
