// The matrix/power camera model: the transform, the packing of its parameter vector, the
// objective, the fit and its statistics, and the corrections no profile run uses.
#include "PowMat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/Curves.h"
#include "ColorScience/DeltaE.h"
#include "ColorScience/LaneMath.h"
#include "ColorScience/Lanes.h"
#include "PatchWorkers.h"
#include "patchdata/CollectData.h"

namespace {

// The shaping curves' parameter is kept this far from 0 and 1, and the gammas above 0: every
// vector the minimiser tries then has a finite objective.
constexpr double kShapeEps = 1e-6;
constexpr double kMinGamma = 1e-6;

constexpr int kMaxColorCorrections = ColorCorrStruct::cEntries;

// cos 116 degrees: from 0 up to this hue the lanes leave out CIEDE2000's blue-region term (it
// is below 1e-17 there).
constexpr double kCosBlueRegionEnd = -0.4383711467890774;

// A helper thread pays off from this many patches on (a patch term over the lanes costs some
// 20 ns, handing out a run and gathering it a microsecond or more); the blocks are small enough
// that the other threads take over the share of one that lost its core.
constexpr int kPatchesPerThread = 144;
constexpr int kBlocksPerThread = 4;

// The flags that decide a channel's input stage.
constexpr unsigned int kInputStageFlags = kOptInOffsets | kOptInBias | kOptInBiasEach | kOptInCurve | kOptInCurveEach
                                          | kOptInGamma | kOptInGammaEach;

// Compares the representation, not the value: 0.0 and -0.0 count as different, and a NaN equals
// itself when its bits do. A cached stage is therefore reused only for exactly the same parameter.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Brings a bias or curve parameter into the open range the formulas need. There 1 / b - 2 stays
// finite: about 999998 at the low end and just above -1 at the high end.
double shapeParameter(double b)
{
    const float f = float(b);  // the curves take their parameter in single precision
    // Written as a negated comparison so that a NaN also ends at the low limit.
    if (!(f > kShapeEps)) return kShapeEps;
    return std::min(double(f), 1.0 - kShapeEps);
}

double clamp01(double v)
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;  // NaN gives 0
}

// Base and exponent are both limited, so the result lies in 0 .. 1; a gamma that is NaN, zero or
// negative becomes kMinGamma.
double power(double v, double gamma)
{
    return std::pow(clamp01(v), gamma > kMinGamma ? gamma : kMinGamma);
}

// The groups of the parameter vector in packing order, as (array, count); groups whose array is
// missing are left out on both sides of the packing.
template <typename F>
int forEachGroup(const OptimParams& p, F visit)
{
    const int n = p.channels;
    const int32_t f = p.flags;
    int groups = 0;
    // Both the packing and the unpacking go through this one walk, so a missing array shifts
    // neither side against the other. Only groups really visited are counted.
    auto group = [&](double* array, int count) {
        if (!array || count <= 0) return;
        visit(array, count);
        ++groups;
    };
    group(p.matrix, n);
    // With kOptYRowThreeChannels the Y row gives at most three values to the vector; mResults sets
    // the rest of that row to 0.
    group(p.matrix ? p.matrix + n : nullptr, (f & kOptYRowThreeChannels) ? std::min(n, 3) : n);
    group(p.matrix ? p.matrix + 2 * n : nullptr, n);
    // The order of this table is the layout of the parameter vector. mInit, mResults and
    // effectiveKey all depend on it, and a vector taken with mGetVector can be read back only
    // under the same order, flags and channel count.
    const struct
    {
        int32_t bit;
        double* array;
        int count;
    } flagged[] = {
        {kOptInOffsets, p.in_offsets, n},   {kOptMatrixOffsets, p.matrix_offsets, n},
        {kOptOutOffsets, p.out_offsets, 3}, {kOptOutOffset, p.out_offsets, 1},
        {kOptInBias, p.in_bias, 1},         {kOptInBiasEach, p.in_bias, n},
        {kOptInCurve, p.in_curve, 1},       {kOptInCurveEach, p.in_curve, n},
        {kOptInGamma, p.in_gamma, 1},       {kOptInGammaEach, p.in_gamma, n},
        {kOptOutBias, p.out_bias, 1},       {kOptOutBiasEach, p.out_bias, n},
        {kOptOutCurve, p.out_curve, 1},     {kOptOutCurveEach, p.out_curve, n},
        {kOptOutGamma, p.out_gamma, 1},     {kOptOutGammaEach, p.out_gamma, n},
    };
    for (const auto& g : flagged)
        if (f & g.bit) group(g.array, g.count);
    return groups;
}

// The flags with every stage whose array is missing removed.
unsigned int usableFlags(const OptimParams& p, unsigned int flags)
{
    // Once a stage's bits are gone, the code behind may index the array wherever its flag is set,
    // without a null test of its own.
    auto drop = [&](double* array, unsigned int bits) {
        if (!array) flags &= ~bits;
    };
    drop(p.in_offsets, kOptInOffsets);
    drop(p.matrix_offsets, kOptMatrixOffsets);
    drop(p.out_offsets, kOptOutOffsets | kOptOutOffset);
    drop(p.in_bias, kOptInBias | kOptInBiasEach);
    drop(p.in_curve, kOptInCurve | kOptInCurveEach);
    drop(p.in_gamma, kOptInGamma | kOptInGammaEach);
    drop(p.out_bias, kOptOutBias | kOptOutBiasEach);
    drop(p.out_curve, kOptOutCurve | kOptOutCurveEach);
    drop(p.out_gamma, kOptOutGamma | kOptOutGammaEach);
    return flags;
}

// Compares the first two characters only; whatever follows them in the control field is ignored.
bool classIs(const G_COLOR& c, const char* code)
{
    return c.control[0] == code[0] && c.control[1] == code[1];
}

float hueDegrees(float a, float b)
{
    float C = 0.0f, h = 0.0f;
    ab2ch(a, b, &C, &h);
    return h * 3.6f;
}

float chromaOf(const LABCol& lab)
{
    return std::sqrt(lab.a * lab.a + lab.b * lab.b);
}

} // namespace

// A rational bend that keeps 0 and 1 in place and takes 0.5 to b. With b = 0.5, k is 0 and v
// passes unchanged; with b = 0.25, k is 2 and v = 0.5 gives 0.5 / 2 = 0.25.
double PowMatBias(double v, double b)
{
    const double k = 1.0 / shapeParameter(b) - 2.0;
    const double d = k * (1.0 - v) + 1.0;
    return d != 0.0 ? v / d : 1.0;
}

