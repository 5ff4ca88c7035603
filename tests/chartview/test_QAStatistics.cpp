// The QA result: the class rule, grey mode, the report rows against LittleCMS's colour
// differences, the delta E blocks, and the Metamorfoze checks. The chart is "shot in Lab" and
// checked through the built-in Lab profile, so every measured Lab is the one the test chose.
#include "QATestSupport.h"

#include <gtest/gtest.h>

#include <lcms2.h>

using namespace qa;

namespace {

using Lab3 = std::array<double, 3>;
using Offset = std::function<Lab3(int column, int row)>;

// The chart's names: "E5" at (4, 0) and "J6" at (5, 1) besides A1..D6; E5 and J6 get the
// reference L* 72 and 22.
TargetSpec metamorfozeSpec()
{
    TargetSpec spec;
    spec.name = [](int column, int row) {
        if (column == 4 && row == 0)
            return QStringLiteral("E5");
        if (column == 5 && row == 1)
            return QStringLiteral("J6");
        return QString(QChar('A' + row)) + QString::number(column + 1);
    };
    spec.lab = [](int column, int row) {
        const double* v = colorCheckerLab()[row * kColumns + column];
        Lab3 lab{v[0], v[1], v[2]};
        if (column == 4 && row == 0)
            lab[0] = 72.0;
        if (column == 5 && row == 1)
            lab[0] = 22.0;
        return lab;
    };
    return spec;
}

// A rig whose shot holds reference Lab + offset, measured and evaluated through the Lab profile.
struct LabRig : Rig
{
    LabRig(const TargetSpec& spec, const Offset& offset, const QString& formula, const QString& quality)
        : Rig(spec, [spec, offset](int column, int row) {
              const Lab3 ref = spec.lab(column, row), d = offset(column, row);
              return labPixel(ref[0] + d[0], ref[1] + d[1], ref[2] + d[2]);
          })
    {
        job.expertSettings()->valueChanged(QStringLiteral("profileOptimization"), formula, false);
        job.expertSettings()->valueChanged(QStringLiteral("qualityControl"), quality, false);
        view.m_measurementPending = false; // sampling only
        view.measurePatchGrid(false);
        const std::unique_ptr<qmrk_ColorProfileIF> lab(qmrk_ColorProfileIF::createLabProfile());
        view.setImageProfile(*lab);
    }
    const vx_ReportPatch* row(const QString& name) const
    {
        for (const vx_ReportPatch& p : view.reportRecord().patches)
            if (p.colorName == name)
                return &p;
        return nullptr;
    }
    bool passed() const
    {
        bool passed = false;
        view.statistics(nullptr, &passed, nullptr);
        return passed;
    }
};

const QString kDE2000 = QStringLiteral("\u0394E 2000"), kDE76 = QStringLiteral("\u0394E 76");

} // namespace

TEST(QAStatistics, OneClassRuleWithRoundedValues)
{
    const vx_QAThresholds t; // the defaults: 5, 10, 2.828, 2, 2
    struct Case
    {
        bool grey;
        double dE, dL, dC;
        QColor expected;
    };
    const QColor lightGreen(30, 255, 30), green(0, 240, 0), yellow(255, 255, 0), orange(255, 200, 0), red(255, 0, 0);
    const Case cases[] = {
        {false, 2.9, 0, 0, lightGreen}, {false, 3.0, 0, 0, lightGreen}, {false, 3.04, 0, 0, lightGreen},
        {false, 3.06, 0, 0, green},     {false, 4.96, 0, 0, green},     {false, 5.0, 0, 0, green},
        {false, 5.06, 0, 0, yellow},    {false, 7.19, 0, 0, yellow},    {false, 7.2, 0, 0, yellow},
        {false, 7.26, 0, 0, orange},    {false, 10.0, 0, 0, orange},    {false, 10.04, 0, 0, orange},
        {false, 10.06, 0, 0, red},      {true, 2.5, 1.9, 2.1, red},     {true, 2.83, 2.04, 2.04, green},
        {true, 2.83, -2.04, -2.04, green}, {true, 2.85, 1.0, 1.0, red}, {true, 1.0, 2.06, 0.0, red},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx_toleranceColor(c.grey, c.dE, c.dL, c.dC, t), c.expected) << c.dE << " " << c.dL << " " << c.dC;
    // The computed bound 0.6 x (0.4 x 5 + 10) = 7.199... still takes 7.2.
    EXPECT_LT(0.6 * (0.4 * 5.0 + 10.0), 7.2);
    vx_QAThresholds other;
    other.lower = 4.0;
    other.upper = 8.0;
    EXPECT_EQ(vx_toleranceColor(false, 5.74, 0, 0, other), yellow); // bound 0.6 x 9.6 = 5.76
    EXPECT_EQ(vx_toleranceColor(false, 5.76, 0, 0, other), orange); // shown as 5.8
}

