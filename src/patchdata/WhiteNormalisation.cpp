// Normalisation of reference data to the chart's white patch.

#include "WhiteNormalisation.h"
#include "vx_PatchdataLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/CubicSplines.h"
#include "PatchPreparationSupport.h"

using namespace patchprep;

namespace {

const float kD50[3] = {kD50_X, kD50_Y, kD50_Z};

float& comp(XYZCol& c, int k)
{
    return k == 0 ? c.X : (k == 1 ? c.Y : c.Z);
}

// Ink of a CMY(K) patch: the channel sum, truncated to an integer after each addition.
int inkOf(const float* d, int channels)
{
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
        sum = std::trunc(sum + d[c]);
    return int(sum);
}

struct WhiteBlack
{
    int32_t white = -1;
    int32_t black = -1;
    int32_t lightest = -1;
    LABCol whiteLab = {0.0f, 0.0f, 0.0f};
    LABCol blackLab = {100.0f, 0.0f, 0.0f};
    LABCol lightestLab = {0.0f, 0.0f, 0.0f};
    XYZCol W = {0.0f, 0.0f, 0.0f};
    XYZCol K = {0.0f, 0.0f, 0.0f};
    float whiteDevice[G_COLOR::cMaxChannels] = {};
    // The set whose record white is: the reference set, or the clipped records' (a white the
    // shot clipped, which the pair no longer holds).
    const CollectData* whiteSet = nullptr;
};

// White and black search. Two-set form (oneSet false): positions of the reference set whose class
// code begins with "I" are skipped, and the device set's colour space decides. One-set form: no
// patch is skipped; "CMYK" takes the darkest patch as black.
short findWhiteBlack(const CollectData* device, const CollectData* reference, bool oneSet, WhiteBlack* wb)
{
    const uint32_t space = device->colorSpace;
    const bool inked = space == kPDSigCMYK || space == kPDSigCMY;
    const int inkChannels = space == kPDSigCMYK ? 4 : 3;
    const bool byLightness = space == kPDSigRGB || (!oneSet && !inked && device->channels >= 4);
    if (!inked && !byLightness)
        return kPDUnsupportedErr;

    float lightestL = 0.0f;
    float darkestL = 100.0f;
    int mostInk = 0;
    for (int32_t i = 0; i < reference->count; ++i) {
        if (!oneSet && beginsWith(reference->colors[i].control, "I"))
            continue;
        LABCol lab;
        const short s = reference->mLAB_Entry(i, &lab);
        if (s != kPDNoErr)
            return s;
        if (lab.L > lightestL) {
            lightestL = lab.L;
            wb->lightest = i;
            wb->lightestLab = lab;
        }
        const bool darkestBlack = byLightness || (oneSet && space == kPDSigCMYK);
        if (darkestBlack && lab.L < darkestL) {
            darkestL = lab.L;
            wb->black = i;
            wb->blackLab = lab;
        }
        if (inked) {
            const int ink = inkOf(device->colors[i].device, inkChannels);
            if (ink == 0) {
                wb->white = i;
                wb->whiteLab = lab;
            }
            if (!darkestBlack && ink > mostInk) {
                mostInk = ink;
                wb->black = i;
                wb->blackLab = lab;
            }
        }
    }
    if (byLightness) {
        wb->white = wb->lightest;
        wb->whiteLab = wb->lightestLab;
    }
    Lab2XYZ(&wb->whiteLab, &wb->W);
    Lab2XYZ(&wb->blackLab, &wb->K);
    wb->whiteSet = reference;
    if (wb->white >= 0)
        std::memcpy(wb->whiteDevice, device->colors[wb->white].device, sizeof(wb->whiteDevice));
    return kPDNoErr;
}

bool holdsColorimetry(const CollectData* s)
{
    return holdsXYZ(s) || holdsLab(s);
}

// Stores XYZ and the Lab computed from it.
void storeXYZ(G_COLOR& c, const XYZCol& xyz)
{
    c.xyz = xyz;
    XYZ2Lab(&c.xyz, &c.lab);
}

// Factors of the XYZ scaling: s per component and the resulting media white P.
struct XYZScaling
{
    float s[3];
    XYZCol P;
};

// Scales the white W (less the offset k) to the target lightness; when the lightest patch is not
// the white, its luminance at the white's chromaticity is what reaches the target. false when a
// factor would not be finite and positive.
bool xyzScaling(const XYZCol& W, float k, float target, bool maintainHue, const WhiteBlack& wb,
                XYZScaling* out)
{
    float X, Y, Z;
    Lab2XYZ(target, 0.0f, 0.0f, &X, &Y, &Z);
    const float t = Y / 100.0f;
    float T[3];
    for (int c = 0; c < 3; ++c)
        T[c] = t * kD50[c];

    auto factors = [&](const float* base, float* s) {
        for (int c = 0; c < 3; ++c)
            s[c] = T[c] / (base[c] - k);
        if (maintainHue)
            std::fill(s, s + 3, *std::min_element(s, s + 3));
    };
    auto usable = [&](const float* base) {
        for (int c = 0; c < 3; ++c)
            if (!(base[c] - k > 0.0f) || !std::isfinite(base[c]))
                return false;
        return true;
    };

    const float w[3] = {W.X, W.Y, W.Z};
    if (!(T[1] > 0.0f) || !usable(w))
        return false;
    factors(w, out->s);
    float P[3];
    for (int c = 0; c < 3; ++c)
        P[c] = kD50[c] / out->s[c];

    if (wb.lightest >= 0 && wb.lightest != wb.white) {
        XYZCol M;
        Lab2XYZ(&wb.lightestLab, &M);
        const float r = M.Y / P[1];
        float base[3];
        for (int c = 0; c < 3; ++c)
            base[c] = P[c] * r;
        if (!usable(base))
            return false;
        factors(base, out->s);
        for (int c = 0; c < 3; ++c)
            P[c] = kD50[c] * r / out->s[c];
    }
    out->P = {P[0], P[1], P[2]};
    return std::isfinite(P[0]) && std::isfinite(P[1]) && std::isfinite(P[2]);
}

// Every record of the set: XYZ (stored, or from the stored Lab) becomes (c - k) * s_c. Sets holding
// XYZ are limited at 0; the Lab is recomputed. Spectra are scaled by s_Y.
void applyXYZScaling(CollectData* set, const float* s, float k)
{
    const bool xyz = holdsXYZ(set);
    for (int32_t i = 0; i < set->count; ++i) {
        G_COLOR& c = set->colors[i];
        XYZCol v = c.xyz;
        if (!xyz)
            Lab2XYZ(&c.lab, &v);
        for (int q = 0; q < 3; ++q) {
            float& x = comp(v, q);
            x = (x - k) * s[q];
            if (xyz && x < 0.0f)
                x = 0.0f;
        }
        storeXYZ(c, v);
        if (set->hasSpectra) {
            const int n = spectrumSampleCount(c.spectrum);
            for (int j = 0; j < n; ++j)
                c.spectrum.samples[j] *= s[1];
        }
    }
}

void writeOutputs(DATA_FLAGS* flags, const XYZCol& white, const XYZCol& black)
{
    flags->white_XYZ[0] = white.X;
    flags->white_XYZ[1] = white.Y;
    flags->white_XYZ[2] = white.Z;
    flags->black_XYZ[0] = black.X;
    flags->black_XYZ[1] = black.Y;
    flags->black_XYZ[2] = black.Z;
}

// Device values 0 to 2 of every position scaled by g, written into both sets.
void scaleDevice(CollectData* device, CollectData* reference, const float* g)
{
    for (int32_t i = 0; i < reference->count && i < device->count; ++i) {
        for (int c = 0; c < 3; ++c) {
            const float v = device->colors[i].device[c] * g[c];
            device->colors[i].device[c] = v;
            reference->colors[i].device[c] = v;
        }
    }
}

void printDeviceWhite(const float* d)
{
    qCDebug(vxPatchdata, "map RGB, whiteRGB = %5.2f,%5.2f,%5.2f", double(d[0]), double(d[1]), double(d[2]));
}

// Appends one record to each set: the device record with the given device values (those of the
// white patch, so that the added reference whites pair with a white device value), the reference
// record with the Lab.
short appendWhitePoint(CollectData* device, CollectData* reference, const float* whiteDevice, const LABCol& lab)
{
    int32_t d = appendRecord(device);
    if (d < 0)
        return short(d);
    int32_t r = appendRecord(reference);
    if (r < 0)
        return short(r);
    std::memcpy(device->colors[d].device, whiteDevice, sizeof(device->colors[d].device));
    std::memcpy(reference->colors[r].device, whiteDevice, sizeof(reference->colors[r].device));
    return reference->mPut_LAB_Entry(r, &lab);
}

short mapInXYZ(CollectData* D, CollectData* R, DATA_FLAGS* flags, const WhiteBlack& wb, XYZCol* white)
{
    float k = 0.0f;
    if (flags->map_black_maintain_hue)
        k = std::max({wb.K.X, wb.K.Y, wb.K.Z});
    XYZCol W = wb.W;
    float target;
    if (flags->add_white_points) {
        target = 100.0f;
    } else if (flags->fixed_white_patch) {
        target = 98.0f;
        Lab2XYZ(98.0f, 0.0f, 0.0f, &W.X, &W.Y, &W.Z);
    } else {
        target = flags->white_L;
    }
    XYZScaling sc;
    if (!xyzScaling(W, k, target, flags->map_white_maintain_hue != 0, wb, &sc))
        return kPDNoWhiteErr;
    if (!holdsColorimetry(R))
        return kPDNoColorimetryErr;

    // Device factors, checked before anything changes.
    float dw[3];
    std::memcpy(dw, wb.whiteDevice, sizeof(dw));
    if (flags->fixed_white_patch)
        dw[0] = dw[1] = dw[2] = 249.0f;
    float g[3] = {1.0f, 1.0f, 1.0f};
    if (flags->map_device_values) {
        if (flags->fixed_white_patch) {
            for (int c = 0; c < 3; ++c) {
                if (!(dw[c] > 0.0f))
                    return kPDNoWhiteErr;
                g[c] = flags->white_device[c] * 255.0f / dw[c];
            }
        } else {
            const float top = std::max({dw[0], dw[1], dw[2]});
            if (!(top > 0.0f))
                return kPDNoWhiteErr;
            g[0] = g[1] = g[2] = flags->white_device[1] * 255.0f / top;
        }
    }

    // A white the shot clipped is no record of the pair: its records stay as they are.
    const bool inPair = wb.whiteSet == R;
    float whiteDevice[G_COLOR::cMaxChannels];
    std::memcpy(whiteDevice, wb.whiteDevice, sizeof(whiteDevice));
    LABCol whiteLab = wb.whiteSet->colors[wb.white].lab;
    if (flags->fixed_white_patch) {
        std::fill(whiteDevice, whiteDevice + 3, 249.0f);
        whiteLab = {98.0f, 0.0f, 0.0f};
        if (inPair) {
            std::copy(whiteDevice, whiteDevice + 3, D->colors[wb.white].device);
            R->colors[wb.white].lab = whiteLab;
        }
    }
    if (flags->map_device_values) {
        printDeviceWhite(dw);
        scaleDevice(D, R, g);
        if (!inPair)
            for (int c = 0; c < 3; ++c)
                whiteDevice[c] *= g[c];
    }
    if (flags->add_white_points) {
        const LABCol& w = whiteLab;
        const LABCol half = {(w.L + 100.0f) / 2.0f, w.a / 2.0f, w.b / 2.0f};
        const LABCol full = {100.0f, 0.0f, 0.0f};
        if (inPair)
            std::memcpy(whiteDevice, D->colors[wb.white].device, sizeof(whiteDevice));
        short s = appendWhitePoint(D, R, whiteDevice, half);
        if (s == kPDNoErr)
            s = appendWhitePoint(D, R, whiteDevice, full);
        if (s != kPDNoErr)
            return s;
    }
    applyXYZScaling(R, sc.s, k);
    *white = sc.P;
    return kPDNoErr;
}

// The first of the lightest records of a set (not ignored) whose L* lies above L, in *lab; -1 for
// none (or no set).
int32_t lightestAbove(const CollectData* set, float L, LABCol* lab)
{
    int32_t found = -1;
    for (int32_t j = 0; set && j < set->count; ++j) {
        LABCol c;
        if (beginsWith(set->colors[j].control, "I") || set->mLAB_Entry(j, &c) != kPDNoErr || !(c.L > L))
            continue;
        found = j, *lab = c, L = c.L;
    }
    return found;
}

// The white patch of a device set and its reference set, which must pair record by record. Where
// the search finds one and the lightest of the clipped records (not ignored) is lighter still, that
// record is the white: the chart's white, which the shot clipped, as its reference holds it. The
// reference is scaled by it as by the white of an unclipped shot of the chart, so that the profile
// renders every patch relative to the chart's white whatever the exposure; the lightest patch
// left scaled to the white's place would make a grey the media white and wash every colour out.
short findPairedWhite(CollectData* D, CollectData* R, WhiteBlack* wb, const CollectData* clipped)
{
    if (D->count != R->count)
        return kPDCountsDifferErr;
    short s = findWhiteBlack(D, R, false, wb);
    if (s != kPDNoErr)
        return s;
    // Only in place of a white the search found: a set without one (no patch above L* 0) has none.
    LABCol lab;
    const int32_t j = wb->white >= 0 ? lightestAbove(clipped, wb->whiteLab.L, &lab) : -1;
    if (j >= 0) {
        wb->whiteSet = clipped;
        wb->white = j;
        wb->whiteLab = lab;
        Lab2XYZ(&wb->whiteLab, &wb->W);
        std::memcpy(wb->whiteDevice, clipped->colors[j].device, sizeof(wb->whiteDevice));
    }
    // The white is the lightest from here: no patch lies above it.
    if (wb->whiteSet != R) {
        wb->lightest = wb->white;
        wb->lightestLab = wb->whiteLab;
    }
    return wb->white < 0 ? kPDNoWhiteErr : kPDNoErr;
}

}  // namespace

