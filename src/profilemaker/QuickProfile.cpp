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

#include "ColorScience/ColorConversions.h"
#include "ColorScience/IccSignature.h"
#include "ComputationLock.h"
#include "ScanGrayProfile.h"
#include "ScanPolyProfile.h"
#include "ScanPowProfile.h"
#include "ScanProfile.h"
#include "patchdata/CollectData.h"
#include "platform/PrivateTempFolder.h"

namespace {

constexpr short kMemFullErr = -108;

// The running call's procedures; set and read only under the computation lock.
QuickProgressProc sProgressProc = nullptr;
void* sProgressDataPtr = nullptr;
QuickAbortProc sAbortProc = nullptr;

using SetPtr = std::unique_ptr<CollectData>;

// The device ('RGB ') and reference ('Lab ') sets of the arrays; ignored patches keep "I" and
// zero values.
short buildSets(int n, const bool* ignore, const char* codes, const double* rgb, const double* xyz, CollectData* device,
                CollectData* reference)
{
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
            std::strcpy(c.control, "I");
            c.sampleId = i;
            for (int k = 5; k < G_COLOR::cMaxChannels; ++k) c.device[k] = -1;
            if (ignore && ignore[i]) continue;
            if (codes) {
                std::memcpy(c.control, codes + 3 * i, 3);
                c.control[3] = 0;
            } else {
                std::strcpy(c.control, "N");
            }
            for (int k = 0; k < 3; ++k) c.device[k] = float(rgb[3 * i + k]);
        }
        if (ignore && ignore[i]) continue;
        G_COLOR& r = reference->colors[i];
        r.xyz = {float(xyz[3 * i]), float(xyz[3 * i + 1]), float(xyz[3 * i + 2])};
        XYZ2Lab(&r.xyz, &r.lab);
    }
    return 0;
}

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
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    if (std::fseek(f, 0, SEEK_END) != 0) return -2;
    if (!length) return -3;
    const long size = std::ftell(f);
    if (size <= 0) return -4;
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

short compute(unsigned char** buffer, unsigned long* length, const char* name, const char* copyright, int n,
              const bool* ignore, const char* codes, const double* rgb, const double* xyz, bool matrix,
              float* mean, float* max, const char* tempFolder)
{
    SetPtr device(new CollectData), reference(new CollectData);
    short status = buildSets(n, ignore, codes, rgb, xyz, device.get(), reference.get());
    if (status) return status;

    DATA_FLAGS flags{};
    flags.white_device[0] = flags.white_device[1] = flags.white_device[2] = 1.0f;
    flags.poly_quality = matrix ? 1 : 5;
    flags.map_white_maintain_hue = 1;
    flags.merge_transform_with_alt = matrix ? 0 : 1;
    flags.iterate_on_gamma_basic = 1;
    flags.neutral_axis = 1;
    const std::string folder = folderOf(tempFolder);
    PROF_CREATION_FLAGS cf{};
    cf.copyright = copyright;
    cf.pcs = iccSignature("XYZ ");
    cf.delta_e_formula = 2;
    cf.temp_folder = folder.empty() ? nullptr : folder.c_str();
    cf.run_writes_profile = true;
    cf.creator = iccSignature("qmrk");
    PROGRESS progress{CreateInputProfileProgressProc, CreateInputProfileAbortProc, 0, 10000, 10000};
    float gamma[4] = {1, 1, 1, 1};
    DeltaE_Report report{};

    *buffer = nullptr;
    SetPtr d(new CollectData), r(new CollectData);
    if ((status = device->mCopy(d.get())) != 0 || (status = reference->mCopy(r.get())) != 0) return status;
    auto profile = std::make_unique<PROF_STRUCTURE>();
    if (d->mIsGrayscale()) {
        if (folder.empty()) return -1;
        const std::string path = folder + "/QuickProfile.icc";
        status = CreateScanGrayProfile(d.get(), r.get(), &flags, *profile, cf.creator, copyright, path.c_str(), "",
                                       false, &report);
        if (status == 0) status = readBack(path, buffer, length);
    } else if (matrix) {
        status = CreateScanPolyProfileInStruct(d.get(), r.get(), *profile, name, gamma, &flags, &cf, &report,
                                               &progress);
        if (status == 0)
            status = CreateICC_ScanProfile_Basic(*profile, name, cf.creator, &cf, gamma, buffer, length);
    } else {
        status = CreateScanPowProfile(d.release(), r.release(), *profile, name, gamma, &flags, &cf, &report,
                                      &progress, buffer, length);
    }
    std::free(profile->luts[0].grid);
    std::free(profile->target_text);
    if (status) return status;
    if (mean) *mean = report.mean;
    if (max) *max = report.max;
    return 0;
}

} // namespace

void CreateInputProfileProgressProc(int value, int maximum)
{
    if (sProgressProc) sProgressProc(sProgressDataPtr, value, maximum);
}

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
    if (!profile) return 0;
    std::unique_lock<std::mutex> lock(ProfileComputationMutex(), std::try_to_lock);
    if (!lock.owns_lock()) return kComputationBusy;
    sProgressProc = progress;
    sProgressDataPtr = progressData;
    sAbortProc = abort;
    if (!name || !*name) name = matrix ? "QuickProfile v4.icc" : "TindrelProfile.icc";
    short status = 0;
    try {
        status = compute(profile, length, name, copyright, n, ignore, codes, rgb, xyz, matrix, mean, max, tempFolder);
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    if (status && *profile) {
        std::free(*profile);
        *profile = nullptr;
    }
    return status;
}