double PowMatCurve(double v, double b)
{
    const double k = 1.0 / shapeParameter(b) - 2.0;
    const double t = k * (1.0 - 2.0 * v);
    const double d = t - 1.0;
    return d != 0.0 ? (t - v) / d : 1.0;
}

// The -1 entries of the device white, device black and data top stand for "not set", the same
// value their setters store for a null pointer.
PowMat::PowMat(PROGRESS* progress_, short* status)
    : progress(progress_), progress_start(0), progress_end(100), line_dims(0), line_origin(nullptr),
      line_direction(nullptr), data(nullptr), best_mean(100.0f), best_max(1000.0f), best_combined(100.0f),
      best_weighted(1000.0f), delta_e_formula(2), objective(0), own_arrays{}, params{}, grey_lut{},
      grey_curve(nullptr), corrections{}, transfer(nullptr), device_white{-1.0, -1.0, -1.0},
      device_black{-1.0, -1.0, -1.0}, data_top{-1.0, -1.0, -1.0}
{
    // Sized for the largest channel count, so mInit can pack any permitted flag and channel
    // combination without allocating again.
    work.reset(new (std::nothrow) double[OptimParamsCapacity(kOptMaxChannels)]());
    // A failed allocation is reported through status alone; a caller that passes null does not
    // learn of it.
    if (status) *status = work ? 0 : kPolyMemFullErr;
    double** pointers[] = {&params.matrix,   &params.matrix_offsets, &params.in_offsets, &params.out_offsets,
                           &params.in_bias,  &params.in_curve,       &params.in_gamma,   &params.out_bias,
                           &params.out_curve, &params.out_gamma};
    // Until a fit replaces them with the caller's, the parameter pointers lead to the model's own
    // storage, so mSetVector works without a fit before it.
    for (int i = 0; i < 10; ++i) *pointers[i] = own_arrays[i];
}

PowMat::~PowMat()
{
    // The grey curve is held by a plain pointer and released here; the transfer function and the
    // patch set are only borrowed and stay with their owners.
    delete grey_curve;
}

// Collects what a patch contributes whatever the parameters are: device values on 0 .. 1, the
// reference with its chroma, and its class as an index into the objective's class sums (0 LC, 1
// BK, 2 GB, -1 none).
PowMat::PatchInput PowMat::inputOf(const G_COLOR& c) const
{
    PatchInput in{};
    const int n = std::clamp<int>(params.channels, 1, kOptMaxChannels);
    for (int j = 0; j < n; ++j) in.device[j] = c.device[j] / 255.0f;
    in.reference = c.lab;
    in.referenceChroma = std::sqrt(double(c.lab.a) * c.lab.a + double(c.lab.b) * c.lab.b);
    const char* const codes[3] = {"LC", "BK", "GB"};
    in.group = -1;
    for (int k = 0; k < 3 && in.group < 0; ++k)
        if (classIs(c, codes[k])) in.group = k;
    return in;
}

// Lays the set out in columns for the lanes and drops every cached result. It has to run again
// whenever the set, the channel count or the transfer function changes; mFunc does so on each call
// outside a fit, and mComputeMatrix once at its start.
void PowMat::preparePatches()
{
    const int count = data && data->colors ? std::max(data->count, 0) : 0;
    const int n = std::clamp<int>(params.channels, 1, kOptMaxChannels);
    patch_inputs_.resize(size_t(count));
    for (int j = 0; j < count; ++j) patch_inputs_[size_t(j)] = inputOf(data->colors[j]);
    // The columns: what the reference fixes once, room for what each evaluation computes.
    Columns& k = columns_;
    // Rounds the patch count up to whole blocks: with a block of 8, ten patches would get a stride
    // of 16. Channel c of column j then lies at c * stride + j.
    k.stride = (count + kPowMatLaneBlock - 1) / kPowMatLaneBlock * kPowMatLaneBlock;
    const size_t stride = size_t(k.stride);
    k.linear.assign(stride * size_t(n), 0.0);
    k.stage.assign(stride * size_t(n), 0.0);
    k.f.assign(stride * 3, 0.0);
    for (auto* column : {&k.refL, &k.refA, &k.refB, &k.refChroma, &k.terms}) column->assign(stride, 0.0);
    k.parts.assign(stride, LCHCol{});
    // The columns hold the patches whose reference hue lies where CIEDE2000's blue-region term
    // vanishes (0 to 116 degrees) first: a fitted model's hue is near the reference's, so
    // whole blocks of lanes then skip that term. The objective still sums in patch order.
    column_patch_.resize(size_t(count));
    patch_column_.resize(size_t(count));
    for (int j = 0; j < count; ++j) column_patch_[size_t(j)] = j;
    // Tests the hue without an arctangent: a over chroma is the hue's cosine, and b > 0 keeps to
    // the upper half circle. For a = -30, b = 60 the chroma is 67.08 and the limit -29.41, so this
    // patch (116.6 degrees) goes to the second part.
    std::stable_partition(column_patch_.begin(), column_patch_.end(), [&](int j) {
        const LABCol& lab = patch_inputs_[size_t(j)].reference;
        return lab.b > 0.0f && double(lab.a) > kCosBlueRegionEnd * patch_inputs_[size_t(j)].referenceChroma;
    });
    // The inverse permutation, from patch to column, with which objectiveValue finds a patch's
    // term.
    for (int p = 0; p < count; ++p) patch_column_[size_t(column_patch_[size_t(p)])] = p;
    // Columns past the last patch repeat it, so a final partial block computes on ordinary values.
    // Their terms are not summed, as patch_column_ leads only to the first count columns.
    for (size_t j = 0; j < stride && count > 0; ++j) {
        const PatchInput& in = patch_inputs_[size_t(column_patch_[std::min(j, size_t(count - 1))])];
        // The transfer function is applied here once, not in every evaluation; the shaping stages
        // start from this column.
        for (int c = 0; c < n; ++c) k.linear[size_t(c) * stride + j] = transferValue(c, in.device[c], nullptr);
        k.refL[j] = in.reference.L, k.refA[j] = in.reference.a, k.refB[j] = in.reference.b;
        k.refChroma[j] = in.referenceChroma;
    }
    lanes_ = LaneWidth(lane_width);
    // The cached stages and outputs belong to the previous columns. Were they still marked valid,
    // unchanged parameters would skip the computation for the new patches.
    std::fill(std::begin(stage_valid_), std::end(stage_valid_), false);
    std::fill(std::begin(output_valid_), std::end(output_valid_), false);
    // The remembered objective values go too: the same parameters give another value on another
    // set.
    recent_count_ = recent_next_ = 0;
    // max_threads limits the count only when it is positive. The workers are kept from one call to
    // the next and rebuilt only when their number changes.
    int threads = PatchWorkers::threadsFor(count, kPatchesPerThread);
    if (max_threads > 0) threads = std::min(threads, max_threads);
    if (threads <= 1)
        workers_.reset();
    else if (!workers_ || workers_->threads() != threads)
        workers_ = std::make_unique<PatchWorkers>(threads);
}