bool ChartWhiteClipped(const CollectData& reference, const CollectData* clipped)
{
    LABCol lab;
    const int32_t white = lightestAbove(&reference, 0.0f, &lab);
    return white >= 0 && lightestAbove(clipped, lab.L, &lab) >= 0;
}

short LinData(CollectData** device, CollectData** reference, DATA_FLAGS* flags, const CollectData* clipped)
{
    CollectData* D = *device;
    CollectData* R = *reference;
    WhiteBlack wb;
    short s = findPairedWhite(D, R, &wb, clipped);
    if (s != kPDNoErr)
        return s;
    qCDebug(vxPatchdata, "white RGB = %5.2f, %5.2f, %5.2f, Lab = %5.2f, %5.2f, %5.2f", double(wb.whiteDevice[0]),
                 double(wb.whiteDevice[1]), double(wb.whiteDevice[2]), double(wb.whiteLab.L),
                 double(wb.whiteLab.a), double(wb.whiteLab.b));

    XYZCol white = kD50White;
    if (flags->adapt_white_to_D50) {
        XYZCol w;
        if ((s = wb.whiteSet->mXYZ_Entry(wb.white, &w)) != kPDNoErr)
            return s;
        float xw, yw, Yw;
        XYZ2xyY(w.X, w.Y, w.Z, &xw, &yw, &Yw);
        if (!(w.Y > 0.0f) || !(xw > 0.0f) || !(yw > 0.0f))
            return kPDNoWhiteErr;
        const float fx = 0.3457f / xw;
        const float fy = 0.3585f / yw;
        for (int32_t i = 0; i < R->count; ++i) {
            XYZCol v;
            if ((s = R->mXYZ_Entry(i, &v)) != kPDNoErr)
                return s;
            float x, y, Y;
            XYZ2xyY(v.X, v.Y, v.Z, &x, &y, &Y);
            xyY2XYZ(x * fx, y * fy, Y, &v.X, &v.Y, &v.Z);
            storeXYZ(R->colors[i], v);
        }
        white = w;
    } else if (flags->map_relative) {
        XYZCol w;
        if ((s = wb.whiteSet->mXYZ_Entry(wb.white, &w)) != kPDNoErr)
            return s;
        w = {w.X / kD50_X, w.Y / kD50_Y, w.Z / kD50_Z};
        if (!(w.X > 0.0f && w.Y > 0.0f && w.Z > 0.0f))
            return kPDNoWhiteErr;
        for (int32_t i = 0; i < R->count; ++i) {
            XYZCol v;
            if ((s = R->mXYZ_Entry(i, &v)) != kPDNoErr)
                return s;
            storeXYZ(R->colors[i], {v.X / w.X, v.Y / w.Y, v.Z / w.Z});
        }
        white = w;
    } else if (flags->map_in_XYZ) {
        if ((s = mapInXYZ(D, R, flags, wb, &white)) != kPDNoErr)
            return s;
    } else if (flags->map_in_LAB) {
        if (!(wb.whiteLab.L > 0.0f))
            return kPDNoWhiteErr;
        if (!holdsColorimetry(R))
            return kPDNoColorimetryErr;
        const float f = 100.0f / wb.whiteLab.L;
        for (int32_t i = 0; i < R->count; ++i) {
            LABCol lab;
            if ((s = R->mLAB_Entry(i, &lab)) != kPDNoErr)
                return s;
            lab.L *= f;
            if ((s = R->mPut_LAB_Entry(i, &lab)) != kPDNoErr)
                return s;
        }
        float X, Y, Z;
        Lab2XYZ(f, 0.0f, 0.0f, &X, &Y, &Z);
        white = {kD50_X / (X + 1.0f), kD50_Y / (Y + 1.0f), kD50_Z / (Z + 1.0f)};
    }

    std::memcpy(flags->white_device, wb.whiteDevice, sizeof(flags->white_device));
    writeOutputs(flags, white, wb.K);
    return kPDNoErr;
}

