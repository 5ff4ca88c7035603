// The whole program (EndToEnd.h) making ICC profiles from a 16-bit TIFF shot of the simulated
// camera's chart (SimulatedCamera.h; white balanced, gamma 2.2) whose reference holds the chart's
// spectra, seen under the light and observer the job names. An ICC profile's connection space is
// D50: its colours are the chart's under the light as the eye adapted to D50 sees them (Bradford),
// whatever the light; the profile's media white is the chart's white so adapted and its 'chad' tag
// names the map. The test judges each written profile through LittleCMS (to Lab D50) against the
// reference it works out on its own from the CIE tables, and holds the quality view's reference and
// figure to it. A light of the job's own whose file is not there is refused before anything is
// written, in English and in German.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "CameraProfileRuns.h"
#include "CppImageWidget.h"
#include "EndToEnd.h"
#include "OwnCase.h"
#include "QuickItems.h"
#include "SimulatedCamera.h"
#include "SimulatedCameras.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_test_env.h"
#include "vx_wait.h"

using namespace camruns;

namespace {

const QString kTemplate = QStringLiteral("Spectral Sim TIFF");
// How far the program's colours of a spectrum may lie from the test's own: the CIE tables on the
// chart's 10 nm and on the program's grids.
constexpr double kMethods = 0.2;
// How far the quality view's mean may lie from the exact one: it applies the profile through
// LittleCMS's precalculated 16-bit transform, which misses a version 2 profile's white (its Lab
// near the encoding's top) by up to 2 on that patch.
constexpr double kPrecalculated = 0.1;

// The colour-matching functions of an observer at the chart's k-th wavelength.
simcam::Vec cmfOf(ObserverIndex observer, int k)
{
    const XYZ_COEFFS& o = *Observers[observer];
    const int i = (simcam::kStart + simcam::kStep * k - o.start) / o.increment;
    return {o.cmf[i][0], o.cmf[i][1], o.cmf[i][2]};
}

// The chart's colours under the light for the observer, adapted from the light's white to D50 by
// Bradford: what an ICC profile's connection space holds of them.
std::vector<cmsCIELab> adaptedReference(const simcam::Chart& chart, IlluminantIndex light, ObserverIndex observer)
{
    const auto e = simcam::illuminant(light);
    auto xyz = [&](const std::array<double, simcam::kBands>& r) {
        simcam::Vec s{}, w{};
        for (int k = 0; k < simcam::kBands; ++k) {
            const simcam::Vec c = cmfOf(observer, k);
            for (int q = 0; q < 3; ++q) s[q] += r[size_t(k)] * e[size_t(k)] * c[q], w[q] += e[size_t(k)] * c[q];
        }
        return simcam::Vec{s[0] / w[1], s[1] / w[1], s[2] / w[1]};
    };
    std::array<double, simcam::kBands> one;
    one.fill(1.0);
    const simcam::Mat adapt = simcam::bradford(xyz(one), simcam::kD50);
    std::vector<cmsCIELab> out;
    for (const auto& r : chart.spectra) out.push_back(simcam::labOf(simcam::mul(adapt, xyz(r)), simcam::kD50));
    return out;
}

// The Bradford map from a light's white (2 degree) to D50.
simcam::Mat bradfordToD50(IlluminantIndex light)
{
    return simcam::bradford(simcam::whiteOf(simcam::illuminant(light)), simcam::kD50);
}

// The template of the simulated camera's chart with its spectra as the reference, the job of that
// name made from it and the shot as <job>.tif in folder: the camera's values under the light, white
// balanced (the perfect white at 0.8 in every channel) and gamma encoded, as a raw converter
// exports a TIFF.
// With grey, a grey shot: every channel the patch's luminance under the light (the white's at 0.8).
// A chart of other than 24 patches is square, its template of the name given. Over: the shot given
// that many times the light, held at the top of the image's scale.
// With camera, the shot of that camera (SimulatedCameras.h) instead of the chart's own.
bool writeTiffJob(const simcam::Chart& chart, IlluminantIndex light, const QString& job, const QString& folder,
                  bool grey = false, const QString& name = kTemplate, double over = 1.0,
                  const simcam::Camera* camera = nullptr)
{
    CameraProfilePaths paths;
    const simcam::Shot shot = camera ? simcam::shootWith(chart, *camera, light, 0.8) : chart.shoot(light, 0.8);
    vx_SampleChart sample = simulatedChart(name);
    const size_t n = chart.spectra.size();
    if (n != 24) {
        sample.rows = sample.columns = int(std::lround(std::sqrt(double(n))));
        sample.patches.resize(n);
    }
    // The shot's camera is the identity: its linear pixels are the "XYZ" (on the sample's D50
    // white) of the patches' colours. A grey one sees the luminance alone in every channel.
    const simcam::Vec white = {0.9642, 1.0, 0.8249};
    if (grey)
        for (auto& row : sample.camera) row = {0.0, 1.0, 0.0};
    for (size_t j = 0; j < n; ++j) {
        simcam::Vec v;
        for (size_t q = 0; q < 3; ++q)
            v[q] = (grey ? shot.xyz[j][1] / simcam::whiteOf(simcam::illuminant(light))[1] * 0.8
                         : shot.camera[j][q] * 0.8 / shot.neutral[q]) * white[q] * over;
        const cmsCIELab lab = simcam::labOf(v, white);
        sample.patches[j] = {"", {lab.L, lab.a, lab.b}};
    }
    sample.gamma = 2.2;
    if (!installSpectralJob(chart, sample, job)) return false;
    const QString to = folder + "/" + job + ".tif";
    QFile::remove(to);
    return QFile::copy(vx_Application::templatesDirPath() + "/Samples/" + name + " shot.tif", to);
}

// A picture of the window on a laptop's screen (1366 x 768), as the user sees it, when
// VX_QUALITY_VIEW_SHOTS names a folder.
void picture(QQuickWindow* window, const QString& name)
{
    if (!qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS")) return;
    window->resize(1366, 768);
    QTest::qWait(1000);
    window->grabWindow().save(qEnvironmentVariable("VX_QUALITY_VIEW_SHOTS") + "/" + name + ".png");
}

// One run of the job on its shot to the quality view: the result, the view's record, the profile.
struct IccRun
{
    vx_EndToEnd run;
    vx_ReportRecord record;
    QString mark;  // the source of the result's mark: success, warning or failure
};

void runToTheView(IccRun& r, const QString& job, const QString& output, const QString& folder,
                  const std::function<void()>& settings, int patches = 24)
{
    r.run.arguments = QStringList{"-jobName", job, "-chartImage", job + ".tif", "-outputName", output};
    r.run.onPage = [&](const QString& page, QQuickWindow* window) {
        if (page == "grid" || page == "runSettings") settings();
        if (page == "result") picture(window, output + " result");
    };
    r.run.afterResult = [&](QQuickWindow* window) {
        r.mark = resultMarkOf(window);
        CppImageWidget* item = nullptr;
        ASSERT_NO_FATAL_FAILURE(okIntoQualityView(window, item));
        r.record = item->reportRecord();
        picture(window, output + " quality view");
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(r.run);
    ASSERT_TRUE(r.run.ok()) << r.run.failure.toStdString() << "\nsteps: " << r.run.steps.join(", ").toStdString();
    ASSERT_TRUE(r.run.profilePath.endsWith(".icc")) << r.run.profilePath.toStdString();
    ASSERT_EQ(r.record.patches.size(), patches);
}

// The chart's patch of a record's row: A1 .. D6 (of a chart of other columns A1 .. A<columns>, B1 ..)
// row by row.
size_t patchOf(const vx_ReportPatch& p, int columns = 6)
{
    const QString name = p.colorName.trimmed();
    return size_t((name.at(0).toLatin1() - 'A') * columns + name.mid(1).toInt() - 1);
}

// The written profile as LittleCMS applies it (ICC-absolute colorimetric: the media white kept,
// as the quality view renders the chart; to Lab D50) to the shot's measured patches, against the
// reference: the Lab of each patch and the mean CIEDE2000.
struct Judged
{
    std::vector<cmsCIELab> lab = std::vector<cmsCIELab>(24);
    double mean = -1.0;
};

Judged throughLittleCms(const QString& profile, const vx_ReportRecord& record, const std::vector<cmsCIELab>& reference)
{
    Judged j;
    cmsHPROFILE in = cmsOpenProfileFromFile(QFile::encodeName(profile).constData(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = in ? cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC,
                                              cmsFLAGS_NOOPTIMIZE)
                         : nullptr;
    if (t) {
        double sum = 0.0;
        for (const vx_ReportPatch& p : record.patches) {
            const size_t k = patchOf(p);
            cmsDoTransform(t, p.deviceColor, &j.lab[k], 1);
            sum += cmsCIE2000DeltaE(&j.lab[k], &reference[k], 1, 1, 1);
        }
        j.mean = sum / record.patches.size();
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(lab);
    if (in) cmsCloseProfile(in);
    return j;
}

// The profile's version and its tags of white and adaptation, as LittleCMS reads them.
struct WhiteTags
{
    double version = 0.0;
    bool hasChad = false;
    double chad[9] = {};  // row by row
    cmsCIEXYZ white{};
};

WhiteTags whiteTagsOf(const QString& profile)
{
    WhiteTags w;
    cmsHPROFILE p = cmsOpenProfileFromFile(QFile::encodeName(profile).constData(), "r");
    if (!p) return w;
    w.version = cmsGetProfileVersion(p);
    if (auto* m = static_cast<const double*>(cmsReadTag(p, cmsSigChromaticAdaptationTag))) {
        w.hasChad = true;
        std::copy(m, m + 9, w.chad);
    }
    if (auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigMediaWhitePointTag))) w.white = *x;
    cmsCloseProfile(p);
    return w;
}

// The chart's colours relative to its white, the lightest patch (each component scaled by D50's
// over the white's), as an ICC reader takes an input profile's colours at relative colorimetric:
// what any profile of the chart renders them as there, whatever light and exposure its shot had.
std::vector<cmsCIELab> relativeToWhite(const std::vector<cmsCIELab>& reference)
{
    size_t white = 0;
    for (size_t k = 0; k < reference.size(); ++k)
        if (reference[k].L > reference[white].L) white = k;
    cmsCIEXYZ w;
    cmsLab2XYZ(nullptr, &w, &reference[white]);
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    std::vector<cmsCIELab> out;
    for (const cmsCIELab& lab : reference) {
        cmsCIEXYZ x;
        cmsLab2XYZ(nullptr, &x, &lab);
        x = {x.X * d50->X / w.X, x.Y * d50->Y / w.Y, x.Z * d50->Z / w.Z};
        cmsCIELab r;
        cmsXYZ2Lab(nullptr, &r, &x);
        out.push_back(r);
    }
    return out;
}

// The top of the shot's neutral axis: a neutral's device values in the tests' shots (the camera's
// balanced values times D50's white, gamma 2.2) with the largest at the top of the scale, as
// device 255, 255, 255 is in a white-balanced file. It renders the camera's neutral: absolutely
// (the light adapted to D50) of D50's chromaticity, a* and b* 0.
constexpr double kNeutralTop[3] = {0.98357, 1.0, 0.91622};  // (0.9642, 1, 0.8249)^(1 / 2.2)
// How far from neutral a profile renders it: the camera is no colorimeter, and a profile fitted to
// the chart's greys renders a spectrally flat grey up to about 1.5 a*b* off (the unclipped shot's
// too); one whose curves run on past the patches each on its own course, 2 to 3; a table clipped
// at a white it set on a grey, 3.5 to 5.
constexpr double kNeutralTopApart = 2.0;

// Device colours (R, G, B; a grey profile takes G) through a profile at an intent, to Lab D50;
// empty when LittleCMS cannot apply it.
std::vector<cmsCIELab> throughProfile(const QString& profile, int intent, const std::vector<const double*>& devices)
{
    std::vector<cmsCIELab> out;
    cmsHPROFILE in = cmsOpenProfileFromFile(QFile::encodeName(profile).constData(), "r");
    if (!in) return out;
    const bool grey = cmsGetColorSpace(in) == cmsSigGrayData;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t =
        cmsCreateTransform(in, grey ? TYPE_GRAY_DBL : TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent, cmsFLAGS_NOOPTIMIZE);
    if (t) {
        out.resize(devices.size());
        for (size_t k = 0; k < devices.size(); ++k) cmsDoTransform(t, grey ? devices[k] + 1 : devices[k], &out[k], 1);
        cmsDeleteTransform(t);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(in);
    return out;
}

// A profile through LittleCMS at an intent: each patch of the record (of a chart of that many
// columns) at its place, and last the top of the neutral axis. Empty when LittleCMS cannot apply it.
std::vector<cmsCIELab> renderedBy(const QString& profile, const vx_ReportRecord& record, int columns, size_t patches,
                                  int intent)
{
    std::vector<const double*> devices;
    for (const vx_ReportPatch& p : record.patches) devices.push_back(p.deviceColor);
    devices.push_back(kNeutralTop);
    const std::vector<cmsCIELab> got = throughProfile(profile, intent, devices);
    if (got.empty()) return got;
    std::vector<cmsCIELab> out(patches + 1);
    for (int k = 0; k < int(record.patches.size()); ++k) out[patchOf(record.patches[k], columns)] = got[k];
    out[patches] = got.back();
    return out;
}

// One device colour through a profile at an intent; L* -1 when LittleCMS cannot apply it.
cmsCIELab renderedAt(const QString& profile, const double* device, int intent)
{
    const std::vector<cmsCIELab> got = throughProfile(profile, intent, {device});
    return got.empty() ? cmsCIELab{-1.0, 0.0, 0.0} : got[0];
}

// The colour difference of two renderings, of lightness alone for a grey profile.
double differenceOf(const cmsCIELab& a, const cmsCIELab& b, bool lightnessOnly)
{
    if (!lightnessOnly) return cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
    const cmsCIELab x = {a.L, 0.0, 0.0}, y = {b.L, 0.0, 0.0};
    return cmsCIE2000DeltaE(&x, &y, 1, 1, 1);
}

class EndToEndIccLights : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!mChart.ok) GTEST_SKIP() << "argyll-ref is not installed";
        mFolder = QString::fromStdString(vxTestSandbox()) + "/icc lights";
        QDir().mkpath(mFolder);
        // The pictures' language (VX_SCREEN_LANGUAGE), stored before the program starts.
        if (const QString language = qEnvironmentVariable("VX_SCREEN_LANGUAGE"); !language.isEmpty()) {
            CameraProfilePaths paths;
            QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), language);
        }
    }

    simcam::Chart mChart;
    QString mFolder;
};

} // namespace

