// The QA measurement of the overlay: sampling the patches through the job's grid, the shading
// reference, the neutralize factors, and the quick profile with its film curve and adoption.

#include "vx_ImagePatchGridWidget.h"
#include "vx_ChartviewLog.h"

#include "Config.h"
#include "ComputationLock.h"
#include "PatchGrid.h"
#include "PatchIF.h"
#include "QuickProfile.h"
#include "RawImageIF.h"
#include "Target.h"
#include "qmrk_ColorCurve.h"
#include "vx_Application.h"
#include "vx_JobIF.h"
#include "vx_PatchEvaluation.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Intent = qmrk_ColorWorldIF::eRenderingIntent;
using ProfilePtr = std::unique_ptr<qmrk_ColorProfileIF>;

// A value 0..1 on the 0..255 scale of the quick profile; 1 and above is full scale.
double to255(double v)
{
    return v < 1.0 ? 255.0 * v : 255.0;
}

bool measurable(const PatchIF* patch)
{
    return patch && patch->type() != PatchIF::PatchIgnored;
}

// The patch's channel for device channel j: a one-channel patch repeats its channel.
int channelOf(const PatchIF& patch, int j)
{
    return patch.numInputChannels() == 1 ? 0 : j;
}

} // namespace

bool vx_ImagePatchGridWidget::onGuiThread(const char* step) const
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return true;
    qCWarning(vxChartview, "vx_ImagePatchGridWidget::%s runs on the GUI thread only; skipped", step);
    return false;
}

void vx_ImagePatchGridWidget::doMeasurement(float* avgDeltaE)
{
    float score = -1.0f;
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    if (grid && target && onGuiThread("doMeasurement")) {
        grid->setTargetSize(target->rows(), target->columns());
        score = measurePatches(grid, target, true);
        measurePatchGrid(false);
    }
    if (avgDeltaE)
        *avgDeltaE = score;
}

float vx_ImagePatchGridWidget::measurePatches(PatchGridIF* grid, TargetIF* target, bool twoPasses)
{
    if (!m_job || !grid || !target)
        return -1.0f;
    const RawImageIF* c1 = m_job->rawChartC1Tif();
    if (c1 && c1->type() == 0)
        c1 = nullptr;
    const Sources shown{m_rawChartImage, m_rawWhiteImage, c1, transformRaw(false).inverted(),
                        c1 ? transformRaw(true).inverted() : QTransform()};
    float scores[2] = {-1.0f, -1.0f};
    const int passes = twoPasses ? 2 : 1;
    for (int p = 0; p < passes; ++p) {
        if (twoPasses) {
            // Pass 0 reads the target normally, pass 1 in its alternative reading.
            m_job->loadTarget(p == 1);
            target = m_job->target();
            grid = m_job->patchGrid();
            if (!target || !grid)
                continue;
        }
        samplePatches(grid, target, shown);
        if (twoPasses)
            scores[p] = measurePatchGrid(true);
    }
    if (!twoPasses)
        return -1.0f;
    // A failed pass (-1) is the worst score, not the best: the other reading stays; when both
    // failed the normal reading stays and the result is -1.
    auto rank = [](float s) { return s < 0.0f ? std::numeric_limits<float>::infinity() : s; };
    const bool alternative = rank(scores[0]) > rank(scores[1]);
    m_job->loadTarget(alternative);
    return scores[0] < 0.0f && scores[1] < 0.0f ? -1.0f : std::min(rank(scores[0]), rank(scores[1]));
}

void vx_ImagePatchGridWidget::samplePatches(PatchGridIF* grid, TargetIF* target, const Sources& from)
{
    const int columns = grid->columns();
    const int count = grid->rows() * columns;
    for (int i = 0; i < count; ++i) {
        const unsigned column = unsigned(i % columns), row = unsigned(i / columns);
        if (!measurable(target->patch(column, row)))
            continue;
        grid->calcColorPoints(column, row, 0.5);
        if (from.c1) {
            grid->calcRawColorPoints(from.toC1);
            grid->calcColor(column, row, target, from.c1, true);
        }
        grid->calcRawColorPoints(from.toChart);
        grid->calcColor(column, row, target, from.chart, false);
        grid->calcShading(column, row, target, from.white);
    }
}

