// The full computation entry: model choice, the grey and polynomial runs, the matrix/tone-curve
// writer, checked through LittleCMS against the chart's white-scaled reference, and against a
// spectral chart's colours under the job's light adapted to D50.

#include "ExiftoolSupport.h"
#include "IccTestSupport.h"
#include "ScanChart.h"
#include "SpectralShotSupport.h"
#include "SimulatedCamera.h"
#include "SimulatedCameras.h"
#include "SimulatedLens.h"
#include "ColorScience/IccSignature.h"
#include "ComputationLock.h"
#include "MakeProfile.h"
#include "PolyData.h"
#include "ScanPolyProfile.h"
#include "ScanPrefs.h"
#include "ScanPowProfile.h"
#include "ScanProfile.h"
#include "patchdata/CgatsDataReader.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchExtraction.h"
#include "patchdata/ProfileTypes.h"
#include "qmrk_Color/DcpProfile.h"
#include "vx_test_env.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct Request
{
    std::string base, pix, cie, path;
    std::string copyright = "Copyright Quellmarke";
    DATA_FLAGS flags{};
    PROF_CREATION_FLAGS cf{};
    DeltaE_Report report{};
    SCAN_PROFILE request{};

    Request(const std::string& name, const std::vector<ChartPatch>& chart, const std::string& profile)
        : base(vxTestSandbox() + "/" + name), pix(base + ".pix"), cie(base + ".cie"),
          path(vxTestSandbox() + "/" + profile)
    {
        writeChart(base, chart);
        std::remove(path.c_str());
        // The scan defaults alone (other suites leave further switches in the shared record).
        fLin_Prefs = DATA_FLAGS{};
        CreateScanDefaults(0);
        GetScanDefaults(&flags);
        cf.method = kProfileTypeScanner;
        cf.delta_e_formula = 2;
        cf.camera_name = "Quellmarke Q1";
        cf.run_writes_profile = true;
        cf.pcs = iccSignature("XYZ ");
        request.device_data_path = pix.c_str();
        request.reference_data_path = cie.c_str();
        request.profile_path = path.c_str();
        request.creator = iccSignature("qmrk");
        request.copyright = copyright.data();
        request.data_flags = &flags;
        request.creation_flags = &cf;
        request.report = &report;
    }
    short go() { return CreateScanProfile(&request); }
};

// Device -> Lab of a profile in LittleCMS (relative colorimetric).
std::vector<LABCol> throughLittleCMS(const std::string& path, const std::vector<ChartPatch>& chart, bool grey)
{
    std::vector<LABCol> out;
    cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
    EXPECT_NE(in, nullptr);
    if (!in) return out;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(in, grey ? TYPE_GRAY_16 : TYPE_RGB_16, lab, TYPE_Lab_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    EXPECT_NE(t, nullptr);
    for (const ChartPatch& c : chart) {
        const cmsUInt16Number v[3] = {cmsUInt16Number(std::lround(c.rgb[0] * 257)),
                                      cmsUInt16Number(std::lround(c.rgb[1] * 257)),
                                      cmsUInt16Number(std::lround(c.rgb[2] * 257))};
        cmsCIELab l{};
        if (t) cmsDoTransform(t, v, &l, 1);
        out.push_back({float(l.L), float(l.a), float(l.b)});
    }
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);
    return out;
}

double meanDelta(const std::vector<LABCol>& a, const std::vector<LABCol>& b, bool de2000, double* max = nullptr)
{
    double sum = 0, worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const cmsCIELab x{a[i].L, a[i].a, a[i].b}, y{b[i].L, b[i].a, b[i].b};
        const double d = de2000 ? cmsCIE2000DeltaE(&x, &y, 1, 1, 1) : cmsDeltaE(&x, &y);
        sum += d, worst = std::max(worst, d);
    }
    if (max) *max = worst;
    return a.empty() ? 0 : sum / double(a.size());
}

} // namespace

// The entry's model choice, one row per request.
TEST(CreateScanProfile, EntryCases)
{
    struct Case
    {
        const char* name;
        int patches;  // camera chart patches; 0: the grey chart of 140
        int quality;
        const char* space;
        const char* pcs;
        uint32_t version;
        const char* a2b0;  // "" none
        int points;        // its grid points
    };
    const Case cases[] = {
        {"grey", 0, 5, "GRAY", "Lab ", 0x02, "", 0},
        {"poly", 140, 5, "RGB ", "Lab ", 0x02, "mft2", 33},
        // The matrix/power run's first stage only (quality 1) keeps the test short.
        {"matrixpower", 139, 1, "RGB ", "Lab ", 0x02, "mft2", 32},
        {"polymatrix", 140, 1, "RGB ", "XYZ ", 0x02, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chart = c.patches ? cameraChart(c.patches - 125) : greyChart(140);
        Request r(c.name, chart, std::string(c.name) + ".icc");
        r.flags.poly_quality = c.quality;
        if (!c.patches) r.flags.white_L = 100.0f;  // the grey chart's white kept at L* 100
        ASSERT_EQ(r.go(), 0);
        const std::vector<uint8_t> b = readBytes(r.path);
        ASSERT_GT(b.size(), 128u);
        EXPECT_EQ(sigText(b, 16), c.space);
        EXPECT_EQ(sigText(b, 20), c.pcs);
        EXPECT_EQ(b[8], c.version);
        std::string a2b0;
        int points = 0;
        for (const TagEntry& t : tagTable(b))
            if (t.sig == "A2B0") a2b0 = sigText(b, t.offset), points = b[t.offset + 10];
        EXPECT_EQ(a2b0, c.a2b0);
        EXPECT_EQ(points, c.points);
        if (std::string(c.name) == "poly") {
            const auto lab = throughLittleCMS(r.path, chart, false);
            EXPECT_LT(meanDelta(lab, whiteScaledLab(chart, r.flags.white_L), true), 0.5);
        }
        if (std::string(c.name) == "grey") {
            const auto lab = throughLittleCMS(r.path, chart, true);
            const auto ref = whiteScaledLab(chart, r.flags.white_L);
            EXPECT_NEAR(lab.back().L, 100.0, 0.05);
            for (size_t i = 0; i < chart.size(); ++i) EXPECT_NEAR(lab[i].L, ref[i].L, 0.3) << i;
        }
        if (std::string(c.name) == "polymatrix") {
            // The report's last fit is CIE76 over the same data LittleCMS sees.
            const auto lab = throughLittleCMS(r.path, chart, false);
            EXPECT_NEAR(meanDelta(lab, whiteScaledLab(chart, r.flags.white_L), false), r.report.mean, 0.05);
        }
    }
}

TEST(CreateScanProfile, DeviceDataTakenAsRGBAndMissingFiles)
{
    const auto chart = cameraChart(15);
    Request r("cmykdata", chart, "cmykdata.icc");
    // The same numbers declared as CMY: still computed as RGB.
    {
        std::ifstream in(r.pix);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        for (auto [from, to] : {std::pair<const char*, const char*>{"RGB_R", "CMY_C"}, {"RGB_G", "CMY_M"}, {"RGB_B", "CMY_Y"}})
            text.replace(text.find(from), 5, to);
        std::ofstream(r.pix) << text;
    }
    ASSERT_EQ(r.go(), 0);
    EXPECT_EQ(sigText(readBytes(r.path), 16), "RGB ");

    Request missing("missing", chart, "missing.icc");
    std::remove(missing.pix.c_str());
    EXPECT_NE(missing.go(), 0);
    EXPECT_FALSE(exists(missing.path));
}

TEST(CreateScanProfile, GreyProfilesAndStatistics)
{
    // Grey.icc: description Grey; the report is the fit's.
    auto chart = greyChart(30);
    Request icc("greyicc", chart, "Grey.icc");
    ASSERT_EQ(icc.go(), 0);
    cmsHPROFILE h = cmsOpenProfileFromFile(icc.path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    char text[64] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
    EXPECT_STREQ(text, "Grey");
    cmsCloseProfile(h);
    EXPECT_LT(icc.report.mean, 0.3f);
    EXPECT_GE(icc.report.max, icc.report.mean);

    // Grey.dcp: profile name Grey, the camera's name; a folder that does not exist gives 1001.
    Request dcp("greydcp", chart, "Grey.dcp");
    dcp.cf.dcp_output = true;
    ASSERT_EQ(dcp.go(), 0);
    const std::vector<uint8_t> b = readBytes(dcp.path);
    qmrk_DcpData data;
    const auto report = qmrk_DcpReader::read(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())), data);
    EXPECT_EQ(report.result, qmrk_DcpReader::eRead);
    EXPECT_EQ(data.profileName, QStringLiteral("Grey"));
    EXPECT_EQ(data.toneCurve.size(), 256);
    // exiftool validates it and reads the same name, camera and tone curve.
    if (haveExiftool()) {
        expectExiftoolValidates(dcp.path);
        const QJsonObject tags = exiftoolTags(dcp.path);
        EXPECT_EQ(tags.value(QStringLiteral("ProfileName")).toString(), data.profileName);
        EXPECT_EQ(tags.value(QStringLiteral("UniqueCameraModel")).toString(), QStringLiteral("Quellmarke Q1"));
        EXPECT_EQ(tags.value(QStringLiteral("ProfileCopyright")).toString(), QStringLiteral("Copyright Quellmarke"));
        const QStringList curve = tags.value(QStringLiteral("ProfileToneCurve")).toString().split(QLatin1Char(' '));
        ASSERT_EQ(curve.size(), 2 * data.toneCurve.size());
        for (int k = 0; k < data.toneCurve.size(); ++k) {
            EXPECT_NEAR(curve[2 * k].toDouble(), data.toneCurve.x(k), 1e-6) << k;
            EXPECT_NEAR(curve[2 * k + 1].toDouble(), data.toneCurve.y(k), 1e-6) << k;
        }
    }

    const std::string nowhere = vxTestSandbox() + "/no/such/folder/Grey.dcp";
    dcp.request.profile_path = nowhere.c_str();
    EXPECT_EQ(dcp.go(), 1001);
    dcp.cf.camera_name = "";
    dcp.request.profile_path = dcp.path.c_str();
    std::remove(dcp.path.c_str());
    EXPECT_NE(dcp.go(), 0);
    EXPECT_FALSE(exists(dcp.path));

    // All ignored: 0, 0, 0 (the white still sets the scale); one counted patch: spread 0.
    for (ChartPatch& c : chart) c.control = "I";
    chart.back().control = "N";
    Request one("greyone", chart, "GreyOne.icc");
    one.report = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(one.go(), 0);
    EXPECT_EQ(one.report.std_dev, 0.0f);
}

