// Patch set analysis and adjustment: gamut table, media white and black, K levels, record tests,
// duplicates, grids and control records.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CollectData.h"
#include "ColorScience/ColorConversions.h"
#include "ColorScience/Curves.h"
#include "ColorScience/DeviceRGB.h"

namespace {

constexpr int kGamutCells = CollectData::cGamutRows * CollectData::cGamutColumns;
const float kD50[3] = {kD50_X, kD50_Y, kD50_Z};

int usedChannels(const CollectData* s)
{
    return std::clamp<int>(s->channels, 0, G_COLOR::cMaxChannels);
}

uint16_t to16(double v)
{
    // The negated test also sends NaN to 0, for which the cast has no defined result. Fractions
    // are cut off, not rounded.
    if (!(v > 0.0))
        return 0;
    return v >= 65535.0 ? 65535 : uint16_t(v);
}

// Cell index and saturation (percent) of a 16-bit RGB colour.
void gamutCell(const unsigned short rgb[3], int* index, float* saturation)
{
    unsigned short hsl[3];
    RGB2HSLa(rgb, hsl);
    const double h = hsl[0] / 65535.0 * 100.0;
    const double s = hsl[1] / 65535.0 * 100.0;
    const double l = hsl[2] / 65535.0 * 100.0;
    // Rows step by 5 percent of lightness, columns by 2 percent of hue: l = 50 and h = 30 give row
    // 10, column 15. The index is not bounded here; callers test it against kGamutCells before
    // using the table.
    const int row = int(std::round(l * 0.2));
    const int column = int(std::round(h * 0.5));
    *index = row * CollectData::cGamutColumns + column;
    *saturation = float(s);
}

void rgb16Of(const float* rgb, unsigned short out[3])
{
    // Multiplies by 257, which takes 0 to 255 exactly onto 0 to 65535: 255 gives 65535 and 128
    // gives 32896.
    for (int c = 0; c < 3; ++c)
        out[c] = to16(double(rgb[c]) * 256.0 + rgb[c]);
}

// Channel sum truncated to an integer after each addition.
int inkOf(const float* d, int channels)
{
    // 33.4 three times runs 33, 66, 99 and not 100. Three channels of 0.4 sum to 0, so such a
    // patch still counts as paper in mGetMediaWhiteBlack.
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
        sum = std::trunc(sum + d[c]);
    return int(sum);
}

bool holdsXYZ(const CollectData* s)
{
    return s->colorSpace == kPDSigXYZ || s->colorSpace2 == kPDSigXYZ;
}
bool holdsLab(const CollectData* s)
{
    return s->colorSpace == kPDSigLab || s->colorSpace2 == kPDSigLab;
}

float& comp(XYZCol& c, int k)
{
    return k == 0 ? c.X : (k == 1 ? c.Y : c.Z);
}

// XYZ of record c (from its Lab when the set holds Lab but not XYZ).
XYZCol recordXYZ(const CollectData* s, const G_COLOR& c)
{
    if (holdsXYZ(s))
        return c.xyz;
    XYZCol v;
    Lab2XYZ(&c.lab, &v);
    return v;
}

}  // namespace

short CollectData::mComputeGamut()
{
    if (count == 0)
        return kPDEmptySetErr;
    if (colorSpace != kPDSigCMYK && colorSpace != kPDSigRGB)
        return kPDUnsupportedErr;
    float* table = static_cast<float*>(std::malloc(sizeof(float) * kGamutCells));
    if (!table)
        return kPDMemFullErr;
    // -1 marks a cell without a patch; measured saturations are 0 or more. The table is built
    // apart and replaces the old one only at the end, so an early return keeps the old table.
    std::fill(table, table + kGamutCells, -1.0f);

    for (int32_t i = 0; i < count; ++i) {
        const float* d = colors[i].device;
        unsigned short rgb[3];
        if (colorSpace == kPDSigCMYK) {
            // Light left by the ink and by black, multiplied: C = 20 and K = 50 leave 80 * 50 /
            // 100 = 40 percent, or 26214 of 65535.
            for (int c = 0; c < 3; ++c)
                rgb[c] = to16(std::trunc((100.0f - d[c]) * (100.0f - d[3]) / 100.0f * 65535.0f / 100.0f));
        } else {
            rgb16Of(d, rgb);
        }
        int index;
        float saturation;
        gamutCell(rgb, &index, &saturation);
        if (index >= 0 && index < kGamutCells)
            table[index] = std::round(saturation);
    }

    // Linear in the column between the filled cells of each row.
    for (int r = 0; r < cGamutRows; ++r) {
        float* row = table + r * cGamutColumns;
        int previous = -1;
        for (int c = 0; c < cGamutColumns; ++c) {
            if (row[c] < 0.0f)
                continue;
            // Columns 10 and 14 holding 20 and 40 fill 11, 12 and 13 with 25, 30 and 35. Filled
            // cells lie behind c, so they never serve as end points. Cells before the first and
            // after the last patch of a row stay at -1.
            if (previous >= 0 && c - previous > 1) {
                for (int k = previous + 1; k < c; ++k)
                    row[k] = row[previous] + (row[c] - row[previous]) * float(k - previous) / float(c - previous);
            }
            previous = c;
        }
    }
    std::free(gamut);
    gamut = table;
    return kPDNoErr;
}