short LinData_neutral(CollectData** device, CollectData** reference, DATA_FLAGS* flags, const CollectData* clipped)
{
    CollectData* D = *device;
    CollectData* R = *reference;
    WhiteBlack wb;
    short s = findPairedWhite(D, R, &wb, clipped);
    if (s != kPDNoErr)
        return s;
    if (!holdsColorimetry(R) && !R->hasSpectra)
        return kPDNoColorimetryErr;

    XYZCol w;
    if ((s = wb.whiteSet->mXYZ_Entry(wb.white, &w)) != kPDNoErr)
        return s;
    w = {w.X / kD50_X, w.Y / kD50_Y, w.Z / kD50_Z};
    const float* dw = wb.whiteDevice;
    if (!(w.X > 0.0f && w.Y > 0.0f && w.Z > 0.0f) || !(dw[0] > 0.0f && dw[1] > 0.0f && dw[2] > 0.0f))
        return kPDNoWhiteErr;
    float g[3];
    for (int c = 0; c < 3; ++c)
        g[c] = flags->white_device[c] / dw[c];

    for (int32_t i = 0; i < R->count; ++i) {
        XYZCol v;
        if ((s = R->mXYZ_Entry(i, &v)) != kPDNoErr)
            return s;
        storeXYZ(R->colors[i], {v.X / w.X, v.Y / w.Y, v.Z / w.Z});
    }
    printDeviceWhite(dw);
    scaleDevice(D, R, g);
    writeOutputs(flags, {w.X * 100.0f / g[0], w.Y * 100.0f / g[1], w.Z * 100.0f / g[2]}, wb.K);
    return kPDNoErr;
}

