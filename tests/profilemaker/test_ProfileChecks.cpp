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
    CollectData device, reference;
    ASSERT_EQ(device.mAllocate(int(chart.size())), 0);
    ASSERT_EQ(reference.mAllocate(int(chart.size())), 0);
    device.colorSpace = kPDSigRGB, device.channels = 3;
    reference.colorSpace = kPDSigLab, reference.channels = 3;
    for (size_t i = 0; i < chart.size(); ++i) {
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
        const cmsUInt16Number v[3] = {cmsUInt16Number(std::lround(chart[i].rgb[0]) * 257),
                                      cmsUInt16Number(std::lround(chart[i].rgb[1]) * 257),
                                      cmsUInt16Number(std::lround(chart[i].rgb[2]) * 257)};
        cmsCIELab out;
        cmsDoTransform(t, v, &out, 1);
        const cmsCIELab r{chart[i].lab.L, chart[i].lab.a, chart[i].lab.b};
        sum += cmsDeltaE(&r, &out);
    }
    EXPECT_NEAR(report.mean, sum / double(chart.size()), 0.02);
    float one = -1;
    RGBCol c{float(chart[0].rgb[0]), float(chart[0].rgb[1]), float(chart[0].rgb[2])};
    ASSERT_EQ(CheckICC_ScanProfile(bytes, uint32_t(length), c, chart[0].lab, 0, &one), 0);
    EXPECT_NEAR(one, reference.colors[0].de2000, 1e-4);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);

    // A reference without colorimetry.
    reference.colorSpace = kPDSigRGB;
    reference.colorSpace2 = 0;
    EXPECT_EQ(CheckICC_ScanProfile(bytes, uint32_t(length), &device, &reference, 0, &report), kCheckNoColorimetry);
    std::free(bytes);
}

TEST(FillTestData, ReadsTheWorkingFolderFiles)
{
    const QString folder = vx_platform::privateWorkFolder();
    ASSERT_FALSE(folder.isEmpty());
    auto chart = cameraChart(3);
    chart[1].xyz = {0, 0, 0};
    chart[1].lab = {0, 0, 0};
    writeChart((folder + QStringLiteral("/test")).toStdString(), chart);
    const int n = int(chart.size());
    std::vector<char> ignore(size_t(n) + 2);
    std::vector<char> codes(3 * (size_t(n) + 2), 'x');
    std::vector<double> rgb(3 * (size_t(n) + 2)), xyz(3 * (size_t(n) + 2));
    bool* ig = reinterpret_cast<bool*>(ignore.data());
    EXPECT_EQ(FillTestData(n - 1, ig, codes.data(), rgb.data(), xyz.data()), -3);
    EXPECT_EQ(FillTestData(n, nullptr, codes.data(), rgb.data(), xyz.data()), -1);
    ASSERT_EQ(FillTestData(n + 2, ig, codes.data(), rgb.data(), xyz.data()), 0);
    EXPECT_FALSE(ig[0]);
    EXPECT_TRUE(ig[1]);
    EXPECT_TRUE(ig[n]);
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
    const double in[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    for (int r = 0; r < 3; ++r) {
        double expect = 0;
        for (int c = 0; c < 6; ++c) expect += m[r * 6 + c] * in[c];
        EXPECT_NEAR(xyz[r], expect, 1e-5) << r;
    }
    // Another channel count holds no model: nothing is written.
    std::unique_ptr<MultiChannelColorMatch> none(MultiChannelColorMatch::Create(v.data(), count, 3, flags));
    double untouched[3] = {-1, -1, -1};
    none->DoMatch(a, b, untouched);
    EXPECT_EQ(untouched[0], -1);
}