short CollectData::mOutOfGamut(const RGBCol* rgb, float* result) const
{
    if (!gamut) {
        *result = -1.0f;
        return -1;
    }
    const float v[3] = {rgb->R, rgb->G, rgb->B};
    unsigned short rgb16[3];
    rgb16Of(v, rgb16);
    int index;
    float saturation;
    gamutCell(rgb16, &index, &saturation);
    // Saturation 40 against a limit of 25 gives 0.15. An empty cell holds -1, so a colour falling
    // there is outside, 40 giving 0.41. An index beyond the table counts as inside.
    if (index < 0 || index >= kGamutCells || saturation <= gamut[index])
        *result = 0.0f;
    else
        *result = (saturation - gamut[index]) / 100.0f;
    return kPDNoErr;
}

// The other set's table replaces this one's as a whole; cells are not combined. This set keeps its
// own copy, and copying a table onto itself is skipped.
short CollectData::mAddGamut(const CollectData* other)
{
    if (!other->gamut)
        return kPDEmptySetErr;
    if (!gamut) {
        gamut = static_cast<float*>(std::malloc(sizeof(float) * kGamutCells));
        if (!gamut)
            return kPDMemFullErr;
    }
    if (gamut != other->gamut)
        std::memcpy(gamut, other->gamut, sizeof(float) * kGamutCells);
    return kPDNoErr;
}

short CollectData::mGetMediaWhiteBlack(XYZCol* whiteXYZ, XYZCol* blackXYZ, LABCol* whiteLab, LABCol* blackLab,
                                       CMYKCol* blackDevice)
{
    if (count == 0)
        return kPDEmptySetErr;
    int inkChannels = 0;
    if (colorSpace == kPDSigCMY)
        inkChannels = 3;
    else if (colorSpace == kPDSigCMYK)
        inkChannels = 4;
    else
        for (int n = 4; n <= 8; ++n)
            if (colorSpace == PDColorSignature(n))
                inkChannels = std::min(n, int(G_COLOR::cMaxChannels));
    if (colorSpace != kPDSigRGB && inkChannels == 0)
        return kPDUnsupportedErr;

    // Both starting values lie outside the L* range. -1 survives in an ink set that has no patch
    // without ink, which callers detect by testing L* > 0.
    LABCol white = {-1.0f, 0.0f, 0.0f};
    LABCol black = {999.0f, 0.0f, 0.0f};
    int32_t blackAt = -1;
    int mostInk = -1;
    for (int32_t i = 0; i < count; ++i) {
        LABCol lab;
        const short s = mLAB_Entry(i, &lab);
        if (s != kPDNoErr)
            return s;
        if (colorSpace == kPDSigRGB) {
            if (lab.L > white.L)
                white = lab;
            if (lab.L < black.L) {
                black = lab;
                blackAt = i;
            }
            continue;
        }
        // For ink sets the white is the last patch whose ink sum is 0, not the lightest one. Black
        // is the first patch with the most ink for "CMY ", and the darkest by L* for spaces with
        // four or more channels.
        const int ink = inkOf(colors[i].device, inkChannels);
        if (ink == 0)
            white = lab;
        if (colorSpace == kPDSigCMY) {
            if (ink > mostInk) {
                mostInk = ink;
                black = lab;
                blackAt = i;
            }
        } else if (lab.L < black.L) {
            black = lab;
            blackAt = i;
        }
    }
    *whiteLab = white;
    *blackLab = black;
    Lab2XYZ(&white, whiteXYZ);
    Lab2XYZ(&black, blackXYZ);
    // A black that was found is also remembered in the set as mediaBlack. Otherwise mediaBlack and
    // *blackDevice keep their old contents.
    if (blackAt >= 0) {
        const float* d = colors[blackAt].device;
        *blackDevice = {d[0], d[1], d[2], colorSpace == kPDSigRGB ? 0.0f : d[3]};
        mediaBlack = *blackXYZ;
    }
    return kPDNoErr;
}