TEST(CreateICC_ScanProfile_Basic, GammasAndColorants)
{
    auto profile = std::make_unique<PROF_STRUCTURE>();
    profile->device_space = iccSignature("RGB ");
    profile->pcs = iccSignature("XYZ ");
    profile->profile_class = iccSignature("scnr");
    std::strcpy(profile->description, "basic");
    for (int i = 0; i < 3; ++i) profile->media_white[i] = i == 1 ? 1.0f : (i == 0 ? 0.9642f : 0.8249f);
    // Primaries (columns of the D50 sRGB-like matrix).
    const float prim[3][3] = {{0.4361f, 0.2225f, 0.0139f}, {0.3851f, 0.7169f, 0.0971f}, {0.1431f, 0.0606f, 0.7141f}};
    std::memcpy(profile->colorant, prim, sizeof prim);
    const float gamma[3] = {1.0f, 2.2f, 1.8f};
    const std::string path = vxTestSandbox() + "/basic.icc";
    PROF_CREATION_FLAGS cf{};
    ASSERT_EQ(CreateICC_ScanProfile_Basic(*profile, path.c_str(), iccSignature("qmrk"), &cf, gamma, nullptr, nullptr), 0);
    cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(h, nullptr);
    // One-entry curves of the gammas (round(1.8 x 1000) = 1800, not the truncated 1799).
    const cmsTagSignature trc[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        auto* curve = static_cast<cmsToneCurve*>(cmsReadTag(h, trc[c]));
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(cmsEstimateGamma(curve, 0.01), gamma[c], 0.003) << c;
    }
    auto* red = static_cast<cmsCIEXYZ*>(cmsReadTag(h, cmsSigRedColorantTag));
    ASSERT_NE(red, nullptr);
    EXPECT_NEAR(red->X, 0.4361, 0.002);
    EXPECT_NEAR(red->Y, 0.2225, 0.002);
    cmsCloseProfile(h);

    // The version 4 buffer reads the same primaries through its table.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(CreateICC_ScanProfile_Basic(*profile, path.c_str(), iccSignature("qmrk"), &cf, gamma, &buffer, &length), 0);
    ASSERT_NE(buffer, nullptr);
    cmsHPROFILE m = cmsOpenProfileFromMem(buffer, cmsUInt32Number(length));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cmsGetEncodedICCversion(m) >> 24, 4u);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(m, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(t, nullptr);
    const double in[3] = {1, 0, 0};
    cmsCIEXYZ out{};
    cmsDoTransform(t, in, &out, 1);
    EXPECT_NEAR(out.X, 0.4361, 0.01);
    EXPECT_NEAR(out.Y, 0.2225, 0.01);
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(m);
    std::free(buffer);
}

// The search visits the grid places; an abort ends it with kPolyAborted.
TEST(ComputePolyIterateGamma, GridPlacesAndAbort)
{
    const auto chart = cameraChart(15);
    CollectData device, reference;
    writeChart(vxTestSandbox() + "/iterate", chart);
    CollectData* d = &device;
    CollectData* r = &reference;
    ASSERT_EQ(CollectTheData((vxTestSandbox() + "/iterate.pix").c_str(), &d), 0);
    ASSERT_EQ(CollectTheData((vxTestSandbox() + "/iterate.cie").c_str(), &r), 0);
    ASSERT_EQ(MergeData(&device, &reference), 0);
    short status = 0;
    PolyData poly(1, 3, &status);
    ASSERT_EQ(status, 0);
    static std::vector<int> seen;
    static int abortAt;
    seen.clear();
    abortAt = -1;
    PROGRESS p{};
    p.progress_proc = [](int value, int) { seen.push_back(value); };
    p.abort_proc = [] { return abortAt >= 0 && int(seen.size()) > abortAt ? 1 : 0; };
    p.start = 0, p.end = 151, p.maximum = 100;  // value = c exactly
    float gamma[3] = {1, 1, 1};
    DeltaE_Report report{};
    ASSERT_EQ(ComputePolyIterateGamma(&device, &reference, poly, gamma, &report, 0, &p), 0);
    // Red 0: green and blue 0 .. 2 (places 10 .. 22 of that block), red 5: 3 .. 5.
    const std::vector<int> first(seen.begin(), seen.begin() + 9);
    EXPECT_EQ(first, (std::vector<int>{12, 13, 14, 17, 18, 19, 22, 23, 24}));
    const std::vector<int> last(seen.end() - 9, seen.end());
    EXPECT_EQ(last, (std::vector<int>{125, 126, 127, 130, 131, 132, 135, 136, 137}));
    EXPECT_GT(gamma[0], 1.0f);

    seen.clear();
    abortAt = 20;
    EXPECT_EQ(ComputePolyIterateGamma(&device, &reference, poly, gamma, &report, 0, &p), kPolyAborted);
}

// An abort in the full model's gamma search ends the run with kPolyAborted; an older profile
// stays as it was.
TEST(CreateScanProfile, AbortLeavesTheOlderProfile)
{
    Request r("abort", cameraChart(15), "abort.icc");
    std::ofstream(r.path) << "older";
    PROGRESS p{};
    p.abort_proc = [] { return 1; };
    p.end = p.maximum = 100;
    r.request.progress = &p;
    EXPECT_EQ(r.go(), kPolyAborted);
    const std::vector<uint8_t> b = readBytes(r.path);
    EXPECT_EQ(std::string(b.begin(), b.end()), "older");
}


