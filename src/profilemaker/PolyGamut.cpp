/*
 * Walks outward in chroma at fixed lightness and hue, sends each Lab colour through the model's
 * inverse, and records where the device values leave their range. Those records fill the stored
 * hull, a caller's map, or a temporary coarse grid that is reduced to a chroma-compression record
 * for Lab-to-device tables. The forward table and the hull search direction read the stored hull,
 * so mCreateHull has to succeed before either gives a result. Each model evaluation borrows the
 * data of `singular` as workspace for its polynomial terms, so two evaluations on one PolyData
 * must not overlap.
 */
#include "PolyGamut.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "ColorScience/DeviceRGB.h"
#include "LabEncoding.h"
#include "PolyTableSupport.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"
#include "platform/FileBeside.h"
#include "platform/PrivateTempFolder.h"

using namespace polytable;

namespace {

// One row per unit of L and one column per degree. getHullIndex rounds to exactly these units, so
// changing either count breaks its lookup into the stored hull.
constexpr int kFineLightness = 101;
constexpr int kFineHues = 360;
constexpr int kCoarseLightness = 21;  // L = 0, 5, .. 100
// Hue 360 repeats hue 0 as a column of its own, unlike the fine grid, which stops at 359.
constexpr int kCoarseHues = 37;       // hue = 0, 10, .. 360
constexpr float kMaxChroma = 128.0f;
constexpr int kMaxPatchNodes = 20;
constexpr float kAnchorHues[6] = {30.0f, 90.0f, 140.0f, 200.0f, 290.0f, 340.0f};

// Float offsets inside one cell. cR to cB are written only when a chroma out of range is found;
// cLastR to cLastB hold the most recent trial, found or not.
enum Cell { cL, cHue, cChroma, cR, cG, cB, cLastR, cLastG, cLastB };

// `singular` is required along with the inverse because its data array receives the expanded terms
// during evaluation.
bool hasInverse(const PolyData& m)
{
    return m.inverse && m.inverse->rows > 0 && m.singular;
}

// Device values of a Lab colour through the model's inverse.
RGBCol labToDevice(PolyData& m, LABCol lab, const XYZCol* white, float* outOfRange)
{
    XYZCol xyz;
    if (white)
        Lab2XYZ(&lab, &xyz, white);
    else
        Lab2XYZ(&lab, &xyz);
    // Lab2XYZ works in percent while the inverse takes XYZ as 0 .. 1.
    xyz = {xyz.X / 100.0f, xyz.Y / 100.0f, xyz.Z / 100.0f};
    RGBCol rgb;
    ExecuteTransform(&xyz, &rgb, m.inverse->data, m.singular->data, m.inverseGamma, short(m.inverse->cols),
                     outOfRange);
    return rgb;
}

LABCol lch(float L, float C, float h)
{
    // Degrees to radians. Hue 90 with chroma 10 gives a* of about 0 and b* = 10.
    const double angle = h * 0.017453292519943295;
    return {L, float(C * std::cos(angle)), float(C * std::sin(angle))};
}

void storeFound(float* cell, float chroma, const RGBCol& rgb)
{
    cell[cChroma] = chroma;
    cell[cR] = rgb.R;
    cell[cG] = rgb.G;
    cell[cB] = rgb.B;
}

// Tries chroma 0, step, 2 step, .. up to 128 at (L, h); keeps the first whose device values
// leave the range (by the evaluator's flag, or strictly by the map's rule), else `none`.
void searchCell(PolyData& m, float* cell, float L, float h, float step, bool strict, float none)
{
    cell[cL] = L;
    cell[cHue] = h;
    cell[cChroma] = -1.0f;
    // Rounding absorbs the inexact quotient: step 0.2 gives 640 steps, so 641 trials including
    // chroma 0.
    const int steps = int(std::lround(kMaxChroma / step));
    for (int i = 0; i <= steps; ++i) {
        // Multiplying the index instead of adding up the step keeps rounding errors from
        // accumulating over the trials.
        const float c = float(i * double(step));
        float outside = 0.0f;
        const RGBCol rgb = labToDevice(m, lch(L, c, h), nullptr, &outside);
        cell[cLastR] = rgb.R;
        cell[cLastG] = rgb.G;
        cell[cLastB] = rgb.B;
        // The strict rule discards the evaluator's flag and judges the final values after gamma.
        // Exactly 0 or 1 counts as outside here, whereas the evaluator's flag accepts both.
        if (strict) {
            outside = 0.0f;
            for (float v : {rgb.R, rgb.G, rgb.B})
                if (v <= 0.0f || v >= 1.0f) outside = 1.0f;
            if (c == 0.0f && L > 0.0f && L < 100.0f) outside = 0.0f;  // grey is inside by definition
        }
        // The stored chroma is the first one outside, so the true edge lies between it and the
        // trial one step lower. A hit at chroma 0 means even the grey was out of range.
        if (outside != 0.0f) {
            storeFound(cell, c, rgb);
            return;
        }
    }
    cell[cChroma] = none;
}

// The coarse hull and the six-node chroma compression made from it.
short compressionRecord(PolyData& m, ColorCorrStruct* corr)
{
    // The array starts uninitialised, which is fine because searchCell sets the chroma of each
    // cell and only that chroma is read below.
    std::unique_ptr<float[]> cells(new (std::nothrow) float[kCoarseLightness * kCoarseHues * GamutMAP::cGamutCellFloats]);
    if (!cells) return kPolyMemFullErr;
    for (int l = 0; l < kCoarseLightness; ++l)
        for (int h = 0; h < kCoarseHues; ++h)
            searchCell(m, &cells[(l * kCoarseHues + h) * GamutMAP::cGamutCellFloats], float(l * 5), float(h * 10),
                       1.0f, false, kMaxChroma);
    *corr = ColorCorrStruct{};
    for (int n = 0; n < 6; ++n) {
        // The column of the anchor hue on the 10 degree grid: 290 / 10 + 0.5 truncates to 29. The
        // anchors are multiples of ten, so each meets its column exactly.
        const int h = int(kAnchorHues[n] / 10.0f + 0.5f);
        float largest = 0.0f;
        // Lightness is ignored when the maximum is taken. A cell where nothing left the range
        // holds 128, which makes the ratio below 1.
        for (int l = 0; l < kCoarseLightness; ++l)
            largest = std::max(largest, cells[(l * kCoarseHues + h) * GamutMAP::cGamutCellFloats + cChroma]);
        ColorCorrEntry& e = corr->entries[n];
        e.f0 = e.f1 = -1.0f;
        // Equal hues and a lightness difference of 0 leave the chroma ratio as the only change
        // this node describes. A largest chroma of 96 gives f4 = 0.75.
        e.f2 = e.f5 = kAnchorHues[n];
        e.f3 = 0.0f;
        e.f4 = largest / kMaxChroma;
        e.f12 = 2.0f;
        e.f13 = kMaxChroma;
    }
    corr->hueCount = 6;
    corr->regionCount = 0;
    return kPolyNoErr;
}

std::string resolveWorkingPath(const char* path)
{
    // An empty result is the failure signal, used for a missing path and also when no private
    // folder can be had.
    if (!path || !*path) return {};
    if (path[0] == '/') return path;
    const QString folder = vx_platform::privateTempFolder();
    return folder.isEmpty() ? std::string() : folder.toStdString() + "/" + path;
}

// "%5.2f" in the C locale.
void appendNumber(std::string* text, float v)
{
    char buffer[64];
    // to_chars ignores the locale, so the decimal separator stays a point. The longest float needs
    // 39 digits plus sign, point and two decimals, which fits the buffer.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, double(v), std::chars_format::fixed, 2);
    const std::string s = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("nan");
    // Pads on the left to five characters and never cuts: 7.5 becomes " 7.50", while 123.456
    // becomes "123.46".
    if (s.size() < 5) text->append(5 - s.size(), ' ');
    *text += s;
}

// Lab of a colour (0 .. 1) through the alternative model, and its XYZ (0 .. 200).
LABCol altLab(PolyData& m, RGBCol rgb, float* gamma, XYZCol* xyzOut)
{
    XYZCol v;
    // Uses the term workspace of the main model, so whatever terms an earlier evaluation left
    // there are lost. rgb is a by-value copy, so the caller's colour stays as it was.
    ExecuteTransform(&rgb, &v, m.altTransform->data, m.singular->data, gamma, short(m.altTransform->cols));
    const XYZCol xyz = toPercent(v);
    LABCol lab;
    XYZ2Lab(&xyz, &lab);
    if (xyzOut) *xyzOut = xyz;
    return lab;
}

// One synthetic patch at the end of both sets.
short appendPatch(CollectData* device, CollectData* reference, const RGBCol& rgb255, const LABCol& lab)
{
    // Both sets grow before either is written. The writes go to count - 1 and therefore rely on
    // mAppend having raised count.
    if (const short rc = device->mAppend(device->count + 1)) return rc;
    if (const short rc = reference->mAppend(reference->count + 1)) return rc;
    if (const short rc = device->mPut_RGB_Entry(device->count - 1, &rgb255)) return rc;
    return reference->mPut_LAB_Entry(reference->count - 1, &lab);
}

} // namespace

