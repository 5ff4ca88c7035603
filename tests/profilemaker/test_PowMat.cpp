// The matrix/power camera model: its transform and shaping curves, the packing of its vector,
// the objectives, the fit on a rendered ColorChecker and the tables it writes, checked through
// LittleCMS.

#include "CameraChartSupport.h"
#include "ScanChart.h"
#include "ColorScience/IccSignature.h"
#include "ICC_CamProf_DATA.h"
#include "IccTestSupport.h"
#include "LabEncoding.h"
#include "PowMat.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Caller-owned parameter arrays, as a profile run keeps them.
struct Params
{
    double matrix[27] = {}, matrix_offsets[9] = {}, in_offsets[9] = {}, out_offsets[9] = {};
    double in_bias[9], in_curve[9], in_gamma[9], out_bias[9], out_curve[9], out_gamma[9];
    OptimParams p{};

    explicit Params(int channels, int32_t flags)
    {
        std::fill(in_bias, in_bias + 9, 0.5);
        std::fill(in_curve, in_curve + 9, 0.5);
        std::fill(out_bias, out_bias + 9, 0.5);
        std::fill(out_curve, out_curve + 9, 0.5);
        std::fill(in_gamma, in_gamma + 9, 1.0);
        std::fill(out_gamma, out_gamma + 9, 1.0);
        for (int i = 0; i < 3 && i < channels; ++i) matrix[i * channels + i] = 1.0;
        p = {0, int16_t(channels), 0, flags, matrix, matrix_offsets, in_offsets, out_offsets, in_bias,
             in_curve, in_gamma, out_bias, out_curve, out_gamma};
    }
};

struct PowModel
{
    short status = -1;
    PowMat m{nullptr, &status};
};

// Gives the model the caller's arrays without fitting.
void install(PowMat& m, Params& a)
{
    m.params = a.p;
    m.mInit(&m.params);
}

constexpr double kGamma22[3] = {2.2, 2.2, 2.2};

struct Fitted
{
    CollectData chart;
    Params a{3, kOptMatrix | kOptInGammaEach};
    PowModel model;
    DeltaE_Report report{};
    short status = -1;

    Fitted()
    {
        if (!renderColorChecker(&chart, kCameraMatrix, kGamma22)) return;
        for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i] * 1.1;
        for (int c = 0; c < 3; ++c) a.in_gamma[c] = 2.2 * 1.1;
        model.m.delta_e_formula = 2;  // CIEDE2000
        status = model.m.mComputeMatrix(&chart, &a.p, &report, nullptr, 0);
    }
};

const Fitted& fitted()
{
    static Fitted f;
    return f;
}

struct Profile
{
    std::unique_ptr<PROF_STRUCTURE> p{new PROF_STRUCTURE{}};
    std::unique_ptr<ICC_CamProf_DATA> data;

    // v4: lutAtoB to XYZ (32-point grid); v2: lut16 to Lab.
    explicit Profile(bool v4)
    {
        p->profile_class = iccSignature("scnr");
        p->device_space = iccSignature("RGB ");
        p->pcs = v4 ? iccSignature("XYZ ") : iccSignature("Lab ");
        p->a2b0_is_mab = v4;
        p->luts[0].type = iccSignature("mft2");
        std::strcpy(p->description, "Camera model test");
        short status = -1;
        data.reset(new ICC_CamProf_DATA(p.get(), &status, true));
        EXPECT_EQ(status, 0);
        if (!v4) {
            data->mHasA2B0_Tbl(true);
            EXPECT_EQ(data->mAllocate(), 0);
        }
        const float white[3] = {0.9642f, 1.0f, 0.8249f};
        std::copy(white, white + 3, p->media_white);
    }
    std::vector<uint8_t> write(const std::string& name, bool v4)
    {
        char copyright[] = "Copyright Quellmarke";
        const std::string path = vxTestSandbox() + "/" + name;
        EXPECT_EQ(data->mWriteProfile(path.c_str(), iccSignature("qmrk"), copyright, nullptr, nullptr, false, false,
                                      v4, nullptr, nullptr),
                  0);
        return readBytes(path);
    }
};

// XYZ of device values through a profile in LittleCMS (relative colorimetric, PCS XYZ).
cmsCIEXYZ littleCmsXYZ(const std::vector<uint8_t>& bytes, const double rgb[3])
{
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    cmsCIEXYZ out = {-1, -1, -1};
    if (t) cmsDoTransform(t, rgb, &out, 1), cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    if (in) cmsCloseProfile(in);
    return out;
}

} // namespace