// Shots under D50, D65 and A with the spectra seen under the shot's light, as Art Repro profiles
// (version 4, XYZ), and under D65 as a Scanner profile (version 2, Lab): through LittleCMS each
// profile renders the chart near its reference adapted to D50 (the greys neutral as the chart's
// are, not in the light's colour), as near as the D50 profile does; the quality view's reference is
// that adapted reference and its figure LittleCMS's; the profile's media white is the chart's white
// adapted to D50 and its 'chad' the Bradford map of the light.
TEST_F(EndToEndIccLights, EveryLightGivesAProfileOfTheChartInTheConnectionSpace)
{
    const struct
    {
        IlluminantIndex light;
        const char* choice;
        const char* type;
        double version;
    } cases[] = {{kIlluminantD50, "CIE_D50", "Art Repro / Archival", 4.3},
                 {kIlluminantD65, "CIE_D65", "Art Repro / Archival", 4.3},
                 {kIlluminantA, "CIE_A", "Art Repro / Archival", 4.3},
                 {kIlluminantD65, "CIE_D65", "Scanner", 2.0}};
    double d50Mean = -1.0;
    for (const auto& c : cases) {
        const QString output = QStringLiteral("Sim %1 %2").arg(c.choice, c.version > 3 ? "v4" : "v2");
        SCOPED_TRACE(output.toStdString());
        const QString job = QStringLiteral("Sim TIFF %1").arg(c.choice);
        ASSERT_TRUE(writeTiffJob(mChart, c.light, job, mFolder));
        IccRun r;
        ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, output, mFolder, [&] {
            vexaSingleton.expertParamChanged("profileTypeICC", c.type, true);
            vexaSingleton.expertParamChanged("ICCIlluminant", c.choice, true);
        }));
        const std::vector<cmsCIELab> reference = adaptedReference(mChart, c.light, kObserver2Degree);
        const Judged judged = throughLittleCms(r.run.profilePath, r.record, reference);
        std::printf("%s: LittleCMS %.3f, quality view %.3f (max %.3f), computation %.3f; \"%s\"\n", qPrintable(output),
                    judged.mean, r.record.deltaEAll.average, r.record.deltaEAll.peak, r.run.reportedMean,
                    qPrintable(r.run.resultTitle));
        ASSERT_GE(judged.mean, 0.0) << "LittleCMS reads the profile";
        EXPECT_EQ(r.run.resultTitle, "Successfully completed");
        if (c.light == kIlluminantD50 && c.version > 3) d50Mean = judged.mean;
        EXPECT_LT(judged.mean, 2.0);
        if (d50Mean >= 0.0) {
            EXPECT_NEAR(judged.mean, d50Mean, 0.3);
        }
        EXPECT_NEAR(r.record.deltaEAll.average, judged.mean, kPrecalculated);
        // The greys (D1 .. D6) as neutral as the chart's own: a profile whose greys take the light's
        // colour puts them 15 to 50 away in a* b*. The fit's one flare offset is neutral, so the
        // black keeps about a unit of the chart black's own tint out of reach.
        for (size_t k = 18; k < 24; ++k) {
            std::printf("  D%d: %.2f %.2f %.2f for %.2f %.2f %.2f\n", int(k - 17), judged.lab[k].L, judged.lab[k].a,
                        judged.lab[k].b, reference[k].L, reference[k].a, reference[k].b);
            EXPECT_LT(std::hypot(judged.lab[k].a - reference[k].a, judged.lab[k].b - reference[k].b), 1.5)
                << "D" << k - 17;
        }
        // The view's reference is the adapted one.
        for (const vx_ReportPatch& p : r.record.patches) {
            const cmsCIELab& want = reference[patchOf(p)];
            const cmsCIELab shown = {p.referenceLab[0], p.referenceLab[1], p.referenceLab[2]};
            EXPECT_LT(cmsCIE2000DeltaE(&shown, &want, 1, 1, 1), kMethods) << p.colorName.toStdString();
        }
        const WhiteTags tags = whiteTagsOf(r.run.profilePath);
        EXPECT_NEAR(tags.version, c.version, 0.01);
        cmsCIELab white;
        cmsXYZ2Lab(nullptr, &white, &tags.white);
        std::printf("  media white %.4f %.4f %.4f: %.2f %.2f %.2f\n", tags.white.X, tags.white.Y, tags.white.Z, white.L,
                    white.a, white.b);
        // The media white: the chart's white (its lightness) in the D50 of the connection space, not
        // in the light's colour.
        EXPECT_NEAR(white.L, reference[kChartWhite].L, 0.1);
        EXPECT_LT(std::hypot(white.a - reference[kChartWhite].a, white.b - reference[kChartWhite].b), 1.5);
        EXPECT_TRUE(tags.hasChad);
        const simcam::Mat want = bradfordToD50(c.light);
        for (int i = 0; i < 3 && tags.hasChad; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(tags.chad[i * 3 + k], want[size_t(i)][size_t(k)], 0.01);
    }
}