void ExecuteTransform(XYZCol* in, RGBCol* out, double** rows, double* terms, float* gamma, short count,
                      float* outOfRange)
{
    // The lower limit covers the three linear terms, which are always written.
    const int n = std::clamp<int>(count, 3, 55);
    terms[0] = in->X;
    terms[1] = in->Y;
    terms[2] = in->Z;
    expandFixedRGB(terms, n);
    float v[3];
    for (int k = 0; k < 3; ++k) {
        float sum = 0.0f;
        for (int j = 0; j < n; ++j) sum = float(sum + rows[k][j] * terms[j]);
        v[k] = sum;
    }
    *outOfRange = 0.0f;
    // The range is tested before gamma or limiting, because limited values could no longer show
    // that they were outside. The negated comparison also flags NaN.
    for (float x : v)
        if (!(x >= 0.0f && x <= 1.0f)) *outOfRange = 1.0f;
    for (int k = 0; k < 3; ++k) {
        // gamma[0] alone picks the mode for all three channels; the exponents are still taken per
        // channel.
        if (gamma[0] > 0.0f) {
            // pow of a negative base with a fractional exponent is NaN, so the magnitude is raised
            // and the sign put back: -0.04 with exponent 0.5 gives -0.2.
            v[k] = std::copysign(std::pow(std::fabs(v[k]), gamma[k]), v[k]);
        } else {
            const float x = std::clamp(v[k], 0.0f, 1.0f);
            // The CIE lightness curve with its linear part near black: 0.18 has a cube root of
            // about 0.565 and ends as about 0.495.
            const float f = x > 0.008856f ? std::cbrt(x) : 7.787f * x + 16.0f / 116.0f;
            v[k] = (116.0f * f - 16.0f) / 100.0f;
        }
    }
    *out = {v[0], v[1], v[2]};
}

