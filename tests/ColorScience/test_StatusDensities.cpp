// Status densities, the specular conversion, the 31-value D50 colorimetry (against ArgyllCMS's
// spec2cie on colord's CIE test-colour samples, reference and generator in data/) and the
// spectrum search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "ColorScience/ColorConversions.h"
#include "FlatSpectrum.h"
#include "ColorScience/DeltaE.h"
#include "ColorScience/StatusDensities.h"

namespace {

using StatusFn = short (*)(const SPECTRUM*, CMYKCol*);

}  // namespace

TEST(StatusDensities, FlatSpectraInEveryStatus)
{
    for (StatusFn f : {Spectral2StatusT, Spectral2StatusE, Spectral2StatusA}) {
        CMYKCol d;
        SPECTRUM white = flatSpectrum(100), onePercent = flatSpectrum(1), black = flatSpectrum(0);
        ASSERT_EQ(f(&white, &d), 0);
        for (float v : {d.C, d.M, d.Y, d.K})
            EXPECT_NEAR(v, 0.0f, 1e-5f);
        ASSERT_EQ(f(&onePercent, &d), 0);
        for (float v : {d.C, d.M, d.Y, d.K})
            EXPECT_NEAR(v, 2.0f, 1e-5f);
        // Black and negative noise: the factor is held at 1e-6, a density of 6.
        ASSERT_EQ(f(&black, &d), 0);
        for (float v : {d.C, d.M, d.Y, d.K})
            EXPECT_FLOAT_EQ(v, 6.0f);
        SPECTRUM negative = flatSpectrum(-3);
        ASSERT_EQ(f(&negative, &d), 0);
        EXPECT_TRUE(std::isfinite(d.C) && std::isfinite(d.K));
        // Finer grids are read at the 10 nm points; wider ranges are cut.
        SPECTRUM fine = flatSpectrum(1, 380, 730, 5);
        ASSERT_EQ(f(&fine, &d), 0);
        EXPECT_NEAR(d.M, 2.0f, 1e-5f);
    }
    for (const auto& t : {StatusT_400_700, StatusE_400_700, StatusA_400_700})
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 31; ++k)
                sum += t[k][c];
            EXPECT_EQ(sum, 100000.0);
        }
}

// A 10 % band at one wavelength in a 100 % spectrum: the density gives that row's weight,
// -log10(1 - 0.9 W / 100000). Expected weights are the ISO 5-3 products (antilogs, peak 100) at
// that wavelength over the column's sum from 400 to 700 nm: status T blue sums 709.16, green
// 524.33, red 312.87; visual 1056.48.
TEST(StatusDensities, TenPercentBandReadsEachRow)
{
    struct Row
    {
        int nm;
        double blue, green, red, visual;
    };
    const Row rows[] = {
        {400, 6.00 / 709.16, 0, 0, 0.01 / 1056.48},
        {460, 100.0 / 709.16, 0, 0, 2.22 / 1056.48},
        {530, 0.20 / 709.16, 100.0 / 524.33, 0, 66.83 / 1056.48},
        {600, 0, 0.70 / 524.33, 100.0 / 312.87, 79.80 / 1056.48},
        {700, 0, 0, 0.05 / 312.87, 0.80 / 1056.48},
    };
    for (const Row& r : rows) {
        SPECTRUM s = flatSpectrum(100);
        s.samples[(r.nm - 400) / 10] = 10;
        CMYKCol d;
        ASSERT_EQ(Spectral2StatusT(&s, &d), 0);
        auto density = [](double w) { return -std::log10(1.0 - 0.9 * w); };
        // Whole-number weights: within 1 of 100000 w.
        EXPECT_NEAR(d.Y, density(r.blue), 1e-5) << r.nm;
        EXPECT_NEAR(d.M, density(r.green), 1e-5) << r.nm;
        EXPECT_NEAR(d.C, density(r.red), 1e-5) << r.nm;
        EXPECT_NEAR(d.K, density(r.visual), 1e-5) << r.nm;
    }
    // Status E differs from T in blue only; status A's red starts at 600 nm.
    SPECTRUM s = flatSpectrum(100);
    s.samples[4] = 10;  // 440 nm: the peak of E's blue, not of T's
    CMYKCol t, e;
    Spectral2StatusT(&s, &t);
    Spectral2StatusE(&s, &e);
    EXPECT_GT(e.Y, t.Y);
    EXPECT_EQ(e.M, t.M);
    EXPECT_EQ(StatusA_400_700[19][2], 0.0f);
    EXPECT_GT(StatusA_400_700[20][2], 0.0f);
}

TEST(StatusDensities, UnmappableSpectraWriteNothing)
{
    const SPECTRUM cases[] = {flatSpectrum(50, 400, 700, 20), flatSpectrum(50, 400, 700, 3), flatSpectrum(50, 410, 700),
                              flatSpectrum(50, 400, 690), flatSpectrum(50, 0, 0, 0), flatSpectrum(50, 401, 701, 5)};
    for (StatusFn f : {Spectral2StatusT, Spectral2StatusE, Spectral2StatusA, Spectral2StatusI})
        for (const SPECTRUM& s : cases) {
            CMYKCol d = {7, 7, 7, 7};
            EXPECT_EQ(f(&s, &d), kSpectralUnsupported) << s.start << " " << s.increment;
            EXPECT_EQ(d.C, 7.0f);
            EXPECT_EQ(d.K, 7.0f);
        }
    SPECTRUM white = flatSpectrum(100);
    CMYKCol d = {7, 7, 7, 7};
    EXPECT_EQ(Spectral2StatusI(&white, &d), kSpectralUnsupported);
    EXPECT_EQ(d.Y, 7.0f);
}

