// The colour tables of the polynomial model and the hue correction of its alternative model.
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "LabEncoding.h"
#include "PolyData.h"
#include "PolyTableSupport.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchDataCodes.h"

using namespace polytable;

namespace {

// The hue-node step: `nodes` nodes in ascending source hue, extended by wrapped copies of the
// last and the first, move the hue between the two nodes around it towards their target hues and
// scale lightness and chroma by the interpolated node values.
void correctHue(const ColorCorrStruct& corr, int nodes, float* L, float* C, float* h)
{
    auto node = [&](int k, float* src, float* dst) -> const ColorCorrEntry& {
        const int e = k < 0 ? nodes - 1 : (k >= nodes ? 0 : k);
        const ColorCorrEntry& entry = corr.entries[e];
        const float shift = k < 0 ? -360.0f : (k >= nodes ? 360.0f : 0.0f);
        *src = entry.f2 + shift;
        *dst = entry.f5 + shift;
        return entry;
    };
    for (int k = 0; k <= nodes; ++k) {
        float sLo, dLo, sHi, dHi;
        const ColorCorrEntry& lo = node(k - 1, &sLo, &dLo);
        const ColorCorrEntry& hi = node(k, &sHi, &dHi);
        if (!(sLo <= *h && *h < sHi)) continue;
        const float span = sHi - sLo;  // above 0: the sector holds h
        const float h1 = float(*h + (span - (*h - sLo)) / span * (dLo - sLo));
        const float h2 = float(h1 + (span - (sHi - h1)) / span * (dHi - sHi));
        // Position between the nodes by target hue; by source hue when the targets coincide.
        const float u = dHi != dLo ? (h2 - dLo) / (dHi - dLo) : (*h - sLo) / span;
        const float ratio = lo.f4 + (hi.f4 - lo.f4) * u;
        const float cRef = lo.f13 + (hi.f13 - lo.f13) * u;
        const float dL = lo.f3 + (hi.f3 - lo.f3) * u;
        // Without a reference chroma the shift has no scale: lightness stays, chroma is scaled in full.
        const float share = cRef > 0.0f ? *C / cRef : 1.0f;
        if (cRef > 0.0f) *L += dL * share;
        const float p = hi.f12;
        if (p == 1.0f)
            *C = *C * ratio;
        else
            *C = float(*C + (*C * ratio - *C) * std::pow(std::min(1.0f, share), p));
        *h = h2;
        return;
    }
}

// Weight of a value inside a region: 1 at the centre, 0 at the bounds.
float regionWeight(float v, float low, float centre, float high)
{
    if (v < centre) return centre > low ? (v - low) / (centre - low) : 1.0f;
    return high > centre ? (high - v) / (high - centre) : 1.0f;
}

bool inRange(float v, float low, float high)
{
    return low <= v && v <= high;
}

void correctRegions(const ColorCorrStruct& corr, float* L, float* C, float* h)
{
    const int n = std::min<int>(corr.regionCount, ColorCorrStruct::cEntries - ColorCorrStruct::cFirstRegion);
    for (int r = 0; r < n; ++r) {
        const ColorCorrEntry& e = corr.entries[ColorCorrStruct::cFirstRegion + r];
        const float hLow = e.f8;
        const float hHigh = e.f8 > e.f11 ? e.f11 + 360.0f : e.f11;
        const bool hueIn = inRange(*h, hLow, hHigh) || inRange(*h, hLow - 360.0f, hHigh - 360.0f)
                        || inRange(*h, hLow + 360.0f, hHigh + 360.0f);
        if (!hueIn || !inRange(*C, e.f7, e.f10) || !inRange(*L, e.f6, e.f9)) continue;
        const float wC = regionWeight(*C, e.f7, e.f1, e.f10);
        const float wL = regionWeight(*L, e.f6, e.f0, e.f9);
        *h += e.f5 - e.f2;
        *C += (e.f4 - e.f1) * wC;
        *L += (e.f3 - e.f0) * wL;
    }
}

// Hue nodes (none when nodes is 0), then the local regions when withRegions, then the limits.
void correctLab(LABCol* lab, const ColorCorrStruct* corr, int nodes, bool withRegions, bool limitAb)
{
    float L = std::clamp(lab->L, 0.0f, 100.0f);
    float C = std::sqrt(lab->a * lab->a + lab->b * lab->b);
    float h = hueOf(lab->a, lab->b);
    if (nodes > 0) correctHue(*corr, nodes, &L, &C, &h);
    if (withRegions) correctRegions(*corr, &L, &C, &h);
    C = std::clamp(C, 0.0f, 181.0f);
    const double angle = float(h * 0.01745328f);
    const double a = C * std::cos(angle), b = C * std::sin(angle);
    lab->a = float(limitAb ? std::clamp(a, -128.0, 128.0) : a);
    lab->b = float(limitAb ? std::clamp(b, -128.0, 128.0) : b);
    lab->L = std::clamp(L, 0.0f, 100.0f);
}

// Where the model's power along the ray is read: a twentieth beyond the black's level.
constexpr float kBlackPowerStep = 0.05f;

// The colour (XYZ 0 .. 100) at a share t (0 .. 1) of the way from device 0 to `edge`, a point at
// the black's level: the model's colour there scaled by t^p, p the power of the Y of `response`
// along the ray at the edge. A camera's values along a ray from 0 are one colour at every exposure:
// its chromaticity is kept, and its Y falls to 0 as the camera's response does. The response is
// the camera's own curves and matrix where the model has them: the model's blend of the
// polynomial and them changes its weights along the ray near the black, and a power read from
// that blend differs from one ray to its neighbour (a step of one channel up then lowers L*).
template <class Model, class Response>
XYZCol blackContinuation(const Model& model, const Response& response, const RGBCol& edge, float t)
{
    const XYZCol at = model(edge);
    const float k = 1.0f + kBlackPowerStep;
    const XYZCol from = response(edge);
    const XYZCol beyond = response(RGBCol{edge.R * k, edge.G * k, edge.B * k});
    float p = kBlackPowerLow;
    if (from.Y > 0.0f && beyond.Y > 0.0f) {
        const float own = std::log(beyond.Y / from.Y) / std::log(k);
        if (std::isfinite(own)) p = std::clamp(own, kBlackPowerLow, kBlackPowerHigh);
    }
    const float f = std::pow(t, p);
    return {std::max(at.X, 0.0f) * f, std::max(at.Y, 0.0f) * f, std::max(at.Z, 0.0f) * f};
}

// A file whose tone lies below kShapedTone (a linear one) holds its shadows in the table's first
// cells, where a grid even in device values interpolates L* straight between black and a node
// several L* above the chart's darkest patch: the grid's axis is the device value to the power
// tone / kAxisTone then, which spreads the nodes as evenly in lightness as an encoded file's are.
// An encoded file keeps the device value as its axis.
constexpr float kShapedTone = 1.8f, kAxisTone = 2.2f;

// Where the chart's patches hold the polynomial, in steps of the table's grid: every node of a
// cell that holds a patch (one step away in each channel) keeps it in full, so that the table
// renders the chart as the fit does; from two steps on it is no longer there.
constexpr float kHeldSteps = 1.0f, kUnheldSteps = 2.0f;
// How far the alternative's departure from the polynomial where that holds reaches past it (the
// width of the Gaussian that spreads it, in grid steps), and the weight of no departure, the
// alternative's own colour, beside it.
constexpr float kReachSteps = 2.0f, kOwnWeight = 0.05f;

// The share the polynomial keeps at device values (0 .. 1) by how near the chart's patches lie,
// and the colour past them: its terms of high order swing between the few patches of a chart past
// what they hold, and the colour the blend of its course and the alternative's gives there goes
// down and up again as a channel rises (a fold a gradient shows as a band). Past the patches the
// alternative, the camera's curves and matrix, carries the colours, shifted by what it misses
// where the polynomial holds nearby (in L*a*b*, weighed by a Gaussian of the distance), and the
// polynomial hands over to that: two colours that rise together and meet where the hand-over
// begins, not two a few L* apart.
class PatchSupport
{
public:
    // axisPower: the grid's axis is the device value to it.
    PatchSupport(const CollectData* device, int gridPoints, float axisPower) : power_(axisPower)
    {
        if (!device || device->colorSpace != kPDSigRGB || gridPoints < 2) return;
        const float step = 1.0f / float(gridPoints - 1);
        held_ = kHeldSteps * step, unheld_ = kUnheldSteps * step;
        for (int32_t p = 0; p < device->count; ++p) {
            const G_COLOR& c = device->colors[p];
            patches_.push_back(onAxis({c.device[0] / 255.0f, c.device[1] / 255.0f, c.device[2] / 255.0f}));
        }
    }
    bool any() const { return !patches_.empty(); }
    // The departures of the nodes of a grid of g points per channel (first channel slowest),
    // each weighed by the polynomial's share there, spread over the grid.
    void setDepartures(int g, const std::vector<float>& weights, const std::vector<LABCol>& departures);
    // The polynomial's share at rgb: 1 within kHeldSteps of a patch in every channel, falling
    // smoothly to 0 at kUnheldSteps.
    float share(const RGBCol& device) const
    {
        const RGBCol rgb = onAxis(device);
        float nearest = unheld_;
        for (const RGBCol& p : patches_)
            nearest = std::min(nearest, std::max({std::fabs(rgb.R - p.R), std::fabs(rgb.G - p.G), std::fabs(rgb.B - p.B)}));
        const float x = std::clamp((unheld_ - nearest) / (unheld_ - held_), 0.0f, 1.0f);
        return x * x * (3.0f - 2.0f * x);
    }
    // The alternative's departure carried to rgb (trilinear between the grid's nodes).
    LABCol departure(const RGBCol& device) const
    {
        if (g_ < 2) return {0.0f, 0.0f, 0.0f};
        const RGBCol rgb = onAxis(device);
        float f[3] = {rgb.R * float(g_ - 1), rgb.G * float(g_ - 1), rgb.B * float(g_ - 1)};
        int i[3];
        for (int c = 0; c < 3; ++c) {
            f[c] = std::clamp(f[c], 0.0f, float(g_ - 1));
            i[c] = std::min(int(f[c]), g_ - 2);
            f[c] -= float(i[c]);
        }
        LABCol out{0.0f, 0.0f, 0.0f};
        for (int corner = 0; corner < 8; ++corner) {
            float w = 1.0f;
            int at = 0;
            for (int c = 0; c < 3; ++c) {
                const int up = (corner >> (2 - c)) & 1;
                w *= up ? f[c] : 1.0f - f[c];
                at = at * g_ + i[c] + up;
            }
            const LABCol& d = field_[size_t(at)];
            out.L += w * d.L, out.a += w * d.a, out.b += w * d.b;
        }
        return out;
    }

private:
    RGBCol onAxis(const RGBCol& v) const
    {
        if (power_ == 1.0f) return v;
        auto f = [&](float x) { return x > 0.0f ? std::pow(x, power_) : 0.0f; };
        return {f(v.R), f(v.G), f(v.B)};
    }
    float power_ = 1.0f;
    std::vector<RGBCol> patches_;
    std::vector<LABCol> field_;
    int g_ = 0;
    float held_ = 0.0f, unheld_ = 0.0f;
};

void PatchSupport::setDepartures(int g, const std::vector<float>& weights, const std::vector<LABCol>& departures)
{
    // Gaussian of kReachSteps nodes, cut at four widths; applied along each channel in turn to the
    // weighed departures and to the weights.
    const int half = int(std::ceil(4.0f * kReachSteps));
    std::vector<double> kernel(size_t(2 * half + 1));
    for (int k = -half; k <= half; ++k) kernel[size_t(k + half)] = std::exp(-0.5 * k * k / double(kReachSteps * kReachSteps));
    const size_t n = size_t(g) * size_t(g) * size_t(g);
    std::vector<std::array<double, 4>> sums(n), next(n);
    for (size_t i = 0; i < n; ++i)
        sums[i] = {weights[i] * departures[i].L, weights[i] * departures[i].a, weights[i] * departures[i].b, weights[i]};
    const int stride[3] = {g * g, g, 1};
    for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < n; ++i) {
            const int at = int(i / size_t(stride[c])) % g;
            std::array<double, 4> v{0.0, 0.0, 0.0, 0.0};
            for (int k = std::max(-half, -at); k <= std::min(half, g - 1 - at); ++k) {
                const std::array<double, 4>& s = sums[size_t(int(i) + k * stride[c])];
                const double w = kernel[size_t(k + half)];
                for (int q = 0; q < 4; ++q) v[size_t(q)] += w * s[size_t(q)];
            }
            next[i] = v;
        }
        sums.swap(next);
    }
    field_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double w = sums[i][3] + kOwnWeight;
        field_[i] = {float(sums[i][0] / w), float(sums[i][1] / w), float(sums[i][2] / w)};
    }
    g_ = g;
}