// Scanner profiles of a chart large enough for the polynomial run (144 patches: the ColorChecker's
// 24 and 120 mixtures, 24 of them of two greys) and of the ColorChecker alone (the matrix/power
// run), an Art Repro profile of the large chart and a profile of a grey shot, made as the program
// asks for them, their spectral reference seen under D50, D65 and A. Through LittleCMS each renders
// the chart near the chart's colours under the light adapted to D50 (Bradford) in ICC-absolute
// rendering (as the quality view renders the chart), and near those colours relative to the
// profile's media white in relative rendering: one media-white convention on every road, and the
// greys in neither taking the white's tint (a Scanner profile's within 0.6). Each names the map in
// its 'chad' tag.
TEST(CreateScanProfile, SpectraUnderTheLightGiveEveryPathsProfileInTheConnectionSpace)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const IlluminantIndex lights[] = {kIlluminantD50, kIlluminantD65, kIlluminantA};
    const struct
    {
        const char* name;
        int patches, method;
        bool grey;
        double greyLimit;  // the greys' mean CIEDE2000 in either rendering
        double castLimit;  // their mean a* b* from the reference's
        bool d65;
    } cases[] = {{"scanner", 144, kProfileTypeScanner, false, 0.6, 0.6, true},
                 {"scanner24", 24, kProfileTypeScanner, false, 1.0, 0.6, false},
                 {"artrepro", 144, kProfileTypeArtRepro, false, 1.0, 0.6, false},
                 {"grey", 24, kProfileTypeScanner, true, 1.0, 1.0, true}};
    for (const auto& c : cases) {
        simcam::Chart chart;
        // A colour chart's white is a paper's (the media white L* 94.7, b* +3.1 under D50).
        simcam::remake(chart, c.patches, c.grey, true);
        double d50Mean = -1.0;
        for (IlluminantIndex light : lights) {
            if (light == kIlluminantD65 && !c.d65) continue;
            const std::string name = std::string(c.name) + "-light" + std::to_string(int(light));
            SCOPED_TRACE(name);
            const simcam::Shot shot = chart.shoot(light, 0.8);
            const std::vector<std::array<double, 3>> device = deviceOf(shot, c.grey);
            const std::string base = vxTestSandbox() + "/" + name, path = base + ".icc";
            writeSpectralChart(base, chart, device);
            const std::string pix = base + ".pix", cie = base + ".cie";
            std::remove(path.c_str());
            ScanProfileRequest r;
            EXPERT_SETTINGS expert{};
            expert.method = c.method;
            buildScanProfileRequest(r, cie.c_str(), pix.c_str(), path.c_str(), false, false, false, false, false,
                                    false, false, -1, "Quellmarke Q1", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, &expert, nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(Illu2Spectral(Illuminants[light], &r.creation.illuminant_spectrum), 0);
            ASSERT_EQ(CreateScanProfile(&r.request), 0);

            cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
            ASSERT_NE(in, nullptr);
            EXPECT_EQ(cmsGetColorSpace(in), c.grey ? cmsSigGrayData : cmsSigRgbData);
            const auto* chad = static_cast<const double*>(cmsReadTag(in, cmsSigChromaticAdaptationTag));
            const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(in, cmsSigMediaWhitePointTag));
            ASSERT_NE(white, nullptr);
            for (const int intent : {INTENT_ABSOLUTE_COLORIMETRIC, INTENT_RELATIVE_COLORIMETRIC}) {
                const bool absolute = intent == INTENT_ABSOLUTE_COLORIMETRIC;
                const std::vector<cmsCIELab> got = rendered(in, device, c.grey, intent);
                double sum = 0.0, greys = 0.0, greyA = 0.0, greyB = 0.0;
                int n = 0;
                for (size_t j = 0; j < device.size(); ++j) {
                    const cmsCIELab want = absolute ? shot.aim[j] : relativeTo(shot.aim[j], *white);
                    // A grey profile renders lightness alone, and is judged on it.
                    const double d = c.grey ? std::fabs(got[j].L - want.L) : cmsCIE2000DeltaE(&got[j], &want, 1, 1, 1);
                    sum += d;
                    if (!simcam::isRemadeGrey(int(j), c.grey)) continue;
                    greys += d, greyA += got[j].a - want.a, greyB += got[j].b - want.b, ++n;
                }
                const double mean = sum / double(device.size());
                greys /= n, greyA /= n, greyB /= n;
                std::printf("%s %s: LittleCMS %.3f against the adapted reference, the run's own %.3f; the %d greys "
                            "%.2f, a* %+.2f b* %+.2f from the reference's\n",
                            name.c_str(), absolute ? "absolute" : "relative", mean, r.report.mean, n, greys, greyA,
                            greyB);
                if (absolute && light == kIlluminantD50) d50Mean = mean;
                EXPECT_LT(mean, 1.0);
                EXPECT_LT(greys, c.greyLimit) << "the greys as neutral as the chart's, not in the white's tint";
                EXPECT_LT(std::hypot(greyA, greyB), c.castLimit);
                if (absolute) {
                    EXPECT_NEAR(mean, d50Mean, 0.3);
                }
                if (c.grey) continue;
                // The device's black and the greys darker than the chart's darkest patch: the fit's
                // flare is one neutral offset, which gives them no colour (an offset of each output's
                // own puts them 10 and more from grey).
                const std::vector<cmsCIELab> black =
                    rendered(in, {{0.0, 0.0, 0.0}, {5.0, 5.0, 5.0}, {10.0, 10.0, 10.0}}, false, intent);
                for (const cmsCIELab& k : black) {
                    const cmsCIELab grey = absolute ? cmsCIELab{k.L, 0.0, 0.0} : relativeTo({k.L, 0.0, 0.0}, *white);
                    EXPECT_LT(std::hypot(k.a - grey.a, k.b - grey.b), 1.5) << k.L << " " << k.a << " " << k.b;
                }
            }
            EXPECT_NE(chad, nullptr) << "the 'chad' tag names the adaptation";
            const simcam::Mat want = simcam::bradford(simcam::whiteOf(simcam::illuminant(light)), simcam::kD50);
            for (int i = 0; i < 9 && chad; ++i) EXPECT_NEAR(chad[i], want[size_t(i / 3)][size_t(i % 3)], 0.01) << i;
            cmsCloseProfile(in);
        }
    }
}

namespace {

// A shot of the job of several of one light: its device values (0 .. 255), the patches it clipped
// and those its user ignores.
struct JobShot
{
    std::vector<std::array<double, 3>> device;
    std::set<size_t> clipped, ignored;
    std::vector<cmsCIELab> chart;  // the Lab (D50) of the shot's chart where it is not the job's
};

// The simulated camera's shot, linear as a raw file holds it or encoded with gamma 2.2 as a TIFF
// does, held at the top of the scale (a patch held there clipped).
JobShot jobShot(const simcam::Shot& shot, bool encoded)
{
    JobShot s;
    for (size_t j = 0; j < shot.camera.size(); ++j) {
        std::array<double, 3> v{};
        for (size_t q = 0; q < 3; ++q) {
            const double raw = std::min(1.0, shot.camera[j][q]);
            if (raw >= 1.0) s.clipped.insert(j);
            v[q] = 255.0 * (encoded ? std::pow(raw, 1.0 / 2.2) : raw);
        }
        s.device.push_back(v);
    }
    return s;
}

// The shot under D50 given that much light (1: the perfect white's largest raw value at 0.8).
JobShot jobShot(const simcam::Chart& chart, double light, bool encoded)
{
    return jobShot(chart.shoot(kIlluminantD50, 0.8 * light), encoded);
}

// The chart turned round, its greys along the top from black to white, and the shot of it: its
// patches in the opposite order.
simcam::Shot turned(const simcam::Shot& shot)
{
    simcam::Shot s = shot;
    std::reverse(s.camera.begin(), s.camera.end());
    std::reverse(s.aim.begin(), s.aim.end());
    std::reverse(s.xyz.begin(), s.xyz.end());
    return s;
}

// The job's shot s taken of the chart turned round (by turned, before any veil): its chart's Lab
// in that order.
JobShot ofTurnedChart(JobShot s, const simcam::Chart& chart)
{
    s.chart = turned(chart.shoot(kIlluminantD50, 0.8)).aim;
    return s;
}

// The run's two files of a job of one target per shot, as the job writes them: each shot's
// device values with their class and clipped share, and the chart's Lab (D50) once per shot.
void writeJobOfShots(const std::string& base, const simcam::Chart& chart, const std::vector<JobShot>& shots)
{
    std::ofstream pix(base + ".pix"), cie(base + ".cie");
    const size_t n = chart.spectra.size() * shots.size();
    pix << "Camera RGB\nKEYWORD\t\"CONTROL\"\nKEYWORD\t\"RAW_CLIPPED\"\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B\tRAW_CLIPPED\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
        << n << "\nBEGIN_DATA\n";
    cie << "Reference\nKEYWORD\t\"CONTROL\"\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\t"
           "LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
        << n << "\nBEGIN_DATA\n";
    const simcam::Shot aim = chart.shoot(kIlluminantD50, 0.8);
    char line[128];
    size_t id = 0;
    for (const JobShot& s : shots)
        for (size_t j = 0; j < s.device.size(); ++j, ++id) {
            const char* control = s.ignored.count(j) ? "I" : "N";
            std::snprintf(line, sizeof line, "P%zu\t%s\t%.4f\t%.4f\t%.4f\t%.4f\n", id, control, s.device[j][0],
                          s.device[j][1], s.device[j][2], s.clipped.count(j) ? 1.0 : 0.0);
            pix << line;
            const cmsCIELab& c = s.chart.empty() ? aim.aim[j] : s.chart[j];
            std::snprintf(line, sizeof line, "P%zu\t%s\t%.4f\t%.4f\t%.4f\n", id, control, c.L, c.a, c.b);
            cie << line;
        }
    pix << "END_DATA\n";
    cie << "END_DATA\n";
}

// The run's request for a job of that many shots of the 24-patch chart, one target each, of one
// light: an ICC profile (connection space Lab) or a DNG camera profile of the profile type given.
void asJobOfShots(Request& r, TARGET_DEFINITIONS& targets, int shots, bool dcp, int method)
{
    targets = TARGET_DEFINITIONS{};
    targets.count = shots;
    for (int t = 0; t < shots; ++t) {
        targets.first_patch[t] = 24 * t;
        targets.patches[t] = 24, targets.rows[t] = 4, targets.columns[t] = 6;
    }
    r.cf.targets = &targets;
    r.cf.method = method;
    r.cf.dcp_output = dcp;
    r.cf.illuminant = 0;
    r.cf.pcs = iccSignature(dcp ? "XYZ " : "Lab ");
}

} // namespace