TEST(QAStatistics, ShowLimitAndFlagsOnScreen)
{
    QAView view;
    const vx_QAThresholds t;
    const QColor display(12, 34, 56);
    view.setDeltaColorsLimitForShow(3.0);
    EXPECT_EQ(view.patchFillColor(display, 3.04, 0, 0, false, t), QColor(30, 255, 30));
    EXPECT_EQ(view.patchFillColor(display, 3.06, 0, 0, false, t), display);
    EXPECT_EQ(view.patchFillColor(display, -1.0, 0, 0, false, t), display);
    view.setDeltaColorsLimitForShow(-1.0);
    EXPECT_EQ(view.patchFillColor(display, 12.0, 0, 0, false, t), QColor(255, 0, 0));
    view.setRedDeltaColorsEnabled(false);
    EXPECT_EQ(view.patchFillColor(display, 12.0, 0, 0, false, t), display);
    EXPECT_EQ(view.patchFillColor(display, 8.0, 0, 0, false, t), QColor(255, 200, 0));
    view.setDeltaColorsEnabled(false);
    EXPECT_EQ(view.patchFillColor(display, 8.0, 0, 0, false, t), display);
}

TEST(QAStatistics, GreyModeCountsLightnessOnly)
{
    QAJob job;
    job.expertSettings()->valueChanged(QStringLiteral("profileTypeICC"), QStringLiteral("Grayscale"), false);
    job.expertSettings()->valueChanged(QStringLiteral("profileOptimization"), kDE76, false);
    ASSERT_EQ(vx_profileTypeValue(&job), 10);
    const vx_PatchEvaluator evaluator(&job, nullptr, nullptr, nullptr, 0.0, 0);
    EXPECT_TRUE(evaluator.greyMode());
    vx_PatchEvaluator::Result r;
    r.measuredLab = {48.5, 3.0, -4.0};
    r.referenceLab = {50.0, 1.0, 1.0};
    evaluator.differences(r);
    // Measured minus reference.
    EXPECT_NEAR(r.deltaL, -1.5, 1e-5);
    EXPECT_NEAR(r.deltaE, 1.5, 1e-5);
    EXPECT_EQ(r.deltaC, 0.0);
    EXPECT_EQ(r.deltaH, 0.0);
    EXPECT_EQ(r.deltaA, 0.0);
    EXPECT_EQ(r.deltaB, 0.0);
    // Not grey: the colour difference of all three.
    QAJob colour;
    colour.expertSettings()->valueChanged(QStringLiteral("profileOptimization"), kDE76, false);
    const vx_PatchEvaluator full(&colour, nullptr, nullptr, nullptr, 0.0, 0);
    evaluator.differences(r);
    vx_PatchEvaluator::Result c;
    c.measuredLab = r.measuredLab;
    c.referenceLab = r.referenceLab;
    full.differences(c);
    EXPECT_NEAR(c.deltaE, std::sqrt(1.5 * 1.5 + 2.0 * 2.0 + 5.0 * 5.0), 1e-5);
    EXPECT_NEAR(c.deltaA, 2.0, 1e-12);
    EXPECT_NEAR(c.deltaB, -5.0, 1e-12);
}