// Two keys agree only if flags, transfer pointer and all four parameters do. The pointer does not
// show a change in the tables behind it, which is why mSetTransferFunction clears the valid marks.
bool PowMat::sameStage(const StageKey& a, const StageKey& b)
{
    return a.flags == b.flags && a.transfer == b.transfer && sameBits(a.offset, b.offset) && sameBits(a.bias, b.bias)
           && sameBits(a.curve, b.curve) && sameBits(a.gamma, b.gamma);
}

// Gathers the parameters channel j's input stage really uses and leaves the others at 0, so a
// change in an unused one costs no recomputation. The choice between shared and per-channel values
// has to follow shapeStage and laneShapes; if they part, a stale stage is reused.
PowMat::StageKey PowMat::stageKey(int j, unsigned int flags) const
{
    const OptimParams& p = params;
    StageKey k{flags & kInputStageFlags, 0.0, 0.0, 0.0, 0.0, transfer};
    if (flags & kOptInOffsets) k.offset = p.in_offsets[j];
    if (flags & (kOptInBias | kOptInCurve)) {
        if (flags & kOptInBias) k.bias = p.in_bias[0];
        if (flags & kOptInCurve) k.curve = p.in_curve[0];
    } else {
        if (flags & kOptInBiasEach) k.bias = p.in_bias[j];
        if (flags & kOptInCurveEach) k.curve = p.in_curve[j];
    }
    if (flags & kOptInGamma)
        k.gamma = p.in_gamma[0];
    else if (flags & kOptInGammaEach)
        k.gamma = p.in_gamma[j];
    return k;
}

// Recomputes only what changed since the last evaluation. A minimiser moving along one matrix row
// leaves the input stages and the other two outputs as they were, so most of the work falls away.
// With parts, the colour difference's components are stored as well.
void PowMat::evaluatePatches(bool parts)
{
    const unsigned int flags = usableFlags(params, unsigned(params.flags));
    const int n = std::clamp<int>(params.channels, 1, kOptMaxChannels);
    for (int j = 0; j < n; ++j) {
        const StageKey k = stageKey(j, flags);
        // The key is stored whether it changed or not, since the lanes bring each stage marked
        // dirty up to date in this same evaluation.
        stage_dirty_[j] = !stage_valid_[j] || !sameStage(stage_keys_[j], k);
        stage_keys_[j] = k;
        stage_valid_[j] = true;
    }
    const bool anyStage = std::any_of(stage_dirty_, stage_dirty_ + n, [](bool d) { return d; });
    for (int i = 0; i < 3; ++i) {
        double key[kOutputKeyLength];
        outputKey(i, flags, key);
        // Each output sums over all channels, so one changed input stage makes all three outputs
        // stale. The comparison covers the whole key, whose unused tail outputKey fills with
        // zeros.
        output_dirty_[i] = anyStage || !output_valid_[i] || std::memcmp(key, output_keys_[i], sizeof key) != 0;
        std::memcpy(output_keys_[i], key, sizeof key);
        output_valid_[i] = true;
    }
    // Has to come before the blocks are handed out, because the shapes are part of the job they
    // read.
    laneShapes(flags);
    PowMatLaneJob& job = lane_job_;
    Columns& k = columns_;
    job.channels = n;
    job.stride = k.stride;
    job.linear = k.linear.data();
    job.stage = k.stage.data();
    job.f = k.f.data();
    job.refL = k.refL.data(), job.refA = k.refA.data(), job.refB = k.refB.data();
    job.refChroma = k.refChroma.data();
    job.terms = k.terms.data();
    // A null pointer here tells the lanes that no components are wanted.
    job.parts = parts ? k.parts.data() : nullptr;
    std::copy(stage_dirty_, stage_dirty_ + kOptMaxChannels, job.stageDirty);
    std::copy(output_dirty_, output_dirty_ + 3, job.outputDirty);
    job.matrix = params.matrix;
    job.matrixOffsets = (flags & kOptMatrixOffsets) ? params.matrix_offsets : nullptr;
    job.outOffset = flags & (kOptOutOffsets | kOptOutOffset);
    for (int i = 0; i < 3; ++i) job.outOffsets[i] = outOffset(i, flags);
    // An unknown formula number falls back to 2, matching patchTerm's default branch, so the fit
    // and its report measure alike.
    job.formula = delta_e_formula >= 0 && delta_e_formula <= 3 ? delta_e_formula : 2;
    // The workers take blocks of the lanes' patches.
    const int packs = k.stride / kPowMatLaneBlock;
    // The run length aims at kBlocksPerThread runs per thread: 40 packs on 2 threads give 40 / 8 =
    // 5 packs each, and never less than 1. The caller reads the terms right afterwards, so it
    // relies on all runs being finished when this returns.
    if (workers_)
        workers_->run(packs, std::max(1, packs / (workers_->threads() * kBlocksPerThread)), &PowMat::evaluateBlock,
                      this);
    else
        evaluateBlock(this, 0, packs);
}

// A static function, so that it can be passed to the workers with the model as a plain pointer.
// Pack numbers become column numbers here; separate pack ranges are separate column ranges.
void PowMat::evaluateBlock(void* model, int first, int last)
{
    PowMat& m = *static_cast<PowMat*>(model);
    PowMatLanes(m.lane_job_, m.lanes_, kPowMatLaneBlock * first, kPowMatLaneBlock * last);
}