// The shot under D65 given 2.2 times the light: the white and two more patches reach the top of the
// image's scale, and the lightest patch left is a coloured one. Art Repro, Photography and Scanner profiles of it: each fit leaves the clipped
// patches out, so through LittleCMS each renders the unclipped ones near the adapted reference, as
// near as the Art Repro profile does, the lightest unclipped grey neutral; the quality view's
// figure over them is LittleCMS's, and the result tells it and the clipped patches, never the grid.
TEST_F(EndToEndIccLights, AnOverexposedShotGivesEveryProfileTypeTheUnclippedPatchesFit)
{
    const QString job = QStringLiteral("Sim TIFF D65 over");
    ASSERT_TRUE(writeTiffJob(mChart, kIlluminantD65, job, mFolder, false, kTemplate, 2.2));
    const std::vector<cmsCIELab> reference = adaptedReference(mChart, kIlluminantD65, kObserver2Degree);
    const char* types[] = {"Art Repro / Archival", "Photography", "Scanner"};
    double artRepro = -1.0;
    for (const char* type : types) {
        const QString output = QStringLiteral("Sim D65 over %1").arg(QString::fromLatin1(type).section(' ', 0, 0));
        SCOPED_TRACE(output.toStdString());
        IccRun r;
        ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, output, mFolder, [&] {
            vexaSingleton.expertParamChanged("profileTypeICC", type, true);
            vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
        }));
        const Judged judged = throughLittleCms(r.run.profilePath, r.record, reference);
        double sum = 0.0;
        int n = 0;
        size_t lightestGrey = 0;
        std::vector<bool> clipped(24, false);
        for (const vx_ReportPatch& p : r.record.patches) {
            const size_t k = patchOf(p);
            clipped[k] = p.clipped;
            if (p.clipped) continue;
            sum += cmsCIE2000DeltaE(&judged.lab[k], &reference[k], 1, 1, 1);
            ++n;
            if (k >= kChartWhite && lightestGrey == 0) lightestGrey = k;
        }
        const double unclipped = n ? sum / n : -1.0;
        const cmsCIELab& grey = judged.lab[lightestGrey];
        std::printf("%s: LittleCMS %.3f over the %d unclipped (%.3f over all), quality view %.3f over them; "
                    "D%d %.2f %.2f %.2f for %.2f %.2f %.2f; \"%s\" (%s): %s\n",
                    qPrintable(output), unclipped, n, judged.mean, r.record.deltaEUnclipped.average,
                    int(lightestGrey - kChartWhite + 1), grey.L, grey.a, grey.b, reference[lightestGrey].L,
                    reference[lightestGrey].a, reference[lightestGrey].b, qPrintable(r.run.resultTitle),
                    qPrintable(r.mark.section('/', -1)), qPrintable(r.run.resultMessage));
        EXPECT_EQ(r.record.clippedPatches, 3);
        EXPECT_TRUE(clipped[kChartWhite]) << "the white is clipped";
        EXPECT_EQ(n, 21);
        if (artRepro < 0.0) artRepro = unclipped;
        EXPECT_LT(unclipped, 1.0);
        EXPECT_NEAR(unclipped, artRepro, 0.3) << "as near as the Art Repro profile";
        EXPECT_LT(std::hypot(grey.a - reference[lightestGrey].a, grey.b - reference[lightestGrey].b), 1.5)
            << "the lightest unclipped grey stays neutral";
        EXPECT_NEAR(r.record.deltaEUnclipped.average, unclipped, kPrecalculated);
        // The result tells the figure it is judged by, the view's over the patches not clipped.
        const QRegularExpressionMatch told =
            QRegularExpression(QStringLiteral("A mean \u0394E 2000 of (\\d+\\.\\d) over the patches that are not clipped\\. "))
                .match(r.run.resultMessage);
        ASSERT_TRUE(told.hasMatch()) << r.run.resultMessage.toStdString();
        EXPECT_NEAR(told.captured(1).toDouble(), unclipped, 0.1);
        EXPECT_EQ(r.run.resultTitle, "Successfully completed");
        EXPECT_TRUE(r.mark.endsWith("icon-selected2x.png")) << r.mark.toStdString();
        EXPECT_FALSE(r.run.resultMessage.contains("grid")) << r.run.resultMessage.toStdString();
        EXPECT_TRUE(r.run.resultMessage.contains("3 of the chart's patches are clipped in the shot"))
            << r.run.resultMessage.toStdString();
        // At relative colorimetric, as most readers take an input profile's colours, the profile
        // renders the unclipped patches as near their colours relative to the chart's white as it
        // renders them absolutely: its media white is the chart's white, which the shot clipped,
        // not the lightest grey left. The mid grey (D4) keeps its lightness, and the top of the
        // neutral axis, past every unclipped patch, renders neutral.
        const std::vector<cmsCIELab> relative = relativeToWhite(reference);
        const std::vector<cmsCIELab> rel = renderedBy(r.run.profilePath, r.record, 6, 24, INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_EQ(rel.size(), 25u);
        double relSum = 0.0;
        for (size_t k = 0; k < 24; ++k)
            if (!clipped[k]) relSum += cmsCIE2000DeltaE(&rel[k], &relative[k], 1, 1, 1);
        const size_t midGrey = kChartWhite + 3;
        const std::vector<cmsCIELab> abs = renderedBy(r.run.profilePath, r.record, 6, 24, INTENT_ABSOLUTE_COLORIMETRIC);
        ASSERT_EQ(abs.size(), 25u);
        const cmsCIELab top = rel[24], absTop = abs[24];
        cmsCIELab white;
        const WhiteTags tags = whiteTagsOf(r.run.profilePath);
        cmsXYZ2Lab(nullptr, &white, &tags.white);
        std::printf("  relative: %.3f over the unclipped; D4 L* %.2f for %.2f; neutral top %.2f %.2f %.2f "
                    "(absolutely %.2f %.2f %.2f); media white L* %.2f for %.2f\n",
                    relSum / n, rel[midGrey].L, relative[midGrey].L, top.L, top.a, top.b, absTop.L, absTop.a,
                    absTop.b, white.L, reference[kChartWhite].L);
        EXPECT_NEAR(white.L, reference[kChartWhite].L, 0.1) << "the media white is the chart's white";
        EXPECT_NEAR(relSum / n, unclipped, 0.3);
        EXPECT_NEAR(rel[midGrey].L, relative[midGrey].L, 1.0);
        EXPECT_LT(std::hypot(absTop.a, absTop.b), kNeutralTopApart) << "the top of the neutral axis is neutral";
    }
}

