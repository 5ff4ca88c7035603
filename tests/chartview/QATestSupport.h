// The QA measurement's fixture: a 6 x 4 chart with the ColorChecker's reference Lab, shot as a
// 16-bit TIFF through a known camera (ProPhoto matrix, gamma 2.2) that the test writes and loads,
// a job standing for raw or Capture One shots with its own target and counted calls, and a view
// whose quick-profile call the test wraps (arrays kept, means chosen, busy computation).
#pragma once

#include "ChartViewTestSupport.h"

#include "ComputationLock.h"
#include "Image.h"
#include "PatchGrid.h"
#include "PatchIF.h"
#include "Target.h"
#include "qmrk_ColorCurve.h"
#include "vx_PatchEvaluation.h"
#include "vx_jobExpertSettings.h"
#include "vx_test_tiff.h"

#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qa {

using Rgb16 = std::array<int, 3>;
using PatchValues = std::function<Rgb16(int column, int row)>;

constexpr int kColumns = 6, kRows = 4, kCell = 60;

// ArgyllCMS's ColorChecker.cie (ref/ColorChecker.cie), rows A..D, columns 1..6, D50.
inline const double (&colorCheckerLab())[24][3]
{
    static const double lab[24][3] = {
        {37.99, 13.56, 14.06},  {65.71, 18.13, 17.81},  {49.93, -4.88, -21.93}, {43.14, -13.10, 21.91},
        {55.11, 8.84, -25.40},  {70.72, -33.40, -0.20}, {62.66, 36.07, 57.10},  {40.02, 10.41, -45.96},
        {51.12, 48.24, 16.25},  {30.33, 22.98, -21.59}, {72.53, -23.71, 57.26}, {71.94, 19.36, 67.86},
        {28.78, 14.18, -50.30}, {55.26, -38.34, 31.37}, {42.10, 53.38, 28.19},  {81.73, 4.04, 79.82},
        {51.94, 49.99, -14.57}, {51.04, -28.63, -28.64}, {96.54, -0.43, 1.19},  {81.26, -0.64, -0.34},
        {66.77, -0.73, -0.50},  {50.87, -0.15, -0.27},  {35.66, -0.42, -1.23},  {20.46, -0.08, -0.97}};
    return lab;
}

// Lab (D50) to XYZ on 0..1.
inline std::array<double, 3> labToXYZ(const double lab[3])
{
    const double w[3] = {0.9642, 1.0, 0.8249};
    const double fy = (lab[0] + 16.0) / 116.0, fx = fy + lab[1] / 500.0, fz = fy - lab[2] / 200.0;
    auto inv = [](double f) { return f > 6.0 / 29.0 ? f * f * f : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (f - 4.0 / 29.0); };
    return {w[0] * inv(fx), w[1] * inv(fy), w[2] * inv(fz)};
}

// The known camera: XYZ (D50) to ProPhoto RGB, encoded with gamma 2.2, 16 bits.
inline Rgb16 cameraValues(const double lab[3])
{
    static const double m[3][3] = {{1.3460, -0.2556, -0.0511}, {-0.5446, 1.5082, 0.0205}, {0.0, 0.0, 1.2123}};
    const auto xyz = labToXYZ(lab);
    Rgb16 out;
    for (int r = 0; r < 3; ++r) {
        const double v = std::clamp(m[r][0] * xyz[0] + m[r][1] * xyz[1] + m[r][2] * xyz[2], 0.0, 1.0);
        out[size_t(r)] = int(std::lround(std::pow(v, 1.0 / 2.2) * 65535.0));
    }
    return out;
}

inline Rgb16 colorCheckerShot(int column, int row)
{
    return cameraValues(colorCheckerLab()[row * kColumns + column]);
}

// Writes a kColumns x kRows chart of kCell-pixel patches as an RGB TIFF of 8 or 16 bits.
inline bool writeChartTiff(const QString& path, const PatchValues& values, int bits = 16)
{
    return vx_writeRgbTiff(
        path, kColumns * kCell, kRows * kCell, uint16_t(bits),
        [&](uint32_t x, uint32_t y, uint32_t c) {
            const int v = values(int(x) / kCell, int(y) / kCell)[c];
            return uint32_t(bits == 16 ? v : v / 257);
        },
        QByteArray(), 8);
}

inline QString cgats(const QString& format, const QStringList& rows)
{
    QString t = QStringLiteral("CGATS.17\nORIGINATOR \"vexa tests\"\nDESCRIPTOR \"QA chart\"\nCREATED \"2026\"\n"
                               "NUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\n%2\nEND_DATA_FORMAT\n"
                               "NUMBER_OF_SETS %3\nBEGIN_DATA\n")
                    .arg(format.split(' ').size())
                    .arg(format)
                    .arg(rows.size());
    return t + rows.join('\n') + QStringLiteral("\nEND_DATA\n");
}

