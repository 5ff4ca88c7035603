// The QA measurement: the quick profile's arrays in column order, the neutralize and shading
// factors, the quick profile checked in LittleCMS, its adoption, the film curve, the two readings
// of a target, and a measurement that meets a running full computation.
#include "QATestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <lcms2.h>

#include <mutex>

using namespace qa;

namespace {

std::array<double, 3> sampled(const PatchIF& p)
{
    return {p.sampledColor(0), p.sampledColor(1), p.sampledColor(2)};
}

} // namespace

TEST(QAMeasurement, ArraysRunByColumnWithIgnoredPatchesFlagged)
{
    TargetSpec spec;
    spec.controls[size_t(1 * kColumns + 2)] = QStringLiteral("I"); // B3
    spec.controls[size_t(3 * kColumns + 0)] = QStringLiteral("GBW");
    Rig rig(spec);
    ASSERT_TRUE(rig.ok);
    rig.view.means = {5.0f};
    EXPECT_FLOAT_EQ(rig.view.measurePatchGrid(false), 5.0f);
    ASSERT_EQ(rig.view.calls.size(), 1u);
    const QAView::Call& call = rig.view.calls[0];
    ASSERT_EQ(call.n, 24);
    for (int k = 0; k < 24; ++k) {
        const int column = k / kRows, row = k % kRows;
        const PatchIF& p = rig.patch(column, row);
        if (column == 2 && row == 1) {
            EXPECT_TRUE(call.ignore[size_t(k)]);
            EXPECT_EQ(call.codes[size_t(k)], "I");
            EXPECT_EQ(call.rgb[size_t(3 * k)], 0.0);
            continue;
        }
        EXPECT_FALSE(call.ignore[size_t(k)]) << k;
        EXPECT_EQ(call.codes[size_t(k)], p.control().toStdString()) << k;
        // Shots of neither kind: the sampled values, not neutralized.
        const auto v = sampled(p);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(call.rgb[size_t(3 * k + j)], 255.0 * v[size_t(j)] / 65535.0, 1e-9) << k;
            EXPECT_DOUBLE_EQ(call.xyz[size_t(3 * k + j)], p.xyz(j)) << k;
        }
    }
    // The shot's values reached the patches: D1 (white) is (column 0, row 3).
    const Rgb16 white = colorCheckerShot(0, 3);
    EXPECT_NEAR(rig.patch(0, 3).sampledColor(0), white[0], 1.0);
}

TEST(QAMeasurement, CaptureOneFactorsAndChartFilesWithoutFactors)
{
    // The GBW patch decides the factors (1.5, 1, 1.2); A1 has red 30000, A2 red 50000.
    TargetSpec spec;
    spec.controls[size_t(3 * kColumns)] = QStringLiteral("GBW");
    auto values = [](int column, int row) -> Rgb16 {
        if (row == 3 && column == 0)
            return {40000, 60000, 50000};
        if (row == 0 && column == 0)
            return {30000, 30000, 30000};
        if (row == 0 && column == 1)
            return {50000, 20000, 20000};
        return {10000, 10000, 10000};
    };
    struct Case
    {
        bool c1Shots, rawShots, c1Profile, iccChart;
        double red30000, red50000;
    };
    const double plain = 255.0 * 30000 / 65535;
    const Case cases[] = {
        {true, false, false, false, 255.0 * 1.5 * 30000 / 65535, 255.0}, // about 175.1
        {false, true, true, true, plain, 255.0 * 50000 / 65535},         // ICC chart file: no factors
        {false, true, false, false, plain, 255.0 * 50000 / 65535},       // DNG profile: no factors
    };
    for (const Case& c : cases) {
        Rig rig(spec, values);
        ASSERT_TRUE(rig.ok);
        rig.job.c1Shots = c.c1Shots;
        rig.job.rawShots = c.rawShots;
        rig.job.c1Profile = c.c1Profile;
        rig.job.iccChart = c.iccChart;
        rig.view.measurePatchGrid(false);
        ASSERT_EQ(rig.view.calls.size(), 1u);
        const Target& target = *rig.job.target();
        ASSERT_TRUE(target.hasNeutralizeFactors(3));
        EXPECT_NEAR(target.neutralizeFactor(0), 1.5, 1e-3);
        EXPECT_NEAR(target.neutralizeFactor(1), 1.0, 1e-9);
        EXPECT_NEAR(target.neutralizeFactor(2), 1.2, 1e-3);
        EXPECT_DOUBLE_EQ(rig.view.m_scaleRGBFactor, 1.0);
        const auto& rgb = rig.view.calls[0].rgb;
        EXPECT_NEAR(rgb[0], c.red30000, 0.05) << c.c1Shots; // A1 is entry 0
        EXPECT_NEAR(rgb[3 * 4], c.red50000, 0.05);          // A2 is entry 4
    }
    EXPECT_NEAR(255.0 * 1.5 * 30000 / 65535, 175.1, 0.05);
}

