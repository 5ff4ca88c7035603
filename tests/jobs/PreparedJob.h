// A job whose targets, chart models and measured patches a test sets directly, and a fake
// computation that records what a profiling run hands it.
#pragma once

#include "TargetTestSupport.h"
#include "JobsTestSupport.h"
#include "vx_Job.h"
#include "vx_ProfilingThreadMgr.h"
#include "vx_wait.h"

#include "ColorScience/csSpectrum.h"
#include "PatchIF.h"

#include <QCoreApplication>

#include <cmath>
#include <string>

class PreparedJob : public vx_Job
{
public:
    PreparedJob() : vx_Job(QString(), QString::fromStdString(vxTestSandbox())) { mProfileName = QStringLiteral("Test"); }

    // A target of rows x columns patches with Lab (or, spectral, remission) reference data, or
    // the given reference text; patch i sampled as value(i, channel), by default a ramp.
    void addTarget(const QString& model, int rows, int columns, bool spectral = false,
                   const std::function<double(int, int)>& value = nullptr, const QString& referenceText = QString())
    {
        const int n = rows * columns;
        vx_targetInfo* info = makeTarget(model);
        info->mModel = model;
        info->mTargetVendor = QStringLiteral("Vendor");
        info->mRows = rows;
        info->mColumns = columns;
        info->mPatches = n;
        info->mPages = 1;
        const QString reference =
            !referenceText.isEmpty() ? referenceText
            : spectral ? spectralText("R_", range(380, 730, 10), n, [](int i, int w) { return 0.2 + 0.0005 * w + 0.01 * i; })
                     : labReferenceText(n);
        info->mReferenceData = reference;
        mTargets.mTargetInfos.append(info);
        const int index = mTargets.mTargetInfos.size() - 1;
        const int current = mCurrentTarget;
        selectTarget(index);
        Target& t = mChartTargets[index];
        EXPECT_EQ(::loadTarget(t, reference, definitionText(n), rows, columns), 0);
        for (int i = 0; i < n; ++i) {
            PatchIF* p = t.patch(unsigned(i));
            p->setNumInputChannels(3);
            for (int c = 0; c < 3; ++c)
                p->setSampledColor(c, value ? value(i, c) : 1000.0 + 500.0 * i + 100.0 * c);
        }
        selectTarget(current);
    }
    Target& chartTarget(int i) { return mChartTargets[i]; }
    void setProfileExtensionAndDcp(const QString& extension, bool dcp)
    {
        mProfileExtension = extension;
        mIsDcpOutput = dcp;
    }
    Image& chartImage(int i)
    {
        selectTarget(std::max(mCurrentTarget, i));
        return mChartImages[i];
    }
    void setChartPath(int i, const QString& path)
    {
        chartImage(i);
        mChartImageFilePaths[i] = path;
    }
    void setJobFilePath(const QString& path) { mJobFilePath = path; }
};

// What the last run handed the computation.
struct SeenRun
{
    int calls = 0;
    std::string reference, device, profile, camera, temporaryFolder, copyright, imageInfo, jobText;
    bool flags[7] = {};
    int optimization = 0;
    bool hasTargets = false;
    TARGET_DEFINITIONS targets{};
    bool hasExpert = false;
    EXPERT_SETTINGS expert;
    int spectrumSamples = 0, spectrumStart = 0, spectrumIncrement = 0;
    int transferCount = 0;
    int64_t transferSize = 0;
    std::vector<uint16_t> transfer;
};

inline SeenRun& seenRun()
{
    static SeenRun seen;
    return seen;
}

inline int recordingComputation(const char* ref, const char* dev, const char* prof, bool b0, bool b1, bool b2, bool b3,
                                bool b4, bool b5, bool b6, int optimization, const char* camera,
                                const csSpectrum* spectrum, MAKE_PROFILE_PREFS*, const transferFunction* tf,
                                MakeProfileProgressProc, MakeProfileAbortProc, TARGET_DEFINITIONS* targets,
                                EXPERT_SETTINGS* expert, const char* temp, const char* copyright, const char* info,
                                const char* job, DeltaE_Report*)
{
    SeenRun& s = seenRun();
    s = SeenRun();
    s.calls = 1;
    auto text = [](const char* t) { return t ? std::string(t) : std::string("<null>"); };
    s.reference = text(ref);
    s.device = text(dev);
    s.profile = text(prof);
    s.camera = text(camera);
    s.temporaryFolder = text(temp);
    s.copyright = text(copyright);
    s.imageInfo = text(info);
    s.jobText = text(job);
    const bool flags[7] = {b0, b1, b2, b3, b4, b5, b6};
    std::copy(flags, flags + 7, s.flags);
    s.optimization = optimization;
    if ((s.hasTargets = targets != nullptr))
        s.targets = *targets;
    if ((s.hasExpert = expert != nullptr))
        s.expert = *expert;
    if (spectrum) {
        s.spectrumSamples = int(spectrum->numEntries());
        s.spectrumStart = int(spectrum->startWavelength());
        s.spectrumIncrement = int(spectrum->increment());
    }
    if (tf && tf->count > 0) {
        s.transferCount = tf->count;
        s.transferSize = tf->size;
        s.transfer.assign(tf->tables[0], tf->tables[0] + tf->size);
    }
    return 0;
}

// Waits for the end of the run (a thread never started has ended) and delivers its events;
// whether it ended. The run may be the whole computation in this process.
[[nodiscard]] inline bool finishRun()
{
    const bool ended = vx_ProfilingThreadMgr::instance()->threadWait(kVxChildMs);
    QCoreApplication::processEvents();
    return ended;
}
