// The colour tables of the camera model: the version 4 lutAtoB table of the XYZ connection space
// (the model's matrix and curves, an identity grid) and the version 2 lut16 Lab table (cube-root
// input tables, a Lab grid), the two table builders no profile run uses, and the colour
// correction of a Lab value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/csAdaptation.h"
#include "vx_ProfileLog.h"
#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "LabEncoding.h"
#include "PolyTableSupport.h"
#include "PowMat.h"

namespace {

constexpr float kD50X = 96.422f, kD50Y = 100.0f, kD50Z = 82.521f;

// The last transfer-table value the lutAtoB input curves looked up, for the reversal diagnostic.
// One table computation runs at a time.
int lastValue = -1;

double clamp01(double v)
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

uint16_t unit16(double v)
{
    return uint16_t(clamp01(v) * 65535.0);
}

// Flags of the grid evaluation behind input tables that already hold the input stage.
constexpr unsigned kGridFlags = kOptMatrix | kOptMatrixOffsets | kOptOutOffsets | kOptOutOffset | kOptOutBias
                              | kOptOutBiasEach | kOptOutCurve | kOptOutCurveEach | kOptOutGamma
                              | kOptOutGammaEach | kOptYRowThreeChannels;
constexpr unsigned kOutputStageFlags = kOptOutBias | kOptOutBiasEach | kOptOutCurve | kOptOutCurveEach
                                     | kOptOutGamma | kOptOutGammaEach;

XYZCol entryAsXYZ(const uint16_t* e)
{
    return {e[0] / 65535.0f * kD50X, e[1] / 65535.0f * kD50Y, e[2] / 65535.0f * kD50Z};
}

void storeXYZ(const XYZCol& xyz, uint16_t* e)
{
    auto to16 = [](double v) { return uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0); };
    e[0] = to16(xyz.X / kD50X);
    e[1] = to16(xyz.Y / kD50Y);
    e[2] = to16(xyz.Z / kD50Z);
}

void moveTowards(XYZCol* xyz, const XYZCol& to, float w)
{
    xyz->X += (to.X - xyz->X) * w;
    xyz->Y += (to.Y - xyz->Y) * w;
    xyz->Z += (to.Z - xyz->Z) * w;
}

XYZCol percentClamped(const float* out, float high)
{
    auto c = [&](float v) { return std::clamp(v * 100.0f, 0.0f, high); };
    return {c(out[0]), c(out[1]), c(out[2])};
}

// The grid of a full lut16 table of three inputs and outputs.
uint16_t* lut16Grid(const CLUT* t)
{
    long points = 0;
    if (t->inputs != 3 || t->outputs != 3 || t->in_table_bytes != 512) return nullptr;
    return polytable::tableGrid(t, 3, &points);
}

// Where the curves' power at the data's top is read: two steps of an 8-bit value below it.
constexpr double kTopPowerStep = 2.0 / 255.0;

// The tables' curves, each at the 256 device values k / 255, and the device values of a node of
// a grid that follows them: the curves never fall, so each value is found between two entries.
// The device values are as the fit saw them (after the transfer function), as the chart's are.
struct TableCurves
{
    std::vector<double> at[3], in[3];

    // Where the ascending v reaches x, in entries (fractional).
    static double find(const std::vector<double>& v, double x)
    {
        if (v.size() < 2 || !(x > v.front())) return 0.0;
        const auto hi = std::lower_bound(v.begin(), v.end(), x);
        if (hi == v.end()) return double(v.size() - 1);
        const size_t k = size_t(hi - v.begin());
        return double(k) - 1.0 + (*hi > v[k - 1] ? (x - v[k - 1]) / (*hi - v[k - 1]) : 1.0);
    }
    static double read(const std::vector<double>& v, double t)
    {
        const size_t k = std::min(size_t(std::max(t, 0.0)), v.size() - 2);
        return v[k] + (v[k + 1] - v[k]) * (t - double(k));
    }
    double device(int c, double x) const { return read(in[c], find(at[c], x)); }
    double value(int c, double u) const { return read(at[c], find(in[c], u)); }
    // The weight tetrahedral interpolation gives node n (grid steps) at the point p (grid steps)
    // of a grid of g points per axis; 0 where n is no corner of p's cell.
    static double cornerWeight(const int* n, const double* p, int g)
    {
        int f[3], order[3] = {0, 1, 2};
        double r[3];
        for (int c = 0; c < 3; ++c) {
            f[c] = std::clamp(int(std::floor(p[c])), 0, g - 2);
            r[c] = std::clamp(p[c] - f[c], 0.0, 1.0);
            if (n[c] != f[c] && n[c] != f[c] + 1) return 0.0;
        }
        std::sort(order, order + 3, [&](int a, int b) { return r[a] > r[b]; });
        // The tetrahedron's corners go up the channels in the order of their fractions.
        int up = 0;
        for (int k = 0; k < 3; ++k) {
            const bool raised = n[order[k]] == f[order[k]] + 1;
            if (raised != (k < up + (raised ? 1 : 0))) return 0.0;
            if (raised) ++up;
        }
        const double hi = up == 0 ? 1.0 : r[order[up - 1]], lo = up == 3 ? 0.0 : r[order[up]];
        return hi - lo;
    }
    // The nodes (in table order, first channel slowest) of the cell of the point p (grid steps)
    // with the weights tetrahedral interpolation gives them there.
    static std::vector<std::pair<long, double>> corners(const double* p, int g)
    {
        std::vector<std::pair<long, double>> out;
        int f[3];
        for (int c = 0; c < 3; ++c) f[c] = std::clamp(int(std::floor(p[c])), 0, g - 2);
        for (int bits = 0; bits < 8; ++bits) {
            const int n[3] = {f[0] + (bits >> 2 & 1), f[1] + (bits >> 1 & 1), f[2] + (bits & 1)};
            const double share = cornerWeight(n, p, g);
            if (share > 0.0) out.push_back({(long(n[0]) * g + n[1]) * g + n[2], share});
        }
        return out;
    }
};

} // namespace