TEST(QAMeasurement, NeutralizeReferencesAndTheirTriples)
{
    // Two GBW patches: the brighter first, so the accumulated triple holds only it.
    const Rgb16 gbw1{36000, 48000, 24000}, gbw2{30000, 30000, 30000};
    auto values = [&](int column, int row) -> Rgb16 {
        if (row == 3 && column == 0)
            return gbw1;
        if (row == 3 && column == 1)
            return gbw2;
        if (row == 3)
            return {20000 + 1000 * column, 21000, 22000}; // grey-balance patches
        if (row == 0 && column == 5)
            return {50000, 40000, 45000}; // a light LC patch
        return {10000, 12000, 14000};
    };
    auto factorsOf = [](const std::array<double, 3>& v) {
        const double m = std::max({v[0], v[1], v[2]});
        return std::array<double, 3>{m / v[0], m / v[1], m / v[2]};
    };
    auto expectFactors = [](const Rig& rig, const std::array<double, 3>& f, const char* what) {
        const Target& t = *const_cast<Rig&>(rig).job.target();
        ASSERT_TRUE(t.hasNeutralizeFactors(3)) << what;
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(t.neutralizeFactor(unsigned(j)), f[size_t(j)], 1e-6) << what << j;
            EXPECT_NEAR(rig.view.m_neutralizeFactor[j], f[size_t(j)], 1e-6) << what << j;
        }
    };

    TargetSpec gbwSpec;
    for (int column = 0; column < kColumns; ++column)
        gbwSpec.controls[size_t(3 * kColumns + column)] = column < 2 ? QStringLiteral("GBW") : QStringLiteral("GB");
    gbwSpec.controls[5] = QStringLiteral("LC");
    for (int bits : {16, 8}) {
        Rig rig(gbwSpec, values, bits);
        ASSERT_TRUE(rig.ok);
        rig.view.measurePatchGrid(false);
        const auto a = sampled(rig.patch(0, 3)), b = sampled(rig.patch(1, 3));
        if (bits == 16)
            expectFactors(rig, factorsOf({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}), "GBW mean");
        else
            expectFactors(rig, factorsOf(a), "GBW triple");
    }

    // No GBW: the LC patches of L* 60 and above (A6 has L* 70.72), by their mean.
    TargetSpec lcSpec = gbwSpec;
    lcSpec.controls[size_t(3 * kColumns)] = lcSpec.controls[size_t(3 * kColumns + 1)] = QStringLiteral("GB");
    {
        Rig rig(lcSpec, values);
        ASSERT_TRUE(rig.ok);
        rig.view.measurePatchGrid(false);
        expectFactors(rig, factorsOf(sampled(rig.patch(5, 0))), "LC");
    }
    // Neither: every grey-balance patch, by the accumulated triple.
    TargetSpec gbSpec = lcSpec;
    gbSpec.controls[5] = QStringLiteral("N");
    {
        Rig rig(gbSpec, values);
        ASSERT_TRUE(rig.ok);
        rig.view.measurePatchGrid(false);
        std::array<double, 3> acc{0, 0, 0};
        for (int column = 0; column < kColumns; ++column) {
            const auto v = sampled(rig.patch(column, 3));
            if (v[0] + v[1] + v[2] > acc[0] + acc[1] + acc[2])
                for (int j = 0; j < 3; ++j)
                    acc[size_t(j)] += v[size_t(j)];
        }
        expectFactors(rig, factorsOf(acc), "GB");
    }
    // No positive sums (no blue in the grey patches): the factors are reset.
    {
        auto noBlue = [&](int column, int row) -> Rgb16 {
            Rgb16 v = values(column, row);
            if (row == 3)
                v[2] = 0;
            return v;
        };
        Rig rig(gbSpec, noBlue);
        ASSERT_TRUE(rig.ok);
        rig.job.target()->setNumInputChannels(3);
        for (unsigned c = 0; c < 3; ++c)
            rig.job.target()->setNeutralizeFactor(c, 2.0);
        rig.view.measurePatchGrid(false);
        EXPECT_FALSE(rig.job.target()->hasNeutralizeFactors(3));
        EXPECT_EQ(rig.view.m_neutralizeFactor[0], 0.0);
    }
}