// Turns flags and parameters into ready constants per channel, so the lanes neither test flag
// combinations nor divide for k. The limits are the same as in PowMatBias, PowMatCurve and power,
// and any change there has to be made here too.
void PowMat::laneShapes(unsigned int flags)
{
    const OptimParams& p = params;
    const int n = std::clamp<int>(p.channels, 1, kOptMaxChannels);
    auto k = [](double b) { return 1.0 / shapeParameter(b) - 2.0; };
    auto gamma = [](double g) { return g > kMinGamma ? g : kMinGamma; };
    for (int j = 0; j < n; ++j) {
        PowMatLaneJob::Shape& s = lane_job_.in[j];
        s = {};
        s.offset = flags & kOptInOffsets;
        if (s.offset) s.offsetValue = p.in_offsets[j];
        // One shared flag, for bias or curve, switches both to the shared choice: with kOptInBias
        // and kOptInCurveEach set, the per-channel curve is left out. Gamma chooses between shared
        // and per channel on its own.
        const bool shared = flags & (kOptInBias | kOptInCurve);
        s.bias = shared ? (flags & kOptInBias) : (flags & kOptInBiasEach);
        if (s.bias) s.biasK = k(p.in_bias[shared ? 0 : j]);
        s.curve = shared ? (flags & kOptInCurve) : (flags & kOptInCurveEach);
        if (s.curve) s.curveK = k(p.in_curve[shared ? 0 : j]);
        s.gamma = flags & (kOptInGamma | kOptInGammaEach);
        if (s.gamma) s.gammaValue = gamma(p.in_gamma[(flags & kOptInGamma) ? 0 : j]);
    }
    for (int i = 0; i < 3; ++i) {
        PowMatLaneJob::Shape& s = lane_job_.out[i];
        s = {};
        const bool shared = flags & (kOptOutBias | kOptOutCurve);
        s.bias = shared ? (flags & kOptOutBias) : (flags & kOptOutBiasEach);
        if (s.bias) s.biasK = k(p.out_bias[shared ? 0 : i]);
        s.curve = shared ? (flags & kOptOutCurve) : (flags & kOptOutCurveEach);
        if (s.curve) s.curveK = k(p.out_curve[shared ? 0 : i]);
        s.gamma = flags & (kOptOutGamma | kOptOutGammaEach);
        if (s.gamma) s.gammaValue = gamma(p.out_gamma[(flags & kOptOutGamma) ? 0 : i]);
    }
}

// Packs the arrays into work and records the vector's length and group count. The channel count is
// limited first, since each group's length depends on it.
void PowMat::mInit(OptimParams* p)
{
    p->channels = int16_t(std::clamp<int>(p->channels, 1, kOptMaxChannels));
    int count = 0;
    const int groups = forEachGroup(*p, [&](double* array, int n) {
        std::copy(array, array + n, work.get() + count);
        count += n;
    });
    p->n_params = int16_t(count);
    p->n_groups = int16_t(groups);
}

// The inverse of mInit: writes a vector back into the arrays p points to. The flags, the channel
// count and the set of present arrays have to be those of the packing; with three channels and no
// flags it reads nine values, the matrix row by row.
void PowMat::mResults(OptimParams* p, double* vector)
{
    int count = 0;
    forEachGroup(*p, [&](double* array, int n) {
        std::copy(vector + count, vector + count + n, array);
        count += n;
    });
    // The Y row's entries past the third channel are not in the vector, so old values would
    // otherwise stay in the matrix and still count in the sum.
    if ((p->flags & kOptYRowThreeChannels) && p->matrix)
        for (int j = 3; j < p->channels; ++j) p->matrix[p->channels + j] = 0.0;
}

// Each argument may be null, so a caller can ask for the count first and then pass a buffer of
// that size. After a fit the vector is the best one found, which mFunc keeps in work.
void PowMat::mGetVector(double* destination, int* count, int* channels, unsigned int* flags)
{
    if (count) *count = params.n_params;
    if (channels) *channels = params.channels;
    if (flags) *flags = unsigned(params.flags);
    if (destination && params.n_params > 0) std::copy(work.get(), work.get() + params.n_params, destination);
}

// Flags and channels are set before unpacking, because they decide how the vector is divided. The
// count argument is not used: the length follows from those two. Packing again at the end brings
// work and n_params into line with the new values.
void PowMat::mSetVector(double* vector, int, int channels, unsigned int flags)
{
    params.flags = int32_t(flags);
    params.channels = int16_t(std::clamp(channels, 1, kOptMaxChannels));
    mResults(&params, vector);
    mInit(&params);
}

// Keeps the pointer, so the tables have to outlive their use here. The fit reads them through
// preparePatches, so a new function is to be set before mComputeMatrix, not during it.
void PowMat::mSetTransferFunction(transferFunction* t)
{
    transfer = t;
    // The tables behind the same pointer may have changed.
    std::fill(std::begin(stage_valid_), std::end(stage_valid_), false);
    std::fill(std::begin(output_valid_), std::end(output_valid_), false);
}

// A null pointer clears the white: each entry returns to -1, the value it had after construction.
void PowMat::mSetDeviceWhite(const float* white)
{
    for (int c = 0; c < 3; ++c) device_white[c] = white ? white[c] : -1.0;
}

void PowMat::mSetDeviceBlack(const float* black)
{
    for (int c = 0; c < 3; ++c) device_black[c] = black ? black[c] : -1.0;
}

// Replaces the whole axis, including a miss held in the earlier one; holdMiss has to be called
// again where it is needed.
void PowMat::mSetChartGreys(const std::vector<polytable::ChartGrey>& greys)
{
    black_axis = polytable::BlackAxis(greys);
}

void PowMat::mSetDataTop(const float* top)
{
    for (int c = 0; c < 3; ++c) data_top[c] = top ? top[c] : -1.0;
}

// Without a table, or with one of another size than 256 or 65536, the value passes unchanged.
// lookedUp is written only in the 256-entry case, so a caller has to preset it.
double PowMat::transferValue(int j, double v, int* lookedUp) const
{
    if (!transfer || !transfer->tables || transfer->count <= 0) return v;
    // Fewer than three tables means the first serves every channel; with three or more, channels
    // past the last table share that last one.
    const uint16_t* T = transfer->tables[transfer->count >= 3 ? std::min(j, int(transfer->count) - 1) : 0];
    if (!T) return v;
    // Shading can push values past the table: the index stays inside it.
    if (transfer->size == 256) {
        // Interpolates between neighbours: v = 0.5 gives t = 127.5, halfway between entries 127
        // and 128. At t = 255 the upper neighbour is held to the last entry. The result is cut to
        // a 16-bit integer before it is scaled to 0 .. 1.
        double t = 255.0 * v;
        t = t > 0.0 ? (t < 255.0 ? t : 255.0) : 0.0;
        const int k = int(t);
        const double f = t - k;
        const uint16_t value = uint16_t(f * T[std::min(k + 1, 255)] + (1.0 - f) * T[k]);
        if (lookedUp) *lookedUp = value;
        return value / 65535.0;
    }
    if (transfer->size == 65536) {
        // A table this fine is read without interpolation, at the entry below: v = 0.5 gives
        // 32767.5 and takes entry 32767.
        double t = 65535.0 * v;
        t = t > 0.0 ? (t < 65535.0 ? t : 65535.0) : 0.0;
        return T[int(t)] / 65535.0;
    }
    return v;
}

