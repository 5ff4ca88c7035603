// Spectral colorimetry: the built-in tables against their published sums and white points, the
// four integration methods, and resampling, extension and refinement of spectra.

#include "FlatSpectrum.h"
#include "Spectra.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

XYZCol whiteOf(short illuminant, short observer)
{
    SPECTRUM ill = {};
    EXPECT_EQ(Illu2Spectral(Illuminants[illuminant], &ill), kSpectralOK);
    XYZCol w;
    EXPECT_EQ(Spectral2XYZ(&ill, &w, Observers, observer), kSpectralOK);
    return {w.X * 100.0f / w.Y, 100.0f, w.Z * 100.0f / w.Y};
}

}  // namespace

TEST(Spectra, ObserverTables)
{
    struct Sums { short index; const char* name; double x, y, z; };
    // Column sums of the 5 nm tables from 360 to 780 nm.
    for (const Sums& c : {Sums{0, "2", 21.3727, 21.3711, 21.3776}, Sums{1, "10", 23.3294, 23.3324, 23.3345}}) {
        const XYZ_COEFFS* o = Observers[c.index];
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->name, c.name);
        EXPECT_EQ(o->start, 360);
        EXPECT_EQ(o->end, 780);
        EXPECT_EQ(o->increment, 5);
        double sx = 0, sy = 0, sz = 0;
        for (int k = 0; k < 85; ++k) {
            sx += o->cmf[k][0];
            sy += o->cmf[k][1];
            sz += o->cmf[k][2];
        }
        EXPECT_NEAR(sx, c.x, 5e-5) << c.name;
        EXPECT_NEAR(sy, c.y, 5e-5) << c.name;
        EXPECT_NEAR(sz, c.z, 5e-5) << c.name;
    }
    EXPECT_EQ(Observers[2], nullptr);

    struct Row { short obs; int nm; float x, y, z; };
    const Row rows[] = {
        {0, 360, 0, 0, 0.0002f}, {0, 375, 0.0007f, 0, 0.0033f}, {0, 400, 0.0143f, 0.0004f, 0.0679f},
        {0, 555, 0.5121f, 1.0f, 0.0057f}, {0, 600, 1.0622f, 0.631f, 0.0008f}, {0, 780, 0, 0, 0},
        {1, 375, 0, 0, 0.0002f}, {1, 380, 0.0002f, 0, 0.0007f}, {1, 555, 0.6161f, 0.9991f, 0.0011f},
        {1, 600, 1.124f, 0.6583f, 0},
    };
    for (const Row& r : rows) {
        const float* v = Observers[r.obs]->cmf[(r.nm - 360) / 5];
        EXPECT_FLOAT_EQ(v[0], r.x) << r.obs << " " << r.nm;
        EXPECT_FLOAT_EQ(v[1], r.y) << r.obs << " " << r.nm;
        EXPECT_FLOAT_EQ(v[2], r.z) << r.obs << " " << r.nm;
    }
}

TEST(Spectra, IlluminantTables)
{
    struct Value { short index; int nm; float value; };
    const Value values[] = {
        {0, 300, 1.0f},     {0, 830, 1.0f},     {1, 300, 0.93f},    {1, 380, 9.80f},
        {1, 700, 198.26f},  {1, 830, 261.6f},   {2, 380, 22.40f},   {2, 560, 102.80f},
        {2, 780, 87.00f},   {3, 300, 0.02f},    {3, 460, 123.10f},  {3, 785, 78.91f},
        {3, 830, 74.44f},   {4, 380, 24.49f},   {4, 400, 49.31f},   {4, 700, 91.60f},
        {4, 780, 78.27f},   {5, 460, 100.46f},  {5, 780, 71.82f},   {6, 400, 82.75f},
        {6, 555, 102.02f},  {6, 780, 63.38f},   {7, 320, 29.81f},   {7, 460, 132.36f},
        {7, 780, 58.32f},   {8, 380, 1.18f},    {8, 435, 34.98f},   {8, 545, 24.88f},
        {8, 780, 0.27f},    {9, 380, 10.08f},   {9, 750, 0.2f},
    };
    for (const Value& v : values) {
        const ILLUM_COEFFS* c = Illuminants[v.index];
        ASSERT_GE(v.nm, c->start);
        ASSERT_LE(v.nm, c->end);
        EXPECT_FLOAT_EQ(c->values[(v.nm - c->start) / c->increment], v.value)
            << c->name << " " << v.nm;
    }
    const char* names[] = {"SE", "A", "B", "C", "D50", "D55", "D65", "D75", "F2", "UV"};
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(Illuminants[i]->name, names[i]);
    EXPECT_EQ(Illuminants[10], nullptr);
    EXPECT_EQ(Illuminants[kIlluminantD50], &IlluminantD50);

    // White points of the illuminants under the 2-degree observer (CIE 15 / ASTM E308 values):
    // an independent check of both tables.
    struct White { short index; float X, Z; };
    for (const White& w : {White{1, 109.85f, 35.58f}, White{3, 98.07f, 118.22f},
                           White{4, 96.42f, 82.52f}, White{5, 95.68f, 92.14f},
                           White{6, 95.05f, 108.88f}, White{7, 94.97f, 122.61f},
                           White{8, 99.19f, 67.39f}}) {
        const XYZCol c = whiteOf(w.index, 0);
        EXPECT_NEAR(c.X, w.X, 0.06) << Illuminants[w.index]->name;
        EXPECT_NEAR(c.Z, w.Z, 0.06) << Illuminants[w.index]->name;
    }
    // 10-degree D65: 94.81, 100, 107.32.
    const XYZCol d65_10 = whiteOf(6, 1);
    EXPECT_NEAR(d65_10.X, 94.81f, 0.06);
    EXPECT_NEAR(d65_10.Z, 107.32f, 0.06);
}