TEST(QAMeasurement, ShadingReferenceBeforeTheFactors)
{
    // Two GBW patches of different colour: their mean decides the factors.
    TargetSpec spec;
    spec.controls[size_t(3 * kColumns)] = QStringLiteral("GBW");
    spec.controls[size_t(3 * kColumns + 1)] = QStringLiteral("GBW");
    auto values = [](int column, int row) -> Rgb16 {
        if (row == 3 && column == 0)
            return {30000, 30000, 30000};
        if (row == 3 && column == 1)
            return {20000, 30000, 30000};
        return {10000, 10000, 10000};
    };
    // Without a white image: no shading reference, the plain mean (25000, 30000, 30000).
    {
        Rig plain(spec, values);
        ASSERT_TRUE(plain.ok);
        plain.job.c1Shots = true;
        plain.view.measurePatchGrid(false);
        EXPECT_EQ(plain.view.m_shadingLevel, 0.0);
        EXPECT_EQ(plain.view.m_shadingChannel, 0);
        EXPECT_NEAR(plain.job.target()->neutralizeFactor(0), 1.2, 1e-9);
    }
    // A white image graded to the right, green and blue tied brightest: the level is the largest
    // maximum / 257, the tie goes to the lower channel, and the very first build's factors
    // already see the correction.
    auto white = [](int x, int, int c) { return c == 0 ? 40000 - 50 * x : 50000 - 50 * x; };
    Rig rig(spec, values);
    ASSERT_TRUE(rig.ok);
    rig.job.c1Shots = true;
    const QPixmap pixmap = rig.shot.image.chartPixmap();
    const RawPtr whiteRaw = makeRaw(kColumns * kCell, kRows * kCell, 3, 16, white);
    rig.view.setPixmap(&pixmap, &rig.shot.image.rawChartImage(), nullptr, whiteRaw.get());
    rig.view.preparePaint();
    rig.view.means = {4.0f};
    rig.view.measurePatchGrid(false);
    double maxima[3] = {0, 0, 0};
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row)
            for (int c = 0; c < 3; ++c)
                maxima[c] = std::max(maxima[c], rig.patch(column, row).sampledShading(c) / 257.0);
    ASSERT_GT(maxima[1], maxima[0]);
    EXPECT_DOUBLE_EQ(maxima[1], maxima[2]);
    EXPECT_DOUBLE_EQ(rig.view.m_shadingLevel, maxima[1]);
    EXPECT_EQ(rig.view.m_shadingChannel, 1);
    auto corrected = [&](const PatchIF& p, int c) {
        return p.sampledColor(c) * maxima[1] / (p.sampledShading(1) / 257.0);
    };
    const PatchIF& a = rig.patch(0, 3);
    const PatchIF& b = rig.patch(1, 3);
    const double r = (corrected(a, 0) + corrected(b, 0)) / 2, g = (corrected(a, 1) + corrected(b, 1)) / 2;
    ASSERT_EQ(rig.view.calls.size(), 1u);
    EXPECT_NEAR(rig.job.target()->neutralizeFactor(0), g / r, 1e-9);
    EXPECT_GT(std::fabs(g / r - 1.2), 1e-3);
}