long getHullIndex(float L, int nHue, float h)
{
    const long l = long(std::clamp(std::isnan(L) ? 0.0f : L, 0.0f, 100.0f) + 0.5f);
    // A hue that is not finite counts as 0. fmod keeps the sign of its argument, hence the
    // correction on the next line.
    double hue = std::isfinite(h) ? std::fmod(double(h), 360.0) : 0.0;
    if (hue < 0.0) hue += 360.0;
    // The remainder is needed after rounding: 359.7 rounds to 360 and must wrap to column 0. With
    // 360 hues, L = 50.4 and h = 359.7 give 50 * 360 + 0 = 18000.
    const long hi = long(hue + 0.5) % 360;
    return l * nHue + hi;
}

bool myKeepLooking(bool* more, long step, float value, float limit, bool* reached)
{
    *reached = false;
    // Meeting the limit exactly counts as reaching it. A step of 0 is handled like a downward one.
    if (step > 0 ? value >= limit : value <= limit) {
        *reached = true;
        return false;
    }
    return *more;
}

short WriteGamutMap(const char* path, GamutMAP* map)
{
    if (!map || !map->cells || map->nLightness < 1 || map->nHue < 1) return kPolyFileErr;
    const std::string file = resolveWorkingPath(path);
    if (file.empty()) return kPolyFileErr;
    std::string text = "Gamut Map\n\nLightness\tHue\tChroma\n\n";
    // Cells are stored lightness by lightness but printed hue by hue, so the inner loop strides
    // over nHue cells at a time.
    for (int h = 0; h < map->nHue; ++h) {
        text += "\nHue: ";
        // The hue is read from the first lightness row, since searchCell stores the same hue in a
        // column's other rows.
        appendNumber(&text, map->cells[h * GamutMAP::cGamutCellFloats + cHue]);
        text += "\t\t";
        for (int l = 0; l < map->nLightness; ++l) {
            appendNumber(&text, map->cells[(long(l) * map->nHue + h) * GamutMAP::cGamutCellFloats + cChroma]);
            text += '\t';
        }
    }
    // fromRawData does not copy, so `text` has to stay alive and unchanged until the save is done.
    const QByteArray bytes = QByteArray::fromRawData(text.data(), int(text.size()));
    return vx_platform::isSaved(vx_platform::saveFileBeside(QString::fromStdString(file), bytes)) ? kPolyNoErr : kPolyFileErr;
}