PowMat::BlackAnchor PowMat::blackAnchor(unsigned int flags) const
{
    BlackAnchor a;
    if (params.channels != 3 || !(device_black[0] >= 0.0 && device_black[1] >= 0.0 && device_black[2] >= 0.0))
        return a;
    float m[3][3], inv[3][3];
    double offsets[3];
    for (int k = 0; k < 9; ++k) m[k / 3][k % 3] = float(params.matrix[k]);
    if (!matinv(m, inv)) return a;
    double channelOffsets = 0.0;
    if (flags & kOptMatrixOffsets)
        for (int j = 0; j < 3; ++j) channelOffsets += params.matrix_offsets[j];
    for (int i = 0; i < 3; ++i) offsets[i] = outOffset(i, flags) + channelOffsets;
    for (int j = 0; j < 3; ++j) a.fold[j] = inv[j][0] * offsets[0] + inv[j][1] * offsets[1] + inv[j][2] * offsets[2];
    // The fitted curve with the offsets folded in, as it holds the chart's patches, of a value the
    // fit saw (after the transfer function, as the black's values are).
    auto fitted = [&](int c, double v) { return shapeStage(c, v, flags, true) + a.fold[c]; };
    // Below the chart's darkest patch each channel follows the camera's response through the
    // file's encoding down to 0: a power of the value, the file's tone. It is read where the chart
    // holds the model, from the darkest patch to the lightest (the top of the scale without one),
    // as the slope in logarithms of the luminance the model gives the device's greys there, which
    // the chart's greys pin, whatever share of the light the fit's offsets carry. A curve's own
    // slope at the darkest patch is no measure of it: an offset the fit found (flare, or the
    // camera's departure from a matrix) lifts the curve there and flattens it towards a straight
    // line; nor is a single curve, which a matrix of strongly overlapping sensitivities may bend
    // against another where their difference nearly cancels. One power serves the three channels,
    // as one encoding does: a dark colour keeps its chromaticity as it falls to black, where powers
    // of their own would tint it.
    // Nor is each curve's value at the darkest patch the camera's response there in every channel,
    // for the same reason (they may lie apart by a sixth, and a grey below would take the colour).
    // Within half the darkest patch's value each channel goes over from there to the response
    // through the white (the curve's value at the white over the white's value to the power),
    // which holds a grey as neutral as the white is, and from half the value down follows it.
    double top[3], low = 0.0, high = 1.0;
    for (int c = 0; c < 3; ++c) {
        double knee = std::min(device_black[c], 1.0);
        // A curve at or below 0 at the black (an offset that takes it there) starts where it rises
        // above 0: from there down it is the continuation's.
        while (knee < 1.0 && knee > 0.0 && !(fitted(c, knee) > 0.0)) knee = std::min(1.0, knee + 1.0 / 255.0);
        const double at = fitted(c, knee);
        if (knee > 0.0 && !(at > 0.0)) return BlackAnchor{};
        a.knee[c] = knee;
        a.atKnee[c] = at;
        top[c] = device_white[c] > knee ? std::min(device_white[c], 1.0) : transferValue(c, 1.0, nullptr);
        low = std::max(low, knee), high = std::min(high, top[c]);
        a.unit = std::max(a.unit, fitted(c, transferValue(c, 1.0, nullptr)));
    }
    const double power = polytable::fileTone(low, high, [&](double v) {
        double y = 0.0;
        for (int j = 0; j < 3; ++j) y += params.matrix[3 + j] * fitted(j, v);
        return y;
    });
    for (int c = 0; c < 3; ++c) {
        a.power[c] = power;
        const double white = fitted(c, top[c]);
        // Without a white above the black the curve's value at the darkest patch goes on alone.
        a.atHalf[c] = a.atKnee[c] * std::pow(0.5, power);
        if (a.knee[c] > 0.0 && top[c] > a.knee[c] && white > 0.0)
            a.atHalf[c] = white * std::pow(0.5 * a.knee[c] / top[c], power);
    }
    a.on = true;
    return a;
}

double PowMat::anchoredStage(const BlackAnchor& a, int c, double t, unsigned int flags) const
{
    t = std::clamp(t, 0.0, 1.0);
    if (t >= a.knee[c]) return std::max(shapeStage(c, t, flags, true) + a.fold[c], 0.0) / a.unit;
    // From the darkest patch's value (s = 1) to half of it the curve's value there goes over to the
    // response through the white; both fall by the file's power.
    const double s = t / a.knee[c];
    const double w = std::clamp(2.0 * s - 1.0, 0.0, 1.0);
    const double x =
        (w * a.atKnee[c] + (1.0 - w) * a.atHalf[c] * std::pow(2.0, a.power[c])) * std::pow(s, a.power[c]);
    return std::max(x, 0.0) / a.unit;
}

