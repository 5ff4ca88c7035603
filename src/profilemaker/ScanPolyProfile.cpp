// The polynomial scanner profile run.
#include "ScanPolyProfile.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "PolyData.h"
#include "ScanRunSetup.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchExtraction.h"
#include "patchdata/WhiteNormalisation.h"

namespace {

constexpr short kMemFullErr = -108;
constexpr float kGammaCandidates[6] = {0.7f, 1.1f, 1.5f, 1.9f, 2.3f, 2.7f};
// The finer steps the alternative model's exponents are settled in around the candidates' best:
// half the candidates' spacing either side, in tenths.
constexpr float kGammaFineStep = 0.1f;
constexpr int kGammaFineSteps = 2;
// The ridge of the polynomial's fit, a share of the patch count on each term of order 2 and more.
constexpr float kPolyShrink = 3e-9f;

short fit(PolyData& poly, CollectData* device, CollectData* reference, const float* gamma, int formula,
          DeltaE_Report* report)
{
    float g[8] = {gamma[0], gamma[1], gamma[2], 1, 1, 1, 1, 1};
    DeltaE_Report r{};
    const short status = poly.mComputePoly(device, reference, g, report ? report : &r, formula, false);
    return status;
}

// How well a fit's exponents serve: the larger the better.
double gammaScore(const DeltaE_Report& r)
{
    return 1.0 / (2.0 * r.max + 5.0 * r.mean);
}

// Settles the first-order model's exponents in finer steps around the candidates' best. That
// model carries the colours past the chart's data (the polynomial's terms of high order bend away
// from any device's response there), and its exponent is the device's encoding: one of the
// candidates' coarse steps off (2.3 for a file of 2.2) turns a saturated colour whose weakest
// channel is near 0 by ten degrees and more in hue, while the chart's patches hardly tell.
short refineGamma(PolyData& linear, CollectData* device, CollectData* reference, float* gamma, int formula,
                  DeltaE_Report* report)
{
    const float from[3] = {gamma[0], gamma[1], gamma[2]};
    double best = 0.0;
    DeltaE_Report r{};
    for (int i = -kGammaFineSteps; i <= kGammaFineSteps; ++i)
        for (int j = -kGammaFineSteps; j <= kGammaFineSteps; ++j)
            for (int k = -kGammaFineSteps; k <= kGammaFineSteps; ++k) {
                const float candidate[3] = {from[0] + i * kGammaFineStep, from[1] + j * kGammaFineStep,
                                            from[2] + k * kGammaFineStep};
                if (std::min({candidate[0], candidate[1], candidate[2]}) <= 0.0f) continue;
                if (fit(linear, device, reference, candidate, formula, &r) != 0) continue;
                const double score = gammaScore(r);
                if (score > best) best = score, std::copy(candidate, candidate + 3, gamma);
            }
    return fit(linear, device, reference, gamma, formula, report);
}

// The reference set as merged, for the profile's measurement text; written in the given folder or
// the private working one, never the shared temporary folder.
short saveMeasurement(const CollectData& reference, PROF_STRUCTURE& profile, const PROF_CREATION_FLAGS& cf)
{
    CollectData copy;
    const short status = reference.mCopy(&copy);
    if (status) return status;
    const std::string file = SaveMeasurementText(copy, cf);
    return file.empty() ? 0 : ICC_Set_Scanner_Target(&profile, file.c_str());
}

// Hue nodes from the chart's primaries: the linear model's colour against the reference.
void primaryCorrection(CollectData* device, CollectData* reference, PolyData& linear, const float* gamma,
                       ColorCorrStruct* corr)
{
    *corr = ColorCorrStruct{};
    auto primaries = std::make_unique<CollectData>();
    CollectData* p = primaries.get();
    if (ExtractPrimaryData(device, reference, &p) != 0 || primaries->colorSpace != iccSignature("RGB ")) return;
    std::unique_ptr<double[]> terms(new double[size_t(std::max(linear.nTerms, 3)) + 1]);
    float g[8] = {gamma[0], gamma[1], gamma[2], 1, 1, 1, 1, 1};
    const int n = std::min<int>(primaries->count, ColorCorrStruct::cEntries);
    for (int i = 0; i < n; ++i) {
        const G_COLOR& c = primaries->colors[i];
        RGBCol rgb{c.device[0] / 255.0f, c.device[1] / 255.0f, c.device[2] / 255.0f};
        XYZCol xyz{};
        ExecuteTransform(&rgb, &xyz, linear.transform->data, terms.get(), g, short(linear.nTerms));
        XYZCol scaled{std::clamp(xyz.X * 100.0f, 0.0f, 200.0f), std::clamp(xyz.Y * 100.0f, 0.0f, 200.0f),
                      std::clamp(xyz.Z * 100.0f, 0.0f, 200.0f)};
        LABCol model{}, ref{};
        XYZ2Lab(&scaled, &model);
        primaries->mLAB_Entry(i, &ref);
        float mc = 0, mh = 0, rc = 0, rh = 0;
        ab2ch(model.a, model.b, &mc, &mh);
        ab2ch(ref.a, ref.b, &rc, &rh);
        ColorCorrEntry& e = corr->entries[i];
        e.f0 = e.f1 = -1;
        e.f2 = mh * 3.6f;
        e.f3 = ref.L - model.L;
        e.f4 = mc > 0 ? rc / mc : 1.0f;
        e.f5 = rh * 3.6f;
        e.f12 = 1.0f;
        e.f13 = rc;
    }
    corr->hueCount = int16_t(n);
}

short run(CollectData* device, CollectData* reference, PROF_STRUCTURE& profile, const char* path, float* gamma,
          DATA_FLAGS* flags, PROF_CREATION_FLAGS& cf, DeltaE_Report* report, PROGRESS* progress)
{
    flags = ScanRunFlags(flags);
    short status = 0;
    if ((status = AlignAndMerge(device, reference)) != 0) return status;
    if (flags->poly_quality != 1 && (status = saveMeasurement(*reference, profile, cf)) != 0) return status;
    // The profile keeps the whole measurement; the fit leaves the clipped patches out, and the
    // reference is brought into the frame of the chart's white even where the shot clipped it.
    const std::unique_ptr<CollectData> clipped = IgnoreClipped(device, reference);
    if ((status = CleanSets(device, reference, true, clipped.get())) != 0) return status;
    const bool whiteClipped = ChartWhiteClipped(*reference, clipped.get());
    ReportRunStart(progress);
    if ((status = LinData(&device, &reference, flags, clipped.get())) != 0) return status;
    if ((status = device->mComputeGamut()) != 0) return status;

    // The record's header; the description keeps the extension.
    FillScanHeader(profile, *device, cf, *flags, path, false);
    for (float& k : profile.media_black) k = 0;
    const bool matrix = flags->poly_quality == 1;
    CLUT& table = profile.luts[0];
    if (matrix) {
        profile.pcs = iccSignature("XYZ ");
        table.present = false;
    } else {
        const bool cmyk = device->colorSpace == iccSignature("CMYK");
        table.type = iccSignature("mft2");
        table.inputs = cmyk ? 4 : 3;
        table.grid_points = cmyk ? 17 : 33;
        table.outputs = 3;
        profile.pcs = iccSignature("Lab ");
        size_t points = 1;
        for (int i = 0; i < table.inputs; ++i) points *= size_t(table.grid_points);
        table.grid_bytes = uint32_t(points * 3 * 2);
        std::free(table.grid);
        table.grid = std::calloc(1, table.grid_bytes);
        if (!table.grid) return kMemFullErr;
    }

    // The models.
    const short channels = device->channels;
    PolyData poly(short(flags->poly_quality), channels, &status);
    if (status) return status;
    auto linear = std::make_unique<PolyData>(short(1), channels, &status);
    if (status) return status;
    // The first-order model carries the colours past the chart: fitted as Lab sees the errors.
    linear->weighByLab = true;
    if (flags->iterate_on_gamma_basic
        && ((status = ComputePolyIterateGamma(device, reference, *linear, gamma, report, cf.delta_e_formula, nullptr)) != 0
            || (status = refineGamma(*linear, device, reference, gamma, cf.delta_e_formula, report)) != 0))
        return status;
    if ((status = fit(*linear, device, reference, gamma, 0, report)) != 0) return status;

    ColorCorrStruct corr{};
    primaryCorrection(device, reference, *linear, gamma, &corr);
    if (flags->merge_transform_with_alt) {
        FLOAT_LUT none[3]{};
        float g[8] = {gamma[0], gamma[1], gamma[2], 1, 1, 1, 1, 1};
        poly.mAddAlt(linear->transform, g, &corr, none, nullptr);
    }
    linear.reset();

    poly.shrink = kPolyShrink;
    if (flags->iterate_on_gamma) {
        if ((status = fit(poly, device, reference, gamma, 0, report)) != 0) return status;
        if ((status = ComputePolyIterateGamma(device, reference, poly, gamma, report, cf.delta_e_formula, progress)) != 0)
            return status;
        if ((status = fit(poly, device, reference, gamma, 0, report)) != 0) return status;
    }
    if ((status = fit(poly, device, reference, gamma, 0, report)) != 0) return status;

    if (matrix) {
        // Each colorant is the XYZ of one device channel: the matrix's column.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) profile.colorant[c][r] = float(poly.transform->data[r][c]);
        return 0;
    }
    poly.neutral = flags->neutral_axis != 0;
    poly.mediaWhite = {profile.media_white[0], profile.media_white[1], profile.media_white[2]};
    poly.whiteAtTop = !whiteClipped;
    const std::array<float, 3> black = DarkestDevice(*reference);
    std::copy(black.begin(), black.end(), poly.deviceBlack);
    const std::array<float, 3> white = LightestDevice(*reference);
    std::copy(white.begin(), white.end(), poly.deviceWhite);
    poly.blackAxis = polytable::BlackAxis(polytable::chartGreys(*reference));
    float g[8] = {gamma[0], gamma[1], gamma[2], 1, 1, 1, 1, 1};
    if ((status = poly.mComputeCLUT(device, &table, g, device->colorSpace)) != 0) return status;
    if (progress && progress->progress_proc) progress->progress_proc(100, progress->maximum);
    return 0;
}

} // namespace