short CollectData::mNormalizeToWhite(bool average)
{
    if (!holdsXYZ(this) && !holdsLab(this))
        return kPDNoColorimetryErr;
    XYZCol w, k;
    LABCol wl, kl;
    CMYKCol kd;
    const short s = mGetMediaWhiteBlack(&w, &k, &wl, &kl, &kd);
    if (s != kPDNoErr)
        return s;
    // No paper white (L* stays -1) or one without luminance would scale by infinity.
    if (!(wl.L > 0.0f) || !(w.X > 0.0f && w.Y > 0.0f && w.Z > 0.0f))
        return kPDEmptySetErr;
    // Brings the white's Y to 100 and its X and Z to D50: Y = 80 gives fY = 1.25. With average, X
    // and Z go only halfway from the luminance factor to the D50 one, which keeps part of the
    // paper tint: fX = 1.35 becomes 1.30.
    const float fY = 100.0f / w.Y;
    float fX = kD50_X / w.X;
    float fZ = kD50_Z / w.Z;
    if (average) {
        fX = (fX + fY) / 2.0f;
        fZ = (fZ + fY) / 2.0f;
    }
    const bool xyz = holdsXYZ(this);
    for (int32_t i = 0; i < count; ++i) {
        G_COLOR& c = colors[i];
        XYZCol v = recordXYZ(this, c);
        v = {v.X * fX, v.Y * fY, v.Z * fZ};
        if (xyz) {
            v.X = std::max(v.X, 0.0f);
            v.Y = std::max(v.Y, 0.0f);
            v.Z = std::max(v.Z, 0.0f);
        }
        // Both forms are written, whichever the set held before, so XYZ and Lab agree afterwards.
        c.xyz = v;
        XYZ2Lab(&c.xyz, &c.lab);
        if (hasSpectra) {
            // One factor for all wavelengths scales the spectrum with Y; the separate X and Z
            // corrections have no counterpart here.
            const int n = spectrumSampleCount(c.spectrum);
            for (int j = 0; j < n; ++j)
                c.spectrum.samples[j] *= fY;
        }
    }
    return kPDNoErr;
}

short CollectData::mGetBlackOffset(XYZCol* black)
{
    XYZCol w, k;
    LABCol wl, kl;
    CMYKCol kd;
    const short s = mGetMediaWhiteBlack(&w, &k, &wl, &kl, &kd);
    if (s != kPDNoErr)
        return s;
    if (!(wl.L > 0.0f) || !(w.Y > 0.0f))
        return kPDEmptySetErr;
    // Only the black's luminance relative to the white is used, and the result is put on the D50
    // neutral axis. Y of 0.8 against a white of 80 gives Y = 1, so X and Z are 1 percent of D50.
    const float Y = k.Y * 100.0f / w.Y;
    *black = {kD50_X * Y / 100.0f, Y, kD50_Z * Y / 100.0f};
    return kPDNoErr;
}

short CollectData::mExpandBlack(const XYZCol* black)
{
    if (!holdsXYZ(this) && !holdsLab(this))
        return kPDNoColorimetryErr;
    const float k[3] = {black->X, black->Y, black->Z};
    // A black at or beyond the white would divide by zero or turn the scale over.
    for (int q = 0; q < 3; ++q)
        if (!std::isfinite(k[q]) || !(kD50[q] - k[q] > 0.0f))
            return kPDEmptySetErr;
    for (int32_t i = 0; i < count; ++i) {
        G_COLOR& c = colors[i];
        XYZCol v = recordXYZ(this, c);
        // Maps the black to 0 and leaves a D50 white where it is. With black 1 and white 100, 50.5
        // becomes 49.5 * 100 / 99 = 50. Values below the black go negative and are not cut.
        for (int q = 0; q < 3; ++q)
            comp(v, q) = (comp(v, q) - k[q]) * kD50[q] / (kD50[q] - k[q]);
        c.xyz = v;
        XYZ2Lab(&c.xyz, &c.lab);
    }
    return kPDNoErr;
}