void vx_ImagePatchGridWidget::sampleJobTarget(int angle)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    const RawImageIF* chart = m_job ? m_job->rawChartImage() : nullptr;
    const QPixmap* pixmap = m_job ? m_job->chartPixmap() : nullptr;
    if (!grid || !target || !chart || chart->type() == 0 || !pixmap || pixmap->isNull()
        || !onGuiThread("sampleJobTarget"))
        return;
    const RawImageIF* c1 = m_job->rawChartC1Tif();
    if (c1 && c1->type() == 0)
        c1 = nullptr;
    grid->setTargetSize(target->rows(), target->columns());
    const QTransform toChart = rotatedRaw(angle, pixmap->size(), nullptr, nullptr, false).inverted();
    const QTransform toC1 = c1 ? rotatedRaw(angle, pixmap->size(), chart, c1, true).inverted() : QTransform();
    samplePatches(grid, target, {chart, m_job->rawWhiteImage(), c1, toChart, toC1});
    // The factors the run writes with the patches, of this very sampling.
    prepareShading(grid, target);
    prepareNeutralize(grid, target, chart);
    prepareScaleRGB(grid, target);
}

void vx_ImagePatchGridWidget::prepareShading(PatchGridIF* grid, TargetIF* target)
{
    double maxima[3] = {0.0, 0.0, 0.0};
    if (grid && target) {
        for (int column = 0; column < target->columns(); ++column)
            for (int row = 0; row < target->rows(); ++row) {
                const PatchIF* patch = target->patch(unsigned(column), unsigned(row));
                if (!measurable(patch) || patch->numInputChannels() == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    maxima[c] = std::max(maxima[c], patch->sampledShading(c) / 257.0);
            }
    }
    m_shadingLevel = 0.0;
    m_shadingChannel = 0;
    for (int c = 0; c < 3; ++c)
        if (maxima[c] > m_shadingLevel) { // ties keep the lower channel
            m_shadingLevel = maxima[c];
            m_shadingChannel = qint16(c);
        }
}

void vx_ImagePatchGridWidget::prepareNeutralize(PatchGridIF* grid, TargetIF* target, const RawImageIF* shot)
{
    if (!grid || !target)
        return;
    enum Reference { GreyBalanceWhite, LightnessControl, GreyBalance };
    auto isGBW = [](const PatchIF& p) {
        return p.type() == PatchIF::PatchGreyBalance && p.primary() == PatchIF::PrimaryWhite;
    };
    auto isLightLC = [](const PatchIF& p) { return p.type() == PatchIF::PatchLightnessControl && p.lab(0) >= 60.0; };
    bool haveGBW = false, haveLC = false;
    for (int column = 0; column < target->columns(); ++column)
        for (int row = 0; row < target->rows(); ++row)
            if (const PatchIF* p = target->patch(unsigned(column), unsigned(row))) {
                haveGBW = haveGBW || isGBW(*p);
                haveLC = haveLC || isLightLC(*p);
            }
    const Reference reference = haveGBW ? GreyBalanceWhite : haveLC ? LightnessControl : GreyBalance;

    double sums[3] = {0, 0, 0}, accumulated[3] = {0, 0, 0};
    int n = 0;
    for (int column = 0; column < target->columns(); ++column)
        for (int row = 0; row < target->rows(); ++row) {
            const PatchIF* p = target->patch(unsigned(column), unsigned(row));
            if (!p)
                continue;
            const bool chosen = reference == GreyBalanceWhite ? isGBW(*p)
                : reference == LightnessControl                ? isLightLC(*p)
                                                               : p->type() == PatchIF::PatchGreyBalance;
            if (!chosen)
                continue;
            double v[3];
            for (int j = 0; j < 3; ++j)
                v[j] = vx_shadingCorrected(*p, channelOf(*p, j), m_shadingLevel, m_shadingChannel);
            for (int j = 0; j < 3; ++j)
                sums[j] += v[j];
            ++n;
            // A running sum of every patch brighter than the sum so far.
            if (v[0] + v[1] + v[2] > accumulated[0] + accumulated[1] + accumulated[2])
                for (int j = 0; j < 3; ++j)
                    accumulated[j] += v[j];
        }
    bool positive = n > 0;
    for (int j = 0; j < 3; ++j)
        positive = positive && sums[j] > 0.0 && accumulated[j] > 0.0;
    if (!positive) {
        target->resetNeutralizeFactors();
        resetNeutralizeFactors();
        return;
    }
    const bool eightBit = shot && shot->type() == 1;
    const bool useAccumulated = eightBit || reference == GreyBalance;
    double v[3];
    for (int j = 0; j < 3; ++j)
        v[j] = useAccumulated ? accumulated[j] : sums[j] / n;
    const double m = std::max({v[0], v[1], v[2]});
    target->setNumInputChannels(3);
    for (int j = 0; j < 3; ++j) {
        target->setNeutralizeFactor(unsigned(j), m / v[j]);
        setNeutralizeFactor(unsigned(j), m / v[j]);
    }
}

void vx_ImagePatchGridWidget::prepareScaleRGB(PatchGridIF* grid, TargetIF* target)
{
    if (!grid || !target)
        return;
    target->resetScaleRGBFactor();
    resetScaleRGBFactor();
}

short vx_ImagePatchGridWidget::createQuickProfile(int n, const bool* ignore, const char* codes, const double* rgb,
                                                  const double* xyz, unsigned char** bytes, unsigned long* length,
                                                  float* mean, float* max)
{
    const QByteArray copyright = Config::instance()->copyRightStr().toLatin1();
    const QByteArray temp = vx_Application::tempDirPath().toUtf8();
    return CreateInputProfile(bytes, length, "QuickProfile", copyright.constData(), n, ignore, codes, rgb, xyz,
                              nullptr, true, mean, max, nullptr, nullptr, nullptr, temp.constData());
}

float vx_ImagePatchGridWidget::measurePatchGrid(bool force)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    if (!grid || !target || !onGuiThread("measurePatchGrid"))
        return -1.0f;
    if (!force)
        measurePatches(grid, target, false);
    // The neutralize factors are corrected by the shading reference of this very sampling.
    prepareShading(grid, target);
    prepareNeutralize(grid, target, m_rawChartImage);
    prepareScaleRGB(grid, target);
    if (!force && !m_measurementPending)
        return -1.0f;
    m_measurementPending = false;

    const int columns = target->columns(), rows = target->rows();
    const int n = columns * rows;
    if (columns <= 0 || rows <= 0)
        return -1.0f;
    // The quick profile is made for the reference of the profile type chosen now.
    m_job->matchReferenceToProfileType(vx_profileTypeValue(m_job));
    const bool synthetic = vx_isSyntheticChart(*m_job);
    double f[3] = {1.0, 1.0, 1.0};
    if (vx_appliesNeutralizeFactors(*m_job, 3))
        for (int j = 0; j < 3; ++j)
            f[j] = target->neutralizeFactor(unsigned(j));
    const qmrk_BezierLut* lut = m_job->gammaLut();
    const qmrk_Spline1* curve = m_job->gammaCurve();
    const double s = synthetic ? 1.0 : target->scaleRGBFactor();
    const RawImageIF* c1Image = m_job->rawChartC1Tif();
    const bool withC1 = !force && c1Image && c1Image->type() != 0;

    std::unique_ptr<bool[]> ignore(new bool[size_t(n)]());
    std::vector<char> codes(size_t(3 * n), ' ');
    std::vector<double> rgb(size_t(3 * n), 0.0), xyz(size_t(3 * n), 0.0);
    std::vector<double> c1(withC1 ? size_t(3 * n) : 0, 0.0), raw(withC1 ? size_t(3 * n) : 0, 0.0);
    int k = 0;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row, ++k) {
            const PatchIF* patch = target->patch(unsigned(column), unsigned(row));
            char* code = &codes[size_t(3 * k)];
            if (!measurable(patch)) {
                ignore[size_t(k)] = true;
                code[0] = 'I';
                code[1] = '\0';
                continue;
            }
            const QByteArray control = patch->control().toLatin1().left(3);
            for (int b = 0; b < 3; ++b)
                code[b] = b < control.size() ? control[b] : '\0';
            for (int j = 0; j < 3; ++j) {
                const int c = channelOf(*patch, j);
                const size_t at = size_t(3 * k + j);
                if (withC1) {
                    c1[at] = to255(patch->sampledC1Tif(c) / 65535.0);
                    double v = patch->sampledColor(c) / 65535.0;
                    if (f[c] != 1.0)
                        v = std::min(f[c] * v, 1.0);
                    raw[at] = to255(v);
                }
                double v = patch->sampledColor(c) / 65535.0;
                if (f[c] != 1.0)
                    v = std::min(f[c] * v, 1.0);
                if (lut)
                    v = lut->apply(v);
                else if (curve)
                    v = curve->apply(v, 1.0);
                if (s != 1.0)
                    v *= s;
                rgb[at] = to255(v);
                xyz[at] = patch->xyz(j);
            }
        }

    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    float mean = -1.0f, max = -1.0f;
    const short status = createQuickProfile(n, ignore.get(), codes.data(), rgb.data(), xyz.data(), &bytes, &length,
                                            &mean, &max);
    if (status == kComputationBusy) {
        // A full computation runs: nothing waits for it; the measurement stays pending and the
        // preparation is asked for again shortly.
        std::free(bytes);
        m_measurementPending = true;
        m_quickProfileRetry.start();
        return -1.0f;
    }
    if (bytes) {
        if (status == 0 && length != 0 && mean >= 0.0f && max >= 0.0f) {
            if (withC1 && mean < c_quickDeltaELimit && !m_job->hasFilmCurve(m_job->cameraName()))
                extractFilmCurve(n, ignore.get(), codes.data(), c1.data(), raw.data());
            adoptQuickProfile(bytes, length, mean);
        }
        std::free(bytes);
    }
    return status == 0 && mean >= 0.0f ? mean : -1.0f;
}

