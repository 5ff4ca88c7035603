// The spectral variant of the polynomial model: an exact fit of spectra that are linear in the
// device values, the expansion of the spectral side, its refusals, and the tables it fills.

#include "PolySpectral.h"

#include "ColorScience/IccSignature.h"
#include "PolyTestSupport.h"
#include "ProfileDataRecords.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchDataCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Both ends count: (730 - 380) / 10 + 1 = 36.
constexpr int kBands = 36;  // 380 .. 730 nm in steps of 10

SPECTRUM grid36()
{
    SPECTRUM s{};
    s.start = 380;
    s.end = 730;
    s.increment = 10;
    return s;
}

// Reflectance of band k as a linear function of R, G, B (0 .. 1).
double linearBand(int k, double r, double g, double b)
{
    // t runs from 0 at the first band to 1 at the last, so red fades out as blue comes in. White
    // gives 0.6 * (1 - t) + 0.3 + 0.6 * t = 0.9 in every band, which keeps the reflectances below
    // 1.
    const double t = k / double(kBands - 1);
    return 0.6 * (1 - t) * r + 0.3 * g + 0.6 * t * b;
}

// 6 x 6 x 6 device colours with spectra that are linear in them.
struct Sets
{
    CollectData device, reference;

    // steps must be at least 2, since the device values are divided by steps - 1. Six steps give
    // 216 patches, enough for the 55 terms of an order-5 fit, with device values 51 apart.
    explicit Sets(int steps = 6)
    {
        const int n = steps * steps * steps;
        device.colorSpace = kPDSigRGB;
        device.channels = 3;
        device.mAllocate(n);
        reference.colorSpace = kPDSigXYZ;
        reference.hasSpectra = true;
        reference.mAllocate(n);
        int p = 0;
        // Blue runs fastest and p advances with it, so a device colour and its spectrum share one
        // index. That index is all that pairs the two sets.
        for (int r = 0; r < steps; ++r)
            for (int g = 0; g < steps; ++g)
                for (int b = 0; b < steps; ++b, ++p) {
                    const float v[3] = {r * 255.0f / (steps - 1), g * 255.0f / (steps - 1), b * 255.0f / (steps - 1)};
                    std::copy(v, v + 3, device.colors[p].device);
                    SPECTRUM& s = reference.colors[p].spectrum;
                    s = grid36();
                    // Spectra are stored in percent, while linearBand works on 0 .. 1; hence the
                    // factor 100 and the division of the device values by 255.
                    for (int k = 0; k < kBands; ++k) s.samples[k] = 100.0 * linearBand(k, v[0] / 255, v[1] / 255, v[2] / 255);
                }
    }
};

struct SpectralTable
{
    std::vector<uint16_t> values;
    CLUT clut{};

    // As the values have 16 bits, the declared size is twice their count. missingBytes lowers that
    // size while the vector stays complete, and the filler 0xABCD reveals any write.
    SpectralTable(int g, int valuesPerPoint, long missingBytes = 0)
    {
        const long n = long(g) * g * g;
        values.assign(size_t(n * valuesPerPoint), 0xABCD);
        clut.type = iccSignature("mft2");
        clut.grid_points = int16_t(g);
        clut.grid = values.data();
        clut.grid_bytes = uint32_t(n * valuesPerPoint * 2 - missingBytes);
    }
};

// An order-5 model whose every band is the mean of R, G and B: flat spectra.
struct FlatModel
{
    short status = 0;
    PolyData poly{5, &status};
    float gamma[8] = {1, 1, 1, 1, 1, 1, 1, 1};

    FlatModel()
    {
        // A row is an output and a column a term, stored row by row. The first three terms are R,
        // G and B themselves, so a third in each gives their mean. The rows from 36 on stay zero
        // because there are no bands for them.
        std::vector<double> rows(55 * 55, 0.0);
        for (int b = 0; b < kBands; ++b)
            for (int c = 0; c < 3; ++c) rows[size_t(b * 55 + c)] = 1.0 / 3.0;
        MatrixPtr m = makeMatrix(55, 55, rows);
        poly.mSetTransform(m.get(), gamma);
    }
};

} // namespace

