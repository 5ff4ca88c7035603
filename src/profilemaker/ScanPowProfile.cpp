// The matrix/power camera profile run.
#include "ScanPowProfile.h"
#include "vx_ProfileLog.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/IccSignature.h"
#include "ColorScience/Spectra.h"
#include "ColorScience/SpectralTables.h"
#include "ColorScience/qmrk_ColorimetryIF.h"
#include "DcpProfileWriter.h"
#include "DcpRenderModel.h"
#include "ICC_CamProf_DATA.h"
#include "PatchWorkers.h"
#include "PolyData.h"
#include "PowMat.h"
#include "ScanRunSetup.h"
#include "patchdata/CollectData.h"
#include "patchdata/LightnessCorrection.h"
#include "patchdata/PatchDiagnostics.h"
#include "patchdata/PatchExtraction.h"
#include "patchdata/ProfileTypes.h"
#include "patchdata/WhitePatch.h"
#include "patchdata/WhiteNormalisation.h"

namespace {

constexpr short kMemFullErr = -108;
constexpr short kCountMismatchErr = -32767;
constexpr int kGammaCandidates = 41;
constexpr unsigned long kFirstBufferGuess = 600000;

using SetPtr = std::unique_ptr<CollectData>;

SetPtr copyOf(const CollectData& from, short* status)
{
    SetPtr to(new CollectData);
    *status = from.mCopy(to.get());
    return to;
}

// The first count patches from index first of a set (device values and colorimetry alike).
SetPtr slice(const CollectData& from, int32_t first, int32_t count, short* status)
{
    SetPtr to = copyOf(from, status);
    if (*status) return to;
    if (first < 0 || count <= 0 || int64_t(first) + count > from.count) {
        *status = kCountMismatchErr;
        return to;
    }
    for (int32_t j = 0; j < count; ++j) to->colors[j] = from.colors[first + j];
    *status = to->mAppend(count);  // shrinks to count, keeping the first ones
    return to;
}

// The white of a built-in illuminant; D50 when it cannot be had.
XYZCol whiteOf(IlluminantIndex illuminant, short observer)
{
    SPECTRUM spectrum{};
    XYZCol white = kD50White;
    if (Illu2Spectral(Illuminants[illuminant], &spectrum) != 0 || !whiteUnder(spectrum, observer, &white))
        return kD50White;
    return white;
}

// A spectral reference set converted to XYZ and Lab under a built-in illuminant and adapted from
// it to D50; the illuminant's white in *white.
short convertUnder(CollectData* set, IlluminantIndex illuminant, short observer, XYZCol* white)
{
    SPECTRUM spectrum{};
    short status = Illu2Spectral(Illuminants[illuminant], &spectrum);
    if (status) return status;
    status = set->mSpectralToXYZ(&spectrum, observer);
    if (status) return status;
    set->hasSpectra = false;
    *white = whiteOf(illuminant, observer);
    adaptToD50(set, *white);
    return 0;
}

// The white of a light as the colour matrix takes it (Y = 1).
void setCalibrationWhite(PowMat& model, const XYZCol& white)
{
    model.calibration_white[0] = double(white.X) / double(white.Y);
    model.calibration_white[1] = 1.0;
    model.calibration_white[2] = double(white.Z) / double(white.Y);
    if (white.X == kD50White.X && white.Y == kD50White.Y && white.Z == kD50White.Z)
        std::copy(std::begin(PowMat::kModelWhite), std::end(PowMat::kModelWhite), model.calibration_white);
}

// The shot of a job of several that a record was measured in (0 the first, and for a job of one).
int shotOfRecord(const G_COLOR& c) { return int((c.flags & G_COLOR::cShotMask) >> G_COLOR::cShotShift); }

// Marks the records of a set with the shot of the job's targets they belong to: target k's patches
// run from first_patch[k] to the next target's first. The number of shots marked; 1 (nothing
// marked) where the targets do not describe the set.
int markShots(CollectData* set, const TARGET_DEFINITIONS* targets)
{
    if (!targets || targets->count < 2 || targets->count > TARGET_DEFINITIONS::cMaxTargets) return 1;
    const int shots = targets->count;
    for (int k = 0; k < shots; ++k) {
        const int32_t first = targets->first_patch[k];
        const int32_t end = k + 1 < shots ? targets->first_patch[k + 1] : set->count;
        if (first < 0 || end <= first || end > set->count || (k == 0 && first != 0)) return 1;
    }
    for (int k = 0; k < shots; ++k) {
        const int32_t end = k + 1 < shots ? targets->first_patch[k + 1] : set->count;
        for (int32_t j = targets->first_patch[k]; j < end; ++j)
            set->colors[j].flags = (set->colors[j].flags & ~G_COLOR::cShotMask)
                                   | (uint64_t(k) << G_COLOR::cShotShift);
    }
    return shots;
}

// The records of a set measured in one shot, in their order.
SetPtr shotSet(const CollectData& set, int shot, short* status)
{
    SetPtr to = copyOf(set, status);
    if (*status) return to;
    int32_t kept = 0;
    for (int32_t j = 0; j < set.count; ++j)
        if (shotOfRecord(set.colors[j]) == shot) to->colors[kept++] = set.colors[j];
    if (kept == 0) {
        *status = kCountMismatchErr;
        return to;
    }
    *status = to->mAppend(kept);  // shrinks to kept, keeping the first ones
    return to;
}

// The record of a set that names the shot's white by the rule the quality view follows too
// (whitePatchOf), its index in choice.index (-1 for none); of one shot's records where shot is 0
// or more. Patches the user ignores are no part of the chart, there as here.
WhiteChoice whiteRecordOf(const CollectData& set, int shot = -1)
{
    std::vector<WhiteCandidate> candidates;
    std::vector<int32_t> records;
    for (int32_t j = 0; j < set.count; ++j) {
        LABCol lab{};
        if (set.colors[j].control[0] == 'I' || (shot >= 0 && shotOfRecord(set.colors[j]) != shot)
            || set.mLAB_Entry(j, &lab) != 0)
            continue;
        candidates.push_back({lab.L, lab.a, lab.b, IsRawClipped(set.colors[j])});
        records.push_back(j);
    }
    WhiteChoice choice = whitePatchOf(candidates);
    if (choice.index >= 0) choice.index = records[size_t(choice.index)];
    return choice;
}

// A set with the records IgnoreClipped took out of it appended again: the chart as the shot holds it.
SetPtr withClipped(const CollectData& set, const CollectData* clipped)
{
    short status = 0;
    SetPtr whole = copyOf(set, &status);
    if (!status && clipped && clipped->count > 0) whole->mAppend(clipped);
    return whole;
}

// One shot of the chart as the DNG profile will meet it: the fitted set's device values (255 is
// the raw full scale) and adapted reference, and the camera's neutral under the shot's light,
// estimated from the chart's white patch (its device values, corrected by the model for the
// patch's own colour; a clipped white gives way as whitePatchOf says). With clipped, whether each of
// the shot's patches is clipped.
DcpShot shotOf(const CollectData& set, const PowMat& model, std::vector<bool>* clipped = nullptr)
{
    DcpShot shot;
    int white = -1;
    const int32_t chosen = whiteRecordOf(set).index;
    for (int32_t j = 0; j < set.count; ++j) {
        const G_COLOR& c = set.colors[j];
        LABCol lab{};
        if (set.mLAB_Entry(j, &lab) != 0) continue;
        if (clipped) clipped->push_back(IsRawClipped(c));
        shot.camera.push_back({c.device[0] / 255.0, c.device[1] / 255.0, c.device[2] / 255.0});
        shot.reference.push_back(lab);
        shot.classes.push_back({{c.control[0], c.control[0] ? c.control[1] : char(0)}});
        if (j == chosen) white = int(shot.reference.size() - 1);
    }
    double m[3][3], inv[3][3];
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = model.params.matrix[(i / 3) * model.params.channels + i % 3];
    if (!qmrk_ColorimetryIF::invert(m, inv)) return shot;
    const double d50[3] = {PowMat::kModelWhite[0], PowMat::kModelWhite[1], PowMat::kModelWhite[2]};
    double perfect[3];
    qmrk_ColorimetryIF::mult(inv, d50, perfect);
    std::copy(perfect, perfect + 3, shot.neutral);
    if (white < 0) return shot;
    XYZCol x{};
    Lab2XYZ(&shot.reference[size_t(white)], &x);
    const double patch[3] = {x.X / 100.0, x.Y / 100.0, x.Z / 100.0};
    double predicted[3];
    qmrk_ColorimetryIF::mult(inv, patch, predicted);
    for (int c = 0; c < 3; ++c)
        if (!(predicted[c] > 0.0) || !(perfect[c] > 0.0) || !(shot.camera[size_t(white)][size_t(c)] > 0.0)) return shot;
    for (int c = 0; c < 3; ++c) shot.neutral[c] = shot.camera[size_t(white)][size_t(c)] * perfect[c] / predicted[c];
    return shot;
}

// The shot without the patches marked clipped, its neutral kept.
DcpShot unclippedOf(const DcpShot& shot, const std::vector<bool>& clipped)
{
    DcpShot out;
    std::copy(shot.neutral, shot.neutral + 3, out.neutral);
    for (size_t k = 0; k < shot.camera.size() && k < clipped.size(); ++k) {
        if (clipped[k]) continue;
        out.camera.push_back(shot.camera[k]);
        out.reference.push_back(shot.reference[k]);
        out.classes.push_back(shot.classes[k]);
    }
    return out;
}

// The model matrix turned (Bradford) so that the camera's neutral of the set's shot maps to the
// model's D50 white.
void keepNeutral(PowMat& model, const CollectData& set)
{
    const int n = model.params.channels;
    if (n != 3) return;
    const DcpShot shot = shotOf(set, model);
    double m[3][3], white[3];
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = model.params.matrix[i];
    qmrk_ColorimetryIF::mult(m, shot.neutral, white);
    if (!(white[1] > 0.0) || !(white[0] > 0.0) || !(white[2] > 0.0)) return;
    const double Y = white[1];
    for (double& v : white) v /= Y;
    double turn[3][3];
    qmrk_ColorimetryIF::getBradfordMapWhite(white, PowMat::kModelWhite, turn);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            model.params.matrix[i * 3 + j] = turn[i][0] * m[0][j] + turn[i][1] * m[1][j] + turn[i][2] * m[2][j];
}

void report(PROGRESS* progress, int value, int maximum)
{
    if (progress && progress->progress_proc) progress->progress_proc(value, maximum);
}

// Device values through the transfer function: 256 entries by the integer part, 65536 entries
// by the value x 257; indexes stay inside the table (shading pushes values past 255).
void applyTransfer(CollectData* set, const transferFunction& t)
{
    for (int32_t j = 0; j < set->count; ++j)
        for (int c = 0; c < 3; ++c) {
            const uint16_t* T = t.tables[t.count >= 3 ? c : 0];
            float& v = set->colors[j].device[c];
            if (t.size == 256)
                v = T[std::clamp(int(v), 0, 255)] / 257.0f;
            else if (t.size == 65536)
                v = T[std::clamp(int(v * 257.0f), 0, 65535)] / 257.0f;
        }
}

// Each channel's largest device value (0 .. 1) among the set's patches.
std::array<float, 3> deviceTop(const CollectData& set)
{
    std::array<float, 3> top = {0.0f, 0.0f, 0.0f};
    for (int32_t j = 0; j < set.count; ++j)
        for (int c = 0; c < 3; ++c) top[size_t(c)] = std::max(top[size_t(c)], set.colors[j].device[c] / 255.0f);
    return top;
}

// The factor that brings a set's device values to where a DNG fit sees every shot of the chart,
// however it was exposed: the white patch's (whitePatchOf) largest value at that patch's
// reference Y. A DNG profile holds the matrix's direction alone (a converter scales it, and its
// user sets the exposure), but a fit in colour differences whose reference no matrix reaches
// (Repro+'s lifted mid-tones) ends elsewhere when the same chart comes a stop darker; and the
// shots of a job of several, each exposed as it came, would pull one matrix to different
// lightnesses: each shot's factor is of its own white (shot 0 or more). 1 for a set without a white.
double fitScaleOf(const CollectData& set, int shot = -1)
{
    const int32_t lightest = whiteRecordOf(set, shot).index;
    LABCol white{};
    if (lightest < 0 || set.mLAB_Entry(lightest, &white) != 0) return 1.0;
    const float* d = set.colors[lightest].device;
    const double top = std::max({d[0], d[1], d[2]});
    XYZCol x{};
    Lab2XYZ(&white, &x);
    const double k = 255.0 * double(x.Y) / 100.0 / top;
    return std::isfinite(k) && k > 0.0 ? k : 1.0;
}

// The device values of a set multiplied by the factor of each record's shot (k[shot]); the values
// as they were, for restoreDeviceValues.
std::vector<float> scaleDeviceValues(CollectData* set, const std::vector<double>& k)
{
    std::vector<float> was;
    for (int32_t j = 0; j < set->count; ++j) {
        float* device = set->colors[j].device;
        was.insert(was.end(), device, device + G_COLOR::cMaxChannels);
        const double f = k[std::min(size_t(shotOfRecord(set->colors[j])), k.size() - 1)];
        for (int c = 0; c < set->channels && c < G_COLOR::cMaxChannels; ++c) device[c] = float(device[c] * f);
    }
    return was;
}

void restoreDeviceValues(CollectData* set, const std::vector<float>& was)
{
    size_t i = 0;
    for (int32_t j = 0; j < set->count; ++j)
        for (float& v : set->colors[j].device) v = was[i++];
}

// A matrix fitted on device values scaled by k, for the values as they are.
void unscaleMatrix(double* matrix, int channels, double k)
{
    for (int i = 0; i < 3 * channels; ++i) matrix[i] *= k;
}

struct ModelArrays
{
    double matrix[3 * kOptMaxChannels] = {};
    double matrix_offsets[kOptMaxChannels], in_offsets[kOptMaxChannels] = {}, out_offsets[kOptMaxChannels] = {};
    double in_bias[kOptMaxChannels], in_curve[kOptMaxChannels], in_gamma[kOptMaxChannels];
    double out_bias[kOptMaxChannels], out_curve[kOptMaxChannels], out_gamma[kOptMaxChannels];
    OptimParams params{};