void vx_ImagePatchGridWidget::extractFilmCurve(int n, const bool* ignore, const char* codes, const double* c1,
                                               const double* raw)
{
    qmrk_ColorCurve curve;
    curve.setType(QStringLiteral("n"));
    curve.setRanges(0.0, 1.0, 0.0, 1.0, 0);
    curve.addPoint(0.0, 0.0, 0);
    int greys = 0;
    for (int k = 0; k < n; ++k) {
        if (ignore[k] || codes[3 * k] != 'G' || codes[3 * k + 1] != 'B')
            continue;
        const double x = (c1[3 * k] + c1[3 * k + 1] + c1[3 * k + 2]) / 765.0;
        const double y = (raw[3 * k] + raw[3 * k + 1] + raw[3 * k + 2]) / 765.0;
        curve.addPoint(x, y, 0);
        ++greys;
    }
    // Without a grey-balance patch the curve would be the straight line of its two ends: stored,
    // it would pass for the camera's film curve, and the program would never ask for one again.
    if (greys == 0) {
        emit filmCurveNotExtracted();
        return;
    }
    curve.addPoint(1.0, 1.0, 0);
    m_job->writeFilmCurve(curve, QString());
    // Stored as Capture One to raw; the device values need raw to Capture One.
    curve.transpose();
    m_job->setGammaLut(curve.toBezierLut(0));
    m_job->setGammaCurve(curve.toSpline1(0));
    requestUpdate();
}