// Overexposed shots of every ICC profile type (Art Repro, version 4 XYZ; Photography and Scanner
// of 24 patches, version 2 Lab; Scanner of 144, the polynomial table; Grayscale) under D50, D65 and
// A, with and without Auto Exposure: at relative colorimetric, as most readers take an input
// profile's colours, each renders the unclipped patches as the profile of the chart's unclipped
// shot does, near their colours relative to the chart's white, whose lightness the shot clipped;
// absolutely as near as ever; and the top of the neutral axis neutral. A profile written relative
// to the lightest grey left renders every colour washed out (a mid grey 13 to 26 L* too light).
// The covering subset takes two cases against the chart's colours alone; VX_FULL_TABLES=1 runs
// every type, light and Auto Exposure at 1.6, 2.2 and 2.7 times the light, each beside the
// unclipped shot's profile, within 1.5 of it at 1.6 and 2.2.
TEST_F(EndToEndIccLights, AnOverexposedShotRendersRelativelyAsTheUnclippedShot)
{
    const bool full = qgetenv("VX_FULL_TABLES") == "1";
    struct Type
    {
        const char* type;
        const char* tag;
        int patches;
        bool grey;
    };
    const Type types[] = {{"Art Repro / Archival", "Art", 24, false},
                          {"Photography", "Photo", 24, false},
                          {"Scanner", "Scan", 24, false},
                          {"Scanner", "Scan144", 144, false},
                          {"Grayscale", "Grey", 24, true}};
    struct Light
    {
        IlluminantIndex light;
        const char* choice;
    };
    const Light lights[] = {{kIlluminantD50, "CIE_D50"}, {kIlluminantD65, "CIE_D65"}, {kIlluminantA, "CIE_A"}};
    struct Case
    {
        const Type* type;
        const Light* light;
        bool autoExposure;
        std::vector<double> overs;
    };
    std::vector<Case> cases;
    if (full) {
        for (const Type& t : types)
            for (const Light& l : lights)
                for (const bool ae : {false, true}) cases.push_back({&t, &l, ae, {1.0, 1.6, 2.2, 2.7}});
    } else {
        cases = {{&types[3], &lights[0], false, {1.6}}, {&types[4], &lights[2], true, {2.2}}};
    }
    simcam::Chart large;
    simcam::remake(large, 144, false, true);
    for (const Case& c : cases) {
        const bool grey = c.type->grey;
        const int columns = c.type->patches == 144 ? 12 : 6;
        const simcam::Chart& chart = c.type->patches == 144 ? large : mChart;
        const QString name = c.type->patches == 144 ? QStringLiteral("Spectral Sim TIFF 12x12") : kTemplate;
        const std::vector<cmsCIELab> reference = adaptedReference(chart, c.light->light, kObserver2Degree);
        const std::vector<cmsCIELab> relative = relativeToWhite(reference);
        const size_t n = reference.size();
        // The mid grey: the chart's grey nearest L* 50.
        size_t mid = 0;
        for (size_t k = 0; k < n; ++k)
            if (std::hypot(reference[k].a, reference[k].b) < 5.0
                && std::fabs(reference[k].L - 50.0) < std::fabs(reference[mid].L - 50.0))
                mid = k;
        std::vector<cmsCIELab> unclippedShot;  // the unclipped shot's profile at relative colorimetric
        QString unclippedProfile;
        double unclippedAbsolute = 0.0;
        for (const double over : c.overs) {
            const QString output = QStringLiteral("Sim over %1 %2 %3 %4")
                                       .arg(c.type->tag, c.light->choice, c.autoExposure ? "AE" : "none")
                                       .arg(over, 0, 'f', 1);
            SCOPED_TRACE(output.toStdString());
            const QString job = QStringLiteral("Sim TIFF over %1 %2 %3 %4")
                                    .arg(c.type->tag, c.light->choice, c.autoExposure ? "AE" : "none")
                                    .arg(over, 0, 'f', 1);
            ASSERT_TRUE(writeTiffJob(chart, c.light->light, job, mFolder, grey, name, over));
            IccRun r;
            ASSERT_NO_FATAL_FAILURE(runToTheView(
                r, job, output, mFolder,
                [&] {
                    vexaSingleton.expertParamChanged("profileTypeICC", c.type->type, true);
                    vexaSingleton.expertParamChanged("ICCIlluminant", c.light->choice, true);
                    vexaSingleton.expertParamChanged("whitePoint", c.autoExposure ? "Auto Exposure" : "None", true);
                },
                c.type->patches));
            const std::vector<cmsCIELab> rel =
                renderedBy(r.run.profilePath, r.record, columns, n, INTENT_RELATIVE_COLORIMETRIC);
            const std::vector<cmsCIELab> abs =
                renderedBy(r.run.profilePath, r.record, columns, n, INTENT_ABSOLUTE_COLORIMETRIC);
            ASSERT_EQ(rel.size(), n + 1);
            ASSERT_EQ(abs.size(), n + 1);
            std::vector<bool> clipped(n, false);
            for (const vx_ReportPatch& p : r.record.patches) clipped[patchOf(p, columns)] = p.clipped;
            double relSum = 0.0, relMax = 0.0, absSum = 0.0, absMax = 0.0, apartSum = 0.0, apartMax = 0.0;
            int count = 0;
            for (size_t k = 0; k < n; ++k) {
                if (clipped[k]) continue;
                const double dr = differenceOf(rel[k], relative[k], grey), da = differenceOf(abs[k], reference[k], grey);
                relSum += dr, relMax = std::max(relMax, dr), absSum += da, absMax = std::max(absMax, da), ++count;
                if (!unclippedShot.empty()) {
                    const double d = differenceOf(rel[k], unclippedShot[k], grey);
                    apartSum += d, apartMax = std::max(apartMax, d);
                }
            }
            ASSERT_GT(count, 0);
            const cmsCIELab top = rel[n], absTop = abs[n];
            // The same light in the unclipped shot (of the same exposure without Auto Exposure):
            // the top of the neutral axis less the light the shot was given over it.
            cmsCIELab sameLight = {-1.0, 0.0, 0.0};
            if (!unclippedProfile.isEmpty() && !c.autoExposure) {
                double device[3];
                for (int q = 0; q < 3; ++q) device[q] = kNeutralTop[q] * std::pow(over, -1.0 / 2.2);
                sameLight = renderedAt(unclippedProfile, device, INTENT_RELATIVE_COLORIMETRIC);
            }
            std::printf("%s: %d clipped; relative %.2f / %.2f, absolute %.2f / %.2f (mean / max); beside the "
                        "unclipped shot's %.2f / %.2f; mid grey L* %.2f for %.2f; neutral top %.2f %+.2f %+.2f "
                        "(absolutely %.2f %+.2f %+.2f; the unclipped shot's at its light %.2f %+.2f %+.2f); "
                        "\"%s\"\n",
                        qPrintable(output), r.record.clippedPatches, relSum / count, relMax, absSum / count, absMax,
                        apartSum / count, apartMax, rel[mid].L, relative[mid].L, top.L, top.a, top.b, absTop.L,
                        absTop.a, absTop.b, sameLight.L, sameLight.a, sameLight.b, qPrintable(r.run.resultTitle));
            if (over == 1.0) {
                unclippedShot = rel;
                unclippedProfile = r.run.profilePath;
                unclippedAbsolute = absSum / count;
                continue;
            }
            EXPECT_GT(r.record.clippedPatches, 0);
            EXPECT_TRUE(clipped[kChartWhite]) << "the white is clipped";
            // Absolutely as near the chart as the unclipped shot's profile is (a grey profile of
            // the chart's colours, under A, lies near 1 from it), or within 1.5.
            EXPECT_LT(absSum / count, unclippedShot.empty() ? 1.5 : unclippedAbsolute + 0.5);
            EXPECT_LT(relSum / count, absSum / count + 0.5);
            EXPECT_NEAR(rel[mid].L, relative[mid].L, 1.5);
            if (!grey) {
                EXPECT_LT(std::hypot(absTop.a, absTop.b), kNeutralTopApart) << "the neutral top";
            }
            if (!unclippedShot.empty() && over < 2.5) {
                EXPECT_LT(apartSum / count, 1.5) << "beside the unclipped shot's";
            }
            if (sameLight.L >= 0.0 && over < 2.5) {
                EXPECT_LT(differenceOf(top, sameLight, grey), 2.5) << "the neutral top beside the unclipped shot's";
            }
        }
    }
}