    ModelArrays(int n, const float* gamma)
    {
        for (int c = 0; c < kOptMaxChannels; ++c) {
            matrix_offsets[c] = -0.05;
            in_bias[c] = c < 3 ? gamma[c] : 0.5;
            in_curve[c] = out_bias[c] = out_curve[c] = 0.5;
            in_gamma[c] = out_gamma[c] = 1.0;
        }
        params = {0, int16_t(n), 0, kOptMatrix, matrix, matrix_offsets, in_offsets, out_offsets, in_bias,
                  in_curve, in_gamma, out_bias, out_curve, out_gamma};
    }
};

// The fit of the first-order polynomial with the given exponents; its report in *out.
short polyFit(PolyData& poly, CollectData* device, CollectData* reference, const float* gamma, int formula,
              DeltaE_Report* out)
{
    float g[8] = {gamma[0], gamma[1], gamma[2], 1, 1, 1, 1, 1};
    return poly.mComputePoly(device, reference, g, out, formula, false);
}

// The first-order fits of the gamma search, one per candidate: independent of each other, so
// they run on the processors the process may use, each block of candidates with a polynomial of
// its own. The fits are ranked by their quick reports first; only the candidates near the best of
// those are fitted again with the exact report, and the best of these in the order tried is the
// one a search through every exact report picks: a quick report is within 1e-4 of the exact one,
// the margin is ten times that and more. best() gives its index, -1 for none.
struct GammaSearch
{
    GammaSearch(CollectData* d, CollectData* r, int n, int f, const std::vector<std::array<float, 3>>& c)
        : device(d), reference(r), channels(n), formula(f), candidates(c)
    {
    }

    // 0, or the status of a polynomial that could not be made.
    short run()
    {
        statuses.assign(candidates.size(), 0);
        reports.assign(candidates.size(), DeltaE_Report{});
        made = 0;
        quick = formula == 2 || formula == 3;
        ranked.clear();
        for (size_t c = 0; c < candidates.size(); ++c) ranked.push_back(int(c));
        if (short status = fit()) return status;
        if (!quick) return 0;
        // The exact reports of the candidates within the margin of the best quick one.
        double least = -1.0;
        for (const int c : ranked)
            if (statuses[size_t(c)] == 0 && (least < 0.0 || sum(c) < least)) least = sum(c);
        std::vector<int> near;
        for (const int c : ranked)
            if (statuses[size_t(c)] == 0 && sum(c) <= least + std::max(kMargin * least, kMargin)) near.push_back(c);
        qCDebug(vxProfile, "Gamma search: %d of %d candidates fitted again with the exact report", int(near.size()),
                int(candidates.size()));
        ranked.swap(near);
        quick = false;
        return fit();
    }

    // The candidate of the highest score 1 / (mean + max), the first of equals; -1 for none.
    int best() const
    {
        double bestScore = 0.0;
        int index = -1;
        for (const int c : ranked) {
            if (statuses[size_t(c)] != 0) continue;
            const double score = 1.0 / sum(c);
            if (score > bestScore) bestScore = score, index = c;
        }
        return index;
    }

private:
    static constexpr double kMargin = 1e-3;
    // A fit costs some tens of microseconds: a helper pays from a few candidates on.
    static constexpr int kCandidatesPerThread = 8;

    double sum(int c) const { return double(reports[size_t(c)].mean) + reports[size_t(c)].max; }

    // Fits the candidates in `ranked`, with quick or exact reports as `quick` says.
    short fit()
    {
        const int count = int(ranked.size());
        const int threads = PatchWorkers::threadsFor(count, kCandidatesPerThread);
        if (threads <= 1) {
            fitBlock(this, 0, count);
        } else {
            PatchWorkers workers(threads);
            workers.run(count, std::max(1, count / (4 * workers.threads())), &GammaSearch::fitBlock, this);
        }
        return made.load();
    }

    static void fitBlock(void* context, int first, int last)
    {
        GammaSearch& s = *static_cast<GammaSearch*>(context);
        short status = 0;
        PolyData poly(1, short(s.channels), &status);
        if (status) {
            s.made = status;
            return;
        }
        poly.mSetGammaType(1);
        poly.quickReport = s.quick;
        for (int k = first; k < last; ++k) {
            const size_t c = size_t(s.ranked[size_t(k)]);
            s.statuses[c] = polyFit(poly, s.device, s.reference, s.candidates[c].data(), s.formula, &s.reports[c]);
        }
    }