TEST(PowMat, FitRecoversTheCameraAndItsProfilesMatchTheChartInLittleCMS)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed (scripts/install-deps.sh installs it)";
    const Fitted& f = fitted();
    ASSERT_EQ(f.status, 0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(f.a.matrix[i], kCameraMatrix[i], 0.01) << "entry " << i;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.a.in_gamma[c], 2.2, 0.01) << "channel " << c;
    EXPECT_LT(f.report.mean, 0.01f);
    EXPECT_EQ(f.report.lc_mean, -1.0f);
    EXPECT_EQ(f.report.bk_mean, -1.0f);

    PowModel model;
    Params a = f.a;
    a.p = {0, 3, 0, f.a.p.flags, a.matrix, a.matrix_offsets, a.in_offsets, a.out_offsets, a.in_bias,
           a.in_curve, a.in_gamma, a.out_bias, a.out_curve, a.out_gamma};
    install(model.m, a);
    for (bool v4 : {true, false}) {
        SCOPED_TRACE(v4 ? "v4 lutAtoB XYZ" : "v2 lut16 Lab");
        Profile prof(v4);
        if (v4)
            ASSERT_EQ(model.m.mComputeCLUT_XYZ(&prof.p->a2b0_mab, iccSignature("RGB "), 0), 0);
        else
            ASSERT_EQ(model.m.mComputeCLUT_Lab(&prof.p->luts[0], iccSignature("RGB "), 0, false, false), 0);
        const std::vector<uint8_t> bytes = prof.write(v4 ? "powmat_v4.icc" : "powmat_v2.icc", v4);
        expectLittleCMSReads(bytes, {"A2B0", "wtpt", "desc"});
        double max = 0.0;
        EXPECT_LT(littleCmsMeanDE2000(bytes, f.chart, &max), 0.05);
        EXPECT_LT(max, 0.2);
    }
}

TEST(PowMat, ShapingCurvesStayFinite)
{
    EXPECT_DOUBLE_EQ(PowMatCurve(0.0, 0.25), 2.0);  // k / (k - 1) with k = 2
    EXPECT_EQ(PowMatCurve(0.25, 0.25), 1.0);        // the pole gives the capped value
    for (double b : {0.0, 1.0, -3.0, 7.0, 0.25, 0.5, 1e-300})
        for (double v : {-1.0, 0.0, 0.25, 0.5, 1.0, 2.0}) {
            EXPECT_TRUE(std::isfinite(PowMatBias(v, b))) << v << " " << b;
            EXPECT_TRUE(std::isfinite(PowMatCurve(v, b))) << v << " " << b;
        }
    for (double b : {0.1, 0.3, 0.7, 0.9}) {
        EXPECT_NEAR(PowMatCurve(0.5, b), 0.5, 1e-6);
        EXPECT_NEAR(PowMatCurve(1.0, b), 1.0, 1e-6);
    }
    EXPECT_NEAR(PowMatBias(0.3, 0.5), 0.3, 1e-6);

    // In the transform the curve is capped to 1, and a zero or negative gamma stays finite.
    PowModel model;
    Params a(3, kOptMatrix | kOptInCurve | kOptOutGammaEach);
    a.in_curve[0] = 0.25;
    a.out_gamma[1] = -2.0;
    install(model.m, a);
    float in[3] = {0.0f, 0.0f, 0.0f}, out[3];
    model.m.mApplyCurves(3, in, out, unsigned(a.p.flags), false);
    EXPECT_EQ(out[0], 1.0f);
    model.m.mExecuteTransform(3, in, out, unsigned(a.p.flags), false);
    for (float v : out) EXPECT_TRUE(std::isfinite(v));
}

TEST(PowMat, IdentityParametersReturnTheInputClamped)
{
    PowModel model;
    ASSERT_EQ(model.status, 0);
    const int32_t all = kOptMatrix | kOptInOffsets | kOptMatrixOffsets | kOptOutOffsets | kOptInBiasEach
                      | kOptInCurveEach | kOptInGammaEach | kOptOutBiasEach | kOptOutCurveEach | kOptOutGammaEach;
    Params a(3, all);
    install(model.m, a);
    float in[3] = {-0.5f, 0.3f, 1.7f}, out[3];
    model.m.mExecuteTransform(3, in, out, unsigned(all), false);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_NEAR(out[1], 0.3f, 1e-6);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // cube: each value cubed first.
    float half[3] = {0.5f, 0.5f, 0.5f};
    model.m.mExecuteTransform(3, half, out, unsigned(all), true);
    EXPECT_NEAR(out[0], 0.125f, 1e-6);
}