// A target of kRows x kColumns patches named name(column, row) with control codes and reference Lab,
// or reference spectra when spectrum is set (samples from spectrumStart nm in steps of spectrumStep).
struct TargetSpec
{
    std::vector<QString> controls = std::vector<QString>(24, QStringLiteral("N"));
    std::function<QString(int, int)> name = [](int column, int row) {
        return QString(QChar('A' + row)) + QString::number(column + 1);
    };
    std::function<std::array<double, 3>(int, int)> lab = [](int column, int row) {
        const double* v = colorCheckerLab()[row * kColumns + column];
        return std::array<double, 3>{v[0], v[1], v[2]};
    };
    std::function<std::vector<double>(int, int)> spectrum;
    int spectrumStart = 380, spectrumStep = 10;
};

inline int loadTarget(Target& target, const TargetSpec& spec)
{
    QStringList def, ref;
    int set = 0;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int i = row * kColumns + column;
            const QString& control = spec.controls[size_t(i)];
            def << QStringLiteral("%1 %2 %3").arg(i + 1).arg(spec.name(column, row)).arg(control);
            if (control == QLatin1String("I"))
                continue;
            if (spec.spectrum) {
                QString line = QString::number(++set);
                for (double v : spec.spectrum(column, row))
                    line += QStringLiteral(" %1").arg(v, 0, 'f', 6);
                ref << line;
                continue;
            }
            const auto lab = spec.lab(column, row);
            ref << QStringLiteral("%1 %2 %3 %4").arg(++set).arg(lab[0], 0, 'f', 4).arg(lab[1], 0, 'f', 4).arg(lab[2], 0, 'f', 4);
        }
    QString format = QStringLiteral("SAMPLE_ID LAB_L LAB_A LAB_B");
    if (spec.spectrum) {
        format = QStringLiteral("SAMPLE_ID");
        const size_t bands = spec.spectrum(0, 0).size();
        for (size_t k = 0; k < bands; ++k)
            format += QStringLiteral(" SPECTRAL_%1").arg(spec.spectrumStart + spec.spectrumStep * int(k));
    }
    const QString reference = cgats(format, ref);
    const QString definition = cgats(QStringLiteral("SAMPLE_ID SAMPLE_LOC CONTROL"), def);
    target.rows(kRows);
    target.columns(kColumns);
    int code = target.loadReferenceFromISO12642(reference, 1);
    if (code == 0)
        code = target.loadDefFromISO12642(definition);
    if (code == 0)
        code = target.loadReferenceFromISO12642(reference, 2);
    return code;
}

// A job of its own targets (the normal and the alternative reading), shots of the kind the test
// says, counted grid saves and a film curve kept in memory.
class QAJob : public vx_Job
{
public:
    QAJob() : vx_Job(QDir::tempPath(), QDir::tempPath()) {}
    bool setTargets(const TargetSpec& normal, const TargetSpec& alternative)
    {
        return qa::loadTarget(m_normal, normal) == 0 && qa::loadTarget(m_alternative, alternative) == 0;
    }
    bool setTargets(const TargetSpec& both) { return setTargets(both, both); }
    Target* target() override { return m_current; }
    int loadTarget(bool alternative) override
    {
        loads.push_back(alternative);
        m_current = alternative ? &m_alternative : &m_normal;
        return 0;
    }
    const RawImageIF* rawChartC1Tif() const override { return &c1Tif; }
    bool isC1Images() const override { return c1Shots; }
    bool isRawImages() const override { return rawShots; }
    bool isC1InsteadOfDCP() const override { return c1Profile; }
    bool isChartImageFileICC() const override { return iccChart; }
    bool isChartImageFileTxt() const override { return false; }
    QString cameraName() const override { return QStringLiteral("Test Camera"); }
    void savePatchGrid(int rotationAngle) const override { savedGrids.push_back(rotationAngle); }
    bool hasFilmCurve(const QString&) const override { return !filmCurves.empty(); }
    bool writeFilmCurve(const qmrk_ColorCurve& curve, const QString& name) const override
    {
        filmCurves.push_back(curve);
        filmCurveNames.push_back(name);
        return true;
    }

    bool c1Shots = false, rawShots = false, c1Profile = false, iccChart = false;
    RawImage c1Tif;
    std::vector<bool> loads;
    mutable std::vector<int> savedGrids;
    mutable std::vector<qmrk_ColorCurve> filmCurves;
    mutable QStringList filmCurveNames;

private:
    Target m_normal, m_alternative;
    Target* m_current = &m_normal;
};