// Two shots of one light, the second given less light than the first (or as much), as a TIFF
// (encoded) for ICC profiles and as raw values for camera profiles: a profile that keeps the
// exposure of its shots (every ICC profile; an Art Repro camera profile, whose tone curve holds a
// fixed repro set-up's exposure) is refused before anything is written, the report telling how
// far the second shot lies from the first in light, whatever the file's encoding; a Photography or
// Repro+ camera profile fits each shot at its own exposure and is written. Shots of one exposure
// are no refusal.
TEST(CreateScanProfile, ShotsOfOneLightAtOtherExposuresAreRefusedWhereTheProfileKeepsTheExposure)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const struct
    {
        const char* name;
        bool dcp;
        int method;
        double second;  // the second shot's light against the first's
        bool refused;
    } cases[] = {
        {"icc-artrepro-x1", false, kProfileTypeArtRepro, 1.0, false},
        {"icc-artrepro-x0.7", false, kProfileTypeArtRepro, 0.7, true},
        {"icc-artrepro-x0.5", false, kProfileTypeArtRepro, 0.5, true},
        {"icc-photography-x0.7", false, kProfileTypePhotography, 0.7, true},
        {"dcp-artrepro-x1", true, kProfileTypeArtRepro, 1.0, false},
        {"dcp-artrepro-x0.7", true, kProfileTypeArtRepro, 0.7, true},
        {"dcp-artrepro-x0.5", true, kProfileTypeArtRepro, 0.5, true},
        {"dcp-photography-x0.5", true, kProfileTypePhotography, 0.5, false},
        {"dcp-reproplus-x0.5", true, kProfileTypeReproPlus, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string profile = std::string(c.name) + (c.dcp ? ".dcp" : ".icc");
        Request r(c.name, {}, profile);
        TARGET_DEFINITIONS targets;
        asJobOfShots(r, targets, 2, c.dcp, c.method);
        writeJobOfShots(r.base, chart, {jobShot(chart, 1.0, !c.dcp), jobShot(chart, c.second, !c.dcp)});
        const short status = r.go();
        std::printf("%s: status %d, the second shot %+.3f EV from the first (%+.3f in light)\n", c.name, status,
                    r.report.shot_exposure_apart_ev[1], std::log2(c.second));
        if (c.refused) {
            EXPECT_EQ(status, kScanShotExposuresDiffer);
            EXPECT_TRUE(r.report.exposures_differ);
            EXPECT_NEAR(r.report.shot_exposure_apart_ev[1], std::log2(c.second), 0.01);
            EXPECT_EQ(r.report.shot_exposure_apart_ev[0], 0.0f);
            EXPECT_FALSE(exists(r.path)) << "nothing written";
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(r.report.exposures_differ);
            EXPECT_TRUE(exists(r.path));
        }
    }
}

namespace {

// What the run reads of the light of each shot of a job of one light, off the job's files, each
// chart of 4 rows of 6 patches; the chart of shot otherChart (none for -1) differs from the
// others' in its first patch.
std::vector<ShotLight> lightsRead(const std::string& name, const simcam::Chart& chart,
                                  const std::vector<JobShot>& shots, bool linear, int otherChart = -1)
{
    const std::string base = vxTestSandbox() + "/" + name;
    writeJobOfShots(base, chart, shots);
    CollectData device, reference;
    CollectData* d = &device;
    CollectData* r = &reference;
    if (CollectTheData((base + ".pix").c_str(), &d) != 0 || CollectTheData((base + ".cie").c_str(), &r) != 0) return {};
    if (otherChart >= 0 && reference.count > 24 * otherChart) reference.colors[24 * otherChart].lab.L += 2.0f;
    std::vector<int32_t> first;
    for (size_t k = 0; k < shots.size(); ++k) first.push_back(int32_t(24 * k));
    return ShotLightsRead(device, reference, first, linear,
                          std::vector<std::array<int32_t, 2>>(shots.size(), std::array<int32_t, 2>{4, 6}));
}

// The exposure of each shot so read.
std::vector<double> exposuresRead(const std::string& name, const simcam::Chart& chart,
                                  const std::vector<JobShot>& shots, bool linear, int otherChart = -1)
{
    std::vector<double> ev;
    for (const ShotLight& s : lightsRead(name, chart, shots, linear, otherChart)) ev.push_back(s.ev);
    return ev;
}

bool fullTables()
{
    const char* v = std::getenv("VX_FULL_TABLES");
    return v && std::string(v) == "1";
}

} // namespace

