// The matrix/power camera profile run: ICC profiles (v4 XYZ, v2 Lab) of a rendered chart checked
// through LittleCMS, its progress, the DNG request's camera-name rules and its failures.

#include "CameraChartSupport.h"
#include "IccTestSupport.h"
#include "ColorScience/IccSignature.h"
#include "ScanPowProfile.h"
#include "ScanPrefs.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct PowRun
{
    std::unique_ptr<PROF_STRUCTURE> profile{new PROF_STRUCTURE{}};
    PROF_CREATION_FLAGS cf{};
    DATA_FLAGS flags{};
    DeltaE_Report report{};
    float gamma[3] = {1, 1, 1};
    CollectData chart;  // the rendered chart, kept for the checks

    PowRun()
    {
        cf.pcs = iccSignature("XYZ ");
        cf.delta_e_formula = 2;
        cf.creator = iccSignature("qmrk");
        cf.copyright = "Copyright Quellmarke";
        cf.camera_name = "Quellmarke Q1";
        CreateScanDefaults(0);
        GetScanDefaults(&flags);
        renderColorChecker(&chart, kCameraMatrix, std::vector<double>{2.2, 2.2, 2.2}.data());
    }
    // Two copies of the chart, as the job side reads device and reference sets.
    short go(const std::string& path, PROGRESS* progress = nullptr)
    {
        auto* device = new CollectData;
        auto* reference = new CollectData;
        chart.mCopy(device);
        chart.mCopy(reference);
        reference->colorSpace = kPDSigLab;
        reference->channels = 0;
        return CreateScanPowProfile(device, reference, *profile, path.c_str(), gamma, &flags, &cf, &report, progress,
                                    nullptr, nullptr);
    }
};

} // namespace

// The full run (four stages) on the rendered chart: a version 2 Lab profile that LittleCMS reads
// whole and that maps the chart near the reference scaled to its white. The camera-model stages
// end at a mean CIEDE2000 of about 1.1 to 1.5 on this noise-free chart (the line searches stall
// where single patches are matched exactly), so the bound here is that of the present fit.
TEST(ScanPowProfile, LabProfileOfTheFullRunInLittleCMS)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    PowRun r;
    r.cf.pcs = iccSignature("Lab ");
    const std::string path = vxTestSandbox() + "/pow_Lab.icc";
    ASSERT_EQ(r.go(path), 0);
    const std::vector<uint8_t> bytes = bytesOf(path);
    expectLittleCMSReads(bytes, {"A2B0", "wtpt", "desc", "targ"});
    CollectData scaled;
    r.chart.mCopy(&scaled);
    const float whiteY = scaled.colors[18].xyz.Y;
    for (int j = 0; j < scaled.count; ++j) {
        XYZCol x = scaled.colors[j].xyz;
        x.X *= 100.0f / whiteY, x.Y *= 100.0f / whiteY, x.Z *= 100.0f / whiteY;
        XYZ2Lab(&x, &scaled.colors[j].lab);
    }
    EXPECT_LT(littleCmsMeanDE2000(bytes, scaled), 2.0);
    EXPECT_GT(r.report.mean, 0.0f);
    EXPECT_LT(r.report.mean, 2.0f);
}

namespace {

std::vector<std::pair<int, int>>& progressSeen()
{
    static std::vector<std::pair<int, int>> seen;
    return seen;
}
int& abortAfter()
{
    static int n = -1;
    return n;
}

PROGRESS recordingProgress()
{
    progressSeen().clear();
    PROGRESS p{};
    p.progress_proc = [](int value, int maximum) { progressSeen().push_back({value, maximum}); };
    p.abort_proc = [] { return abortAfter() >= 0 && int(progressSeen().size()) > abortAfter() ? 1 : 0; };
    p.start = 0;
    p.end = 100;
    p.maximum = 100;
    return p;
}

} // namespace