TEST(PowMat, PackingOfTheVector)
{
    struct Case
    {
        const char* what;
        int channels;
        int32_t flags;
        int n_params;
    };
    const Case cases[] = {
        {"matrix only", 3, kOptMatrix, 9},
        {"three and one output offsets", 3, kOptMatrix | kOptOutOffsets | kOptOutOffset, 13},
        {"common input gamma wins over per channel", 3, kOptMatrix | kOptInGamma | kOptInGammaEach, 9 + 1 + 3},
        {"Y row of four channels uses three", 4, kOptMatrix | kOptYRowThreeChannels, 11},
        {"every group, nine channels", 9, 0x1FFFF, OptimParamsCapacity(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowModel model;
        Params a(c.channels, c.flags);
        for (int i = 0; i < 3 * c.channels; ++i) a.matrix[i] = 0.1 * (i + 1);
        model.m.mInit(&a.p);
        EXPECT_EQ(a.p.n_params, c.n_params);
        int count = 0, channels = 0;
        unsigned flags = 0;
        model.m.params = a.p;
        std::vector<double> v(size_t(OptimParamsCapacity(9)));
        model.m.mGetVector(v.data(), &count, &channels, &flags);
        EXPECT_EQ(count, c.n_params);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(flags, unsigned(c.flags));
        EXPECT_DOUBLE_EQ(v[0], 0.1);
        // Unpacking the vector gives the arrays back.
        Params b(c.channels, c.flags);
        model.m.mResults(&b.p, v.data());
        for (int i = 0; i < 3 * c.channels; ++i) {
            const bool fixed = (c.flags & kOptYRowThreeChannels) && i >= c.channels + 3 && i < 2 * c.channels;
            EXPECT_DOUBLE_EQ(b.matrix[i], fixed ? 0.0 : a.matrix[i]) << i;
        }
    }

    // 0x8 with 0x10: the three offsets apply, the single one does not.
    PowModel model;
    Params a(3, kOptMatrix | kOptOutOffsets | kOptOutOffset);
    a.out_offsets[0] = 0.1;
    a.out_offsets[1] = 0.2;
    a.out_offsets[2] = 0.3;
    install(model.m, a);
    float in[3] = {0.0f, 0.0f, 0.0f}, out[3];
    model.m.mExecuteTransform(3, in, out, unsigned(a.p.flags), false);
    EXPECT_NEAR(out[0], 0.1f, 1e-6);
    EXPECT_NEAR(out[1], 0.2f, 1e-6);
    EXPECT_NEAR(out[2], 0.3f, 1e-6);

    // mSetVector with 0x20000: the fixed coefficient stays 0 and is not in the vector.
    Params four(4, kOptMatrix | kOptYRowThreeChannels);
    install(model.m, four);
    std::vector<double> v(11, 0.5);
    model.m.mSetVector(v.data(), 11, 4, unsigned(four.p.flags));
    EXPECT_EQ(model.m.params.n_params, 11);
    EXPECT_EQ(four.matrix[4 + 3], 0.0);
    EXPECT_EQ(four.matrix[4 + 2], 0.5);
}

namespace {

// A small set: the camera of the chart tests at five device colours, classes as given.
void smallSet(CollectData* set, const std::vector<const char*>& classes)
{
    ASSERT_EQ(set->mAllocate(int32_t(classes.size())), 0);
    set->colorSpace = kPDSigRGB;
    set->channels = 3;
    for (size_t j = 0; j < classes.size(); ++j) {
        G_COLOR& c = set->colors[j];
        std::strcpy(c.control, classes[j]);
        const float v[3] = {float(40 + 40 * j), float(200 - 30 * j), float(90 + 20 * (j % 3))};
        std::copy(v, v + 3, c.device);
        c.lab = {float(30 + 10 * j), float(5.0 * j - 10), float(20 - 4.0 * j)};
    }
}

} // namespace

TEST(PowMat, ObjectivesAndStatistics)
{
    CollectData set;
    smallSet(&set, {"", "", "LC", "BK", ""});
    PowModel model;
    Params a(3, kOptMatrix);
    install(model.m, a);
    model.m.data = &set;
    NRVec<double> p(model.m.work.get(), model.m.params.n_params);
    auto value = [&](int objective) {
        model.m.objective = objective;
        return model.m.mFunc(p);
    };
    DeltaE_Report r{};
    std::vector<double> per(5);
    model.m.mComputeDeltaE(&r, per.data(), 5);
    double mean = 0.0;
    for (double d : per) mean += d / 5.0;
    EXPECT_NEAR(r.mean, mean, 1e-4);
    EXPECT_NEAR(value(0), r.mean, 1e-4);
    EXPECT_NEAR(value(1), r.max, 1e-4);
    EXPECT_NEAR(value(2), 0.5 * r.mean + 0.5 * r.max, 1e-4);
    EXPECT_NEAR(value(3), value(2) + 0.5 * per[2], 1e-4);
    EXPECT_NEAR(value(4), value(3) + 0.5 * per[3], 1e-4);
    EXPECT_NEAR(r.lc_mean, per[2], 1e-4);
    EXPECT_NEAR(r.bk_mean, per[3], 1e-4);

    // Without LC patches objective 3 is objective 2.
    CollectData plain;
    smallSet(&plain, {"", "", "", "", ""});
    model.m.data = &plain;
    EXPECT_EQ(value(3), value(2));
}

TEST(PowMat, AbortProgressAndAFitNeverImproved)
{
    if (!haveColorChecker()) GTEST_SKIP() << "argyll-ref is not installed";
    CollectData chart;
    ASSERT_TRUE(renderColorChecker(&chart, kCameraMatrix, kGamma22));

    static std::vector<int> seen;
    static int abortAfter = -1;
    PROGRESS progress{};
    progress.progress_proc = [](int value, int maximum) {
        EXPECT_EQ(maximum, 100);
        seen.push_back(value);
    };
    progress.abort_proc = [] { return abortAfter >= 0 && int(seen.size()) > abortAfter ? 1 : 0; };

    // A stage of 20 to 50, then the last stage up to 100.
    seen.clear();
    short status = -1;
    PowMat m(&progress, &status);
    m.delta_e_formula = 0;
    Params a(3, kOptMatrix | kOptInGamma);
    for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
    a.in_gamma[0] = 2.0;
    m.progress_start = 20;
    m.progress_end = 50;
    DeltaE_Report r{};
    ASSERT_EQ(m.mComputeMatrix(&chart, &a.p, &r, nullptr, 0), 0);
    ASSERT_FALSE(seen.empty());
    for (int v : seen) EXPECT_TRUE(v >= 20 && v <= 50) << v;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    seen.clear();
    m.progress_start = 90;
    m.progress_end = 100;
    a.in_gamma[0] = 2.0;
    ASSERT_EQ(m.mComputeMatrix(&chart, &a.p, &r, nullptr, 0), 0);
    for (int v : seen) EXPECT_TRUE(v >= 90 && v <= 100) << v;
    EXPECT_EQ(seen.back(), 100);

    // Abort: -1, the report is left as it was.
    seen.clear();
    abortAfter = 2;
    DeltaE_Report untouched{};
    untouched.mean = 42.0f;
    a.in_gamma[0] = 2.0;
    EXPECT_EQ(m.mComputeMatrix(&chart, &a.p, &untouched, nullptr, 0), -1);
    EXPECT_EQ(untouched.mean, 42.0f);
    abortAfter = -1;

    // Black device values against a far reference: no vector ever beats the start values.
    CollectData far;
    ASSERT_EQ(far.mAllocate(3), 0);
    far.colorSpace = kPDSigRGB;
    far.channels = 3;
    for (int j = 0; j < 3; ++j) far.colors[j].lab = {100.0f, 127.0f, 127.0f};
    PowModel plain;
    plain.m.delta_e_formula = 0;
    Params b(3, kOptMatrix);
    for (int i = 0; i < 9; ++i) b.matrix[i] = 0.3 + 0.01 * i;
    ASSERT_EQ(plain.m.mComputeMatrix(&far, &b.p, &r, nullptr, 0), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b.matrix[i], 0.3 + 0.01 * i);
}

TEST(PowMat, TransferFunctionIndexesStayInTheTable)
{
    std::vector<uint16_t> table(256);
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint16_t(k * 257);
    uint16_t* tables[1] = {table.data()};
    transferFunction t{1, 256, tables};
    PowModel model;
    Params a(3, kOptMatrix);
    install(model.m, a);
    model.m.mSetTransferFunction(&t);
    float in[3] = {300.0f / 255.0f, -0.2f, 0.5f}, out[3];
    model.m.mExecuteTransform(3, in, out, unsigned(a.p.flags), false);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[2], 0.5f, 1.0f / 255.0f);
}

TEST(PowMat, ColourTables)
{
    // Identity model: the top lut16 entry is L* 100 in the v2 encoding and reads so in LittleCMS.
    {
        PowModel model;
        Params a(3, kOptMatrix);
        install(model.m, a);
        Profile prof(false);
        CLUT& lut = prof.p->luts[0];
        ASSERT_EQ(model.m.mComputeCLUT_Lab(&lut, iccSignature("RGB "), 0, false, false), 0);
        const auto* grid = static_cast<const uint16_t*>(lut.grid);
        const int g = lut.grid_points;
        ASSERT_EQ(g, 32);
        EXPECT_EQ(lut.grid_bytes, uint32_t(32 * 32 * 32 * 6));
        EXPECT_EQ(grid[(size_t(g) * g * g - 1) * 3], 65280);
        EXPECT_EQ(grid[0], 0);
        const std::vector<uint8_t> bytes = prof.write("powmat_identity_v2.icc", false);
        cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_NE(t, nullptr);
        const double white[3] = {1.0, 1.0, 1.0};
        cmsCIELab out;
        cmsDoTransform(t, white, &out, 1);
        EXPECT_NEAR(out.L, 100.0, 0.01);
        cmsDeleteTransform(t);
        cmsCloseProfile(lab);
        cmsCloseProfile(in);
        // The input tables of the identity model are the cube root.
        const auto* t0 = static_cast<const uint16_t*>(lut.in_tables[0]);
        EXPECT_EQ(t0[255], 65535);
        EXPECT_NEAR(t0[32] / 65535.0, std::cbrt(32 / 255.0), 1e-4);
    }
    // GRAY: a* and b* encoded as 32768 everywhere; the transfer function is detached.
    {
        PowModel model;
        Params a(3, kOptMatrix);
        for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
        install(model.m, a);
        std::vector<uint16_t> table(256);
        for (int k = 0; k < 256; ++k) table[size_t(k)] = uint16_t(k * 257);
        uint16_t* tables[1] = {table.data()};
        transferFunction tf{1, 256, tables};
        model.m.mSetTransferFunction(&tf);
        Profile prof(false);
        CLUT& lut = prof.p->luts[0];
        ASSERT_EQ(model.m.mComputeCLUT_Lab(&lut, iccSignature("GRAY"), 0, false, false), 0);
        EXPECT_EQ(model.m.transfer, nullptr);
        const auto* grid = static_cast<const uint16_t*>(lut.grid);
        bool allNeutral = true;
        for (size_t k = 0; k < size_t(32 * 32 * 32); ++k)
            allNeutral = allNeutral && grid[k * 3 + 1] == 32768 && grid[k * 3 + 2] == 32768;
        EXPECT_TRUE(allNeutral);
        EXPECT_EQ(model.m.mComputeCLUT_Lab(&lut, iccSignature("CMYK"), 0, false, false), -1);
    }
    // The v2 encoding's a*/b* limits.
    uint16_t e[3];
    EncodeLabV2({50.0f, -128.0f, kLabV2AbMax}, e);
    EXPECT_EQ(e[1], 0);
    EXPECT_EQ(e[2], 65535);

    // lutAtoB: identity cube to 65534, A curves k * 257 without input flags, matrix x 0.5.
    {
        PowModel model;
        Params a(3, kOptMatrix | kOptOutOffset);
        for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
        a.out_offsets[0] = 0.02;
        install(model.m, a);
        Profile prof(true);
        CLUT_mAB& t = prof.p->a2b0_mab;
        ASSERT_EQ(t.grid_points, 32);
        EXPECT_EQ(model.m.mComputeCLUT_XYZ(&t, iccSignature("GRAY"), 0), -1);
        Params four(4, kOptMatrix);
        PowModel other;
        install(other.m, four);
        EXPECT_EQ(other.m.mComputeCLUT_XYZ(&t, iccSignature("RGB "), 0), kPolySizeErr);
        ASSERT_EQ(model.m.mComputeCLUT_XYZ(&t, iccSignature("RGB "), 0), 0);
        EXPECT_EQ(t.grid[3 * (32 * 32 * 32 - 1)], 65534);
        EXPECT_EQ(t.grid[3 * 1 + 2], 2114);
        for (int k = 0; k < 256; ++k) EXPECT_EQ(t.a_curves[1][k], k * 257) << k;
        EXPECT_FLOAT_EQ(t.matrix[1], float(kCameraMatrix[1] * 0.5));
        // The one offset is the flare of the light, in the D50 white's colour: half of it on the
        // half-scale encoding.
        EXPECT_FLOAT_EQ(t.offsets[1], 0.01f);
        EXPECT_FLOAT_EQ(t.offsets[2], float(0.01 * PowMat::kModelWhite[2]));
        for (int k = 0; k < 256; ++k) EXPECT_EQ(t.b_curves[0][k], k * 257) << k;
    }
    // An output gamma of 2: the v4 profile in LittleCMS gives the model's XYZ.
    {
        PowModel model;
        Params a(3, kOptMatrix | kOptInGammaEach | kOptOutGamma);
        for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
        a.in_gamma[0] = 1.8;
        a.out_gamma[0] = 2.0;
        install(model.m, a);
        Profile prof(true);
        ASSERT_EQ(model.m.mComputeCLUT_XYZ(&prof.p->a2b0_mab, iccSignature("RGB "), 0), 0);
        const std::vector<uint8_t> bytes = prof.write("powmat_outgamma_v4.icc", true);
        double worst = 0.0;
        for (const auto& rgb : std::vector<std::vector<double>>{{1, 1, 1}, {0.5, 0.2, 0.8}, {0.9, 0.6, 0.1},
                                                               {0.3, 0.3, 0.3}, {0.05, 0.7, 0.4}}) {
            float in[3] = {float(rgb[0]), float(rgb[1]), float(rgb[2])}, out[3];
            model.m.mExecuteTransform(3, in, out, unsigned(a.p.flags), false);
            const cmsCIEXYZ x = littleCmsXYZ(bytes, rgb.data());
            worst = std::max({worst, std::fabs(x.X - out[0]), std::fabs(x.Y - out[1]), std::fabs(x.Z - out[2])});
        }
        EXPECT_LT(worst, 1e-3);
    }
}

// With the chart's black (device 0.2 in every channel) both tables end at XYZ 0 at device 0 and
// rise along the grey ramp below the black, whether the model's offset lifts its black (a flare of
// 0.02) or its shaping curve crushes it (a curve below 0 up to 0.15 and an offset of -0.001);
// from the black up they are the model. Without the black the lifted model's device 0 is its
// offset.
TEST(PowMat, TablesWithTheChartsBlackEndAtBlackAndAreTheModelAboveIt)
{
    const struct
    {
        const char* name;
        double offset, curve;
    } models[] = {{"lifted", 0.02, 0.5}, {"crushed", -0.001, 0.45}};
    for (const auto& c : models)
        for (const bool v4 : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (v4 ? " v4" : " v2"));
            PowModel model;
            Params a(3, kOptMatrix | kOptOutOffset | kOptInCurveEach | kOptInGammaEach);
            for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
            a.out_offsets[0] = c.offset;
            std::fill(a.in_curve, a.in_curve + 3, c.curve);
            std::fill(a.in_gamma, a.in_gamma + 3, 2.2);
            install(model.m, a);
            const float black[3] = {0.2f, 0.2f, 0.2f};
            model.m.mSetDeviceBlack(black);
            Profile prof(v4);
            if (v4)
                ASSERT_EQ(model.m.mComputeCLUT_XYZ(&prof.p->a2b0_mab, iccSignature("RGB "), 0), 0);
            else
                ASSERT_EQ(model.m.mComputeCLUT_Lab(&prof.p->luts[0], iccSignature("RGB "), 0, false, false), 0);
            const std::vector<uint8_t> bytes = prof.write(std::string("powmat_black_") + c.name + ".icc", v4);
            const double zero[3] = {0.0, 0.0, 0.0};
            EXPECT_LT(littleCmsXYZ(bytes, zero).Y, 1e-4);
            double last = -1.0;
            for (int k = 0; k <= 40; ++k) {
                const double grey[3] = {0.2 * k / 40.0, 0.2 * k / 40.0, 0.2 * k / 40.0};
                const double y = littleCmsXYZ(bytes, grey).Y;
                EXPECT_GE(y, last - 2e-5) << k;
                last = y;
            }
            // Not crushed either: half way to the black the grey keeps at least what the steepest
            // continuation (a power of 4) leaves of the black's Y.
            const double half[3] = {0.1, 0.1, 0.1};
            EXPECT_GT(last, 1e-3);
            EXPECT_GT(littleCmsXYZ(bytes, half).Y, 0.9 * last / 16.0);
            double worst = 0.0;
            for (const auto& rgb : std::vector<std::vector<double>>{
                     {0.2, 0.2, 0.2}, {0.3, 0.3, 0.3}, {0.6, 0.6, 0.6}, {0.6, 0.3, 0.25}, {0.25, 0.5, 0.9}}) {
                float in[3] = {float(rgb[0]), float(rgb[1]), float(rgb[2])}, out[3];
                model.m.mExecuteTransform(3, in, out, unsigned(a.p.flags), false);
                const cmsCIEXYZ x = littleCmsXYZ(bytes, rgb.data());
                worst = std::max({worst, std::fabs(x.X - out[0]), std::fabs(x.Y - out[1]), std::fabs(x.Z - out[2])});
            }
            EXPECT_LT(worst, v4 ? 1e-3 : 5e-3);
            if (c.offset > 0.0 && v4) {
                model.m.mSetDeviceBlack(nullptr);
                Profile old(true);
                ASSERT_EQ(model.m.mComputeCLUT_XYZ(&old.p->a2b0_mab, iccSignature("RGB "), 0), 0);
                EXPECT_NEAR(littleCmsXYZ(old.write("powmat_black_none.icc", true), zero).Y, c.offset, 1e-3);
            }
        }
}

