// The expert options a profiling run takes from its job.
#include "vx_RunRecords.h"

#include "vx_JobIF.h"
#include "vx_jobExpertSettings.h"

EXPERT_SETTINGS expertSettingsForRun(vx_JobIF& job)
{
    const vx_jobExpertSettings& s = *job.expertSettings();
    EXPERT_SETTINGS e;
    e.illuminant = s.illuminantCameraVal();
    e.observer = s.observerVal();
    e.gray_weight = s.grayWeightVal();
    e.exposure_offset = float(s.exposureOffsetVal());
    if (job.isRawImages())
        e.method = job.isC1InsteadOfDCP() ? s.profileTypeC1Val() : s.profileTypeCameraVal();
    else if (job.isC1Images())
        e.method = s.profileTypeC1Val();
    else
        e.method = s.profileTypeICCVal();
    return e;
}

ReferenceLift referenceLiftForRun(vx_JobIF& job, int method, bool spectral)
{
    const bool raw = job.isRawImages();
    return referenceLiftOf(raw && !job.isC1InsteadOfDCP(), raw && job.isC1InsteadOfDCP(), method, spectral);
}