// The view with its quick-profile call wrapped: every call's arrays are kept; a chosen mean
// replaces the computed one (the profile bytes stay real); a script of means answers in turn.
class QAView : public TestView
{
public:
    using vx_ImageWidget::m_quickColorMatchToDefault;
    using vx_ImageWidget::m_neutralizeFactor;
    using vx_ImageWidget::m_rawChartImage;
    using vx_ImageWidget::m_scaleRGBFactor;
    using vx_ImagePatchGridWidget::m_overlayPicture;
    using vx_ImagePatchGridWidget::m_statistics;
    using vx_ImagePatchGridWidget::m_measurementEnabled;
    using vx_ImagePatchGridWidget::m_gridMovable;
    using vx_ImagePatchGridWidget::m_pointDragging;
    using vx_ImagePatchGridWidget::m_lightnessControlVisible;
    using vx_ImagePatchGridWidget::patchFillColor;
    using vx_ImagePatchGridWidget::updateStatistics;

    struct Call
    {
        int n = 0;
        std::vector<bool> ignore;
        std::vector<std::string> codes;
        std::vector<double> rgb, xyz;
        short status = 0;
        float mean = -1.0f, max = -1.0f;
        QByteArray bytes;
    };

    short createQuickProfile(int n, const bool* ignore, const char* codes, const double* rgb, const double* xyz,
                             unsigned char** bytes, unsigned long* length, float* mean, float* max) override
    {
        Call call;
        call.n = n;
        for (int k = 0; k < n; ++k) {
            call.ignore.push_back(ignore[k]);
            call.codes.emplace_back(codes + 3 * k, strnlen(codes + 3 * k, 3));
        }
        call.rgb.assign(rgb, rgb + 3 * n);
        call.xyz.assign(xyz, xyz + 3 * n);
        call.status = vx_ImagePatchGridWidget::createQuickProfile(n, ignore, codes, rgb, xyz, bytes, length, mean, max);
        if (call.status == 0 && !means.empty()) {
            *mean = means.front();
            *max = std::max(*mean, *max);
            means.erase(means.begin());
        }
        call.mean = *mean;
        call.max = *max;
        if (*bytes)
            call.bytes = QByteArray(reinterpret_cast<const char*>(*bytes), int(*length));
        calls.push_back(call);
        return call.status;
    }

    std::vector<Call> calls;
    std::vector<float> means;
};

// The loaded TIFF of a chart, shown on the view (which then samples it).
struct Shot
{
    QTemporaryDir dir;
    Image image;
    bool load(const PatchValues& values, int bits = 16)
    {
        const QString path = dir.filePath(QStringLiteral("chart.tif"));
        return writeChartTiff(path, values, bits) && image.loadImage(path, false) == Image::eLoaded
            && image.createPixmapFromRawImage();
    }
    void show(vx_ImagePatchGridWidget& view) const
    {
        const QPixmap pixmap = image.chartPixmap();
        view.setPixmap(&pixmap, &image.rawChartImage());
    }
};

// A 16-bit Lab pixel (L* / 100, a* / 128 + 1, b* / 128 + 1 on 0..65535) as the sampled values a
// chart shot "in Lab" gives: through the built-in Lab profile the measured Lab is exactly this.
inline Rgb16 labPixel(double L, double a, double b)
{
    auto code = [](double v) { return int(std::clamp(std::lround(v), 0L, 65535L)); };
    return {code(L / 100.0 * 65535.0), code((a / 128.0 + 1.0) * 32768.0), code((b / 128.0 + 1.0) * 32768.0)};
}

// The view on a job with the shot, sized and prepared once (grid on the image corners).
inline void setUp(QAView& view, QAJob& job, const Shot& shot)
{
    view.setJob(&job);
    shot.show(view);
    job.patchGrid()->setTargetSize(kRows, kColumns);
    view.setSize(QSizeF(kColumns * kCell, kRows * kCell));
}

// A prepared view on a job with the ColorChecker shot (or the given values).
struct Rig
{
    QAJob job;
    QAView view;
    Shot shot;
    explicit Rig(const TargetSpec& spec = TargetSpec(), const PatchValues& values = colorCheckerShot, int bits = 16)
    {
        ok = job.setTargets(spec) && shot.load(values, bits);
        setUp(view, job, shot);
        view.preparePaint();
    }
    PatchIF& patch(int column, int row) { return *job.target()->patch(unsigned(column), unsigned(row)); }
    bool ok = false;
};

} // namespace qa