// A 12 x 12 chart (the ColorChecker's 24 spectra and 120 mixtures, 24 of them of two greys, its
// white a yellowish paper's) shot under D50 and A, as a Scanner profile: the polynomial run's colour
// table is relative to the profile's media white (the chart's white adapted to D50), its neutral axis
// too. Through LittleCMS the greys render near the chart's own in ICC-absolute rendering (as the
// quality view renders the chart; not in the paper's tint) and near them relative to the media white
// in relative rendering, as the other patches do; the quality view's figure is LittleCMS's.
TEST_F(EndToEndIccLights, ALargeScannerChartsGreysTakeNotThePapersTint)
{
    simcam::Chart chart;
    simcam::remake(chart, 144, false, true);
    for (const auto& [light, choice] : {std::make_pair(kIlluminantD50, "CIE_D50"), std::make_pair(kIlluminantA, "CIE_A")}) {
        const QString output = QStringLiteral("Sim 12x12 %1").arg(choice);
        SCOPED_TRACE(output.toStdString());
        const QString job = QStringLiteral("Sim TIFF 12x12 %1").arg(choice);
        ASSERT_TRUE(writeTiffJob(chart, light, job, mFolder, false, QStringLiteral("Spectral Sim TIFF 12x12")));
        IccRun r;
        ASSERT_NO_FATAL_FAILURE(runToTheView(
            r, job, output, mFolder,
            [&] {
                vexaSingleton.expertParamChanged("profileTypeICC", "Scanner", true);
                vexaSingleton.expertParamChanged("ICCIlluminant", choice, true);
            },
            144));
        const std::vector<cmsCIELab> reference = adaptedReference(chart, light, kObserver2Degree);
        const WhiteTags tags = whiteTagsOf(r.run.profilePath);
        cmsHPROFILE in = cmsOpenProfileFromFile(QFile::encodeName(r.run.profilePath).constData(), "r");
        ASSERT_NE(in, nullptr);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        for (const int intent : {INTENT_ABSOLUTE_COLORIMETRIC, INTENT_RELATIVE_COLORIMETRIC}) {
            const bool absolute = intent == INTENT_ABSOLUTE_COLORIMETRIC;
            cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent, cmsFLAGS_NOOPTIMIZE);
            ASSERT_NE(t, nullptr);
            double greys = 0.0, others = 0.0, all = 0.0, a = 0.0, b = 0.0;
            int n = 0;
            for (const vx_ReportPatch& p : r.record.patches) {
                const size_t k = patchOf(p, 12);
                cmsCIELab got{}, want = reference[k];
                cmsDoTransform(t, p.deviceColor, &got, 1);
                if (!absolute) {
                    // Relative to the media white, as a reader takes an input profile's colours.
                    cmsCIEXYZ x;
                    cmsLab2XYZ(nullptr, &x, &want);
                    const cmsCIEXYZ* d50 = cmsD50_XYZ();
                    x.X *= d50->X / tags.white.X, x.Y *= d50->Y / tags.white.Y, x.Z *= d50->Z / tags.white.Z;
                    cmsXYZ2Lab(nullptr, &want, &x);
                }
                const double d = cmsCIE2000DeltaE(&got, &want, 1, 1, 1);
                all += d;
                if (!simcam::isRemadeGrey(int(k), false)) {
                    others += d;
                    continue;
                }
                greys += d, a += got.a - want.a, b += got.b - want.b, ++n;
            }
            cmsDeleteTransform(t);
            const double count = double(r.record.patches.size());
            std::printf("%s %s: the %d greys %.2f (a* %+.2f, b* %+.2f from the reference's), the other patches %.2f; "
                        "all %.3f, quality view %.3f; \"%s\"\n",
                        qPrintable(output), absolute ? "absolute" : "relative", n, greys / n, a / n, b / n,
                        others / (count - n), all / count, r.record.deltaEAll.average, qPrintable(r.run.resultTitle));
            EXPECT_LT(greys / n, 0.6);
            EXPECT_LT(std::hypot(a / n, b / n), 0.6);
            EXPECT_LT(others / (count - n), 0.6);
            if (absolute) {
                EXPECT_NEAR(r.record.deltaEAll.average, all / count, kPrecalculated);
            }
        }
        cmsCloseProfile(lab);
        cmsCloseProfile(in);
        EXPECT_EQ(r.run.resultTitle, "Successfully completed");
    }
}