void PolyData::LCH2RGB(float L, float C, float h, LABCol* lab, RGBCol* out, float* outOfRange)
{
    *lab = lch(L, C, h);
    // Without an inverse the caller still gets a valid Lab, with black as the device colour and
    // the out-of-range flag set.
    if (!hasInverse(*this)) {
        *out = {0.0f, 0.0f, 0.0f};
        *outOfRange = 1.0f;
        return;
    }
    *out = labToDevice(*this, *lab, nullptr, outOfRange);
}

short PolyData::mCreateHull(bool)
{
    // Tested before the old hull is released, so a model without an inverse keeps the hull it had.
    if (!hasInverse(*this)) return kPolyFileErr;
    // Released and reset before the new allocation; if that fails, the hull is empty instead of
    // pointing at freed memory.
    std::free(hull.cells);
    hull = GamutMAP{0, 0, nullptr};
    auto* cells = static_cast<float*>(
        std::calloc(size_t(kFineLightness) * kFineHues * GamutMAP::cGamutCellFloats, sizeof(float)));
    if (!cells) return -2;
    hull = GamutMAP{kFineLightness, kFineHues, cells};
    for (int l = 0; l < kFineLightness; ++l)
        for (int h = 0; h < kFineHues; ++h)
            searchCell(*this, cells + (long(l) * kFineHues + h) * GamutMAP::cGamutCellFloats, float(l), float(h),
                       0.2f, false, -1.0f);
    // The hull is already in place at this point, so an error here concerns the text file and the
    // cells remain usable.
    return WriteGamutMap("ScannerHull.txt", &hull);
}

