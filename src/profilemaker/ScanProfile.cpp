// The driver of one full profile computation.
#include "ScanProfile.h"

#include <array>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "ColorScience/ColorRecords.h"
#include "ColorScience/IccSignature.h"
#include "ComputationLock.h"
#include "ICC_CamProf_DATA.h"
#include "ICC_Templates.h"
#include "ScanGrayProfile.h"
#include "ScanPolyProfile.h"
#include "ScanPowProfile.h"
#include "ScanRunSetup.h"
#include "vx_ProfileLog.h"
#include "patchdata/CgatsDataReader.h"
#include "patchdata/CollectData.h"
#include "patchdata/ProfileTypes.h"

namespace {

constexpr short kMemFullErr = -108;
constexpr int kTableEntries = 4096;
constexpr unsigned long kBasicBufferBytes = 200000;

using SetPtr = std::unique_ptr<CollectData>;

short readSet(const char* path, SetPtr* out)
{
    out->reset(new CollectData);
    CollectData* set = out->get();
    return CollectTheData(path, &set);
}

SetPtr copyOf(const CollectData& from, short* status)
{
    SetPtr to(new CollectData);
    *status = from.mCopy(to.get());
    return to;
}

// The lut16 scanner profile of a polynomial run's A2B0 grid: input tables of the grid's axis
// (identity, or the device value to the table's axis power), identity tone curves, linear output ramps, written beside the path and renamed over it.
short writeScannerProfile(PROF_STRUCTURE& profile, const char* path, const PROF_CREATION_FLAGS& cf)
{
    CLUT& t = profile.luts[0];
    const uint32_t space = profile.device_space;
    if (space == iccSignature("CMYK")) t.inputs = 4, t.grid_points = 17;
    else if (space == iccSignature("Lab ") || space == iccSignature("RGB ")) t.inputs = 3, t.grid_points = 33;
    t.outputs = 3;
    t.type = iccSignature("mft2");
    profile.pcs = iccSignature("Lab ");
    t.in_table_bytes = t.out_table_bytes = 8192;
    uint16_t one[3] = {1000, 1000, 1000};
    for (int c = 0; c < 3; ++c) profile.trc_entries[c] = 1, profile.trc[c] = &one[c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) profile.colorant[r][c] = r == c ? 1.0f : 0.0f;
    const double power = t.axis_power > 0.0f ? double(t.axis_power) : 1.0;
    std::vector<uint16_t> ramp(kTableEntries), identity(kTableEntries);
    for (int k = 0; k < kTableEntries; ++k) {
        ramp[size_t(k)] = uint16_t(16 * k);
        identity[size_t(k)] = uint16_t(std::lround(std::pow(k / double(kTableEntries - 1), power) * 65535.0));
    }
    std::vector<void*> in(size_t(t.inputs), identity.data()), out(3, ramp.data());
    t.in_tables = in.data();
    t.out_tables = out.data();
    double points = 1;
    for (int i = 0; i < t.inputs; ++i) points *= t.grid_points;
    t.grid_bytes = uint32_t(std::lround(points) * 3 * 2);
    t.present = true;
    profile.luts[2].present = false;
    const short status = WriteFileReplacing(
        path,
        [&](std::FILE* f) {
            return ICC_Write_Scanner_CLUT_toFile(f, &profile, cf.copyright, cf.image_info_xml, cf.job_xml);
        },
        kIccWriteErr);
    // The tables and curves lived in this frame.
    t.in_tables = t.out_tables = nullptr;
    for (int c = 0; c < 3; ++c) profile.trc[c] = nullptr, profile.trc_entries[c] = 0;
    return status;
}

// What the light did to each shot of the job, each read against its own chart's reference where
// its records fill the chart's grid (ShotLightsRead): a job of one shot, or one made without
// targets, is one shot of one chart.
std::vector<ShotLight> shotLights(const CollectData& device, const CollectData& reference,
                                  const TARGET_DEFINITIONS* t, int shots, bool linear)
{
    std::vector<int32_t> first(size_t(shots), 0);
    std::vector<std::array<int32_t, 2>> grids;
    for (int k = 0; k < shots && t; ++k) {
        if (shots > 1) first[size_t(k)] = t->first_patch[k];
        grids.push_back({t->rows[k], t->columns[k]});
    }
    return ShotLightsRead(device, reference, first, linear, grids);
}

short run(SCAN_PROFILE& request, PROF_STRUCTURE& profile, std::vector<ShotLight>* lights)
{
    PROF_CREATION_FLAGS defaults{};
    PROF_CREATION_FLAGS& cf = request.creation_flags ? *request.creation_flags : defaults;
    SetPtr device, reference;
    short status = readSet(request.device_data_path, &device);
    if (status) return status;
    if (device->colorSpace != iccSignature("RGB ")) device->colorSpace = iccSignature("RGB "), device->channels = 3;
    if ((status = readSet(request.reference_data_path, &reference)) != 0) return status;

    float gamma[4] = {1, 1, 1, 1};
    SetPtr d = copyOf(*device, &status);
    if (status) return status;
    SetPtr r = copyOf(*reference, &status);
    if (status) return status;
    cf.creator = request.creator;
    cf.copyright = request.copyright;
    const char* path = request.profile_path;

    // A shot clipped past measuring gives no profile of any kind: a profile fitted to it would
    // stand on its darkest few patches, and beside another shot it would bend the fit of both. A
    // dual-light camera profile's run judges each of its two shots itself (CreateScanPowProfile),
    // as it does the only shot of a job of one.
    int pastMeasuring = -1;
    const TARGET_DEFINITIONS* t = cf.targets;
    const int shots = t && t->count > 1 && t->count <= int(std::size(t->first_patch)) ? t->count : 1;
    *lights = shotLights(*device, *reference, t && t->count >= 1 ? t : nullptr, shots, cf.dcp_output);
    if (!cf.dcp_output || (shots > 1 && cf.illuminant != kCameraIlluminantDual)) {
        // Each target's shot of a job of several is judged on its own, as the quality view judges it.
        for (int k = 0; k < shots && pastMeasuring < 0; ++k) {
            const int32_t first = shots > 1 ? t->first_patch[k] : 0;
            const int32_t end = shots > 1 && k + 1 < shots ? t->first_patch[k + 1] : device->count;
            if (ShotPastMeasuring(*device, *reference, first, end - first)) pastMeasuring = k;
        }
    }
    if (pastMeasuring >= 0) {
        if (request.report) {
            *request.report = DeltaE_Report{};
            request.report->overexposed = true;
            if (shots > 1) request.report->overexposed_shot = pastMeasuring;
        }
        qCWarning(vxProfile, "The shot cannot be measured: too many of its patches are clipped; no profile");
        return kScanPowOverexposed;
    }

    // Shots of one light exposed differently, for a profile that keeps the exposure of its shots:
    // an ICC profile maps the file's values as they are, and a camera profile's own tone curve
    // holds the exposure of a fixed repro set-up. A fit of both lies between them and renders
    // neither: none is written, and the report tells each shot's exposure. Photography and Repro+
    // camera profiles leave the exposure to the raw converter and fit each shot at its own.
    const bool keepsExposure =
        !cf.dcp_output || !(cf.method == kProfileTypePhotography || cf.method == kProfileTypeReproPlus);
    // A shot whose light was too uneven for its exposure to be read cannot be told to be at the
    // others' exposure: refused alike, the report naming it.
    if (shots > 1 && keepsExposure && !(cf.dcp_output && cf.illuminant == kCameraIlluminantDual)) {
        bool differ = false, unread = false;
        for (const ShotLight& s : *lights) {
            differ = differ || (std::isfinite(s.ev) && std::abs(s.ev) >= kShotExposureTolerance);
            unread = unread || s.unread;
        }
        if (differ || unread) {
            if (request.report) {
                *request.report = DeltaE_Report{};
                request.report->exposures_differ = differ;
                for (size_t k = 0; k < lights->size() && k < size_t(DeltaE_Report::cMaxShots); ++k)
                    request.report->shot_exposure_apart_ev[k] = std::isfinite((*lights)[k].ev) ? float((*lights)[k].ev)
                                                                                               : 0.0f;
            }
            qCWarning(vxProfile, differ ? "The shots of one light were exposed differently; a profile of this type "
                                          "keeps the exposure: no profile"
                                        : "A shot's light is too uneven for its exposure to be read; a profile of "
                                          "this type keeps the exposure: no profile");
            return kScanShotExposuresDiffer;
        }
    }

    // An ICC profile's connection space is D50 whatever path fits it, and a camera profile aims at
    // a shot rendered under its light as the eye adapted to D50 sees it: the grey and polynomial
    // runs take a spectral reference under the job's light so adapted, as the matrix/power run
    // does itself (ICC profiles naming the map in their 'chad').
    const bool grey = d->mIsGrayscale();
    const bool poly = !grey && cf.method == kProfileTypeScanner && device->count > 139;
    if (grey || poly) {
        XYZCol light = kD50White;
        bool adapted = false;
        if ((status = ReferenceUnderLight(r.get(), cf, cf.dcp_output ? nullptr : &profile, &light, &adapted)) != 0)
            return status;
        // Seen under the light: no later step takes the spectra again under D50.
        if (adapted) r->hasSpectra = false;
    }

    // The patches clipped in the shot hold less than the light gave them: no fit
    // takes them (each run below leaves them out, the grey one here). The grey run pairs the sets
    // record by record as the others do: a device set with records the reference does not hold is
    // paired by name first, or no patch of it would be left out.
    // A white among the clipped patches is still the chart's, which an ICC profile renders relative
    // to: the grey run's linearisation takes it.
    SetPtr clipped;
    if (grey) {
        if ((status = AlignAndMerge(d.get(), r.get())) != 0) return status;
        if ((clipped = IgnoreClipped(d.get(), r.get()))) {
            d->mDeleteIgnoredEntries();
            r->mDeleteIgnoredEntries();
        }
    }
    if (grey)
        return CreateScanGrayProfile(d.get(), r.get(), request.data_flags, profile, cf.creator, cf.copyright, path,
                                     cf.camera_name, cf.dcp_output, request.report,
                                     cf.dcp_output ? nullptr : clipped.get());
    if (poly) {
        cf.run_writes_profile = false;
        cf.pcs = iccSignature("Lab ");
        if (request.data_flags) request.data_flags->map_white_maintain_hue = 0;
        status = CreateScanPolyProfileInStruct(d.get(), r.get(), profile, path, gamma, request.data_flags, &cf,
                                               request.report, request.progress);
    } else {
        if (cf.method == kProfileTypeScanner) cf.method = kProfileTypeC1Photography;
        status = CreateScanPowProfile(d.release(), r.release(), profile, path, gamma, request.data_flags, &cf,
                                      request.report, request.progress, nullptr, nullptr);
    }
    if (status) return status;
    if (cf.run_writes_profile) return 0;
    const int quality = request.data_flags ? request.data_flags->poly_quality : 0;
    if (quality == 1) return CreateICC_ScanProfile_Basic(profile, path, cf.creator, &cf, gamma, nullptr, nullptr);
    gamma[0] = gamma[1] = gamma[2] = 1.0f;
    return writeScannerProfile(profile, path, cf);
}

} // namespace