// With the chart white's device values the lut16 Lab table scales its input tables so that the
// white sits on a grid node (at or below its unscaled place): LittleCMS then gives the model's
// own Lab of the white, although the cube-root grid would put it inside a cell whose top nodes
// are clipped. The device range still ends inside the table.
TEST(PowMat, LabTablePutsTheWhiteOnANode)
{
    PowModel model;
    Params a(3, kOptMatrix | kOptInGammaEach);
    for (int c = 0; c < 3; ++c) a.in_gamma[c] = 2.2;
    install(model.m, a);
    const float white[3] = {0.93f, 0.97f, 0.88f};
    model.m.mSetDeviceWhite(white);
    Profile prof(false);
    CLUT& lut = prof.p->luts[0];
    ASSERT_EQ(model.m.mComputeCLUT_Lab(&lut, iccSignature("RGB "), 0, false, false), 0);
    const int g = lut.grid_points;
    for (int c = 0; c < 3; ++c) {
        const auto* t = static_cast<const uint16_t*>(lut.in_tables[c]);
        const double at = white[c] * 255.0;
        const int k = int(at);
        const double u = (t[k] + (t[k + 1] - t[k]) * (at - k)) / 65535.0 * (g - 1);
        EXPECT_NEAR(u, std::round(u), 2e-3) << "channel " << c;
        EXPECT_LE(std::round(u), std::cbrt(std::pow(white[c], 2.2)) * (g - 1)) << "channel " << c;
        EXPECT_LE(t[255], 65535);
    }
    const std::vector<uint8_t> bytes = prof.write("powmat_white_v2.icc", false);
    float in[3] = {white[0], white[1], white[2]}, out[3];
    model.m.mExecuteTransform(3, in, out, unsigned(a.p.flags), false);
    XYZCol xyz = {out[0] * 100.0f, out[1] * 100.0f, out[2] * 100.0f};
    LABCol expected;
    XYZ2Lab(&xyz, &expected);
    const double rgb[3] = {white[0], white[1], white[2]};
    const cmsCIELab lab = littleCmsLab(bytes, rgb);
    EXPECT_NEAR(lab.L, expected.L, 0.01);
    EXPECT_NEAR(lab.a, expected.a, 0.02);
    EXPECT_NEAR(lab.b, expected.b, 0.02);
}

