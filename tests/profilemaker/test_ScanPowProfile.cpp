// The matrix/power camera profile run: ICC profiles (v4 XYZ, v2 Lab) of a rendered chart checked
// through LittleCMS, its progress, the DNG request's camera-name rules and its failures.

#include "vx_test_log.h"
#include "CameraChartSupport.h"
#include "IccTestSupport.h"
#include "patchdata/PatchDiagnostics.h"
#include "patchdata/ProfileTypes.h"
#include "qmrk_Color/DcpProfile.h"
#include "ColorScience/IccSignature.h"
#include "ScanPowProfile.h"
#include "ScanPrefs.h"
#include "vx_test_env.h"

#include <QDir>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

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
        flags.white_L = 100.0f;  // as the profiling entry sets it
        renderColorChecker(&chart, kCameraMatrix, std::vector<double>{2.2, 2.2, 2.2}.data(), true);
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

// The full run (four stages) on the rendered chart with a neutral white: version 4 (XYZ) and
// version 2 (Lab) profiles that LittleCMS reads whole and that map the chart onto the reference
// scaled to its white, the white onto L* 100.
TEST(ScanPowProfile, ProfilesOfTheFullRunInLittleCMS)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    constexpr int kWhite = 18;
    for (const bool v4 : {true, false}) {
        SCOPED_TRACE(v4 ? "v4 XYZ" : "v2 Lab");
        PowRun r;
        r.cf.pcs = v4 ? iccSignature("XYZ ") : iccSignature("Lab ");
        const std::string path = vxTestSandbox() + (v4 ? "/pow_XYZ.icc" : "/pow_Lab.icc");
        ASSERT_EQ(r.go(path), 0);
        EXPECT_LT(r.report.mean, 0.05f);
        const std::vector<uint8_t> bytes = bytesOf(path);
        expectLittleCMSReads(bytes, {"A2B0", "wtpt", "desc", "targ"});
        CollectData scaled;
        r.chart.mCopy(&scaled);
        const float whiteY = scaled.colors[kWhite].xyz.Y;
        for (int j = 0; j < scaled.count; ++j) {
            XYZCol x = scaled.colors[j].xyz;
            x.X *= 100.0f / whiteY, x.Y *= 100.0f / whiteY, x.Z *= 100.0f / whiteY;
            XYZ2Lab(&x, &scaled.colors[j].lab);
        }
        ASSERT_NEAR(scaled.colors[kWhite].lab.L, 100.0, 1e-3);
        const G_COLOR& w = r.chart.colors[kWhite];
        const double rgb[3] = {w.device[0] / 255.0, w.device[1] / 255.0, w.device[2] / 255.0};
        const cmsCIELab white = littleCmsLab(bytes, rgb);
        EXPECT_NEAR(white.L, 100.0, 0.01) << "white -> L* 100";
        EXPECT_LT(std::hypot(white.a, white.b), 0.05) << "the white stays neutral";
        double max = 0.0;
        EXPECT_LT(littleCmsMeanDE2000(bytes, scaled, &max), 0.05);
        EXPECT_LT(max, 0.2);
    }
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
    vxCaptureLog();
    EXPECT_EQ(r.go(vxTestSandbox() + "/pow_shallow.icc"), 0);
    const std::string err = vxCapturedLog();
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

    // Photography: the matrix only and no tone curve.
    PowRun r;
    r.cf.dcp_output = true;
    r.cf.method = kProfileTypePhotography;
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
    // A Lab reference (D50) fits the matrix for D50, and the profile says so.
    qmrk_DcpData data;
    qmrk_DcpReader::read(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())), data);
    EXPECT_EQ(data.lightSource1, 23);

    // No camera name: its own status, no file.
    PowRun unnamed;
    unnamed.cf.dcp_output = true;
    unnamed.cf.camera_name = "";
    const std::string none = vxTestSandbox() + "/Unnamed.dcp";
    vxCaptureLog();
    EXPECT_EQ(unnamed.go(none), kScanPowNoCameraName);
    EXPECT_FALSE(vxCapturedLog().empty());
    EXPECT_TRUE(bytesOf(none).empty());
}