TEST(QAStatistics, RowsMatchLittleCMSAndBlocksMatchTheirDefinitions)
{
    TargetSpec spec;
    spec.controls[size_t(3 * kColumns)] = QStringLiteral("LC");
    spec.controls[size_t(3 * kColumns + 5)] = QStringLiteral("BK");
    spec.controls[size_t(3 * kColumns + 4)] = QStringLiteral("BK");
    spec.controls[size_t(2)] = QStringLiteral("I");
    auto offset = [](int column, int row) { return Lab3{-0.7 * column, 0.5 * row - 1.0, 1.3 - 0.4 * column}; };
    for (const QString& formula : {kDE2000, kDE76}) {
        LabRig rig(spec, offset, formula, QStringLiteral("Default"));
        ASSERT_TRUE(rig.ok);
        const vx_ReportRecord& record = rig.view.reportRecord();
        ASSERT_EQ(record.patches.size(), 23); // the ignored patch has no row
        EXPECT_EQ(record.colorToleranceModel, formula == kDE76 ? 0 : 2);
        std::vector<double> all, black, white;
        for (const vx_ReportPatch& p : record.patches) {
            const cmsCIELab m{p.measuredLab[0], p.measuredLab[1], p.measuredLab[2]};
            const cmsCIELab r{p.referenceLab[0], p.referenceLab[1], p.referenceLab[2]};
            const double expected = formula == kDE76 ? cmsDeltaE(&r, &m) : cmsCIE2000DeltaE(&r, &m, 1, 1, 1);
            EXPECT_NEAR(p.deltaE, expected, 1e-5) << p.colorName.toStdString(); // single precision
            EXPECT_NEAR(p.deltaA, m.a - r.a, 1e-12);
            all.push_back(p.deltaE);
            if (p.colorName == "D6" || p.colorName == "D5")
                black.push_back(p.deltaE);
            if (p.colorName == "D1")
                white.push_back(p.deltaE);
        }
        EXPECT_EQ(record.patches.first().index, 1);
        EXPECT_EQ(record.patches.last().index, 23);
        // The blocks: mean, peak and numpy's std (the population deviation).
        auto check = [](const vx_ReportDeltaE& block, const std::vector<double>& v) {
            ASSERT_EQ(block.count, int(v.size()));
            double mean = 0;
            for (double x : v)
                mean += x / double(v.size());
            double var = 0;
            for (double x : v)
                var += (x - mean) * (x - mean) / double(v.size());
            EXPECT_NEAR(block.average, mean, 1e-9);
            EXPECT_NEAR(block.stdDev, std::sqrt(var), 1e-6);
            EXPECT_DOUBLE_EQ(block.peak, *std::max_element(v.begin(), v.end()));
        };
        check(record.deltaEAll, all);
        check(record.deltaEBlack, black);
        check(record.deltaEWhite, white);
        EXPECT_EQ(record.deltaEWhite.stdDev, 0.0);
        const vx_Statistics* stats = nullptr;
        rig.view.statistics(&stats, nullptr, nullptr);
        EXPECT_EQ(stats->count(), 23);
        EXPECT_NEAR(stats->average(), record.deltaEAll.average, 1e-9);
        EXPECT_EQ(record.cameraName, "Test Camera");
    }
}

TEST(QAStatistics, MetamorfozeGainLimits)
{
    struct Case
    {
        double e5, j6; // measured L*; references 72 and 22
        bool fails;
    };
    const Case cases[] = {{70.0, 20.0, false}, {70.0, 30.05, true}, {76.05, 22.0, true}, {75.9, 22.0, false},
                          {70.0, 30.0, false}};
    for (const Case& c : cases) {
        vx_MetamorfozeLimits limits;
        EXPECT_FALSE(limits.check("E5", false, 1.0, 0, 0, c.e5, 72.0).gain);
        EXPECT_EQ(limits.check("J6", false, 1.0, 0, 0, c.j6, 22.0).gain, c.fails) << c.e5 << " " << c.j6;
        EXPECT_NEAR(limits.gain(), 100.0 * (c.e5 - c.j6) / 50.0, 1e-9);
    }
    EXPECT_NEAR(100.0 * (70.0 - 30.05) / 50.0, 79.9, 1e-9);
    EXPECT_NEAR(100.0 * (76.05 - 22.0) / 50.0, 108.1, 1e-9);
    // Grey balance: lightness and chroma; others: delta E; no difference: passes.
    vx_MetamorfozeLimits limits;
    EXPECT_TRUE(limits.check("X", true, 2.5, 2.1, 0.0, 50, 50).lightness);
    EXPECT_TRUE(limits.check("X", true, 2.5, 0.0, -2.1, 50, 50).chroma);
    EXPECT_FALSE(limits.check("X", true, 2.5, 2.0, 2.0, 50, 50).any());
    EXPECT_TRUE(limits.check("X", false, 10.01, 0, 0, 50, 50).deltaE);
    EXPECT_FALSE(limits.check("X", false, -1.0, 0, 0, 50, 50).any());
}

