// The quick in-memory profile: arguments, the three roads (grey through "QuickProfile.icc", the
// matrix/TRC profile, the matrix/power profile) checked through LittleCMS, and the computation
// lock shared with the full runs.

#include "IccTestSupport.h"
#include "ScanChart.h"
#include "ColorScience/IccSignature.h"
#include "ComputationLock.h"
#include "QuickProfile.h"
#include "ScanPrefs.h"
#include "ScanProfile.h"
#include "patchdata/ProfileTypes.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Charts are flattened into plain arrays and passed through one helper to CreateInputProfile, and
// the returned profile is evaluated again by LittleCMS to confirm the mean and maximum it
// reported. The first tests cover arguments and the kinds of profile one at a time. The last two
// run calls on several threads, because a quick call that finds the computation lock taken returns
// kComputationBusy instead of waiting. A returned profile belongs to the caller and is released
// with free.
struct Arrays
{
    // Patch i occupies elements 3 * i to 3 * i + 2 in both arrays. The chart is kept beside them
    // because its Lab values are the reference for the LittleCMS comparison.
    std::vector<double> rgb, xyz;
    std::vector<ChartPatch> chart;
    explicit Arrays(std::vector<ChartPatch> c) : chart(std::move(c))
    {
        // The loop reads the member, not the parameter, which has already been moved from.
        for (const ChartPatch& p : chart) {
            rgb.insert(rgb.end(), p.rgb.begin(), p.rgb.end());
            xyz.insert(xyz.end(), {p.xyz.X, p.xyz.Y, p.xyz.Z});
        }
    }
    int n() const { return int(chart.size()); }
};

// 24 patches: a coarse grid of the camera chart and three greys up to the white.
std::vector<ChartPatch> chart24()
{
    const auto all = cameraChart(3);
    std::vector<ChartPatch> out;
    // Steps of 6 through the first 125 patches take indices 0, 6, up to 120, which is 21 patches;
    // the three greys appended below make 24.
    for (size_t i = 0; i < 125; i += 6) out.push_back(all[i]);
    out.insert(out.end(), all.begin() + 125, all.end());
    return out;
}

// Mean and largest difference (CIE76 or CIEDE2000) of a profile in memory against the reference
// (the quick profile's options keep the reference as measured).
void littleCmsStats(const unsigned char* bytes, unsigned long length, const std::vector<ChartPatch>& chart,
                    bool de2000, double* mean, double* max)
{
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes, cmsUInt32Number(length));
    // A failed ASSERT leaves only this function, by a plain return. It therefore has to be void
    // and hands its results back through pointers.
    ASSERT_NE(in, nullptr);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Without optimisation LittleCMS evaluates the profile's own curves and matrix, where a
    // precomputed table could add interpolation error to the differences being compared.
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(t, nullptr);
    double sum = 0, worst = 0;
    for (size_t i = 0; i < chart.size(); ++i) {
        // Floating-point RGB runs from 0 to 1 in LittleCMS, while the chart uses 0 to 255.
        const double rgb[3] = {chart[i].rgb[0] / 255, chart[i].rgb[1] / 255, chart[i].rgb[2] / 255};
        cmsCIELab out;
        cmsDoTransform(t, rgb, &out, 1);
        const cmsCIELab r{chart[i].lab.L, chart[i].lab.a, chart[i].lab.b};
        // The formula must be the one the run reported with: CIE76 for the matrix/TRC profile,
        // CIEDE2000 for the matrix/power profile.
        const double d = de2000 ? cmsCIE2000DeltaE(&r, &out, 1, 1, 1) : cmsDeltaE(&r, &out);
        sum += d, worst = std::max(worst, d);
    }
    *mean = sum / double(chart.size());
    *max = worst;
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);
}

// Both null defaults are valid: without an ignore array all patches take part, and without a
// folder the caller names no place for files.
short quick(const Arrays& a, bool matrix, unsigned char** out, unsigned long* length, float* mean, float* max,
            const bool* ignore = nullptr, const char* folder = nullptr)
{
    return CreateInputProfile(out, length, "QuickProfile", "Copyright Quellmarke", a.n(), ignore, nullptr,
                              a.rgb.data(), a.xyz.data(), nullptr, matrix, mean, max, nullptr, nullptr, nullptr,
                              folder);
}

} // namespace