    CollectData* device;
    CollectData* reference;
    int channels;
    int formula;
    const std::vector<std::array<float, 3>>& candidates;
    std::vector<short> statuses;
    std::vector<DeltaE_Report> reports;
    std::vector<int> ranked;  // the candidates of the pass, in the order tried
    bool quick = false;
    std::atomic<short> made{0};
};

// The run after the sets are owned; statuses as CreateScanPowProfile.
short run(SetPtr& device, SetPtr& reference, PROF_STRUCTURE& profile, const char* path, float* gamma,
          DATA_FLAGS* flags, PROF_CREATION_FLAGS& cf, DeltaE_Report* outReport, PROGRESS* progress,
          unsigned char** buffer, unsigned long* length, bool* writerRan)
{
    const bool dcp = cf.dcp_output;
    // 1. Profile type and DNG options.
    const bool matrixOnly = dcp && (cf.method == kProfileTypePhotography || cf.method == kProfileTypeReproPlus);
    transferFunction transfer = cf.transfer;
    const bool haveTransfer = transfer.count > 0 && transfer.tables;
    if (dcp) {
        if (flags) flags->map_in_XYZ = flags->map_in_LAB = 0;
    } else if (cf.method == kProfileTypeOtherPhotography || cf.method == kProfileTypeC1Photography
               || cf.method == kProfileTypeC1FilmPhotography) {
        cf.method = kProfileTypePhotography, cf.pcs = iccSignature("Lab ");
    } else if (cf.method == kProfileTypeGrayscale) {
        cf.pcs = iccSignature("Lab ");
    } else if (haveTransfer) {
        cf.method = kProfileTypePhotography, cf.pcs = iccSignature("Lab ");
    } else if (cf.method == kProfileTypeOtherArtRepro || cf.method == kProfileTypeC1FilmStandard) {
        cf.method = kProfileTypeArtRepro;
    }
    DCP_Options o{};
    o.tone_curve = !matrixOnly;
    o.gain = 1.0f;
    // A single light: the matrix is fitted for D50 unless a spectral reference is seen under a
    // chosen light (step 3); two lights: A and D65 (step 4).
    o.illuminant1 = 23;
    o.illuminant2 = 21;
    o.black_render = cf.method == kProfileTypeArtRepro;
    o.exposure_offset = cf.exposure_offset;
    o.hue_sat_map = o.map_encoding_flag = true;
    o.hue_divisions = 60, o.sat_divisions = 21, o.value_divisions = 1;
    o.identity_map = cf.method == kProfileTypeGrayscale;

    // The DNG camera profile needs the camera's name: fail before any work.
    std::string camera = cf.camera_name ? cf.camera_name : "";
    if (dcp && camera.empty()) {
        qCWarning(vxProfile, "No camera name: a DNG camera profile cannot be made without one");
        return kScanPowNoCameraName;
    }

    // 2. Defaults.
    flags = ScanRunFlags(flags);

    // 3. Spectral reference under the chosen illuminant.
    short status = 0;
    // The white of the light each target's reference is seen under (D50 for Lab references).
    XYZCol light1 = kD50White, light2 = kD50White;
    // Repro+ is made for the reference lifted in its mid-tones. The job lifts a reference of
    // colours as the chart's; spectra have their colours only here, under the light, and are
    // lifted once seen under it.
    const bool liftsSpectra = referenceLiftOf(dcp, false, cf.method, true) == ReferenceLift::UnderLight;
    // A DNG profile's matrix maps XYZ under its calibration light: the fit takes the colours as a
    // converter renders a shot under that light (adapted to D50) and the writer turns the matrix
    // back to the light, which the profile names. An ICC profile's connection space is D50: its
    // colours are adapted there too, and its 'chad' tag names the map.
    const bool spectra = reference->hasSpectra && cf.illuminant_spectrum.start != 0;
    bool adapted = false;
    if ((status = ReferenceUnderLight(reference.get(), cf, dcp ? nullptr : &profile, &light1, &adapted)) != 0)
        return status;
    if (adapted && dcp) o.illuminant1 = DcpRenderModel::lightSourceOf(light1);
    if (spectra && liftsSpectra) ACRCorrectLightnes(reference.get());

    // 4. Jobs of two targets.
    SetPtr secondDevice, secondReference;
    if (cf.targets && cf.targets->count == 2) {
        const TARGET_DEFINITIONS& t = *cf.targets;
        const int32_t n = t.first_patch[1];
        const int32_t n2 = t.patches[1] > 0 ? t.patches[1] : n;
        const bool dual = dcp && cf.illuminant == kCameraIlluminantDual;
        if (dual || (t.rows[0] == t.rows[1] && t.columns[0] == t.columns[1])) {
            SetPtr d1 = slice(*device, 0, n, &status);
            if (!status) secondDevice = slice(*device, n, n2, &status);
            SetPtr r1;
            if (!status) r1 = slice(*reference, 0, n, &status);
            if (!status) secondReference = slice(*reference, n, n2, &status);
            if (status) return status;
            if (dual) {
                o.dual_illuminant = true;
                o.illuminant1 = 17;
                // Each matrix maps XYZ under its own light: spectra are seen under it and adapted
                // to D50 for the fit; a Lab reference stands for the colours so adapted.
                light1 = whiteOf(kIlluminantD65, short(cf.observer));
                light2 = whiteOf(kIlluminantA, short(cf.observer));
                for (auto [set, light, white] : {std::make_tuple(r1.get(), kIlluminantD65, &light1),
                                                 std::make_tuple(secondReference.get(), kIlluminantA, &light2)}) {
                    if (!set->hasSpectra) continue;
                    if ((status = convertUnder(set, light, short(cf.observer), white)) != 0) return status;
                    if (liftsSpectra) ACRCorrectLightnes(set);
                }
                device = std::move(d1);
                reference = std::move(r1);
            } else {
                // Diagnostics: both targets' references as merged; the run goes on with all patches.
                if ((status = MergeData(d1.get(), r1.get())) != 0) return status;
                if ((status = MergeData(secondDevice.get(), secondReference.get())) != 0) return status;
                // Through the private folder's opener: no link followed, no file truncated that
                // this run did not make.
                r1->mSave(PatchDiagnosticOpen("refData1.txt"));
                secondReference->mSave(PatchDiagnosticOpen("refData2.txt"));
                secondDevice.reset();
                secondReference.reset();
            }
        }
    }

    // The shots of a job of several of one light: each is exposed as it came, and is fitted and
    // judged at its own exposure.
    const int shotCount = o.dual_illuminant ? 1 : markShots(reference.get(), cf.targets);

    // 5. Alignment and merge.
    if ((status = AlignAndMerge(device.get(), reference.get())) != 0) return status;
    // The device set runs beside the reference from here: its records carry their shot too.
    for (int32_t j = 0; shotCount > 1 && j < device->count && j < reference->count; ++j)
        device->colors[j].flags = (device->colors[j].flags & ~G_COLOR::cShotMask)
                                  | (reference->colors[j].flags & G_COLOR::cShotMask);
    const bool dualShots = o.dual_illuminant && secondDevice && secondReference;
    if (dualShots && (status = MergeData(secondDevice.get(), secondReference.get())) != 0) return status;
    // A camera profile of a shot that cannot be measured would stand on its darkest few patches, or
    // on no white: none is written, and the report names the shot.
    if (dcp) {
        const bool first = whiteRecordOf(*reference).overexposed;
        const bool secondPast = dualShots && whiteRecordOf(*secondReference).overexposed;
        if (first || secondPast) {
            if (outReport) {
                *outReport = DeltaE_Report{};
                outReport->overexposed = first;
                outReport->second_overexposed = secondPast;
                outReport->dual_light = dualShots;
            }
            qCWarning(vxProfile, "The shot%s cannot be measured: too many of its patches are clipped; no profile",
                      first && secondPast ? "s"
                      : secondPast        ? " under Std. Illuminant A"
                      : dualShots         ? " under D65"
                                          : "");
            return kScanPowOverexposed;
        }
    }

    // 6. The measurement text's copy, 7. cleaning.
    SetPtr measurement = copyOf(*reference, &status);
    if (status) return status;
    // The clipped patches out of the fit, kept for the figures and, for an ICC profile, for the
    // linearisation: a clipped white is still the chart's white, which the profile renders
    // relative to.
    SetPtr clippedOut = IgnoreClipped(device.get(), reference.get());
    if ((status = CleanSets(device.get(), reference.get(), false, clippedOut.get())) != 0) return status;
    const bool whiteClipped = ChartWhiteClipped(*reference, clippedOut.get());

    // 8. First progress report.
    ReportRunStart(progress);

    // 9. Transfer function.
    if (haveTransfer) {
        qCDebug(vxProfile, "Transfer Function from Capture One present, running RGB data through the curves");
        const double slope = transfer.tables[0][std::min<int64_t>(255, transfer.size - 1)] / 255.0;
        if (slope <= 0.1) {
            transfer.count = 0;
            qCDebug(vxProfile, "Slope = %5.4lf, too shallow, transfer curve will not be used", slope);
        } else {
            applyTransfer(device.get(), transfer);
            applyTransfer(reference.get(), transfer);
        }
    }

    // 10. Linearisation.
    if (!dcp) {
        if (cf.method == kProfileTypePhotography) flags->map_white_maintain_hue = 0;
        if (cf.method == kProfileTypeArtRepro) flags->map_white_maintain_hue = 1;
    }
    {
        CollectData* d = device.get();
        CollectData* r = reference.get();
        const CollectData* clipped = dcp ? nullptr : clippedOut.get();
        status = cf.neutral_linearization ? LinData_neutral(&d, &r, flags, clipped) : LinData(&d, &r, flags, clipped);
        if (status) return status;
    }

    // 11. Profile record header.
    const int n = std::clamp<int>(device->channels, 1, kOptMaxChannels);
    FillScanHeader(profile, *device, cf, *flags, path, true);
    const bool xyz = cf.pcs == iccSignature("XYZ ");
    profile.a2b0_is_mab = xyz;
    // A version 4 table holds its colorimetric values as A2B1; its A2B0 is the perceptual table.
    profile.a2b1_is_mab = xyz;
    profile.pcs = xyz ? iccSignature("XYZ ") : iccSignature("Lab ");
    if (!xyz) profile.luts[0].type = iccSignature("mft2");

    // 12. Start values from a first-order polynomial, with the gamma search; a DNG fit sees the
    // chart at one exposure.
    std::vector<double> fitScales(size_t(shotCount), 1.0);
    if (dcp) {
        const SetPtr whole = withClipped(*reference, clippedOut.get());
        for (int k = 0; k < shotCount; ++k) fitScales[size_t(k)] = fitScaleOf(*whole, shotCount > 1 ? k : -1);
    }
    const std::vector<float> deviceValues = scaleDeviceValues(device.get(), fitScales);
    const std::vector<float> referenceValues = scaleDeviceValues(reference.get(), fitScales);
    status = 0;
    PolyData poly(1, short(n), &status);
    if (status) return status;
    DeltaE_Report polyReport{};
    if (flags->iterate_on_gamma_basic) {
        poly.mSetGammaType(1);
        auto value = [](int k) { return 0.1f + 0.02f * k; };
        std::vector<std::array<float, 3>> candidates;
        if (dcp || cf.single_gamma) {
            for (int k = 0; k < kGammaCandidates; ++k) candidates.push_back({value(k), value(k), value(k)});
        } else {
            for (int i = 0; i < kGammaCandidates; ++i)
                for (int j = std::max(0, i - 2); j <= std::min(kGammaCandidates - 1, i + 2); ++j)
                    for (int k = std::max(0, i - 2); k <= std::min(kGammaCandidates - 1, i + 2); ++k)
                        candidates.push_back({value(i), value(j), value(k)});
        }
        GammaSearch search(device.get(), reference.get(), n, cf.delta_e_formula, candidates);
        if ((status = search.run()) != 0) return status;
        const int chosen = search.best();
        if (chosen >= 0) std::copy(candidates[size_t(chosen)].begin(), candidates[size_t(chosen)].end(), gamma);
        if ((status = polyFit(poly, device.get(), reference.get(), gamma, cf.delta_e_formula, &polyReport)) != 0)
            return status;
    }
    if ((status = polyFit(poly, device.get(), reference.get(), gamma, 0, &polyReport)) != 0) return status;

    // 13. The camera model in up to four stages.
    auto arrays = std::make_unique<ModelArrays>(n, gamma);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < n; ++c) arrays->matrix[r * n + c] = poly.transform->data[r][c];
    status = 0;
    auto model = std::make_unique<PowMat>(progress, &status);
    if (status) return kMemFullErr;
    SetPtr referenceCopy = copyOf(*reference, &status);
    if (status) return status;
    // A DNG profile holds a matrix and one tone curve that a converter applies to RGB after it:
    // the camera model of its road is the matrix alone (the tone curve is fitted through the
    // converter's rendering before the profile is written).
    const bool matrixFit = matrixOnly || dcp;
    // The model's black is the light's flare: one offset in the colour of the white (kOptOutOffset).
    // An offset of each output's own gives the black a colour the chart's darkest patch does not
    // pin: every neutral darker than that patch (a shadow, the shot's own black where the profile
    // was made from it brought up by Auto Exposure) takes it.
    const int32_t stage1 = matrixFit ? 0x1 : flags->poly_quality == 1 ? 0x201 : cf.single_gamma ? 0x811 : 0x51;
    const int32_t later = matrixFit ? 0x1 : cf.single_gamma ? 0xA811 : 0x551;
    const int formula = cf.delta_e_formula >= 0 && cf.delta_e_formula <= 3 ? cf.delta_e_formula : 0;
    // Repro+'s lifted mid-tones brighten the matrix until the chart's white clips at the fit's own
    // scale, an exposure no converter renders at (its user sets one): the largest difference is
    // then that clipped white, flat under the matrix, and a last stage weighing it jumps, with a
    // shot a little brighter or darker, to a matrix that holds the white by darkening the chart,
    // which renders worse at any exposure. Its last stage keeps to the mean.
    const int lastObjective = dcp && cf.method == kProfileTypeReproPlus ? 0
                              : referenceCopy->mNumLC() >= 4 && referenceCopy->count == 140 ? 3 : 2;
    const struct
    {
        int start, end, formula, objective;
        int32_t flags;
    } stages[4] = {{0, 20, 0, 0, stage1}, {20, 50, 0, 0, later}, {50, 75, formula, 0, later}, {75, 90, formula, lastObjective, later}};
    DeltaE_Report stageReport{};
    for (int s = 0; s < (flags->poly_quality == 1 ? 1 : 4); ++s) {
        model->progress_start = stages[s].start;
        model->progress_end = stages[s].end;
        model->delta_e_formula = stages[s].formula;
        model->objective = stages[s].objective;
        arrays->params.flags = stages[s].flags;
        if ((status = model->mComputeMatrix(reference.get(), &arrays->params, &stageReport, nullptr, 0)) != 0)
            return status;
    }
    // The second light's fit starts from this matrix at the same exposure.
    std::vector<double> fittedMatrix(arrays->matrix, arrays->matrix + 3 * n);
    restoreDeviceValues(device.get(), deviceValues);
    restoreDeviceValues(reference.get(), referenceValues);
    unscaleMatrix(arrays->matrix, n, fitScales[0]);

