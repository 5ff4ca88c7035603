// The matrix/power camera model: device values pass through per-channel input stages (transfer
// function, offset, bias and curve shaping, gamma), a 3 x n matrix with offsets and per-output
// output stages (bias, curve, gamma) and come out as XYZ (Y = 1 for the reference white). Its
// free parameters are fitted to a chart by Powell's direction-set method with Brent line
// minimisations of a colour-difference objective; the fitted model then fills the colour tables
// of a profile (PowMatCLUT.cpp).
//
// One caller at a time; the minimiser keeps its state in the object. The objective's per-patch
// terms run over packs of lanes (PowMatLanes.h: two in SSE2, four in AVX2 where the processor has
// it, the same values either way) and, on sets large enough to gain from it, on helper threads of
// the object, combined in patch order so that no result depends on their number. After a fit the model addresses the caller's
// parameter arrays: they must outlive every later use of the model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ColorScience/ColorRecords.h"
#include "NRTemplates.h"
#include "OptimParams.h"
#include "PowMatLanes.h"
#include "PolyData.h"
#include "ProfileDataRecords.h"

struct CollectData;
struct G_COLOR;
class Curves;
class PatchWorkers;

// Statuses of the model.
constexpr short kPowMatAborted = -1;

// The two shaping curves of the model, parameter b as a float; b = 0.5 is the identity. b is used
// inside (eps, 1 - eps) and a zero denominator gives 1, so neither yields an infinity or a NaN.
// bias(v, b) = v / ((1/b - 2)(1 - v) + 1)
double PowMatBias(double v, double b);
// curve(v, b) = (k(1 - 2v) - v) / (k(1 - 2v) - 1), k = 1/b - 2: through (0.5, 0.5) and (1, 1).
double PowMatCurve(double v, double b);

class PowMat
{
public:
    // Objectives of mFunc.
    enum Objective { kMean = 0, kMax = 1, kCombined = 2, kCombinedLC = 3, kCombinedLCBK = 4, kWeighted = 5 };

    // status: 0, or -108 when the parameter vector cannot be allocated (the object is then unusable).
    PowMat(PROGRESS* progress, short* status);
    ~PowMat();
    PowMat(const PowMat&) = delete;
    PowMat& operator=(const PowMat&) = delete;

    // Fits the model to the set (device values 0 .. 255, reference Lab), starting from the values
    // in the caller's arrays, moved first by a least-squares fit of the Lab differences when that
    // lowers the objective. 0: the arrays hold the best parameters, the report (mean, max,
    // lc_mean, bk_mean) and per_patch[j] for j below capacity are filled. -1 when the abort
    // procedure stopped it: the arrays hold the last vector tried, the report is untouched.
    // -32764 for a set without patches or a channel count outside 1 .. 9.
    short mComputeMatrix(CollectData* data, OptimParams* params, DeltaE_Report* report, double* per_patch,
                         int capacity);
    // Computes n_params and n_groups and packs the arrays into the parameter vector.
    void mInit(OptimParams* params);
    // Unpacks a vector into the arrays (with 0x20000 the Y row from channel 3 on becomes 0).
    void mResults(OptimParams* params, double* vector);
    // n_params, channels and flags of the model; the vector into destination when it is given.
    void mGetVector(double* destination, int* count, int* channels, unsigned int* flags);
    // Sets flags and channels, unpacks vector into the model's arrays and repacks. count is not used.
    void mSetVector(double* vector, int count, int channels, unsigned int flags);

    // The D50 white (Y = 1) of the model's XYZ: the float D50 white in double.
    static constexpr double kModelWhite[3] = {0.964219970703125, 1.0, 0.8252100372314453};
    // The white (XYZ, Y = 1) of the light the chart was seen under when its reference colours
    // were adapted from it to D50 for the fit (Bradford); D50 when they were not. The DNG colour
    // matrix maps XYZ under this light: a raw converter finds the light of a shot from it.
    double calibration_white[3] = {kModelWhite[0], kModelWhite[1], kModelWhite[2]};
    // The colour matrix scaled so that the camera's neutral under calibration_white peaks at 1 (a
    // profile whose tone curve carries the exposure); otherwise it keeps the model's scale, the
    // exposure of the fit.
    bool neutral_scaled_matrix = false;