TEST(QAMeasurement, QuickProfileFitsTheShotInLittleCMS)
{
    TargetSpec spec;
    for (int column = 0; column < kColumns; ++column)
        spec.controls[size_t(3 * kColumns + column)] = QStringLiteral("GB");
    Rig rig(spec);
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementEnabled = true;
    rig.view.preparePaint();
    ASSERT_EQ(rig.view.calls.size(), 1u);
    const QAView::Call& call = rig.view.calls[0];
    ASSERT_EQ(call.status, 0);
    ASSERT_FALSE(call.bytes.isEmpty());
    EXPECT_LT(call.mean, 1.5f);
    EXPECT_DOUBLE_EQ(rig.view.m_quickDeltaE, double(call.mean));
    EXPECT_TRUE(rig.view.m_quickColorMatchToMonitor);
    EXPECT_EQ(rig.job.savedGrids, std::vector<int>({0}));
    EXPECT_FALSE(rig.view.m_measurementPending);

    // The kept profile's mean CIEDE2000 over the arrays (device RGB against reference XYZ).
    cmsHPROFILE quick = cmsOpenProfileFromMem(call.bytes.constData(), cmsUInt32Number(call.bytes.size()));
    ASSERT_TRUE(quick);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(quick, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    ASSERT_TRUE(t);
    double sum76 = 0.0, sum00 = 0.0;
    int n = 0;
    for (int k = 0; k < call.n; ++k) {
        if (call.ignore[size_t(k)])
            continue;
        const double rgb[3] = {call.rgb[size_t(3 * k)] / 255.0, call.rgb[size_t(3 * k + 1)] / 255.0,
                               call.rgb[size_t(3 * k + 2)] / 255.0};
        cmsCIELab out;
        cmsDoTransform(t, rgb, &out, 1);
        const cmsCIEXYZ xyz{call.xyz[size_t(3 * k)] / 100.0, call.xyz[size_t(3 * k + 1)] / 100.0,
                            call.xyz[size_t(3 * k + 2)] / 100.0};
        cmsCIELab ref;
        cmsXYZ2Lab(cmsD50_XYZ(), &ref, &xyz);
        sum76 += cmsDeltaE(&ref, &out);
        sum00 += cmsCIE2000DeltaE(&ref, &out, 1, 1, 1);
        ++n;
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(quick);
    ASSERT_EQ(n, 24);
    // The fit reports its CIE 1976 difference (the polynomial is fitted by it); in CIEDE2000 the
    // kept profile is better than 1 on average.
    EXPECT_NEAR(sum76 / n, double(call.mean), 0.05);
    EXPECT_LT(sum00 / n, 1.0);
}

TEST(QAMeasurement, OnlyABetterFitIsAdoptedUntilTheRotationChanges)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementEnabled = true;
    rig.view.means = {3.2f, 3.5f, 3.5f};
    rig.view.preparePaint();
    EXPECT_DOUBLE_EQ(rig.view.m_quickDeltaE, 3.2f);
    EXPECT_EQ(rig.job.savedGrids, std::vector<int>({0}));
    const qmrk_ColorMatchIF* adopted = rig.view.m_quickColorMatchToMonitor;
    ASSERT_TRUE(adopted);
    // Later paints only re-sample: no build without a pending measurement.
    rig.view.preparePaint();
    EXPECT_EQ(rig.view.calls.size(), 1u);

    rig.view.m_measurementPending = true;
    rig.view.preparePaint();
    EXPECT_EQ(rig.view.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(rig.view.m_quickDeltaE, 3.2f);
    EXPECT_EQ(rig.view.m_quickColorMatchToMonitor, adopted);
    EXPECT_EQ(rig.job.savedGrids.size(), 1u);

    rig.view.setRotationAngle(90);
    rig.view.preparePaint();
    EXPECT_EQ(rig.view.calls.size(), 3u);
    EXPECT_DOUBLE_EQ(rig.view.m_quickDeltaE, 3.5f);
    EXPECT_EQ(rig.job.savedGrids, std::vector<int>({0, 90}));
}

TEST(QAMeasurement, FilmCurveOncePerCamera)
{
    TargetSpec spec;
    for (int column = 0; column < kColumns; ++column)
        spec.controls[size_t(3 * kColumns + column)] = QStringLiteral("GB");
    Rig rig(spec);
    ASSERT_TRUE(rig.ok);
    rig.job.rawShots = rig.job.c1Profile = true;
    // The Capture One TIFF: a brighter rendering of the same chart.
    Shot c1;
    ASSERT_TRUE(c1.load([](int column, int row) {
        Rgb16 v = colorCheckerShot(column, row);
        for (int& x : v)
            x = std::min(65535, x + 2000);
        return v;
    }));
    rig.job.c1Tif = c1.image.rawChartImage();
    rig.view.means = {2.0f, 2.0f};
    rig.view.measurePatchGrid(false);
    ASSERT_EQ(rig.view.calls.size(), 1u);
    EXPECT_EQ(rig.view.calls[0].status, 0);
    EXPECT_EQ(rig.job.rawChartC1Tif()->type(), 2);
    ASSERT_EQ(rig.job.filmCurves.size(), 1u);
    EXPECT_TRUE(rig.job.filmCurveNames[0].isEmpty());
    const qmrk_ColorCurve::tableT* points = rig.job.filmCurves[0].channel(0);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->points.size(), 2 + kColumns);
    EXPECT_EQ(points->points.firstKey(), 0.0);
    EXPECT_EQ(points->points.first(), 0.0);
    EXPECT_EQ(points->points.lastKey(), 1.0);
    EXPECT_EQ(points->points.last(), 1.0);
    for (int column = 0; column < kColumns; ++column) {
        const PatchIF& p = rig.patch(column, 3);
        // The raw values carry the neutralize factors of the grey patches.
        const Target& t = *rig.job.target();
        ASSERT_TRUE(t.hasNeutralizeFactors(3));
        double x = 0, y = 0;
        for (int c = 0; c < 3; ++c) {
            x += 255.0 * p.sampledC1Tif(c) / 65535.0;
            y += 255.0 * std::min(1.0, t.neutralizeFactor(unsigned(c)) * p.sampledColor(c) / 65535.0);
        }
        auto at = points->points.lowerBound(x / 765.0 - 1e-12);
        ASSERT_NE(at, points->points.end());
        EXPECT_NEAR(at.key(), x / 765.0, 1e-12) << column;
        EXPECT_NEAR(at.value(), y / 765.0, 1e-12) << column;
    }
    // Raw to Capture One from now on.
    EXPECT_TRUE(rig.job.gammaLut());
    EXPECT_TRUE(rig.job.gammaCurve());

    rig.view.m_measurementPending = true;
    rig.view.measurePatchGrid(false);
    EXPECT_EQ(rig.view.calls.size(), 2u);
    EXPECT_EQ(rig.job.filmCurves.size(), 1u);
}

// A chart without grey-balance patches gives no film curve: none is stored (a straight line
// would pass for the camera's curve, and the camera would never be asked for again), the job
// keeps its own curve, and the view says so on each measurement through the TIFF.
TEST(QAMeasurement, NoGreyBalancePatchesNoFilmCurve)
{
    TargetSpec spec; // plain patches only
    Rig rig(spec);
    ASSERT_TRUE(rig.ok);
    rig.job.rawShots = rig.job.c1Profile = true;
    Shot c1;
    ASSERT_TRUE(c1.load([](int column, int row) { return colorCheckerShot(column, row); }));
    rig.job.c1Tif = c1.image.rawChartImage();
    const qmrk_BezierLut* lutBefore = rig.job.gammaLut();
    QSignalSpy told(&rig.view, &vx_ImagePatchGridWidget::filmCurveNotExtracted);
    rig.view.means = {2.0f, 2.0f};
    rig.view.measurePatchGrid(false);
    ASSERT_EQ(rig.view.calls.size(), 1u);
    EXPECT_TRUE(rig.job.filmCurves.empty());
    EXPECT_EQ(rig.job.gammaLut(), lutBefore);
    EXPECT_EQ(told.count(), 1);
    rig.view.m_measurementPending = true;
    rig.view.measurePatchGrid(false);
    EXPECT_TRUE(rig.job.filmCurves.empty());
    EXPECT_EQ(told.count(), 2);
}

TEST(QAMeasurement, TwoReadingsKeepTheBetterOneAndAFailedPassScoresWorst)
{
    struct Case
    {
        std::vector<float> means; // pass 0 (normal), pass 1 (alternative); -1: the build failed
        float result;
        bool alternativeStays;
    };
    const Case cases[] = {
        {{3.0f, 2.0f}, 2.0f, true},
        {{2.0f, 3.0f}, 2.0f, false},
        {{2.5f, 2.5f}, 2.5f, false},
        {{-1.0f, 3.0f}, 3.0f, true},
        {{3.0f, -1.0f}, 3.0f, false},
        {{-1.0f, -1.0f}, -1.0f, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.ok);
        // A mean below 0 stands for a failed computation.
        rig.view.means = c.means;
        float score = 0.0f;
        rig.view.doMeasurement(&score);
        EXPECT_FLOAT_EQ(score, c.result) << c.means[0] << " " << c.means[1];
        ASSERT_EQ(rig.job.loads.size(), 3u);
        EXPECT_EQ(rig.job.loads[0], false);
        EXPECT_EQ(rig.job.loads[1], true);
        EXPECT_EQ(rig.job.loads[2], c.alternativeStays);
        // The unforced measurement after the passes builds nothing.
        EXPECT_EQ(rig.view.calls.size(), 2u);
    }
}

TEST(QAMeasurement, BusyComputationLeavesTheMeasurementPending)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementEnabled = true;
    {
        // A fake full run holds the computation.
        std::lock_guard<std::mutex> run(ProfileComputationMutex());
        rig.view.preparePaint();
        ASSERT_EQ(rig.view.calls.size(), 1u);
        EXPECT_EQ(rig.view.calls[0].status, kComputationBusy);
        EXPECT_TRUE(rig.view.m_measurementPending);
        EXPECT_TRUE(rig.view.isQuickProfileRetryScheduled());
        EXPECT_FALSE(rig.view.m_quickColorMatchToMonitor);
        EXPECT_TRUE(rig.job.savedGrids.empty());
    }
    rig.view.preparePaint();
    ASSERT_EQ(rig.view.calls.size(), 2u);
    EXPECT_EQ(rig.view.calls[1].status, 0);
    EXPECT_FALSE(rig.view.m_measurementPending);
    EXPECT_TRUE(rig.view.m_quickColorMatchToMonitor);
    EXPECT_LT(rig.view.m_quickDeltaE, vx_ImageWidget::c_quickDeltaELimit);
}

TEST(QAMeasurement, MeasuringStepsRefuseAnotherThread)
{
    Rig rig;
    ASSERT_TRUE(rig.ok);
    float result = 0.0f;
    std::unique_ptr<QThread> thread(QThread::create([&] { result = rig.view.measurePatchGrid(true); }));
    thread->start();
    thread->wait();
    EXPECT_EQ(result, -1.0f);
    EXPECT_TRUE(rig.view.calls.empty());
}
