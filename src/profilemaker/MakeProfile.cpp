// The entry of a full profile computation: the request of CreateScanProfile from the run's
// arguments, and the float-array colour differences.
#include "MakeProfile.h"

#include "ColorScience/IccSignature.h"
#include "ScanProfile.h"

#include "ColorScience/DeltaE.h"
#include "ColorScience/csSpectrum.h"

#include <algorithm>
#include <cstring>

// The extern declaration in the header gives this const array external linkage; without it the
// definition would be local to one translation unit.
const char kDefaultProfileCopyright[] = "Copyright Quellmarke vexa. Profile made with Quellmarke vexa 5.";

namespace {

// The illuminant spectrum of a run, at most SPECTRUM::cMaxSamples samples: a longer one keeps
// every 5th, 10th, 20th, ... sample.
void cutSpectrum(const csSpectrum& in, SPECTRUM& out)
{
    // An empty spectrum leaves out untouched, so the caller's zeroed record stays all zero.
    const int64_t n = in.numEntries();
    if (n <= 0) return;
    int64_t step = 1;
    int64_t count = n;
    if (n > SPECTRUM::cMaxSamples) {
        // m is the index of the last kept sample. With a limit of 120, 401 samples give step 5, m
        // = 80 and 81 kept samples; 1000 samples give m = 199 at step 5, which is too many, then m
        // = 99 at step 10 and 100 kept samples.
        int64_t m = 0;
        do {
            step = step < 5 ? 5 : step * 2;
            m = (n - 1) / step;
        } while (m > SPECTRUM::cMaxSamples - 1);
        count = m + 1;
    }
    // Start and increment are truncated to whole numbers, and the increment grows with the step.
    // 401 samples from 380 at increment 1 become 81 samples at increment 5, and end is 380 + 5 *
    // 80 = 780. The end is computed from the kept samples, so it can lie below the end of the
    // input when the step does not divide n - 1.
    out.start = int32_t(in.startWavelength());
    out.increment = int32_t(in.increment() * step);
    out.end = int32_t(out.start + out.increment * (count - 1));
    const float* s = in.samples();
    for (int64_t k = 0; k < count; ++k) out.samples[k] = double(s[std::min(k * step, n - 1)]);
}

// The default options of a run.
void setDefaults(DATA_FLAGS& d, PROF_CREATION_FLAGS& c)
{
    // Only the options that are not zero by default are set here; the others rely on the records
    // having been cleared before.
    d.white_L = 100.0f;
    d.white_device[0] = d.white_device[1] = d.white_device[2] = 255.0f;
    d.poly_quality = 5;
    d.map_white_maintain_hue = 1;
    d.map_in_XYZ = 1;
    d.iterate_on_gamma = 1;
    d.iterate_on_gamma_basic = 1;
    d.merge_transform_with_alt = 1;
    d.neutral_axis = 1;
    c.run_writes_profile = true;
}

// Runs after the run's own arguments were stored, so these preferences replace them, even where a
// preference is false. Only the level and the white value have switches of their own that can
// leave the earlier setting in place.
void applyPrefs(const MAKE_PROFILE_PREFS& p, DATA_FLAGS& d, PROF_CREATION_FLAGS& c)
{
    c.transmissive = p.transmissive;
    c.negative = p.negative;
    c.single_gamma = p.single_gamma;
    d.add_white_points = p.add_white_points;
    d.maintain_original_gray = p.maintain_original_gray;
    d.map_relative = p.map_relative;
    d.iterate_on_gamma_basic = p.iterate_on_gamma_basic;
    d.iterate_on_gamma = p.iterate_on_gamma;
    d.merge_transform_with_alt = p.merge_transform_with_alt;
    if (p.use_level) d.white_L = float(p.level);
    if (p.use_white) {
        d.white_device[0] = d.white_device[1] = d.white_device[2] = float(p.white / 255.0);
        d.map_device_values = 1;
    }
    // Modes 0 and 1 both choose poly_quality 1 and differ in neutral_axis; mode 3 takes the number
    // from the preferences. Modes 4 and 5, and an unknown mode, leave the quality at its default
    // of 5.
    switch (p.quality_mode) {
    case 0:
        d.poly_quality = 1;
        d.neutral_axis = 0;
        break;
    case 1: d.poly_quality = 1; break;
    case 2: d.poly_quality = 5; break;
    case 3: d.poly_quality = p.quality; break;
    case 4:
        d.map_in_XYZ = 1;
        c.xyz_mapping = true;
        break;
    case 5: c.run_writes_profile = true; break;
    default: break;
    }
}

} // namespace