namespace {

// A chart of two targets: the chart twice, each half rendered through its own camera.
struct TwoTargets
{
    CollectData device, reference;
    TARGET_DEFINITIONS targets{};

    TwoTargets(const double first[9], const double second[9])
    {
        CollectData a, b;
        const double linear[3] = {1.0, 1.0, 1.0};
        renderColorChecker(&a, first, linear);
        renderColorChecker(&b, second, linear);
        a.mCopy(&device);
        device.mAppend(&b);
        a.mCopy(&reference);
        reference.mAppend(&a);
        reference.colorSpace = kPDSigLab;
        reference.channels = 0;
        targets.count = 2;
        for (int t = 0; t < 2; ++t) {
            targets.first_patch[t] = 24 * t;
            targets.patches[t] = 24;
            targets.rows[t] = 4;
            targets.columns[t] = 6;
        }
    }
    short go(PowRun& r, const std::string& path)
    {
        auto* d = new CollectData;
        auto* ref = new CollectData;
        device.mCopy(d);
        reference.mCopy(ref);
        r.cf.targets = &targets;
        return CreateScanPowProfile(d, ref, *r.profile, path.c_str(), r.gamma, &r.flags, &r.cf, &r.report, nullptr,
                                    nullptr, nullptr);
    }
};

const double kTungstenCamera[9] = {0.72, 0.17, 0.09, 0.30, 0.66, 0.04, 0.01, 0.10, 0.71};

double scaledDifference(const double m[3][3], const double ref[9])
{
    double inv[9];
    invert3(ref, inv);
    double ab = 0.0, aa = 0.0;
    for (int i = 0; i < 9; ++i) ab += m[i / 3][i % 3] * inv[i], aa += m[i / 3][i % 3] * m[i / 3][i % 3];
    double worst = 0.0;
    for (int i = 0; i < 9; ++i) worst = std::max(worst, std::fabs(m[i / 3][i % 3] * ab / aa - inv[i]));
    return worst;
}

// The camera matrix (rows X, Y, Z) of a shot under a light of chromaticity x, y whose reference
// Lab stands for the colours adapted to D50: D50 XYZ taken back to the light (Bradford).
std::vector<double> underLight(const double camera[9], double x, double y)
{
    const double B[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    const double d50[3] = {0.964219970703125, 1.0, 0.8252100372314453}, w[3] = {x / y, 1.0, (1.0 - x - y) / y};
    double Bi[9], ratio[3];
    invert3(B, Bi);
    for (int i = 0; i < 3; ++i)
        ratio[i] = (B[i * 3] * w[0] + B[i * 3 + 1] * w[1] + B[i * 3 + 2] * w[2])
                   / (B[i * 3] * d50[0] + B[i * 3 + 1] * d50[1] + B[i * 3 + 2] * d50[2]);
    double adapt[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            adapt[i * 3 + j] = 0.0;
            for (int k = 0; k < 3; ++k) adapt[i * 3 + j] += Bi[i * 3 + k] * ratio[k] * B[k * 3 + j];
        }
    std::vector<double> m(9, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[size_t(i * 3 + j)] += adapt[i * 3 + k] * camera[k * 3 + j];
    return m;
}

} // namespace

TEST(ScanPowProfile, TwoTargetJobs)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    TwoTargets job(kCameraMatrix, kTungstenCamera);

    // Dual illuminant: ColorMatrix1 from the A shot (second target), ColorMatrix2 from D65.
    PowRun dual;
    dual.cf.dcp_output = true;
    dual.cf.method = kProfileTypePhotography;
    dual.cf.illuminant = 1;
    const std::string path = vxTestSandbox() + "/Dual Run.dcp";
    ASSERT_EQ(job.go(dual, path), 0);
    const std::vector<uint8_t> b = bytesOf(path);
    qmrk_DcpData data;
    qmrk_DcpReader::read(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())), data);
    EXPECT_EQ(data.lightSource1, 17);
    EXPECT_EQ(data.lightSource2, 21);
    // Each colour matrix maps XYZ under its own light. The second model ends on CIEDE2000 fits, a
    // little less exact on noise-free data.
    EXPECT_LT(scaledDifference(data.colorMatrix1, underLight(kTungstenCamera, 0.44757, 0.40745).data()), 2e-3);
    EXPECT_LT(scaledDifference(data.colorMatrix2, underLight(kCameraMatrix, 0.31271, 0.32902).data()), 1e-3);
    EXPECT_EQ(data.forwardMatrix1[0][0], 0.0);

    // Equal targets without the dual request: all patches, the references in the diagnostics folder,
    // made anew there: a link planted at either name is replaced, its target left alone.
    const std::string ref1 = PatchDiagnosticPath("refData1.txt"), ref2 = PatchDiagnosticPath("refData2.txt");
    const std::string victim = vxWriteSandboxFile("victim.txt", "VICTIM");
    for (const std::string& ref : {ref1, ref2}) {
        std::remove(ref.c_str());
        ASSERT_EQ(symlink(victim.c_str(), ref.c_str()), 0);
    }
    PowRun both;
    both.flags.poly_quality = 1;
    ASSERT_EQ(job.go(both, vxTestSandbox() + "/pow_two.icc"), 0);
    for (const std::string& ref : {ref1, ref2}) {
        struct stat st;
        ASSERT_EQ(lstat(ref.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << ref;
        EXPECT_FALSE(bytesOf(ref).empty());
    }
    const std::vector<uint8_t> kept = bytesOf(victim);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "VICTIM");

    // A second target shorter than its definition: the split refuses it.
    job.targets.patches[1] = 30;
    PowRun shortJob;
    shortJob.cf.dcp_output = true;
    shortJob.cf.illuminant = 1;
    EXPECT_EQ(job.go(shortJob, vxTestSandbox() + "/Short.dcp"), -32767);
}