PowMat::TopContinuation PowMat::topContinuation(BlackAnchor* a, unsigned int flags) const
{
    TopContinuation top;
    if (params.channels != 3 || !a->on) return top;
    auto stage = [&](int c, double t) { return anchoredStage(*a, c, t, flags); };
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double knee = data_top[c];
        // A top at the end of the scale leaves nothing to continue; one too low to read the
        // curve's power at, nothing to continue from.
        if (!(knee > kTopPowerStep) || !(knee < 1.0)) return TopContinuation{};
        const double at = stage(c, knee), below = stage(c, knee - kTopPowerStep);
        const double p = std::log(at / below) / std::log(knee / (knee - kTopPowerStep));
        if (!(at > 0.0) || !(below > 0.0) || !std::isfinite(p)) return TopContinuation{};
        top.knee[c] = knee;
        top.atKnee[c] = at;
        sum += std::clamp(p, double(polytable::kBlackPowerLow), double(polytable::kBlackPowerHigh));
    }
    top.power = sum / 3.0;
    // The curves fit the tables' 0 .. 1: where a continuation ends above the curves' largest
    // value, all are divided by as much more and the matrix takes it.
    double highest = 1.0;
    for (int c = 0; c < 3; ++c)
        highest = std::max(highest, top.atKnee[c] * std::pow(transferValue(c, 1.0, nullptr) / top.knee[c], top.power));
    for (double& at : top.atKnee) at /= highest;
    a->unit *= highest;
    top.on = true;
    return top;
}

double PowMat::tableStage(const BlackAnchor& a, const TopContinuation& top, int c, double t, unsigned int flags) const
{
    if (top.on && t > top.knee[c]) return std::min(top.atKnee[c] * std::pow(t / top.knee[c], top.power), 1.0);
    return a.on ? anchoredStage(a, c, t, flags) : shapeStage(c, t, flags, true);
}

double PowMat::tableOutput(int i, const double* x, unsigned int flags, const BlackAnchor& a) const
{
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) sum += params.matrix[i * 3 + j] * x[j] * a.unit;
    if (!a.on) {
        if (flags & kOptMatrixOffsets)
            for (int j = 0; j < 3; ++j) sum += params.matrix_offsets[j];
        sum += outOffset(i, flags);
    }
    sum = std::max(sum, 0.0);
    return outputStage(i, sum, flags, sum > 1.0);
}

void PowMat::fillBCurves(CLUT_mAB* t, unsigned int flags) const
{
    if (!t->b_curves) return;
    const int n = t->bm_curve_bytes / 2;
    // The B curves run on the half-scale XYZ encoding (1.0 of the curve stands for XYZ 2.0).
    // Without an output stage they stay the identity ramps. Otherwise entry k is the stage at
    // 2k / 255, halved; above white (XYZ 1) the stage continues without its caps, so that the
    // interpolation between the two entries around white stays on the curve.
    const bool identity = (flags & kOutputStageFlags) == 0;
    for (int i = 0; i < std::min<int>(t->outputs, 3); ++i) {
        if (!t->b_curves[i]) continue;
        for (int k = 0; k < n; ++k) {
            const double y = k / 255.0;
            t->b_curves[i][k] = identity ? unit16(outputStage(i, y, flags))
                                         : unit16(outputStage(i, 2.0 * y, flags, 2.0 * y > 1.0) * 0.5);
        }
    }
}