// The path for single colours. Cubing comes before the table, and the offset is left unlimited
// here; the columns of preparePatches hold the result of the transfer step alone.
double PowMat::inputStage(int j, double v, unsigned int flags, bool cube) const
{
    if (cube) v = v * v * v;
    return shapeStage(j, transferValue(j, v, nullptr), flags, false);
}

// The order is offset, bias, curve, gamma. Bias and curve are capped at 1 but not at 0, so a value
// a negative offset pushed below 0 stays negative unless clampAfterOffset or a gamma limits it.
double PowMat::shapeStage(int j, double v, unsigned int flags, bool clampAfterOffset) const
{
    const OptimParams& p = params;
    if (flags & kOptInOffsets) v += p.in_offsets[j];
    if (clampAfterOffset) v = clamp01(v);
    // A shared flag for either shape turns off the per-channel versions of both; stageKey and
    // laneShapes make the same choice.
    if (flags & (kOptInBias | kOptInCurve)) {
        if (flags & kOptInBias) v = std::min(PowMatBias(v, p.in_bias[0]), 1.0);
        if (flags & kOptInCurve) v = std::min(PowMatCurve(v, p.in_curve[0]), 1.0);
    } else {
        if (flags & kOptInBiasEach) v = std::min(PowMatBias(v, p.in_bias[j]), 1.0);
        if (flags & kOptInCurveEach) v = std::min(PowMatCurve(v, p.in_curve[j]), 1.0);
    }
    if (flags & kOptInGamma)
        v = power(v, p.in_gamma[0]);
    else if (flags & kOptInGammaEach)
        v = power(v, p.in_gamma[j]);
    return v;
}

double PowMat::outputStage(int i, double w, unsigned int flags, bool pastWhite) const
{
    const OptimParams& p = params;
    // pastWhite: the stage continued above 1 without its caps (the lutAtoB encoding reaches 2).
    auto cap = [&](double v) { return pastWhite ? v : std::min(v, 1.0); };
    // Even past white the base is held at 0 or above, since a negative number to a fractional
    // power has no real value.
    auto gamma = [&](double v, double g) {
        return pastWhite ? std::pow(std::max(v, 0.0), g > kMinGamma ? g : kMinGamma) : power(v, g);
    };
    if (flags & (kOptOutBias | kOptOutCurve)) {
        if (flags & kOptOutBias) w = cap(PowMatBias(w, p.out_bias[0]));
        if (flags & kOptOutCurve) w = cap(PowMatCurve(w, p.out_curve[0]));
    } else {
        if (flags & kOptOutBiasEach) w = cap(PowMatBias(w, p.out_bias[i]));
        if (flags & kOptOutCurveEach) w = cap(PowMatCurve(w, p.out_curve[i]));
    }
    if (flags & kOptOutGamma)
        w = gamma(w, p.out_gamma[0]);
    else if (flags & kOptOutGammaEach)
        w = gamma(w, p.out_gamma[i]);
    return w;
}

unsigned int PowMat::effectiveFlags(unsigned int flags) const
{
    return usableFlags(params, flags);
}

// Runs the input stage alone, without matrix or output stage. It writes as many values to out as
// there are channels.
void PowMat::mApplyCurves(short channels, float* in, float* out, unsigned int flags, bool cube)
{
    flags = usableFlags(params, flags);
    const int n = std::clamp<int>(channels, 0, kOptMaxChannels);
    for (int j = 0; j < n; ++j) out[j] = float(inputStage(j, in[j], flags, cube));
}

// The channel count passed in is also the matrix's row length in outputValue, so it has to equal
// the one the matrix was packed with; another number would read the rows at shifted places.
void PowMat::mExecuteTransform(short channels, float* in, float* out, unsigned int flags, bool cube)
{
    const int n = std::clamp<int>(channels, 0, kOptMaxChannels);
    double x[kOptMaxChannels], xyz[3];
    for (int j = 0; j < n; ++j) x[j] = in[j];
    transform(n, x, xyz, flags, cube);
    for (int i = 0; i < 3; ++i) out[i] = float(xyz[i]);
}

void PowMat::transform(int n, const double* in, double* out, unsigned int flags, bool cube) const
{
    flags = usableFlags(params, flags);
    double v[kOptMaxChannels];
    for (int j = 0; j < n; ++j) v[j] = inputStage(j, in[j], flags, cube);
    outputXYZ(n, v, out, flags);
}

void PowMat::outputXYZ(int n, const double* v, double* out, unsigned int flags) const
{
    for (int i = 0; i < 3; ++i) out[i] = outputValue(i, n, v, flags);
}

// A matrix offset belongs to a channel and is added alike in each of the three rows: three offsets
// of 0.01 raise X, Y and Z by 0.03 each. The sum is limited to 0 .. 1 before the output stage, so
// a colour brighter than that is cut here.
double PowMat::outputValue(int i, int n, const double* v, unsigned int flags) const
{
    const double* m = params.matrix;
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
        sum += v[j] * m[i * n + j];
        if (flags & kOptMatrixOffsets) sum += params.matrix_offsets[j];
    }
    sum += outOffset(i, flags);
    return outputStage(i, clamp01(sum), flags);
}

double PowMat::outOffset(int i, unsigned int flags) const
{
    // With both flags set, the three separate offsets win and the single one is ignored.
    if (flags & kOptOutOffsets) return params.out_offsets[i];
    // The one offset is the light's own (flare): it adds the D50 white's colour, no other.
    if (flags & kOptOutOffset) return params.out_offsets[0] * kModelWhite[i];
    return 0.0;
}

