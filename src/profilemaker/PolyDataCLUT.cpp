// The colour tables of the polynomial model and the hue correction of its alternative model.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "LabEncoding.h"
#include "PolyData.h"
#include "PolyTableSupport.h"
#include "ProfileDataRecords.h"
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
// the black's level: the model's colour there scaled by t^p, p the power of the model's Y along
// the ray at the edge. A camera's values along a ray from 0 are one colour at every exposure: its
// chromaticity is kept, and its Y falls to 0 as the camera's response does.
template <class Model>
XYZCol blackContinuation(const Model& model, const RGBCol& edge, float t)
{
    const XYZCol at = model(edge);
    const float k = 1.0f + kBlackPowerStep;
    const XYZCol beyond = model(RGBCol{edge.R * k, edge.G * k, edge.B * k});
    float p = kBlackPowerLow;
    if (at.Y > 0.0f && beyond.Y > 0.0f) {
        const float own = std::log(beyond.Y / at.Y) / std::log(k);
        if (std::isfinite(own)) p = std::clamp(own, kBlackPowerLow, kBlackPowerHigh);
    }
    const float f = std::pow(t, p);
    return {std::max(at.X, 0.0f) * f, std::max(at.Y, 0.0f) * f, std::max(at.Z, 0.0f) * f};
}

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

short PolyData::mComputeCLUT(CollectData*, CLUT* table, float* gamma_, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    long points = 0;
    uint16_t* out = tableGrid(table, 3, &points);
    if (!out || !transform || !singular) return kPolySizeErr;
    const int g = table->grid_points;
    const bool withAlt = altTransform->rows > 0;
    const bool correctAlt = hueCorrection.hueCount != 0 || hueCorrection.regionCount != 0;
    const bool black = deviceBlack[0] > 0.0f && deviceBlack[1] > 0.0f && deviceBlack[2] > 0.0f;
    // How far below the black's level the lowest channel lies: 0 at it and above, 1 at 0.
    auto belowBlack = [&](const RGBCol& rgb) {
        if (!black) return 0.0f;
        const float share = std::min({rgb.R / deviceBlack[0], rgb.G / deviceBlack[1], rgb.B / deviceBlack[2]});
        return std::clamp(1.0f - share, 0.0f, 1.0f);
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
            ExecuteTransform(&rgb, &v, altTransform->data, singular->data, altGamma, short(altTransform->cols));
            XYZCol altXYZ = toPercent(v);
            if (hasGrayTables(altGrayLut)) grayBlend(&altXYZ, altGrayLut);
            LABCol altLab;
            XYZ2Lab(&altXYZ, &altLab);
            if (correctAlt) PD_Lab2Lab(&altLab, &hueCorrection);
            // The uncorrected alternative colour: the correction only steers the weight.
            blendTowardsAlternative(&xyz, &lab, altXYZ, altLab);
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
    for (int ir = 0; ir < g; ++ir)
        for (int ig = 0; ig < g; ++ig)
            for (int ib = 0; ib < g; ++ib) {
                RGBCol rgb = {gridValue(ir, g) / 256.0f, gridValue(ig, g) / 256.0f, gridValue(ib, g) / 256.0f};
                // The share of the way from device 0 to the black's level (1 and more: at or above it).
                const float t =
                    black ? std::max({rgb.R / deviceBlack[0], rgb.G / deviceBlack[1], rgb.B / deviceBlack[2]}) : 1.0f;
                XYZCol xyz = {0.0f, 0.0f, 0.0f};
                if (t >= 1.0f) {
                    xyz = modelXYZ(rgb);
                } else if (t > 0.0f) {
                    xyz = blackContinuation(modelXYZ, {rgb.R / t, rgb.G / t, rgb.B / t}, t);
                }
                LABCol lab;
                XYZ2Lab(&xyz, &lab);
                encodeNode(lab, neutral, mediaWhite, ir, ig, ib, g, out);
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