short PowMat::mComputeCLUT_XYZ(CLUT_mAB* t, unsigned int colorSpace, unsigned int)
{
    if (colorSpace != iccSignature("RGB ")) return -1;
    const unsigned flags = effectiveFlags(unsigned(params.flags));
    const int n = params.channels;
    // The table has three inputs: a model of another channel count does not fit it.
    if (!t || n != 3 || !FillIdentityCube(t)) return kPolySizeErr;

    // With the chart's black the offsets live in the curves, which end at 0 at device 0.
    BlackAnchor anchor = blackAnchor(flags);
    const TopContinuation top = topContinuation(&anchor, flags);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t->matrix[i * 3 + j] = float(params.matrix[i * n + j] * 0.5 * anchor.unit);
    double channelOffsets = 0.0;
    if (flags & kOptMatrixOffsets)
        for (int j = 0; j < n; ++j) channelOffsets += params.matrix_offsets[j];
    for (int i = 0; i < 3; ++i) {
        t->offsets[i] = anchor.on ? 0.0f : float(0.5 * outOffset(i, flags) + 0.5 * channelOffsets);
    }

    const bool grey = grey_lut[0].count > 0;
    const bool colour = corrections.hueCount > 0;
    if (grey || colour) {
        const int g = t->grid_points;
        uint16_t* e = t->grid;
        for (long k = 0; k < long(g) * g * g; ++k, e += 3) {
            if (grey) {
                XYZCol xyz = entryAsXYZ(e);
                LABCol lab;
                XYZ2LabNoLimit(&xyz, &lab);
                XYZCol corrected;
                const float w = polytable::greyCorrectionWeight(xyz, grey_lut, &corrected, true);
                if (std::sqrt(lab.a * lab.a + lab.b * lab.b) <= 10.0f) {
                    LABCol labCorrected;
                    XYZ2LabNoLimit(&corrected, &labCorrected);
                    qCDebug(vxProfile, "Lab = %3.1f, %3.1f, %3.1f, LAB corr = %3.1f, %3.1f, %3.1f", lab.L, lab.a,
                            lab.b, labCorrected.L, labCorrected.a, labCorrected.b);
                    if (w == 1.0f) qCDebug(vxProfile, "neutral");
                }
                if (w > 0.1f) {
                    moveTowards(&xyz, corrected, w);
                    storeXYZ(xyz, e);
                }
            }
            if (colour) {
                const XYZCol xyz = entryAsXYZ(e);
                LABCol lab;
                XYZ2LabNoLimit(&xyz, &lab);
                Lab2Lab(&lab, &corrections);
                XYZCol back;
                Lab2XYZ(&lab, &back);
                if (back.X <= 100.0f && back.Y <= 100.0f && back.Z <= 100.0f) storeXYZ(back, e);
            }
        }
    }

    TableCurves curves;
    if (t->a_curves) {
        const bool diagnose = transfer && transfer->size == 256;
        const int entries = t->a_curve_bytes / 2;
        for (int c = 0; c < std::min<int>(t->inputs, n); ++c) {
            if (!t->a_curves[c]) continue;
            double highest = 0.0;
            for (int k = 0; k < entries; ++k) {
                int looked = -1;
                double v = shapeStage(c, transferValue(c, k / 255.0, &looked), flags, true);
                if (diagnose && looked >= 0) {
                    if (looked < lastValue) qCDebug(vxProfile, "we have a reversal");
                    lastValue = looked;
                }
                // An anchored curve never falls: a darker device value is never the lighter colour.
                if (anchor.on || top.on) {
                    const double t = transferValue(c, k / 255.0, nullptr);
                    v = highest = std::max(highest, tableStage(anchor, top, c, t, flags));
                }
                t->a_curves[c][k] = unit16(v);
                curves.at[c].push_back(clamp01(v));
                curves.in[c].push_back(transferValue(c, k / 255.0, nullptr));
            }
        }
    }
    // The grid's nodes at and below the chart's darkest grey along the device's neutral axis, where
    // the matrix alone carries the fit's miss there. The grid holds the curves' values, and the
    // axis crosses its cells off their diagonals: each node near the axis takes the value that
    // brings the axis's colours interpolated through it nearest (least squares) to the greys' aim,
    // the grid's other nodes as they are.
    float m[3][3], inv[3][3];
    for (int k = 0; k < 9; ++k) m[k / 3][k % 3] = t->matrix[k];
    if (black_axis.missOnly() && curves.at[2].size() > 1) {
        const double* b = black_axis.darkestDevice();
        const double y[3] = {curves.value(0, b[0]), curves.value(1, b[1]), curves.value(2, b[2])};
        black_axis.holdMiss(2.0 * (m[1][0] * y[0] + m[1][1] * y[1] + m[1][2] * y[2]));
    }
    if (anchor.on && black_axis.on() && !(flags & kOutputStageFlags) && curves.at[2].size() > 1 && matinv(m, inv)) {
        const int g = t->grid_points;
        auto toXYZ = [&](const double* x, double* out) {
            for (int i = 0; i < 3; ++i) out[i] = 2.0 * (m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2]);
        };
        // The curves' values run linear in light, and a grid even in them puts a file's shadows,
        // the chart's darkest grey with them, in its first cell or two, where no node near the axis
        // is free to move: the darkest grey would stay where the fit's miss puts it, and the ramp
        // below it with it. The A curves then go on through a bend that gives a quarter of the
        // grid's cells to the values up to the next grey's: even steps below the bend and above
        // it, each ending on a node, so that the grid, which holds each node's own value, is
        // affine in every cell and renders the matrix and curves as exactly as the identity does.
        // Each channel bends at an entry of its curve, where the device's value reaches the next
        // grey's level: between two entries a reader interpolates the curve straight, and a bend
        // between them would move the colours there off the matrix. A grid the grey or colour
        // corrections have moved keeps its places.
        // Evenly spaced, the shadows' cells may put the darkest grey, up to which the axis takes
        // its aim in full, into the last of them, whose upper node stands on the next grey's level
        // and keeps the fit's miss there: the grey would take as much of that miss as it lies up
        // the cell (a third of 2 L*). There the last cell starts at the darkest grey's level (at an
        // entry of the curves, as the bend), the cells below it even.
        const int shadowCells = (g - 1) / 4;
        auto entryAt = [&](int c, double level) {
            const auto at = std::lower_bound(curves.in[c].begin(), curves.in[c].end(), level);
            return at == curves.in[c].end() ? 0.0 : curves.at[c][size_t(at - curves.in[c].begin())];
        };
        double bend[3] = {0.0, 0.0, 0.0}, knee[3] = {0.0, 0.0, 0.0};
        bool bent = !grey && !colour && shadowCells >= 1;
        bool kneed = bent && shadowCells >= 2;
        for (int c = 0; c < 3 && bent; ++c) {
            bend[c] = entryAt(c, black_axis.reach());
            bent = bend[c] > 0.0 && bend[c] < 1.0 && bend[c] * (g - 1) < shadowCells;
            knee[c] = entryAt(c, black_axis.full());
            kneed = kneed && knee[c] < bend[c] && knee[c] * shadowCells > bend[c] * (shadowCells - 1);
        }
        kneed = kneed && bent;
        // Each channel's breaks, from the black up: its curve's values and their places in the
        // grid (grid steps); between two breaks the places run even.
        std::vector<double> values[3], places = {0.0, double(shadowCells), double(g - 1)};
        if (kneed) places.insert(places.begin() + 1, double(shadowCells - 1));
        for (int c = 0; c < 3 && bent; ++c) {
            values[c] = {0.0, bend[c], 1.0};
            if (kneed) values[c].insert(values[c].begin() + 1, knee[c]);
        }
        // The place in the grid (0 .. 1) of a curve's value, and the value of a place.
        auto place = [&](int c, double y) {
            return bent ? TableCurves::read(places, TableCurves::find(values[c], y)) / (g - 1) : y;
        };
        auto valueAt = [&](int c, double p) {
            return bent ? TableCurves::read(values[c], TableCurves::find(places, p * (g - 1))) : p;
        };
        if (bent) {
            for (int c = 0; c < 3; ++c)
                for (size_t k = 0; k < curves.at[c].size(); ++k) t->a_curves[c][k] = unit16(place(c, curves.at[c][k]));
            uint16_t* node = t->grid;
            for (int i0 = 0; i0 < g; ++i0)
                for (int i1 = 0; i1 < g; ++i1)
                    for (int i2 = 0; i2 < g; ++i2, node += 3) {
                        const int index[3] = {i0, i1, i2};
                        for (int c = 0; c < 3; ++c) {
                            const double v = std::clamp(valueAt(c, double(index[c]) / (g - 1)), 0.0, 1.0);
                            node[c] = uint16_t(std::lround(v * 65535.0));
                        }
                    }
        }
        // The grid's node i of g stands at i / (g - 1) of the A curves' range, and its content,
        // not its place, is the colour the matrix makes of it: the identity cube holds a hair
        // above the place (65536 / (g - 1) a step, the top cut to 65535), a bent grid the bend's
        // value there.
        const double step = 1.0 / (g - 1);
        const long points = long(g) * g * g;
        std::vector<uint8_t> held(size_t(points), 1);  // all but the dark ones the axis did not move
        bool moved = false;
        // The nodes moved, each with its own colour and that colour moved by the axis's ratio at
        // its level, for the least squares over all of them below.
        struct Free
        {
            long k;
            double own[3], prior;
        };
        std::vector<Free> free;
        // The axis's points up to the darkest grey: their places in the grid (grid steps), their
        // colours through the matrix and the ratio that takes each to the greys' aim.
        struct AxisSample
        {
            double p[3], axis[3], r[3];
        };
        std::vector<AxisSample> samples;
        for (int k = 1; k <= 64; ++k) {
            const double l = black_axis.reach() * k / 64.0, axisDevice[3] = {l, l, l};
            const double y[3] = {curves.value(0, l), curves.value(1, l), curves.value(2, l)};
            AxisSample a;
            for (int c = 0; c < 3; ++c) a.p[c] = place(c, y[c]) / step;
            toXYZ(y, a.axis);
            black_axis.ratio(axisDevice, black_axis.weight(axisDevice), a.axis, a.r);
            samples.push_back(a);
        }
        uint16_t* e = t->grid;
        for (int i0 = 0; i0 < g; ++i0)
            for (int i1 = 0; i1 < g; ++i1)
                for (int i2 = 0; i2 < g; ++i2, e += 3) {
                    const double x[3] = {e[0] / 65535.0, e[1] / 65535.0, e[2] / 65535.0};
                    const double d[3] = {curves.device(0, valueAt(0, i0 * step)),
                                         curves.device(1, valueAt(1, i1 * step)),
                                         curves.device(2, valueAt(2, i2 * step))};
                    const double w = black_axis.weight(d);
                    if (!(w > 0.0)) {
                        if (polytable::BlackAxis::level(d) < black_axis.reach()) held[size_t((e - t->grid) / 3)] = 0;
                        continue;
                    }
                    const int node[3] = {i0, i1, i2};
                    double own[3];
                    toXYZ(x, own);
                    double sum[3] = {}, shares = 0.0;
                    for (const AxisSample& a : samples) {
                        const double share = TableCurves::cornerWeight(node, a.p, g);
                        if (!(share > 0.0)) continue;
                        for (int i = 0; i < 3; ++i) sum[i] += share * (a.axis[i] * (a.r[i] - 1.0) + share * own[i]);
                        shares += share * share;
                    }
                    // The node's own colour moved by the axis's ratio at its level weighs as much
                    // as one point of the axis through it in full: a node the axis only grazes
                    // keeps to that.
                    {
                        const double l = polytable::BlackAxis::level(d);
                        const double y[3] = {curves.value(0, l), curves.value(1, l), curves.value(2, l)};
                        double axis[3], r[3];
                        toXYZ(y, axis);
                        black_axis.ratio(d, w, axis, r);
                        for (int i = 0; i < 3; ++i) sum[i] += own[i] * r[i];
                        shares += 1.0;
                        if (own[1] > 1e-6)
                            free.push_back({long(e - t->grid) / 3, {own[0], own[1], own[2]}, own[1] * r[1]});
                    }
                    // Lightness only: the node keeps its own chromaticity, so a colour off the
                    // axis mixed from moved nodes (a chart's dark patch) keeps its hue; a node
                    // with no colour of its own takes the axis's.
                    double xyz[3];
                    for (int i = 0; i < 3; ++i)
                        xyz[i] = own[1] > 1e-6 ? own[i] * sum[1] / shares / own[1] : sum[i] / shares;
                    for (int i = 0; i < 3; ++i)
                        e[i] = unit16(0.5 * (inv[i][0] * xyz[0] + inv[i][1] * xyz[1] + inv[i][2] * xyz[2]));
                    moved = true;
                }
        auto luminance = [&](long k) {
            const uint16_t* v = t->grid + 3 * k;
            return 2.0 * (m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2]) / 65535.0;
        };
        // The nodes' luminance found together, the axis's points aiming at the greys'.
        if (!free.empty()) {
            std::vector<double> Y(static_cast<size_t>(points));
            for (long k = 0; k < points; ++k) Y[size_t(k)] = luminance(k);
            std::vector<polytable::AxisPoint> along;
            std::vector<polytable::AxisNode> nodes;
            for (const Free& n : free) nodes.push_back({n.k, n.prior});
            for (const AxisSample& a : samples) along.push_back({TableCurves::corners(a.p, g), a.axis[1] * a.r[1]});
            if (black_axis.missOnly()) {
                const double* b = black_axis.darkestDevice();
                double p[3];
                for (int c = 0; c < 3; ++c) p[c] = place(c, curves.value(c, b[c])) / step;
                along.push_back({TableCurves::corners(p, g), black_axis.darkestAim()[1],
                                 polytable::BlackAxis::kDarkestWeight});
            }
            polytable::solveAxisNodes(along, nodes, &Y);
            for (const Free& n : free) {
                double xyz[3];
                for (int i = 0; i < 3; ++i) xyz[i] = n.own[i] * Y[size_t(n.k)] / n.own[1];
                uint16_t* v = t->grid + 3 * n.k;
                for (int i = 0; i < 3; ++i)
                    v[i] = unit16(0.5 * (inv[i][0] * xyz[0] + inv[i][1] * xyz[1] + inv[i][2] * xyz[2]));
            }
        }
        // Where the axis moved nodes darker than a neighbour a step down a lightening channel, that
        // neighbour comes down to them, as in the lut16 table; the grid keeps the node's
        // chromaticity, scaled to its new lightness.
        if (moved) {
            std::vector<float> L(static_cast<size_t>(points));
            for (long k = 0; k < points; ++k) L[size_t(k)] = float(LightnessOfY(std::max(luminance(k), 0.0)));
            const std::vector<float> before = L;
            bool rising[3];
            for (int c = 0; c < 3; ++c) rising[c] = m[1][c] > 0.0f;
            polytable::keepRising(g, rising, held, &L);
            for (long k = 0; k < points; ++k) {
                const double own = luminance(k);
                if (L[size_t(k)] == before[size_t(k)] || !(own > 0.0)) continue;
                const double l = L[size_t(k)];
                const double Y = YOfLightness(l);
                uint16_t* v = t->grid + 3 * k;
                for (int i = 0; i < 3; ++i) v[i] = unit16(v[i] / 65535.0 * Y / own);
            }
        }
    }
    fillBCurves(t, flags);
    return 0;
}