TEST(QAStatistics, MetamorfozeVerdictOfTheChart)
{
    // A neutral chart with measured L* of two decimals; the reference is measured - offset. E5
    // (measured 70) and J6 (20) get the references E5 + d and J6 - d: the gain is
    // 100 x 50 / (50 + 2d), so d = 6.289 gives 79.9 and d = -1.873 gives 108.1.
    auto measured = [](int column, int row) {
        if (column == 4 && row == 0)
            return 70.0;
        if (column == 5 && row == 1)
            return 20.0;
        return 12.37 + 3.01 * (row * kColumns + column);
    };
    struct Case
    {
        const char* what;
        std::function<double(int, int)> offset; // measured - reference
        QString quality;
        bool passed;
        const char* failingRow; // the row that fails, or null
    };
    auto none = [](int, int) { return 0.0; };
    auto gain = [](double d) {
        return [d](int column, int row) {
            if (column == 4 && row == 0)
                return -d;
            if (column == 5 && row == 1)
                return d;
            return 0.0;
        };
    };
    auto allDarker = [](int, int) { return -4.01; };
    auto oneFar = [](int column, int row) { return column == 1 && row == 2 ? -12.0 : 0.0; };
    const QString meta = QStringLiteral("Metamorfoze");
    const Case cases[] = {
        {"all good", none, meta, true, nullptr},
        {"gain 79.9", gain(6.289), meta, false, "J6"},
        {"gain 108.1", gain(-1.873), meta, false, "J6"},
        {"gain 100.8", gain(-0.2), meta, true, nullptr},
        {"mean 4.01", allDarker, meta, false, nullptr},
        {"one far", oneFar, meta, false, "C2"},
        {"one far, Default", oneFar, QStringLiteral("Default"), true, "C2"},
        {"one far, FADGI", oneFar, QStringLiteral("FADGI"), true, "C2"},
        {"mean 4.01, Default", allDarker, QStringLiteral("Default"), false, nullptr},
    };
    for (const Case& c : cases) {
        TargetSpec spec = metamorfozeSpec();
        spec.lab = [&](int column, int row) { return Lab3{measured(column, row) - c.offset(column, row), 0, 0}; };
        LabRig rig(spec, [&](int column, int row) { return Lab3{c.offset(column, row), 0, 0}; }, kDE76, c.quality);
        ASSERT_TRUE(rig.ok) << c.what;
        ASSERT_EQ(rig.view.reportRecord().patches.size(), 24) << c.what;
        EXPECT_EQ(rig.passed(), c.passed) << c.what;
        EXPECT_EQ(rig.view.reportRecord().metamorfozePassed, c.passed) << c.what;
        EXPECT_EQ(rig.view.reportRecord().metamorfozeActive, c.quality == meta) << c.what;
        for (const vx_ReportPatch& p : rig.view.reportRecord().patches) {
            EXPECT_EQ(p.passed, !c.failingRow || p.colorName != c.failingRow) << c.what << " " << p.colorName.toStdString();
            // The shot's L* is read back within its 16-bit encoding, whatever its decimals.
            const int column = p.colorName == "E5" ? 4 : p.colorName == "J6" ? 5 : p.colorName.mid(1).toInt() - 1;
            const int row = p.colorName == "E5" ? 0 : p.colorName == "J6" ? 1 : p.colorName.at(0).unicode() - 'A';
            EXPECT_NEAR(p.measuredLab[0], measured(column, row), 0.01) << c.what << " " << p.colorName.toStdString();
        }
    }
}

TEST(QAStatistics, EqualReferenceLightnessGivesNoGainCheck)
{
    vx_MetamorfozeLimits limits;
    EXPECT_FALSE(limits.check("E5", false, 1.0, 0, 0, 50.0, 40.0).any());
    EXPECT_FALSE(limits.check("J6", false, 1.0, 0, 0, 30.0, 40.0).any());
    EXPECT_EQ(limits.gain(), 0.0);
    vx_MetamorfozeLimits inverted;
    inverted.check("J6", false, 1.0, 0, 0, 70.0, 22.0);
    // A negative gain is not checked.
    EXPECT_FALSE(inverted.check("E5", false, 1.0, 0, 0, 20.0, 72.0).gain);
    EXPECT_LT(inverted.gain(), 0.0);
}

TEST(QAStatistics, NoJobOrProfileLeavesAnEmptyResult)
{
    QAView view;
    view.updateStatistics();
    EXPECT_TRUE(view.reportRecord().patches.isEmpty());
    EXPECT_FALSE(view.reportRecord().metamorfozePassed);
    bool passed = false, active = true;
    view.statistics(nullptr, &passed, &active);
    EXPECT_TRUE(passed);
    EXPECT_FALSE(active);

    // A measured chart without an image profile: the job's facts only.
    Rig rig;
    ASSERT_TRUE(rig.ok);
    rig.view.m_measurementPending = false;
    rig.view.measurePatchGrid(false);
    rig.view.updateStatistics();
    EXPECT_TRUE(rig.view.reportRecord().patches.isEmpty());
    EXPECT_EQ(rig.view.reportRecord().deltaEAll.count, 0);
    EXPECT_TRUE(rig.view.reportRecord().metamorfozePassed);
    EXPECT_EQ(rig.view.reportRecord().cameraName, "Test Camera");
}