TEST(PowMat, ColourCorrections)
{
    // Without corrections Lab2Lab changes nothing.
    PowModel model;
    LABCol lab = {50.0f, 140.0f, -20.0f};
    PowMat::Lab2Lab(&lab, &model.m.corrections);
    EXPECT_EQ(lab.a, 140.0f);

    // 30 patches give 20 corrections; nothing beyond the record is written.
    CollectData set;
    ASSERT_EQ(set.mAllocate(30), 0);
    set.colorSpace = kPDSigRGB;
    set.channels = 3;
    for (int j = 0; j < 30; ++j) {
        set.colors[j].device[0] = float(8 * j);
        set.colors[j].device[1] = 100.0f;
        set.colors[j].device[2] = float(240 - 8 * j);
        set.colors[j].lab = {50.0f, float(j - 15), 10.0f};
    }
    Params a(3, kOptMatrix);
    for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
    install(model.m, a);
    model.m.mComputeColorCorr(&set);
    EXPECT_EQ(model.m.corrections.hueCount, ColorCorrStruct::cEntries);
    EXPECT_EQ(model.m.corrections.regionCount, 0);
    for (int k = 1; k < ColorCorrStruct::cEntries; ++k)
        EXPECT_LE(model.m.corrections.entries[k - 1].f2, model.m.corrections.entries[k].f2);
    // A corrected colour stays inside the limits.
    lab = {50.0f, 20.0f, 10.0f};
    PowMat::Lab2Lab(&lab, &model.m.corrections);
    EXPECT_TRUE(lab.L >= 0.0f && lab.L <= 100.0f && std::fabs(lab.a) <= 128.0f && std::fabs(lab.b) <= 128.0f);
}