short CollectData::mTranslateL(const Curves* curve)
{
    if (curve->length < 2 || !(curve->tableHigh > 0.0f))
        return kPDIndexRangeErr;
    short status = 0;
    Curves inverse(0, 1.0f, curve->length, long(curve->tableHigh), &status);
    if (status != Curves::cOK)
        return status;
    status = curve->mCopy(&inverse);
    if (status != Curves::cOK)
        return status;
    // Swapping x and y of the control points turns the curve into its inverse, on a copy so that
    // the caller's curve is unchanged. mCompute has to follow to rebuild the curve from the
    // swapped points.
    for (int k = 0; k < inverse.controlCount && k < Curves::cMaxControls; ++k)
        std::swap(inverse.controlX[k], inverse.controlY[k]);
    inverse.mCompute();

    const float entries = float(curve->length - 1);
    const float scale = curve->tableHigh / 100.0f;
    for (int32_t i = 0; i < count; ++i) {
        LABCol lab;
        short s = mLAB_Entry(i, &lab);
        if (s != kPDNoErr)
            return s;
        // L* is turned into a table position and the result back into L*. With 256 entries and
        // tableHigh 255, L* 50 is position 127.5, and a table value of 153 is L* 60.
        lab.L = inverse.mInterpolate(lab.L * entries / 100.0f) / scale;
        if ((s = mPut_LAB_Entry(i, &lab)) != kPDNoErr)
            return s;
    }
    return kPDNoErr;
}

short CollectData::mGetKLevels()
{
    if (count == 0)
        return kPDEmptySetErr;
    auto near = [](float v, float to) { return std::fabs(v - to) <= 1e-6f; };
    const float* d0 = colors[0].device;
    float base;
    if (near(d0[0], 0.0f) && near(d0[1], 0.0f) && near(d0[2], 0.0f))
        base = 0.0f;
    else if (near(d0[0], 100.0f) && near(d0[1], 100.0f) && near(d0[2], 100.0f))
        base = 100.0f;
    else
        return kPDNotPaperOrSolidErr;

    // The closing entry needs a place of its own, so cMaxKLevels - 1 levels at most.
    int32_t starts[cMaxKLevels];
    float values[cMaxKLevels];
    int n = 1;
    starts[0] = 0;
    values[0] = d0[3];
    for (int32_t i = 1; i < count; ++i) {
        // A level begins where K rises above the highest value so far, so the set must be ordered
        // by rising K; a lower K further on joins the current level. The lists stay local until
        // all levels are found, so a refusal leaves the stored levels unchanged.
        if (colors[i].device[3] > values[n - 1]) {
            if (n >= cMaxKLevels - 1)
                return kPDTooManyKLevelsErr;
            starts[n] = i;
            values[n] = colors[i].device[3];
            ++n;
        }
    }
    for (int k = 0; k < n; ++k) {
        kLevelStart[k] = starts[k];
        kLevelValue[k] = values[k];
    }
    // Closes the last level, so level k spans kLevelStart[k] up to kLevelStart[k + 1] - 1. K of 0,
    // 0, 0, 50, 50 gives starts 0 and 3 and the closing 5.
    kLevelStart[n] = count;
    kLevelCount = int16_t(n);

    for (int k = 0; k < n; ++k) {
        const int32_t s = starts[k];
        int32_t step = 9999999;
        // Counts how long each channel stays at base from the level's start. In a 3 x 3 x 3 grid
        // with the first channel fastest the runs are 1, 3 and 9; the smallest run of 2 or more,
        // 3, is the number of points per axis.
        for (int ch = 0; ch < 3; ++ch) {
            int32_t run = 0;
            while (s + run < count && near(colors[s + run].device[ch], base))
                ++run;
            colors[s].gridInfo[ch] = run;
            if (run >= 2 && run < step)
                step = run;
        }
        colors[s].gridInfo[3] = k + 1 < n ? starts[k + 1] - s : 0;
        // No run of two: no grid step (0).
        kLevelStep[k] = int16_t(step == 9999999 ? 0 : std::min<int32_t>(step, 32767));
    }
    return kPDNoErr;
}

short CollectData::mIsWhite(int32_t i, bool* white) const
{
    *white = false;
    if (count == 0)
        return kPDEmptySetErr;
    if (i < 0 || i >= count)
        return kPDIndexRangeErr;
    const int n = usedChannels(this);
    *white = std::none_of(colors[i].device, colors[i].device + n, [](float v) { return v > 0.0f; });
    return kPDNoErr;
}