// Lists everything output i depends on apart from the channels' input stages, which
// evaluatePatches tracks on its own. A new parameter in outputValue or outputStage has to be added
// here, or a change in it would leave the old output in use.
int PowMat::outputKey(int i, unsigned int flags, double* key) const
{
    const OptimParams& p = params;
    const int n = std::clamp<int>(p.channels, 1, kOptMaxChannels);
    std::fill(key, key + kOutputKeyLength, 0.0);
    int k = 0;
    key[k++] = double(flags);
    for (int j = 0; j < n; ++j) key[k++] = p.matrix[i * n + j];
    for (int j = 0; j < n; ++j) key[k++] = (flags & kOptMatrixOffsets) ? p.matrix_offsets[j] : 0.0;
    key[k++] = outOffset(i, flags);
    // The output stage's parameters as outputStage picks them.
    const bool shared = flags & (kOptOutBias | kOptOutCurve);
    // Parameters not in use enter as 0, so the minimiser can change them without a recomputation.
    key[k++] = shared ? ((flags & kOptOutBias) ? p.out_bias[0] : 0.0) : ((flags & kOptOutBiasEach) ? p.out_bias[i] : 0.0);
    key[k++] = shared ? ((flags & kOptOutCurve) ? p.out_curve[0] : 0.0) : ((flags & kOptOutCurveEach) ? p.out_curve[i] : 0.0);
    key[k++] = (flags & kOptOutGamma) ? p.out_gamma[0] : (flags & kOptOutGammaEach) ? p.out_gamma[i] : 0.0;
    return k;
}

double PowMat::patchTerm(const PatchInput& in, const double* stage, unsigned int flags, float* f, const bool* redo,
                         LCHCol* parts) const
{
    const int n = std::clamp<int>(params.channels, 1, kOptMaxChannels);
    // XYZ in single precision, as the model hands it on, relative to the D50 white.
    const double white[3] = {kD50_X, kD50_Y, kD50_Z};
    // Entries with redo false keep the f value the caller already holds, and so have to be filled
    // from an earlier call. The step through float gives the fit the precision the finished model
    // delivers.
    for (int i = 0; i < 3; ++i)
        if (redo[i]) f[i] = LabFFit(double(float(outputValue(i, n, stage, flags)) * 100.0f) / white[i]);
    const LABCol lab = LabFromF(f[0], f[1], f[2]);
    switch (delta_e_formula) {
    case 0: return DeltaE(in.reference, lab, parts);
    case 1: return DeltaE96(in.reference, lab, parts);
    case 3: return DeltaE2000L(in.reference, lab, parts);
    default: return DeltaE2000(in.reference, in.referenceChroma, lab, parts);
    }
}

// Computes one patch from the set directly, past the columns and their caches, so it needs no
// preparePatches. data has to be set and the index has to lie inside it.
double PowMat::patchDeltaE(int patch, LCHCol* parts)
{
    const PatchInput in = inputOf(data->colors[patch]);
    const int n = std::clamp<int>(params.channels, 1, kOptMaxChannels);
    const unsigned int flags = usableFlags(params, unsigned(params.flags));
    double stage[kOptMaxChannels];
    for (int j = 0; j < n; ++j) stage[j] = inputStage(j, in.device[j], flags, false);
    float f[3];
    const bool all[3] = {true, true, true};
    return patchTerm(in, stage, flags, f, all, parts);
}

int PowMat::effectiveKey(double* key) const
{
    // The shaping curves see their parameter in single precision and kept inside (eps, 1 - eps):
    // vectors that differ below that give the same model.
    int length = 0;
    // Shape parameters are recognised by their array and enter as the formulas see them; matrix,
    // offsets and gammas enter exactly. Two values of a bias below 1e-6 therefore give the same
    // key.
    forEachGroup(params, [&](double* array, int count) {
        const bool shape = array == params.in_bias || array == params.in_curve || array == params.out_bias
                           || array == params.out_curve;
        for (int k = 0; k < count; ++k) key[length++] = shape ? shapeParameter(array[k]) : array[k];
    });
    return length;
}

// Evaluates all patches with the current parameters and reduces them to the one number the
// minimiser lowers. It needs preparePatches to have run for the present set.
double PowMat::objectiveValue()
{
    const bool weighted = objective == kWeighted;
    // Only the weighted objective reads the components; the others skip their cost.
    evaluatePatches(weighted);
    double total = 0.0, max = 0.0;
    double classSum[3] = {0.0, 0.0, 0.0};  // LC, BK, GB
    int classCount[3] = {0, 0, 0};
    // Summed in patch order, whichever thread computed a term.
    for (int j = 0; j < data->count; ++j) {
        const size_t column = size_t(patch_column_[size_t(j)]);
        const double dE = columns_.terms[column];
        total += dE;
        max = std::max(max, dE);
        // In the weighted objective a difference above 10 counts three times: 12 adds 36. The
        // maximum stays unweighted.
        if (weighted && dE > 10.0) total += 2.0 * dE;
        const int k = patch_inputs_[size_t(j)].group;
        if (k < 0) continue;
        classSum[k] += dE;
        ++classCount[k];
        // Each of the three tests adds twice the difference, so a patch of a class counts up to
        // seven times. A difference of 3 with 2.5 in lightness and 1 in chroma passes the first
        // and the last test and adds 3 + 6 + 6 = 15.
        if (weighted) {
            const LCHCol& parts = columns_.parts[column];
            if (std::fabs(parts.L) > 2.0) classSum[k] += 2.0 * dE;
            if (std::fabs(parts.C) > 2.0) classSum[k] += 2.0 * dE;
            if (dE > 2.86) classSum[k] += 2.0 * dE;
        }
    }
    const double mean = data->count > 0 ? total / data->count : 0.0;
    // Divides by the number of patches, not by their weights, so the extra weight raises the mean.
    // A class without patches adds 0.
    auto classMean = [&](int k) { return classCount[k] > 0 ? classSum[k] / classCount[k] : 0.0; };
    switch (objective) {
    case kMean: return mean;
    case kMax: return max;
    case kCombined: return 0.5 * mean + 0.5 * max;
    // For example a mean of 2, a maximum of 6 and an LC mean of 1 give 1 + 3 + 0.5 = 4.5.
    case kCombinedLC: return 0.5 * mean + 0.5 * max + 0.5 * classMean(0);
    case kCombinedLCBK: return 0.5 * mean + 0.5 * max + 0.5 * classMean(0) + 0.5 * classMean(1);
    default: return mean + classMean(0) + classMean(1) + classMean(2);
    }
}