TEST(Spectra, PerfectReflectorAndFlatSpectra)
{
    // 380 to 730 nm at 10 nm, extended to the observer's 360 to 780 nm: L* 100 under D50/2.
    const SPECTRUM white = flatSpectrum(100, 380, 730, 10);
    XYZCol xyz;
    LABCol lab;
    ASSERT_EQ(Spectral2XYZLAB(&white, &xyz, &lab), kSpectralOK);
    EXPECT_NEAR(lab.L, 100.0f, 1e-3);
    EXPECT_NEAR(lab.a, 0.0f, 1e-3);
    EXPECT_NEAR(lab.b, 0.0f, 1e-3);
    EXPECT_NEAR(xyz.Y, 100.0f, 1e-3);
    EXPECT_NEAR(xyz.X, 96.42f, 0.06);
    LABCol hunter;
    SPECTRUM d50 = {};
    Illu2Spectral(&IlluminantD50, &d50);
    ASSERT_EQ(Spectral2XYZHunterLAB(&white, &xyz, &hunter, &d50, Observers, 0), kSpectralOK);
    EXPECT_NEAR(hunter.L, 100.0f, 1e-3);
    EXPECT_NEAR(hunter.a, 0.0f, 1e-2);
    // A grey of 18 %: L* = 116 * 0.18^(1/3) - 16 = 49.50.
    const SPECTRUM grey = flatSpectrum(18, 380, 730, 10);
    ASSERT_EQ(Spectral2XYZLAB(&grey, &xyz, &lab), kSpectralOK);
    EXPECT_NEAR(lab.L, 49.496f, 2e-3);

    // Equal energy: a flat 50 gives 50, 50, 50.
    const SPECTRUM fifty = flatSpectrum(50, 380, 780, 5);
    ASSERT_EQ(Spectral2XYZ(&fifty, &xyz, Observers, 0), kSpectralOK);
    EXPECT_NEAR(xyz.X, 50.0f, 1e-4);
    EXPECT_NEAR(xyz.Y, 50.0f, 1e-4);
    EXPECT_NEAR(xyz.Z, 50.0f, 1e-4);

    // The table methods do not normalise the illuminant: D50 leaves a perfect reflector a little
    // below Y = 100 (its power weighted by y-bar is below 100), the direct form agrees at 10 nm,
    // and the spectrum form with normalisation gives exactly 100.
    const SPECTRUM full = flatSpectrum(100, 360, 780, 10);
    XYZCol t, d, s;
    ASSERT_EQ(Spectral2XYZ(&full, &t), kSpectralOK);
    ASSERT_EQ(Spectral2XYZ(&full, &d, true), kSpectralOK);
    ASSERT_EQ(Spectral2XYZ(&full, &s, false), kSpectralOK);
    EXPECT_GT(t.Y, 95.0f);
    EXPECT_LT(t.Y, 100.0f);
    EXPECT_NEAR(d.Y, t.Y, 0.2f);
    EXPECT_NEAR(s.Y, 100.0f, 1e-3);
    EXPECT_NEAR(t.X / t.Y, 0.9642f, 1e-3);

    // 20 nm data are refined first and land where the 10 nm data do.
    const SPECTRUM coarse = flatSpectrum(100, 380, 720, 20);
    XYZCol c20;
    ASSERT_EQ(Spectral2XYZLAB(&coarse, &c20, &lab), kSpectralOK);
    EXPECT_NEAR(lab.L, 100.0f, 0.05f);

    // Lab back to XYZ against the illuminant's own (unscaled) white.
    XYZCol whiteE, back;
    ASSERT_EQ(Spectral2XYZ(&d50, &whiteE, Observers, 0), kSpectralOK);
    const LABCol l100{100, 0, 0};
    ASSERT_EQ(Lab2XYZ(&l100, &back, &d50, Observers, 0), kSpectralOK);
    EXPECT_NEAR(back.X, whiteE.X, 1e-3);
    EXPECT_NEAR(back.Y, whiteE.Y, 1e-3);
}

