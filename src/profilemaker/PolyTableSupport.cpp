#include "PolyTableSupport.h"

#include <algorithm>
#include <cmath>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "LabEncoding.h"
#include "patchdata/CollectData.h"

namespace polytable {

namespace {
// How far (a* b*) the model's colour of equal device values may lie from grey to be made grey in
// full, and from where it stays the model's own.
constexpr float kGreyAxisNear = 2.0f, kGreyAxisFar = 4.0f;
// How far device values may spread (largest less smallest over their mean) to take the black
// axis's correction in full, and from where they take none of it.
constexpr double kBlackAxisNear = 0.1, kBlackAxisFar = 0.25;
// How far the darkest grey's device values may spread for the greys to lie on the device's axis.
constexpr double kGreyOnAxis = 0.05;
// How far they may spread for the table's miss there to be the axis's: further, the camera sees
// the grey tinted (a metamer), and a table that holds the chart misses equal device values by
// other amounts than it misses that grey.
constexpr double kGreyMissFar = 0.10;
// A patch of the reference this near the neutral axis (C*ab) is one of the chart's greys.
constexpr float kGreyChroma = 4.0f;
} // namespace

std::vector<ChartGrey> chartGreys(const CollectData& set)
{
    std::vector<ChartGrey> greys;
    float darkest = 101.0f;
    bool greyIsDarkest = false;
    for (int32_t j = 0; j < set.count; ++j) {
        LABCol lab{};
        if (set.mLAB_Entry(j, &lab) != 0) continue;
        const bool grey = std::hypot(lab.a, lab.b) <= kGreyChroma;
        if (lab.L < darkest) darkest = lab.L, greyIsDarkest = grey;
        if (!grey) continue;
        XYZCol xyz{};
        Lab2XYZ(&lab, &xyz);
        const G_COLOR& c = set.colors[j];
        greys.push_back({{c.device[0] / 255.0, c.device[1] / 255.0, c.device[2] / 255.0},
                         {xyz.X / 100.0, xyz.Y / 100.0, xyz.Z / 100.0}});
    }
    // Below a chart's darkest patch of a colour its greys tell nothing: the black keeps the fit.
    if (!greyIsDarkest) greys.clear();
    return greys;
}

BlackAxis::BlackAxis(const std::vector<ChartGrey>& greys)
{
    std::vector<double> v, Y;
    size_t darkest = greys.size();
    for (size_t j = 0; j < greys.size(); ++j) {
        const double l = level(greys[j].device);
        if (!(l > 0.0) || !(greys[j].xyz[1] > 0.0)) continue;
        v.push_back(l), Y.push_back(greys[j].xyz[1]);
        if (darkest == greys.size() || greys[j].xyz[1] < greys[darkest].xyz[1]) darkest = j;
    }
    if (v.size() < 2) return;
    black_ = level(greys[darkest].device);
    // The greys pin the device's neutral axis only where they lie on it: a darkest grey whose
    // channels spread further (one the camera sees tinted, a metamer of a grey) tells nothing of
    // equal device values, only the table's miss at its own.
    const double* b = greys[darkest].device;
    const double spread = (std::max({b[0], b[1], b[2]}) - std::min({b[0], b[1], b[2]})) / black_;
    if (!(spread <= kGreyMissFar)) return;
    missOnly_ = !(spread <= kGreyOnAxis);
    next_ = 1.0;
    for (const double l : v)
        if (l > black_) next_ = std::min(next_, l);
    if (!(next_ > black_)) return;
    tone_ = fileTone(v, Y);
    std::copy(greys[darkest].xyz, greys[darkest].xyz + 3, aim_);
    std::copy(b, b + 3, darkest_);
    on_ = true;
}

void BlackAxis::holdMiss(double tableY)
{
    if (!on_ || !missOnly_ || !(tableY > 0.0)) return;
    miss_ = std::clamp(aim_[1] / tableY, 0.5, 2.0);
    missHeld_ = true;
}

double BlackAxis::weight(const double* d) const
{
    if (!on()) return 0.0;
    const double l = level(d);
    if (!(l > 0.0) || l >= next_) return 0.0;
    auto smooth = [](double x) {
        x = std::clamp(x, 0.0, 1.0);
        return x * x * (3.0 - 2.0 * x);
    };
    const double spread = (std::max({d[0], d[1], d[2]}) - std::min({d[0], d[1], d[2]})) / l;
    const double across = smooth((kBlackAxisFar - spread) / (kBlackAxisFar - kBlackAxisNear));
    const double along = l <= black_ ? 1.0 : smooth((next_ - l) / (next_ - black_));
    return across * along;
}

void BlackAxis::ratio(const double* d, double w, const double* axis, double* out) const
{
    // Lightness only, within a factor of two: a table's colour on the axis may lie off grey where
    // the chart's greys record unequal channels, and a ratio of its own per X, Y and Z would carry
    // that difference into every colour near the axis.
    const double aim = aim_[1] * std::pow(level(d) / black_, tone_);
    const double k = missOnly_ ? miss_ : axis[1] > 0.0 ? std::clamp(aim / axis[1], 0.5, 2.0) : 1.0;
    for (int i = 0; i < 3; ++i) out[i] = 1.0 + w * (k - 1.0);
}

double fileTone(const std::vector<double>& v, const std::vector<double>& Y)
{
    const double lowest = kBlackPowerLow, highest = kBlackPowerHigh;
    if (v.size() < 3 || std::any_of(Y.begin(), Y.end(), [](double y) { return !(y > 0.0); })) return lowest;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    const double n = double(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const double x = std::log(v[i]), y = std::log(Y[i]);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return std::isfinite(slope) ? std::clamp(slope, lowest, highest) : lowest;
}

void* tableGridBytes(const CLUT* table, int inputs, int values, int bytes, long* points)
{
    const int g = table->grid_points;
    if (!table->grid || g < 2 || values < 1 || bytes < 1) return nullptr;
    long n = 1;
    for (int i = 0; i < inputs; ++i) n *= g;
    if (uint64_t(n) * uint64_t(values) * uint64_t(bytes) > table->grid_bytes) return nullptr;
    *points = n;
    return table->grid;
}

uint16_t* tableGrid(const CLUT* table, int inputs, long* points)
{
    return static_cast<uint16_t*>(tableGridBytes(table, inputs, 3, sizeof(uint16_t), points));
}

float gridValue(int i, int g)
{
    return float(i * 256.0 / (g - 1));
}

XYZCol toPercent(const XYZCol& v)
{
    auto limit = [](double x) { return float(std::clamp(x * 100.0, 0.0, 200.0)); };
    return {limit(v.X), limit(v.Y), limit(v.Z)};
}

bool hasGrayTables(const FLOAT_LUT* luts)
{
    return luts[0].count != 0;
}

float greyCorrectionWeight(const XYZCol& xyz, const FLOAT_LUT* luts, XYZCol* corrected, bool noLimit)
{
    *corrected = {Interpolate_1D_Float(xyz.X, &luts[0]), Interpolate_1D_Float(xyz.Y, &luts[1]),
                  Interpolate_1D_Float(xyz.Z, &luts[2])};
    LABCol lab;
    if (noLimit)
        XYZ2LabNoLimit(corrected, &lab);
    else
        XYZ2Lab(corrected, &lab);
    const double C = std::sqrt(double(lab.a) * lab.a + double(lab.b) * lab.b);
    return std::max(0.0f, float(std::pow(std::min(1.0, 1.15 - C * 0.0078125), 5.0)));
}

void grayBlend(XYZCol* xyz, const FLOAT_LUT* luts)
{
    XYZCol corrected;
    const float w = greyCorrectionWeight(*xyz, luts, &corrected, false);
    xyz->X += (corrected.X - xyz->X) * w;
    xyz->Y += (corrected.Y - xyz->Y) * w;
    xyz->Z += (corrected.Z - xyz->Z) * w;
}

void limitAb(LABCol* lab)
{
    lab->a = std::clamp(lab->a, -128.0f, kLabV2AbMax);
    lab->b = std::clamp(lab->b, -128.0f, kLabV2AbMax);
}

void blendTowardsAlternative(XYZCol* xyz, LABCol* lab, const XYZCol& altXYZ, const LABCol& altLab)
{
    constexpr float kMaxBlendDeltaE = 15.0f;
    const double D = std::min(DeltaE2000(*lab, altLab, nullptr, false), kMaxBlendDeltaE) / kMaxBlendDeltaE;
    xyz->X = float(xyz->X * (1.0 - D) + altXYZ.X * D);
    xyz->Y = float(xyz->Y * (1.0 - D) + altXYZ.Y * D);
    xyz->Z = float(xyz->Z * (1.0 - D) + altXYZ.Z * D);
    XYZ2Lab(xyz, lab);
}

LABCol greyRelativeTo(float L, const XYZCol& white)
{
    if (!(white.X > 0.0f && white.Y > 0.0f && white.Z > 0.0f)) return {L, 0.0f, 0.0f};
    // A reader renders the table absolutely by scaling each of X, Y, Z by the white's over D50's:
    // the grey the table holds is D50's grey divided by that, each of X and Z by its share.
    const double x = double(kD50_X) / white.X * (double(white.Y) / kD50_Y);
    const double z = double(kD50_Z) / white.Z * (double(white.Y) / kD50_Y);
    const double y = YOfLightness(L);
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {L, float(500.0 * (f(y * x) - f(y))), float(200.0 * (f(y) - f(y * z)))};
}

void encodeNode(LABCol lab, bool neutral, const XYZCol& white, int ir, int ig, int ib, int g, uint16_t* out,
                bool topIsWhite)
{
    if (neutral && ir == ig && ig == ib) {
        // Equal device values are a grey where the device is balanced: where the model puts them
        // near one. A device whose neutral lies elsewhere (its greys off the axis) keeps its own
        // colours there, which its greys between the axis and the rest of the table are made of.
        // Where the shot clipped the chart's white the full scale is a lighter grey the camera saw,
        // below the white: made the white, it would pull the lightest patches up to it.
        const LABCol grey = greyRelativeTo(ir == g - 1 && topIsWhite ? 100.0f : lab.L, white);
        const float off = std::hypot(lab.a - grey.a, lab.b - grey.b);
        const float w = std::clamp((kGreyAxisFar - off) / (kGreyAxisFar - kGreyAxisNear), 0.0f, 1.0f);
        lab = {grey.L * w + lab.L * (1.0f - w), grey.a * w + lab.a * (1.0f - w), grey.b * w + lab.b * (1.0f - w)};
    }
    limitAb(&lab);
    EncodeLabV2(lab, out);
}

// How often the axis's nodes are solved over at most, and the largest change of a pass that
// counts as settled.
constexpr int kAxisPasses = 200;
constexpr double kAxisSettled = 1e-7;

// How often the lifts and lowerings below go over the table at most: each pass carries them along
// every channel at once, and a few settle any table.
constexpr int kRisingPasses = 16;

void keepRising(int g, const bool rising[3], const std::vector<uint8_t>& held, std::vector<float>* lightness)
{
    std::vector<float>& n = *lightness;
    std::vector<uint8_t> pinned = held;  // held, or brought down to a node that is
    const int stride[3] = {g * g, g, 1};
    auto index = [&](size_t k, int q) { return int(k) / stride[q] % g; };
    for (int pass = 0; pass < kRisingPasses; ++pass) {
        bool changed = false;
        // Lifts travel up the channels, in table order.
        for (size_t k = 0; k < n.size(); ++k)
            for (int q = 0; q < 3; ++q) {
                if (!rising[q] || index(k, q) + 1 >= g) continue;
                const size_t up = k + size_t(stride[q]);
                if (n[up] < n[k] && !pinned[up]) n[up] = n[k], changed = true;
            }
        // Lowerings travel down them, against it, from the nodes held.
        for (size_t k = n.size(); k-- > 0;)
            for (int q = 0; q < 3; ++q) {
                if (!rising[q] || index(k, q) + 1 >= g) continue;
                const size_t up = k + size_t(stride[q]);
                if (n[up] < n[k] && pinned[up] && !held[k]) n[k] = n[up], pinned[k] = 1, changed = true;
            }
        // Falls between nodes held (or brought down to them): the two meet halfway.
        for (size_t k = 0; k < n.size(); ++k)
            for (int q = 0; q < 3; ++q) {
                if (!rising[q] || index(k, q) + 1 >= g) continue;
                const size_t up = k + size_t(stride[q]);
                if (n[up] < n[k] && pinned[up] && pinned[k])
                    n[k] = n[up] = 0.5f * (n[k] + n[up]), changed = true;
            }
        if (!changed) break;
    }
}

void keepRising(int g, const bool rising[3], const std::vector<uint8_t>& held, std::vector<LABCol>* nodes)
{
    std::vector<float> L;
    L.reserve(nodes->size());
    for (const LABCol& n : *nodes) L.push_back(n.L);
    keepRising(g, rising, held, &L);
    for (size_t k = 0; k < L.size(); ++k) (*nodes)[k].L = L[k];
}

void solveAxisNodes(const std::vector<AxisPoint>& points, const std::vector<AxisNode>& nodes,
                    std::vector<double>* values)
{
    std::vector<double>& v = *values;
    std::vector<int> unknown(v.size(), -1);
    for (size_t u = 0; u < nodes.size(); ++u) unknown[size_t(nodes[u].node)] = int(u);
    std::vector<std::vector<std::pair<size_t, double>>> through(nodes.size());  // a node's points
    for (size_t p = 0; p < points.size(); ++p)
        for (const auto& [node, share] : points[p].corners)
            if (unknown[size_t(node)] >= 0) through[size_t(unknown[size_t(node)])].push_back({p, share});
    for (int pass = 0; pass < kAxisPasses; ++pass) {
        double largest = 0.0;
        for (size_t u = 0; u < nodes.size(); ++u) {
            double& mine = v[size_t(nodes[u].node)];
            double num = nodes[u].prior, den = 1.0;
            for (const auto& [p, share] : through[u]) {
                double at = 0.0;
                for (const auto& [node, s] : points[p].corners) at += s * v[size_t(node)];
                num += points[p].weight * share * (points[p].aim - (at - share * mine));
                den += points[p].weight * share * share;
            }
            const double next = std::max(num / den, 0.0);
            largest = std::max(largest, std::fabs(next - mine));
            mine = next;
        }
        if (largest <= kAxisSettled * std::max(1.0, largest)) break;
    }
}

float hueOf(float a, float b)
{
    if (a == 0.0f) return b > 0.0f ? 90.0f : (b < 0.0f ? 270.0f : 0.0f);
    float h = float(std::atan(double(std::fabs(b / a)))) * 57.29582595825195f;
    if (a < 0.0f) h = 180.0f - h;
    if (b < 0.0f) h = -h;
    if (h < 0.0f) h += 360.0f;
    if (h >= 360.0f) h -= 360.0f;
    return h;
}

} // namespace polytable
