// The profile checks against LittleCMS, the quick profile's test-data reader and the six-channel
// colour match.

#include "ScanChart.h"
#include "OptimParams.h"
#include "ProfileChecks.h"
#include "QuickProfile.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchDataCodes.h"
#include "platform/PrivateTempFolder.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <vector>

// A camera chart feeds four tests that compare library results with an independent calculation,
// either LittleCMS or a plain matrix product written out in the test. The first two move whole
// charts: one builds a profile in memory and measures it with both forms of the check, the other
// reads a chart back from files written just before. The last two work on a flat coefficient
// vector, first handed straight to the colour match, then fitted from synthetic patches by
// CreateInputProfile and passed on through its output record. Buffers that the library returns are
// released with free.
TEST(CheckICC_ScanProfile, AgreesWithLittleCMS)
{
    const auto chart = cameraChart(10);
    std::vector<double> rgb, xyz;
    for (const ChartPatch& p : chart) {
        rgb.insert(rgb.end(), p.rgb.begin(), p.rgb.end());
        xyz.insert(xyz.end(), {p.xyz.X, p.xyz.Y, p.xyz.Z});
    }
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    float mean = 0, max = 0;
    ASSERT_EQ(CreateInputProfile(&bytes, &length, "check", "", int(chart.size()), nullptr, nullptr, rgb.data(),
                                 xyz.data(), nullptr, true, &mean, &max, nullptr, nullptr, nullptr, nullptr), 0);
    // The two sets run in parallel: index i is the same patch in both, device values in one and
    // measured Lab in the other.
    CollectData device, reference;
    ASSERT_EQ(device.mAllocate(int(chart.size())), 0);
    ASSERT_EQ(reference.mAllocate(int(chart.size())), 0);
    device.colorSpace = kPDSigRGB, device.channels = 3;
    reference.colorSpace = kPDSigLab, reference.channels = 3;
    for (size_t i = 0; i < chart.size(); ++i) {
        // Device values stay on the chart's 0 to 255 scale here; only the LittleCMS side below
        // rescales them.
        for (int k = 0; k < 3; ++k) device.colors[i].device[k] = float(chart[i].rgb[size_t(k)]);
        reference.colors[i].lab = chart[i].lab;
    }
    DeltaE_Report report{};
    ASSERT_EQ(CheckICC_ScanProfile(bytes, uint32_t(length), &device, &reference, 0, &report), 0);

    cmsHPROFILE in = cmsOpenProfileFromMem(bytes, cmsUInt32Number(length));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_NE(t, nullptr);
    double sum = 0;
    for (size_t i = 0; i < chart.size(); ++i) {
        // LittleCMS wants 16-bit input. The factor 257 maps 255 to 65535 exactly, and 128 to
        // 32896. Rounding comes first, so a fractional chart value becomes a whole 8-bit level
        // before it is scaled.
        const cmsUInt16Number v[3] = {cmsUInt16Number(std::lround(chart[i].rgb[0]) * 257),
                                      cmsUInt16Number(std::lround(chart[i].rgb[1]) * 257),
                                      cmsUInt16Number(std::lround(chart[i].rgb[2]) * 257)};
        cmsCIELab out;
        cmsDoTransform(t, v, &out, 1);
        const cmsCIELab r{chart[i].lab.L, chart[i].lab.a, chart[i].lab.b};
        sum += cmsDeltaE(&r, &out);
    }
    // The mean is compared with cmsDeltaE, so it is a CIE76 figure, while the single-patch result
    // below is compared with a CIEDE2000 value.
    EXPECT_NEAR(report.mean, sum / double(chart.size()), 0.02);
    float one = -1;
    RGBCol c{float(chart[0].rgb[0]), float(chart[0].rgb[1]), float(chart[0].rgb[2])};
    ASSERT_EQ(CheckICC_ScanProfile(bytes, uint32_t(length), c, chart[0].lab, 0, &one), 0);
    // The expected value is the one the first check call left in the reference set for patch 0, so
    // that call has to run before this comparison.
    EXPECT_NEAR(one, reference.colors[0].de2000, 1e-4);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);

    // A reference without colorimetry.
    reference.colorSpace = kPDSigRGB;
    // Both colour space fields must lack colorimetry for this answer. Profile and device data are
    // still the ones that passed above, so the status depends on the reference alone.
    reference.colorSpace2 = 0;
    EXPECT_EQ(CheckICC_ScanProfile(bytes, uint32_t(length), &device, &reference, 0, &report), kCheckNoColorimetry);
    std::free(bytes);
}