// Shots of one light through a real lens read for their exposure, the light at the chart's middle:
// the defective shot's light falls off radially (cos^4 and a lens's polynomial, about the chart's
// middle and about an axis off it, 10, 15 and 25 % at the corners), tilts across the chart or is
// even, is veiled by flare of 0 to 5 % of the white and may carry a glare spot over five patches;
// it is given as much light as the clean ones or 0.05, 0.12 or 0.2 EV more or less, stands first
// or last, as a TIFF (gamma 2.2) and as raw values, of the first's chart, of another, of that
// other turned round, in jobs of two and three shots. Without glare each shot is told within
// 0.03 EV of the light at its chart's middle, so that shots of one exposure pass and shots 0.12 EV
// apart are refused: a lens darkens every edge while the middle keeps its light, and a mean over
// the chart would read that as a darker shot. Glare on a patch beside the chart's middle is light
// there that no fit tells from a lens's: that shot's exposure is not read (nor any other's where
// it is the first). Glare in a corner (over the chart's black, which the read never takes, too)
// is left out, its rim with it, the read within 0.03 EV as well: pairs of one exposure pass and
// pairs 0.12 EV apart are refused.
// A covering part of the table by default, all of it with VX_FULL_TABLES=1.
TEST(ShotExposures, ALensesFallOffGlareAndFlareDoNotMoveTheExposureRead)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    using simcam::FallOff;
    std::vector<simcam::Lens> lenses = {{FallOff::None, 0.0}};
    for (const double corners : {0.10, 0.15, 0.25}) {
        lenses.push_back({FallOff::Planar, corners});
        for (const FallOff f : {FallOff::Cos4, FallOff::Polynomial}) {
            lenses.push_back({f, corners});
            lenses.push_back({f, corners, 0.8, -0.5});
        }
    }
    const double flares[] = {0.0, 0.01, 0.02, 0.05};
    const simcam::Glare glares[] = {{0.0},       {0.2, 1, 4}, {0.4, 1, 4}, {0.2, 2, 2},
                                    {0.4, 0, 0}, {0.2, 0, 0}, {0.4, 3, 5}, {0.2, 0, 5}};
    const double aparts[] = {0.0, 0.05, -0.05, 0.12, -0.12, 0.2, -0.2};
    const bool full = fullTables();
    double worst = 0.0;
    std::map<std::string, double> worstOf;
    std::map<std::string, size_t> unreadOf;
    size_t cases = 0, index = 0, unread = 0;
    for (const simcam::Lens& lens : lenses)
        for (const double flare : flares)
            for (const simcam::Glare& glare : glares)
                for (const double apart : aparts)
                    for (const bool defectiveFirst : {false, true})
                        for (const bool raw : {false, true})
                            for (const int charts : {0, 1, 2})
                                for (const int shots : {2, 3}) {
                                    // By default one case in 157, the step prime to every
                                    // dimension's length, so that each value of each meets the
                                    // others, two where a veil fitted below none would take
                                    // the place of a corner spot's rim (raw and TIFF), and one
                                    // where a spot over the greys' black end, on another chart,
                                    // bends the power the greys read, which the shot's darkest
                                    // channels, were they fitted, would make fit better than the
                                    // file's own (a TIFF 0.12 EV darker told 0.08).
                                    const size_t me = index++;
                                    if (!full && me % 157 != 0 && me != 873 && me != 11640 && me != 11858) continue;
                                    ++cases;
                                    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
                                    simcam::Shot given = chart.shoot(kIlluminantD50, 0.8 * std::exp2(apart));
                                    if (charts == 2) given = simcam::Shot(turned(given));
                                    const simcam::Shot defective = simcam::throughLens(given, 4, 6, lens, glare, flare);
                                    JobShot shot = jobShot(defective, !raw);
                                    if (charts == 2) shot = ofTurnedChart(shot, chart);
                                    std::vector<JobShot> job(size_t(shots), jobShot(clean, !raw));
                                    const size_t at = defectiveFirst ? 0 : size_t(shots - 1);
                                    job[at] = shot;
                                    // Light at the middle, in EV, of the defective shot against
                                    // the clean ones.
                                    const double light = apart + std::log2(simcam::lightAtMiddle(lens, 4, 6));
                                    char what[200];
                                    std::snprintf(what, sizeof what,
                                                  "%s, fall-off %d %.0f%% axis %+.1f, flare %.0f%%, glare %.0f%% "
                                                  "at %d,%d, %+.2f EV, %s, charts %d, %d shots (case %zu)",
                                                  raw ? "raw" : "TIFF", int(lens.fallOff), 100 * lens.atCorners,
                                                  lens.axisX, 100 * flare, 100 * glare.peak, glare.row,
                                                  glare.column, apart, defectiveFirst ? "first" : "last", charts,
                                                  shots, me);
                                    SCOPED_TRACE(what);
                                    // The other chart, and the turned one, is the defective shot's.
                                    const std::vector<double> ev =
                                        exposuresRead("lens", chart, job, raw, charts == 1 ? int(at) : -1);
                                    ASSERT_EQ(ev.size(), size_t(shots));
                                    for (size_t k = 1; k < size_t(shots); ++k) {
                                        const double want =
                                            k == at ? light : at == 0 ? -light : 0.0;
                                        const double error = std::abs(ev[k] - want);
                                        // Glare over the middle patches leaves the light there
                                        // unread (and every shot's against it); glare elsewhere is
                                        // left out, the light read off the patches beside it.
                                        const bool middleGlare = glare.peak > 0.0 && std::abs(glare.row - 1.5) <= 1.5
                                                                 && std::abs(glare.column - 2.5) <= 1.5;
                                        if (middleGlare && (k == at || at == 0)) {
                                            EXPECT_TRUE(std::isnan(ev[k])) << "shot " << k << " read " << ev[k];
                                            unread += std::isnan(ev[k]) ? 1 : 0;
                                            continue;
                                        }
                                        EXPECT_LE(error, 0.03)
                                            << "shot " << k << " read " << ev[k] << " for " << want;
                                        if (std::abs(want) <= 0.05) {
                                            EXPECT_LT(std::abs(ev[k]), kShotExposureTolerance);
                                        } else if (std::abs(want) >= 0.12) {
                                            EXPECT_GE(std::abs(ev[k]), kShotExposureTolerance);
                                        }
                                        const double e = std::isfinite(error) ? error : 0.0;
                                        worst = std::max(worst, e);
                                        unread += std::isfinite(error) ? 0 : 1;
                                        char kind[64];
                                        std::snprintf(kind, sizeof kind, "fall-off %d%s", int(lens.fallOff),
                                                      lens.axisX != 0.0 ? " off the middle" : "");
                                        worstOf[kind] = std::max(worstOf[kind], e);
                                        unreadOf[kind] += std::isfinite(error) ? 0 : 1;
                                        std::snprintf(kind, sizeof kind, "glare %.0f%% at %d,%d", 100 * glare.peak,
                                                      glare.row, glare.column);
                                        worstOf[kind] = std::max(worstOf[kind], e);
                                        unreadOf[kind] += std::isfinite(error) ? 0 : 1;
                                    }
                                }
    std::printf("%zu cases: every shot read within %.4f EV of the light at its chart's middle, %zu not read\n", cases,
                worst, unread);
    for (const auto& w : worstOf)
        std::printf("  %s: within %.4f EV, %zu not read\n", w.first.c_str(), w.second, unreadOf[w.first]);
}

// A camera whose colours lie off a matrix by more than glare lifts a patch (the broad one under A:
// its reds and blues, one of them beside the chart's middle) holds the same departure in every shot
// of one chart: two shots of it, as a TIFF and as raw values, are told within 0.03 EV of the light
// between them, so that shots of one exposure pass and shots 0.12 EV apart are refused. So are the
// raw values as the sensor holds them, not balanced to the light (under A its blue under a third
// of its red), where the second shot carries a glare spot of 20 or 40 % of the white over the
// chart's black corner, which leaves it unread alone: read against the first, the channels lowest
// in either shot, a few hundredths of its largest, lie off it by the camera's departure more than
// by the light, and fitted they would leave it unread there too.
TEST(ShotExposures, ACamerasDepartureFromAMatrixIsNoUnevenLight)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const simcam::Camera broad = simcam::simulatedCameras()[0];
    ASSERT_EQ(broad.name, "broad");
    const simcam::Shot sensor = simcam::shootWith(chart, broad, kIlluminantA, 0.8);
    simcam::Shot balanced = sensor;
    for (simcam::Vec& v : balanced.camera)
        for (size_t q = 0; q < 3; ++q) v[q] *= 0.8 / balanced.neutral[q];
    const struct
    {
        bool raw, asSensed;
        double glare, apart;
    } cases[] = {{false, false, 0.0, 0.0}, {false, false, 0.0, 0.12}, {false, false, 0.0, -0.2},
                 {true, false, 0.0, 0.0},  {true, false, 0.0, 0.12},  {true, false, 0.0, -0.2},
                 {true, true, 0.2, 0.0},   {true, true, 0.2, 0.12},   {true, true, 0.4, 0.0},
                 {true, true, 0.4, 0.12}};
    for (const auto& c : cases) {
        const simcam::Shot& first = c.asSensed ? sensor : balanced;
        simcam::Shot second = first;
        for (simcam::Vec& v : second.camera)
            for (double& x : v) x *= std::exp2(c.apart);
        second = simcam::throughLens(second, 4, 6, {}, {c.glare, 3, 5});
        JobShot a = jobShot(first, !c.raw), b = jobShot(second, !c.raw);
        a.chart = b.chart = first.aim;
        const std::vector<double> ev = exposuresRead("broad", chart, {a, b}, c.raw);
        ASSERT_EQ(ev.size(), 2u);
        char what[96];
        std::snprintf(what, sizeof what, "%s%s, glare %.0f%% at the black, %+.2f EV apart", c.raw ? "raw" : "TIFF",
                      c.asSensed ? " as sensed" : "", 100 * c.glare, c.apart);
        std::printf("%s: read %+.4f\n", what, ev[1]);
        EXPECT_NEAR(ev[1], c.apart, 0.03) << what;
    }
}

// A single shot by a camera whose colours lie off a matrix (each simulated camera, of the chart's
// own spectra and of the bump family's, under A, D50, D65 and F2, as a TIFF and as raw values)
// lifts some patches past the light fitted across the chart in one or two channels, not in all
// three by one share of the white as glare lays its lamp's light over a patch: it is told neither
// glare nor light too uneven to read. A glare spot of 20 or 40 % of the white in a corner on the
// broad camera's shot under A is still told glare, and one beside the chart's middle leaves the
// light unread.
TEST(ShotExposures, ACamerasDepartureFromAMatrixIsNoGlareInASingleShot)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    simcam::Chart charts[2];
    ASSERT_TRUE(charts[0].ok);
    simcam::toBumpFamily(charts[1]);
    auto balanced = [](const simcam::Chart& chart, const simcam::Camera& camera, IlluminantIndex light) {
        simcam::Shot s = simcam::shootWith(chart, camera, light, 0.8);
        for (simcam::Vec& v : s.camera)
            for (size_t q = 0; q < 3; ++q) v[q] *= 0.8 / s.neutral[q];
        s.neutral = {0.8, 0.8, 0.8};
        return s;
    };
    size_t told = 0, cases = 0;
    for (size_t family = 0; family < 2; ++family)
        for (const simcam::Camera& camera : simcam::simulatedCameras())
            for (const IlluminantIndex light : {kIlluminantA, kIlluminantD50, kIlluminantD65, kIlluminantF2})
                for (const bool raw : {false, true}) {
                    const simcam::Shot shot = balanced(charts[family], camera, light);
                    JobShot one = jobShot(shot, !raw);
                    one.chart = shot.aim;
                    const std::vector<ShotLight> read = lightsRead("single", charts[0], {one}, raw);
                    ASSERT_EQ(read.size(), 1u);
                    ++cases;
                    const bool glare = read[0].unread || read[0].glare > 0.0;
                    told += glare ? 1 : 0;
                    EXPECT_FALSE(glare) << camera.name << (family ? ", bump family" : "") << ", light " << int(light)
                                        << (raw ? ", raw" : ", TIFF") << ": unread " << read[0].unread << ", glare "
                                        << read[0].glare;
                }
    std::printf("%zu of %zu clean single shots told glare or unread\n", told, cases);
    const simcam::Camera broad = simcam::simulatedCameras()[0];
    const simcam::Shot shot = balanced(charts[0], broad, kIlluminantA);
    for (const double peak : {0.2, 0.4})
        for (const std::array<int, 2> at : {std::array<int, 2>{0, 0}, {0, 5}, {3, 0}, {3, 5}, {1, 4}})
            for (const bool raw : {false, true}) {
                const simcam::Shot glared = simcam::throughLens(shot, 4, 6, {}, {peak, at[0], at[1]});
                JobShot one = jobShot(glared, !raw);
                one.chart = shot.aim;
                const std::vector<ShotLight> read = lightsRead("single-glare", charts[0], {one}, raw);
                ASSERT_EQ(read.size(), 1u);
                const bool middle = at[0] == 1 && at[1] == 4;
                std::printf("glare %.0f%% at %d,%d, %s: unread %d, glare %.3f\n", 100 * peak, at[0], at[1],
                            raw ? "raw" : "TIFF", int(read[0].unread), read[0].glare);
                if (middle)
                    EXPECT_TRUE(read[0].unread) << peak << " at " << at[0] << "," << at[1] << (raw ? " raw" : " TIFF");
                else
                    EXPECT_GT(read[0].glare, 0.0) << peak << " at " << at[0] << "," << at[1] << (raw ? " raw" : " TIFF");
            }
}