TEST(ScanPowProfile, ProgressStagesAndAbort)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    // poly_quality 1: stage 1 only, 0 to 20, then the final (100, 100).
    PowRun r;
    r.flags.poly_quality = 1;
    PROGRESS p = recordingProgress();
    const std::string path = vxTestSandbox() + "/pow_progress.icc";
    ASSERT_EQ(r.go(path, &p), 0);
    const auto& seen = progressSeen();
    ASSERT_GE(seen.size(), 3u);
    for (size_t k = 0; k + 1 < seen.size(); ++k) {
        EXPECT_LE(seen[k].first, seen[k + 1].first) << "never falls";
        EXPECT_LE(seen[k].first, 20);
    }
    EXPECT_EQ(seen.back(), std::make_pair(100, 100));
    const std::vector<uint8_t> before = bytesOf(path);

    // Abort: -1, no final report, the older profile byte-identical.
    PowRun aborted;
    aborted.flags.poly_quality = 1;
    p = recordingProgress();
    abortAfter() = 2;
    EXPECT_EQ(aborted.go(path, &p), -1);
    abortAfter() = -1;
    EXPECT_NE(progressSeen().back(), std::make_pair(100, 100));
    EXPECT_EQ(bytesOf(path), before);
}

TEST(ScanPowProfile, TransferFunctionSlope)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    // Entry 255 of 25: slope 0.098, the curve is not used and the message says so.
    std::vector<uint16_t> shallow(256);
    for (int k = 0; k < 256; ++k) shallow[size_t(k)] = uint16_t(k * 25 / 255);
    uint16_t* tables[1] = {shallow.data()};
    PowRun r;
    r.flags.poly_quality = 1;
    r.cf.transfer = {1, 256, tables};
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.go(vxTestSandbox() + "/pow_shallow.icc"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Slope = 0.0980, too shallow, transfer curve will not be used"), std::string::npos);
    // Device values past 255 (shading) stay inside the table.
    std::vector<uint16_t> identity(256);
    for (int k = 0; k < 256; ++k) identity[size_t(k)] = uint16_t(k * 257);
    tables[0] = identity.data();
    PowRun over;
    over.flags.poly_quality = 1;
    over.cf.transfer = {1, 256, tables};
    over.chart.colors[18].device[0] = 300.0f;
    EXPECT_EQ(over.go(vxTestSandbox() + "/pow_over.icc"), 0);
}

TEST(ScanPowProfile, DngRequests)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case names[] = {
        {"Hasselblad H5D-60", "Hasselblad 60-14-Coated5"},   {"Hasselblad H5D-50c", "Hasselblad 50-15-Coated5"},
        {"Hasselblad H4D-60", "Hasselblad 60-Coated"},       {"Hasselblad H4D-50", "Hasselblad 50-Coated"},
        {"Sinar eShutter_ Sinarback eXact", "Sinarback eXact"}, {"Canon EOS REBEL T5i", "Canon EOS 700D"},
        {"NIKON CORPORATION NIKON D850", "NIKON D850"},      {"Leaf Aptus-II 7", "Leaf AFi-II 7"},
        {"Quellmarke Q1", "Quellmarke Q1"},
    };
    for (const Case& c : names) EXPECT_EQ(DcpCameraName(c.in), c.out) << c.in;

    // Method 1: the matrix only and no tone curve.
    PowRun r;
    r.cf.dcp_output = true;
    r.cf.method = 1;
    const std::string path = vxTestSandbox() + "/Pow Camera.dcp";
    ASSERT_EQ(r.go(path), 0);
    const std::vector<uint8_t> b = bytesOf(path);
    ASSERT_GT(b.size(), 10u);
    const uint16_t n = uint16_t(b[8] | b[9] << 8);
    bool toneCurve = false, cameraModel = false;
    for (uint16_t i = 0; i < n; ++i) {
        const uint16_t tag = uint16_t(b[10 + 12 * i] | b[11 + 12 * i] << 8);
        toneCurve = toneCurve || tag == 50940;
        cameraModel = cameraModel || tag == 50708;
    }
    EXPECT_FALSE(toneCurve);
    EXPECT_TRUE(cameraModel);

    // No camera name: its own status, no file.
    PowRun unnamed;
    unnamed.cf.dcp_output = true;
    unnamed.cf.camera_name = "";
    const std::string none = vxTestSandbox() + "/Unnamed.dcp";
    testing::internal::CaptureStderr();
    EXPECT_EQ(unnamed.go(none), kScanPowNoCameraName);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_TRUE(bytesOf(none).empty());
}