TEST(Spectra, UnsupportedGridsGiveAStatus)
{
    // 2 nm data fit no observer step: every method says so instead of returning 0, 0, 0.
    const SPECTRUM fine = flatSpectrum(50, 400, 640, 2);
    SPECTRUM d50 = {};
    Illu2Spectral(&IlluminantD50, &d50);
    XYZCol xyz{1, 1, 1};
    LABCol lab{7, 7, 7};
    EXPECT_EQ(Spectral2XYZ(&fine, &xyz, Observers, 0), kSpectralUnsupported);
    EXPECT_EQ(Spectral2XYZ(&fine, &xyz), kSpectralUnsupported);
    EXPECT_EQ(Spectral2XYZ(&fine, &xyz, true), kSpectralUnsupported);
    EXPECT_EQ(Spectral2XYZ(&fine, &xyz, false), kSpectralUnsupported);
    EXPECT_EQ(Spectral2XYZ(&fine, &xyz, &d50, Observers, 0), kSpectralUnsupported);
    EXPECT_EQ(Spectral2XYZLAB(&fine, &xyz, &lab), kSpectralUnsupported);
    EXPECT_EQ(lab.L, 7.0f);  // untouched
    EXPECT_EQ(xyz.X, 0.0f);

    // A grid read from a file is never trusted.
    SPECTRUM broken = flatSpectrum(50, 400, 700, 10);
    broken.increment = 0;
    EXPECT_EQ(Spectral2XYZ(&broken, &xyz), kSpectralUnsupported);
    broken = flatSpectrum(50, 400, 700, 10);
    broken.end = 4000;  // 361 samples claimed
    EXPECT_EQ(Spectral2XYZ(&broken, &xyz, Observers, 0), kSpectralUnsupported);
    // No wavelength in common with the observer.
    const SPECTRUM infrared = flatSpectrum(50, 800, 900, 5);
    EXPECT_EQ(Spectral2XYZ(&infrared, &xyz, Observers, 0), kSpectralUnsupported);

    // Indices past the tables.
    const SPECTRUM ok = flatSpectrum(50, 380, 730, 10);
    EXPECT_EQ(Spectral2XYZ(&ok, &xyz, Illuminants, 10, Observers, 0), kSpectralIndexOutOfRange);
    EXPECT_EQ(Spectral2XYZ(&ok, &xyz, Illuminants, 4, Observers, 2), kSpectralIndexOutOfRange);
    EXPECT_EQ(Spectral2XYZ(&ok, &xyz, Observers, -1), kSpectralIndexOutOfRange);
    EXPECT_EQ(Spectral2XYZ(&ok, &xyz, Illuminants, 6, Observers, 1), kSpectralOK);
}