    // 14. Profile record and measurement text.
    ICC_CamProf_DATA data(&profile, &status, true);
    if (status) return status;
    if (!xyz) {
        data.mHasA2B0_Tbl(true);
        if ((status = data.mAllocate()) != 0) return status;
    }
    {
        const std::string file = SaveMeasurementText(*measurement, cf);
        if (!file.empty() && (status = data.mSetTarget(file.c_str())) != 0) return status;
    }
    // 15. The private matrix tag.
    if (cf.write_p1mx)
        for (int i = 0; i < 9; ++i) profile.p1mx_matrix[i] = i % 4 == 0 ? 1.0f : 0.0f;
    // 16. The vector read out and set back; the last stage's report.
    {
        std::vector<double> v(size_t(OptimParamsCapacity(kOptMaxChannels)));
        int count = 0, channels = 0;
        unsigned int f = 0;
        model->mGetVector(v.data(), &count, &channels, &f);
        model->mSetVector(v.data(), count, channels, f);
    }
    if (outReport) *outReport = stageReport;

    if (!dcp) {
        // 17. ICC output.
        if (transfer.count > 0 && transfer.tables) model->mSetTransferFunction(&transfer);
        const unsigned tableFlags = unsigned(arrays->params.flags);
        model->mSetDeviceBlack(DarkestDevice(*reference).data());
        model->mSetChartGreys(polytable::chartGreys(*reference));
        model->mSetDeviceWhite(LightestDevice(*reference).data());
        // Where the shot clipped the white the device's full scale lies past every patch: the
        // tables continue the data's top along the camera's response, keeping its colour.
        if (whiteClipped) model->mSetDataTop(deviceTop(*reference).data());
        if (xyz) {
            status = model->mComputeCLUT_XYZ(&profile.a2b1_mab, profile.device_space, tableFlags);
            if (!status) PerceptualFromColorimetric(profile.a2b1_mab, &profile.a2b0_mab);
        } else {
            const uint32_t space = cf.method == kProfileTypeGrayscale ? iccSignature("GRAY") : profile.device_space;
            status = model->mComputeCLUT_Lab(&profile.luts[0], space, tableFlags, false, false);
        }
        if (status) return status;
        *writerRan = true;
        if (buffer && length) {
            // The profile is written into a growing buffer, then handed out at its exact length.
            std::vector<unsigned char> work(kFirstBufferGuess);
            for (;;) {
                unsigned long size = work.size();
                status = data.mWriteProfile(path, cf.creator, const_cast<char*>(cf.copyright), cf.image_info_xml,
                                            cf.job_xml, false, cf.write_p1mx, xyz, work.data(), &size);
                if (status == -50 && work.size() < (1ul << 30)) {
                    work.resize(work.size() * 2);
                    continue;
                }
                if (status) return status;
                unsigned char* out = static_cast<unsigned char*>(std::malloc(size));
                if (!out) return kMemFullErr;
                std::memcpy(out, work.data(), size);
                *buffer = out;
                *length = size;
                return 0;
            }
        }
        return data.mWriteProfile(path, cf.creator, const_cast<char*>(cf.copyright), cf.image_info_xml, cf.job_xml,
                                  false, cf.write_p1mx, xyz, nullptr, nullptr);
    }