// A channel whose share of the white's Y the first-order model puts below this (negative) darkens
// a colour as it rises; any other channel lightens it or leaves it, whatever the sign the fit
// gives a share near 0.
constexpr double kFallingShare = 0.05;

} // namespace

void CorrectLab(LABCol* lab, const ColorCorrStruct* corr, bool limitAb)
{
    // Fewer than six nodes leave sectors without values: the hue step is skipped then.
    const int nodes = corr->hueCount >= ColorCorrStruct::cHueNodes ? ColorCorrStruct::cHueNodes : 0;
    correctLab(lab, corr, nodes, true, limitAb);
}

void CorrectLabByHueNodes(LABCol* lab, const ColorCorrStruct* corr)
{
    const int nodes = std::clamp<int>(corr->hueCount, 0, ColorCorrStruct::cEntries);
    correctLab(lab, corr, nodes, false, true);
}

void PD_Lab2Lab(LABCol* lab, ColorCorrStruct* corr)
{
    CorrectLab(lab, corr, true);
}

short PolyData::mComputeCLUT(CollectData* device, CLUT* table, float* gamma_, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    long points = 0;
    uint16_t* out = tableGrid(table, 3, &points);
    if (!out || !transform || !singular) return kPolySizeErr;
    const int g = table->grid_points;
    const bool withAlt = altTransform->rows > 0;
    const bool correctAlt = hueCorrection.hueCount != 0 || hueCorrection.regionCount != 0;
    PatchSupport support(device, g, 1.0f);  // on the grid's axis once that is known
    bool departures = false;                // whether the departures at the patches are known
    const bool black = deviceBlack[0] > 0.0f && deviceBlack[1] > 0.0f && deviceBlack[2] > 0.0f;
    // How far below the black's level the lowest channel lies: 0 at it and above, 1 at 0.
    auto belowBlack = [&](const RGBCol& rgb) {
        if (!black) return 0.0f;
        const float share = std::min({rgb.R / deviceBlack[0], rgb.G / deviceBlack[1], rgb.B / deviceBlack[2]});
        return std::clamp(1.0f - share, 0.0f, 1.0f);
    };
    // The alternative's colour (XYZ 0 .. 100) at device values rgb, uncorrected.
    auto alternativeXYZ = [&](RGBCol rgb) {
        XYZCol v;
        ExecuteTransform(&rgb, &v, altTransform->data, singular->data, altGamma, short(altTransform->cols));
        XYZCol altXYZ = toPercent(v);
        if (hasGrayTables(altGrayLut)) grayBlend(&altXYZ, altGrayLut);
        return altXYZ;
    };
    // The model's colour (XYZ 0 .. 100) at device values rgb, steered towards the alternative.
    auto modelXYZ = [&](RGBCol rgb) {
        XYZCol v;
        ExecuteTransform(order, &rgb, &v, transform->data, singular->data, gamma_);
        XYZCol xyz = toPercent(v);
        if (hasGrayTables(grayLut)) grayBlend(&xyz, grayLut);
        if (withAlt) {
            LABCol lab;
            XYZ2Lab(&xyz, &lab);
            const XYZCol altXYZ = alternativeXYZ(rgb);
            LABCol altLab;
            XYZ2Lab(&altXYZ, &altLab);
            if (correctAlt) PD_Lab2Lab(&altLab, &hueCorrection);
            // The uncorrected alternative colour: the correction only steers the weight.
            blendTowardsAlternative(&xyz, &lab, altXYZ, altLab);
            // Away from the chart's patches the alternative, shifted by what it misses at the
            // patches nearby, takes over whatever the polynomial does there.
            const float held = support.any() && departures ? support.share(rgb) : 1.0f;
            if (held < 1.0f) {
                const LABCol shift = support.departure(rgb);
                LABCol altRaw;
                XYZ2Lab(&altXYZ, &altRaw);
                const LABCol past = {std::clamp(altRaw.L + shift.L, 0.0f, 100.0f), altRaw.a + shift.a, altRaw.b + shift.b};
                XYZCol pastXYZ;
                Lab2XYZ(&past, &pastXYZ);
                xyz = {pastXYZ.X + (xyz.X - pastXYZ.X) * held, pastXYZ.Y + (xyz.Y - pastXYZ.Y) * held,
                       pastXYZ.Z + (xyz.Z - pastXYZ.Z) * held};
            }
            // Below the black's level in a channel no patch holds the polynomial, whose terms of
            // high order bend it away from any camera's response there (a dark saturated colour
            // turns in hue): the alternative's curves and matrix, the camera's response, take
            // over in proportion, wholly at a channel of 0.
            const float below = belowBlack(rgb);
            xyz = {xyz.X + (altXYZ.X - xyz.X) * below, xyz.Y + (altXYZ.Y - xyz.Y) * below,
                   xyz.Z + (altXYZ.Z - xyz.Z) * below};
        }
        return xyz;
    };
    // The file's tone along the device's greys the chart holds, from its darkest patch to its
    // lightest, and with it the grid's axis.
    const bool white = deviceWhite[0] > 0.0f && deviceWhite[1] > 0.0f && deviceWhite[2] > 0.0f;
    const float tone = black && white ? float(fileTone(std::max({deviceBlack[0], deviceBlack[1], deviceBlack[2]}),
                                               std::min({deviceWhite[0], deviceWhite[1], deviceWhite[2], 1.0f}),
                                               [&](double v) {
                                                   const float f = float(v);
                                                   return double(modelXYZ(RGBCol{f, f, f}).Y);
                                               }))
                              : kShapedTone;
    table->axis_power = tone < kShapedTone ? tone / kAxisTone : 1.0f;
    // The device values (0 .. 1) of the grid's nodes along each axis.
    std::vector<float> axis(static_cast<size_t>(g));
    for (int i = 0; i < g; ++i) axis[size_t(i)] = std::pow(gridValue(i, g) / 256.0f, 1.0f / table->axis_power);
    support = PatchSupport(device, g, table->axis_power);
    if (support.any() && withAlt) {
        // The departures: the model's colour (the polynomial, steered as above) less the
        // alternative's, at each node the polynomial holds, weighed by its share there.
        std::vector<float> weights;
        std::vector<LABCol> away;
        for (int ir = 0; ir < g; ++ir)
            for (int ig = 0; ig < g; ++ig)
                for (int ib = 0; ib < g; ++ib) {
                    RGBCol rgb = {axis[size_t(ir)], axis[size_t(ig)], axis[size_t(ib)]};
                    const float held = support.share(rgb);
                    weights.push_back(held);
                    if (held <= 0.0f) {
                        away.push_back({0.0f, 0.0f, 0.0f});
                        continue;
                    }
                    const XYZCol model = modelXYZ(rgb);
                    XYZCol v;
                    ExecuteTransform(&rgb, &v, altTransform->data, singular->data, altGamma, short(altTransform->cols));
                    const XYZCol alt = toPercent(v);
                    LABCol a, b;
                    XYZ2Lab(&model, &a);
                    XYZ2Lab(&alt, &b);
                    away.push_back({a.L - b.L, a.a - b.a, a.b - b.b});
                }
        support.setDepartures(g, weights, away);
        departures = true;
    }
    std::vector<LABCol> nodes;
    std::vector<uint8_t> held;
    nodes.reserve(size_t(points));
    held.reserve(size_t(points));
    // The colour of device values rgb before the greys' correction below.
    auto nodeXYZ = [&](const RGBCol& rgb) {
        // The share of the way from device 0 to the black's level (1 and more: at or above it).
        const float t = black ? std::max({rgb.R / deviceBlack[0], rgb.G / deviceBlack[1], rgb.B / deviceBlack[2]}) : 1.0f;
        if (t >= 1.0f) return modelXYZ(rgb);
        if (!(t > 0.0f)) return XYZCol{0.0f, 0.0f, 0.0f};
        const RGBCol edge = {rgb.R / t, rgb.G / t, rgb.B / t};
        return withAlt ? blackContinuation(modelXYZ, alternativeXYZ, edge, t)
                       : blackContinuation(modelXYZ, modelXYZ, edge, t);
    };
    if (blackAxis.missOnly()) {
        const double* b = blackAxis.darkestDevice();
        blackAxis.holdMiss(nodeXYZ(RGBCol{float(b[0]), float(b[1]), float(b[2])}).Y / 100.0);
    }
    for (int ir = 0; ir < g; ++ir)
        for (int ig = 0; ig < g; ++ig)
            for (int ib = 0; ib < g; ++ib) {
                RGBCol rgb = {axis[size_t(ir)], axis[size_t(ig)], axis[size_t(ib)]};
                const float t =
                    black ? std::max({rgb.R / deviceBlack[0], rgb.G / deviceBlack[1], rgb.B / deviceBlack[2]}) : 1.0f;
                XYZCol xyz = nodeXYZ(rgb);
                // At and below the chart's darkest grey along the device's neutral axis the greys'
                // aim, not the model's miss there.
                const double d[3] = {rgb.R, rgb.G, rgb.B};
                if (const double w = blackAxis.weight(d); w > 0.0) {
                    const float l = float(BlackAxis::level(d));
                    const XYZCol on = nodeXYZ(RGBCol{l, l, l});
                    const double a[3] = {on.X / 100.0, on.Y / 100.0, on.Z / 100.0};
                    double r[3];
                    blackAxis.ratio(d, w, a, r);
                    xyz = {float(xyz.X * r[0]), float(xyz.Y * r[1]), float(xyz.Z * r[2])};
                }
                LABCol lab;
                XYZ2Lab(&xyz, &lab);
                nodes.push_back(lab);
                held.push_back(t >= 1.0f && support.any() && departures && support.share(rgb) >= 1.0f);
            }
    // The channels along which lightness may not fall: all but one the first-order model gives a
    // clearly negative share of the white's Y.
    bool rising[3] = {true, true, true};
    if (withAlt) {
        const double* y = altTransform->data[1];
        const double white = y[0] + y[1] + y[2];
        for (int q = 0; q < 3; ++q) rising[q] = !(white > 0.0 && y[q] < -kFallingShare * white);
    }
    keepRising(g, rising, held, &nodes);
    for (int ir = 0; ir < g; ++ir)
        for (int ig = 0; ig < g; ++ig)
            for (int ib = 0; ib < g; ++ib) {
                encodeNode(nodes[size_t((ir * g + ig) * g + ib)], neutral, mediaWhite, ir, ig, ib, g, out, whiteAtTop);
                out += 3;
            }
    return kPolyNoErr;
}