TEST(PolySpectral, LinearSpectraFitExactlyWithTheBandsExpandedToTheTermCount)
{
    Sets sets;
    short status = 0;
    PolyData poly(5, &status);
    ASSERT_EQ(status, 0);
    float gamma[3] = {1, 1, 1};
    DeltaE_Report report{};
    ASSERT_EQ(poly.mComputePolySpectral(&sets.device, &sets.reference, gamma, &report, 0, false), 0);
    EXPECT_NEAR(report.mean, 0.0, 1e-3);
    EXPECT_NEAR(report.max, 0.0, 1e-3);

    // 36 bands are fewer than 55 terms: degree 2 is needed, cut at row 54. Rows 36 .. 54 are the
    // first 19 products of band 0 with bands 0 .. 18.
    MatrixPtr column = makeMatrix(55, 1);
    const double rgb[3] = {0.3, 0.7, 0.5};
    for (int k = 0; k < 3; ++k) column->data[k][0] = rgb[k];
    // Columns 0 .. 2 of the terms are the device values on the scale 0 .. 1; this call derives the
    // other 52 from them. They must be in place before fitted reads the column.
    GenerateDMatrix(column.get(), 3, 5);
    auto fitted = [&](int row) {
        double v = 0.0;
        for (int j = 0; j < 55; ++j) v += poly.transform->data[row][j] * column->data[j][0];
        return v;
    };
    for (int k = 0; k < kBands; ++k) EXPECT_NEAR(fitted(k), linearBand(k, rgb[0], rgb[1], rgb[2]), 1e-6) << k;
    // Band 0 is 0.6 * 0.3 + 0.3 * 0.7 = 0.39 for this colour, so row 36, band 0 times itself, must
    // give 0.1521.
    const double b0 = linearBand(0, rgb[0], rgb[1], rgb[2]);
    for (int j = 0; j < 19; ++j)
        EXPECT_NEAR(fitted(36 + j), b0 * linearBand(j, rgb[0], rgb[1], rgb[2]), 1e-6) << 36 + j;

    // The fitted model gives the spectra back for single colours.
    RGBCol colour = {76.5f, 178.5f, 127.5f};
    SPECTRUM out = grid36();
    ASSERT_EQ(poly.mRGB2Spectral(&colour, &out, 1, gamma), 0);
    EXPECT_EQ(out.increment, 10);
    for (int k = 0; k < kBands; ++k) EXPECT_NEAR(out.samples[k], 100.0 * linearBand(k, 0.3, 0.7, 0.5), 1e-3);
    EXPECT_EQ(poly.mRGB2Spectral(&colour, &out, 0, gamma), 0);
}

TEST(PolySpectral, RefusalsComeBeforeAnyWork)
{
    short status = 0;
    PolyData order5(5, &status), order1(1, &status);
    float gamma[3] = {1, 1, 1};
    DeltaE_Report report{};
    {
        // Every case builds its own sets, because the change that provokes one refusal would
        // otherwise carry over into the next.
        Sets sets(2);
        sets.reference.hasSpectra = false;
        EXPECT_EQ(order5.mComputePolySpectral(&sets.device, &sets.reference, gamma, &report, 0, false), kPolyNoSpectraErr);
    }
    {
        Sets sets(2);
        sets.reference.mAllocate(0);
        // Set again after the allocation so that the missing patches, and not missing spectra, are
        // what gets refused.
        sets.reference.hasSpectra = true;
        EXPECT_EQ(order5.mComputePolySpectral(&sets.device, &sets.reference, gamma, &report, 0, false), kPolyEmptyErr);
    }
    {
        Sets sets(2);
        sets.device.mAppend(sets.device.count + 1);
        EXPECT_EQ(order5.mComputePolySpectral(&sets.device, &sets.reference, gamma, &report, 0, false),
                  kPolyCountMismatchErr);
    }
    {
        Sets sets(2);  // 36 bands, 3 terms
        EXPECT_EQ(order1.mComputePolySpectral(&sets.device, &sets.reference, gamma, &report, 0, false),
                  kPolyUnsupportedSpaceErr);
    }
    {
        Sets sets(2);
        sets.reference.colors[5].spectrum.increment = 5;
        // 380 + 35 * 5 = 555, so this spectrum still has 36 bands and differs from the others in
        // its grid alone. It is patch 5 of 8, so a look at the first patch would not find it.
        sets.reference.colors[5].spectrum.end = 555;
        EXPECT_EQ(order5.mComputePolySpectral(&sets.device, &sets.reference, gamma, &report, 0, false),
                  kPolyUnsupportedSpaceErr);
    }
    // Colours of more channels than a colour record holds.
    PolyData nine(1, 9, &status);
    MCCol colour{};
    SPECTRUM s = grid36();
    EXPECT_EQ(nine.mMulti2Spectral(&colour, &s, 1, gamma), kPolySizeErr);
}

