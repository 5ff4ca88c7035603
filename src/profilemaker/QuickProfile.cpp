// The quick in-memory profile.
#include "QuickProfile.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/IccSignature.h"
#include "ComputationLock.h"
#include "OptimParams.h"
#include "PolyData.h"
#include "PowMat.h"
#include "ScanGrayProfile.h"
#include "ScanPolyProfile.h"
#include "ScanPowProfile.h"
#include "ScanProfile.h"
#include "patchdata/CollectData.h"
#include "platform/PrivateTempFolder.h"

namespace {

// Returned for std::bad_alloc by both CreateInputProfile functions, and by the six-channel fit
// when its model or result cannot be created.
constexpr short kMemFullErr = -108;

// The running call's procedures; set and read only under the computation lock.
QuickProgressProc sProgressProc = nullptr;
// Handed back unchanged as the first argument of the progress procedure.
void* sProgressDataPtr = nullptr;
QuickAbortProc sAbortProc = nullptr;

using SetPtr = std::unique_ptr<CollectData>;

// The device ('RGB ') and reference ('Lab ') sets of the arrays; ignored patches keep "I" and
// zero values.
short buildSets(int n, const bool* ignore, const char* codes, const double* rgb, const double* xyz, CollectData* device,
                CollectData* reference)
{
    // The second set is allocated only if the first succeeded, so the status is that of the first
    // failure.
    short status = device->mAllocate(n);
    if (status == 0) status = reference->mAllocate(n);
    if (status) return status;
    device->colorSpace = iccSignature("RGB ");
    reference->colorSpace = iccSignature("Lab ");
    device->channels = reference->channels = 3;
    for (int i = 0; i < n; ++i) {
        for (CollectData* set : {device, reference}) {
            G_COLOR& c = set->colors[i];
            std::snprintf(c.name, sizeof c.name, "%d", i);
            // Each patch starts as ignored and loses the mark only once it passes the test below.
            // Ignored patches keep their place, so index i means the same patch in both sets and
            // in the caller's arrays.
            std::strcpy(c.control, "I");
            c.sampleId = i;
            for (int k = 5; k < G_COLOR::cMaxChannels; ++k) c.device[k] = -1;
            if (ignore && ignore[i]) continue;
            if (codes) {
                // The caller's codes have no terminator: patch 2 occupies bytes 6 to 8, and the
                // fourth byte is added here.
                std::memcpy(c.control, codes + 3 * i, 3);
                c.control[3] = 0;
            } else {
                // Without codes each used patch gets "N", which replaces the "I" set above.
                std::strcpy(c.control, "N");
            }
            // Runs for both sets, so the reference patches carry the device values as well.
            for (int k = 0; k < 3; ++k) c.device[k] = float(rgb[3 * i + k]);
        }
        if (ignore && ignore[i]) continue;
        G_COLOR& r = reference->colors[i];
        r.xyz = {float(xyz[3 * i]), float(xyz[3 * i + 1]), float(xyz[3 * i + 2])};
        // The reference set is declared as Lab, so its Lab is derived here from the XYZ just
        // stored; the device set gets no colorimetry.
        XYZ2Lab(&r.xyz, &r.lab);
    }
    return 0;
}

// The caller's folder wins over the private one. The result can be empty, which compute turns into
// a null temp_folder or, for a grey run, into an error.
std::string folderOf(const char* tempFolder)
{
    if (tempFolder && *tempFolder) return tempFolder;
    return vx_platform::privateWorkFolder().toLocal8Bit().toStdString();
}

// The grey run's profile read back from its file.
short readBack(const std::string& path, unsigned char** buffer, unsigned long* length)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    // Closes the file on each of the returns below. Every failing step has its own negative
    // status, so the number tells where reading stopped.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    if (std::fseek(f, 0, SEEK_END) != 0) return -2;
    if (!length) return -3;
    const long size = std::ftell(f);
    // Catches both an empty file and a failed ftell before the size is used for the allocation.
    if (size <= 0) return -4;
    // Allocated with malloc because CreateInputProfile releases a failed run's buffer with free.
    // The output pointers are set only after a complete read.
    auto* out = static_cast<unsigned char*>(std::malloc(size_t(size)));
    if (!out) return -5;
    if (std::fseek(f, 0, SEEK_SET) != 0) {
        std::free(out);
        return -6;
    }
    if (std::fread(out, 1, size_t(size), f) != size_t(size)) {
        std::free(out);
        return -7;
    }
    *buffer = out;
    *length = (unsigned long)size;
    return 0;
}