short PowMat::mComputeCLUT_Lab(CLUT* t, unsigned int colorSpace, unsigned int, bool use_corrections, bool)
{
    const bool grey = colorSpace == iccSignature("GRAY");
    if (colorSpace != iccSignature("RGB ") && !grey) return -1;
    uint16_t* e = t ? lut16Grid(t) : nullptr;
    if (!e || !t->in_tables || params.channels != 3) return kPolySizeErr;
    for (int i = 0; i < 9; ++i) t->matrix[i] = i % 4 == 0 ? 1.0f : 0.0f;

    const unsigned flags = effectiveFlags(unsigned(params.flags));
    const int g = t->grid_points;
    // The input tables hold the cube root of the shaped values, times a factor per channel: 1, or
    // with a device white the one that moves the white's value down onto the grid node at or
    // below it (never up, so that no device value runs past the table's end).
    BlackAnchor anchor = blackAnchor(flags);
    const TopContinuation top = topContinuation(&anchor, flags);
    // The input stage of a value as the fit saw it (after the transfer function).
    auto shaped = [&](int c, double t) { return tableStage(anchor, top, c, t, flags); };
    double scale[3] = {1.0, 1.0, 1.0};
    for (int c = 0; c < 3; ++c) {
        if (!(device_white[c] >= 0.0)) continue;
        const double u = std::cbrt(shaped(c, std::min(device_white[c], 1.0)));
        const int node = int(std::floor(u * (g - 1) + 1e-9));
        if (node >= 1 && u > 0.0) scale[c] = std::min(1.0, node / (u * (g - 1)));
    }
    TableCurves curves;
    for (int c = 0; c < 3; ++c) {
        auto* table = static_cast<uint16_t*>(t->in_tables[c]);
        if (!table) continue;
        double highest = 0.0;
        for (int k = 0; k < t->in_table_bytes / 2; ++k) {
            double v = shaped(c, transferValue(c, k / 255.0, nullptr));
            // An anchored curve never falls: a darker device value is never the lighter colour.
            if (anchor.on || top.on) v = highest = std::max(highest, v);
            table[k] = unit16(scale[c] * std::cbrt(v));
            curves.at[c].push_back(clamp01(v));
            curves.in[c].push_back(transferValue(c, k / 255.0, nullptr));
        }
    }
    if (black_axis.missOnly() && curves.at[2].size() > 1) {
        const double* b = black_axis.darkestDevice();
        const double y[3] = {curves.value(0, b[0]), curves.value(1, b[1]), curves.value(2, b[2])};
        black_axis.holdMiss(tableOutput(1, y, flags & kGridFlags, anchor));
    }
    const bool axis = anchor.on && black_axis.on() && curves.at[2].size() > 1;
    // The input tables hold the transfer function and the input stage from here on.
    transfer = nullptr;
    const unsigned gridFlags = flags & kGridFlags;

    const double step = 65535.0 / (g - 1);
    const bool greyLut = grey_lut[0].count > 0;
    std::vector<LABCol> nodes;
    std::vector<uint8_t> held;  // nodes keepRising leaves: all but the dark ones the axis did not move
    std::vector<polytable::AxisNode> free;  // the nodes the axis moved
    bool moved = false;
    for (int i0 = 0; i0 < g; ++i0)
        for (int i1 = 0; i1 < g; ++i1)
            for (int i2 = 0; i2 < g; ++i2) {
                // The nodes' cubes are the curves' values; the model's own input stage is in the
                // input tables.
                double x[3];
                const int index[3] = {i0, i1, i2};
                for (int c = 0; c < 3; ++c) x[c] = std::pow(float(index[c] * step / 65535.0 / scale[c]), 3.0);
                const float out[3] = {float(tableOutput(0, x, gridFlags, anchor)),
                                      float(tableOutput(1, x, gridFlags, anchor)),
                                      float(tableOutput(2, x, gridFlags, anchor))};
                XYZCol xyz = percentClamped(out, 200.0f);
                // At and below the chart's darkest grey along the device's neutral axis the greys'
                // aim, not the fit's miss there.
                double d[3];
                for (int c = 0; c < 3 && axis; ++c) d[c] = curves.device(c, x[c]);
                const double w = axis ? black_axis.weight(d) : 0.0;
                held.push_back(!(axis && polytable::BlackAxis::level(d) < black_axis.reach()) || w > 0.0);
                if (w > 0.0) {
                    moved = true;
                    const double l = polytable::BlackAxis::level(d);
                    const double y[3] = {curves.value(0, l), curves.value(1, l), curves.value(2, l)};
                    const double a[3] = {tableOutput(0, y, gridFlags, anchor), tableOutput(1, y, gridFlags, anchor),
                                         tableOutput(2, y, gridFlags, anchor)};
                    double r[3];
                    black_axis.ratio(d, w, a, r);
                    xyz = {float(xyz.X * r[0]), float(xyz.Y * r[1]), float(xyz.Z * r[2])};
                }
                if (greyLut) {
                    XYZCol corrected;
                    moveTowards(&xyz, corrected, polytable::greyCorrectionWeight(xyz, grey_lut, &corrected, true));
                    xyz = {std::clamp(xyz.X, 0.0f, 100.0f), std::clamp(xyz.Y, 0.0f, 100.0f),
                           std::clamp(xyz.Z, 0.0f, 100.0f)};
                }
                LABCol lab;
                XYZ2LabNoLimit(&xyz, &lab);
                if (use_corrections) Lab2Lab(&lab, &corrections);
                lab.L = std::max(lab.L, 0.0f);
                polytable::limitAb(&lab);
                if (grey) lab.a = lab.b = 0.0f;
                if (w > 0.0) free.push_back({long(nodes.size()), lab.L});
                nodes.push_back(lab);
            }
    // The nodes' lightness found together, the axis's points aiming at the greys': the axis
    // crosses the grid off its diagonal where the channels' curves part, through nodes it moves
    // only in part.
    if (!free.empty()) {
        std::vector<double> L;
        for (const LABCol& lab : nodes) L.push_back(lab.L);
        std::vector<polytable::AxisPoint> along;
        for (int k = 1; k <= 64; ++k) {
            const double l = black_axis.reach() * k / 64.0, axisDevice[3] = {l, l, l};
            const double y[3] = {curves.value(0, l), curves.value(1, l), curves.value(2, l)};
            double p[3], a[3], r[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = scale[c] * std::cbrt(y[c]) * (g - 1);
                a[c] = tableOutput(c, y, gridFlags, anchor);
            }
            black_axis.ratio(axisDevice, black_axis.weight(axisDevice), a, r);
            const float out[3] = {float(a[0] * r[0]), float(a[1] * r[1]), float(a[2] * r[2])};
            const XYZCol xyz = percentClamped(out, 200.0f);
            LABCol lab;
            XYZ2LabNoLimit(&xyz, &lab);
            along.push_back({TableCurves::corners(p, g), std::max(lab.L, 0.0f)});
        }
        if (black_axis.missOnly()) {
            const double* b = black_axis.darkestDevice();
            double p[3];
            for (int c = 0; c < 3; ++c) p[c] = scale[c] * std::cbrt(curves.value(c, b[c])) * (g - 1);
            const double* aim = black_axis.darkestAim();
            const XYZCol xyz = {float(100.0 * aim[0]), float(100.0 * aim[1]), float(100.0 * aim[2])};
            LABCol lab;
            XYZ2LabNoLimit(&xyz, &lab);
            along.push_back({TableCurves::corners(p, g), std::max(lab.L, 0.0f), polytable::BlackAxis::kDarkestWeight});
        }
        polytable::solveAxisNodes(along, free, &L);
        for (const polytable::AxisNode& n : free) nodes[size_t(n.node)].L = float(L[size_t(n.node)]);
    }
    // Where the axis moved nodes darker than a neighbour a step down a lightening channel, that
    // neighbour comes down to them.
    if (moved) {
        bool rising[3];
        for (int c = 0; c < 3; ++c) rising[c] = params.matrix[3 + c] > 0.0;
        polytable::keepRising(g, rising, held, &nodes);
    }
    for (const LABCol& lab : nodes) {
        EncodeLabV2(lab, e);
        e += 3;
    }
    return 0;
}