short LinData(CollectData** set, DATA_FLAGS* flags)
{
    CollectData* S = *set;
    WhiteBlack wb;
    short s = findWhiteBlack(S, S, true, &wb);
    if (s != kPDNoErr)
        return s;
    if (wb.white < 0)
        return kPDNoWhiteErr;

    XYZCol white = kD50White;
    if (flags->map_in_XYZ) {
        XYZScaling sc;
        if (!xyzScaling(wb.W, 0.0f, flags->white_L, flags->map_white_maintain_hue != 0, wb, &sc))
            return kPDNoWhiteErr;
        if (!holdsColorimetry(S))
            return kPDNoColorimetryErr;
        // The black point after scaling, taken at D50 chromaticity.
        XYZCol B = {sc.s[0] * wb.K.X, sc.s[1] * wb.K.Y, sc.s[2] * wb.K.Z};
        const float kb[3] = {kD50_X * B.Y / 100.0f, B.Y, kD50_Z * B.Y / 100.0f};
        if (flags->map_black_maintain_hue && !(B.Y < 100.0f))
            return kPDNoWhiteErr;
        S->normValue = 0.0f;
        applyXYZScaling(S, sc.s, 0.0f);
        if (flags->map_black_maintain_hue) {
            LABCol bl;
            XYZ2Lab(&B, &bl);
            S->normValue = bl.L;
            for (int32_t i = 0; i < S->count; ++i) {
                G_COLOR& c = S->colors[i];
                XYZCol v = c.xyz;
                for (int q = 0; q < 3; ++q)
                    comp(v, q) = (comp(v, q) - kb[q]) * kD50[q] / (kD50[q] - kb[q]);
                storeXYZ(c, v);
            }
        }
        white = sc.P;
    } else if (flags->map_in_LAB) {
        const float range = wb.whiteLab.L - wb.blackLab.L;
        if (!(range > 0.0f))
            return kPDNoWhiteErr;
        if (!holdsColorimetry(S))
            return kPDNoColorimetryErr;
        S->normValue = 0.0f;
        const float f = 100.0f / range;
        for (int32_t i = 0; i < S->count; ++i) {
            LABCol lab;
            if ((s = S->mLAB_Entry(i, &lab)) != kPDNoErr)
                return s;
            lab.L = (lab.L - wb.blackLab.L) * f;
            if ((s = S->mPut_LAB_Entry(i, &lab)) != kPDNoErr)
                return s;
        }
        white = wb.W;
    } else {
        S->normValue = 0.0f;
    }

    writeOutputs(flags, white, wb.K);
    S->mediaWhite = white;
    S->mediaBlack = wb.K;
    return kPDNoErr;
}