    // 18. DNG output, with the second illuminant's model for a dual request.
    std::unique_ptr<PowMat> second;
    std::unique_ptr<ModelArrays> secondArrays;
    SetPtr secondClippedOut;
    if (dualShots) {
        secondClippedOut = IgnoreClipped(secondDevice.get(), secondReference.get());
        CollectData* d = secondDevice.get();
        CollectData* r = secondReference.get();
        status = flags->map_relative ? LinData_neutral(&d, &r, flags) : LinData(&d, &r, flags);
        if (status) return status;
        secondReference->mDeleteIgnoredEntries();
        second = std::make_unique<PowMat>(progress, &status);
        if (status) return kMemFullErr;
        secondArrays = std::make_unique<ModelArrays>(n, gamma);
        OptimParams& p = secondArrays->params;
        std::copy(fittedMatrix.begin(), fittedMatrix.end(), secondArrays->matrix);
        const double secondScale = fitScaleOf(*withClipped(*secondReference, secondClippedOut.get()));
        const std::vector<float> secondValues = scaleDeviceValues(secondReference.get(), {secondScale});
        p.matrix_offsets = arrays->matrix_offsets;
        p.in_offsets = arrays->in_offsets;
        p.out_offsets = arrays->out_offsets;
        p.in_bias = arrays->in_bias;
        p.in_curve = arrays->in_curve;
        p.in_gamma = arrays->in_gamma;
        p.out_bias = p.out_curve = p.out_gamma = nullptr;
        p.flags = kOptMatrix;
        second->progress_start = second->progress_end = 100;
        DeltaE_Report r2{};
        const int fits[3][2] = {{0, 0}, {formula, 0}, {formula, cf.method == kProfileTypeReproPlus ? 0 : 2}};  // Repro+: as the first light
        for (const auto& fit : fits) {
            second->delta_e_formula = fit[0];
            second->objective = fit[1];
            if ((status = second->mComputeMatrix(secondReference.get(), &p, &r2, nullptr, 0)) != 0) return status;
        }
        restoreDeviceValues(secondReference.get(), secondValues);
        unscaleMatrix(secondArrays->matrix, n, secondScale);
    }
    // Each shot as the converter meets it, its clipped patches included: what keeps the neutral,
    // what is rendered and what is judged.
    const SetPtr wholeShot = withClipped(*reference, clippedOut.get());
    const SetPtr secondWholeShot = second ? withClipped(*secondReference, secondClippedOut.get()) : nullptr;
    // Repro+'s lifted mid-tones are no matrix of the camera's values: left free, the fit pays for
    // them with a tint of the neutral, and a converter would find another light in the shot. Each
    // matrix is turned to keep its chart's neutral white.
    if (cf.method == kProfileTypeReproPlus) {
        keepNeutral(*model, *wholeShot);
        if (second) keepNeutral(*second, *secondWholeShot);
    }
    // The matrices as the profile will hold them, the tone curve and the reported differences
    // through the rendering a raw converter gives each shot.
    setCalibrationWhite(*model, light1);
    if (second) setCalibrationWhite(*second, light2);
    model->neutral_scaled_matrix = o.tone_curve;
    if (second) second->neutral_scaled_matrix = o.tone_curve;
    DcpRenderModel render;
    // Each shot whole, as the figures judge it, and without its clipped patches, as the tone curve
    // and the exposure told are fitted to it: a clipped patch stays at the white level whatever
    // the exposure, and would pull both towards lifting the chart the more patches clip.
    std::vector<DcpShot> shots, fitted;
    {
        float forward[9], matrix[9], gain = 1.0f;
        std::vector<float> tone(256), spare(256);
        auto fill = [&](PowMat& m, double into[3][3]) {
            const short s = m.mComputeDNGextras(forward, matrix, tone.data(), spare.data(), 256, &gain, false);
            for (int i = 0; i < 9; ++i) into[i / 3][i % 3] = matrix[i];
            return s;
        };
        if (second && o.dual_illuminant) {
            if ((status = fill(*second, render.colorMatrix1)) != 0 || (status = fill(*model, render.colorMatrix2)) != 0)
                return status;
            render.illuminant1 = o.illuminant1, render.illuminant2 = o.illuminant2;
        } else {
            if ((status = fill(*model, render.colorMatrix1)) != 0) return status;
            render.illuminant1 = o.illuminant1, render.illuminant2 = 0;
        }
        const auto addShot = [&](const CollectData& set, const PowMat& shotModel) {
            std::vector<bool> clipped;
            shots.push_back(shotOf(set, shotModel, &clipped));
            fitted.push_back(unclippedOf(shots.back(), clipped));
        };
        if (shotCount > 1) {
            for (int k = 0; k < shotCount; ++k) {
                const SetPtr own = shotSet(*wholeShot, k, &status);
                if (status) return status;
                addShot(*own, *model);
            }
        } else {
            addShot(*wholeShot, *model);
        }
        if (second && o.dual_illuminant) addShot(*secondWholeShot, *second);
    }
    // The differences as a converter renders the shots. A converter applies the baseline exposure
    // offset the profile holds (one above 0) itself. A profile with its own tone curve is rendered
    // as exposed, the offset added: its curve brings the shots to the chart's tones, so an offset
    // lifts them further, and the figure says so. A profile without a tone curve leaves exposure
    // and tone to the converter's user: its figure is that of the exposure that suits the chart
    // best, of which the user sets what the offset does not give. The user sets it for each shot
    // of a dual-light profile on its own (the shot under A may be taken brighter or darker than the
    // one under D65): each shot is judged at the exposure that suits it.
    const double offset = o.exposure_offset > 0.0f ? double(o.exposure_offset) : 0.0;
    std::vector<float> tone;
    std::vector<double> exposures(shots.size(), std::exp2(offset));
    // A tone curve of its own holds one exposure for every light of a dual-light profile, as a
    // fixed repro set-up does: how much more light the shot under A was given than the one under
    // D65, read as the exposure that renders each best without a curve, is what spoils a profile
    // of shots apart, and the result names it.
    std::vector<double> apartEV(shots.size(), 0.0);
    if (o.tone_curve && second && fitted.size() > 1) {
        const double first = DcpBestExposure(render, {fitted[0]}, formula);
        for (size_t i = 1; i < fitted.size(); ++i)
            apartEV[i] = std::log2(first / DcpBestExposure(render, {fitted[i]}, formula));
    }
    if (o.tone_curve) {
        tone = DcpFitToneCurve(render, fitted, formula, 256);
        o.tone_values = tone.data();
        render.tone = tone;
    } else {
        for (size_t i = 0; i < fitted.size(); ++i) exposures[i] = DcpBestExposure(render, {fitted[i]}, formula);
    }
    if (outReport) {
        *outReport = DcpRenderedReport(render, shots, exposures, formula);
        // The exposure told for shot i, the last shot's for a profile of fewer.
        auto told = [&](size_t i) {
            if (o.tone_curve) return 0.0f;
            return float(std::log2(exposures[std::min(i, exposures.size() - 1)]) - offset);
        };
        outReport->exposure_ev = told(0);
        outReport->second_exposure_ev = told(1);
        for (int i = 0; i < DeltaE_Report::cMaxShots; ++i) outReport->shot_exposure_ev[i] = told(size_t(i));
        for (size_t i = 0; i < apartEV.size() && i < size_t(DeltaE_Report::cMaxShots); ++i)
            outReport->shot_exposure_apart_ev[i] = std::isfinite(apartEV[i]) ? float(apartEV[i]) : 0.0f;
        if (o.tone_curve && offset > 0.0)
            outReport->mean_without_offset = DcpRenderedReport(render, shots, 1.0, formula).mean;
    }

    camera = DcpCameraName(camera);
    *writerRan = true;
    return data.mWriteDNGProfile(path, camera.c_str(), cf.creator, cf.copyright, cf.image_info_xml, cf.job_xml,
                                 model.get(), second.get(), &o);
}

} // namespace

bool ShotPastMeasuring(const CollectData& device, const CollectData& reference, int32_t first, int32_t count)
{
    if (device.count != reference.count || first < 0 || count < 0) return false;
    std::vector<WhiteCandidate> candidates;
    for (int32_t j = first; j < device.count && j - first < count; ++j) {
        LABCol lab{};
        if (device.colors[j].control[0] == 'I' || reference.mLAB_Entry(j, &lab) != 0) continue;
        candidates.push_back({lab.L, lab.a, lab.b, IsRawClipped(device.colors[j])});
    }
    return whitePatchOf(candidates).overexposed;
}

namespace {

// A patch a shot's exposure is read from: its place in its shot, its device values (and log2 of
// their geometric mean) and reference luminance, and whether it is one of the chart's greys.
struct ExposurePatch
{
    int32_t place = 0;
    std::array<double, 3> device{};
    double log2Mean = 0.0;
    double Y = 0.0;
    std::array<double, 3> xyz{};  // the reference's, the white's Y 1
    bool grey = false;
};

// log2 of the gain g of b = g a + c over the pairs (a, b) of positive values (a shot's over its
// reference), the offset c a veil of flare: no less than none (flare only adds light), and less
// than the smallest b holds. Fitted by least squares in log: flare, which lifts the dark patches
// most, is taken off by the offset; light falling off across the chart spreads the ratios about
// their mean. For each offset the gain is the mean log ratio; the offset is searched on a grid and
// refined about its best place. NaN for fewer than two pairs.
double log2GainBesideFlare(const std::vector<std::array<double, 2>>& pairs)
{
    if (pairs.size() < 2) return std::nan("");
    double smallest = HUGE_VAL;
    for (const auto& p : pairs) smallest = std::min(smallest, p[1]);
    const double low = 0.0, high = 0.999 * smallest;
    std::vector<double> t(pairs.size());
    double gain = std::nan("");
    auto cost = [&](double c, double* mean) {
        for (size_t i = 0; i < pairs.size(); ++i) t[i] = std::log2((pairs[i][1] - c) / pairs[i][0]);
        *mean = 0.0;
        for (double v : t) *mean += v / double(t.size());
        double sum = 0.0;
        for (double v : t) sum += (v - *mean) * (v - *mean);
        return sum;
    };
    double best = HUGE_VAL, at = 0.0;
    auto search = [&](double from, double to, int steps) {
        for (int i = 0; i <= steps; ++i) {
            const double c = from + (to - from) * i / steps;
            double mean = 0.0;
            const double e = cost(c, &mean);
            // The smaller offset where two fit alike: no veil is found that nothing asks for.
            if (e < best - 1e-12 || (e <= best + 1e-12 && std::abs(c) < std::abs(at))) best = e, at = c, gain = mean;
        }
    };
    constexpr int kSteps = 200;
    search(low, high, kSteps);
    const double step = (high - low) / kSteps;
    search(std::max(low, at - step), std::min(high, at + step), 40);
    return gain;
}

// One channel's value of a patch a shot's light field is fitted to: the patch (its index in the
// shot's list) and its place on the chart (x and y from the chart's middle in patches), its
// reference XYZ (the white's Y 1) and the channel's value made linear.
struct FieldValue
{
    size_t patch = 0;
    double x = 0.0, y = 0.0;
    std::array<double, 3> xyz{};
    size_t channel = 0;
    double value = 0.0;
};

// The terms of the light across a chart besides its level at the middle: a tilt along its width
// and along its height (a lamp to one side), and a lens's fall-off from its axis, r^2 and r^4 of
// the distance from the chart's middle (the corners at 1). An axis off the middle is the
// fall-off about the middle tilted: what r^2 about another point adds is a tilt and a constant.
constexpr size_t kFieldTerms = 4;

std::array<double, kFieldTerms> fieldTerms(double x, double y, double halfWidth, double halfHeight)
{
    const double r2 = (x * x + y * y) / (halfWidth * halfWidth + halfHeight * halfHeight);
    return {x / halfWidth, y / halfHeight, r2, r2 * r2};
}

// A glare spot lights a patch by more than this share of the white beyond what the light across
// the chart explains (a camera's departure from a matrix stays below a hundredth of the white on
// a chart's patches)...
constexpr double kGlareLeast = 0.02;
// ... and by more than this share of its value (a camera's departure from a matrix stays within
// a twentieth).
constexpr double kGlareLift = 0.06;
// Beside a glare spot, a patch lit past the fit by more than the camera's departure from a matrix
// is the spot's rim.
constexpr double kRimLeast = 0.01;
// A shot whose light lays glare over more than this share of its patches, or whose patches stray
// from the fit by more than this share of their values (the median), tells no exposure.
constexpr double kGlareMostPatches = 0.5;
constexpr double kUnevenMost = 0.04;
// Veiling flare past a tenth of the white is no lens's: the fit would trade it for the file's
// encoding and for glare.
constexpr double kFlareMost = 0.1;

// The solution x of the n x n system a x = b by elimination with pivoting; false where a is
// singular.
template <size_t n>
bool solveSmall(std::array<std::array<double, n>, n> a, std::array<double, n> b, std::array<double, n>* x)
{
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        if (!(std::abs(a[pivot][c]) > 1e-300)) return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    for (size_t c = n; c-- > 0;) {
        double v = b[c];
        for (size_t k = c + 1; k < n; ++k) v -= a[c][k] * (*x)[k];
        (*x)[c] = v / a[c][c];
    }
    return true;
}

// What a shot's light did to its chart, read off the values of its patches against their
// reference XYZ: value = (M (L(x, y) XYZ + c W))[channel], the camera's response M a 3 x 3 matrix
// (which holds the exposure), L the light across the chart (fieldTerms), 1 at its middle, and c a
// veil of flare, a share of the white W laid over every patch, no less than none and no more than
// the darkest value holds. The response as a matrix leaves the colour patches, whose values a
// camera does not take as the eye's luminance, to tell the light at their places as the greys
// tell it at theirs. Each value weighs by its own size: the camera's departure from a matrix is a
// share of a value. Fitted by alternating least squares, M for L and c, then L and c for M.
struct LightField
{
    std::array<std::array<double, 3>, 3> m{};
    std::array<double, kFieldTerms> terms{};
    double flare = 0.0;