TEST(ScanPowProfile, MemoryOutputAndMeasurementText)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    PowRun r;
    r.flags.poly_quality = 1;
    const std::string folder = vxTestSandbox() + "/runtemp";
    QDir().mkpath(QString::fromStdString(folder));
    r.cf.temp_folder = folder.c_str();
    r.cf.camera_name = "Cam \"Q\"\tone";
    // The measurement text is a private file: made anew in the private working folder, whatever
    // the name held before (a link is replaced, its target left alone).
    const std::string measurement = PatchDiagnosticPath("CamData.CIE");
    const std::string victim = vxWriteSandboxFile("victim-cie.txt", "VICTIM");
    std::remove(measurement.c_str());
    ASSERT_EQ(symlink(victim.c_str(), measurement.c_str()), 0);
    auto* device = new CollectData;
    auto* reference = new CollectData;
    r.chart.mCopy(device);
    r.chart.mCopy(reference);
    reference->colorSpace = kPDSigLab;
    reference->channels = 0;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    const std::string path = vxTestSandbox() + "/memory.icc";
    ASSERT_EQ(CreateScanPowProfile(device, reference, *r.profile, path.c_str(), r.gamma, &r.flags, &r.cf, &r.report,
                                   nullptr, &buffer, &length),
              0);
    ASSERT_NE(buffer, nullptr);
    const std::vector<uint8_t> bytes(buffer, buffer + length);
    std::free(buffer);
    EXPECT_EQ(be32(bytes, 0), length);
    expectLittleCMSReads(bytes, {"A2B0", "targ"});
    EXPECT_TRUE(bytesOf(path).empty()) << "no file for memory output";
    const std::vector<uint8_t> text = bytesOf(measurement);
    const std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("DESCRIPTOR\t\"UniqueCameraModel='Cam  Q  one'\""), std::string::npos) << s.substr(0, 300);
    const std::vector<uint8_t> kept = bytesOf(victim);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "VICTIM");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/CamData.CIE")));
}