short PowMat::mComputeCLUT_Lab(CLUT_mAB* t, unsigned int colorSpace, unsigned int)
{
    int inputs = 0;
    if (colorSpace == iccSignature("RGB "))
        inputs = 3;
    else if (colorSpace == iccSignature("4CLR"))
        inputs = 4;
    else if (colorSpace == iccSignature("5CLR"))
        inputs = 5;
    else if (colorSpace == iccSignature("6CLR"))
        inputs = 6;
    if (!inputs || !t) return 0;
    const int g = t->grid_points;
    uint64_t points = 1;
    for (int i = 0; i < inputs; ++i) points *= uint64_t(std::max(g, 0));
    if (g < 2 || !t->grid || t->inputs != inputs || t->outputs != 3 || points * 6 > uint64_t(t->grid_bytes)
        || params.channels != inputs)
        return kPolySizeErr;
    for (int i = 0; i < 9; ++i) t->matrix[i] = i % 4 == 0 ? 1.0f : 0.0f;
    std::fill(t->offsets, t->offsets + 3, 0.0f);

    const unsigned flags = unsigned(params.flags);
    int index[6] = {0, 0, 0, 0, 0, 0};
    uint16_t* e = t->grid;
    for (uint64_t k = 0; k < points; ++k, e += 3) {
        float in[6];
        for (int i = 0; i < inputs; ++i) in[i] = float(index[i] * 65535.0 / (g - 1) / 65535.0);
        float out[3];
        mExecuteTransform(short(inputs), in, out, flags, false);
        XYZCol xyz = percentClamped(out, 200.0f);
        if (grey_lut[0].count > 0) {
            XYZCol corrected;
            moveTowards(&xyz, corrected, polytable::greyCorrectionWeight(xyz, grey_lut, &corrected, true));
            xyz = {std::clamp(xyz.X, 0.0f, 100.0f), std::clamp(xyz.Y, 0.0f, 100.0f), std::clamp(xyz.Z, 0.0f, 100.0f)};
        }
        LABCol lab;
        XYZ2LabNoLimit(&xyz, &lab);
        Lab2Lab(&lab, &corrections);
        EncodeLabV2(lab, e);
        // The last input varies fastest.
        for (int i = inputs - 1; i >= 0 && ++index[i] == g; --i) index[i] = 0;
    }
    return 0;
}