short ShadeData(CollectData* first, CollectData* second)
{
    static const int32_t kControlPositions[] = {43, 46, 49, 87, 90, 93};
    for (int32_t p : kControlPositions)
        if (p < first->count)
            PDCopyText(first->colors[p].control, "LC");

    for (int32_t a = 0; a < first->count;) {
        if (a < second->count)
            first->colors[a].device[3] = second->colors[a].device[1];
        if (!std::strstr(first->colors[a].control, "LC")) {
            first->mDeleteEntry(a);
            continue;
        }
        ++a;
    }

    if (first->count == 20) {
        // Rows along y (4 knots), columns along x (5 knots), in the order of the control patches.
        static const float ky[4] = {0.0f, 3.0f, 6.0f, 9.0f};
        static const float kx[5] = {0.0f, 3.0f, 6.0f, 9.0f, 13.0f};
        float grid[20];
        float grid2[20];
        for (int k = 0; k < 20; ++k)
            grid[k] = first->colors[k].device[1];
        if (spl2init(ky, kx, grid, 4, 5, true, grid2)) {
            for (int y = 0; y <= 9; ++y) {
                for (int x = 0; x <= 13; ++x) {
                    float v;
                    const int32_t at = 10 * y + x;
                    if (at < second->count && spl2inter(ky, kx, grid, grid2, 4, 5, true, float(y), float(x), &v))
                        second->colors[at].device[3] = v;
                }
            }
        }
    }

    for (int32_t b = 1; b < second->count; ++b) {
        const G_COLOR& c = second->colors[b];
        if (std::strstr(c.control, "LC"))
            qCDebug(vxPatchdata, "Shading deviation %d = %5.2f", int(b), double(c.device[1] / c.device[3]));
    }
    return kPDNoErr;
}
