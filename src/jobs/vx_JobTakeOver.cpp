// A job read from the file just saved for another job takes over that job's run-time state, so
// that saving under a new name keeps the shots, images and grids the user is working with.

#include "vx_Job.h"

#include "vx_targetInfo.h"

#include <QHash>

#include <utility>

namespace {

// For each target of targets, the position in from of the same instance (first, second, ...) of
// the chart of that name; -1 when from has fewer instances of it.
QVector<int> matchInstances(const QList<vx_targetInfo*>& targets, const QList<vx_targetInfo*>& from)
{
    QHash<QString, QVector<int>> positions;
    for (int j = 0; j < from.size(); ++j)
        if (from[j])
            positions[from[j]->mName].append(j);
    QHash<QString, int> seen;
    QVector<int> match(targets.size(), -1);
    for (int i = 0; i < targets.size(); ++i) {
        if (!targets[i])
            continue;
        const QVector<int>& list = positions.value(targets[i]->mName);
        const int instance = seen[targets[i]->mName]++;
        if (instance < list.size())
            match[i] = list[instance];
    }
    return match;
}

} // namespace

void vx_Job::takeOverRuntimeState(vx_Job& source)
{
    if (&source == this)
        return;
    // A load writes into its job's buffer until its thread ends; neither job may be loading
    // while the images change hands.
    source.stopLoads();
    stopLoads();

    mProfileName = source.mProfileName;
    mProfilePrefix = source.mProfilePrefix;
    mProfileExtension = source.mProfileExtension;
    mProfileType = source.mProfileType;
    mUseWhite = source.mUseWhite;
    mTargetIlluminant = source.mTargetIlluminant;
    setIlluminantSpectrum(source.mIlluminantSpectrum, source.mIlluminantObserver);
    mGammaLut = source.mGammaLut;
    mGammaCurve = source.mGammaCurve;

    // A job without targets still has one entry of per-target data: the entry 0 pair.
    QVector<int> match = matchInstances(mTargets.mTargetInfos, source.mTargets.mTargetInfos);
    if (match.isEmpty())
        match.append(source.mTargets.mTargetInfos.isEmpty() ? 0 : -1);
    growPerTargetLists(match.size());
    source.growPerTargetLists(source.mTargets.mTargetInfos.size());
    int current = 0;
    for (int i = 0; i < match.size(); ++i) {
        const int j = match[i];
        if (j < 0 || j >= source.mChartImages.size())
            continue;
        if (i < mTargets.mTargetInfos.size() && j < source.mTargets.mTargetInfos.size())
            mTargets.mTargetInfos[i]->mShots = source.mTargets.mTargetInfos[j]->mShots;
        mC1TifFilePaths[i] = source.mC1TifFilePaths[j];
        mChartImageFilePaths[i] = source.mChartImageFilePaths[j];
        mWhiteImageFilePaths[i] = source.mWhiteImageFilePaths[j];
        std::swap(mC1TifImages[i], source.mC1TifImages[j]);
        std::swap(mChartImages[i], source.mChartImages[j]);
        std::swap(mWhiteImages[i], source.mWhiteImages[j]);
        mChartTargets[i] = source.mChartTargets[j];
        mPatchGrids[i] = source.mPatchGrids[j];
        if (j == source.mCurrentTarget)
            current = i;
    }
    selectTarget(current);
    mChartPixmap = mChartPixmapPretty = mWhitePixmap = PixmapCache();
}