// The objective's patch terms run on helper threads for large sets and are summed in patch
// order: a fit on one thread and on several ends with the same bits, and the objective of the
// fitted vector is the same on both.
namespace {

// The spread camera chart of n patches as a set, every seventh patch of class LC.
void spreadSet(CollectData& set, int n)
{
    const auto patches = spreadCameraChart(n);
    ASSERT_EQ(set.mAllocate(int32_t(patches.size())), 0);
    set.colorSpace = kPDSigRGB;
    set.channels = 3;
    for (size_t j = 0; j < patches.size(); ++j) {
        for (int c = 0; c < 3; ++c) set.colors[j].device[c] = float(patches[j].rgb[size_t(c)]);
        set.colors[j].lab = patches[j].lab;
        std::strcpy(set.colors[j].control, j % 7 == 0 ? "LC" : "N");
    }
}

} // namespace

// The objective's patch terms run on helper threads and over packs of two or four lanes (four
// where the processor runs AVX2): the fit must come out the same, bit for bit, in every way.
TEST(PowMat, FitDoesNotDependOnTheNumberOfThreads)
{
    CollectData set;
    spreadSet(set, 600);  // enough patches for helper threads
    const struct
    {
        int threads, lanes;
    } ways[] = {{1, 0}, {4, 0}, {1, 2}, {4, 2}};
    for (const int formula : {0, 2}) {
        SCOPED_TRACE(formula == 0 ? "CIE76" : "CIEDE2000");
        std::vector<double> vectors[4];
        DeltaE_Report reports[4] = {};
        double objectives[4] = {};
        for (int k = 0; k < 4; ++k) {
            Params a(3, kOptMatrix | kOptInGammaEach | kOptInBiasEach);
            for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
            std::fill(a.in_gamma, a.in_gamma + 3, 2.0);
            PowModel model;
            model.m.max_threads = ways[k].threads;
            model.m.lane_width = ways[k].lanes;
            model.m.delta_e_formula = formula;
            model.m.objective = PowMat::kCombinedLC;
            ASSERT_EQ(model.m.mComputeMatrix(&set, &a.p, &reports[k], nullptr, 0), 0);
            EXPECT_GT(model.m.evaluations, 100);
            vectors[k].assign(model.m.work.get(), model.m.work.get() + model.m.params.n_params);
            NRVec<double> p(model.m.work.get(), model.m.params.n_params);
            objectives[k] = model.m.mFunc(p);
        }
        for (int k = 1; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(vectors[0], vectors[k]);
            EXPECT_EQ(reports[0].mean, reports[k].mean);
            EXPECT_EQ(reports[0].max, reports[k].max);
            EXPECT_EQ(reports[0].lc_mean, reports[k].lc_mean);
            EXPECT_EQ(objectives[0], objectives[k]);
        }
        EXPECT_LT(reports[0].mean, 1.0f);
    }
}