// Builds the patch sets and options, then takes one of three routes: grey data through a file that
// is read back, the matrix form through a filled structure that is then serialised, and everything
// else through the power model, which delivers the buffer itself. The caller must hold the
// computation lock, because progress and abort go through the shared procedures.
short compute(unsigned char** buffer, unsigned long* length, const char* name, const char* copyright, int n,
              const bool* ignore, const char* codes, const double* rgb, const double* xyz, bool matrix,
              float* mean, float* max, const char* tempFolder)
{
    SetPtr device(new CollectData), reference(new CollectData);
    short status = buildSets(n, ignore, codes, rgb, xyz, device.get(), reference.get());
    if (status) return status;

    DATA_FLAGS flags{};
    flags.white_device[0] = flags.white_device[1] = flags.white_device[2] = 1.0f;
    // The matrix switch changes two options together: quality 1 without the merge for a matrix
    // profile, quality 5 with it otherwise.
    flags.poly_quality = matrix ? 1 : 5;
    flags.map_white_maintain_hue = 1;
    flags.merge_transform_with_alt = matrix ? 0 : 1;
    flags.iterate_on_gamma_basic = 1;
    flags.neutral_axis = 1;
    // cf keeps only a pointer into this string, so it must stay alive and unchanged until the run
    // is over.
    const std::string folder = folderOf(tempFolder);
    PROF_CREATION_FLAGS cf{};
    cf.copyright = copyright;
    cf.pcs = iccSignature("XYZ ");
    cf.delta_e_formula = 2;
    cf.temp_folder = folder.empty() ? nullptr : folder.c_str();
    cf.run_writes_profile = true;
    cf.creator = iccSignature("qmrk");
    // The colour code calls plain functions without a data pointer; these two forward to the
    // procedures stored for the running call.
    PROGRESS progress{CreateInputProfileProgressProc, CreateInputProfileAbortProc, 0, 10000, 10000};
    float gamma[4] = {1, 1, 1, 1};
    DeltaE_Report report{};

    *buffer = nullptr;
    // The run works on this second pair of sets, not on the pair built from the caller's arrays.
    SetPtr d(new CollectData), r(new CollectData);
    if ((status = device->mCopy(d.get())) != 0 || (status = reference->mCopy(r.get())) != 0) return status;
    // make_unique zero-fills the structure, so buffers that no route allocates stay null and can
    // go to free below.
    auto profile = std::make_unique<PROF_STRUCTURE>();
    // Tested before the matrix switch, so grey data takes this route whatever the caller asked
    // for.
    if (d->mIsGrayscale()) {
        // This route passes its result through a file, so unlike the other two it cannot go on
        // without a folder.
        if (folder.empty()) return -1;
        const std::string path = folder + "/QuickProfile.icc";
        status = CreateScanGrayProfile(d.get(), r.get(), &flags, *profile, cf.creator, copyright, path.c_str(), "",
                                       false, &report);
        if (status == 0) status = readBack(path, buffer, length);
    } else if (matrix) {
        // Two steps: the fit fills the structure and gamma, then the writer turns both into the
        // profile bytes. The writer is skipped when the fit fails.
        status = CreateScanPolyProfileInStruct(d.get(), r.get(), *profile, name, gamma, &flags, &cf, &report,
                                               &progress);
        if (status == 0)
            status = CreateICC_ScanProfile_Basic(*profile, name, cf.creator, &cf, gamma, buffer, length);
    } else {
        // release() hands both sets over to the call, so compute no longer frees them.
        status = CreateScanPowProfile(d.release(), r.release(), *profile, name, gamma, &flags, &cf, &report,
                                      &progress, buffer, length);
    }
    // Freed before the status is tested, so a failed run gives these buffers back too.
    std::free(profile->luts[0].grid);
    std::free(profile->target_text);
    if (status) return status;
    // The statistics are written only for a successful run.
    if (mean) *mean = report.mean;
    if (max) *max = report.max;
    return 0;
}

} // namespace

// Adds the caller's data pointer to the two-argument form that PROGRESS expects; without a
// procedure the report is dropped.
void CreateInputProfileProgressProc(int value, int maximum)
{
    if (sProgressProc) sProgressProc(sProgressDataPtr, value, maximum);
}

// Non-zero stops the run; without a procedure it always goes on.
int CreateInputProfileAbortProc()
{
    return sAbortProc ? sAbortProc() : 0;
}