short PowMat::mComputeCLUT(CLUT* t, unsigned int colorSpace, unsigned int flags)
{
    if (colorSpace != iccSignature("RGB ")) return -1;
    uint16_t* e = t ? lut16Grid(t) : nullptr;
    if (!e || params.channels != 3) return kPolySizeErr;
    const int g = t->grid_points;
    const int s = 256 / (g - 1);
    // The coordinates k s / 256 run while below 257, but never past the grid's points per axis.
    int axis = 0;
    while (axis < g && axis * s < 257) ++axis;
    for (int i0 = 0; i0 < axis; ++i0)
        for (int i1 = 0; i1 < axis; ++i1)
            for (int i2 = 0; i2 < axis; ++i2, e += 3) {
                float in[3] = {i0 * s / 256.0f, i1 * s / 256.0f, i2 * s / 256.0f};
                float out[3];
                mExecuteTransform(3, in, out, flags, false);
                const XYZCol xyz = percentClamped(out, 200.0f);
                LABCol lab;
                XYZ2LabNoLimit(&xyz, &lab);
                polytable::limitAb(&lab);
                EncodeLabV2(lab, e);
            }
    return 0;
}

void PowMat::Lab2Lab(LABCol* lab, ColorCorrStruct* c)
{
    if (!lab || !c || (c->hueCount == 0 && c->regionCount == 0)) return;
    CorrectLabByHueNodes(lab, c);
}