void vx_ImagePatchGridWidget::adoptQuickProfile(const unsigned char* bytes, unsigned long length, double mean)
{
    if (!(m_quickDeltaE > mean))
        return;
    const ProfilePtr quick(qmrk_ColorProfileIF::createProfile(
        QByteArray(reinterpret_cast<const char*>(bytes), int(std::min<unsigned long>(length, INT32_MAX)))));
    const ProfilePtr def(qmrk_ColorProfileIF::createProfile(m_defaultRGBProfilePath));
    ProfilePtr monitor(qmrk_ColorProfileIF::createSysProfile());
    if (!monitor && def)
        monitor.reset(qmrk_ColorProfileIF::createProfile(*def));
    if (!quick)
        return;
    {
        QMutexLocker lock(&m_pixmapMutex);
        m_quickMonitorImage = QImage();
        m_quickDefaultImage = QImage();
    }
    const double bp = qmrk_ColorMatchIF::c_blackPointComp_auto;
    const auto intent = Intent::eRenderingIntent_RelativeColorimetric;
    deleteAndClear(m_quickColorMatchToMonitor);
    deleteAndClear(m_quickColorMatchToDefault);
    if (def)
        m_quickColorMatchToDefault = qmrk_ColorMatchIF::createColorMatch(quick.get(), def.get(), intent, bp, bp);
    if (monitor)
        m_quickColorMatchToMonitor = qmrk_ColorMatchIF::createColorMatch(quick.get(), monitor.get(), intent, bp, bp);
    m_quickDeltaE = mean;
    m_job->savePatchGrid(m_rotationAngle);
    requestUpdate();
}