TEST(CreateInputProfile, ArgumentsAndNoOutput)
{
    const Arrays a(chart24());
    // A non-null start value shows that a refused call resets the pointer to null. It points
    // nowhere, so it must not be freed or read.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned long length = 0;
    // Start values that no statistic can take, as differences are not negative. They must survive
    // the refused calls and the final call without an output.
    float mean = -5, max = -5;
    EXPECT_EQ(CreateInputProfile(&out, &length, "", "", 0, nullptr, nullptr, a.rgb.data(), a.xyz.data(), nullptr,
                                 true, &mean, &max, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CreateInputProfile(&out, &length, "", "", a.n(), nullptr, nullptr, nullptr, a.xyz.data(), nullptr, true,
                                 &mean, &max, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(CreateInputProfile(&out, &length, "", "", a.n(), nullptr, nullptr, a.rgb.data(), nullptr, nullptr, true,
                                 &mean, &max, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(out, nullptr);
    // No place for the profile is not an error: the call succeeds and leaves mean and maximum as
    // they were.
    EXPECT_EQ(quick(a, true, nullptr, &length, &mean, &max), 0);
    EXPECT_EQ(mean, -5.0f);
    EXPECT_EQ(max, -5.0f);
}

// With the matrix flag: a version 4 matrix/TRC profile whose CIE76 statistics in LittleCMS are
// the returned ones (the run's last fit is CIE76); an ignored patch enters no fit.
TEST(CreateInputProfile, MatrixProfileStatisticsInLittleCMS)
{
    Arrays a(chart24());
    unsigned char* out = nullptr;
    unsigned long length = 0;
    float mean = 0, max = 0;
    ASSERT_EQ(quick(a, true, &out, &length, &mean, &max), 0);
    ASSERT_NE(out, nullptr);
    const std::vector<uint8_t> b(out, out + length);
    // Fixed places in the ICC header: byte 8 is the major version, 80 the creator, 20 the
    // connection space, and 16, used in the grey test, the device colour space.
    EXPECT_EQ(b[8], 4);
    EXPECT_EQ(sigText(b, 80), "qmrk");
    EXPECT_EQ(sigText(b, 20), "XYZ ");
    double lmean = 0, lmax = 0;
    littleCmsStats(out, length, a.chart, false, &lmean, &lmax);
    EXPECT_NEAR(lmean, mean, 0.02);
    EXPECT_NEAR(lmax, max, 0.02);
    std::free(out);

    // A 25th patch, ignored, with values far off: the same profile statistics.
    a.chart.push_back(a.chart[3]);
    // The outlier goes into the measured arrays, which are what the fit sees; the extra chart
    // entry only raises n() to 25. A bright green reading paired with X 80, Y 2, Z 70 would
    // visibly shift the statistics if it were used.
    a.rgb.insert(a.rgb.end(), {5, 250, 5});
    a.xyz.insert(a.xyz.end(), {80, 2, 70});
    // A char per flag, since std::vector<bool> has no contiguous bool array to point at.
    std::vector<char> ignore(a.chart.size(), 0);
    ignore.back() = 1;
    float mean2 = 0, max2 = 0;
    ASSERT_EQ(quick(a, true, &out, &length, &mean2, &max2, reinterpret_cast<const bool*>(ignore.data())), 0);
    // Much tighter than the LittleCMS comparison, because the same calculation on the same 24
    // patches is being repeated.
    EXPECT_NEAR(mean2, mean, 1e-4);
    EXPECT_NEAR(max2, max, 1e-4);
    std::free(out);
}

TEST(CreateInputProfile, MatrixPowerProfileStatisticsInLittleCMS)
{
    const Arrays a(chart24());
    unsigned char* out = nullptr;
    unsigned long length = 0;
    float mean = 0, max = 0;
    ASSERT_EQ(quick(a, false, &out, &length, &mean, &max), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[8], 4);
    double lmean = 0, lmax = 0;
    // The true argument asks for CIEDE2000, unlike the matrix/TRC test.
    littleCmsStats(out, length, a.chart, true, &lmean, &lmax);
    EXPECT_NEAR(lmean, mean, 0.02);
    EXPECT_NEAR(lmax, max, 0.02);
    std::free(out);
}

// All grey: the grey run's file comes back byte for byte.
TEST(CreateInputProfile, GreyThroughQuickProfileFile)
{
    const Arrays a(greyChart(20));
    const std::string folder = vxTestSandbox() + "/quickgrey";
    // The folder is created before the call because the run puts QuickProfile.icc into it.
    mkdir(folder.c_str(), 0700);
    unsigned char* out = nullptr;
    unsigned long length = 0;
    float mean = -1, max = -1;
    ASSERT_EQ(quick(a, true, &out, &length, &mean, &max, nullptr, folder.c_str()), 0);
    const std::vector<uint8_t> file = readBytes(folder + "/QuickProfile.icc");
    // The length is asserted first, so that the byte comparison runs on two buffers of equal size.
    ASSERT_EQ(length, file.size());
    EXPECT_EQ(std::vector<uint8_t>(out, out + length), file);
    EXPECT_EQ(sigText(file, 16), "GRAY");
    EXPECT_GE(mean, 0.0f);
    std::free(out);
}

// A full run holds the lock: the quick profile answers busy at once; two full runs both succeed.
TEST(CreateInputProfile, BusyWhileAFullRunHoldsTheLock)
{
    // The progress callback captures nothing, so it reaches the counter and the arrays through
    // statics. Statics outlast the test body, which is why both are set again at the start of a
    // run.
    static std::atomic<int> busy{0};
    static const Arrays* arrays;
    const Arrays a(chart24());
    arrays = &a;
    busy = 0;
    std::vector<ChartPatch> chart = cameraChart(15);
    writeChart(vxTestSandbox() + "/busy", chart);
    const std::string pix = vxTestSandbox() + "/busy.pix", cie = vxTestSandbox() + "/busy.cie";
    auto runFull = [&](const std::string& profilePath, PROGRESS* progress) {
        DATA_FLAGS flags{};
        // The shared preferences are cleared before the defaults are created, and only then copied
        // to the local flags, so settings from an earlier test do not leak into this run.
        fLin_Prefs = DATA_FLAGS{};
        CreateScanDefaults(0);
        GetScanDefaults(&flags);
        flags.poly_quality = 1;
        PROF_CREATION_FLAGS cf{};
        cf.method = kProfileTypeScanner;
        cf.run_writes_profile = true;
        DeltaE_Report report{};
        std::string copyright = "c";
        // The request holds pointers to locals of this lambda and to the caller's path, so it is
        // valid only for the duration of the call below.
        SCAN_PROFILE request{pix.c_str(), cie.c_str(), nullptr, profilePath.c_str(), iccSignature("qmrk"),
                             copyright.data(), &flags, &cf, &report, progress};
        return CreateScanProfile(&request);
    };
    PROGRESS p{};
    p.progress_proc = [](int, int) {
        // One answer is enough: once a non-zero status is stored, later progress calls return at
        // once. A status of 0 would let the attempt be repeated.
        if (busy != 0) return;
        unsigned char* out = nullptr;
        unsigned long length = 0;
        float mean = 0, max = 0;
        // The attempt runs on another thread, and get() holds the full run inside its callback
        // until the answer arrives, so the lock is held throughout. If the quick profile waited
        // for the lock, neither thread could go on.
        busy = std::async(std::launch::async, [&] { return quick(*arrays, true, &out, &length, &mean, &max); }).get();
        std::free(out);
    };
    p.end = p.maximum = 100;
    EXPECT_EQ(runFull(vxTestSandbox() + "/busy.icc", &p), 0);
    EXPECT_EQ(busy.load(), kComputationBusy);

    // Unlike the quick profile, a full run that meets another waits for its turn, so both must
    // return 0. They read the same chart files but write to separate profiles.
    auto first = std::async(std::launch::async, [&] { return runFull(vxTestSandbox() + "/busy1.icc", nullptr); });
    auto second = std::async(std::launch::async, [&] { return runFull(vxTestSandbox() + "/busy2.icc", nullptr); });
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
}

// Concurrent quick profiles take turns (one computes, the others answer busy); none leaves a
// file in the shared temporary folder.
TEST(CreateInputProfile, ConcurrentCallsAndNoSharedTemporaryFiles)
{
    const char* names[] = {"/tmp/QuickProfile.icc", "/tmp/CamData.CIE", "/tmp/logGray.txt", "/tmp/refData1.txt"};
    // Other programs or earlier runs may have left such files, so only names that were absent
    // beforehand are checked at the end.
    std::vector<bool> before;
    for (const char* n : names) {
        struct stat st;
        before.push_back(stat(n, &st) == 0);
    }
    const Arrays a(chart24()), g(greyChart(12));
    std::vector<std::thread> threads;
    std::atomic<int> ok{0}, busy{0};
    // Even threads take the colour chart and odd ones the grey chart, so the grey run with its
    // file also competes for the lock.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            unsigned char* out = nullptr;
            unsigned long length = 0;
            float mean = 0, max = 0;
            // The next line adds 1 to ok for status 0 and 1 to busy for the busy status. Any other
            // status adds 0, which leaves the total below 4 and fails the test.
            const short s = quick(t % 2 ? g : a, true, &out, &length, &mean, &max);
            (s == 0 ? ok : busy) += s == 0 || s == kComputationBusy;
            std::free(out);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok + busy, 4);
    // How many succeed depends on timing, since a thread that starts after another has finished
    // also gets the lock. Only the first success is certain.
    EXPECT_GE(ok.load(), 1);
    for (size_t i = 0; i < std::size(names); ++i) {
        struct stat st;
        if (!before[i]) {
            EXPECT_NE(stat(names[i], &st), 0) << names[i];
        }
    }
}