// The run's report of a single shot by the broad camera under A, an ICC profile of a TIFF and a
// DNG camera profile of raw values: no glare, and the light read, so that the result names no
// cause that is not there.
TEST(CreateScanProfile, ASingleShotByACameraFarFromAMatrixIsToldNoGlare)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    simcam::Shot shot = simcam::shootWith(chart, simcam::simulatedCameras()[0], kIlluminantA, 0.8);
    for (simcam::Vec& v : shot.camera)
        for (size_t q = 0; q < 3; ++q) v[q] *= 0.8 / shot.neutral[q];
    for (const bool dcp : {false, true}) {
        SCOPED_TRACE(dcp ? "DNG camera profile, raw" : "ICC profile, TIFF");
        const std::string name = dcp ? "single-broad-dcp" : "single-broad-icc";
        Request r(name, {}, name + (dcp ? ".dcp" : ".icc"));
        TARGET_DEFINITIONS targets;
        asJobOfShots(r, targets, 1, dcp, kProfileTypeArtRepro);
        JobShot one = jobShot(shot, !dcp);
        one.chart = shot.aim;
        writeJobOfShots(r.base, chart, {one});
        const short status = r.go();
        std::printf("%s: status %d, glare %.3f, unread %d\n", name.c_str(), status, r.report.shot_glare[0],
                    int(r.report.shot_light_unread[0]));
        EXPECT_EQ(r.report.shot_glare[0], 0.0f);
        EXPECT_FALSE(r.report.shot_light_unread[0]);
    }
}

// Shots written linear in a file that does not say so (a linear TIFF, its lens falling off 25 % at
// the corners, veiled by no flare or 5 %) are read for their power as an encoded file's, where
// under a power far from theirs the darks rise as a veil of flare would lift them: the read finds
// their own power and tells the exposure within 0.03 EV.
TEST(ShotExposures, ALinearFileIsReadAtItsOwnPower)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    double worst = 0.0;
    for (const double flare : {0.0, 0.05})
        for (const double apart : {0.0, -0.2}) {
            const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
            const simcam::Shot given = simcam::throughLens(chart.shoot(kIlluminantD50, 0.8 * std::exp2(apart)), 4, 6,
                                                           {simcam::FallOff::Cos4, 0.25}, {}, flare);
            const std::vector<double> ev =
                exposuresRead("linear", chart, {jobShot(clean, false), jobShot(given, false)}, false);
            ASSERT_EQ(ev.size(), 2u);
            const double want = apart;
            std::printf("flare %.0f%%, %+.2f EV: read %+.4f\n", 100 * flare, apart, ev[1]);
            EXPECT_NEAR(ev[1], want, 0.03);
            worst = std::max(worst, std::isfinite(ev[1]) ? std::abs(ev[1] - want) : HUGE_VAL);
        }
    std::printf("linear shots read as encoded ones within %.4f EV\n", worst);
}

// Two shots of one light read for their exposure, the second veiled by flare (0, 1 or 2 % of the
// white) and by light falling off across the chart (0, 10 or 15 %, the light strongest at each of
// its four edges) and given as much light as the clean first or 0.05, 0.12, 0.2 or 0.5 EV more or
// less; as a TIFF (gamma 2.2) and as raw values; of one chart, of another, and of that other
// turned round (its greys along the top). Flare lifts the dark patches most and fall-off dims one
// side of the chart: neither is exposure, and the read tells the difference in light within
// 0.02 EV whether the veiled shot is the brighter or the darker, so that shots of one exposure (or
// 0.05 apart, a shutter's or a flash's repeat) pass and shots 0.12 EV apart are refused. Shots of
// other charts are read each against its own reference, the light across the chart fitted from
// all its patches: fall-off along the greys and across them moves that read no more.
TEST(ShotExposures, FlareAndFallOffDoNotMoveTheExposureRead)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    using simcam::Brightest;
    const Brightest edges[] = {Brightest::WhiteEnd, Brightest::BlackEnd, Brightest::TopRow, Brightest::GreysRow};
    const double aparts[] = {0.0, 0.05, -0.05, 0.12, -0.12, 0.2, -0.2, 0.5, -0.5};
    std::vector<simcam::Shot> given;
    for (const double apart : aparts) given.push_back(chart.shoot(kIlluminantD50, 0.8 * std::exp2(apart)));
    // The second shot of the first's chart, of one that differs from it in its first patch, or of
    // that chart turned round.
    for (const bool raw : {false, true})
        for (const int second : {0, 1, 2}) {
            const char* const charts[] = {"", ", other charts", ", other charts turned"};
            double worst = 0.0;
            for (const double flare : {0.0, 0.01, 0.02})
                for (const double fallOff : {0.0, 0.10, 0.15})
                    for (const Brightest edge : edges) {
                        if (fallOff == 0.0 && edge != Brightest::WhiteEnd)
                            continue;
                        for (size_t g = 0; g < given.size(); ++g) {
                            const double apart = aparts[g];
                            char what[160];
                            std::snprintf(what, sizeof what, "%s%s, flare %.0f%%, fall-off %.0f%% (edge %d), %+.2f EV",
                                          raw ? "raw" : "TIFF", charts[second], 100 * flare, 100 * fallOff, int(edge),
                                          apart);
                            SCOPED_TRACE(what);
                            const simcam::Shot veiled = simcam::veiled(
                                second == 2 ? turned(given[g]) : given[g], flare, fallOff, edge);
                            JobShot shot = jobShot(veiled, !raw);
                            if (second == 2) shot = ofTurnedChart(shot, chart);
                            const std::vector<double> ev =
                                exposuresRead("veiled", chart, {jobShot(given[0], !raw), shot}, raw, second == 1 ? 1 : -1);
                            ASSERT_EQ(ev.size(), 2u);
                            EXPECT_EQ(ev[0], 0.0);
                            EXPECT_NEAR(ev[1], apart, 0.02);
                            EXPECT_EQ(std::abs(ev[1]) >= kShotExposureTolerance, std::abs(apart) > 0.1);
                            if (std::isfinite(ev[1])) worst = std::max(worst, std::abs(ev[1] - apart));
                        }
                    }
            std::printf("%s%s: the read lies within %.4f EV of the light given\n", raw ? "raw" : "TIFF",
                        charts[second], worst);
        }
}