// A grey shot of the chart under D50, D65 and A (its pixels the patches' luminance under the light)
// as a Grayscale profile: through LittleCMS each profile renders the chart's lightness near the
// chart's under the light adapted to D50, as near as the D50 profile does; the quality view's
// reference is that adapted one and its lightness figure LittleCMS's; the profile's 'chad' is the
// Bradford map of the light.
TEST_F(EndToEndIccLights, AGreyShotUnderEveryLightGivesAGreyProfileInTheConnectionSpace)
{
    const struct
    {
        IlluminantIndex light;
        const char* choice;
    } cases[] = {{kIlluminantD50, "CIE_D50"}, {kIlluminantD65, "CIE_D65"}, {kIlluminantA, "CIE_A"}};
    double d50Mean = -1.0;
    for (const auto& c : cases) {
        const QString output = QStringLiteral("Sim grey %1").arg(c.choice);
        SCOPED_TRACE(output.toStdString());
        const QString job = QStringLiteral("Sim grey TIFF %1").arg(c.choice);
        ASSERT_TRUE(writeTiffJob(mChart, c.light, job, mFolder, true));
        IccRun r;
        ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, output, mFolder, [&] {
            vexaSingleton.expertParamChanged("profileTypeICC", "Grayscale", true);
            vexaSingleton.expertParamChanged("ICCIlluminant", c.choice, true);
        }));
        const std::vector<cmsCIELab> reference = adaptedReference(mChart, c.light, kObserver2Degree);
        // The profile as LittleCMS applies it to the shot's grey values, judged on lightness alone
        // (CIEDE2000 of the lightness), as the view judges a grey profile.
        cmsHPROFILE in = cmsOpenProfileFromFile(QFile::encodeName(r.run.profilePath).constData(), "r");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(cmsGetColorSpace(in), cmsSigGrayData);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM t =
            cmsCreateTransform(in, TYPE_GRAY_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(t, nullptr);
        double sum = 0.0;
        for (const vx_ReportPatch& p : r.record.patches) {
            const size_t k = patchOf(p);
            cmsCIELab got{};
            cmsDoTransform(t, &p.deviceColor[1], &got, 1);
            const cmsCIELab a = {got.L, 0.0, 0.0}, b = {reference[k].L, 0.0, 0.0};
            sum += cmsCIE2000DeltaE(&a, &b, 1, 1, 1);
            const cmsCIELab shown = {p.referenceLab[0], p.referenceLab[1], p.referenceLab[2]};
            EXPECT_LT(cmsCIE2000DeltaE(&shown, &reference[k], 1, 1, 1), kMethods) << p.colorName.toStdString();
        }
        cmsDeleteTransform(t);
        cmsCloseProfile(lab);
        cmsCloseProfile(in);
        const double mean = sum / r.record.patches.size();
        std::printf("%s: LittleCMS %.3f, quality view %.3f, computation %.3f; \"%s\"\n", qPrintable(output), mean,
                    r.record.deltaEAll.average, r.run.reportedMean, qPrintable(r.run.resultTitle));
        EXPECT_EQ(r.run.resultTitle, "Successfully completed");
        if (c.light == kIlluminantD50) d50Mean = mean;
        EXPECT_LT(mean, 1.0);
        EXPECT_NEAR(mean, d50Mean, 0.3);
        EXPECT_NEAR(r.record.deltaEAll.average, mean, 0.3);
        const WhiteTags tags = whiteTagsOf(r.run.profilePath);
        EXPECT_TRUE(tags.hasChad);
        const simcam::Mat want = bradfordToD50(c.light);
        for (int i = 0; i < 3 && tags.hasChad; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(tags.chad[i * 3 + k], want[size_t(i)][size_t(k)], 0.01);
    }
}