// Each patch's term of the objective (the lanes' arithmetic) against the model's own scalar
// transform and colour difference (the statistics of mComputeDeltaE), for every stage of the
// model, every formula, with and without a transfer function and on both pack widths.
TEST(PowMat, ObjectiveTermsMatchTheScalarModel)
{
    CollectData set;
    spreadSet(set, 150);
    // A 256-entry transfer table a little off the identity.
    std::vector<uint16_t> table(256);
    for (int k = 0; k < 256; ++k) table[size_t(k)] = uint16_t(std::lround(65535.0 * std::pow(k / 255.0, 1.1)));
    uint16_t* tables[1] = {table.data()};
    transferFunction transfer{1, 256, tables};
    const struct
    {
        const char* name;
        int32_t flags;
        bool transfer;
    } cases[] = {
        {"matrix, gamma", kOptMatrix | kOptInGammaEach, false},
        {"the road's stages", 0x549, false},
        {"shared input stage, offsets", kOptMatrix | kOptInOffsets | kOptMatrixOffsets | kOptOutOffset | kOptInBias
                                            | kOptInCurve | kOptInGamma, false},
        {"output stages", kOptMatrix | kOptOutBiasEach | kOptOutCurveEach | kOptOutGammaEach, false},
        {"shared output stage, transfer", kOptMatrix | kOptInGammaEach | kOptOutBias | kOptOutCurve | kOptOutGamma,
         true},
    };
    for (const auto& c : cases)
        for (const int formula : {0, 1, 2, 3})
            for (const int lanes : {0, 2}) {
                SCOPED_TRACE(testing::Message() << c.name << ", formula " << formula << ", lanes " << lanes);
                Params a(3, c.flags);
                for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i] * (1.0 + 0.01 * (i % 4));
                for (int j = 0; j < 3; ++j) {
                    a.in_gamma[j] = 2.0 + 0.1 * j, a.out_gamma[j] = 0.9 + 0.05 * j;
                    a.in_bias[j] = 0.45 + 0.03 * j, a.in_curve[j] = 0.55 - 0.02 * j;
                    a.out_bias[j] = 0.52, a.out_curve[j] = 0.47 + 0.01 * j;
                    a.in_offsets[j] = 0.01 * j, a.matrix_offsets[j] = -0.002 * j, a.out_offsets[j] = 0.003;
                }
                PowModel model;
                install(model.m, a);
                model.m.lane_width = lanes;
                model.m.delta_e_formula = formula;
                model.m.objective = PowMat::kMax;
                if (c.transfer) model.m.mSetTransferFunction(&transfer);
                model.m.data = &set;
                std::vector<double> scalar(size_t(set.count));
                model.m.mComputeDeltaE(nullptr, scalar.data(), set.count);
                NRVec<double> p(model.m.work.get(), model.m.params.n_params);
                // One patch at a time: the objective's maximum is that patch's term.
                CollectData one;
                ASSERT_EQ(one.mAllocate(1), 0);
                one.colorSpace = kPDSigRGB;
                one.channels = 3;
                model.m.data = &one;
                double worst = 0.0;
                for (int j = 0; j < set.count; ++j) {
                    one.colors[0] = set.colors[j];
                    const double term = model.m.mFunc(p);
                    worst = std::max(worst, std::fabs(term - scalar[size_t(j)]));
                }
                EXPECT_LT(worst, 1e-4);
                EXPECT_GT(*std::max_element(scalar.begin(), scalar.end()), 0.1);  // a model off the chart
            }
}

