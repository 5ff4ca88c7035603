// Grey curves and their fit.

#include "GreyCurves.h"
#include "vx_PatchdataLog.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PatchDiagnostics.h"
#include "PatchExtraction.h"
#include "PatchPreparationSupport.h"

using namespace patchprep;

namespace {

// Collects neutral points in visiting order, skipping a point at the x of the one before.
class NeutralPoints
{
public:
    explicit NeutralPoints(uint32_t space) : m_space(space) {}

    void add(float x, float y)
    {
        m_x.push_back(x);
        m_y.push_back(y);
    }

    void visit(const G_COLOR& c)
    {
        const float* d = c.device;
        if (m_space == kPDSigRGB) {
            if (!((d[0] == d[1] && d[1] == d[2]) || (d[1] < 0.0f && d[2] < 0.0f)))
                return;
            // In double, compared with the stored float widened: R = 100 gives 39.2156..., not a
            // float, so two patches at R = 100 stay two points.
            const double x = double(d[0]) / 2.55;
            if (!m_x.empty() && x == double(m_x.back()))
                return;
            add(float(x), c.lab.L);
            return;
        }
        float x;
        if (m_space == kPDSigCMY && d[0] == d[1] && d[1] == d[2])
            x = d[0];
        else if (m_space == kPDSigCMYK && d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f)
            x = d[3];
        else
            return;
        if (!m_x.empty() && x == m_x.back())
            return;
        add(x, c.lab.L);
    }

    size_t size() const { return m_x.size(); }
    const std::vector<float>& x() const { return m_x; }
    const std::vector<float>& y() const { return m_y; }

private:
    uint32_t m_space;
    std::vector<float> m_x;
    std::vector<float> m_y;
};

// Copies points into the curve's controls, at most cMaxControls of them: more are thinned evenly,
// keeping the first and the last (a curve given more would overrun its control arrays).
void setControls(Curves* curve, const std::vector<float>& x, const std::vector<float>& y)
{
    const size_t n = x.size();
    const size_t kept = std::min<size_t>(n, Curves::cMaxControls);
    for (size_t k = 0; k < kept; ++k) {
        const size_t from = kept < n ? (k * (n - 1) + (kept - 1) / 2) / (kept - 1) : k;
        curve->controlX[k] = x[from];
        curve->controlY[k] = y[from];
    }
    curve->controlCount = int16_t(kept);
}

// The second curve: the first's points with x and y exchanged, and its 16-bit table mirrored
// (entry length - 1 - i gets entry i). The float table stays the first's.
void fillSecond(const Curves* first, Curves* second)
{
    if (first->mCopy(second) != Curves::cOK)
        return;
    for (int k = 0; k < second->controlCount; ++k)
        std::swap(second->controlX[k], second->controlY[k]);
    if (!first->table16 || !second->table16)
        return;
    const long n = std::min(first->length, second->length);
    for (long i = 0; i < n; ++i)
        second->table16[n - 1 - i] = first->table16[i];
}

}  // namespace

QString GrayFitLogPath()
{
    return QFile::decodeName(PatchDiagnosticPath("logGray.txt").c_str());
}

short ExtractGrayScanData(const CollectData* device, const CollectData* reference, CollectData** out,
                          float limit)
{
    CollectData* o = *out;
    setOutputHeader(device, o);
    if (device->count != reference->count)
        return kPDCountsDifferErr;
    for (int32_t j = 0; j < reference->count; ++j) {
        const LABCol& l = reference->colors[j].lab;
        // Written so that a non-number a* or b* is not taken.
        if (!(limit >= std::fabs(l.a) && limit >= std::fabs(l.b)))
            continue;
        const int32_t k = appendRecord(o);
        if (k < 0)
            return short(k);
        G_COLOR& r = o->colors[k];
        short s = convertDevice(device->colorSpace, device->colors[j].device, r.device, DeviceRule::Neutral);
        if (s != kPDNoErr)
            return s;
        if (reference->hasSpectra)
            r.spectrum = reference->colors[j].spectrum;
        LABCol lab;
        s = reference->mLAB_Entry(j, &lab);
        if (s != kPDNoErr)
            return s;
        s = o->mPut_LAB_Entry(k, &lab);
        if (s != kPDNoErr)
            return s;
        PDCopyText(r.name, device->colors[j].name);
        PDCopyText(r.control, device->colors[j].control);
        r.sampleId = k;
    }
    return kPDNoErr;
}

short ExtractGrayCurves(const CollectData* set, Curves* first, Curves* second, bool firstPoint)
{
    NeutralPoints points(set->colorSpace);
    if (firstPoint) {
        points.add(0.0f, 0.0f);
        for (int32_t i = set->count - 1; i >= 0; --i)
            points.visit(set->colors[i]);
    } else {
        for (int32_t i = 0; i < set->count; ++i)
            points.visit(set->colors[i]);
    }
    setControls(first, points.x(), points.y());
    first->mCompute();
    fillSecond(first, second);
    return kPDNoErr;
}

short ExtractGrayCurves(const CollectData* device, CollectData* reference, Curves* first, Curves* second,
                        bool firstPoint)
{
    const short s = MergeData(device, reference);
    if (s != kPDNoErr)
        return s;
    ExtractGrayCurves(reference, first, second, firstPoint);
    return kPDNoErr;
}

short FitGrayCurves(const CollectData* set, Curves* first, Curves* second, double* fit)
{
    NeutralPoints points(set->colorSpace);
    for (int32_t i = 0; i < set->count; ++i)
        points.visit(set->colors[i]);

    // The file is rewritten by every call; the fit goes on without it when it cannot be opened.
    FILE* log = PatchDiagnosticOpen("logGray.txt");
    if (points.size() == 0) {
        if (log)
            std::fclose(log);
        return kGrayFitNoPointErr;
    }

    double sw = 0.0, swx = 0.0, swy = 0.0, swxx = 0.0, swxy = 0.0;
    for (size_t j = 0; j < points.size(); ++j) {
        const float x = points.x()[j];
        const float y = points.y()[j];
        if (log)
            std::fprintf(log, "%d\t%7.3f\t%7.3f\n", int(j), double(x), double(y));
        if (x > 0.0f && y > 0.0f) {
            // Weight x^2: the light end, where the grey curve matters most, dominates the fit.
            const double w = double(x * x);
            const double lx = std::log(double(x));
            const double ly = std::log(double(y));
            sw += w;
            swx += w * lx;
            swy += w * ly;
            swxx += w * lx * lx;
            swxy += w * lx * ly;
        }
    }
    if (log)
        std::fclose(log);
    if (!(sw > 0.0))
        return kGrayFitNoPointErr;

    const double mx = swx / sw;
    const double v = swxx / sw - mx * mx;
    if (!(std::fabs(v) > 1e-6))
        return kGrayFitNoSpreadErr;
    const double my = swy / sw;
    const double b = (swxy / sw - mx * my) / v;
    const double a = std::exp(my - b * mx);
    qCDebug(vxPatchdata, "linReg: y = %7.3lf * x ^ %7.3lf", a, b);
    if (fit) {
        fit[0] = a;
        fit[1] = b;
    }

    const int n = int(std::min<size_t>(points.size(), Curves::cMaxControls));
    first->controlCount = int16_t(n);
    for (int k = 0; k < n; ++k) {
        const float x = float(k) * first->xHigh / float(n - 1);
        first->controlX[k] = x;
        first->controlY[k] = x > 0.0f ? float(a * std::pow(double(x), b)) : 0.0f;
    }
    first->mCompute();
    fillSecond(first, second);
    return kPDNoErr;
}