short ComputePolyIterateGamma(CollectData* device, CollectData* reference, PolyData& poly, float* gamma,
                              DeltaE_Report* report, int formula, PROGRESS* progress)
{
    double best = 0;
    DeltaE_Report r{};
    for (int i = 0; i < 6; ++i)
        for (int j = i - 2; j <= i + 2 && j < 6; ++j) {
            if (j < 0) continue;
            for (int k = i - 2; k <= i + 2 && k < 6; ++k) {
                if (k < 0) continue;
                if (progress) {
                    const int c = 25 * i + 5 * (j - i + 2) + (k - i + 2);
                    if (progress->progress_proc) {
                        const double place = c / 151.0 * (progress->end - progress->start) + progress->start;
                        progress->progress_proc(int(progress->maximum * place / 100), progress->maximum);
                    }
                    if (progress->abort_proc && progress->abort_proc()) return kPolyAborted;
                }
                const float candidate[3] = {kGammaCandidates[i], kGammaCandidates[j], kGammaCandidates[k]};
                if (fit(poly, device, reference, candidate, formula, &r) != 0) continue;
                const double score = gammaScore(r);
                if (score > best) best = score, std::copy(candidate, candidate + 3, gamma);
            }
        }
    return fit(poly, device, reference, gamma, formula, report);
}

short CreateScanPolyProfileInStruct(CollectData* device, CollectData* reference, PROF_STRUCTURE& profile,
                                    const char* path, float* gamma, DATA_FLAGS* flags, PROF_CREATION_FLAGS* creation,
                                    DeltaE_Report* report, PROGRESS* progress)
{
    if (!device || !reference || !gamma || !creation) return -50;
    short status = 0;
    try {
        status = run(device, reference, profile, path, gamma, flags, *creation, report, progress);
    } catch (const std::bad_alloc&) {
        status = kMemFullErr;
    }
    if (status != 0) {
        std::free(profile.luts[0].grid);
        profile.luts[0].grid = nullptr;
    }
    return status;
}