// Below the chart's black the tables follow the file's tone (the power of the model's luminance of
// the device's greys, 2.2 here, 1 for a linear file): half the black's value gives 2^-power of the
// black's Y. A lifted model (an offset of 2 % of the white) falls as steeply as its encoding, not
// by the flatter slope the offset gives its curves at the black (the power it read there was
// about 1.3). And an anchored curve never falls: through a transfer function that turns back over a
// few codes, below the black and above it, a grey ramp of every code never gets darker in either
// table.
TEST(PowMat, AnchoredTablesFollowTheFilesToneBelowTheBlackAndNeverFall)
{
    const struct
    {
        const char* name;
        double offset, gamma;
        bool reversal;
    } models[] = {{"encoded", 0.0, 2.2, false},
                  {"linear", 0.0, 1.0, false},
                  {"lifted", 0.02, 2.2, false},
                  {"turning back", 0.02, 2.2, true}};
    // Codes 20 .. 27 and 120 .. 127 step down through the transfer function.
    std::vector<uint16_t> table(256);
    for (int k = 0; k < 256; ++k) {
        const int back = (k >= 20 && k < 28) ? 2 * (k - 20) : (k >= 120 && k < 128) ? 2 * (k - 120) : 0;
        table[size_t(k)] = uint16_t(std::lround(65535.0 * (k - back) / 255.0));
    }
    uint16_t* tables[1] = {table.data()};
    transferFunction transfer{1, 256, tables};
    for (const auto& c : models)
        for (const bool v4 : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (v4 ? " v4" : " v2"));
            PowModel model;
            Params a(3, kOptMatrix | kOptOutOffset | kOptInGammaEach);
            for (int i = 0; i < 9; ++i) a.matrix[i] = kCameraMatrix[i];
            a.out_offsets[0] = c.offset;
            std::fill(a.in_gamma, a.in_gamma + 3, c.gamma);
            install(model.m, a);
            if (c.reversal) model.m.mSetTransferFunction(&transfer);
            const float black = c.gamma > 1.0 ? 0.2f : 0.03f;
            const float blacks[3] = {black, black, black}, whites[3] = {0.95f, 0.95f, 0.95f};
            model.m.mSetDeviceBlack(blacks);
            model.m.mSetDeviceWhite(whites);
            Profile prof(v4);
            if (v4)
                ASSERT_EQ(model.m.mComputeCLUT_XYZ(&prof.p->a2b0_mab, iccSignature("RGB "), 0), 0);
            else
                ASSERT_EQ(model.m.mComputeCLUT_Lab(&prof.p->luts[0], iccSignature("RGB "), 0, false, false), 0);
            const std::vector<uint8_t> bytes = prof.write(std::string("powmat_tone_") + c.name + ".icc", v4);
            // One transform for the whole ramp.
            cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
            cmsHPROFILE xyz = cmsCreateXYZProfile();
            cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                 cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
            ASSERT_NE(t, nullptr);
            auto Y = [&](double v) {
                const double rgb[3] = {v, v, v};
                cmsCIEXYZ out{};
                cmsDoTransform(t, rgb, &out, 1);
                return out.Y;
            };
            const double slope = std::log2(Y(0.5 * black) / Y(black));
            if (c.offset == 0.0) {
                EXPECT_NEAR(slope, -c.gamma, 0.05 * c.gamma);
            } else if (!c.reversal) {
                EXPECT_LT(slope, -1.8);
            }
            double last = -1.0, fall = 0.0;
            for (int k = 0; k < 256; ++k) {
                const double y = Y(k / 255.0);
                fall = std::max(fall, last - y);
                last = y;
            }
            EXPECT_LE(fall, 2e-5);
            cmsDeleteTransform(t);
            cmsCloseProfile(xyz);
            cmsCloseProfile(in);
        }
}