TEST(StatusDensities, SpecularExcluded)
{
    SPECTRUM in = flatSpectrum(100, 380, 780, 10), out;
    ASSERT_EQ(Spin2Spex(&in, &out), 0);
    EXPECT_NEAR(out.samples[2], 96.43, 1e-4);   // 400 nm
    EXPECT_NEAR(out.samples[37], 96.25, 1e-4);  // 750 nm
    EXPECT_EQ(out.increment, 10);

    // Any increment: every sample inside 380-780 nm corrected (linear between the 5 nm rows),
    // those outside kept.
    SPECTRUM odd = flatSpectrum(100, 360, 800, 4);
    ASSERT_EQ(Spin2Spex(&odd, &out), 0);
    EXPECT_EQ(out.samples[0], 100.0);              // 360 nm
    EXPECT_NEAR(out.samples[5], 96.43, 1e-4);      // 380 nm
    EXPECT_NEAR(out.samples[10], 96.43, 1e-4);     // 400 nm
    EXPECT_NEAR(out.samples[13], 96.426, 1e-4);    // 412 nm: 2/5 of the way to 3.58 %
    EXPECT_NEAR(out.samples[98], 96.25, 1e-4);     // 752 nm
    EXPECT_NEAR(out.samples[105], 96.25, 1e-4);    // 780 nm
    EXPECT_EQ(out.samples[106], 100.0);            // 784 nm
    EXPECT_EQ(spectrumSampleCount(out), spectrumSampleCount(odd));

    SPECTRUM broken = flatSpectrum(100, 700, 400, 10);
    out = flatSpectrum(1);
    EXPECT_EQ(Spin2Spex(&broken, &out), kSpectralUnsupported);
    EXPECT_EQ(out.samples[0], 1.0);
}

TEST(StatusDensities, ThirtyOneValuesUnderD50)
{
    float v[31];
    for (float& x : v)
        x = 100;
    XYZCol xyz;
    ASSERT_EQ(Spectral2XYZ(v, &xyz, 0), 0);
    EXPECT_NEAR(xyz.X, 96.421f, 0.002f);
    EXPECT_NEAR(xyz.Y, 99.997f, 0.002f);
    EXPECT_NEAR(xyz.Z, 82.524f, 0.002f);

    std::ifstream in(VX_TEST_DATA_DIR "/spectra_tcs_spec2cie.txt");
    ASSERT_TRUE(in);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind, name;
        s >> kind >> name;
        if (kind != "tcs")
            continue;
        for (float& x : v)
            s >> x;
        LABCol ref;
        s >> ref.L >> ref.a >> ref.b;
        ASSERT_EQ(Spectral2XYZ(v, &xyz, 0), 0);
        LABCol lab;
        XYZ2Lab(&xyz, &lab);
        EXPECT_LT(DeltaE2000(ref, lab, nullptr), 0.5f) << name;
        ++n;
    }
    EXPECT_EQ(n, 15);
}

TEST(StatusDensities, SpectrumSearch)
{
    SPECTRUM d50 = {};
    ASSERT_EQ(Illu2Spectral(&IlluminantD50, &d50), 0);
    // Targets from real spectra: a grey, a red and a blue.
    const double grey = 40, redLow = 8, redHigh = 70, blueHigh = 50, blueLow = 6;
    SPECTRUM sources[3] = {flatSpectrum(grey), flatSpectrum(redLow), flatSpectrum(blueLow)};
    for (int k = 20; k < 31; ++k)
        sources[1].samples[k] = redHigh;
    for (int k = 0; k < 10; ++k)
        sources[2].samples[k] = blueHigh;
    for (const SPECTRUM& src : sources) {
        XYZCol target;
        LABCol targetLab;
        ASSERT_EQ(Spectral2XYZLAB(&src, &target, &targetLab, &d50), 0);
        SPECTRUM out = {};
        ASSERT_EQ(XYZ2Spectral_iterate(&target, &out, &d50, Observers, 0), 0);
        EXPECT_EQ(out.start, 400);
        EXPECT_EQ(out.end, 700);
        EXPECT_EQ(out.increment, 10);
        XYZCol xyz;
        LABCol lab;
        ASSERT_EQ(Spectral2XYZLAB(&out, &xyz, &lab, &d50), 0);
        EXPECT_LT(DeltaE2000(targetLab, lab, nullptr), 6.0f);
        for (int k = 0; k < 31; ++k)
            EXPECT_LE(out.samples[k], 400.0);
    }

    // Refusals leave out as it was.
    SPECTRUM out = flatSpectrum(3);
    const XYZCol bad = {std::numeric_limits<float>::quiet_NaN(), 10, 10};
    EXPECT_EQ(XYZ2Spectral_iterate(&bad, &out, &d50, Observers, 0), kSpectralUnsupported);
    SPECTRUM dark = flatSpectrum(0, 380, 780, 5);
    const XYZCol grey20 = {19.3f, 20, 16.5f};
    EXPECT_EQ(XYZ2Spectral_iterate(&grey20, &out, &dark, Observers, 0), kSpectralUnsupported);
    EXPECT_EQ(out.samples[0], 3.0);
    EXPECT_EQ(out.start, 400);
    // A target lighter than any reflectance up to 200 % ends the flat search there.
    const XYZCol glare = {5000, 5000, 5000};
    ASSERT_EQ(XYZ2Spectral_iterate(&glare, &out, &d50, Observers, 0), 0);
    EXPECT_LE(out.samples[15], 400.0);
}
