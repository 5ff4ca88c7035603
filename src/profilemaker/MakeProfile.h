// The plain-function entry of one full profile computation: the profiling thread hands it the
// run's files, switches and records, it builds the request of CreateScanProfile and returns the
// computation's status. Also the float-array forms of the colour differences.
#pragma once

#include "ProfileDataRecords.h"

class csSpectrum;

using MakeProfileProgressProc = void (*)(int done, int total);
using MakeProfileAbortProc = int (*)();

// One request of CreateScanProfile with the records it points to. The pointers of `request`
// point into the same object, so it is neither copied nor moved.
struct ScanProfileRequest
{
    SCAN_PROFILE request;
    DATA_FLAGS data;
    PROF_CREATION_FLAGS creation;
    PROGRESS progress;
    DeltaE_Report report;
    char copyright[256];

    ScanProfileRequest() = default;
    ScanProfileRequest(const ScanProfileRequest&) = delete;
    ScanProfileRequest& operator=(const ScanProfileRequest&) = delete;
};

// The default copyright text of a profile when the run gives none.
extern const char kDefaultProfileCopyright[];

// Fills r for one run (every field the run does not set stays zero). referencePath is the ".cie"
// file, devicePath the ".pix" file. The illuminant spectrum is cut to at most 120 samples by
// taking every 5th, 10th, 20th, ... sample; prefs override only when their `use` is set; an
// optimization below 0 becomes 2 (CIEDE2000); a copyright is cut to 255 bytes. The strings and
// records are referred to, not copied (except the copyright and the spectrum): they must
// outlive the computation.
void buildScanProfileRequest(ScanProfileRequest& r, const char* referencePath, const char* devicePath,
                             const char* profilePath, bool transmissive, bool negative, bool keepGrey,
                             bool addWhitePoints, bool xyz, bool dng, bool p1mx, int optimization,
                             const char* cameraName, const csSpectrum* spectrum, const MAKE_PROFILE_PREFS* prefs,
                             const transferFunction* tf, MakeProfileProgressProc progress,
                             MakeProfileAbortProc mustAbort, TARGET_DEFINITIONS* targets,
                             const EXPERT_SETTINGS* expert, const char* temporaryFolder, const char* copyright,
                             const char* imageInfo, const char* jobText);

// Builds the request and runs CreateScanProfile: its status widened to int, 0 when the profile
// was written. The computation holds the process-wide computation lock for the whole call, so a
// second run (or a quick profile) never overlaps it. When report is given it receives the fit
// statistics of the run.
int makeProfile(const char* referencePath, const char* devicePath, const char* profilePath, bool transmissive,
                bool negative, bool keepGrey, bool addWhitePoints, bool xyz, bool dng, bool p1mx, int optimization,
                const char* cameraName, const csSpectrum* spectrum, MAKE_PROFILE_PREFS* prefs,
                const transferFunction* tf, MakeProfileProgressProc progress, MakeProfileAbortProc mustAbort,
                TARGET_DEFINITIONS* targets, EXPERT_SETTINGS* expert, const char* temporaryFolder,
                const char* copyright, const char* imageInfo, const char* jobText, DeltaE_Report* report = nullptr);

// The mean colour difference of a profile's patches from the chart's reference above which the
// profile is of no use: the patches it was fitted to do not come from the chart the reference
// describes. Real shots of a
// ColorChecker (held by hand, in perspective, shadowed, in cluttered scenes) fit with a mean
// CIEDE2000 of 1.7 to 3.1, a grid left on a photo of clouds with about 24; the quality view's own
// red class starts at 3, which real shots reach, so the limit lies far above any usable fit.
constexpr float kUnusableProfileMeanDeltaE = 10.0f;
// Whether a mean colour difference is beyond what any usable profile reaches (a NaN counts as beyond).
inline bool isUnusableProfileMean(double mean) { return !(mean <= double(kUnusableProfileMeanDeltaE)); }

// The colour differences of two L*a*b* triples given as float arrays. When parts is not null it
// receives the lightness, chroma and hue parts the formula reports.
namespace makeprofile {
float DeltaE(float* lab1, float* lab2, float* parts);
float DeltaE96(float* lab1, float* lab2, float* parts);
float DeltaE2000(float* lab1, float* lab2, float* parts);
float DeltaE2000L(float* lab1, float* lab2, float* parts);
} // namespace makeprofile