short PolyData::mComputeCLUT(CLUT* table, float* gamma_, unsigned colorSpace)
{
    const bool cmyk = colorSpace == kPDSigCMYK;
    if (colorSpace != kPDSigRGB && !cmyk) return kPolyUnsupportedSpaceErr;
    long points = 0;
    uint16_t* out = tableGrid(table, cmyk ? 4 : 3, &points);
    if (!out || !transform || !singular) return kPolySizeErr;
    const int g = table->grid_points;
    auto store = [&](RGBCol rgb) {
        XYZCol v;
        ExecuteTransform(&rgb, &v, transform->data, singular->data, gamma_, short(transform->cols));
        const XYZCol xyz = toPercent(v);
        LABCol lab;
        XYZ2Lab(&xyz, &lab);
        limitAb(&lab);
        EncodeLabV2(lab, out);
        out += 3;
    };
    for (int i0 = 0; i0 < g; ++i0)
        for (int i1 = 0; i1 < g; ++i1)
            for (int i2 = 0; i2 < g; ++i2) {
                const float a = gridValue(i0, g), b = gridValue(i1, g), c = gridValue(i2, g);
                if (!cmyk) {
                    store({a / 256.0f, b / 256.0f, c / 256.0f});
                    continue;
                }
                for (int i3 = 0; i3 < g; ++i3) {
                    const double k = 256.0 - gridValue(i3, g);
                    store({float((256.0 - a) * k / 65536.0), float((256.0 - b) * k / 65536.0),
                           float((256.0 - c) * k / 65536.0)});
                }
            }
    return kPolyNoErr;
}