TEST(FillTestData, ReadsTheWorkingFolderFiles)
{
    const QString folder = vx_platform::privateWorkFolder();
    ASSERT_FALSE(folder.isEmpty());
    auto chart = cameraChart(3);
    // A patch measured as pure zero must come back flagged as ignored, which the ig[1] expectation
    // checks.
    chart[1].xyz = {0, 0, 0};
    chart[1].lab = {0, 0, 0};
    // FillTestData takes no path, so the chart has to lie in the private work folder under this
    // name before the first call.
    writeChart((folder + QStringLiteral("/test")).toStdString(), chart);
    const int n = int(chart.size());
    // Two entries more than the chart has patches, to show what happens to the spare ones. The
    // element type is char because std::vector<bool> packs bits and cannot supply a bool pointer.
    std::vector<char> ignore(size_t(n) + 2);
    // Three characters per patch, filled with x so that a terminator written by the reader can be
    // told from an untouched byte.
    std::vector<char> codes(3 * (size_t(n) + 2), 'x');
    std::vector<double> rgb(3 * (size_t(n) + 2)), xyz(3 * (size_t(n) + 2));
    bool* ig = reinterpret_cast<bool*>(ignore.data());
    // Room for one patch fewer than the file holds is refused with its own status, distinct from
    // the one for a null array.
    EXPECT_EQ(FillTestData(n - 1, ig, codes.data(), rgb.data(), xyz.data()), -3);
    EXPECT_EQ(FillTestData(n, nullptr, codes.data(), rgb.data(), xyz.data()), -1);
    ASSERT_EQ(FillTestData(n + 2, ig, codes.data(), rgb.data(), xyz.data()), 0);
    EXPECT_FALSE(ig[0]);
    EXPECT_TRUE(ig[1]);
    // Entry n is the first one past the chart; it is marked ignored, so a caller that walks the
    // full capacity skips it.
    EXPECT_TRUE(ig[n]);
    // Index 7 is the middle value of the third patch: green here, Y in the next line.
    EXPECT_DOUBLE_EQ(rgb[3 * 2 + 1], chart[2].rgb[1]);
    EXPECT_NEAR(xyz[3 * 2 + 1], chart[2].xyz.Y, 1e-3);
    EXPECT_EQ(codes[0], 'N');
    EXPECT_EQ(codes[3 * size_t(n)], '\0');
}