bool PolyData::mGetHullSearchDir(float* direction, float h, float L, float* end)
{
    if (!hull.cells || hull.nLightness < 2 || hull.nHue < 1) return false;
    const long cells = long(hull.nLightness) * hull.nHue;
    const long here = getHullIndex(L, hull.nHue, h);
    *direction = L >= 50.0f ? -1.0f : 1.0f;
    *end = L >= 50.0f ? 0.0f : 100.0f;
    // The neighbouring lightness at the same hue lies one full row of nHue cells away.
    const long next = here + long(*direction) * hull.nHue;
    if (here >= cells || next < 0 || next >= cells) return false;
    const float c = hull.cells[here * GamutMAP::cGamutCellFloats + cChroma];
    const float n = hull.cells[next * GamutMAP::cGamutCellFloats + cChroma];
    // No direction can be given when the neighbour has no positive chroma or the same chroma as
    // this cell.
    if (!(n > 0.0f) || n == c) return false;
    // The search should head for growing chroma. At L = 60 it first points down to 0; if the row
    // below has less chroma, it turns to point up to 100.
    if (n < c) {
        *direction = -*direction;
        *end = 100.0f - *end;
    }
    return true;
}

short PolyData::mComputeGamutMap(CLUT* table, unsigned colorSpace)
{
    return mComputeGamutMap(table, nullptr, colorSpace);
}

short PolyData::mComputeGamutMap(CLUT* table, XYZCol* white, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    if (!hasInverse(*this)) return kPolyFileErr;
    const bool bytes = table->type == PDSignature("mft1");
    long points = 0;
    void* grid = tableGridBytes(table, 3, 3, bytes ? 1 : 2, &points);
    if (!grid) return kPolySizeErr;
    ColorCorrStruct corr;
    if (const short rc = compressionRecord(*this, &corr)) return rc;
    auto* out8 = static_cast<uint8_t*>(grid);
    auto* out16 = static_cast<uint16_t*>(grid);
    const int g = table->grid_points;
    forEachGridPoint(g, [&](int i, int j, int k) {
        // A grid value of 128 means L = 50 and a* = b* = 0; 256 means L = 100 and a* = b* = 128.
        LABCol lab = {gridValue(i, g) / 2.56f, gridValue(j, g) - 128.0f, gridValue(k, g) - 128.0f};
        // Compression must come before the inverse, because it acts on Lab and not on device
        // values.
        PD_Lab2Lab(&lab, &corr);
        float outside;
        const RGBCol rgb = labToDevice(*this, lab, white, &outside);
        for (float v : {rgb.R, rgb.G, rgb.B}) {
            // In gamma mode the evaluator does not limit its results, so they are limited here
            // before the integer cast. The cast truncates: 0.5 becomes 127 as a byte and 32767 as
            // a 16-bit value.
            const double p = std::clamp(double(v) * 100.0, 0.0, 100.0);
            if (bytes)
                *out8++ = uint8_t(p * 255.0 / 100.0);
            else
                *out16++ = uint16_t(p * 65535.0 / 100.0);
        }
    });
    return kPolyNoErr;
}

short PolyData::mComputeGamutMap(GamutMAP* map, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    // Two steps are the minimum because the spacing below divides by the count less one.
    if (!map || !map->cells || map->nLightness < 2 || map->nHue < 2) return kPolyEmptyErr;
    if (!hasInverse(*this)) return kPolyFileErr;
    // The last row lands on L = 100 and the last column on hue 360, so a 21 x 37 map has steps of
    // 5 and 10.
    const float lStep = 100.0f / float(map->nLightness - 1);
    const float hStep = 360.0f / float(map->nHue - 1);
    for (int l = 0; l < map->nLightness; ++l)
        for (int h = 0; h < map->nHue; ++h)
            searchCell(*this, map->cells + (long(l) * map->nHue + h) * GamutMAP::cGamutCellFloats, l * lStep,
                       h * hStep, 1.0f, true, kMaxChroma);
    return kPolyNoErr;
}

short PolyData::mComputeGamutMapping(unsigned colorSpace, ColorCorrStruct* corr)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    if (!hasInverse(*this)) return kPolyFileErr;
    // Searches a coarse grid of its own and neither needs nor changes the stored hull.
    return compressionRecord(*this, corr);
}