    // XYZ (0 .. 1) of n device values (0 .. 1); cube: each value is cubed first. n is the model's
    // channel count (the matrix rows are n long).
    void mExecuteTransform(short channels, float* in, float* out, unsigned int flags, bool cube);
    // The input stage alone, channel by channel.
    void mApplyCurves(short channels, float* in, float* out, unsigned int flags, bool cube);
    // The device transfer function applied in the input stage, or null; not owned.
    void mSetTransferFunction(transferFunction* transfer);
    // The chart white's device values as the fit saw them (0 .. 1, after the transfer function),
    // or null for none. With a white, the lut16 Lab table scales its input tables so that the
    // white falls exactly on a grid node: the version 2 Lab encoding cuts the nodes above the
    // white at L* 100, and a white inside a cell would be pulled below L* 100 by them. With a
    // black too, the file's tone below the black is read between the two (see BlackAnchor).
    void mSetDeviceWhite(const float* white);
    // The device values (0 .. 1) of the chart's darkest patch as the fit saw them, or null for
    // none. With a black, the tables continue each channel's input stage below it along the
    // camera's own response down to device 0, which then renders as XYZ 0: the fitted curves are
    // free where no patch holds them, and left so they end in a flat run or a crushed one.
    void mSetDeviceBlack(const float* black);
    // The chart's greys (polytable::chartGreys of the reference), which hold the tables' neutral
    // axis at and below the darkest of them where the fit misses it (polytable::BlackAxis).
    void mSetChartGreys(const std::vector<polytable::ChartGrey>& greys);
    // Where the shot clipped the chart's white: each channel's largest device value among the
    // patches the fit saw (0 .. 1, after the transfer function), or null for none. Above it no
    // patch holds the curves, whose own courses part there and tint the device's full scale, a
    // camera's neutral: the tables continue every channel from it with one power, the mean of the
    // curves' own there, so that a colour keeps the chromaticity it has at the data's top while it
    // lightens.
    void mSetDataTop(const float* top);
    // Statistics of the current parameters over the current set (no penalties).
    void mComputeDeltaE(DeltaE_Report* report, double* per_patch, int capacity);