// A known 3 x 6 matrix model comes back through the colour match.
TEST(MultiChannelColorMatch, RepeatsAKnownModel)
{
    // With the matrix alone the parameter vector is the three rows of six coefficients.
    const double m[18] = {0.3, 0.1, 0.05, 0.2, 0.02, 0.01, 0.1, 0.4, 0.05, 0.05, 0.3, 0.02,
                          0.01, 0.05, 0.35, 0.01, 0.02, 0.3};
    std::vector<double> v(m, m + 18);
    const int count = 18, channels = 6;
    const unsigned flags = kOptMatrix;
    std::unique_ptr<MultiChannelColorMatch> match(MultiChannelColorMatch::Create(v.data(), count, channels, flags));
    const double a[3] = {0.2, 0.5, 0.7}, b[3] = {0.1, 0.9, 0.3};
    double xyz[3] = {};
    match->DoMatch(a, b, xyz);
    // The first array supplies channels 0 to 2 and the second 3 to 5. For row 0 the sum is 0.06 +
    // 0.05 + 0.035 + 0.02 + 0.018 + 0.003 = 0.186.
    const double in[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    for (int r = 0; r < 3; ++r) {
        double expect = 0;
        for (int c = 0; c < 6; ++c) expect += m[r * 6 + c] * in[c];
        EXPECT_NEAR(xyz[r], expect, 1e-5) << r;
    }
    // Another channel count holds no model: nothing is written.
    std::unique_ptr<MultiChannelColorMatch> none(MultiChannelColorMatch::Create(v.data(), count, 3, flags));
    // The coefficients and inputs are all positive, so a computed result could not be -1; finding
    // it unchanged proves that nothing was stored.
    double untouched[3] = {-1, -1, -1};
    none->DoMatch(a, b, untouched);
    EXPECT_EQ(untouched[0], -1);
}

// The six-channel camera model of a linear six-channel camera, read back through the match.
TEST(CreateInputProfile, SixChannelModel)
{
    const double m[18] = {0.30, 0.10, 0.05, 0.20, 0.10, 0.05, 0.15, 0.35, 0.05, 0.05, 0.30, 0.05,
                          0.02, 0.05, 0.30, 0.02, 0.05, 0.40};
    std::vector<double> first, second, xyz;
    const double steps[3] = {40, 140, 240};
    for (double r : steps)
        for (double g : steps)
            for (double b : steps) {
                // The last three channels are mixtures of the first three, so many different 3 x 6
                // matrices fit these patches equally well. That is why the test compares predicted
                // colours and not the fitted coefficients.
                const double d[6] = {r, g, b, 0.5 * r + 0.5 * g, 0.5 * g + 0.5 * b, 0.7 * b + 0.3 * r};
                first.insert(first.end(), {d[0], d[1], d[2]});
                second.insert(second.end(), {d[3], d[4], d[5]});
                for (int k = 0; k < 3; ++k) {
                    double s = 0;
                    for (int c = 0; c < 6; ++c) s += m[k * 6 + c] * d[c] / 255.0;
                    xyz.push_back(100.0 * s * 0.8);
                }
            }
    const int n = int(first.size() / 3);
    MultiChannelCameraProfile* out = nullptr;
    // The arrays are valid and only the patch count is zero, so the status comes from the count.
    EXPECT_EQ(CreateInputProfile(&out, 0, nullptr, nullptr, first.data(), second.data(), xyz.data(), nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -32761);
    // Negative start values make an entry that the fit skipped fail the check for non-negative
    // differences below.
    std::vector<float> differences(size_t(n), -1.0f);
    float max = -1, mean = -1;
    ASSERT_EQ(CreateInputProfile(&out, n, nullptr, nullptr, first.data(), second.data(), xyz.data(),
                                 differences.data(), &max, &mean, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->channels, 6);
    EXPECT_GT(out->count, 0);
    EXPECT_LT(mean, 2.0f);
    EXPECT_GE(max, mean);
    for (float d : differences) EXPECT_GE(d, 0.0f);
    std::unique_ptr<MultiChannelColorMatch> match(
        MultiChannelColorMatch::Create(out->vector, out->count, out->channels, out->flags));
    // Patch 13 is the middle of the 27, since 1 * 9 + 1 * 3 + 1 = 13, and all six of its channels
    // are 140. Its Y is 0.95 * 140 / 255 * 80, about 41.7. The match works on 0 to 1, hence the
    // division by 255 here and the factor 100 below.
    double a[3] = {140 / 255.0, 140 / 255.0, 140 / 255.0}, b[3] = {140 / 255.0, 140 / 255.0, 140 / 255.0}, x[3] = {};
    match->DoMatch(a, b, x);
    EXPECT_NEAR(x[1] * 100.0, xyz[size_t(3 * 13 + 1)], 2.0);
    std::free(out);
}