short PolyData::mComputeGamutMapping(unsigned colorSpace, CollectData* patches, ColorCorrStruct* corr)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    if (!transform || !singular) return kPolySizeErr;
    if (patches->count > kMaxPatchNodes) return kPolySizeErr;
    *corr = ColorCorrStruct{};
    for (int32_t p = 0; p < patches->count; ++p) {
        const float* d = patches->colors[p].device;
        // Values outside RGB are taken as percentages and inverted, so 0 gives 1, 25 gives 0.75
        // and 100 gives 0.
        auto unit = [&](float v) { return patches->colorSpace == kPDSigRGB ? v / 255.0f : (255.0f - v * 2.55f) / 255.0f; };
        RGBCol rgb = {unit(d[0]), unit(d[1]), unit(d[2])};
        XYZCol v;
        ExecuteTransform(order, &rgb, &v, transform->data, singular->data, gamma);
        const XYZCol xyz = toPercent(v);
        LABCol model, ref;
        XYZ2Lab(&xyz, &model);
        if (const short rc = patches->mLAB_Entry(p, &ref)) return rc;
        const float modelC = std::hypot(model.a, model.b), refC = std::hypot(ref.a, ref.b);
        // Each node leads from the model's colour to the measured reference: f2 to f5 in hue, f3
        // as the lightness to add, f4 as the chroma factor. Model chroma 40 against reference 50
        // gives 1.25.
        ColorCorrEntry& e = corr->entries[p];
        e.f0 = model.L;
        e.f1 = -1.0f;
        e.f2 = hueOf(model.a, model.b);
        e.f3 = ref.L - model.L;
        e.f4 = modelC > 0.0f ? refC / modelC : 1.0f;
        e.f5 = hueOf(ref.a, ref.b);
        e.f12 = 1.0f;
        e.f13 = modelC;
    }
    // Set after the loop, so a failing Lab lookup does not leave a count that covers half-filled
    // entries.
    corr->hueCount = int16_t(patches->count);
    corr->regionCount = 0;
    return kPolyNoErr;
}

short PolyData::myComputeCLUT(CollectData*, CLUT* table, float* gamma_, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    if (!hull.cells || hull.nLightness < 1 || hull.nHue < 1) return kPolyFileErr;
    if (!altTransform || altTransform->rows == 0) return kPolyNoAltModelErr;
    long points = 0;
    uint16_t* out = tableGrid(table, 3, &points);
    if (!out || !transform || !singular) return kPolySizeErr;
    const long cells = long(hull.nLightness) * hull.nHue;
    auto chromaAt = [&](float L, float h) {
        const long i = getHullIndex(L, hull.nHue, h);
        // A hull with fewer lightness rows than 101 can be asked for a cell beyond its end; that
        // is answered like a cell without an edge.
        return i < cells ? hull.cells[i * GamutMAP::cGamutCellFloats + cChroma] : -1.0f;
    };
    const bool correctAlt = hueCorrection.hueCount != 0 || hueCorrection.regionCount != 0;
    const int g = table->grid_points;
    forEachGridPoint(g, [&](int ir, int ig, int ib) {
        RGBCol rgb = {gridValue(ir, g) / 256.0f, gridValue(ig, g) / 256.0f, gridValue(ib, g) / 256.0f};
        const LABCol alt = altLab(*this, rgb, altGamma, nullptr);
        const float C = std::hypot(alt.a, alt.b), h = hueOf(alt.a, alt.b);
        const float edge = chromaAt(alt.L, h);
        bool replaced = false;
        // Only colours at or beyond the hull are replaced. Cells marked -1 and cells with an edge
        // at chroma 0 leave the colour alone.
        if (edge > 0.0f && edge <= C) {
            // The largest hull chroma at this hue up to the colour's lightness.
            float best = -1.0f, bestL = 0.0f;
            for (int l = 0; l <= int(std::clamp(alt.L, 0.0f, 100.0f)); ++l)
                if (chromaAt(float(l), h) > best) {
                    best = chromaAt(float(l), h);
                    // The lightness used is one above the winning row, at most 100: row 40 gives
                    // 41. On equal chroma the lowest row wins, since the comparison is strict.
                    bestL = float(std::min(l + 1, 100));
                }
            const LABCol lab = lch(bestL, best, h);
            XYZCol xyz;
            Lab2XYZ(&lab, &xyz);
            float R, G, B;
            XYZ2RGB(xyz.X, xyz.Y, xyz.Z, &R, &G, &B);
            rgb = {std::clamp(R / 100.0f, 0.0f, 1.0f), std::clamp(G / 100.0f, 0.0f, 1.0f),
                   std::clamp(B / 100.0f, 0.0f, 1.0f)};
            replaced = true;
        }
        XYZCol v;
        ExecuteTransform(order, &rgb, &v, transform->data, singular->data, gamma_);
        XYZCol xyz = toPercent(v);
        // Blended in XYZ before the conversion, so that Lab and XYZ describe the same colour when
        // both go into the final blend.
        if (hasGrayTables(grayLut)) grayBlend(&xyz, grayLut);
        LABCol lab;
        XYZ2Lab(&xyz, &lab);
        XYZCol altXYZ;
        // Evaluated again because rgb may have been replaced since the first call.
        LABCol altL = altLab(*this, rgb, altGamma, &altXYZ);
        if (hasGrayTables(altGrayLut)) {
            grayBlend(&altXYZ, altGrayLut);
            XYZ2Lab(&altXYZ, &altL);
        }
        if (replaced && correctAlt) PD_Lab2Lab(&altL, &hueCorrection);
        blendTowardsAlternative(&xyz, &lab, altXYZ, altL);
        encodeNode(lab, neutral, mediaWhite, ir, ig, ib, g, out, whiteAtTop);
        out += 3;
    });
    return kPolyNoErr;
}