    // The objective of one parameter vector; a better value is kept and its vector copied to work.
    double mFunc(NRVec<double> const& p);
    // Powell's direction-set method from p along the rows of xi. 0 (also at the pass limit), or
    // -1 when the abort procedure stops it.
    short mPowell(NRVec<double>& p, NRMat<double>& xi, double ftol, int& iter, double& fret);
    // Minimum of f(p + t xi): p moves there, xi becomes t xi, fret is the value.
    void mLinmin(NRVec<double>& p, NRVec<double>& xi, double& fret);
    // Brackets a minimum of mF1dim downhill from ax, bx.
    void mMnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc);
    // Brent's method inside the bracket; returns the value at *xmin.
    double mBrent(double ax, double bx, double cx, double tol, double& xmin);
    double mF1dim(double t);

    // What a DNG camera profile needs from the fitted model (PowMatDNG.cpp): the output-side tone
    // curve in tone[0 .. count - 1], the colour matrix (XYZ under calibration_white to camera, row
    // by row: the inverse of the 3 x 3 model matrix after a Bradford adaptation from D50 to that white) and, with withForward, the colour matrix scaled by the white's factor
    // and the forward matrix (camera to XYZ, mapping 1, 1, 1 to D50). *gain is left at 1.
    // second is not written. 0; -32764 for a model of other than three channels, no data set or
    // a count below 2; -32759 for a model matrix that cannot be inverted; -108.
    short mComputeDNGextras(float* forward, float* colorMatrix, float* tone, float* second, int count, float* gain,
                            bool withForward);

    // Operations kept for completeness of the model; no profile run uses them.
    void mSetIdentityMatrix();
    void mComputeGrayCorr(CollectData* data, bool make_curve);
    // One hue correction per patch, at most ColorCorrStruct::cEntries; further patches are left out.
    void mComputeColorCorr(CollectData* data);
    void mCorrect(CollectData* data, CollectData* target);

    // Colour tables (PowMatCLUT.cpp). The flags arguments are not used: the model's own apply.
    // lutAtoB of the XYZ connection space; -1 unless 'RGB ', -32764 for a model of other than three
    // channels or a table grid too small.
    short mComputeCLUT_XYZ(CLUT_mAB* table, unsigned int colorSpace, unsigned int flags);
    // lut16 of the Lab connection space (cube-root input tables); -1 unless 'RGB ' or 'GRAY',
    // -32764 for a model of other than three channels or a table that is not a full 'mft2'.
    // Detaches the transfer function. The last flag (a round trip through a system RGB profile)
    // is not supported and ignored.
    short mComputeCLUT_Lab(CLUT* table, unsigned int colorSpace, unsigned int flags, bool use_corrections, bool);
    // A Lab grid in a lutAtoB table for 3 to 6 channels ('RGB ', '4CLR' .. '6CLR'); 0 without change otherwise.
    short mComputeCLUT_Lab(CLUT_mAB* table, unsigned int colorSpace, unsigned int flags);
    // A plain Lab grid of the caller's flags; -1 unless 'RGB '.
    short mComputeCLUT(CLUT* table, unsigned int colorSpace, unsigned int flags);
    // The model's colour corrections applied to one Lab value (unchanged without corrections).
    static void Lab2Lab(LABCol* lab, ColorCorrStruct* corrections);

    std::unique_ptr<double[]> work;  // the parameter vector: start, then the best one found
    PROGRESS* progress;
    int32_t progress_start, progress_end;
    int32_t line_dims;
    NRVec<double>* line_origin;
    NRVec<double>* line_direction;
    CollectData* data;
    float best_mean, best_max, best_combined, best_weighted;
    int32_t delta_e_formula;  // 0 CIE76, 1 CIE94, 2 CIEDE2000, 3 CIEDE2000 variant L
    int32_t objective;
    double own_arrays[10][3 * kOptMaxChannels];
    OptimParams params;
    FLOAT_LUT grey_lut[3];
    Curves* grey_curve;
    // The colour corrections: hueCount hue nodes in the entries, regionCount always 0 here.
    ColorCorrStruct corrections;
    transferFunction* transfer;
    double device_white[3];  // negative: none
    double device_black[3];  // negative: none
    polytable::BlackAxis black_axis;
    double data_top[3];      // negative: none (mSetDataTop)
    int64_t evaluations = 0;  // of the objective since the last fit began
    int max_threads = 0;      // for the objective's patch terms; 0: as many as the set gains from
    // The lanes of the objective's patch terms: 0 the widest the processor runs, 2 the two every
    // x86-64 processor runs (both give the same values).
    int lane_width = 0;