    double light(const FieldValue& v, double halfWidth, double halfHeight) const
    {
        const std::array<double, kFieldTerms> t = fieldTerms(v.x, v.y, halfWidth, halfHeight);
        double l = 1.0;
        for (size_t q = 0; q < kFieldTerms; ++q) l += terms[q] * t[q];
        return l;
    }
    double mapped(const std::array<double, 3>& xyz, size_t i) const
    {
        return m[i][0] * xyz[0] + m[i][1] * xyz[1] + m[i][2] * xyz[2];
    }
    double value(const FieldValue& v, double halfWidth, double halfHeight, const std::array<double, 3>& white) const
    {
        return light(v, halfWidth, halfHeight) * mapped(v.xyz, v.channel) + flare * mapped(white, v.channel);
    }
};

const std::array<double, 3> kFieldWhite{kD50_X / 100.0, kD50_Y / 100.0, kD50_Z / 100.0};

bool fitLightField(const std::vector<FieldValue>& values, const std::vector<bool>& used, double halfWidth,
                   double halfHeight, LightField* field)
{
    const std::array<double, 3>& white = kFieldWhite;
    std::array<size_t, 3> count{};
    for (const FieldValue& v : values) count[v.channel] += used[v.patch] ? 1 : 0;
    if (*std::min_element(count.begin(), count.end()) < 6 + kFieldTerms) return false;
    LightField& f = *field;
    f = LightField{};
    // M for even light and no flare, each channel's row on its own: where the fit starts.
    for (size_t i = 0; i < 3; ++i) {
        std::array<std::array<double, 3>, 3> a{};
        std::array<double, 3> r{};
        for (const FieldValue& v : values) {
            if (v.channel != i || !used[v.patch]) continue;
            const double w = 1.0 / (v.value * v.value);
            for (size_t p = 0; p < 3; ++p) {
                for (size_t q = 0; q < 3; ++q) a[p][q] += w * v.xyz[p] * v.xyz[q];
                r[p] += w * v.xyz[p] * v.value;
            }
        }
        if (!solveSmall(a, r, &f.m[i])) return false;
    }
    // Then M, L and c together by Gauss-Newton: the value is L (M XYZ) + c (M W), linear in M
    // for L and c and in L and c for M.
    constexpr size_t kFlare = 9 + kFieldTerms, n = kFlare + 1;
    for (int round = 0; round < 50; ++round) {
        std::array<std::array<double, n>, n> a{};
        std::array<double, n> r{};
        double most = kFlareMost;
        for (const FieldValue& v : values) {
            if (!used[v.patch]) continue;
            const double light = f.light(v, halfWidth, halfHeight), base = f.mapped(v.xyz, v.channel);
            const double veil = f.mapped(white, v.channel), w = 1.0 / (v.value * v.value);
            if (veil > 0.0) most = std::min(most, v.value / veil);
            const std::array<double, kFieldTerms> t = fieldTerms(v.x, v.y, halfWidth, halfHeight);
            std::array<double, n> d{};
            for (size_t q = 0; q < 3; ++q) d[3 * v.channel + q] = light * v.xyz[q] + f.flare * white[q];
            for (size_t q = 0; q < kFieldTerms; ++q) d[9 + q] = t[q] * base;
            d[kFlare] = veil;
            const double e = v.value - light * base - f.flare * veil;
            for (size_t p = 0; p < n; ++p) {
                if (d[p] == 0.0) continue;
                for (size_t q = 0; q < n; ++q) a[p][q] += w * d[p] * d[q];
                r[p] += w * d[p] * e;
            }
        }
        std::array<double, n> step{};
        if (!solveSmall(a, r, &step)) return false;
        // Flare only adds light, and no more than a tenth of the white or than the darkest value
        // holds: held at a bound, the rest is fitted again beside it.
        const double flare = f.flare + step[kFlare];
        if (flare < 0.0 || flare > most) {
            const double held = (flare < 0.0 ? 0.0 : most) - f.flare;
            for (size_t p = 0; p < n; ++p) {
                r[p] -= a[p][kFlare] * held;
                a[p][kFlare] = a[kFlare][p] = 0.0;
            }
            a[kFlare][kFlare] = 1.0, r[kFlare] = held;
            if (!solveSmall(a, r, &step)) return false;
        }
        double moved = 0.0;
        for (size_t i = 0; i < 3; ++i)
            for (size_t q = 0; q < 3; ++q) {
                moved += std::abs(step[3 * i + q]) / (std::abs(f.m[i][q]) + 1e-12);
                f.m[i][q] += step[3 * i + q];
            }
        for (size_t q = 0; q < kFieldTerms; ++q) moved += std::abs(step[9 + q]), f.terms[q] += step[9 + q];
        moved += std::abs(step[kFlare]);
        f.flare += step[kFlare];
        if (moved < 1e-10) break;
    }
    return true;
}

// What the light did to a shot of a chart: log2 of the light its chart's white had at the chart's
// middle (NaN where it is not read), and the flare, glare and fall-off as ShotLight tells them.
struct LightRead
{
    double level = std::nan("");
    double flare = 0.0, glare = 0.0, fallOff = 0.0;
    bool unread = false;
    // How far the patches fitted, glare left out, stray from the light: the median of their
    // squared departures as a share of each value.
    double stray = HUGE_VAL;
    // The level the fit found, whether the light was read or not (NaN where no fit was found).
    double fitted = std::nan("");
};

// The light of a shot read off its patches (patches of them, each value's patch an index below
// that), its chart's corners at (+-halfWidth, +-halfHeight) patches from its middle, the chart's
// white of luminance white. Glare, light laid over a few neighbouring patches, is no part of the
// light across the chart and is left out of its fit. The level: the geometric mean of the three
// channels of M W.
LightRead readLight(const std::vector<FieldValue>& values, size_t patches, double halfWidth, double halfHeight,
                    double white)
{
    LightRead read;
    std::vector<bool> present(patches, false);
    for (const FieldValue& v : values) present[v.patch] = true;
    const size_t count = size_t(std::count(present.begin(), present.end(), true));
    LightField field;
    std::vector<double> excess(patches), lift(patches), spread(patches);
    // Each patch's light beyond the fit, as a share of the white and as a share of its value, and
    // how far its values stray from the fit.
    auto measure = [&]() {
        std::vector<double> n(patches, 0.0);
        std::fill(excess.begin(), excess.end(), 0.0);
        std::fill(lift.begin(), lift.end(), 0.0);
        std::fill(spread.begin(), spread.end(), 0.0);
        for (const FieldValue& v : values) {
            const double fitted = field.value(v, halfWidth, halfHeight, kFieldWhite);
            excess[v.patch] += (v.value - fitted) / field.mapped(kFieldWhite, v.channel);
            lift[v.patch] += v.value / fitted - 1.0;
            spread[v.patch] += std::abs(v.value / fitted - 1.0);
            n[v.patch] += 1.0;
        }
        for (size_t p = 0; p < patches; ++p)
            if (n[p] > 0.0) excess[p] /= n[p] * white, lift[p] /= n[p], spread[p] /= n[p];
    };
    // Each patch's place on the chart.
    std::vector<std::array<double, 2>> place(patches);
    for (const FieldValue& v : values) place[v.patch] = {v.x, v.y};
    // How far the patches used stray from the fit: the median of their squared departures.
    auto stray = [&](const std::vector<bool>& used) {
        std::vector<double> r2;
        for (size_t p = 0; p < patches; ++p)
            if (used[p]) r2.push_back(spread[p] * spread[p]);
        if (r2.empty()) return HUGE_VAL;
        std::nth_element(r2.begin(), r2.begin() + long(r2.size() / 2), r2.end());
        return r2[r2.size() / 2];
    };
    auto glareOf = [&](size_t p) { return excess[p] > kGlareLeast && lift[p] > kGlareLift; };
    std::vector<bool> used = present;
    if (!fitLightField(values, used, halfWidth, halfHeight, &field)) return read;
    measure();
    // A glare spot bends the fit of all patches so that its rim hides: the spot is found as the
    // patch most lit past the fit whose block of neighbours, left out, leaves the others fitted
    // best; the patches lit past that fit are the glare. Then the next spot, until none is left.
    for (size_t spot = 0; spot < patches; ++spot) {
        std::vector<size_t> candidates;
        for (size_t p = 0; p < patches; ++p)
            if (used[p] && glareOf(p)) candidates.push_back(p);
        std::sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) { return lift[a] > lift[b]; });
        if (candidates.empty()) break;
        candidates.resize(std::min<size_t>(candidates.size(), 4));
        double best = HUGE_VAL;
        std::vector<bool> bestUsed;
        for (const size_t c : candidates) {
            std::vector<bool> without = used;
            for (size_t p = 0; p < patches; ++p)
                if (std::abs(place[p][0] - place[c][0]) < 1.5 && std::abs(place[p][1] - place[c][1]) < 1.5)
                    without[p] = false;
            if (!fitLightField(values, without, halfWidth, halfHeight, &field)) continue;
            measure();
            const double s = stray(without);
            if (s < best) best = s, bestUsed = without;
        }
        // Glare the patches left cannot be read beside: the light is too uneven to be read.
        if (bestUsed.empty()) {
            read.unread = true;
            return read;
        }
        // Where the fit without the block finds glare in it, the block's patches lit past that fit by
        // more than the camera's departure from a matrix stay out with the glare: the rim of a spot,
        // lit by less than glare must be to be told, bends the fit towards the spot once back (a
        // corner's the most, where the fall-off's terms are free). The others come back: the fewer
        // patches fitted beside the middle, the more the light there is guessed. Then any other
        // patch lit past the fit of those left is glare too, until none is.
        if (!fitLightField(values, bestUsed, halfWidth, halfHeight, &field)) {
            read.unread = true;
            return read;
        }
        measure();
        std::vector<bool> next = used;
        bool holds = false;
        for (size_t p = 0; p < patches; ++p)
            if (used[p] && !bestUsed[p]) {
                holds = holds || glareOf(p);
                next[p] = !(excess[p] > kRimLeast);
            }
        if (!holds) {
            fitLightField(values, used, halfWidth, halfHeight, &field);
            measure();
            break;
        }
        if (!fitLightField(values, next, halfWidth, halfHeight, &field)) {
            read.unread = true;
            return read;
        }
        measure();
        for (int step = 0; step < 10; ++step) {
            std::vector<bool> again = next;
            for (size_t p = 0; p < patches; ++p) again[p] = again[p] && !glareOf(p);
            if (again == next) break;
            next = again;
            if (!fitLightField(values, next, halfWidth, halfHeight, &field)) {
                read.unread = true;
                return read;
            }
            measure();
        }
        used = next;
    }
    read.stray = stray(used);
    // Glare over the middle of the chart is light at the middle that no fit tells from a lens's:
    // the exposure is not read there.
    size_t glare = 0;
    bool middle = false;
    for (size_t p = 0; p < patches; ++p)
        if (present[p] && !used[p] && glareOf(p)) {
            read.glare = std::max(read.glare, excess[p]), ++glare;
            middle = middle || (std::abs(place[p][0]) < 1.0 && std::abs(place[p][1]) < 1.0);
        }
    double level = 0.0;
    for (size_t i = 0; i < 3; ++i) {
        const double v = field.mapped(kFieldWhite, i);
        level += v > 0.0 ? std::log2(v) / 3.0 : std::nan("");
    }
    read.fitted = level;
    if (middle || double(glare) > kGlareMostPatches * double(count) || !(read.stray <= kUnevenMost * kUnevenMost)) {
        read.unread = true;
        return read;
    }
    if (!std::isfinite(level)) return read;
    read.level = level;
    read.flare = field.flare / white;
    read.fallOff = HUGE_VAL;
    for (const double x : {-halfWidth, halfWidth})
        for (const double y : {-halfHeight, halfHeight}) {
            FieldValue corner;
            corner.x = x, corner.y = y;
            read.fallOff = std::min(read.fallOff, field.light(corner, halfWidth, halfHeight) - 1.0);
        }
    return read;
}

} // namespace