// The function the minimiser calls for each vector it tries. It leaves that vector in params,
// while work keeps the best one so far, so the two usually differ during a fit.
double PowMat::mFunc(NRVec<double> const& p)
{
    ++evaluations;
    // mResults only reads the vector; the cast is there because its parameter is not const.
    mResults(&params, const_cast<double*>(p.data()));
    // Outside a fit the set may have changed since the last call.
    if (!fitting_) preparePatches();
    // A third of the vectors a line search tries repeat one of the last few in what the model
    // sees: Brent's steps fall below the resolution of the parameters and of the shaping
    // curves' single-precision parameter, and the bracket's middle point is tried again. Their
    // value is known.
    double key[OptimParamsCapacity(kOptMaxChannels)];
    const int length = effectiveKey(key);
    const size_t bytes = size_t(length) * sizeof(double);
    double value = 0.0;
    int known = -1;
    // Finds entries only within a fit: outside one, preparePatches has just emptied the list.
    for (int i = 0; i < recent_count_ && known < 0; ++i)
        if (std::memcmp(recent_keys_[i], key, bytes) == 0) known = i;
    if (known >= 0) {
        value = recent_values_[known];
    } else {
        value = objectiveValue();
        std::memcpy(recent_keys_[recent_next_], key, bytes);
        recent_values_[recent_next_] = value;
        // The list is a ring: once it is full, the oldest value gives way.
        recent_next_ = (recent_next_ + 1) % kRecentValues;
        recent_count_ = std::min(recent_count_ + 1, kRecentValues);
    }
    // Each kind of objective has its own best value, as their scales cannot be compared; the three
    // combined ones share one.
    float* best = objective == kMean ? &best_mean
                : objective == kMax ? &best_max
                : objective >= kCombined && objective <= kCombinedLCBK ? &best_combined
                                                                        : &best_weighted;
    // Only a strictly lower value replaces the kept vector, so among equals the first one stays.
    if (value < *best) {
        *best = float(value);
        std::copy(p.data(), p.data() + std::min(p.size(), int(params.n_params)), work.get());
    }
    return value;
}

// Fits p's arrays to the set, starting from the values they hold on entry. On success p's arrays
// contain the best vector found, and the report and per-patch values describe it.
short PowMat::mComputeMatrix(CollectData* set, OptimParams* p, DeltaE_Report* report, double* per_patch,
                             int capacity)
{
    if (!set || !p || set->count <= 0 || !set->colors || set->channels < 1 || set->channels > kOptMaxChannels
        || !p->matrix)
        return kPolySizeErr;
    p->channels = set->channels;
    mInit(p);
    NRVec<double> start(work.get(), p->n_params);
    // The first search directions are the parameters themselves, one after another.
    NRMat<double> directions = NRMat<double>::identity(p->n_params);
    // Copies the pointers, not the arrays: from here on the model works in the caller's storage.
    // Every vector tried is written there, and the arrays have to live as long as the model is
    // used.
    params = *p;
    // These starting values are also limits: a mean of 100 or more never counts as best, and work
    // then keeps the starting vector.
    best_mean = 100.0f;
    best_max = 1000.0f;
    best_combined = 100.0f;
    best_weighted = 1000.0f;
    data = set;
    preparePatches();
    evaluations = 0;
    // The prepared patches hold for this fit only, also when it ends by an exception.
    struct Fitting
    {
        bool& flag;
        explicit Fitting(bool& f) : flag(f) { flag = true; }
        ~Fitting() { flag = false; }
    } fitting(fitting_);
    leastSquaresStart(start);
    int passes = 0;
    double value = 0.0;
    // An aborted search returns before the best vector is unpacked: params holds the last vector
    // tried, work the best one so far, and the report is left unwritten.
    if (mPowell(start, directions, 1e-6, passes, value) != 0) return kPowMatAborted;
    // The last vector the search tried need not be its best, so the arrays are filled from work
    // before the differences are reported.
    mResults(&params, work.get());
    mComputeDeltaE(report, per_patch, capacity);
    return 0;
}

// Measures the current parameters on the current set with the unweighted difference, whatever the
// objective was. per_patch receives at most capacity values in patch order, and either output may
// be null.
void PowMat::mComputeDeltaE(DeltaE_Report* report, double* per_patch, int capacity)
{
    if (!data || data->count <= 0) return;
    double sum = 0.0, max = 0.0, lc = 0.0, bk = 0.0;
    int nLC = 0, nBK = 0;
    for (int j = 0; j < data->count; ++j) {
        const double dE = patchDeltaE(j, nullptr);
        if (per_patch && j < capacity) per_patch[j] = dE;
        sum += dE;
        max = std::max(max, dE);
        if (classIs(data->colors[j], "LC")) lc += dE, ++nLC;
        if (classIs(data->colors[j], "BK")) bk += dE, ++nBK;
    }
    if (!report) return;
    report->mean = float(sum / data->count);
    report->max = float(max);
    // A class without patches reports -1, which cannot be mistaken for a perfect mean of 0.
    report->lc_mean = nLC > 0 ? float(lc / nLC) : -1.0f;
    report->bk_mean = nBK > 0 ? float(bk / nBK) : -1.0f;
}

// Sets only the first three columns; further channels keep their coefficients. With fewer than
// three channels nothing changes. work is not packed again here, so mGetVector still returns the
// former vector.
void PowMat::mSetIdentityMatrix()
{
    const int n = params.channels;
    if (!params.matrix || n < 3) return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) params.matrix[i * n + j] = i == j ? 1.0 : 0.0;
}