short CollectData::mIsSingleColor(int32_t i, bool* single, int16_t* which) const
{
    *single = false;
    *which = -1;
    if (count == 0)
        return kPDEmptySetErr;
    if (i < 0 || i >= count)
        return kPDIndexRangeErr;
    // A record without a channel above 0 also counts as single, with *which left at -1. When
    // several are above 0, *which names the last of them.
    int above = 0;
    for (int c = 0; c < usedChannels(this); ++c) {
        if (colors[i].device[c] > 0.0f) {
            ++above;
            *which = int16_t(c);
        }
    }
    *single = above <= 1;
    return kPDNoErr;
}

short CollectData::mIsSingleKColor(int32_t i, bool* withK, int16_t* which) const
{
    *withK = false;
    *which = -1;
    if (count == 0)
        return kPDEmptySetErr;
    if (i < 0 || i >= count)
        return kPDIndexRangeErr;
    const float* d = colors[i].device;
    int above = 0;
    for (int c = 0; c < usedChannels(this); ++c) {
        // Channel 3 is black and left out of the count, so black alone also passes, with *which at
        // -1.
        if (c != 3 && d[c] > 0.0f) {
            ++above;
            *which = int16_t(c);
        }
    }
    *withK = d[3] > 0.0f && above <= 1;
    return kPDNoErr;
}

bool CollectData::mIsEqual(const G_COLOR* color, int32_t i) const
{
    if (i < 0 || i >= count)
        return false;
    const int n = usedChannels(this);
    return std::equal(color->device, color->device + n, colors[i].device);
}

bool CollectData::mExists(const G_COLOR* color, int32_t* index) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (mIsEqual(color, i)) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool CollectData::mRGBexists(const RGBCol* rgb) const
{
    for (int32_t i = 0; i < count; ++i) {
        const float* d = colors[i].device;
        // The tolerance absorbs rounding in the grid levels that mFind3DGrid computes as multiples
        // of a step.
        if (std::fabs(d[0] - rgb->R) <= 0.01f && std::fabs(d[1] - rgb->G) <= 0.01f &&
            std::fabs(d[2] - rgb->B) <= 0.01f)
            return true;
    }
    return false;
}

short CollectData::mRemoveDuplicates()
{
    if (count == 0)
        return kPDEmptySetErr;
    const int n = usedChannels(this);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool seen = false;
        // Compares with the kept records only, which are already in their final places because
        // kept never passes i. The first of equal records survives with its colorimetry; the work
        // can grow with the square of the count.
        for (int32_t k = 0; k < kept && !seen; ++k)
            seen = std::equal(colors[i].device, colors[i].device + n, colors[k].device);
        if (!seen) {
            if (kept != i)
                colors[kept] = colors[i];
            ++kept;
        }
    }
    return mAppend(kept);
}

namespace {

// The ramp tests over the records passing `use`, leaving out the channel `skip` (-1 none).
template <typename Use>
bool hasRamp(const CollectData* s, int channel, int skip, Use use)
{
    const int n = std::clamp<int>(s->channels, 0, G_COLOR::cMaxChannels);
    bool paper = false, solid = false, ramp = false;
    for (int32_t i = 0; i < s->count; ++i) {
        const float* d = s->colors[i].device;
        if (!use(d))
            continue;
        // The three findings may come from different records: for channel 1, (0, 0, 0, 0) shows
        // paper and (0, 100, 0, 0) the solid. The skipped channel is left out of the tests, which
        // lets mHaveKRamp accept a record with K above 0 as its paper.
        bool othersAbove = false, othersZero = true, anyAbove = false;
        for (int c = 0; c < n; ++c) {
            if (c == skip)
                continue;
            anyAbove = anyAbove || d[c] > 0.0f;
            if (c != channel) {
                othersAbove = othersAbove || d[c] > 0.0f;
                othersZero = othersZero && d[c] == 0.0f;
            }
        }
        paper = paper || !anyAbove;
        solid = solid || (d[channel] == 100.0f && !othersAbove);
        ramp = ramp || othersZero;
    }
    return paper && solid && ramp;
}

}  // namespace

short CollectData::mHaveRamp(int16_t channel, bool* has) const
{
    *has = false;
    if (count == 0)
        return kPDEmptySetErr;
    if (channel < 0 || channel >= usedChannels(this))
        return kPDIndexRangeErr;
    *has = hasRamp(this, channel, -1, [](const float*) { return true; });
    return kPDNoErr;
}