short PolyData::mComputeCLUT(CollectData*, CLUT* table, float* gamma_, unsigned colorSpace, bool)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    long points = 0;
    uint16_t* out = tableGrid(table, 3, &points);
    if (!out || !transform || !singular) return kPolySizeErr;
    const int g = table->grid_points;
    for (int ir = 0; ir < g; ++ir)
        for (int ig = 0; ig < g; ++ig)
            for (int ib = 0; ib < g; ++ib) {
                RGBCol rgb = {gridValue(ir, g) / 256.0f, gridValue(ig, g) / 256.0f, gridValue(ib, g) / 256.0f};
                XYZCol v;
                float outside = 0.0f;
                if (altTransform->rows > 0)
                    ExecuteTransform(&rgb, &v, altTransform->data, singular->data, gamma_,
                                     short(altTransform->cols), &outside);
                ExecuteTransform(&rgb, &v, transform->data, singular->data, gamma_, short(transform->cols));
                XYZCol xyz = toPercent(v);
                if (hasGrayTables(grayLut)) grayBlend(&xyz, grayLut);
                LABCol lab;
                if (outside != 0.0f) {
                    lab = {65.0f, -127.0f, 0.0f};
                } else {
                    XYZ2Lab(&xyz, &lab);
                    limitAb(&lab);
                }
                EncodeLabV2(lab, out);
                out += 3;
            }
    return kPolyNoErr;
}