// What the light did to each shot, in the run's report for the words of its result, for an ICC
// profile (a TIFF, one shot) and for camera profiles (raw values; a Photography profile of two
// shots, which is fitted at each shot's own exposure): veiling flare of 4 % of the white, a lens's
// cos^4 fall-off of 25 % at the corners, a glare spot of 40 % of the white over five patches, each
// told of its shot and of no other, whether or not the run writes a profile.
TEST(CreateScanProfile, TheReportTellsEachShotsFlareGlareAndFallOff)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const simcam::Shot clean = chart.shoot(kIlluminantD50, 0.8);
    const struct
    {
        const char* name;
        double flare, fallOff, glare;
    } defects[] = {{"flare", 0.04, 0.0, 0.0}, {"fall-off", 0.0, 0.25, 0.0}, {"glare", 0.0, 0.0, 0.4}};
    const double white = std::pow((chart.lab.colors[kColorCheckerWhite].lab.L + 16.0) / 116.0, 3.0);
    for (const bool dcp : {false, true})
        for (const auto& d : defects) {
            const std::string name = std::string(dcp ? "dcp " : "icc ") + d.name;
            SCOPED_TRACE(name);
            const simcam::Shot shot = simcam::throughLens(clean, 4, 6, {simcam::FallOff::Cos4, d.fallOff},
                                                          {d.glare, 1, 4}, d.flare);
            Request r(name, {}, name + (dcp ? ".dcp" : ".icc"));
            TARGET_DEFINITIONS targets;
            // The defective shot second of two for the camera profile, alone for the ICC profile.
            asJobOfShots(r, targets, dcp ? 2 : 1, dcp, dcp ? kProfileTypePhotography : kProfileTypeArtRepro);
            if (dcp)
                writeJobOfShots(r.base, chart, {jobShot(clean, false), jobShot(shot, false)});
            else
                writeJobOfShots(r.base, chart, {jobShot(shot, true)});
            EXPECT_EQ(r.go(), 0);
            const int k = dcp ? 1 : 0;
            std::printf("%s: flare %.4f, glare %.4f, fall-off %.4f, unread %d\n", name.c_str(), r.report.shot_flare[k],
                        r.report.shot_glare[k], r.report.shot_falloff[k], int(r.report.shot_light_unread[k]));
            // Glare over patches beside the chart's middle leaves the light there unread.
            EXPECT_NEAR(r.report.shot_glare[k], d.glare, 0.1);
            EXPECT_EQ(r.report.shot_light_unread[k], d.glare > 0.0);
            if (d.glare == 0.0) {
                EXPECT_NEAR(r.report.shot_flare[k], d.flare / white, 0.01);
                EXPECT_NEAR(r.report.shot_falloff[k], -d.fallOff, 0.05);
            }
            if (dcp) {
                EXPECT_NEAR(r.report.shot_flare[0], 0.0, 0.005);
                EXPECT_EQ(r.report.shot_glare[0], 0.0f);
                EXPECT_NEAR(r.report.shot_falloff[0], 0.0, 0.05);
            }
        }
    // A profile that keeps its shots' exposure is refused where a shot's exposure cannot be read:
    // the report names that shot and tells no exposure of it.
    Request r("unread", {}, "unread.icc");
    TARGET_DEFINITIONS targets;
    asJobOfShots(r, targets, 2, false, kProfileTypeArtRepro);
    writeJobOfShots(r.base, chart,
                    {jobShot(clean, true), jobShot(simcam::throughLens(clean, 4, 6, {}, {0.4, 1, 4}), true)});
    EXPECT_EQ(r.go(), kScanShotExposuresDiffer);
    EXPECT_FALSE(r.report.exposures_differ);
    EXPECT_FALSE(r.report.shot_light_unread[0]);
    EXPECT_TRUE(r.report.shot_light_unread[1]);
    EXPECT_EQ(r.report.shot_exposure_apart_ev[1], 0.0f);
    EXPECT_FALSE(exists(r.path));
}

// Two raw shots of one light at one exposure, the second through a lens falling off 15 % at the
// corners, each with the sensor's noise (a thousandth of the white's raw value, drawn the same on
// every machine): the channels of the chart's darkest colours, a few hundredths of the white,
// hold as much noise as light and are no part of the read, which stays within 0.03 EV.
TEST(ShotExposures, ChannelsInTheNoiseDoNotMoveTheExposureRead)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    std::mt19937 draw(7);
    auto noisy = [&](simcam::Shot s) {
        for (auto& v : s.camera)
            for (size_t q = 0; q < 3; ++q) {
                // The sum of four uniform draws: near a normal distribution, its spread 1.
                double n = 0.0;
                for (int i = 0; i < 4; ++i) n += double(draw()) / double(draw.max()) - 0.5;
                v[q] = std::max(v[q] + 0.001 * s.neutral[q] * n * std::sqrt(3.0), 1e-6);
            }
        return s;
    };
    double worst = 0.0;
    for (int trial = 0; trial < 20; ++trial) {
        const simcam::Shot first = noisy(chart.shoot(kIlluminantD50, 0.8));
        const simcam::Shot second =
            noisy(simcam::throughLens(chart.shoot(kIlluminantD50, 0.8), 4, 6, {simcam::FallOff::Cos4, 0.15}));
        const std::vector<double> ev = exposuresRead("noise", chart, {jobShot(first, false), jobShot(second, false)}, true);
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_TRUE(std::isfinite(ev[1])) << "trial " << trial;
        worst = std::max(worst, std::isfinite(ev[1]) ? std::abs(ev[1]) : HUGE_VAL);
    }
    std::printf("noisy shots at one exposure read within %.4f EV of each other\n", worst);
    EXPECT_LE(worst, 0.03);
}

// A dual-light Art Repro camera profile ("D65 + Std. Illuminant A") of a shot under D65 and one
// under A a stop darker: each light's shot is exposed as suits it, and no check of one light's
// exposure refuses them.
TEST(CreateScanProfile, ADualLightProfileOfShotsAtOtherExposuresIsWritten)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    Request r("dual-exposures", {}, "dual-exposures.dcp");
    TARGET_DEFINITIONS targets;
    asJobOfShots(r, targets, 2, true, kProfileTypeArtRepro);
    r.cf.illuminant = kCameraIlluminantDual;
    writeJobOfShots(r.base, chart,
                    {jobShot(chart.shoot(kIlluminantD65, 0.8), false), jobShot(chart.shoot(kIlluminantA, 0.4), false)});
    EXPECT_EQ(r.go(), 0);
    EXPECT_FALSE(r.report.exposures_differ);
    EXPECT_TRUE(exists(r.path));
}

// Two shots of one light, one veiled by 2 % flare and by light falling off 15 % across the chart
// (strongest at the greys' row, where the exposure was read before), as a TIFF for ICC profiles
// (Art Repro, Scanner) and as raw values for an Art Repro camera profile: at one exposure they are
// profiled; the veiled one 0.12 EV darker, or the clean one, is refused, told within 0.02 EV. So
// too where the second shot is of another chart (the first's turned round, its greys along the
// top): each shot is read against its own chart.
TEST(CreateScanProfile, ShotsOfOneExposureAreProfiledWhateverTheirFlareAndFallOff)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const struct
    {
        const char* name;
        bool dcp;
        int method;
    } kinds[] = {{"icc-artrepro", false, kProfileTypeArtRepro},
                 {"icc-scanner", false, kProfileTypeScanner},
                 {"dcp-artrepro", true, kProfileTypeArtRepro}};
    const struct
    {
        const char* name;
        double flare, fallOff, apart;  // the veiled second shot's; apart: its light against the first's, in EV
        bool veiledSecond, turnedChart;
    } cases[] = {
        {"flare", 0.02, 0.0, 0.0, true, false},
        {"fall-off", 0.0, 0.15, 0.0, true, false},
        {"flare and fall-off", 0.02, 0.15, 0.0, true, false},
        {"flare and fall-off, 0.12 EV darker", 0.02, 0.15, -0.12, true, false},
        {"clean, 0.12 EV darker", 0.02, 0.15, -0.12, false, false},
        {"other chart, flare and fall-off", 0.02, 0.15, 0.0, true, true},
        {"other chart, flare and fall-off, 0.12 EV darker", 0.02, 0.15, -0.12, true, true},
        {"other chart, clean, 0.12 EV darker", 0.02, 0.15, -0.12, false, true},
    };
    for (const auto& k : kinds)
        for (const auto& c : cases) {
            const std::string name = std::string(k.name) + " " + c.name;
            SCOPED_TRACE(name);
            Request r(name, {}, name + (k.dcp ? ".dcp" : ".icc"));
            TARGET_DEFINITIONS targets;
            asJobOfShots(r, targets, 2, k.dcp, k.method);
            simcam::Shot first = chart.shoot(kIlluminantD50, 0.8);
            simcam::Shot second = chart.shoot(kIlluminantD50, 0.8 * std::exp2(c.apart));
            if (c.turnedChart) second = turned(second);
            simcam::Shot& veiled = c.veiledSecond ? second : first;
            const bool greysOnTop = c.turnedChart && c.veiledSecond;
            veiled = simcam::veiled(veiled, c.flare, c.fallOff,
                                    greysOnTop ? simcam::Brightest::TopRow : simcam::Brightest::GreysRow);
            const JobShot shot = jobShot(second, !k.dcp);
            writeJobOfShots(r.base, chart, {jobShot(first, !k.dcp), c.turnedChart ? ofTurnedChart(shot, chart) : shot});
            const short status = r.go();
            std::printf("%s: status %d, the second shot %+.3f EV from the first\n", name.c_str(), status,
                        r.report.shot_exposure_apart_ev[1]);
            if (c.apart != 0.0) {
                EXPECT_EQ(status, kScanShotExposuresDiffer);
                EXPECT_NEAR(r.report.shot_exposure_apart_ev[1], c.apart, 0.02);
                EXPECT_FALSE(exists(r.path));
            } else {
                EXPECT_EQ(status, 0);
                EXPECT_FALSE(r.report.exposures_differ);
                EXPECT_TRUE(exists(r.path));
            }
        }
}