short CollectData::mHaveKRamp(int16_t channel, float kValue, bool* has) const
{
    *has = false;
    if (count == 0)
        return kPDEmptySetErr;
    if (channel < 0 || channel == 3 || channel >= usedChannels(this))
        return kPDIndexRangeErr;
    *has = hasRamp(this, channel, 3, [kValue](const float* d) { return d[3] == kValue; });
    return kPDNoErr;
}

short CollectData::mFind3DGrid(int32_t* points)
{
    *points = -1;
    // Duplicates are removed from the set itself, and that remains even when no grid is found; the
    // status is then 0 and *points is -1.
    const short s = mRemoveDuplicates();
    if (s != kPDNoErr)
        return s;
    for (int32_t i = 1; i < count; ++i) {
        const float d = colors[i].device[2] - colors[0].device[2];
        if (!(d > 0.0f))
            continue;
        // Each positive difference from the first record's third channel is tried as the grid step
        // until one fits. d = 51 gives 6 levels, 0 to 255, and needs 216 records. The cube is
        // formed in 64 bits because 2000 levels already give 8e9.
        const int steps = int(std::floor(255.0f / d)) + 1;
        // A grid with more points than records cannot be complete (records are distinct now).
        if (int64_t(steps) * steps * steps > count)
            continue;
        bool complete = true;
        for (int r = 0; r < steps && complete; ++r)
            for (int g = 0; g < steps && complete; ++g)
                for (int b = 0; b < steps && complete; ++b) {
                    const RGBCol p = {r * d, g * d, b * d};
                    complete = mRGBexists(&p);
                }
        if (complete) {
            *points = int32_t(std::lround(255.0f / d)) + 1;
            break;
        }
    }
    return kPDNoErr;
}

short CollectData::mAddBW_ControlPatches(int32_t n, bool withBlack)
{
    if (count == 0)
        return kPDEmptySetErr;
    if (n == 0)
        return kPDNoErr;
    // n is the block length including its controls. n = 10 with black leaves 8 patches per block;
    // 50 records make 6 blocks and a total of 62, and the last block takes 10 patches.
    const int32_t controls = withBlack ? 2 : 1;
    const int32_t perBlock = n - controls;  // patch records between two white records
    if (perBlock < 1)
        return kPDIndexRangeErr;
    const int32_t blocks = count / perBlock;
    if (blocks == 0)
        return kPDNoErr;
    const int32_t total = count + blocks * controls;

    G_COLOR* out = static_cast<G_COLOR*>(std::malloc(sizeof(G_COLOR) * size_t(total)));
    if (!out)
        return kPDMemFullErr;
    // Controls get ideal values, not measurements, and the sample number -1 sets them apart from
    // numbered patches. Their spectra take the first record's wavelength range and increment, so
    // that they match it.
    auto control = [&](G_COLOR& c, bool white) {
        std::memset(&c, 0, sizeof(c));
        PDCopyText(c.control, white ? "W" : "K");
        c.sampleId = -1;
        for (int k = 0; k < 4; ++k)
            c.device[k] = white ? 0.0f : 100.0f;
        c.lab = {white ? 100.0f : 0.0f, 0.0f, 0.0f};
        Lab2XYZ(&c.lab, &c.xyz);
        if (hasSpectra) {
            c.spectrum.start = colors[0].spectrum.start;
            c.spectrum.end = colors[0].spectrum.end;
            c.spectrum.increment = colors[0].spectrum.increment;
            const int m = spectrumSampleCount(c.spectrum);
            for (int j = 0; j < m; ++j)
                c.spectrum.samples[j] = white ? 100.0 : 0.0;
        }
    };
    int32_t at = 0;
    int32_t from = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        control(out[at++], true);
        if (withBlack)
            control(out[at++], false);
        // The last block takes the records left over.
        const int32_t take = b + 1 < blocks ? perBlock : count - from;
        for (int32_t k = 0; k < take; ++k)
            out[at++] = colors[from++];
    }
    // The new list is complete in its own memory before the set grows, because the loop above
    // still reads colors. If mAppend fails, the copy is skipped.
    const short s = mAppend(total);
    if (s == kPDNoErr)
        std::memcpy(colors, out, sizeof(G_COLOR) * size_t(total));
    std::free(out);
    return s;
}