// A grey shot of the chart under D50 run as a colour profile (Art Repro): the profile written is a
// grey one, of use though not what was asked for; the result says so under the warning mark,
// neither the success mark nor the failure mark of a profile of no use.
TEST_F(EndToEndIccLights, AGreyProfileWrittenForAColourJobIsMarkedAsAWarning)
{
    const QString job = QStringLiteral("Sim grey TIFF as colour");
    ASSERT_TRUE(writeTiffJob(mChart, kIlluminantD50, job, mFolder, true));
    IccRun r;
    ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, "Sim grey as colour", mFolder, [] {
        vexaSingleton.expertParamChanged("profileTypeICC", "Art Repro / Archival", true);
        vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D50", true);
    }));
    std::printf("grey shot as Art Repro: \"%s\" (%s): %s\n", qPrintable(r.run.resultTitle),
                qPrintable(r.mark.section('/', -1)), qPrintable(r.run.resultMessage));
    EXPECT_EQ(r.run.resultTitle, "Grey profile written");
    EXPECT_TRUE(r.run.resultMessage.startsWith("The shot holds grey values only")) << r.run.resultMessage.toStdString();
    EXPECT_TRUE(r.mark.endsWith("icon-warning2x.png")) << r.mark.toStdString();
}

// The job's observer at 10 degrees, the spectra under D65: the quality view's reference is the
// chart under D65 for that observer adapted to D50 (not the 2 degree one), and its figure is that
// of the profile through LittleCMS against it.
TEST_F(EndToEndIccLights, TheQualityViewTakesTheReferenceForTheJobsObserver)
{
    ASSERT_TRUE(writeTiffJob(mChart, kIlluminantD65, "Sim TIFF 10", mFolder));
    IccRun r;
    ASSERT_NO_FATAL_FAILURE(runToTheView(r, "Sim TIFF 10", "Sim D65 10 degree", mFolder, [] {
        vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_D65", true);
        vexaSingleton.expertParamChanged("observer", "10-Degree", true);
    }));
    const std::vector<cmsCIELab> ten = adaptedReference(mChart, kIlluminantD65, kObserver10Degree);
    const std::vector<cmsCIELab> two = adaptedReference(mChart, kIlluminantD65, kObserver2Degree);
    double apart = 0.0;
    for (const vx_ReportPatch& p : r.record.patches) {
        const size_t k = patchOf(p);
        const cmsCIELab shown = {p.referenceLab[0], p.referenceLab[1], p.referenceLab[2]};
        EXPECT_LT(cmsCIE2000DeltaE(&shown, &ten[k], 1, 1, 1), kMethods) << p.colorName.toStdString();
        apart = std::max(apart, cmsCIE2000DeltaE(&shown, &two[k], 1, 1, 1));
    }
    EXPECT_GT(apart, 0.5) << "the 10 degree reference is not the 2 degree one";
    const Judged judged = throughLittleCms(r.run.profilePath, r.record, ten);
    std::printf("10 degree: LittleCMS %.3f against the 10 degree reference, %.3f against the 2 degree one; "
                "quality view %.3f\n",
                judged.mean, throughLittleCms(r.run.profilePath, r.record, two).mean, r.record.deltaEAll.average);
    EXPECT_NEAR(r.record.deltaEAll.average, judged.mean, kPrecalculated);
    EXPECT_EQ(r.run.resultTitle, "Successfully completed");
}

namespace {

// The device ramp from 0 to the chart's darkest patch (its device values times s) through the run's
// profile in LittleCMS beside what the camera saw (that patch's Y times s^2.2 for a shot of gamma
// 2.2 of a camera of linear response): the largest difference in L*, the distinct L* in 0.1 steps
// and the largest step down. With ownPatch, the patch's Y is the profile's own rendering of it
// (the ramp judged for its tone alone, the fit's difference at the patch apart).
struct DarkRamp
{
    double worst = 0.0, fall = 0.0;
    size_t levels = 0;
};

DarkRamp darkRampOf(const IccRun& r, bool ownPatch = false)
{
    DarkRamp d;
    const vx_ReportPatch* darkest = &r.record.patches.front();
    for (const vx_ReportPatch& p : r.record.patches)
        if (p.referenceLab[0] < darkest->referenceLab[0]) darkest = &p;
    const cmsCIELab aim = {darkest->referenceLab[0], 0.0, 0.0};
    cmsCIEXYZ aimXYZ;
    cmsLab2XYZ(nullptr, &aimXYZ, &aim);
    cmsHPROFILE in = cmsOpenProfileFromFile(QFile::encodeName(r.run.profilePath).constData(), "r");
    EXPECT_NE(in, nullptr);
    if (!in) return d;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_ABSOLUTE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE);
    EXPECT_NE(t, nullptr);
    if (!t) {
        cmsCloseProfile(lab);
        cmsCloseProfile(in);
        return d;
    }
    if (ownPatch) {
        cmsCIELab own{};
        cmsDoTransform(t, darkest->deviceColor, &own, 1);
        own.a = own.b = 0.0;
        cmsLab2XYZ(nullptr, &aimXYZ, &own);
    }
    double worst = 0.0, fall = 0.0, last = -1.0;
    std::set<long> levels;
    for (int k = 0; k <= 255; ++k) {
        const double s = k / 255.0;
        const double device[3] = {darkest->deviceColor[0] * s, darkest->deviceColor[1] * s,
                                  darkest->deviceColor[2] * s};
        cmsCIELab got{};
        cmsDoTransform(t, device, &got, 1);
        const cmsCIEXYZ x = {0.0, aimXYZ.Y * std::pow(s, 2.2), 0.0};
        const double want = x.Y > 216.0 / 24389.0 ? 116.0 * std::cbrt(x.Y) - 16.0 : 24389.0 / 27.0 * x.Y;
        worst = std::max(worst, std::fabs(got.L - want));
        if (last >= 0.0) fall = std::max(fall, last - got.L);
        last = got.L;
        levels.insert(std::lround(got.L * 10.0));
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(in);
    std::printf("dark ramp to %s (L* %.2f): worst %.2f L* from the camera's, %zu distinct L*, largest step down %.3f\n",
                qPrintable(darkest->colorName), darkest->referenceLab[0], worst, levels.size(), fall);
    d.worst = worst, d.fall = fall, d.levels = levels.size();
    return d;
}

} // namespace