private:
    // What a patch brings to every evaluation of the objective, gathered once per fit.
    struct PatchInput
    {
        double device[kOptMaxChannels];  // 0 .. 1, the single-precision values the transform takes
        LABCol reference;
        double referenceChroma;  // sqrt(a*^2 + b*^2) of the reference, for CIEDE2000
        int group;               // the objectives' patch classes: 0 LC, 1 BK, 2 GB, -1 none
    };
    // The input stage's parameters of one channel as the last evaluation applied them; a channel
    // whose parameters did not move keeps its patches' input-stage values (a line search along
    // one parameter moves one channel at most, one along a matrix entry none).
    struct StageKey
    {
        unsigned int flags;
        double offset, bias, curve, gamma;
        const transferFunction* transfer;
    };

    PatchInput inputOf(const G_COLOR& patch) const;
    // The patch data in columns for the lanes (PowMatLanes.h), patch j at j, the rows padded to a
    // multiple of kPowMatLaneBlock with copies of the last patch.
    struct Columns
    {
        int stride = 0;
        std::vector<double> linear, stage, f, refL, refA, refB, refChroma, terms;
        std::vector<LCHCol> parts;
    };
    // The parameters as the model applies them (the shaping curves' in single precision), in
    // packing order; their count.
    int effectiveKey(double* key) const;
    // The objective of the current parameters over the prepared patches.
    double objectiveValue();
    // The patch inputs of the current set and the buffers of the evaluations (the objective then
    // allocates nothing); the helper threads for a set that gains from them.
    void preparePatches();
    // columns_.terms[j] (and columns_.parts[j] with parts) of the current parameters.
    void evaluatePatches(bool parts);
    static void evaluateBlock(void* model, int first, int last);
    // The shape of input channel j (output i) as evaluatePatches applies it.
    void laneShapes(unsigned int flags);
    StageKey stageKey(int j, unsigned int flags) const;
    static bool sameStage(const StageKey& a, const StageKey& b);
    // The colour difference of one patch with its input-stage values; f holds the patch's
    // f(X / Xn), f(Y / Yn), f(Z / Zn), recomputed for the outputs marked in redo.
    double patchTerm(const PatchInput& in, const double* stage, unsigned int flags, float* f, const bool* redo,
                     LCHCol* parts) const;
    // The matrix and output stage: XYZ (0 .. 1) of input-stage values; one output of them.
    void outputXYZ(int channels, const double* stage, double* out, unsigned int flags) const;
    double outputValue(int output, int channels, const double* stage, unsigned int flags) const;
    // The offset added to output i after the matrix, as the flags choose it (kOptOutOffsets,
    // kOptOutOffset); 0 without.
    double outOffset(int output, unsigned int flags) const;
    // What output i depends on besides the input stages, in a fixed layout; its length.
    int outputKey(int output, unsigned int flags, double* key) const;
    // The input stage of channel j: cube, transfer function, then shapeStage.
    double inputStage(int j, double v, unsigned int flags, bool cube) const;
    // The transfer function of channel j; *lookedUp gets the 16-bit value of a 256-entry table.
    double transferValue(int j, double v, int* lookedUp) const;
    // Offset, bias and curve, gamma; the tables clamp the value to 0 .. 1 after the offset.
    double shapeStage(int j, double v, unsigned int flags, bool clampAfterOffset) const;
    double outputStage(int output, double w, unsigned int flags, bool pastWhite = false) const;
    double patchDeltaE(int patch, LCHCol* parts);
    // The model's XYZ (0 .. 1) of device values in 0 .. 1, in double precision.
    void transform(int channels, const double* in, double* out, unsigned int flags, bool cube) const;
    // A Levenberg-Marquardt fit of the vector p to the patches' Lab (least squares of the Lab
    // differences): the smooth start of the Powell search. p changes only when the fit improved.
    void leastSquaresStart(NRVec<double>& p);
    // The Lab differences (model - reference, three per patch) of the vector p; their square sum.
    double labResiduals(const NRVec<double>& p, double* residuals);
    // The flags without the stages whose arrays are missing.
    unsigned int effectiveFlags(unsigned int flags) const;
    // The input stage as the tables hold it with a device black (mSetDeviceBlack): the model's
    // offsets after the matrix folded into the channels (fold = matrix^-1 offsets), so that the
    // matrix alone maps the curves' values; below the black's value of a channel (knee) the
    // curve runs by the file's tone (v / knee)^power to 0 at device 0, power one for every
    // channel, the slope in logarithms of the model's luminance of the device's greys from the
    // black to the white (the top of the scale without a white), within kBlackPowerLow ..
    // kBlackPowerHigh; from atKnee at the knee it goes over to the response through the white by
    // half the knee (atHalf there).
    // The curves are divided by unit (1 or more), the matrix multiplied by it, so that they fit
    // the tables' 0 .. 1.
    struct BlackAnchor
    {
        bool on = false;
        double fold[3] = {}, knee[3] = {}, atKnee[3] = {}, power[3] = {};
        // The response through the white at half the knee: white value (knee / 2 / white)^power.
        double atHalf[3] = {};
        double unit = 1.0;
    };
    BlackAnchor blackAnchor(unsigned int flags) const;
    // The continuation above the data's top (mSetDataTop), with the black's anchor only: from knee
    // (as anchoredStage holds the curve there, atKnee) each channel runs as atKnee (t / knee)^power,
    // one power for all; where that ends above the tables' 1, the anchor's unit grows to hold it.
    struct TopContinuation
    {
        bool on = false;
        double knee[3] = {}, atKnee[3] = {};
        double power = 1.0;
    };
    TopContinuation topContinuation(BlackAnchor* a, unsigned int flags) const;
    // Channel c's curve at t as the tables hold it: anchored (anchoredStage or shapeStage), and
    // above the data's top continued.
    double tableStage(const BlackAnchor& a, const TopContinuation& top, int c, double t, unsigned int flags) const;
    // Channel c's curve at t (0 .. 1; a device value after the transfer function, as the fit saw
    // it) as the anchored tables hold it (0 .. 1).
    double anchoredStage(const BlackAnchor& a, int c, double t, unsigned int flags) const;
    // Output i of a table node from the curves' values x (as the tables hold them): the matrix
    // (times the anchor's unit), the offsets unless anchored, and the output stage; above white it
    // continues without a cap, so that a highlight keeps the white's colour while it rises.
    double tableOutput(int i, const double* x, unsigned int flags, const BlackAnchor& a) const;
    // The output stage at y as the lutAtoB B curves need it.
    void fillBCurves(CLUT_mAB* table, unsigned int flags) const;
    NRVec<double> line_point_;  // scratch of mF1dim
    // labResiduals' input-stage values, channel c's from c * count, while their keys stay (the
    // Jacobian's columns of matrix entries and offsets leave every input stage as it is).
    std::vector<double> residual_stages_;
    StageKey residual_keys_[kOptMaxChannels];
    bool residual_valid_[kOptMaxChannels] = {};

    bool fitting_ = false;  // inside mComputeMatrix: the patch inputs stay as prepared
    std::vector<PatchInput> patch_inputs_;
    Columns columns_;
    std::vector<int> column_patch_, patch_column_;  // the patch in a column, the column of a patch
    PowMatLaneJob lane_job_;
    int lanes_ = 2;  // the width in use
    StageKey stage_keys_[kOptMaxChannels];
    bool stage_valid_[kOptMaxChannels] = {};  // the key and the patches' values belong together
    bool stage_dirty_[kOptMaxChannels] = {};  // of the evaluation under way
    // Likewise for the three outputs: while an output's matrix row, offsets and stage and every
    // input stage stay, its patches keep their f values (a line search along one matrix entry
    // or output offset moves one output).
    static constexpr int kOutputKeyLength = 2 * kOptMaxChannels + 5;
    double output_keys_[3][kOutputKeyLength] = {};
    bool output_valid_[3] = {};
    bool output_dirty_[3] = {};
    // labResiduals' f values, patch j's of X, Y, Z from 3 j, kept while an output's key
    // (outputKey) and every input stage stay.
    std::vector<double> residual_f_;
    double residual_output_keys_[3][kOutputKeyLength] = {};
    bool residual_output_valid_[3] = {};
    std::unique_ptr<PatchWorkers> workers_;
    // The objective's last values by their effective parameters, within one fit (or call).
    static constexpr int kRecentValues = 4;
    double recent_keys_[kRecentValues][OptimParamsCapacity(kOptMaxChannels)];
    double recent_values_[kRecentValues] = {};
    int recent_count_ = 0, recent_next_ = 0;
};