short CreateScanProfile(SCAN_PROFILE* request)
{
    if (!request) return -50;
    std::lock_guard<std::mutex> lock(ProfileComputationMutex());
    std::unique_ptr<PROF_STRUCTURE> profile;
    std::vector<ShotLight> lights;
    short status = 0;
    try {
        profile.reset(new PROF_STRUCTURE{});
        status = run(*request, *profile, &lights);
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    // Whatever the run wrote in the report, and whether it wrote a profile, the report tells what
    // the light did to each shot, for the words of the result.
    if (request->report)
        for (size_t k = 0; k < lights.size() && k < size_t(DeltaE_Report::cMaxShots); ++k) {
            request->report->shot_flare[k] = float(lights[k].flare);
            request->report->shot_glare[k] = float(lights[k].glare);
            request->report->shot_falloff[k] = float(lights[k].fallOff);
            request->report->shot_light_unread[k] = lights[k].unread;
        }
    if (profile) {
        std::free(profile->luts[0].grid);
        std::free(profile->target_text);
    }
    return status;
}

short CreateICC_ScanProfile_Basic(PROF_STRUCTURE& profile, const char* path, uint32_t creator,
                                  PROF_CREATION_FLAGS* creation, const float* gamma, unsigned char** buffer,
                                  unsigned long* length)
{
    PROF_CREATION_FLAGS defaults{};
    const PROF_CREATION_FLAGS& cf = creation ? *creation : defaults;
    try {
        std::free(profile.target_text);
        profile.target_text = nullptr;
        profile.a2b0_is_mab = true;
        profile.a2b1_is_mab = false;
        float colorant[3][3];
        std::memcpy(colorant, profile.colorant, sizeof colorant);
        short status = 0;
        ICC_CamProf_DATA data(&profile, &status);
        if (status) return status;
        std::memcpy(profile.colorant, colorant, sizeof colorant);
        // The lutAtoB matrix is read row by row (device R, G, B to X, Y, Z): the colorants'
        // columns.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) profile.p1mx_matrix[r * 3 + c] = colorant[c][r];
        // Rounded: float 1.8 x 1000 is 1799.99.
        for (int c = 0; c < 3; ++c) {
            profile.trc_entries[c] = 1;
            profile.trc[c][0] = uint16_t(std::lround(double(gamma[c]) * 1000.0));
        }
        if ((status = data.mSetCLUT_XYZ(&profile.a2b0_mab, profile.device_space)) != 0) return status;
        char* copyright = const_cast<char*>(cf.copyright);
        if (!buffer || !length)
            return data.mWriteProfile(path, creator, copyright, cf.image_info_xml, cf.job_xml, true, false, false,
                                      nullptr, nullptr);
        *buffer = nullptr;
        *length = 0;
        std::vector<unsigned char> work(kBasicBufferBytes);
        unsigned long size = work.size();
        if ((status = data.mWriteProfile(path, creator, copyright, cf.image_info_xml, cf.job_xml, false, false, true,
                                         work.data(), &size)) != 0)
            return status;
        auto* out = static_cast<unsigned char*>(std::malloc(size));
        if (!out) return kMemFullErr;
        std::memcpy(out, work.data(), size);
        *buffer = out;
        *length = size;
        return 0;
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}