// The gamma search runs on the processors the process may use: the profile must be the same,
// byte for byte but for its date and ID, whether it runs on one of them or on all.
TEST(ScanPowProfile, SameProfileOnOneProcessorAndOnAll)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    std::vector<uint8_t> profiles[2];
    for (int k = 0; k < 2; ++k) {
        PowRun r;
        ASSERT_EQ(r.flags.iterate_on_gamma_basic, 1);
        // The same name in two folders: the name goes into the profile's description.
        const std::string folder = vxTestSandbox() + "/processors" + std::to_string(k);
        QDir().mkpath(QString::fromStdString(folder));
        const std::string path = folder + "/road.icc";
        ASSERT_EQ(sched_setaffinity(0, sizeof one, k == 0 ? &one : &all), 0);
        const short status = r.go(path);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        ASSERT_EQ(status, 0);
        profiles[k] = bytesOf(path);
        ASSERT_GT(profiles[k].size(), 128u);
        std::fill(profiles[k].begin() + 24, profiles[k].begin() + 36, 0);  // the date
        std::fill(profiles[k].begin() + 84, profiles[k].begin() + 100, 0);  // the ID
    }
    EXPECT_TRUE(profiles[0] == profiles[1]);
}

// How much more light each shot of a job of several was given is read off the greys that hold
// what the light gave them: those lighter than L* 25 (the chart's black, L* 20, lies in the flare
// and the noise) and not clipped (a channel held at a raw white level below the top of the scale
// holds less). Two shots of the chart at one exposure (gamma 2.2): the second as the first, with
// its black lifted by flare to 1.6 times its values, or with its two lightest greys clipped and
// held at 200 in every channel. Each second shot is told 0 EV from the first; a grey of the
// black's lightness or a clipped one taken in moves it by a tenth of a stop and more.
TEST(ScanPowProfile, ShotExposuresAreReadFromTheGreysThatHoldTheLight)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    CollectData chart;
    const double gamma[3] = {2.2, 2.2, 2.2};
    ASSERT_TRUE(renderColorChecker(&chart, kCameraMatrix, gamma, true));
    constexpr int kBlack = 23, kLightGrey = 19;
    ASSERT_LT(chart.colors[kBlack].lab.L, 25.0f);
    ASSERT_GT(chart.colors[kBlack - 1].lab.L, 25.0f) << "the next grey is lighter than the line";
    const struct
    {
        const char* name;
        std::function<void(G_COLOR* second)> change;  // the second shot's records
    } cases[] = {
        {"one exposure", [](G_COLOR*) {}},
        {"the second's black lifted by flare",
         [](G_COLOR* s) {
             for (float& v : s[kBlack].device) v *= 1.6f;
         }},
        {"the second's two lightest greys clipped",
         [](G_COLOR* s) {
             for (const int j : {kColorCheckerWhite, kLightGrey}) {
                 for (int c = 0; c < 3; ++c) s[j].device[c] = 200.0f;
                 s[j].flags |= G_COLOR::cFlagRawClipped;
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CollectData device, reference, second;
        ASSERT_EQ(chart.mCopy(&device), 0);
        ASSERT_EQ(chart.mCopy(&second), 0);
        c.change(second.colors);
        ASSERT_EQ(device.mAppend(&second), 0);
        ASSERT_EQ(device.mCopy(&reference), 0);
        reference.colorSpace = kPDSigLab;
        reference.channels = 0;
        ASSERT_EQ(device.count, 48);
        const std::vector<double> ev = ShotExposuresEV(device, reference, {0, 24}, false);
        ASSERT_EQ(ev.size(), 2u);
        std::printf("%s: the second shot %+.4f EV from the first\n", c.name, ev[1]);
        EXPECT_EQ(ev[0], 0.0);
        EXPECT_NEAR(ev[1], 0.0, 0.01);
    }
}