// The steps run from general to specific and a later one wins: zeroes, expert settings, defaults,
// the run's arguments, then the preferences. Moving setDefaults below the arguments would
// overwrite what the run asked for.
void buildScanProfileRequest(ScanProfileRequest& r, const char* referencePath, const char* devicePath,
                             const char* profilePath, bool transmissive, bool negative, bool keepGrey,
                             bool addWhitePoints, bool xyz, bool dng, bool p1mx, int optimization,
                             const char* cameraName, const csSpectrum* spectrum, const MAKE_PROFILE_PREFS* prefs,
                             const transferFunction* tf, MakeProfileProgressProc progress,
                             MakeProfileAbortProc mustAbort, TARGET_DEFINITIONS* targets,
                             const EXPERT_SETTINGS* expert, const char* temporaryFolder, const char* copyright,
                             const char* imageInfo, const char* jobText)
{
    // Everything starts at zero, so optional pointers are null and a field that no step below sets
    // has a defined value.
    std::memset(&r.request, 0, sizeof r.request);
    std::memset(&r.data, 0, sizeof r.data);
    std::memset(&r.creation, 0, sizeof r.creation);
    r.report = DeltaE_Report{};
    std::memset(r.copyright, 0, sizeof r.copyright);

    const char* text = copyright ? copyright : kDefaultProfileCopyright;
    // At most 255 bytes are copied. The last byte keeps the zero written above, which ends the
    // string even when strncpy fills its whole range without adding a NUL.
    std::strncpy(r.copyright, text, sizeof r.copyright - 1);

    r.progress = PROGRESS{progress, mustAbort, 0, 100, 100};
    r.request.device_data_path = devicePath;
    r.request.reference_data_path = referencePath;
    r.request.reserved = nullptr;
    r.request.profile_path = profilePath;
    r.request.creator = iccSignature("qmrk");
    r.request.copyright = r.copyright;
    r.request.data_flags = &r.data;
    r.request.creation_flags = &r.creation;
    r.request.report = &r.report;
    r.request.progress = &r.progress;

    PROF_CREATION_FLAGS& c = r.creation;
    DATA_FLAGS& d = r.data;
    // The transfer function is copied by value; without one the cleared record stays as it is.
    if (tf) c.transfer = *tf;
    if (expert) {
        c.illuminant = expert->illuminant;
        c.observer = expert->observer;
        c.method = expert->method;
        c.gray_weight = expert->gray_weight;
        c.reserved = expert->reserved;
        c.exposure_offset = expert->exposure_offset;
        c.neutral_linearization = expert->neutral_linearization;
    }
    setDefaults(d, c);
    c.transmissive = transmissive;
    c.negative = negative;
    // DNG output forces XYZ as the connection space, whatever the xyz switch says.
    c.pcs = iccSignature(xyz || dng ? "XYZ " : "Lab ");
    c.dcp_output = dng;
    c.write_p1mx = p1mx;
    c.camera_name = cameraName;
    c.targets = targets;
    c.temp_folder = temporaryFolder;
    c.image_info_xml = imageInfo;
    c.job_xml = jobText;
    d.maintain_original_gray = keepGrey;
    d.add_white_points = addWhitePoints;

    // The spectrum is reduced into the request itself, so the source object is not needed
    // afterwards.
    if (spectrum) cutSpectrum(*spectrum, c.illuminant_spectrum);
    if (prefs && prefs->use) applyPrefs(*prefs, d, c);
    // Only a negative number selects the default; 0 is a valid choice and is passed on.
    c.delta_e_formula = optimization >= 0 ? optimization : 2;
}

int makeProfile(const char* referencePath, const char* devicePath, const char* profilePath, bool transmissive,
                bool negative, bool keepGrey, bool addWhitePoints, bool xyz, bool dng, bool p1mx, int optimization,
                const char* cameraName, const csSpectrum* spectrum, MAKE_PROFILE_PREFS* prefs,
                const transferFunction* tf, MakeProfileProgressProc progress, MakeProfileAbortProc mustAbort,
                TARGET_DEFINITIONS* targets, EXPERT_SETTINGS* expert, const char* temporaryFolder,
                const char* copyright, const char* imageInfo, const char* jobText, DeltaE_Report* report)
{
    // The request lives on this stack frame for the whole computation, which keeps its internal
    // pointers valid until CreateScanProfile returns.
    ScanProfileRequest r;
    buildScanProfileRequest(r, referencePath, devicePath, profilePath, transmissive, negative, keepGrey,
                            addWhitePoints, xyz, dng, p1mx, optimization, cameraName, spectrum, prefs, tf, progress,
                            mustAbort, targets, expert, temporaryFolder, copyright, imageInfo, jobText);
    // CreateScanProfile takes the process-wide computation lock itself for the whole call; taking
    // it here too would deadlock on the non-recursive mutex.
    const int status = CreateScanProfile(&r.request);
    // Copied whatever the status is, so after a failure the caller gets the cleared report or
    // whatever the computation had filled in by then.
    if (report) *report = r.report;
    return status;
}

namespace makeprofile {

namespace {
using LabDifference = float (*)(LABCol, LABCol, LCHCol*);

// Adapts the float arrays to the colour records of the formulas. Each input array must hold three
// values, as must parts when it is given.
float difference(LabDifference f, const float* lab1, const float* lab2, float* parts)
{
    // Zeroed so that parts has defined values even if a formula leaves one unset.
    LCHCol p{0, 0, 0};
    const float dE = f(LABCol{lab1[0], lab1[1], lab1[2]}, LABCol{lab2[0], lab2[1], lab2[2]}, &p);
    if (parts) {
        parts[0] = p.L;
        parts[1] = p.C;
        parts[2] = p.H;
    }
    return dE;
}

// Brings the four-argument formula to the common signature; a function pointer cannot carry the
// fixed last argument.
float deltaE2000Plain(LABCol a, LABCol b, LCHCol* parts) { return ::DeltaE2000(a, b, parts, false); }
} // namespace

float DeltaE(float* lab1, float* lab2, float* parts)
{
    // The cast picks the overload that takes colour records, and the leading :: keeps the lookup
    // from finding this namespace's own function of the same name.
    return difference(static_cast<LabDifference>(&::DeltaE), lab1, lab2, parts);
}
float DeltaE96(float* lab1, float* lab2, float* parts) { return difference(&::DeltaE96, lab1, lab2, parts); }
float DeltaE2000(float* lab1, float* lab2, float* parts) { return difference(&deltaE2000Plain, lab1, lab2, parts); }
float DeltaE2000L(float* lab1, float* lab2, float* parts) { return difference(&::DeltaE2000L, lab1, lab2, parts); }

} // namespace makeprofile