TEST(PolySpectral, FlatReflectanceGivesANeutralLabTable)
{
    FlatModel model;
    const int g = 9;
    SpectralTable table(g, 3);
    SPECTRUM s = grid36();
    ASSERT_EQ(model.poly.mComputeCLUTSpectral(&s, &table.clut, model.gamma, kPDSigRGB, false), 0);
    for (int r = 0; r < g; ++r)
        for (int gg = 0; gg < g; ++gg)
            for (int b = 0; b < g; ++b) {
                const uint16_t* v = &table.values[size_t(((r * g + gg) * g + b) * 3)];
                // Nine grid points lie 32 / 256 = 1/8 apart, so index 8 is full device value. The
                // point (4, 4, 4) has reflectance 0.5 and L* of about 76.07.
                const double rho = (r + gg + b) * 32.0 / 256.0 / 3.0;
                const double L = rho > 0.008856 ? 116.0 * std::cbrt(rho) - 16.0 : 903.3 * rho;
                EXPECT_NEAR(v[0] * 100.0 / 65280.0, L, 0.05) << r << " " << gg << " " << b;
                // A flat spectrum scales X, Y and Z of the white by the same factor, so a* and b*
                // are 0 whatever the illuminant. Zero is stored as 32768, and L* 100 as 65280.
                EXPECT_NEAR(v[1], 32768, 1);
                EXPECT_NEAR(v[2], 32768, 1);
            }
}

TEST(PolySpectral, SpectralTableHoldsReflectance)
{
    FlatModel model;
    SpectralTable table(3, kBands);
    SPECTRUM s = grid36();
    ASSERT_EQ(model.poly.mComputeSpectralCLUT(&s, &table.clut, model.gamma, kPDSigRGB, false), 0);
    auto at = [&](int r, int g, int b) { return &table.values[size_t(((r * 3 + g) * 3 + b) * kBands)]; };
    for (int k = 0; k < kBands; ++k) {
        EXPECT_EQ(at(0, 0, 0)[k], 0);
        // Half of 65535 is 32767.5, and the table holds 32767, so the value is not rounded up.
        // Reflectance uses the full range to 65535, unlike L* in the Lab table.
        EXPECT_EQ(at(1, 1, 1)[k], 32767);  // 50 %
        EXPECT_EQ(at(2, 2, 2)[k], 65535);
    }
}

TEST(PolySpectral, TablesRefuseWhatTheyCannotFill)
{
    FlatModel model;
    SPECTRUM s = grid36();
    struct Case
    {
        const char* what;
        int g;
        int values;
        long missing;
        bool spectral;
        unsigned space;
        short expected;
    };
    // The two short tables lack a single byte, which tests the exact size limit. A grid of one
    // point has no distance between points, and CMYK has a fourth channel for which a table with g
    // * g * g points has no axis.
    const std::vector<Case> cases = {
        {"Lab table one byte short", 5, 3, 1, false, kPDSigRGB, kPolySizeErr},
        {"spectral table one byte short", 3, kBands, 1, true, kPDSigRGB, kPolySizeErr},
        {"one grid point", 1, 3, 0, false, kPDSigRGB, kPolySizeErr},
        {"CMYK", 3, 3, 0, false, kPDSigCMYK, kPolyUnsupportedSpaceErr},
        {"CMYK spectral", 3, kBands, 0, true, kPDSigCMYK, kPolyUnsupportedSpaceErr},
    };
    for (const Case& c : cases) {
        SpectralTable table(c.g, c.values, c.missing);
        const short rc = c.spectral ? model.poly.mComputeSpectralCLUT(&s, &table.clut, model.gamma, c.space, false)
                                    : model.poly.mComputeCLUTSpectral(&s, &table.clut, model.gamma, c.space, false);
        EXPECT_EQ(rc, c.expected) << c.what;
        // The whole table is checked, so a refusal that comes after some points were already
        // filled would also fail.
        for (uint16_t v : table.values) ASSERT_EQ(v, 0xABCD) << c.what;
    }
}