// A Photography profile of the shot under A, as the program makes it: the device ramp from 0 to
// the chart's darkest patch renders as the camera saw it, black at device 0. The shot is gamma 2.2
// of a camera of linear response, so a colour at a share s of that patch's device values is that
// patch's Y times s^2.2. A profile whose curves end below the patch in a flat run (the darkest
// third of the ramp at one L*, that of the model's black offset) is 6 L* away from it there.
TEST_F(EndToEndIccLights, TheDeviceRampBelowTheChartsDarkestPatchRendersAsTheCameraSawIt)
{
    const QString job = QStringLiteral("Sim TIFF dark ramp");
    ASSERT_TRUE(writeTiffJob(mChart, kIlluminantA, job, mFolder));
    IccRun r;
    ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, "Sim dark ramp", mFolder, [] {
        vexaSingleton.expertParamChanged("profileTypeICC", "Photography", true);
        vexaSingleton.expertParamChanged("ICCIlluminant", "CIE_A", true);
    }));
    EXPECT_EQ(r.run.resultTitle, "Successfully completed");
    const DarkRamp d = darkRampOf(r);
    EXPECT_LE(d.worst, 2.0);
    EXPECT_GE(d.levels, 60u);
    EXPECT_LE(d.fall, 0.05);
}

// The same of a camera of broad, strongly overlapping sensitivities under D50. The shot has no
// flare, yet the camera model's fit puts some 2 % of the white into its offsets, because no matrix
// maps this camera's values exactly; folded into the curves, that offset lifts them at the darkest
// patch and flattens them there. Below the patch the profile keeps to the file's tone all the same
// (one that continued the flattened curves rendered the ramp up to 4 L* too light).
TEST_F(EndToEndIccLights, TheDeviceRampBelowTheDarkestPatchKeepsToTheFilesToneWhateverTheFitsOffset)
{
    const simcam::Camera broad = simcam::simulatedCameras().front();
    ASSERT_EQ(broad.name, "broad");
    const QString job = QStringLiteral("Sim TIFF dark ramp broad");
    ASSERT_TRUE(writeTiffJob(mChart, kIlluminantD50, job, mFolder, false, kTemplate, 1.0, &broad));
    IccRun r;
    ASSERT_NO_FATAL_FAILURE(runToTheView(r, job, "Sim dark ramp broad", mFolder, [] {
        vexaSingleton.expertParamChanged("profileTypeICC", "Photography", true);
    }));
    EXPECT_EQ(r.run.resultTitle, "Successfully completed");
    const DarkRamp d = darkRampOf(r, true);
    EXPECT_LE(d.worst, 1.0);
    EXPECT_GE(d.levels, 60u);
    EXPECT_LE(d.fall, 0.05);
}

namespace {

// The job's spectra under a light of its own, "NoSuchLight", whose file is not in the illuminants
// folder: START PROFILING is refused at once, the light named, and no profile is written.
void expectTheMissingLightRefused(const simcam::Chart& chart, const QString& folder, const QString& job,
                                  const QString& words)
{
    ASSERT_TRUE(writeTiffJob(chart, kIlluminantD50, job, folder));
    vx_EndToEnd r;
    const QString output = job + " profile";
    r.arguments = QStringList{"-jobName", job, "-chartImage", job + ".tif", "-outputName", output};
    QString profiles;
    r.onPage = [&](const QString& page, QQuickWindow* window) {
        if (page != "grid" && page != "runSettings") return;
        vexaSingleton.expertParamChanged("ICCIlluminant", "NoSuchLight", true);
        if (const vx_Job* inUse = vexaSingleton.jobInUse()) profiles = inUse->profileBasePath();
        if (!qEnvironmentVariableIsSet("VX_QUALITY_VIEW_SHOTS") || page != "runSettings") return;
        // The refusal as its user sees it: START pressed here, the driver's press then meets it.
        QQuickItem* start = shownItem(window->contentItem(), QStringLiteral("startProfilingButton"));
        if (!start) return;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
        if (QTest::qWaitFor(
                [] { return !vexaSingleton.m_currentJob.value("alertCriticalTitle").toString().isEmpty(); }, kVxWaitMs))
            picture(window, job + " refused");
    };
    EXPECT_TRUE(QDir::setCurrent(folder));
    vx_runEndToEnd(r);
    std::printf("\"%s\"\n", qPrintable(r.failure));
    EXPECT_TRUE(r.failure.contains(words)) << r.failure.toStdString();
    EXPECT_NE(r.resultTitle, "Successfully completed");
    EXPECT_TRUE(r.profilePath.isEmpty()) << r.profilePath.toStdString();
    ASSERT_FALSE(profiles.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(profiles + output + ".icc")) << "no profile written";
}

// The folder of the lights of the user's own.
QString illuminantsFolder()
{
    CameraProfilePaths paths;
    return QDir::toNativeSeparators(vx_Application::illuminantsDirPath());
}

} // namespace

TEST_F(EndToEndIccLights, ALightWhoseFileIsNotThereIsRefused)
{
    const QString illuminants = illuminantsFolder();
    expectTheMissingLightRefused(
        mChart, mFolder, "Sim TIFF no light",
        QStringLiteral("Illuminant not found: The reference data are spectra, to be seen under the illuminant "
                       "'NoSuchLight', but the folder '%1' holds no readable illuminant file of that name. No profile "
                       "was written.")
            .arg(illuminants));
}

// The same in German. The program takes its language once per process: it runs in a child.
TEST_F(EndToEndIccLights, ALightWhoseFileIsNotThereIsRefusedInGerman)
{
    runOwnCase("EndToEndIccLights.DISABLED_MissingLightInGerman");
}

TEST_F(EndToEndIccLights, DISABLED_MissingLightInGerman)
{
    chooseGermanInterface();
    const QString illuminants = illuminantsFolder();
    expectTheMissingLightRefused(
        mChart, mFolder, "Sim TIFF ohne Licht",
        QString::fromUtf8("Lichtart nicht gefunden: Die Referenzdaten sind Spektren, die unter der Lichtart "
                          "„NoSuchLight“ zu sehen sind, aber der Ordner „%1“ enthält keine lesbare Lichtartdatei "
                          "dieses Namens. Es wurde kein Profil geschrieben.")
            .arg(illuminants));
}