std::vector<ShotLight> ShotLightsRead(const CollectData& device, const CollectData& reference,
                                      const std::vector<int32_t>& first, bool linear,
                                      const std::vector<std::array<int32_t, 2>>& grids)
{
    if (device.count != reference.count || first.empty()) return {};
    const size_t shots = first.size();
    // Per shot: the patches of reliable level, its greys and all, and the luminance of its
    // chart's white.
    std::vector<std::vector<ExposurePatch>> greys(shots), all(shots);
    std::vector<double> whites(shots, 0.0);
    for (size_t k = 0; k < shots; ++k) {
        const int32_t end = k + 1 < shots ? first[k + 1] : device.count;
        for (int32_t j = std::max(first[k], 0); j < end && j < device.count; ++j) {
            const G_COLOR& c = device.colors[j];
            LABCol lab{};
            if (reference.mLAB_Entry(j, &lab) != 0) continue;
            const double Y = std::pow((lab.L + 16.0) / 116.0, 3.0);
            if (lab.L <= 100.0) whites[k] = std::max(whites[k], Y);
            // The chart's black lies in the flare and the noise; a clipped channel holds less
            // than the light gave it.
            if (c.control[0] == 'I' || IsRawClipped(c) || !(lab.L > 25.0) || !(lab.L <= 100.0)) continue;
            ExposurePatch p;
            p.place = j - first[k];
            bool usable = true;
            for (int i = 0; i < 3; ++i) {
                p.device[size_t(i)] = c.device[i];
                usable = usable && c.device[i] > 0.0 && c.device[i] < 254.5;
                if (usable) p.log2Mean += std::log2(c.device[i]) / 3.0;
            }
            if (!usable) continue;
            p.Y = Y;
            XYZCol xyz{};
            Lab2XYZ(&lab, &xyz);
            p.xyz = {xyz.X / 100.0, xyz.Y / 100.0, xyz.Z / 100.0};
            p.grey = std::hypot(lab.a, lab.b) <= kGreyChroma;
            all[k].push_back(p);
            if (p.grey) greys[k].push_back(p);
        }
    }
    std::vector<const std::vector<ExposurePatch>*> used(shots);
    for (size_t k = 0; k < shots; ++k) used[k] = greys[k].empty() ? &all[k] : &greys[k];
    auto geometricMean = [](const ExposurePatch& p, double power) { return std::exp2(p.log2Mean / power); };
    // One power for all shots, the device values following the luminance by it (1 for linear raw
    // values, about 1/2.2 for an encoded TIFF), found from all shots at once so that an encoded
    // file is told in light as a linear one: the one under which each shot's greys lie best on a
    // line of the luminance, an offset (flare) allowed. 1 where no shot's points span lightnesses
    // enough to tell it. A camera's colours are no mix of the observer's, and light falling off
    // along the row of the greys tilts their line, so the power strays by a few percent from the
    // encoding's: one within 6 % of the encodings files come in (linear, gamma 1.8 and 2.2) is
    // taken as that one.
    double power = 1.0;
    if (!linear) {
        double best = HUGE_VAL;
        for (double candidate = 0.25; candidate <= 1.5; candidate += 0.0025) {
            double residual = 0.0;
            bool told = false;
            for (const auto* points : used) {
                double lo = HUGE_VAL, hi = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, top = 0.0;
                const double n = double(points->size());
                std::vector<double> y;
                for (const ExposurePatch& p : *points) {
                    y.push_back(geometricMean(p, candidate));
                    lo = std::min(lo, p.Y), hi = std::max(hi, p.Y), top = std::max(top, y.back());
                    sx += p.Y, sy += y.back(), sxx += p.Y * p.Y, sxy += p.Y * y.back();
                }
                if (points->size() < 3 || hi < 2.0 * lo) continue;
                const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx), offset = (sy - slope * sx) / n;
                for (size_t i = 0; i < y.size(); ++i) {
                    const double r = (y[i] - slope * (*points)[i].Y - offset) / top;
                    residual += r * r;
                }
                told = true;
            }
            if (told && residual < best) best = residual, power = candidate;
        }
        for (const double gamma : {1.0, 1.8, 2.2})
            if (std::abs(power * gamma - 1.0) < 0.06) power = 1.0 / gamma;
    }
    // Each shot whose records fill its chart's grid, row by row from the top left, is read for the
    // light at its chart's middle and what else its light did; the light across it is a lens's and
    // a lamp's, wherever the greys lie. A chart of few colours (a grey scale) tells no camera
    // response: it, and a shot laid out otherwise, is read off its greys (or, where it has none,
    // all its patches) against their reference luminance, an offset for the flare, which light
    // falling off across the chart moves. The channels lower than a 32nd of the shot's largest
    // lie in the noise.
    std::vector<bool> placed(shots);
    for (size_t k = 0; k < shots; ++k) {
        const int64_t end = k + 1 < shots ? first[k + 1] : device.count;
        placed[k] = grids.size() == shots && grids[k][0] > 0 && grids[k][1] > 0
                    && int64_t(grids[k][0]) * grids[k][1] == end - first[k] && all[k].size() >= greys[k].size() + 6;
    }
    // A patch's place on its chart, from the chart's middle, in patches.
    auto atPlace = [&](FieldValue& v, size_t k, int64_t place) {
        v.x = double(place % grids[k][1]) + 0.5 - grids[k][1] / 2.0;
        v.y = double(place / grids[k][1]) + 0.5 - grids[k][0] / 2.0;
    };
    auto valuesOf = [&](size_t k, double power) {
        double top = 0.0;
        for (const ExposurePatch& p : all[k])
            for (double v : p.device) top = std::max(top, std::pow(v, 1.0 / power));
        std::vector<FieldValue> values;
        for (size_t index = 0; index < all[k].size(); ++index) {
            const ExposurePatch& p = all[k][index];
            FieldValue v;
            v.patch = index;
            atPlace(v, k, p.place);
            v.xyz = p.xyz;
            for (size_t i = 0; i < 3; ++i) {
                v.channel = i, v.value = std::pow(p.device[i], 1.0 / power);
                if (v.value >= top / 32.0) values.push_back(v);
            }
        }
        return values;
    };
    // Light falling off along the greys, or glare on one, bends their line: where shots are read
    // for their light across the chart, the power is the one of the encodings' under which the
    // light field, glare left out, fits all their patches best, or the greys' own where it fits
    // clearly better than every encoding (a patch unlike its reference, or a glare spot's rim,
    // sways the fit by as much as a power a few percent off).
    auto readPlaced = [&](size_t k, double candidate) {
        return readLight(valuesOf(k, candidate), all[k].size(), grids[k][1] / 2.0, grids[k][0] / 2.0,
                         whites[k] > 0.0 ? whites[k] : 1.0);
    };
    constexpr double kGreysPowerFitsBetter = 0.75;
    const double greysPower = power;
    std::vector<LightRead> reads(shots);
    if (std::find(placed.begin(), placed.end(), true) != placed.end()) {
        double best = HUGE_VAL, bestRead = HUGE_VAL, readPower = power;
        std::vector<LightRead> readReads;
        bool taken = false;
        const double greys = power;
        const std::vector<double> candidates =
            linear ? std::vector<double>{1.0} : std::vector<double>{1.0, 1.0 / 1.8, 1.0 / 2.2, greys};
        for (size_t c = 0; c < candidates.size(); ++c) {
            const double candidate = candidates[c];
            std::vector<LightRead> tried(shots);
            double residual = 0.0;
            for (size_t k = 0; k < shots; ++k)
                if (placed[k]) tried[k] = readPlaced(k, candidate), residual += tried[k].stray;
            const bool encoding = linear || c + 1 < candidates.size();
            if (!taken || residual < best * (encoding ? 1.0 : kGreysPowerFitsBetter))
                taken = true, best = residual, power = candidate, reads = tried;
            const bool read = std::none_of(tried.begin(), tried.end(), [](const LightRead& r) { return r.unread; });
            if (encoding && read && residual < bestRead) bestRead = residual, readPower = candidate, readReads = tried;
        }
        // A power other than the file's own lifts patches off the fit that a camera's departure from
        // a matrix lifts too, and taken for glare they leave the others fitted better than under
        // the file's own: where the power that fits best leaves a shot's light unread and an
        // encoding reads every shot's, that encoding's read is the one.
        if (std::any_of(reads.begin(), reads.end(), [](const LightRead& r) { return r.unread; })
            && std::isfinite(bestRead))
            power = readPower, reads = readReads;
    }
    // A camera departs from a matrix by more under some lights (under A the broad camera's reds and
    // blues lie off it by more than glare must lift a patch to be told), and a shot read alone
    // cannot tell such a patch from one under glare: its light stays unread. Another shot of the
    // same chart, laid out alike, holds the same departure patch by patch, which the ratio of one
    // shot's values to the other's cancels: a shot unread on its own is read against each such
    // shot, the other's values (made linear) taking the place of its reference, and the other
    // against it. Where both reads find the light even (glare in either shot lifts its patches
    // past the other's), the shot's light at the middle is told against the other's.
    auto sameChart = [&](size_t k, size_t j) {
        if (!placed[k] || !placed[j] || grids[k] != grids[j]) return false;
        const int32_t patches = grids[k][0] * grids[k][1];
        for (int32_t p = 0; p < patches; ++p) {
            LABCol a{}, b{};
            const int ra = reference.mLAB_Entry(first[k] + p, &a), rb = reference.mLAB_Entry(first[j] + p, &b);
            if (ra != rb) return false;
            if (ra == 0 && (std::abs(a.L - b.L) > 0.01 || std::abs(a.a - b.a) > 0.01 || std::abs(a.b - b.b) > 0.01))
                return false;
        }
        return true;
    };
    // Shot k's light read against shot j's, and log2 of k's light at the middle over j's. The ratio
    // of two shots' values is even under any power where one's light is the other's times a
    // constant: the power is the greys' own, which a camera's departure from a matrix leaves alone.
    auto readAgainst = [&](size_t k, size_t j, double* apart) {
        std::vector<long> at(size_t(grids[j][0]) * size_t(grids[j][1]), -1);
        for (size_t index = 0; index < all[j].size(); ++index) at[size_t(all[j][index].place)] = long(index);
        const ExposurePatch* top = nullptr;
        for (const ExposurePatch& p : all[k])
            if (at[size_t(p.place)] >= 0 && (!top || all[j][size_t(at[size_t(p.place)])].Y > top->Y))
                top = &all[j][size_t(at[size_t(p.place)])];
        if (!top) return LightRead{};
        std::array<double, 3> topValue{}, topK{};
        double gain = 0.0;
        for (size_t i = 0; i < 3; ++i) {
            topValue[i] = std::pow(top->device[i], 1.0 / greysPower);
            gain += std::log2(topValue[i] / top->Y) / 3.0;
        }
        for (const ExposurePatch& p : all[k])
            for (size_t i = 0; i < 3; ++i) topK[i] = std::max(topK[i], std::pow(p.device[i], 1.0 / greysPower));
        std::vector<FieldValue> values;
        for (size_t index = 0; index < all[k].size(); ++index) {
            const ExposurePatch& p = all[k][index];
            if (at[size_t(p.place)] < 0) continue;
            const ExposurePatch& q = all[j][size_t(at[size_t(p.place)])];
            FieldValue v;
            v.patch = index;
            atPlace(v, k, p.place);
            for (size_t i = 0; i < 3; ++i)
                v.xyz[i] = std::pow(q.device[i], 1.0 / greysPower) / topValue[i] * kFieldWhite[i] * top->Y;
            const double largest = *std::max_element(topValue.begin(), topValue.end());
            for (size_t i = 0; i < 3; ++i) {
                v.channel = i, v.value = std::pow(p.device[i], 1.0 / greysPower);
                const double theirs = std::pow(q.device[i], 1.0 / greysPower);
                if (v.value >= *std::max_element(topK.begin(), topK.end()) / 32.0 && theirs >= largest / 32.0)
                    values.push_back(v);
            }
        }
        const LightRead read = readLight(values, all[k].size(), grids[k][1] / 2.0, grids[k][0] / 2.0,
                                         whites[k] > 0.0 ? whites[k] : 1.0);
        *apart = read.level - gain;
        return read;
    };
    // Per shot read so: the shots it was read against, and log2 of its light over each's.
    std::vector<std::vector<std::pair<size_t, double>>> against(shots);
    std::vector<double> againstGlare(shots, 0.0);
    for (size_t k = 0; k < shots; ++k) {
        if (!reads[k].unread) continue;
        for (size_t j = 0; j < shots; ++j) {
            if (j == k || !sameChart(k, j)) continue;
            double apart = 0.0, back = 0.0;
            const LightRead mine = readAgainst(k, j, &apart), theirs = readAgainst(j, k, &back);
            if (mine.unread || theirs.unread || !std::isfinite(apart) || !std::isfinite(back)) continue;
            against[k].push_back({j, apart});
            againstGlare[k] = std::max(againstGlare[k], mine.glare);
        }
    }
    // The levels of the shots read so follow from those read alone; where no shot was read alone,
    // the shots read against each other take the level the first one's own fit found, once: a shot
    // told against that fit alone (of another chart, or read against none) would be told against a
    // level the camera's departure moved.
    bool based = !std::all_of(reads.begin(), reads.end(), [](const LightRead& r) { return r.unread; });
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t k = 0; k < shots && !moved; ++k)
            for (const auto& [j, apart] : against[k])
                if (reads[k].unread && !reads[j].unread && std::isfinite(reads[j].level)) {
                    reads[k].unread = false, reads[k].level = reads[j].level + apart, reads[k].glare = againstGlare[k];
                    moved = true;
                    break;
                }
        for (size_t k = 0; k < shots && !moved; ++k)
            if (!based && reads[k].unread && !against[k].empty() && std::isfinite(reads[k].fitted)) {
                reads[k].unread = false, reads[k].level = reads[k].fitted, reads[k].glare = againstGlare[k];
                moved = based = true;
            }
    }
    for (size_t k = 0; k < shots; ++k) {
        if (placed[k]) continue;
        std::vector<std::array<double, 2>> pairs;
        for (const ExposurePatch& p : *used[k]) pairs.push_back({p.Y, geometricMean(p, power)});
        reads[k].level = log2GainBesideFlare(pairs);
    }
    std::vector<ShotLight> lights(shots);
    for (size_t k = 0; k < shots; ++k) {
        ShotLight& s = lights[k];
        s.ev = reads[k].level - reads[0].level;
        s.flare = reads[k].flare, s.glare = reads[k].glare, s.fallOff = reads[k].fallOff;
        s.unread = reads[k].unread;
    }
    return lights;
}