short PolyData::mAddPoints(CollectData** device, CollectData** reference, float* gamma_, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    if (!altTransform || altTransform->rows == 0) return kPolyNoAltModelErr;
    CollectData* dev = *device;
    CollectData* ref = *reference;
    // Nine levels per channel, 0 to 256 in steps of 32, give 729 candidates.
    for (int r = 0; r <= 256; r += 32)
        for (int g = 0; g <= 256; g += 32)
            for (int b = 0; b <= 256; b += 32) {
                const RGBCol rgb = {r / 256.0f, g / 256.0f, b / 256.0f};
                const RGBCol rgb255 = {rgb.R * 255.0f, rgb.G * 255.0f, rgb.B * 255.0f};
                float outside = 0.0f;
                if (const short rc = dev->mOutOfGamut(&rgb255, &outside)) return rc;
                // Candidates scoring 0.3 or less are skipped; the others get their reference Lab
                // from the alternative model.
                if (outside <= 0.3f) continue;
                if (const short rc = appendPatch(dev, ref, rgb255, altLab(*this, rgb, gamma_, nullptr))) return rc;
            }
    return kPolyNoErr;
}

short PolyData::mAddSpecificPoints(CollectData** device, CollectData** source, CollectData** reference,
                                   float* gamma_, unsigned colorSpace)
{
    if (colorSpace != kPDSigRGB) return kPolyUnsupportedSpaceErr;
    if (!altTransform || altTransform->rows == 0) return kPolyNoAltModelErr;
    CollectData* dev = *device;
    CollectData* src = *source;
    CollectData* ref = *reference;
    // The count is read once, so the loop still ends if the source is the same set as one of those
    // being extended.
    const int32_t n = src->count;
    for (int32_t p = 0; p < n; ++p) {
        const float* d = src->colors[p].device;
        // The values are copied before appendPatch runs, because growing a set may move its
        // storage.
        const RGBCol rgb255 = {d[0], d[1], d[2]};
        const LABCol lab = altLab(*this, {d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f}, gamma_, nullptr);
        if (const short rc = appendPatch(dev, ref, rgb255, lab)) return rc;
    }
    return kPolyNoErr;
}