// Two shots of one light, the second lit 25 % less at one corner than at the middle (a lamp to one
// side), veiled by 5 % flare and with a glare spot of 40 % of the white on the opposite corner's
// patch, for an Art Repro ICC profile (TIFF) and camera profile (raw values): at one exposure
// they are profiled and at 0.12 EV apart, darker or brighter, refused, the second shot told within
// 0.03 EV of its light.
TEST(CreateScanProfile, AGlareSpotInACornerDoesNotMoveTheExposureRead)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const simcam::Lens lens{simcam::FallOff::Planar, 0.25};
    for (const bool dcp : {false, true})
        for (const double apart : {0.0, 0.12, -0.12}) {
            const std::string name = std::string(dcp ? "dcp" : "icc")
                                     + (apart > 0.0 ? " brighter" : apart < 0.0 ? " darker" : " one exposure");
            SCOPED_TRACE(name);
            Request r(name, {}, name + (dcp ? ".dcp" : ".icc"));
            TARGET_DEFINITIONS targets;
            asJobOfShots(r, targets, 2, dcp, kProfileTypeArtRepro);
            const simcam::Shot first = chart.shoot(kIlluminantD50, 0.8);
            const simcam::Shot second =
                simcam::throughLens(chart.shoot(kIlluminantD50, 0.8 * std::exp2(apart)), 4, 6, lens, {0.4, 0, 0}, 0.05);
            writeJobOfShots(r.base, chart, {jobShot(first, !dcp), jobShot(second, !dcp)});
            const short status = r.go();
            const double light = apart + std::log2(simcam::lightAtMiddle(lens, 4, 6));
            std::printf("%s: status %d, the second shot %+.3f EV from the first, its light %+.3f\n", name.c_str(),
                        status, r.report.shot_exposure_apart_ev[1], light);
            EXPECT_FALSE(r.report.shot_light_unread[1]);
            EXPECT_NEAR(r.report.shot_exposure_apart_ev[1], light, 0.03);
            EXPECT_EQ(status, apart != 0.0 ? kScanShotExposuresDiffer : 0);
            EXPECT_EQ(exists(r.path), apart == 0.0);
        }
}

// A job of two shots of one light whose second shot has 8 colour patches clipped (lit brighter):
// with 16 of its 24 patches unclipped it can be measured; with 4 of its unclipped patches ignored
// it keeps 12 of 20 and cannot, and the refusal names that shot. Ignored patches are no part of
// the chart in the check of each shot of a job of several, as in the view.
TEST(CreateScanProfile, IgnoredPatchesAreNoPartOfTheChartInTheCheckOfEachShot)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const simcam::Chart chart;
    ASSERT_TRUE(chart.ok);
    const JobShot first = jobShot(chart, 1.0, true);
    JobShot second = first;
    for (size_t j = 0; j < 8; ++j) {
        second.device[j] = {255.0, 255.0, 255.0};
        second.clipped.insert(j);
    }
    for (const bool ignoring : {false, true}) {
        SCOPED_TRACE(ignoring ? "4 unclipped patches of the second shot ignored" : "none ignored");
        JobShot shot = second;
        if (ignoring) shot.ignored = {8, 9, 10, 11};
        const std::string name = ignoring ? "ignored-past" : "ignored-none";
        Request r(name, {}, name + ".icc");
        TARGET_DEFINITIONS targets;
        asJobOfShots(r, targets, 2, false, kProfileTypeArtRepro);
        writeJobOfShots(r.base, chart, {first, shot});
        const short status = r.go();
        if (ignoring) {
            EXPECT_EQ(status, kScanPowOverexposed);
            EXPECT_TRUE(r.report.overexposed);
            EXPECT_EQ(r.report.overexposed_shot, 1);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_FALSE(r.report.overexposed);
        }
    }
}

// A shot a stop and more over (the perfect white at 1.7 of the top): its patches clipped in a
// channel hold less than the light gave them, and neither the polynomial run of a Scanner profile
// of the large chart nor the grey run takes them. Each profile renders the shot's unclipped
// patches as near the chart's colours under the light as a shot at the normal exposure's does
// (with them in the fit its mean is some four times as far, its worst patch 3 to 4 units). The
// grey run pairs a device set holding a record the reference does not (here a patch "X1" behind
// the chart's) by name first, as the colour runs do: its clipped patches are found and left out.
// The ColorChecker under D65 given 2.2 times the light, its white and two more patches clipped, as
// Scanner (the matrix/power run of a small chart), Photography and Art Repro profiles: the lightest
// patch left is a yellow-green, and each fit is balanced on the lightest unclipped grey, as the
// figures are; a Photography or Scanner fit that made the yellow-green its white tinted every
// patch (a mean of 12, the lightest grey 30 from neutral).
TEST(CreateScanProfile, ClippedPatchesStayOutOfEveryFit)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    const struct
    {
        const char* name;
        int patches;
        bool grey, extraRecord;
        int clipped;
        double mean, max;
        int method = kProfileTypeScanner;
        IlluminantIndex light = kIlluminantD50;
        double white = 1.7;  // the perfect white against the top of the scale
    } cases[] = {{"polynomial", 144, false, false, 16, 0.3, 1.0},
                 {"grey", 24, true, false, 2, 0.5, 2.0},
                 {"grey with a record the reference lacks", 24, true, true, 2, 0.5, 2.0},
                 {"scanner24 D65", 24, false, false, 3, 1.0, 2.5, kProfileTypeScanner, kIlluminantD65, 0.8 * 2.2},
                 {"photography D65", 24, false, false, 3, 1.0, 2.5, kProfileTypePhotography, kIlluminantD65, 0.8 * 2.2},
                 {"artrepro D65", 24, false, false, 3, 1.0, 2.5, kProfileTypeArtRepro, kIlluminantD65, 0.8 * 2.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simcam::Chart chart;
        simcam::remake(chart, c.patches, c.grey);
        const simcam::Shot shot = chart.shoot(c.light, 0.8);
        std::vector<bool> clipped;
        const std::vector<std::array<double, 3>> device = deviceOf(shot, c.grey, c.white, &clipped);
        ASSERT_EQ(std::count(clipped.begin(), clipped.end(), true), c.clipped);
        const std::string base = vxTestSandbox() + "/clipped " + c.name, path = base + ".icc";
        const std::string pix = base + ".pix", cie = base + ".cie";
        writeSpectralChart(base, chart, device, &clipped);
        if (c.extraRecord) {
            std::string text;
            {
                std::ifstream f(pix);
                text.assign(std::istreambuf_iterator<char>(f), {});
            }
            const std::string sets = "NUMBER_OF_SETS " + std::to_string(c.patches);
            text.replace(text.find(sets), sets.size(), "NUMBER_OF_SETS " + std::to_string(c.patches + 1));
            text.replace(text.rfind("END_DATA\n"), 9, "X1\t10.0\t10.0\t10.0\t0.0000\nEND_DATA\n");
            std::ofstream(pix) << text;
        }
        std::remove(path.c_str());
        ScanProfileRequest r;
        EXPERT_SETTINGS expert{};
        expert.method = c.method;
        buildScanProfileRequest(r, cie.c_str(), pix.c_str(), path.c_str(), false, false, false, false, false, false,
                                false, -1, "Quellmarke Q1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                &expert, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(Illu2Spectral(Illuminants[c.light], &r.creation.illuminant_spectrum), 0);
        ASSERT_EQ(CreateScanProfile(&r.request), 0);
        cmsHPROFILE in = cmsOpenProfileFromFile(path.c_str(), "r");
        ASSERT_NE(in, nullptr);
        const std::vector<cmsCIELab> got = rendered(in, device, c.grey, INTENT_ABSOLUTE_COLORIMETRIC);
        cmsCloseProfile(in);
        double sum = 0.0, worst = 0.0;
        for (size_t j = 0; j < device.size(); ++j) {
            if (clipped[j]) continue;
            const double d = c.grey ? std::fabs(got[j].L - shot.aim[j].L) : cmsCIE2000DeltaE(&got[j], &shot.aim[j], 1, 1, 1);
            sum += d, worst = std::max(worst, d);
        }
        const double mean = sum / double(device.size() - size_t(c.clipped));
        std::printf("%s: the %d unclipped patches %.3f (worst %.3f), the run's own %.3f\n", c.name,
                    c.patches - c.clipped, mean, worst, r.report.mean);
        EXPECT_LT(mean, c.mean);
        EXPECT_LT(worst, c.max);
    }
}