std::vector<double> ShotExposuresEV(const CollectData& device, const CollectData& reference,
                                    const std::vector<int32_t>& first, bool linear,
                                    const std::vector<std::array<int32_t, 2>>& grids)
{
    const std::vector<ShotLight> lights = ShotLightsRead(device, reference, first, linear, grids);
    std::vector<double> ev;
    for (const ShotLight& s : lights) ev.push_back(s.ev);
    return ev;
}

std::string DcpCameraName(const std::string& name)
{
    static const struct
    {
        const char* contains;
        const char* becomes;  // null: the name without its first 18 characters
    } table[] = {
        {"Hasselblad H5D-60", "Hasselblad 60-14-Coated5"},
        {"Hasselblad H5D-50", "Hasselblad 50-15-Coated5"},
        {"Hasselblad H4D-60", "Hasselblad 60-Coated"},
        {"Hasselblad H4D-50", "Hasselblad 50-Coated"},
        {"Sinar eShutter_ Sinarback eXact", "Sinarback eXact"},
        {"Canon EOS REBEL", "Canon EOS 700D"},
        {"NIKON CORPORATION NIKON", nullptr},
        {"Leaf Aptus-II 7", "Leaf AFi-II 7"},
    };
    std::string s = name;
    for (const auto& row : table) {
        if (s.find(row.contains) == std::string::npos) continue;
        s = row.becomes ? std::string(row.becomes) : s.substr(std::min<size_t>(18, s.size()));
    }
    return s;
}

short CreateScanPowProfile(CollectData* device, CollectData* reference, PROF_STRUCTURE& profile, const char* path,
                           float* gamma, DATA_FLAGS* flags, PROF_CREATION_FLAGS* creation, DeltaE_Report* report,
                           PROGRESS* progress, unsigned char** buffer, unsigned long* length)
{
    SetPtr d(device), r(reference);
    if (!d || !r || !creation || !gamma) return -50;
    bool writerRan = false;
    short status = 0;
    try {
        status = run(d, r, profile, path, gamma, flags, *creation, report, progress, buffer, length, &writerRan);
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    // 19. The final report once the writer has run; on failure the table grid is released.
    if (writerRan && progress) ::report(progress, 100, progress->maximum);
    if (status != 0) {
        std::free(profile.luts[0].grid);
        profile.luts[0].grid = nullptr;
    }
    return status;
}