short CreateInputProfile(unsigned char** profile, unsigned long* length, const char* name, const char* copyright,
                         int n, const bool* ignore, const char* codes, const double* rgb, const double* xyz,
                         const double*, bool matrix, float* mean, float* max, void* progressData,
                         QuickProgressProc progress, QuickAbortProc abort, const char* tempFolder)
{
    if (profile) *profile = nullptr;
    if (n <= 0 || !rgb || !xyz) return -1;
    // With valid patch data but nowhere to put the result, the call succeeds without computing
    // anything.
    if (!profile) return 0;
    // Does not wait: while another computation holds the mutex, the call returns kComputationBusy
    // at once.
    std::unique_lock<std::mutex> lock(ProfileComputationMutex(), std::try_to_lock);
    if (!lock.owns_lock()) return kComputationBusy;
    // Stored only once the lock is held, so a refused call cannot replace the procedures of the
    // running one.
    sProgressProc = progress;
    sProgressDataPtr = progressData;
    sAbortProc = abort;
    if (!name || !*name) name = matrix ? "QuickProfile v4.icc" : "TindrelProfile.icc";
    short status = 0;
    // Turns a failed allocation anywhere in the run into a status; other exception types pass
    // through.
    try {
        status = compute(profile, length, name, copyright, n, ignore, codes, rgb, xyz, matrix, mean, max, tempFolder);
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    // A route may fail after it has set the buffer. It is freed here, so a non-zero status always
    // comes with a null profile.
    if (status && *profile) {
        std::free(*profile);
        *profile = nullptr;
    }
    return status;
}

namespace {

// The six-channel set of the patches not ignored, and its first three channels as RGB.
short buildSixChannelSets(int n, const bool* ignore, const char* codes, const double* first, const double* second,
                          const double* xyz, CollectData* six, CollectData* rgb, CollectData* reference,
                          std::vector<int>* index)
{
    // index maps the compact patch numbers back to the caller's. With four patches and the second
    // ignored it holds 0, 2, 3, and the sets get three patches.
    for (int i = 0; i < n; ++i)
        if (!ignore || !ignore[i]) index->push_back(i);
    const int m = int(index->size());
    short status = six->mAllocate(m);
    if (status == 0) status = rgb->mAllocate(m);
    if (status == 0) status = reference->mAllocate(m);
    if (status) return status;
    six->colorSpace = iccSignature("6CLR"), six->channels = 6, six->colorSpace2 = iccSignature("Lab ");
    rgb->colorSpace = iccSignature("RGB "), rgb->channels = 3;
    reference->colorSpace = iccSignature("Lab "), reference->channels = 3;
    for (int j = 0; j < m; ++j) {
        const int i = (*index)[size_t(j)];
        XYZCol x{float(xyz[3 * i]), float(xyz[3 * i + 1]), float(xyz[3 * i + 2])};
        LABCol lab;
        XYZ2Lab(&x, &lab);
        // All three sets get the same name, code, XYZ and Lab and differ only in their device
        // channels.
        for (CollectData* set : {six, rgb, reference}) {
            G_COLOR& c = set->colors[j];
            // The name is the caller's patch number i, not the compact position j.
            std::snprintf(c.name, sizeof c.name, "%d", i);
            if (codes) {
                std::memcpy(c.control, codes + 3 * i, 3);
                c.control[3] = 0;
            } else {
                std::strcpy(c.control, "N");
            }
            c.xyz = x, c.lab = lab;
            for (int k = 0; k < 3; ++k) c.device[k] = float(first[3 * i + k]);
            // The loop condition includes the set, so channels 4 to 6 are filled only in the
            // six-channel set.
            for (int k = 0; k < 3 && set == six; ++k) c.device[3 + k] = float(second[3 * i + k]);
        }
    }
    return 0;
}

// A linear fit of the first three channels supplies the starting matrix, three stages refine the
// six-channel model from there, and the resulting vector is copied into one allocated block.
// Ignored patches take no part in any of it.
short fitSixChannels(int n, const bool* ignore, const char* codes, const double* first, const double* second,
                     const double* xyz, float* differences, DeltaE_Report* report, MultiChannelCameraProfile** out)
{
    CollectData six, rgb, reference;
    std::vector<int> index;
    short status = buildSixChannelSets(n, ignore, codes, first, second, xyz, &six, &rgb, &reference, &index);
    if (status) return status;
    PolyData linear(1, 3, &status);
    if (status) return status;
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    DeltaE_Report polyReport{};
    // Has to run before the model is set up, because its transform seeds the matrix below.
    if ((status = linear.mComputePoly(&rgb, &reference, gamma, &polyReport, 0, false)) != 0) return status;

    double matrix[3 * kOptMaxChannels] = {}, matrixOffsets[kOptMaxChannels] = {}, inOffsets[kOptMaxChannels] = {},
           outOffsets[kOptMaxChannels] = {}, inBias[kOptMaxChannels], inCurve[kOptMaxChannels],
           inGamma[kOptMaxChannels], outBias[kOptMaxChannels], outCurve[kOptMaxChannels], outGamma[kOptMaxChannels];
    // These arrays are declared without initial values, so each channel up to kOptMaxChannels is
    // filled, not just the six in use.
    for (int c = 0; c < kOptMaxChannels; ++c) inBias[c] = inCurve[c] = outBias[c] = outCurve[c] = 0.5;
    for (int c = 0; c < kOptMaxChannels; ++c) inGamma[c] = outGamma[c] = 1.0;
    // The matrix has three rows of six, so row 1, column 2 is element 8. Columns 3 to 5 stay zero,
    // so the second three channels contribute nothing at the start.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix[r * 6 + c] = linear.transform->data[r][c];
    // Holds pointers to the local arrays, so all stages work on the same parameters.
    OptimParams params{0, 6, 0, 0, matrix, matrixOffsets, inOffsets, outOffsets, inBias, inCurve, inGamma,
                       outBias, outCurve, outGamma};
    PROGRESS progress{CreateInputProfileProgressProc, CreateInputProfileAbortProc, 0, 100, 100};
    auto model = std::make_unique<PowMat>(&progress, &status);
    // Whatever status the constructor gives, the caller sees it as a lack of memory.
    if (status) return kMemFullErr;
    std::vector<double> perPatch(index.size());
    // The first two stages use CIE76 and the last one CIEDE2000 with another objective. Their
    // progress ranges join up as 0 to 25, 25 to 60 and 60 to 100.
    const struct
    {
        int formula, objective, start, end;
        int32_t flags;
    } stages[3] = {{0, 0, 0, 25, 0x20001}, {0, 0, 25, 60, 0x200A1}, {2, 4, 60, 100, 0x200A1}};
    for (const auto& s : stages) {
        model->delta_e_formula = s.formula;
        model->objective = s.objective;
        model->progress_start = s.start;
        model->progress_end = s.end;
        params.flags = s.flags;
        // report and perPatch are passed to each stage, so after the loop they describe the last
        // one. A failing stage ends the whole fit.
        if ((status = model->mComputeMatrix(&six, &params, report, perPatch.data(), int(perPatch.size()))) != 0)
            return status;
    }
    // Goes back to the caller's numbering: with index 0, 2, 3 the second result lands in
    // differences[2]. Entries of ignored patches are not written.
    if (differences)
        for (size_t j = 0; j < index.size(); ++j) differences[index[j]] = float(perPatch[j]);
    int count = 0, channels = 0;
    unsigned flags = 0;
    // Called with a null vector first to learn the count, which sizes the block, and again below
    // to copy the values.
    model->mGetVector(nullptr, &count, &channels, &flags);
    // One block holds the record and its values, so a single free releases it. At least one value
    // is allowed for, even when the count is 0.
    auto* result = static_cast<MultiChannelCameraProfile*>(
        std::malloc(sizeof(MultiChannelCameraProfile) + sizeof(double) * size_t(std::max(count, 1))));
    if (!result) return kMemFullErr;
    result->channels = channels, result->count = count, result->flags = flags;
    model->mGetVector(result->vector, &count, &channels, &flags);
    *out = result;
    return 0;
}

} // namespace

short CreateInputProfile(MultiChannelCameraProfile** profile, int n, const bool* ignore, const char* codes,
                         const double* first, const double* second, const double* xyz, float* differences,
                         float* max, float* mean, float* lcMean, float* bkMean, void* progressData,
                         QuickProgressProc progress, QuickAbortProc abort)
{
    // A null profile is an error here, while the three-channel function accepts it and returns 0.
    if (!profile || n <= 0 || !first || !second || !xyz) return -32761;
    *profile = nullptr;
    // The same mutex as in the three-channel function, so the two kinds of run exclude each other
    // and can share the stored procedures.
    std::unique_lock<std::mutex> lock(ProfileComputationMutex(), std::try_to_lock);
    if (!lock.owns_lock()) return kComputationBusy;
    sProgressProc = progress;
    sProgressDataPtr = progressData;
    sAbortProc = abort;
    DeltaE_Report report{};
    short status = 0;
    try {
        status = fitSixChannels(n, ignore, codes, first, second, xyz, differences, &report, profile);
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    // Cleared while the lock is still held, so no pointer of this call remains for a later run and
    // none of a later run is wiped.
    sProgressProc = nullptr;
    sProgressDataPtr = nullptr;
    sAbortProc = nullptr;
    // The four statistics are left alone when the fit fails.
    if (status) return status;
    if (max) *max = report.max;
    if (mean) *mean = report.mean;
    if (lcMean) *lcMean = report.lc_mean;
    if (bkMean) *bkMean = report.bk_mean;
    return 0;
}