// Builds one table each for X, Y and Z from what the model gives a patch to the patch's reference
// value. The model has to be fitted already, as each patch is run through it with the current
// parameters.
void PowMat::mComputeGrayCorr(CollectData* set, bool make_curve)
{
    if (!set || set->count <= 0) return;
    data = set;
    // The curve is made once and kept, so a later call without make_curve still uses it. If it
    // cannot be built, the references pass unchanged.
    if (make_curve && !grey_curve) {
        short status = 0;
        grey_curve = new (std::nothrow) Curves(2, 1.0f, 4096, 65535, &status);
        if (grey_curve && status != 0) {
            delete grey_curve;
            grey_curve = nullptr;
        }
    }
    // The reference through the curve: 0 .. 100 onto its 16-bit table, read back on 0 .. 100.
    auto throughCurve = [&](float v) {
        if (!grey_curve || !grey_curve->table16 || grey_curve->length < 2 || grey_curve->tableHigh <= 0.0f) return v;
        // Places the value between two entries: with a length of 4096, a reference of 50 lies at
        // 2047.5 and takes the mean of entries 2047 and 2048. k stops one short of the last entry
        // so that k + 1 exists at 100.
        const double t = std::clamp(v / 100.0, 0.0, 1.0) * double(grey_curve->length - 1);
        const long k = std::min(long(t), grey_curve->length - 2);
        const double f = t - k;
        const double y = grey_curve->table16[k] * (1.0 - f) + grey_curve->table16[k + 1] * f;
        return float(y / grey_curve->tableHigh * 100.0);
    };
    // Two places are kept for the fixed end points at 0 and 100, so a longer set loses its last
    // patches.
    const int n = std::min(set->count, FLOAT_LUT::cMaxPoints - 2);
    for (FLOAT_LUT& t : grey_lut) {
        t.count = int16_t(n + 2);
        t.points[0] = {0.0f, 0.0f};
        t.points[n + 1] = {100.0f, 100.0f};
    }
    for (int k = 0; k < n; ++k) {
        const int j = n - 1 - k;  // the last patch first
        const G_COLOR& c = set->colors[j];
        float in[kOptMaxChannels], out[3];
        for (int ch = 0; ch < params.channels; ++ch) in[ch] = c.device[ch] / 255.0f;
        mExecuteTransform(params.channels, in, out, unsigned(params.flags), false);
        XYZCol ref;
        Lab2XYZ(&c.lab, &ref);
        const float refs[3] = {ref.X, ref.Y, ref.Z};
        for (int i = 0; i < 3; ++i)
            grey_lut[i].points[k + 1] = {std::clamp(out[i] * 100.0f, 0.0f, 200.0f), throughCurve(refs[i])};
    }
    // Interpolation needs ascending inputs.
    for (FLOAT_LUT& t : grey_lut)
        std::sort(t.points + 1, t.points + n + 1, [](const auto& a, const auto& b) { return a.x < b.x; });
}

// Fills one entry per patch, up to the table's capacity, with the way from the model's colour to
// the reference. It uses the current parameters and replaces any earlier corrections.
void PowMat::mComputeColorCorr(CollectData* set)
{
    if (!set) return;
    data = set;
    const int n = std::min(set->count, kMaxColorCorrections);
    for (int j = 0; j < n; ++j) {
        const LABCol& ref = set->colors[j].lab;
        float in[kOptMaxChannels], out[3];
        for (int ch = 0; ch < params.channels; ++ch) in[ch] = set->colors[j].device[ch] / 255.0f;
        mExecuteTransform(params.channels, in, out, unsigned(params.flags), false);
        const XYZCol xyz = {out[0] * 100.0f, out[1] * 100.0f, out[2] * 100.0f};
        LABCol model;
        XYZ2LabNoLimit(&xyz, &model);
        ColorCorrEntry& e = corrections.entries[j];
        e = {};
        // The entry holds the model's hue as the source and the reference's as the target, the
        // lightness as a difference and the chroma as a ratio: a reference chroma of 30 against a
        // model's 40 gives 0.75. A model colour without chroma gets the ratio 1 in place of a
        // division by zero.
        const float cModel = chromaOf(model), cRef = chromaOf(ref);
        e.f2 = hueDegrees(model.a, model.b);
        e.f5 = hueDegrees(ref.a, ref.b);
        e.f3 = ref.L - model.L;
        e.f4 = cModel > 0.0f ? cRef / cModel : 1.0f;
        e.f12 = 1.0f;
        e.f13 = cRef;
    }
    // The hue nodes are searched in ascending source hue.
    std::sort(corrections.entries, corrections.entries + n,
              [](const ColorCorrEntry& a, const ColorCorrEntry& b) { return a.f2 < b.f2; });
    corrections.hueCount = int16_t(n);
    corrections.regionCount = 0;
}

// Handles one patch per call: the one with the largest difference among those whose de2000 is
// still above 0. Its new aim goes to target at the same index, so both sets need the same patch
// order; the reference in set stays as it was.
void PowMat::mCorrect(CollectData* set, CollectData* target)
{
    if (!set || !target || set->count <= 0) return;
    data = set;
    int worst = -1;
    double worstDE = -1.0;
    for (int j = 0; j < set->count; ++j) {
        if (!(set->colors[j].de2000 > 0.0f)) continue;
        const double dE = patchDeltaE(j, nullptr);
        if (dE > worstDE) worstDE = dE, worst = j;
    }
    // Nothing is changed when no patch is left to handle or the target is too short for its index.
    if (worst < 0 || worst >= target->count) return;
    const G_COLOR& c = set->colors[worst];
    float in[kOptMaxChannels], out[3];
    for (int ch = 0; ch < params.channels; ++ch) in[ch] = c.device[ch] / 255.0f;
    mExecuteTransform(params.channels, in, out, unsigned(params.flags), false);
    const XYZCol xyz = {out[0] * 100.0f, out[1] * 100.0f, out[2] * 100.0f};
    LABCol model;
    XYZ2LabNoLimit(&xyz, &model);
    const float cRef = chromaOf(c.lab), cModel = chromaOf(model);
    const float hRef = hueDegrees(c.lab.a, c.lab.b), hModel = hueDegrees(model.a, model.b);
    // The mean of two hues on the circle.
    float h = 0.5f * (hRef + hModel);
    // Hues more than half a turn apart average to the wrong side, so the mean is turned by 180:
    // 350 and 20 give 185, then 365, which wraps to 5.
    if (std::fabs(hRef - hModel) > 180.0f) h = std::fmod(h + 180.0f, 360.0f);
    // Aims past the reference by the factor the model falls short: a reference of 40 rendered as
    // 32 asks for 50. Without model chroma the reference's own is used.
    const float C = cModel > 0.0f ? cRef * cRef / cModel : cRef;
    LABCol lab;
    // Lightness is overshot by half the miss: a reference of 50 rendered as 46 asks for 52.
    lab.L = c.lab.L + 0.5f * (c.lab.L - model.L);
    ch2ab(C, h, &lab.a, &lab.b);
    target->mPut_LAB_Entry(worst, &lab);
    // Marks the patch as done, so the next call moves on to the next worst.
    set->colors[worst].de2000 = 0.0f;
}