TEST(Spectra, ResampleExtendAndRefine)
{
    // 400 and 420 nm at 10 and 30: the midpoint at 410 is 20, 31 samples in all.
    SPECTRUM s = flatSpectrum(0, 400, 700, 20);
    s.samples[0] = 10;
    s.samples[1] = 30;
    ASSERT_EQ(Spectral20toSpectral10(&s), kSpectralOK);
    EXPECT_EQ(s.increment, 10);
    EXPECT_EQ(spectrumSampleCount(s), 31);
    EXPECT_EQ(s.samples[1], 20.0);
    EXPECT_EQ(s.samples[2], 30.0);
    EXPECT_EQ(s.samples[3], 15.0);
    SPECTRUM same = s;
    ASSERT_EQ(Spectral20toSpectral10(&same), kSpectralOK);  // not 20 nm: nothing happens
    EXPECT_EQ(same.increment, 10);
    ASSERT_EQ(Spectral10toSpectral5(&s), kSpectralOK);
    EXPECT_EQ(spectrumSampleCount(s), 61);
    EXPECT_EQ(Spectral10toSpectral5(&s), kSpectralOK);  // now 5 nm
    SPECTRUM longOne = flatSpectrum(1, 380, 780, 5);
    longOne.increment = 10;
    longOne.end = 380 + 80 * 10;  // 81 samples: 161 would not fit
    EXPECT_EQ(Spectral10toSpectral5(&longOne), kSpectralUnsupported);
    EXPECT_EQ(longOne.increment, 10);

    // Picking every second sample from 400 nm on.
    SPECTRUM r = flatSpectrum(0, 380, 730, 5);
    for (int k = 0; k < 71; ++k)
        r.samples[k] = 380 + 5 * k;  // the sample is its own wavelength
    ASSERT_EQ(Spectral2Spectral(&r, 400, 700, 10), kSpectralOK);
    EXPECT_EQ(spectrumSampleCount(r), 31);
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(r.samples[k], 400 + 10 * k) << k;
    EXPECT_EQ(Spectral2Spectral(&r, 400, 700, 15), kSpectralUnsupported);  // not a multiple
    EXPECT_EQ(Spectral2Spectral(&r, 400, 3000, 10), kSpectralUnsupported);  // too many

    // Extension repeats the end samples.
    SPECTRUM e = flatSpectrum(0, 380, 730, 10);
    for (int k = 0; k < 36; ++k)
        e.samples[k] = 380 + 10 * k;
    ASSERT_EQ(SpectralExpand(&e, 360, 780), kSpectralOK);
    EXPECT_EQ(e.start, 360);
    EXPECT_EQ(e.end, 780);
    EXPECT_EQ(spectrumSampleCount(e), 43);
    EXPECT_EQ(e.samples[0], 380);
    EXPECT_EQ(e.samples[1], 380);
    EXPECT_EQ(e.samples[2], 380);
    EXPECT_EQ(e.samples[3], 390);
    EXPECT_EQ(e.samples[37], 730);
    for (int k = 38; k < 43; ++k)
        EXPECT_EQ(e.samples[k], 730);
}

TEST(Spectra, CurveRefinementFollowsSmoothData)
{
    // A smooth reflectance at 20 nm: the curve's midpoints lie closer to the true values than
    // the straight-line means, and within the 16-bit curve's resolution of them on a line.
    auto truth = [](double nm) { return 50.0 + 35.0 * std::sin((nm - 400.0) / 60.0); };
    SPECTRUM s = flatSpectrum(0, 400, 700, 20);
    for (int k = 0; k < 16; ++k)
        s.samples[k] = truth(400 + 20 * k);
    SPECTRUM linear = s, curved = s;
    ASSERT_EQ(Spectral20toSpectral10(&linear), kSpectralOK);
    ASSERT_EQ(Spectral20toSpectral10c(&curved), kSpectralOK);
    EXPECT_EQ(curved.increment, 10);
    EXPECT_EQ(spectrumSampleCount(curved), 31);
    double errLinear = 0, errCurve = 0;
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(curved.samples[2 * k], s.samples[k]);
        const double t = truth(410 + 20 * k);
        errLinear += std::fabs(linear.samples[2 * k + 1] - t);
        errCurve += std::fabs(curved.samples[2 * k + 1] - t);
    }
    EXPECT_LT(errCurve, errLinear);
    EXPECT_LT(errCurve / 15, 0.5);

    SPECTRUM ramp = flatSpectrum(0, 400, 700, 20);
    for (int k = 0; k < 16; ++k)
        ramp.samples[k] = 10 + 5 * k;
    ASSERT_EQ(Spectral20toSpectral10c(&ramp), kSpectralOK);
    for (int k = 0; k < 15; ++k)
        EXPECT_NEAR(ramp.samples[2 * k + 1], 12.5 + 5 * k, 0.02) << k;
    SPECTRUM tenNm = flatSpectrum(40, 400, 700, 10);
    ASSERT_EQ(Spectral10toSpectral5c(&tenNm), kSpectralOK);
    EXPECT_EQ(tenNm.increment, 5);
    EXPECT_NEAR(tenNm.samples[31], 40.0, 0.01);
}
